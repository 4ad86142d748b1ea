/*
 * Builds the menus for rankings, market types and blocks, and carries out a chosen ranking.
 * Ranking items are binary records in a profile section; they become numbered entries that are
 * popped up or inserted into an existing menu. RunRankingCommand looks the chosen command up in
 * such records again to get the column and direction, so the menu and the command need the same
 * items. The market functions take names and command ids from the bourse records, and
 * ShowMarketBlockMenu joins them with the block list. A static map remembers what was inserted
 * into each menu, for removal at the next update.
 */
#include "pages/ranking_menus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "base/app_profile.h"
#include "base/profile.h"
#include "base/text.h"
#include "common/app_directory.h"
#include "common/stock_manager.h"
#include "formula/shared_records.h"
#include "grid/quote_table.h"
#include "pages/block_menus.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/win_app.h"

namespace {

constexpr size_t kMenuTextBytes = 63;
constexpr uint16_t kSystemListsBourse = 0x1140;
constexpr int kFirstSystemList = 30;
constexpr int kLastSystemList = 35;
constexpr const char* kNoItemText = "无";

// The separator that the last update put in front of its last item.
void DeleteInsertedSeparator(ui::Menu* menu, int lastId) {
    // Starts at 1 because the first item has nothing in front of it. The last item must still be
    // in the menu, since the separator is found through it.
    for (int i = 1; i < menu->GetMenuItemCount(); ++i) {
        if (menu->GetMenuItemID(i) != ui::UINT(lastId)) continue;
        if (menu->GetMenuState(ui::UINT(i - 1), ui::MF_BYPOSITION) & ui::MF_SEPARATOR)
            menu->DeleteMenu(ui::UINT(i - 1), ui::MF_BYPOSITION);
        return;
    }
}

// A text field that may lack its NUL, cut at a character boundary.
std::string FieldText(const char* field, size_t size) {
    const std::string_view raw(field, strnlen(field, size));
    return base::TruncateText(raw, size);
}

// Number 3 and the field "abc" give "3、abc". At most 32 bytes of the field are read, and the whole
// text is cut to kMenuTextBytes.
std::string NumberedText(int number, const char* field) {
    const std::string text = std::to_string(number) + "、" + FieldText(field, 32);
    return base::TruncateText(text, kMenuTextBytes);
}

// The ids the inserted form put into each menu the last time, removed before it inserts again.
std::map<ui::HMENU, std::vector<int>>& InsertedIds() {
    static std::map<ui::HMENU, std::vector<int>> ids;
    return ids;
}

std::string ProfileFilePath() {
    ui::WinApp* app = ui::GetApp();
    return app ? app->m_pszProfileName : std::string();
}

// The bourse record holds two names for a type. AppendMarketTypeItems shows this one,
// AppendCategoryMarketItems the one from TypeOwnName.
std::string TypeMenuName(const CQXBourseInfo& bourse, int i) {
    const char* name = bourse.image.typeNames[i];
    return base::TrimText(std::string(name, strnlen(name, sizeof bourse.image.typeNames[i])));
}

std::string TypeOwnName(const CQXBourseInfo& bourse, int i) {
    const char* name = bourse.image.types[i].name;
    return base::TrimText(std::string(name, strnlen(name, sizeof bourse.image.types[i].name)));
}

}  // namespace

std::vector<RankingMenuItem> ReadRankingItems(const std::string& profilePath) {
    std::vector<RankingMenuItem> items;
    base::AppProfile* profile = GetApplicationProfile();
    const std::string path = profilePath.empty() ? ProfileFilePath() : profilePath;
    if (!profile || path.empty()) return items;
    for (const std::string& key : base::ProfileFile(path).KeyNames(kRankingSection)) {
        std::string bytes;
        // The bytes are copied straight over a RankingMenuItem, so a value of any other size is
        // skipped.
        if (!profile->GetProfileBinary(kRankingSection, key, &bytes) || bytes.size() != sizeof(RankingMenuItem))
            continue;
        RankingMenuItem item;
        std::memcpy(&item, bytes.data(), sizeof item);
        items.push_back(item);
    }
    return items;
}

