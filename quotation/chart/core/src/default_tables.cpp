// The defaults of the display settings: every colour item, font item and named setting, the
// cursors, the maximum price decimals, the chart option word and the style of the data tip.
#include <cstdint>

#include "chart/block_files.h"
#include "chart/formula_bridge.h"
#include "chart/public_data.h"
#include "common/ui/data_tip.h"
#include "ui/input.h"
#include "ui/resources.h"
#include "ui/system.h"

namespace {

// A system colour as the platform gives it at start-up.
constexpr int64_t Sys(int index) { return -1 - index; }

// One default colour item. The startup code turns each row into one SetColor call, so adding a
// colour means adding a row, and a new row with slot -1 also needs a case for its id in SetColor.
struct ColorRow {
    // The id decides in which pass InitDefaultColorsAndFonts loads the row: up to 96 before the
    // indicator colours, from 120 after them. A row with an id from 97 to 119 would be skipped by
    // both passes.
    int16_t id;
    const char* name;
    int64_t colour;  // negative: a system colour (see Sys)
    int32_t penStyle;
    int32_t penWidth;
    // True puts the item on colorList_; false passes a null list, so the item is filled in but not
    // listed.
    bool listed;
    int slot;  // -1: one of the named items beyond the table
};

// Plain colours are COLORREF values with red in the low byte, so 0x3C3CFF is a light red and
// 0x00E600 a green. Slots are indexes into the colors array and must differ from row to row, or a
// later row would overwrite an earlier one.
constexpr ColorRow kColorRows[] = {
    {2, "经典菜单文本", 0x00FFFF, -1, 0, false, 9},
    {3, "经典菜单标题文本", 0xFFFF00, -1, 0, false, 10},
    {4, "背景", 0x000000, -1, 0, true, 15},
    {5, "固定文本", 0xE5E5E5, -1, 0, true, 36},
    {6, "名称文本", 0x00FFFF, -1, 0, true, 37},
    {7, "代码文本", 0x00FFFF, -1, 0, true, 38},
    {8, "图元内顶部标题文本", 0x00FFFF, -1, 0, false, 39},
    {9, "上涨", 0x3C3CFF, -1, 0, true, 17},
    {10, "下跌", 0x00E600, -1, 0, true, 18},
    {11, "平盘", 0xFFFFFF, -1, 0, true, 19},
    {12, "总手;手数", 0x00C4C4, -1, 0, true, 21},
    {13, "现手", 0x00C4C4, -1, 0, true, 22},
    {14, "成交额", 0x00C4C4, -1, 0, true, 26},
    {15, "日期/时间", 0xFFFFFF, -1, 0, true, 27},
    {16, "买卖差值", 0xFF54FF, -1, 0, true, 62},
    {17, "横线", 0x000080, -1, 0, true, 28},
    {18, "竖线", 0x000080, -1, 0, true, 29},
    {19, "分时图，网格横线", 0x000080, 0, 1, true, 70},
    {20, "分时图，网格竖线", 0x000080, -1, 0, true, 71},
    {21, "图形边框线", 0x000080, 0, 1, true, 30},
    {22, "图形坐标刻度线", 0x000080, 0, 1, true, 32},
    {23, "日线横坐标文本", 0x0000A8, -1, 0, true, 35},
    {24, "日线纵坐标文本", 0x0000A8, -1, 0, true, 33},
    {25, "成交量纵坐标文本", 0x00CCCC, -1, 0, true, 42},
    {26, "量比纵坐标文本", 0x00CCCC, -1, 0, true, 43},
    {27, "买卖力道纵坐标文本", 0x00CCCC, -1, 0, true, 44},
    {28, "ＡＤＬ纵坐标文本", 0x00CCCC, -1, 0, true, 45},
    {29, "多空纵坐标文本", 0x00CCCC, -1, 0, true, 46},
    {30, "分时图, 价格线", 0xFFFFFF, -1, 0, true, 52},
    {31, "分时图, 中间横线", 0x000080, 0, 2, true, 54},
    {32, "均线", 0x54FFFF, -1, 0, true, 53},
    {33, "成交量跌", 0xFFFF00, -1, 0, true, 56},
    {34, "成交量涨", 0x54FFFF, -1, 0, true, 57},
    {35, "量比指标", 0xFFFFFF, -1, 0, true, 55},
    {36, "ＡＤＬ指标线", 0xFFFFFF, 0, 0, true, 58},
    {37, "多空指标线", 0xFFFFFF, 0, 0, true, 59},
    {38, "买卖力道之买量", 0xFFFFFF, -1, 0, true, 60},
    {39, "买卖力道之卖量", 0x54FFFF, -1, 0, true, 61},
    {40, "日线顶部横线", 0x0000A8, -1, 0, true, 69},
    {41, "上涨线(阳线)", 0x3C3CFF, -1, 0, true, 63},
    {42, "下跌线(阴线)", 0xE6FF00, -1, 0, true, 64},
    {43, "上涨填充(阳线)", 0x000000, -1, 0, true, 65},
    {44, "下跌填充(阴线)", 0xE6FF00, -1, 0, true, 66},
    {46, "图形标题", 0xC0C000, -1, 0, false, 34},
    {47, "图形背景", 0x00C000, -1, 0, false, 31},
    {48, "Tab背景", 0x484848, -1, 0, true, 76},
    {49, "Tab文本", 0xE5E5E5, -1, 0, true, 77},
    {50, "Tab击活背景", 0x000000, -1, 0, true, 78},
    {51, "Tab击活文本", 0x3C3CFF, -1, 0, true, 79},
    {52, "Tab边框", 0x000080, 0, 1, true, 80},
    {53, "Tab左右滚动条", 0x000080, -1, 0, true, 81},
    {54, "移动标记背景", 0x6A240A, -1, 0, false, 16},
    {55, "移动光标线", 0x808080, 0, 1, true, 40},
    {56, "参数修改背景", 0xC0C0C0, -1, 0, true, 85},
    {57, "对话框背景", Sys(15), -1, 0, false, 86},
    {58, "对话框前景", Sys(18), -1, 0, false, 87},
    {59, "对话框静态文本背景", Sys(15), -1, 0, false, 88},
    {60, "对话框静态文本前景", Sys(18), -1, 0, false, 89},
    {61, "编辑框背景", 0xFFFFFF, -1, 0, false, 90},
    {62, "编辑框前景", Sys(18), -1, 0, false, 91},
    {63, "列表框背景", 0xFFFFFF, -1, 0, false, 92},
    {64, "列表框前景", Sys(18), -1, 0, false, 93},
    {65, "滚动条背景", 0x000000, -1, 0, true, 94},
    {66, "滚动条前景", 0x000080, -1, 0, true, 95},
    {67, "按钮背景", 0xFFFFFF, -1, 0, false, 96},
    {68, "按钮前景", Sys(18), -1, 0, false, 97},
    {69, "列表树背景", 0xFFFFFF, -1, 0, false, 98},
    {70, "列表树前景", Sys(18), -1, 0, false, 99},
    {71, "列表控件背景", 0xFFFFFF, -1, 0, false, 100},
    {72, "列表控件前景", Sys(18), -1, 0, false, 101},
    {73, "Tab菜单背景", 0xFF0000, -1, 0, true, 102},
    {74, "Tab菜单前景", 0xFFFFFF, -1, 0, true, 103},
    {75, "状态条文本", 0x000000, -1, 0, true, 6},
    {76, "进 度 条", 0x0080FF, -1, 0, true, 7},
    {77, "跑马灯文本", 0xFF54FF, -1, 0, false, 8},
    {78, "报表横线", 0x000080, 0, 1, true, 74},
    {79, "报表竖线", 0x000080, 0, 1, true, 75},
    {87, "日线图，网格横线", 0x0000A8, 2, 0, true, 72},
    {88, "日线图，网格竖线", 0x0000A8, 2, 0, true, 73},
    {89, "加亮背景颜色", 0x000000, 2, 0, true, 108},
    {90, "加亮前景颜色", 0x00FFFF, 2, 0, true, 109},
    {91, "主标题线条", 0xC0C0C0, 2, 1, true, -1},
    {92, "主标题文本填充", 0xC8D0D4, -1, 0, true, -1},
    {93, "主标题条主文本", 0x0000FF, -1, 0, true, -1},
    {94, "主标题条副文本", 0xFF0000, -1, 0, true, -1},
    {95, "报表降序加亮", 0x000000, -1, 0, true, 110},
    {96, "报表升序加亮", 0x000000, -1, 0, true, 111},
    {120, "状态条背景", Sys(15), -1, 0, true, 5},
    {121, "tip提示标题背景", Sys(24), -1, 0, true, -1},
    {122, "tip提示标题前景", Sys(23), -1, 0, true, -1},
    {123, "tip提示文本背景", Sys(24), -1, 0, true, -1},
    {124, "tip提示文本前景", Sys(23), -1, 0, true, -1},
    {125, "报表表头文本", 0xE5E5E5, -1, 0, true, 112},
    {126, "报表固定文本", 0xE5E5E5, -1, 0, true, 113},
    {127, "报表动态文本", 0xE5E5E5, -1, 0, true, 114},
    {128, "报表标题条文本", 0x00FFFF, -1, 0, true, 115},
    {133, "可翻页箭头色", 0x0000FF, -1, 0, true, 120},
    {134, "不可翻页箭头色", 0x767676, -1, 0, true, 121},
    {135, "拆分边框色", 0x000080, 0, 1, true, 122},
    {139, "报表动态提示背景颜色", 0x000000, -1, 0, true, 126},
    {140, "报表动态提示前景颜色", 0x00FFFF, -1, 0, true, 127},
};

// One default indicator line colour. It has no slot, pen or list field because the loader gives
// these items pen style 0 and width 1 and lists them all.
struct IndicatorRow {
    int16_t id;
    const char* name;
    uint32_t colour;
};

// Row order matters: the items are appended to indicatorColors in this order, so with an empty
// vector at the start, id 97 lands at index 0 and id 119 at index 22. Inserting a row in the
// middle shifts the index of every later colour.
constexpr IndicatorRow kIndicatorRows[] = {
    {97, "缺省指标线1", 0xFFFFFF},
    {98, "缺省指标线2", 0x00EAEA},
    {99, "缺省指标线3", 0xAE00AE},
    {100, "缺省指标线4", 0xFFFF00},
    {101, "缺省指标线5", 0xFF0000},
    {102, "缺省指标线6", 0x00FF00},
    {103, "缺省指标线7", 0x808080},
    {104, "缺省指标线8", 0x008080},
    {105, "缺省指标线9", 0x000080},
    {106, "缺省指标线10", 0x808000},
    {107, "缺省指标线11", 0x800000},
    {108, "缺省指标线12", 0x008000},
    {109, "缺省指标线13", 0xFF0000},
    {110, "缺省指标线14", 0xC07B7B},
    {111, "缺省指标线15", 0x666666},
    {112, "缺省指标线16", 0x0000FF},
    {113, "缺省指标线17", 0x5BADFF},
    {114, "缺省指标线18", 0x32CD32},
    {115, "缺省指标线19", 0x71B33C},
    {116, "缺省指标线20", 0x00FFFF},
    {117, "缺省指标线21", 0x00FF00},
    {118, "缺省指标线22", 0x8B8368},
    {119, "缺省指标线23", 0xFFFFFF},
};

// One default font. A slot of 0 or more is an index into the fonts array; with slot -1 the loader
// chooses a named member by the id instead, and drops the row if it knows no member for that id.
struct FontRow {
    // Ids need not be unique or positive. The two rows with id -1 are placed by their slot alone,
    // and the two rows with id 0 are told apart only by which comes first.
    int16_t id;
    const char* name;
    const char* face;
    int size;
    // Turned into the style argument of MakeFont: kStyleBold when true, 0 when false.
    bool bold;
    bool listed;
    int slot;  // -1: a named item beyond the table
};

// In the order in which the fonts are made.
constexpr FontRow kFontRows[] = {
    {2000, "经典菜单体文本", "楷体_GB2312", 14, true, false, 0},
    {2002, "经典菜单标题文本", "楷体_GB2312", 35, true, false, 6},
    {2001, "指数条", "宋体", 12, true, true, 2},
    {2003, "固定文本", "宋体", 16, true, true, 8},
    {2004, "名称标题文本", "宋体", 16, true, true, 11},
    {2005, "报表字段文本", "宋体", 16, true, true, 15},
    {2006, "报表固定文本", "宋体", 16, true, true, 16},
    {2007, "报表动态文本", "System", 16, false, true, 17},
    {2008, "Tab标签文本", "宋体", 12, false, true, 18},
    {-1, "F10资讯Tab标签文本", "宋体", 16, false, false, 20},
    {-1, "页面Tab标签文本", "宋体", 14, false, false, 19},
    {2010, "横向坐标", "Arial", 12, false, true, 22},
    {2011, "纵向坐标", "Arial", 12, false, true, 23},
    {2012, "放大倍数", "Arial", 12, false, false, 24},
    {2013, "图元顶部标题", "Arial", 12, false, true, 25},
    {2014, "图元内文本", "Arial", 12, false, true, 26},
    {2015, "浮动小窗口文本", "Arial", 14, false, false, 27},
    {2016, "打印标题文本", "宋体", 14, false, true, 28},
    {2017, "打印页脚文本", "宋体", 12, false, true, 29},
    {2018, "报表动态提示文本", "Arial", 14, false, true, 30},
    {2019, "报价代码字体", "system", 16, true, true, -1},
    {2020, "标题代码字体", "system", 16, true, true, -1},
    {0, "", "宋体", 16, true, false, -1},
    {0, "", "宋体", 14, false, false, -1},
    {2021, "TIP提示标题字体", "Arial", 12, true, true, 31},
    {2022, "TIP提示文本字体", "Arial", 12, false, true, 32},
    {2023, "右边小图表格字体", "System", 14, true, true, -1},
    {2024, "表格大字报价字体", "Courier New", 19, true, false, 33},
    {2025, "成本分布云文本", "System", 16, true, true, 9},
    {2026, "浮动牌字体", "微软雅黑", 16, true, true, -1},
};

// One default setting, handed over to TavSettingProperty::Make field by field.
struct SettingRow {
    int16_t listIndex;
    const char* name;
    // Cast straight to SettingKind, so the numbers used here must stay in step with that enum.
    int kind;
    // In the rows of kind 1 this is a single bit, different for each row, such as 0x8 or 0x100000.
    // In the rows of kind 2 it is a plain number from 26165 upwards. A new row of kind 1 therefore
    // needs a free bit, not the next number.
    int32_t settingId;
    // The default is kept as text whatever the setting means; some values join a number and a
    // label with a comma, as in "4,无表格线".
    const char* value;
};

// The list indexes rise from 4000 but have a gap at 4018, so a row's position in this array can't
// be worked out from its listIndex.
constexpr SettingRow kSettingRows[] = {
    {4000, "分时图, 横坐标", 1, 0x8, "1"},
    {4001, "分时图, 纵坐标", 1, 0x10, "0"},
    {4002, "日线图, 最大最小值加亮显示", 1, 0x1, "0"},
    {4003, "日线图, 横坐标", 1, 0x2, "1"},
    {4004, "日线图, 纵坐标", 1, 0x4, "1"},
    {4005, "日线图, 从右边开始缩放", 1, 0x20, "1"},
    {4006, "日线图, 纵向从底部开始缩放", 1, 0x40, "1"},
    {4007, "分时图, 纵坐标右边显示", 1, 0x800, "0"},
    {4008, "日线图, 曲线任意拖放", 1, 0x1000, ""},
    {4009, "日线图, 不同股票图形叠加", 1, 0x2000, ""},
    {4010, "日线图, 可删除副图", 1, 0x4000, ""},
    {4011, "日线图, 纵向年月日星期显示", 1, 0x8000, ""},
    {4012, "日线图, 当前点需要数据提示", 1, 0x10000, ""},
    {4013, "日线图, 显示除权详细文本", 1, 0x20000, ""},
    {4014, "日线图, 自动除权", 1, 0x40000, ""},
    {4015, "日线图, 向后除权", 1, 0x80000, ""},
    {4016, "日线图, 纵坐标右边显示", 1, 0x100000, "0"},
    {4017, "行情报价, 有行情更新时高亮显示", 1, 0x4000000, "1"},
    {4019, "自动换页时间", 2, 26165, "1"},
    {4020, "涨速比较时间", 2, 26166, ""},
    {4021, "公告新闻保存", 2, 26167, ""},
    {4022, "买入交易费率", 2, 26168, ""},
    {4023, "卖出交易费率", 2, 26169, ""},
    {4024, "多日线天数", 2, 26170, "10"},
    {4025, "主力大单门限", 2, 26177, "500"},
    {4026, "登陆获取最快站点", 2, 26178, "2"},
    {4027, "预警时间间隔", 2, 26171, ""},
    {4028, "多分钟线5分钟数", 2, 26172, "120"},
    {4029, "日线资料存储", 2, 26173, ""},
    {4030, "分笔成交存储", 2, 26174, ""},
    {4031, "默认主图", 2, 26186, "K线"},
    {4032, "多图组合", 2, 26187, "2*2"},
    {4033, "报价分析表格线", 2, 26188, "4,无表格线"},
    {4034, "报表分析表格线", 2, 26189, "4,无表格线"},
    {4035, "财务分析系列表格线", 2, 26190, "1,横向表格线"},
    {4036, "未完成的收益测试", 2, 26191, ""},
    {4037, "多分时组合", 2, 26192, "10"},
    {4038, "中价计算方法", 2, 26193, ""},
    {4039, "计算条件选股, 交易系统时权息校正", 2, 26207, ""},
    {4040, "权息校正时调整成交量成交额", 2, 26208, ""},
    {4041, "自动从本地盘读取数据", 2, 26209, "1"},
    {4042, "开机自动启动预警", 2, 26210, "1"},
    {4043, "关闭系统时候显示提示", 2, 26211, "1"},
    {4044, "系统登录连接后自动更新:系统板块/除权数据/财务数据", 2, 26212, "1"},
    {4045, "快速隐藏时候显示提示", 2, 26213, "1"},
    {4046, "关闭系统时候保存布局", 2, 26217, "1"},
    {4047, "快速隐藏热键", 2, 26228, "131194"},
    {4048, "窗口风格", 2, 26194, "1, 单窗口风格"},
    {4049, "TIP提示文本显示最大行数", 2, 26175, "10"},
    {4050, "TIP提示自动激活等待时间", 2, 26176, "800"},
    {4051, "状态栏使用Windows标准风格", 2, 26214, "0"},
    {4052, "多分时组图中，不使用多图组合", 2, 26215, "1"},
};

// Cursor resources by slot; 0 = never loaded, 1 = the standard arrow.
constexpr ui::UINT kCursorIds[kCursorCount] = {1,     28559, 28558, 0,     28541, 0,
                                               0,     28542, 28543, 28544, 28545, 0,
                                               28546, 28546, 28547, 28548, 28562};

// Style argument of MakeFont for the bold rows; the others pass 0.
constexpr int kStyleBold = 2;

}  // namespace

