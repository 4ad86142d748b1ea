// The pages' menus: finding items by their text, the indicator sub-menus with ids capped to
// their ranges (common indicators 28827-28856, indicator combinations 28858-28877, so neither
// runs into the other or into further commands), and a menu flattened into a list of entries.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ui {
class Menu;
}

inline constexpr int kSetCommonIndicatorsId = 28826;
inline constexpr int kFirstCommonIndicatorId = 28827;
inline constexpr int kMaxCommonIndicators = 30;
inline constexpr int kFirstIndicatorCombinationId = 28858;
inline constexpr int kMaxIndicatorCombinations = 20;
// A new column after every so many indicator items.
inline constexpr int kIndicatorsPerColumn = 15;
inline constexpr const char* kDefaultCombinationName = "缺省";
inline constexpr const char* kDefaultCombinationValue = "VOL;MACD";

#pragma pack(push, 1)
// One item of a flattened menu, as the pages hand them out.
struct OutMenuInfo {
    char text[64] = {};  // NUL-terminated, cut at a character boundary; "-" for a separator
    int32_t id = -1;     // -1 for a sub-menu header
    int16_t parent = 0;  // -1 header; position + 1 of the header's sub-menu; 0 top level
    int32_t state = 0;
};
#pragma pack(pop)
static_assert(sizeof(OutMenuInfo) == 74);

// The position of the first item whose trimmed text equals `text` ignoring case (with `exact`)
// or contains it; with `recurse` a sub-menu is searched first. -1 when none.
int FindMenuItemByText(const ui::Menu& menu, const std::string& text, bool exact, bool recurse);
// The sub-menu of the first item whose trimmed text equals `text` ignoring case, or null.
ui::Menu* FindSubMenuByText(const ui::Menu& menu, const std::string& text);

// "常用指标": "name description" per indicator, at most kMaxCommonIndicators.
void FillCommonIndicatorMenu(ui::Menu* menu,
                             const std::vector<std::pair<std::string, std::string>>& indicators);
// "指标图选择": a separator and the combination names, at most kMaxIndicatorCombinations.
void FillIndicatorCombinationMenu(ui::Menu* menu, const std::vector<std::string>& names);
// The combination of a command id, or -1 when the id names none of `count` combinations.
int IndicatorCombinationIndex(int id, int count);

// Appends the menu's items to `out` in menu order, each sub-menu's items right after its
// header; with `skipDisabled` greyed items of this level are left out.
bool CollectMenuEntries(std::vector<OutMenuInfo>* out, const ui::Menu* menu, int16_t parent,
                        bool skipDisabled);