// Command 0 marks an unused half of an item and therefore finds nothing. second is written only on
// a match, and if both commands equal the id the first one wins.
const RankingMenuItem* FindRankingItem(const std::vector<RankingMenuItem>& items, int commandId,
                                       bool* second) {
    if (commandId == 0) return nullptr;
    for (const RankingMenuItem& item : items) {
        if (item.firstCommand == commandId || item.secondCommand == commandId) {
            if (second) *second = item.secondCommand == commandId && item.firstCommand != commandId;
            return &item;
        }
    }
    return nullptr;
}

RankingState RankingStateOf(const CQXGridTable* grid) {
    RankingState state;
    if (!grid) return state;
    state.tableMode = grid->GetTableMode();
    // Direction 0 checks an item's first command in BuildRankingEntries, and 1 checks its second.
    state.direction = grid->GetSortFlag() ? 0 : 1;
    return state;
}

// Each record gives up to two entries, and the numbers count entries, not records: two records
// with both commands give 1 to 4, while an unused command takes no number.
std::vector<RankingEntry> BuildRankingEntries(const std::vector<RankingMenuItem>& items,
                                              const RankingState& state, RankingForm form) {
    std::vector<RankingEntry> entries;
    int number = 1;
    for (size_t k = 0; k < items.size(); ++k) {
        const RankingMenuItem& item = items[k];
        // A table mode of -1 means that nothing is ranked, so no entry is checked, not even for an
        // item whose column id is -1.
        const bool ranked = state.tableMode != -1 && state.tableMode == item.columnId;
        // Counts records from 0, so it holds at 15, 30 and so on. Record 0 is left out because no
        // column stands before it.
        const bool newColumn15 = k != 0 && k % 15 == 0;
        if (item.firstCommand != 0) {
            RankingEntry e;
            e.text = NumberedText(number++, item.firstText);
            e.command = item.firstCommand;
            e.checked = ranked && state.direction == 0;
            if (form == RankingForm::kPopup) {
                // In the popup form the first commands of records 20, 40 and so on start a new
                // column, with a bar.
                if (k != 0 && k % 20 == 0) e.breakFlags = ui::MF_MENUBARBREAK | ui::MF_MENUBREAK;
            } else if (newColumn15) {
                e.breakFlags = ui::MF_MENUBREAK;
            }
            entries.push_back(std::move(e));
        }
        if (item.secondCommand != 0) {
            RankingEntry e;
            e.text = NumberedText(number++, item.secondText);
            e.command = item.secondCommand;
            e.checked = ranked && state.direction != 0;
            if (newColumn15) e.breakFlags = ui::MF_MENUBREAK;
            entries.push_back(std::move(e));
        }
    }
    return entries;
}

int ShowRankingMenu(int x, int y, ui::Window* owner, MenuUpdate* update, const RankingState& state) {
    return ShowRankingMenu(x, y, owner, update, state, ReadRankingItems());
}

// Without update, the entries pop up at x, y. With it, they go into update->menu at update->index
// and replace those of the previous call. Returns 0 if the popup cannot be created, if update has
// no menu, or if there are no items to insert.
int ShowRankingMenu(int x, int y, ui::Window* owner, MenuUpdate* update, const RankingState& state,
                    const std::vector<RankingMenuItem>& items) {
    if (!update) {
        const std::vector<RankingEntry> entries = BuildRankingEntries(items, state, RankingForm::kPopup);
        ui::Menu menu;
        if (!menu.CreatePopupMenu()) return 0;
        for (const RankingEntry& e : entries)
            menu.AppendMenu(ui::MF_STRING | e.breakFlags | (e.checked ? ui::MF_CHECKED : 0),
                            std::uintptr_t(e.command), e.text);
        menu.TrackPopupMenu(ui::TPM_RIGHTBUTTON, x, y, owner);
        menu.DestroyMenu();
        return 1;
    }
    if (!update->menu) return 0;
    ui::Menu* menu = update->menu;
    // Everything inserted the last time goes, then the place holder.
    std::vector<int>& last = InsertedIds()[menu->m_hMenu];
    // Has to come before the deletions below, because it locates the separator by the last item's
    // id.
    if (!last.empty()) DeleteInsertedSeparator(menu, last.back());
    for (int id : last) menu->DeleteMenu(ui::UINT(id), ui::MF_BYCOMMAND);
    last.clear();
    // Done before the check for items, so the place holder disappears even when nothing replaces
    // it.
    menu->DeleteMenu(update->id, ui::MF_BYCOMMAND);
    if (items.empty()) return 0;
    for (const RankingEntry& e : BuildRankingEntries(items, state, RankingForm::kInserted)) {
        menu->InsertMenu(update->index++, ui::MF_BYPOSITION | ui::MF_STRING | e.breakFlags |
                                              (e.checked ? ui::MF_CHECKED : 0),
                         std::uintptr_t(e.command), e.text);
        // Remembered under this menu's handle so that the next call can delete it.
        last.push_back(e.command);
    }
    // The separator goes in front of the last inserted item; the index, grown by it, then
    // steps back onto the last item.
    menu->InsertMenu(update->index - 1, ui::MF_BYPOSITION | ui::MF_SEPARATOR);
    update->indexMax = ui::UINT(menu->GetMenuItemCount());
    return 1;
}