// Fills in one colour item and returns it. A valid slot wins and selects an entry of colors;
// otherwise the id must belong to one of the eight named members. Returns null, with nothing
// changed, when neither matches.
ColorProperty* CPublicData::SetColor(int16_t id, ui::COLORREF colour, const char* name, int style,
                                     int width, bool listed, int slot) {
    ColorProperty* item = nullptr;
    // The upper bound also catches a slot past the table: such a row falls through to the lookup
    // by id instead of writing outside the array.
    if (slot >= 0 && slot < kColorTableSize) {
        item = &colors[slot];
    } else {
        switch (id) {
            case 91: item = &titleLineColor; break;
            case 92: item = &titleFillColor; break;
            case 93: item = &titleMainTextColor; break;
            case 94: item = &titleSubTextColor; break;
            case 121: item = &tipTitleBkColor; break;
            case 122: item = &tipTitleTextColor; break;
            case 123: item = &tipTextBkColor; break;
            case 124: item = &tipTextColor; break;
            // Leaves before SetColorProperty, so an unknown id is never put on the list.
            default: return nullptr;
        }
    }
    SetColorProperty(item, id, colour, name, listed ? &colorList_ : nullptr, style, width);
    return item;
}

// Loads one cursor for each slot of kCursorIds. Slots marked 0 are passed over and keep whatever
// value they already had.
void CPublicData::LoadCursors() {
    for (int i = 0; i < kCursorCount; ++i) {
        if (kCursorIds[i] == 0) continue;
        // The value 1 is a marker, not a resource number: it takes the arrow from the system,
        // while all other ids are loaded from the program's own resources.
        cursors[i] = kCursorIds[i] == 1 ? ui::LoadSystemCursor(ui::IDC_ARROW)
                                        : ui::LoadCursor(ui::GetResourceHandle(), kCursorIds[i]);
    }
}

