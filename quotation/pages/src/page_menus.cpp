/*
 * Searches menus by caption, fills the indicator menus and flattens a menu tree into a list of
 * entries. Items are addressed by position, and the searches compare captions that ItemText has
 * cut and trimmed. The two fill functions hand out consecutive command ids from fixed bases, and
 * IndicatorCombinationIndex turns an id of the combination range back into its index.
 */
#include "pages/page_menus.h"

#include <cstring>

#include "base/text.h"
#include "ui/menu.h"

namespace {

constexpr size_t kMaxItemText = 1024;

std::string ItemText(const ui::Menu& menu, int position) {
    std::string text;
    menu.GetMenuString(ui::UINT(position), text, ui::MF_BYPOSITION);
    if (text.size() > kMaxItemText) text = base::TruncateText(text, kMaxItemText);
    return base::TrimText(text);
}

bool IsSubMenu(const ui::Menu& menu, int position) {
    return menu.GetSubMenu(position) != nullptr;
}

// Index 0 gets no break because the first item opens a column anyway; with n items per column the
// flag falls on n, 2n and so on.
ui::UINT ColumnBreak(int index) {
    return index > 0 && index % kIndicatorsPerColumn == 0 ? ui::MF_MENUBARBREAK : 0;
}

void SetText(OutMenuInfo* entry, const std::string& text) {
    // One byte is held back for the terminator written below.
    const std::string cut = base::TruncateText(text, sizeof entry->text - 1);
    std::memcpy(entry->text, cut.data(), cut.size());
    entry->text[cut.size()] = '\0';
}

}  // namespace

int FindMenuItemByText(const ui::Menu& menu, const std::string& text, bool exact, bool recurse) {
    const int count = menu.GetMenuItemCount();
    for (int i = 0; i < count; ++i) {
        if (recurse && IsSubMenu(menu, i)) {
            // A popup's contents are searched before its own caption, and the position returned
            // counts within the popup that held the match.
            const int inner = FindMenuItemByText(*menu.GetSubMenu(i), text, exact, recurse);
            if (inner >= 0) return inner;
        }
        const std::string item = ItemText(menu, i);
        if (exact && base::CompareNoCase(item, text) == 0) return i;
        if (base::FindText(item, text) != std::string::npos) return i;
    }
    return -1;
}

ui::Menu* FindSubMenuByText(const ui::Menu& menu, const std::string& text) {
    const int count = menu.GetMenuItemCount();
    // The first caption that matches ends the search, so a plain item of that name yields null.
    for (int i = 0; i < count; ++i)
        if (base::CompareNoCase(ItemText(menu, i), text) == 0) return menu.GetSubMenu(i);
    return nullptr;
}

void FillCommonIndicatorMenu(ui::Menu* menu,
                             const std::vector<std::pair<std::string, std::string>>& indicators) {
    if (!menu) return;
    int appended = 0;
    for (size_t i = 0; i < indicators.size() && appended < kMaxCommonIndicators; ++i) {
        const std::string text = indicators[i].first + " " + indicators[i].second;
        menu->AppendMenu(ui::MF_STRING | ColumnBreak(int(i)),
                         std::uintptr_t(kFirstCommonIndicatorId + appended), text);
        ++appended;
    }
}

void FillIndicatorCombinationMenu(ui::Menu* menu, const std::vector<std::string>& names) {
    // Without names the menu stays as it was, with no stray separator at its end.
    if (!menu || names.empty()) return;
    menu->AppendMenu(ui::MF_SEPARATOR, 0, std::string());
    for (int i = 0; i < int(names.size()) && i < kMaxIndicatorCombinations; ++i)
        menu->AppendMenu(ui::MF_STRING | ColumnBreak(i),
                         std::uintptr_t(kFirstIndicatorCombinationId + i), names[size_t(i)]);
}

int IndicatorCombinationIndex(int id, int count) {
    const int index = id - kFirstIndicatorCombinationId;
    // With a count of 3, base + 3 gives -1, as does an id below the base.
    if (index < 0 || index >= count || index >= kMaxIndicatorCombinations) return -1;
    return index;
}

bool CollectMenuEntries(std::vector<OutMenuInfo>* out, const ui::Menu* menu, int16_t parent,
                        bool skipDisabled) {
    if (!menu || !out) return false;
    const int count = menu->GetMenuItemCount();
    for (int i = 0; i < count; ++i) {
        OutMenuInfo entry;
        const ui::UINT state = menu->GetMenuState(ui::UINT(i), ui::MF_BYPOSITION);
        // Popups are tested before separators: for a popup GetMenuState packs the item count into
        // the high byte, where 8 items would read as MF_SEPARATOR.
        if (ui::Menu* sub = menu->GetSubMenu(i)) {
            SetText(&entry, ItemText(*menu, i));
            entry.id = -1;
            entry.parent = -1;
            out->push_back(entry);
            // Children carry their popup's one-based position in this menu: a popup at position 2
            // gives them parent 3.
            CollectMenuEntries(out, sub, int16_t(i + 1), false);
            continue;
        }
        if (state & ui::MF_SEPARATOR) {
            SetText(&entry, "-");
            entry.id = 0;
            entry.parent = parent;
            out->push_back(entry);
            continue;
        }
        if (skipDisabled && (state & (ui::MF_GRAYED | ui::MF_DISABLED))) continue;
        std::string text;
        menu->GetMenuString(ui::UINT(i), text, ui::MF_BYPOSITION);
        SetText(&entry, text);
        entry.id = int32_t(menu->GetMenuItemID(i));
        entry.parent = parent;
        entry.state = int32_t(state);
        out->push_back(entry);
    }
    return true;
}