bool RunRankingCommand(CQXGridTable* grid, int commandId) {
    return grid && RunRankingCommand(grid, commandId, ReadRankingItems());
}

// Returns true whenever the command belongs to a ranking item, even if the table has no such
// column; then the mode has changed but nothing is sorted or requested.
bool RunRankingCommand(CQXGridTable* grid, int commandId, const std::vector<RankingMenuItem>& items) {
    if (!grid) return false;
    bool second = false;
    const RankingMenuItem* item = FindRankingItem(items, commandId, &second);
    if (!item) return false;
    grid->InitTableMode(item->columnId, !second);
    // Looked up after InitTableMode, so the index fits the table as that call left it.
    const int column = grid->FindColumnIndex(item->columnId);
    if (column >= 0) {
        grid->SortByColumn(column, !second, false);
        grid->Invalidate(false);
        grid->SendRequest(false);
    }
    return true;
}

// Returns whether any item was added, which ShowMarketBlockMenu uses to place its separators.
// Normally the high byte of bourseWord picks the bourse and all its valid types are offered, so
// 0x1234 reads bourse 0x1200. kSystemListsBourse instead offers positions 30 to 35 of bourse
// 0x1100.
bool AppendMarketTypeItems(ui::Menu* menu, uint16_t bourseWord, uint16_t currentMarket,
                           const std::vector<int>& excluded) {
    if (!menu) return false;
    const bool lists = bourseWord == kSystemListsBourse;
    const CQXBourseInfo* bourse = GetBourseInfo(lists ? uint16_t(0x1100) : uint16_t(bourseWord & 0xFF00));
    if (!bourse) return false;
    if (bourse->ValidTypeCount() <= 0) return false;
    const int count = lists ? kLastSystemList + 1 : bourse->ValidTypeCount();
    bool appended = false;
    for (int i = lists ? kFirstSystemList : 0; i < count; ++i) {
        const MarketTypeInfo& type = bourse->image.types[i];
        const std::string name = TypeMenuName(*bourse, i);
        // System lists are shown even when their stock count is zero; other types need at least
        // one stock.
        if (name.empty() || (!lists && type.stockCount <= 0)) continue;
        // The caller's excluded values must match this choice: sub type indexes for the system
        // lists, full market types otherwise.
        const int key = lists ? GetMarketSubTypeIndex(type.marketType) : int(type.marketType);
        if (std::find(excluded.begin(), excluded.end(), key) != excluded.end()) continue;
        const int command = bourse->image.commandIds[i];
        if (command <= 0) continue;
        // System lists are compared by the low byte only, so the high byte of the current market
        // does not matter for their check mark.
        const bool current = lists ? (type.marketType & 0xFF) == (currentMarket & 0xFF)
                                   : type.marketType == currentMarket;
        menu->AppendMenu(ui::MF_STRING | (current ? ui::MF_CHECKED : 0), std::uintptr_t(command), name);
        appended = true;
    }
    return appended;
}