// Loads every default in dependency order: colours, fonts, settings, cursors, and last the values
// that are looked up from the items just filled in. Failures of single steps are not reported; the
// result is always 1.
int CPublicData::InitDefaultColorsAndFonts() {
    GetGlobalVariableMap();
    MergeBlockDefinitions();

    // Undoes Sys: Sys(15) is stored as -16, and -1 - (-16) gives 15 again for GetSysColor. Zero
    // and above are real colours, which is why black (0) can't be mistaken for a system colour.
    auto colourOf = [](int64_t value) {
        return value < 0 ? ui::GetSysColor(static_cast<int>(-1 - value))
                         : static_cast<ui::COLORREF>(value);
    };
    // The colour table is walked twice with the indicator colours in between, so that items are
    // registered in rising id order: 2 to 96, then 97 to 119, then 120 and up.
    for (const ColorRow& row : kColorRows) {
        if (row.id > 96) continue;
        SetColor(row.id, colourOf(row.colour), row.name, row.penStyle, row.penWidth, row.listed,
                 row.slot);
    }
    for (const IndicatorRow& row : kIndicatorRows) {
        // Each item gets its own heap block, so its address stays the same when the vectors grow.
        auto item = std::make_unique<ColorProperty>();
        SetColorProperty(item.get(), row.id, row.colour, row.name, &colorList_, 0, 1);
        // The raw pointer must be taken before the move below, which empties the unique_ptr.
        // indicatorColors only points at the items; ownedIndicatorColors_ owns them and has to
        // live at least as long.
        indicatorColors.push_back(item.get());
        ownedIndicatorColors_.push_back(std::move(item));
    }
    for (const ColorRow& row : kColorRows) {
        // Rows up to 96 were handled by the first pass; taking them again would register them
        // twice.
        if (row.id < 120) continue;
        SetColor(row.id, colourOf(row.colour), row.name, row.penStyle, row.penWidth, row.listed,
                 row.slot);
    }

    // Both work fonts have id 0, so this flag tells them apart: the first such row fills
    // boldWorkFont, the next regularWorkFont. Swapping those two rows in the table would swap the
    // fonts.
    bool firstWorkFont = true;
    for (const FontRow& row : kFontRows) {
        FontProperty* item = nullptr;
        // The slot is tested before the id, so ids matter only for rows with slot -1.
        if (row.slot >= 0) {
            item = &fonts[row.slot];
        } else if (row.id == 2019) {
            item = &quoteCodeFont;
        } else if (row.id == 2020) {
            item = &titleCodeFont;
        } else if (row.id == 2023) {
            item = &rightTableFont;
        } else if (row.id == 2026) {
            item = &floatBoardFont;
        } else if (row.id == 0) {
            item = firstWorkFont ? &boldWorkFont : &regularWorkFont;
            firstWorkFont = false;
        }
        // A row with neither a slot nor a known id is dropped here, before MakeFont is called, so
        // no font is made that nothing would hold.
        if (!item) continue;
        SetFontProperty(item, row.id, MakeFont(row.face, row.size, row.bold ? kStyleBold : 0),
                        row.name, row.listed ? &fontList_ : nullptr);
    }

    // Every setting is given both containers, settings_ and settingMap_.
    for (const SettingRow& row : kSettingRows)
        TavSettingProperty::Make(row.listIndex, row.name, row.settingId, &settings_,
                                 static_cast<SettingKind>(row.kind), row.value, &settingMap_);

    LoadCursors();
    maxPriceDecimals = 3;
    // The defaults are added with OR, so bits that were already set in the shared option word
    // survive. The member is then set from the combined word, which is why this line must come
    // first.
    DefaultChartOptions() |= kDefaultChartOptions;
    chartOptions = DefaultChartOptions();

    // These three are looked up by id and so have to follow the colour and font loops above.
    dynTipBkColor = GetColorItem(kColorTipBackground);
    dynTipTextColor = GetColorItem(kColorTipText);
    dynTipFont = GetFontItem(kFontTipDynamic);

    // The tip keeps the addresses of the colours, so a later scheme change reaches it.
    SetDataTipStyle(GetFont(2022), GetFont(2021), &tipTextBkColor.colour, &tipTextColor.colour,
                    &tipTitleBkColor.colour, &tipTitleTextColor.colour);
    return 1;
}
