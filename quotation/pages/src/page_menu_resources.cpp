/*
 * Builds the pages' menus as templates in code and adds them to a resource module under fixed
 * numbers. RegisterPageMenus is the entry point: it runs two other registration functions, adds
 * its own templates in turn and ends with a last registration call. Submenus needed by several
 * templates come from small builder functions, which return a fresh item tree per call, so no
 * state is shared between menus. GetMarketMenuId stands apart from this and turns some base
 * numbers into menu template numbers. A command number is the link between an entry and its
 * action, and the same number recurs in many templates, sometimes under another text.
 */
#include "pages/page_menu_resources.h"

#include "pages/menu_page.h"
#include "regions/stock_trend.h"

#include "ui/menu.h"

namespace {

using ui::MenuItem;
using ui::MenuSeparator;
using ui::Popup;

// Today's trend and the trends of the recent 2 to 10 days.
ui::MenuTemplateItem MultiDayTrendPopup() {
    // The command for the recent N days is 29946 + N, so 2 days gives 29948 and 10 days gives
    // 29956. Today's trend lies outside that run at 29869, and putting 1 into the formula would
    // give 29947, which no entry here uses. The shortcut digit follows the number of days except
    // for 10 days, which shows Alt+0. The text after the tab is a label beside the entry; changing
    // it does not change a key binding.
    return Popup("多日分时组合", {
                                     MenuItem("当日分时\tAlt+1", 29869),
                                     MenuSeparator(),
                                     MenuItem("最近2日\tAlt+2", 29948),
                                     MenuItem("最近3日\tAlt+3", 29949),
                                     MenuItem("最近4日\tAlt+4", 29950),
                                     MenuItem("最近5日\tAlt+5", 29951),
                                     MenuItem("最近6日\tAlt+6", 29952),
                                     MenuItem("最近7日\tAlt+7", 29953),
                                     MenuItem("最近8日\tAlt+8", 29954),
                                     MenuItem("最近9日\tAlt+9", 29955),
                                     MenuItem("最近10日\tAlt+0", 29956),
                                 });
}

// The main chart's line types of a K-line page.
ui::MenuTemplateItem ChartLinePopup() {
    // The five commands run from 28724 to 28728 in the order shown. Menu 26071 has its own list of
    // line types with other words for 28725 and 28726, so a command must be recognised by its
    // number and not by its text. The first label starts with a full-width Ｋ, which a text search
    // for the ASCII letter does not find.
    return Popup("主图线型",
                 {MenuItem("Ｋ线图", 28724), MenuItem("收盘价线", 28725), MenuItem("美国线", 28726),
                  MenuItem("宝塔线", 28727), MenuItem("压缩线", 28728)});
}

// The moving-average groups, filled when the menu shows.
ui::MenuTemplateItem MaGroupPopup() { return Popup("均线组切换", {MenuItem("MA", 29233)}); }

// The index pages of commands 28465-28483.
ui::MenuTemplateItem IndexPagesPopup() {
    // The commands run without a gap in display order: 28465 to 28473 for Shanghai, 28474 to 28482
    // for Shenzhen and 28483 for both together. The separators fall between these groups and take
    // up a menu position but no command number, so position and number drift apart: 28474 is the
    // tenth command but the eleventh item. Menus 26036 and 26072 both take this popup, and an edit
    // here changes both.
    return Popup("大盘分析",
                 {
                     MenuItem("上证１８０指数", 28465),   MenuItem("上证走势", 28466),
                     MenuItem("上证领先指标", 28467),     MenuItem("上证Ａ股走势", 28468),
                     MenuItem("上证Ｂ股走势", 28469),     MenuItem("上证ＡＤＬ指标", 28470),
                     MenuItem("上证多空指标", 28471),     MenuItem("上证买卖力道", 28472),
                     MenuItem("上证分类指数走势", 28473), MenuSeparator(),
                     MenuItem("深证综指走势", 28474),     MenuItem("深证成指走势", 28475),
                     MenuItem("深证领先指标", 28476),     MenuItem("深证Ａ股走势", 28477),
                     MenuItem("深证Ｂ股走势", 28478),     MenuItem("深证ＡＤＬ指标", 28479),
                     MenuItem("深证多空指标", 28480),     MenuItem("深证买卖力道", 28481),
                     MenuItem("深证分类指数走势", 28482), MenuSeparator(),
                     MenuItem("上证深证走势", 28483),
                 });
}

}  // namespace

