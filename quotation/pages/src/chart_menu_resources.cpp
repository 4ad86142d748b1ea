// The menus a K-line's panes name for their clicks: an indicator pane's, the main chart's, an
// overlaid instrument's, and the period menu of the region's period title.
#include "figures/tech_kline.h"
#include "pages/page_menu_resources.h"
#include "regions/tech_analysis.h"
#include "ui/menu.h"

namespace {

using ui::MenuItem;
using ui::MenuSeparator;
using ui::Popup;

// Builds a new list on each call, so both callers may extend it or move items out of it. The price
// chart's and the overlay's menus share these entries, which keeps ids 28724 to 28728 the same in
// both; a style added here shows up in both.
std::vector<ui::MenuTemplateItem> ChartLineItems() {
    return {MenuItem("Ｋ线图", 28724), MenuItem("收盘价线", 28725), MenuItem("美国线", 28726),
            MenuItem("宝塔线", 28727), MenuItem("压缩线", 28728)};
}

}  // namespace

void RegisterChartMenus(ui::ResourceModule* module) {
    ui::AddMenuTemplate(module, {kMenuIndicator,
                                 {Popup("__INDICATOR__", {
                                                             MenuItem("复制数据", 28719),
                                                             MenuItem("删除", 28722),
                                                             MenuSeparator(),
                                                             MenuItem("指标用法注释", 28720),
                                                             MenuItem("调整指标参数", 28721),
                                                             MenuItem("修改指标公式", 28723),
                                                             MenuItem("快速新建公式", 28735),
                                                         })}});
    // Push order is screen order: the five shared styles, one style the overlay menu lacks, then
    // delete, a separator and copy.
    std::vector<ui::MenuTemplateItem> main = ChartLineItems();
    main.push_back(MenuItem("圈叉线", 28731));
    main.push_back(MenuItem("删除", 28730));
    main.push_back(MenuSeparator());
    main.push_back(MenuItem("复制数据", 28719));
    ui::AddMenuTemplate(module, {kMenuPriceChart, {Popup("__PRICECHART__", std::move(main))}});
    // 28722 is also the delete entry of the indicator menu, so the id alone does not tell the two
    // menus apart.
    std::vector<ui::MenuTemplateItem> overlay = {MenuItem("复制数据", 28719), MenuSeparator(),
                                                 MenuItem("删除叠加", 28722), MenuSeparator()};
    for (ui::MenuTemplateItem& item : ChartLineItems()) overlay.push_back(std::move(item));
    ui::AddMenuTemplate(module, {kMenuOverlayInstrument, {Popup("__OVERLAY__", std::move(overlay))}});
    std::vector<ui::MenuTemplateItem> periods = PeriodMenuItems("多周期图");
    // Sets the last period entry apart: A, B, C becomes A, B, separator, C. The list must hold at
    // least one entry, since end() - 1 has no meaning on an empty one.
    periods.insert(periods.end() - 1, MenuSeparator());
    ui::AddMenuTemplate(module, {kMenuCornerPeriods, {Popup("__PERIODS__", std::move(periods))}});
}