// The result counts separators as well as items. If the category has no bourses, a single place
// holder text is added and the result is 0.
int AppendCategoryMarketItems(ui::Menu* menu, uint16_t category, bool barBreakFirst,
                              bool separateBourses, bool leadingSeparator) {
    if (!menu) return 0;
    std::vector<CQXBourseInfo*> bourses;
    GetBourseInfosOfCategory(int16_t(category), &bourses);
    std::sort(bourses.begin(), bourses.end(), [](const CQXBourseInfo* a, const CQXBourseInfo* b) {
        // Compared as unsigned, so codes from 0x8000 up sort after the smaller ones rather than as
        // negative numbers.
        return uint16_t(a->bourseCode) < uint16_t(b->bourseCode);
    });
    if (bourses.empty()) {
        menu->AppendMenu(0x400, 0, kNoItemText);
        return 0;
    }
    int appended = 0;
    // The column break already sets the items apart, so it takes the place of the leading
    // separator.
    if (leadingSeparator && !barBreakFirst) {
        menu->AppendMenu(ui::MF_SEPARATOR);
        ++appended;
    }
    bool first = true;
    for (size_t b = 0; b < bourses.size(); ++b) {
        const CQXBourseInfo& bourse = *bourses[b];
        bool added = false;
        for (int i = 0; i < bourse.ValidTypeCount(); ++i) {
            const std::string name = base::TruncateText(TypeOwnName(bourse, i), 20);
            if (name.empty() || bourse.image.types[i].stockCount <= 0) continue;
            ui::UINT flags = ui::MF_STRING;
            if (first && barBreakFirst) flags |= ui::MF_MENUBARBREAK | ui::MF_MENUBREAK;
            // Cleared only once an item is really added; skipped types do not use up the column
            // break.
            first = false;
            menu->AppendMenu(flags, std::uintptr_t(bourse.image.commandIds[i]), name);
            ++appended;
            added = true;
        }
        // A bourse that added nothing gets no separator, which avoids two in a row.
        if (added && separateBourses && b + 1 < bourses.size()) {
            menu->AppendMenu(ui::MF_SEPARATOR);
            ++appended;
        }
    }
    return appended;
}

// A kind whose bits 8 to 11 are 1, such as 0x8100, marks a market; 0x8200 and 0x8300 mark a block
// by name. Other kinds, or no item, leave the mark at its defaults.
MarketBlockMark MarkOfPageItem(const StockSourceItem* item) {
    MarketBlockMark mark;
    if (!item) return mark;
    if ((item->kind & 0xF00) == 0x100) mark.market = item->code.marketType;
    if (item->kind == 0x8200 || item->kind == 0x8300)
        mark.block.assign(item->name, strnlen(item->name, sizeof item->name));
    return mark;
}

// Lists the market types of each category, followed by user blocks for mode 0x300 or system blocks
// for 0x200; other modes show the markets alone. groupName matters only for 0x200. The result is 1
// even if the menu could not be created.
int ShowMarketBlockMenu(int mode, int x, int y, ui::Window* owner,
                        const std::vector<uint16_t>& categories, const std::vector<int>& excluded,
                        const std::string& groupName, uint16_t currentMarket,
                        const std::string& markBlock) {
    ui::Menu menu;
    if (!menu.CreatePopupMenu()) return 1;
    bool lastAppended = false;
    for (uint16_t category : categories) {
        // Depends on the previous category having added something, so an empty one does not leave
        // a separator behind it.
        if (lastAppended) menu.AppendMenu(ui::MF_SEPARATOR, 0, kNoItemText);
        lastAppended = AppendMarketTypeItems(&menu, category, currentMarket, excluded);
    }
    int root = 0;
    if (mode == 0x300) root = kUserBlockFirstId;
    if (mode == 0x200) root = kSystemBlockFirstId;
    if (root) {
        if (lastAppended) menu.AppendMenu(ui::MF_SEPARATOR | ui::MF_MENUBARBREAK, 0, kNoItemText);
        AppendBlockMenu(&menu, ReadBlockCatalog(), root, markBlock.empty() ? nullptr : markBlock.c_str(),
                        true, mode == 0x200 ? groupName : std::string());
        // The block list's own leading separator is not wanted at the top of the menu.
        if (menu.GetMenuItemCount() > 1 && (menu.GetMenuState(0, ui::MF_BYPOSITION) & ui::MF_SEPARATOR))
            menu.DeleteMenu(0, ui::MF_BYPOSITION);
    }
    menu.TrackPopupMenu(ui::TPM_RIGHTBUTTON, x, y, owner);
    menu.DestroyMenu();
    return 1;
}