// Returns the entries without a popup around them, so the caller chooses the title. The text of
// the last entry comes from the caller as well, while its command stays 29863. Menu 26071 passes
// "多日线图" and gets that text on the same command that menu 24401 labels "多周期图(&K)".
std::vector<ui::MenuTemplateItem> PeriodMenuItems(const std::string& multiPeriodText) {
    // The numbers rise by one from 29855 for 1 minute to 29859 for 60 minutes, then 29860 to 29862
    // for day, week and month. Menu 24401 writes the same nine-command run out by hand because its
    // labels carry mnemonics and it has one more separator, so a new period has to be added in
    // both places.
    return {MenuItem("1分钟图", 29855), MenuItem("5分钟图", 29856), MenuItem("15分钟图", 29857),
            MenuItem("30分钟图", 29858), MenuItem("60分钟图", 29859), MenuSeparator(),
            MenuItem("日线图", 29860),   MenuItem("周线图", 29861),   MenuItem("月线图", 29862),
            MenuItem(multiPeriodText, 29863)};
}

// Turns a base number into the number of its menu template, which is one higher. Five of the
// results are templates that RegisterPageMenus adds itself: 24301, 24311, 24401, 24411 and 24601.
// The function computes a number and does not check that a template with that number exists in a
// module.
ui::UINT GetMarketMenuId(ui::UINT id) {
    switch (id) {
        // The accepted numbers are listed one by one because they form no regular range: 24310,
        // 24410 and 24610 are present, while 24110, 24210 and 24510 are not and come back
        // unchanged. A new base number therefore needs its own case here as well as a template
        // numbered one higher.
        case 24100:
        case 24200:
        case 24300:
        case 24310:
        case 24400:
        case 24410:
        case 24500:
        case 24600:
        case 24610:
            // For example, 24300 gives 24301 and 24310 gives 24311. The numbers in the list all
            // end in 0 and the results all end in 1, so no result is itself a case, and passing a
            // result in again does not raise it a second time.
            return id + 1;
        default:
            // Other numbers pass through untouched, so a caller may hand in a number that already
            // names a template, such as 26030 or 24311, and get it back. Zero is returned as zero,
            // and there is no special value for an unknown number.
            return id;
    }
}

