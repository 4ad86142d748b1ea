// The menus of the pages' right clicks: the page menu of a split or table page, the chart menus
// of trend, K-line, index and right-panel pages, the menus the regions name, the unit
// operations and the flat menus of the view types.
#pragma once

#include <string>
#include <vector>

#include "ui/types.h"

namespace ui {
class ResourceModule;
struct MenuTemplateItem;
}

inline constexpr ui::UINT kPageMenuId = 24600;  // shown as 24601
inline constexpr ui::UINT kFinancePageMenuId = 26030;
inline constexpr ui::UINT kGeneralPageMenuId = 31906;
inline constexpr ui::UINT kRightPanelTabMenuId = 31911;
inline constexpr ui::UINT kTrendChartMenuId = 24300;  // shown as 24301
inline constexpr ui::UINT kKLineChartMenuId = 24400;  // shown as 24401
inline constexpr ui::UINT kRightPanelMenuId = 26007;
inline constexpr ui::UINT kIndexChartMenuId = 26036;
inline constexpr ui::UINT kUnitOperationsMenuId = 26012;
inline constexpr ui::UINT kTrendFlatMenuId = 26070;
inline constexpr ui::UINT kKLineFlatMenuId = 26071;
inline constexpr ui::UINT kIndexFlatMenuId = 26072;
inline constexpr ui::UINT kListFlatMenuId = 26073;
inline constexpr ui::UINT kRegionAreaMenuId = 26033;  // the chart menu shows nothing for it

// The period commands of the menus, the multi-period item with its menu's text.
std::vector<ui::MenuTemplateItem> PeriodMenuItems(const std::string& multiPeriodText);

// The menus of a K-line's panes and its period title (26006, 26009, 26080, 26060).
void RegisterChartMenus(ui::ResourceModule* module);

// The menu id a market's menus use: 24100, 24200, 24300, 24310, 24400, 24410, 24500, 24600 and
// 24610 are shown as the id one higher.
ui::UINT GetMarketMenuId(ui::UINT id);

void RegisterPageMenus(ui::ResourceModule* module);
