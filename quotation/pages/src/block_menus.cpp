/*
 * Reads the block definitions into a catalog, builds menus from it and turns a chosen menu id back
 * into a block. An id is a first id plus a position in the catalog, so menu and lookup must use a
 * catalog with the same order; one read again after the definitions changed can name a different
 * block. System blocks are numbered through all groups in sequence, while user blocks have a list
 * of their own. Two helpers read a block's market from its report-tab text and form the path of
 * its file.
 */
#include "pages/block_menus.h"

#include <cstdlib>
#include <strings.h>

#include "base/profile.h"
#include "chart/block_files.h"
#include "ui/menu.h"

namespace {

constexpr const char* kSeparatorText = "无";
constexpr const char* kSystemBlockDialogText = "系统板块...";

bool SameName(const std::string& a, const char* b) { return b && strcasecmp(a.c_str(), b) == 0; }

ui::UINT MarkFlags(const std::string& name, const char* mark) {
    return SameName(name, mark) ? ui::MF_CHECKED : 0;
}

// Blocks of a group from `first` on, with a new column after every 20; ids stop at the cap.
void AppendGroupBlocks(ui::Menu* menu, const std::vector<std::string>& blocks, int* index,
                       int firstId, const char* mark) {
    // The index belongs to the caller and runs on from group to group, while i starts again, so
    // columns break at the 21st and 41st block of a group whatever their ids are.
    for (size_t i = 0; i < blocks.size(); ++i, ++*index) {
        if (*index >= kMaxSystemBlockItems) return;
        ui::UINT flags = ui::MF_STRING | MarkFlags(blocks[i], mark);
        if (i > 0 && i % kBlocksPerColumn == 0) flags |= ui::MF_MENUBARBREAK | ui::MF_MENUBREAK;
        menu->AppendMenu(flags, std::uintptr_t(firstId + *index), blocks[i]);
    }
}

}  // namespace

BlockCatalog ReadBlockCatalog() {
    BlockCatalog catalog;
    base::ProfileFile defs(GetBlockDefPath());
    for (const std::string& section : defs.SectionNames()) {
        if (section == kUserBlockSection) continue;
        catalog.groups.push_back({section, defs.KeyNames(section)});
    }
    // The self block is put first by hand and skipped among the keys below, so it holds position 0
    // and is not listed twice.
    catalog.userBlocks.push_back(kSelfBlockName);
    base::ProfileFile user(GetUserBlockDefPath());
    for (const std::string& key : user.KeyNames(kUserBlockSection))
        if (key != kSelfBlockName) catalog.userBlocks.push_back(key);
    return catalog;
}

// The first id selects the kind of menu: user blocks, the add-to-block list or system blocks;
// other values append nothing. With the alternative flag, the main user and system lists take
// their second id range. A group name narrows a system menu to that group's blocks, placed
// directly in the menu.
void AppendBlockMenu(ui::Menu* menu, const BlockCatalog& catalog, int firstId, const char* mark,
                     bool alternative, const std::string& group) {
    if (!menu) return;
    if (firstId == kUserBlockFirstId || firstId == kAddToBlockFirstId) {
        if (alternative && firstId == kUserBlockFirstId) firstId = kUserBlockAltFirstId;
        if (catalog.userBlocks.empty()) return;
        menu->AppendMenu(ui::MF_SEPARATOR, 0, kSeparatorText);
        // "加入到板块" has five ids before the block manager's; the block list has twenty.
        const int cap =
            firstId == kAddToBlockFirstId ? kMaxAddToBlockItems : kMaxUserBlockItems;
        for (int i = 0; i < int(catalog.userBlocks.size()) && i < cap; ++i)
            menu->AppendMenu(ui::MF_STRING | MarkFlags(catalog.userBlocks[i], mark),
                             std::uintptr_t(firstId + i), catalog.userBlocks[i]);
        return;
    }
    if (firstId != kSystemBlockFirstId && firstId != kSystemBlockSecondFirstId) return;
    if (alternative && firstId == kSystemBlockFirstId) firstId = kSystemBlockAltFirstId;
    int index = 0;
    if (!group.empty()) {
        for (const BlockGroup& g : catalog.groups) {
            if (g.name != group) {
                // Skipped groups still count, so a block has the same id here as in the full menu.
                // With groups of 30 and 12 blocks, the second group starts at firstId + 30.
                index += int(g.blocks.size());
                continue;
            }
            if (g.blocks.empty()) break;
            menu->AppendMenu(ui::MF_SEPARATOR, 0, kSeparatorText);
            AppendGroupBlocks(menu, g.blocks, &index, firstId, mark);
            return;
        }
        index = 0;  // an unknown or empty group: all groups
    }
    if (catalog.groups.empty()) return;
    menu->AppendMenu(ui::MF_SEPARATOR, 0, kSeparatorText);
    menu->AppendMenu(ui::MF_STRING, kSystemBlockDialogId, kSystemBlockDialogText);
    menu->AppendMenu(ui::MF_SEPARATOR, 0, kSeparatorText);
    for (const BlockGroup& g : catalog.groups) {
        ui::Menu popup;
        popup.CreatePopupMenu();
        AppendGroupBlocks(&popup, g.blocks, &index, firstId, mark);
        ui::UINT flags = ui::MF_POPUP;
        // Once the id cap is reached, later groups get no items; their popups, like those of empty
        // groups, are shown greyed.
        if (popup.GetMenuItemCount() == 0) flags |= ui::MF_GRAYED | ui::MF_DISABLED;
        // Detach hands the popup's handle over to the parent menu, so the local object no longer
        // owns it when it goes out of scope.
        menu->AppendMenu(flags, std::uintptr_t(popup.Detach()), g.name);
    }
}