// Fills the module with the page menus. A template is a number and a list holding one outer popup,
// whose entries are the menu proper; this is the usual Windows layout for a context menu, where
// the outer popup's submenu is what gets shown. Titles such as "__CutPage__" are repeated between
// templates, so the number is what tells templates apart. To be found through GetMarketMenuId, a
// template's number has to match one of its results.
void RegisterPageMenus(ui::ResourceModule* module) {
    RegisterTrendBlockMenu(module);
    RegisterChartMenus(module);
    // This is the template for base number 24600. The trend entry 30024 and the technical analysis
    // entry 30023 both show F5 and stand side by side, so the shortcut text does not identify the
    // command. Most page menus below carry just one of the two.
    ui::AddMenuTemplate(module, {24601,
                                 {Popup("__CutPage__", {
                                                           MenuItem("返回\tEsc", 30020),
                                                           MenuSeparator(),
                                                           MenuItem("分时走势\tF5", 30024),
                                                           MenuItem("技术分析\tF5", 30023),
                                                           MenuSeparator(),
                                                           MenuItem("加入到板块...\tCtrl+Z", 30009),
                                                           MenuSeparator(),
                                                           MenuItem("全屏显示\tALT+ENTER", 30007),
                                                       })}});
    // Shares its first five items with 24601, then adds the instrument data entry 30025 and the
    // block membership entry 30056, and has no full-screen entry. GetMarketMenuId does not produce
    // 26030 from another number, so it has to be asked for directly.
    ui::AddMenuTemplate(module, {26030,
                                 {Popup("__CutPage__", {
                                                           MenuItem("返回\tEsc", 30020),
                                                           MenuSeparator(),
                                                           MenuItem("分时走势\tF5", 30024),
                                                           MenuItem("技术分析\tF5", 30023),
                                                           MenuSeparator(),
                                                           MenuItem("品种资料\tF10", 30025),
                                                           MenuSeparator(),
                                                           MenuItem("所属板块...\tCtrl+R", 30056),
                                                           MenuItem("加入到板块...\tCtrl+Z", 30009),
                                                       })}});
    // A menu with the return command alone. It is the same command 30020 that other templates
    // label "返回\tEsc"; here the label has the mnemonic B in full-width brackets and no shortcut
    // text, so code that looks for the entry must go by its number.
    ui::AddMenuTemplate(module, {31906,
                                 {Popup("__GENERAL_MENU__", {
                                                                MenuItem("返回（&B）", 30020),
                                                            })}});
    ui::AddMenuTemplate(module, {31911,
                                 {Popup("__tabpage__", {
                                                           MenuItem("返回\tEsc", 30020),
                                                       })}});
    // The template for base number 24300, and the smaller of the two trend menus; 24311 is its
    // counterpart. It has the refresh entry 30085 and the full-screen entry 30007, which 24311
    // lacks, but no memo, range statistics, block membership or overlay entries. An entry wanted
    // in both menus must be added twice, except inside the multi-day popup, which both build
    // through the same function.
    ui::AddMenuTemplate(module,
                        {24301,
                         {Popup("__GENERAL_MENU__", {
                                                        MenuItem("返回\tEsc", 30020),
                                                        MenuSeparator(),
                                                        MenuItem("刷新当前曲线", 30085),
                                                        MenuItem("技术分析\tF5", 30023),
                                                        MenuItem("10%分时图坐标", 29892),
                                                        MenuSeparator(),
                                                        MenuSeparator(),
                                                        MenuItem("多品种组合\tCtrl+M", 29867),
                                                        MenuItem("多周期组合", 29868),
                                                        MultiDayTrendPopup(),
                                                        MenuSeparator(),
                                                        MenuItem("加入到板块...\tCtrl+Z", 30009),
                                                        MenuSeparator(),
                                                        MenuItem("全屏显示\tALT+ENTER", 30007),
                                                    })}});
    // The template for base number 24400. The period submenu is spelled out here because its
    // labels carry mnemonics, which have to differ within one popup: 1, 5, 3 and 6 are the first
    // digits of their periods, and 15 minutes uses Q since both of its digits already belong to
    // the 1 and 5 minute entries. The moving-average popup holds a single entry at registration
    // and gets its groups when the menu shows, so its length here says nothing about what the user
    // sees.
    ui::AddMenuTemplate(
        module, {24401,
                 {Popup("__GENERAL_MENU__", {
                                                MenuItem("返回\tEsc", 30020),
                                                MenuSeparator(),
                                                MenuItem("分时走势\tF5", 30024),
                                                MenuSeparator(),
                                                MenuItem("选择指标...\tCtrl+I", 29873),
                                                Popup("常用指标",
                                                      {
                                                          MenuItem("设置常用指标...", 28826),
                                                      }),
                                                MaGroupPopup(),
                                                ChartLinePopup(),
                                                Popup("分析周期(&T)",
                                                      {
                                                          MenuItem("1分钟图(&1)", 29855),
                                                          MenuItem("5分钟图(&5)", 29856),
                                                          MenuItem("15分钟图(&Q)", 29857),
                                                          MenuItem("30分钟图(&3)", 29858),
                                                          MenuItem("60分钟图(&6)", 29859),
                                                          MenuSeparator(),
                                                          MenuItem("日线图(&D)", 29860),
                                                          MenuItem("周线图(&W)", 29861),
                                                          MenuItem("月线图(&M)", 29862),
                                                          MenuSeparator(),
                                                          MenuItem("多周期图(&K)", 29863),
                                                      }),
                                                Popup("指标图选择",
                                                      {
                                                          MenuItem("定义指标图...", 29894),
                                                      }),
                                                MenuItem("历史同步回忆...\tEnter", 30061),
                                                MenuItem("修改数据", 28729),
                                                MenuSeparator(),
                                                MenuItem("平移画面", 29992),
                                                MenuItem("画线工具条\tCtrl+X", 29797),
                                                MenuSeparator(),
                                                MenuItem("全屏显示\tALT+ENTER", 30007),
                                            })}});
    // The numbers do not follow the display order: 40001 to 40004 come first, then 40034, 40030,
    // 40032 and 40008. A command therefore cannot be worked out from the position of the entry,
    // nor the position from the command. Moving an entry is harmless to its command as long as
    // text and number move together.
    ui::AddMenuTemplate(module, {26007,
                                 {Popup("_POPUP_", {
                                                       MenuItem("明细", 40001),
                                                       MenuItem("分价图", 40002),
                                                       MenuItem("走势图", 40003),
                                                       MenuItem("大盘指数", 40004),
                                                       MenuItem("相关数值", 40034),
                                                       MenuItem("财务数据", 40030),
                                                       MenuItem("除权/配股", 40032),
                                                       MenuItem("成本分布", 40008),
                                                   })}});
    // Combines the return and technical analysis entries with the shared index popup. Menu 26072
    // offers the same popup and block entries without those two, so the two templates are meant to
    // be told apart by number while their index commands stay identical.
    ui::AddMenuTemplate(module,
                        {26036,
                         {Popup("__GENERAL_MENU__", {
                                                        MenuItem("返回\tEsc", 30020),
                                                        MenuSeparator(),
                                                        MenuItem("技术分析\tF5", 30023),
                                                        IndexPagesPopup(),
                                                        MenuSeparator(),
                                                        MenuItem("所属板块...\tCtrl+R", 30056),
                                                        MenuItem("加入到板块...\tCtrl+Z", 30009),
                                                    })}});
    // The insert commands are numbered left 29993, above 29994, right 29995, below 29996, but
    // shown as left, right, above, below. The two middle entries thus look out of sequence, and
    // sorting the numbers without their texts would make "insert right" insert above. The lock and
    // link entries come from a separate run, 40509 to 40512, also shown in another order than
    // their numbers.
    ui::AddMenuTemplate(module, {26012,
                                 {Popup("单元操作菜单", {
                                                            MenuItem("左插入", 29993),
                                                            MenuItem("右插入", 29995),
                                                            MenuItem("上插入", 29994),
                                                            MenuItem("下插入", 29996),
                                                            MenuSeparator(),
                                                            MenuItem("删除单元", 29997),
                                                            MenuSeparator(),
                                                            MenuItem("放大/缩小单元", 29998),
                                                            MenuItem("锁定宽度", 40511),
                                                            MenuItem("锁定高度", 40512),
                                                            MenuSeparator(),
                                                            MenuItem("关联设置...", 40509),
                                                            MenuItem("锁定单元", 40510),
                                                        })}});
    // The trend entry in the view submenu is 28403, not the 30024 that page menus show under the
    // same words with F5; the two must not be swapped on the strength of the text. The shortcut
    // part of the overlay entry names the keyboard wizard plus Ctrl, which is a hint to the user
    // and not a key combination that could be parsed. Its removal entry 29893 shows Del.
    ui::AddMenuTemplate(module, {26070,
                                 {Popup("_POPUP_", {
                                                       MenuItem("10%分时图坐标", 29892),
                                                       MenuItem("备忘录...", 29805),
                                                       MenuSeparator(),
                                                       MenuItem("所属板块...\tCtrl+R", 30056),
                                                       MenuItem("加入到板块...\tCtrl+Z", 30009),
                                                       MenuSeparator(),
                                                       MenuItem("叠加品种\t键盘精灵+Ctrl", 29890),
                                                       MenuItem("删除叠加\tDel", 29893),
                                                       MenuSeparator(),
                                                       Popup("查看",
                                                             {
                                                                 MenuItem("分时走势", 28403),
                                                                 MenuItem("量比指标", 28404),
                                                                 MenuItem("买卖力道", 28405),
                                                                 MenuItem("总持指标", 28406),
                                                             }),
                                                   })}});
    // The line types are written out here and not taken from ChartLinePopup, because the list
    // differs: 28726 comes before 28725, both have other texts, and 28728 is left out. A change to
    // the shared popup therefore does not reach this menu. The period entries do come from
    // PeriodMenuItems, with "多日线图" as the text of 29863.
    ui::AddMenuTemplate(module, {26071,
                                 {Popup("_POPUP_", {
                                                       Popup("常用指标",
                                                             {
                                                                 MenuItem("设置常用指标", 28826),
                                                             }),
                                                       Popup("主图线型",
                                                             {
                                                                 MenuItem("Ｋ线图", 28724),
                                                                 MenuItem("柱状线", 28726),
                                                                 MenuItem("折线图", 28725),
                                                                 MenuItem("宝塔线", 28727),
                                                             }),
                                                       Popup("分析周期", PeriodMenuItems("多日线图")),
                                                       MenuSeparator(),
                                                       MenuItem("放大", 30053),
                                                       MenuItem("缩小", 30054),
                                                       MenuItem("左移", 28742),
                                                       MenuItem("右移", 28743),
                                                       MenuSeparator(),
                                                       MenuItem("导出图表", 30051),
                                                       MenuItem("打印", 57607),
                                                       MenuItem("打印预览", 57609),
                                                       MenuItem("删除指标", 28722),
                                                   })}});
    // Calls the same builder as 26036, so both menus offer commands 28465 to 28483 in the same
    // order. There is no return entry, as in the other templates titled "_POPUP_".
    ui::AddMenuTemplate(module, {26072,
                                 {Popup("_POPUP_", {
                                                       IndexPagesPopup(),
                                                       MenuSeparator(),
                                                       MenuItem("所属板块...\tCtrl+R", 30056),
                                                       MenuItem("加入到板块...\tCtrl+Z", 30009),
                                                   })}});
    // Its three commands, memo 29805, block membership 30056 and add to block 30009, also appear
    // in 26070, which surrounds them with trend settings and overlays.
    ui::AddMenuTemplate(module, {26073,
                                 {Popup("_POPUP_", {
                                                       MenuItem("备忘录...", 29805),
                                                       MenuSeparator(),
                                                       MenuItem("所属板块...\tCtrl+R", 30056),
                                                       MenuItem("加入到板块...\tCtrl+Z", 30009),
                                                   })}});
    // The template for base number 24310. Compared with 24301 it adds instrument data, memo, range
    // statistics, block membership and the two overlay entries. Overlay removal is 29893 here,
    // while the K-line menu 24411 uses 29874 for an entry that removes system signals as well;
    // both show Del, so the page's menu decides which command that label stands for.
    ui::AddMenuTemplate(module,
                        {24311,
                         {Popup("__GENERAL_MENU__", {
                                                        MenuItem("返回\tEsc", 30020),
                                                        MenuSeparator(),
                                                        MenuItem("技术分析\tF5", 30023),
                                                        MenuItem("10%分时图坐标", 29892),
                                                        MenuSeparator(),
                                                        MenuItem("品种资料\tF10", 30025),
                                                        MenuItem("备忘录...", 29805),
                                                        MenuSeparator(),
                                                        MenuItem("多品种组合\tCtrl+M", 29867),
                                                        MenuItem("多周期组合", 29868),
                                                        MultiDayTrendPopup(),
                                                        MenuSeparator(),
                                                        MenuItem("区间统计", 30076),
                                                        MenuSeparator(),
                                                        MenuItem("所属板块...\tCtrl+R", 30056),
                                                        MenuItem("加入到板块...\tCtrl+Z", 30009),
                                                        MenuSeparator(),
                                                        MenuItem("叠加品种\t键盘精灵+Ctrl", 29890),
                                                        MenuItem("删除叠加\tDel", 29893),
                                                    })}});
    // Differs from 31900 in one entry: this one leads to technical analysis, 30023, and that one
    // to the trend, 30024. The block entries use the usual commands 30056 and 30009 but show no
    // Ctrl+R or Ctrl+Z.
    ui::AddMenuTemplate(module, {31901,
                                 {Popup("__GENERAL_MENU__", {
                                                                MenuItem("返回\tESC", 30020),
                                                                MenuSeparator(),
                                                                MenuItem("技术分析\tF5", 30023),
                                                                MenuSeparator(),
                                                                MenuItem("备忘录...", 29805),
                                                                MenuSeparator(),
                                                                MenuItem("所属板块...", 30056),
                                                                MenuItem("加入到板块...", 30009),
                                                            })}});
    // The template for base number 24410. Compared with 24401 it adds the expert system signals,
    // price adjustment, range statistics, block membership and overlays, and leaves out the common
    // indicators, the period submenu and the full-screen entry. The adjustment commands run from
    // 29936 to 29939, with "no adjustment" last behind a separator, and F11 is shown beside the
    // first of them alone. The moving-average and line-type popups come from the same builders as
    // in 24401, so they stay alike in both.
    ui::AddMenuTemplate(
        module, {24411,
                 {Popup("__GENERAL_MENU__", {
                                                MenuItem("返回\tEsc", 30020),
                                                MenuSeparator(),
                                                MenuItem("分时走势\tF5", 30024),
                                                MenuSeparator(),
                                                MenuItem("品种资料\tF10", 30025),
                                                MenuItem("备忘录...", 29805),
                                                MenuSeparator(),
                                                MenuItem("选择指标...\tCtrl+I", 29873),
                                                MenuItem("显隐指标", 28751),
                                                Popup("专家系统",
                                                      {
                                                          MenuItem("交易系统指示", 29911),
                                                          MenuItem("五彩K线指示", 29912),
                                                          MenuItem("删除指示", 28750),
                                                      }),
                                                MenuSeparator(),
                                                MaGroupPopup(),
                                                ChartLinePopup(),
                                                Popup("指标图选择",
                                                      {
                                                          MenuItem("定义指标图...", 29894),
                                                      }),
                                                Popup("价格复权",
                                                      {
                                                          MenuItem("前复权\tF11", 29936),
                                                          MenuItem("后复权", 29937),
                                                          MenuItem("高级复权", 29938),
                                                          MenuSeparator(),
                                                          MenuItem("不复权", 29939),
                                                      }),
                                                MenuItem("历史同步回忆...\tEnter", 30061),
                                                MenuItem("修改数据", 28729),
                                                MenuSeparator(),
                                                MenuItem("区间统计", 30076),
                                                MenuSeparator(),
                                                MenuItem("所属板块...\tCtrl+R", 30056),
                                                MenuItem("加入到板块...\tCtrl+Z", 30009),
                                                MenuSeparator(),
                                                MenuItem("叠加品种\t键盘精灵+Ctrl", 29890),
                                                MenuItem("删除系统指示及品种叠加\tDel", 29874),
                                                MenuSeparator(),
                                                MenuItem("平移画面", 29992),
                                                MenuItem("画线工具条\tCtrl+X", 29797),
                                            })}});
    // The counterpart of 31901, with the trend entry in place of technical analysis. Keep the
    // other entries of the two in step when one of them changes, since no builder is shared
    // between them.
    ui::AddMenuTemplate(module, {31900,
                                 {Popup("__GENERAL_MENU__", {
                                                                MenuItem("返回\tESC", 30020),
                                                                MenuSeparator(),
                                                                MenuItem("分时走势\tF5", 30024),
                                                                MenuSeparator(),
                                                                MenuItem("备忘录...", 29805),
                                                                MenuSeparator(),
                                                                MenuItem("所属板块...", 30056),
                                                                MenuItem("加入到板块...", 30009),
                                                            })}});
    // The switch of finance indicators, 29909, is offered in this template and in no other added
    // here. The pan entry 29992 and the drawing toolbar entry 29797 are the same commands as in
    // the K-line menus 24401 and 24411.
    ui::AddMenuTemplate(module,
                        {26034,
                         {Popup("__GENERAL_MENU__", {
                                                        MenuItem("返回\tEsc", 30020),
                                                        MenuSeparator(),
                                                        MenuItem("财务指标切换", 29909),
                                                        MenuSeparator(),
                                                        MenuItem("分时走势\tF5", 30024),
                                                        MenuSeparator(),
                                                        MenuItem("品种资料\tF10", 30025),
                                                        MenuItem("备忘录...", 29805),
                                                        MenuSeparator(),
                                                        MenuItem("所属板块...\tCtrl+R", 30056),
                                                        MenuItem("加入到板块...\tCtrl+Z", 30009),
                                                        MenuSeparator(),
                                                        MenuItem("平移画面", 29992),
                                                        MenuItem("画线工具条\tCtrl+X", 29797),
                                                        MenuSeparator(),
                                                        MenuItem("全屏显示\tALT+ENTER", 30007),
                                                    })}});
    // The trend entry uses 28403 and shows no shortcut, unlike the 30024 with F5 of other page
    // menus, while technical analysis keeps the common 30023. The X and Y axis popups are
    // registered with one entry each, 29190 and 29211; these numbers are far apart and must stay
    // distinct, as the command alone tells which axis was picked.
    ui::AddMenuTemplate(module,
                        {26039,
                         {Popup("__GENERAL_MENU__", {
                                                        MenuItem("返回\tEsc", 30020),
                                                        MenuSeparator(),
                                                        MenuItem("分时走势", 28403),
                                                        MenuItem("技术分析\tF5", 30023),
                                                        MenuSeparator(),
                                                        MenuItem("品种资料\tF10", 30025),
                                                        MenuItem("备忘录...", 29805),
                                                        MenuSeparator(),
                                                        Popup("选择星空",
                                                              {
                                                                  MenuItem("价盘星空图", 29179),
                                                                  MenuItem("涨盘星空图", 29180),
                                                              }),
                                                        Popup("选择X轴",
                                                              {
                                                                  MenuItem("X可选", 29190),
                                                              }),
                                                        Popup("选择Y轴",
                                                              {
                                                                  MenuItem("Y可选", 29211),
                                                              }),
                                                        MenuItem("参数设置...", 29232),
                                                        MenuSeparator(),
                                                        MenuItem("所属板块...\tCtrl+R", 30056),
                                                        MenuItem("加入到板块...\tCtrl+Z", 30009),
                                                        MenuSeparator(),
                                                        MenuItem("全屏显示\tALT+ENTER", 30007),
                                                    })}});
    RegisterMenuPageMenu(module);
}