// Reverses the numbering of AppendBlockMenu. An id outside the known ranges, or past the end of
// the catalog, gives no block.
std::optional<BlockRef> ResolveBlockCommand(const BlockCatalog& catalog, int id) {
    auto user = [&](int first) -> std::optional<BlockRef> {
        const int i = id - first;
        if (i < 0 || i >= kMaxUserBlockItems || i >= int(catalog.userBlocks.size()))
            return std::nullopt;
        return BlockRef{catalog.userBlocks[size_t(i)], std::string(), true};
    };
    auto system = [&](int first) -> std::optional<BlockRef> {
        int i = id - first;
        if (i < 0 || i >= kMaxSystemBlockItems) return std::nullopt;
        for (const BlockGroup& g : catalog.groups) {
            if (i < int(g.blocks.size())) return BlockRef{g.blocks[size_t(i)], g.name, false};
            // Walks the groups and takes off their sizes: with groups of 30 and 12 blocks,
            // position 32 becomes 2 in the second group.
            i -= int(g.blocks.size());
        }
        return std::nullopt;
    };
    if (id >= kUserBlockFirstId && id < kUserBlockFirstId + kMaxUserBlockItems)
        return user(kUserBlockFirstId);
    if (id >= kUserBlockAltFirstId && id < kUserBlockAltFirstId + kMaxUserBlockItems)
        return user(kUserBlockAltFirstId);
    if (id >= kAddToBlockFirstId && id < kAddToBlockFirstId + kMaxAddToBlockItems)
        return user(kAddToBlockFirstId);
    if (id >= kSystemBlockFirstId && id < kSystemBlockFirstId + kMaxSystemBlockItems)
        return system(kSystemBlockFirstId);
    if (id >= kSystemBlockAltFirstId && id < kSystemBlockAltFirstId + kMaxSystemBlockItems)
        return system(kSystemBlockAltFirstId);
    if (id >= kSystemBlockSecondFirstId && id < kSystemBlockSecondFirstId + kMaxSystemBlockItems)
        return system(kSystemBlockSecondFirstId);
    return std::nullopt;
}

// Takes the third field, split at semicolons, as a hexadecimal market: "a;b;1100" gives 0x1100.
// Fewer than three fields, or a comma-separated list in the third, give no market.
std::optional<uint16_t> BlockMarketFromTabValue(const std::string& value) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t semi = value.find(';', start);
        // For the last field semi is npos, and the huge length makes substr run to the end of the
        // text.
        fields.push_back(value.substr(start, semi - start));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    if (fields.size() <= 2 || fields[2].find(',') != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const unsigned long market = std::strtoul(fields[2].c_str(), &end, 16);
    // An unmoved end pointer means there were no digits, which would otherwise pass as market 0.
    if (end == fields[2].c_str() || market > 0xFFFF) return std::nullopt;
    return uint16_t(market);
}

std::optional<std::string> BlockFilePath(const std::string& name) {
    // The name becomes part of a path, so it has to pass the name check first. The folder is
    // joined as it stands and must bring its own trailing separator.
    if (name.empty() || !IsSafeBlockName(name)) return std::nullopt;
    return GetBlockFolder() + name + ".blk";
}
