// The templates of the backtest sheet, its pages, the trading-system selection and the
// optimisation ranges dialog.
#include <mutex>
#include <string>

#include "common/ui/dialog_head.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_tester/tester_ids.h"
#include "formula_tester/wizard_frame.h"
#include "ui/commctrl.h"
#include "ui/dialog.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// Builds the dialog templates of the backtest tool in code instead of a resource script. Each
// builder makes a header with id, title, style and size, through DialogHead or, for the untitled
// child pages, PageHead, and then fills items with the controls and their rectangles.
// RegisterTesterTemplates runs the builders and adds the results to the library's resources, after
// which a dialog can be created by its template id. Controls wrapped in Hidden exist from creation
// on but stay unseen until a later ShowWindow.
constexpr std::uint32_t kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// CBS_DROPDOWN keeps an edit field, so a value missing from the list can be typed; kDropList
// allows only a choice from the list.
constexpr std::uint32_t kDropEdit = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
// Without ES_AUTOHSCROLL typing would stop at the right edge of the box. Fields for whole numbers
// add ES_NUMBER to this.
constexpr std::uint32_t kEdit = ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER;
constexpr std::uint32_t kDatePicker = WS_TABSTOP;

// The title is empty because a page sits inside the sheet as a child window; the caption the user
// sees belongs to the sheet and is set in CWizPageExchBase::OnShowPage.
DialogTemplate PageHead(UINT id, int cx, int cy) {
    return DialogHead(id, "", kChildDialogStyle, cx, cy);
}

// Works on its own copy and clears just the visible bit, after the control helper has finished.
// Group, tab stop and control-specific styles therefore survive, and the control behaves normally
// once shown.
DialogItemTemplate Hidden(DialogItemTemplate item) {
    item.style &= ~WS_VISIBLE;
    return item;
}

// The invisible placeholder only marks a rectangle: a frame whose placeholderId_ names it moves
// its pages there. It ends at y 1 + 201 = 202 and the buttons start at 207, so a page does not
// cover them.
DialogTemplate SheetTemplate() {
    DialogTemplate t = DialogHead(kTemplateExchSheet, "系统测试平台", kCentredModalStyle, 291, 225);
    // Item order is also the tab order of a dialog template, here in all the builders. Back starts
    // disabled, since no page lies before the first one.
    t.items = {
        Hidden(Control("", sheet_ids::kPlaceholder, WC_STATIC, SS_BLACKFRAME, 0, 1, 289, 201)),
        PushButton("<上一步(&B)", kIdWizardBack, 110, 207, 44, 14, WS_TABSTOP | WS_DISABLED),
        PushButton("下一步(&N)>", kIdWizardNext, 156, 207, 44, 14, WS_TABSTOP),
        PushButton("执行", kIdWizardExecute, 202, 207, 42, 14, WS_TABSTOP),
        PushButton("关闭(&C)", sheet_ids::kClose, 246, 207, 40, 14, WS_TABSTOP),
    };
    return t;
}

// The id namespace is opened inside the function on purpose. Names such as kList, kPeriod and
// kTarget exist in several of these namespaces, and opening them all for the whole file would make
// such names ambiguous.
DialogTemplate IndicatorPage() {
    using namespace page134;
    DialogTemplate t = PageHead(kTemplatePageIndicator, 289, 201);
    // The guide button and the parameter frame share the corner 180, 22 and both start hidden.
    // BS_OWNERDRAW means the button shows nothing by itself: its parent has to paint it on
    // WM_DRAWITEM.
    t.items = {
        Control("", kChooser, WC_TABCONTROL, WS_TABSTOP, 4, 4, 170, 192),
        LText("分析周期", kPeriodLabel, 180, 8, 36, 9),
        ComboBoxItem(kPeriod, 218, 6, 66, 120, kDropList),
        Hidden(Control("参数指引", kParamGuide, WC_BUTTON, BS_OWNERDRAW, 180, 22, 50, 12)),
        Hidden(Control("", kParamFrame, WC_STATIC, SS_BLACKFRAME, 180, 22, 105, 142)),
        PushButton("公式查找", kFind, 180, 170, 50, 14, WS_TABSTOP),
        AutoCheckBox("精确除权", kExactRights, 236, 172, 50, 10, WS_TABSTOP),
        LText("", kHint, 180, 188, 105, 9),
    };
    return t;
}

// The buy condition reads from left to right in one row: line, comparison, first value, and then a
// word, a second value and the closing word of a range, which start hidden.
DialogTemplate BuyPage() {
    using namespace page135;
    DialogTemplate t = PageHead(kTemplatePageBuy, 289, 196);
    // Labels with IDC_STATIC share one id and cannot be told apart by GetDlgItem; a label that
    // must be changed or hidden later needs its own id. A combo box height of 100 covers the
    // opened list, not the closed field. The amount and percent fields accept decimals, while
    // kIgnoreCount takes digits only.
    t.items = {
        LText("测试时间:", IDC_STATIC, 6, 9, 38, 9),
        Control("", kBegin, DATETIMEPICK_CLASS, kDatePicker, 44, 6, 112, 13),
        LText("至", IDC_STATIC, 160, 9, 10, 9),
        Control("", kEnd, DATETIMEPICK_CLASS, kDatePicker, 172, 6, 112, 13),
        LText("测试结束时全部股票强制平仓，", kForceLabel, 6, 28, 112, 9),
        AutoCheckBox("强制平仓盈亏不计入测试结果", kForceExcluded, 120, 27, 130, 10, WS_TABSTOP),
        LText("买入条件:", IDC_STATIC, 6, 46, 38, 9),
        ComboBoxItem(kLine, 6, 58, 78, 100, kDropList),
        ComboBoxItem(kComparison, 88, 58, 38, 100, kDropList),
        ComboBoxItem(kFirst, 130, 58, 46, 100, kDropEdit),
        Hidden(LText("", kWord, 180, 60, 44, 9)),
        Hidden(ComboBoxItem(kSecond, 226, 58, 40, 100, kDropEdit)),
        Hidden(LText("之间", kBetween, 268, 60, 18, 9)),
        LText("买入方式:", IDC_STATIC, 6, 84, 38, 9),
        ComboBoxItem(kBuyMethod, 44, 82, 72, 100, kDropList),
        LText("每次投入", kAmountLabel, 122, 84, 34, 9),
        EditText(kAmount, 158, 82, 46, 13, kEdit),
        LText("资金", kAmountUnit, 208, 84, 76, 9),
        LText("连续信号:", IDC_STATIC, 6, 106, 38, 9),
        ComboBoxItem(kAddMode, 44, 104, 72, 100, kDropList),
        LText("较上一次递减百分之", kAddLabel, 122, 106, 78, 9),
        EditText(kAddPercent, 202, 104, 40, 13, kEdit),
        AutoCheckBox("忽略", kIgnore, 44, 127, 30, 10, WS_TABSTOP),
        EditText(kIgnoreCount, 76, 125, 30, 13, kEdit | ES_NUMBER),
        LText("周期内发出的连续信号", kIgnoreLabel, 110, 127, 100, 9),
    };
    return t;
}

// Lays out the closing conditions from a table, so a new condition is one more row there. The five
// rows start at y 22, 43, 64, 85 and 106, and the group box ends at 130, which leaves no space for
// a sixth.
DialogTemplate SellPage() {
    using namespace page136;
    DialogTemplate t = PageHead(kTemplatePageSell, 289, 196);
    // A secondEdit of 0 marks a row with a single field; tail is then null and is not read. A real
    // second field therefore needs a nonzero id.
    struct Row {
        int check;
        const char* text;
        int edit;
        const char* after;
        int secondEdit;
        const char* tail;
        // Applies to the first field alone: the day counts take digits only, while the percentage
        // behind them may have decimals.
        bool digitsOnly;
    };
    const Row rows[] = {
        {kAfterN, "买入", kAfterNBars, "个周期后，无论涨跌都平仓 (目标周期平仓)", 0, nullptr, false},
        {kTarget, "与买入价相比利润率达到", kTargetPercent, "%  (目标利润止赢)", 0, nullptr, false},
        {kLoss, "与买入价相比损失率达到", kLossPercent, "%  (最大损失止损)", 0, nullptr, false},
        {kFallBack, "回落平仓，与最高价相比", kFallBackBars, "天内股价回落达", kFallBackPercent, "%", true},
        {kSideways, "横盘平仓，与买入价比在", kSidewaysBars, "天内涨幅小于", kSidewaysPercent, "%", true},
    };
    t.items.push_back(GroupBox("平仓条件(满足下列条件时按照收盘价全部平仓)", kGroup, 4, 4, 281, 126));
    int y = 22;
    for (const Row& row : rows) {
        // This row's caption is very short, so a narrow check box brings its field close to the
        // text.
        const bool shortText = row.check == kAfterN;
        const int checkWidth = shortText ? 28 : 100;
        // Gives 12 + 28 + 2 = 42 for the short row and 12 + 100 + 2 = 114 for the others.
        const int editX = 12 + checkWidth + 2;
        t.items.push_back(AutoCheckBox(row.text, row.check, 12, y, checkWidth, 10, WS_TABSTOP));
        // The field is 13 high and the check box 10, so it starts 2 higher to keep both texts on
        // about one line.
        t.items.push_back(EditText(row.edit, editX, y - 2, 30, 13, kEdit | (row.digitsOnly ? ES_NUMBER : 0)));
        if (row.secondEdit == 0) {
            t.items.push_back(LText(row.after, IDC_STATIC, editX + 34, y + 1, 200, 9));
        } else {
            // With editX 114 the label covers 148 to 208, the second field 210 to 240 and the tail
            // 244 to 254. A wider label would run under the second field.
            t.items.push_back(LText(row.after, IDC_STATIC, editX + 34, y + 1, 60, 9));
            t.items.push_back(EditText(row.secondEdit, editX + 96, y - 2, 30, 13, kEdit));
            t.items.push_back(LText(row.tail, IDC_STATIC, editX + 130, y + 1, 10, 9));
        }
        y += 21;
    }
    return t;
}

// WS_GROUP splits the radio buttons into four independent choices: market, how many to buy, how to
// pick, and sort direction. Without it on kDescending, choosing a direction would clear the choice
// between random and indicator order. The edit fields carry it to end the group before them.
DialogTemplate ModelPage() {
    using namespace page137;
    DialogTemplate t = PageHead(kTemplatePageModel, 289, 201);
    // Only the controls a single-stock test needs start visible; the limits for holding and buying
    // several stocks and the ranking choices start hidden.
    t.items = {
        AutoRadioButton("单股票测试", kSingle, 6, 6, 60, 10, WS_GROUP | WS_TABSTOP),
        AutoRadioButton("全市场测试", kWholeMarket, 72, 6, 60, 10),
        Hidden(LText("限制最多同时持有", kHeldLabel, 6, 23, 68, 9)),
        Hidden(EditText(kHeld, 76, 21, 30, 13, kEdit | ES_NUMBER | WS_GROUP)),
        Hidden(LText("只股票", kHeldUnit, 110, 23, 30, 9)),
        Hidden(GroupBox("多只股票同时满足买入条件时", kSeveralGroup, 146, 17, 139, 44)),
        Hidden(AutoRadioButton("全部买入", kBuyAll, 152, 29, 50, 10, WS_GROUP | WS_TABSTOP)),
        Hidden(AutoRadioButton("最多同时买入", kBuyAtMost, 152, 45, 58, 10)),
        Hidden(EditText(kBuyLimit, 212, 43, 30, 13, kEdit | ES_NUMBER | WS_GROUP)),
        Hidden(LText("只股票", kBuyLimitUnit, 246, 45, 30, 9)),
        Hidden(LText("满足条件股票数超过限制时", kOverLabel, 6, 40, 100, 9)),
        Hidden(AutoRadioButton("随机买入", kRandom, 6, 52, 44, 10, WS_GROUP | WS_TABSTOP)),
        Hidden(AutoRadioButton("按指标数值排序", kByIndicator, 52, 52, 70, 10)),
        Hidden(AutoRadioButton("从大到小", kDescending, 6, 65, 44, 10, WS_GROUP | WS_TABSTOP)),
        Hidden(AutoRadioButton("从小到大", kAscending, 52, 65, 44, 10)),
        Hidden(LText("", kSortText, 98, 66, 186, 9)),
        GroupBox("其它参数", kOtherGroup, 4, 80, 281, 34, WS_GROUP),
        LText("每只股票投入资金:", kCapitalLabel, 10, 96, 78, 9),
        EditText(kCapital, 90, 94, 56, 13, kEdit | ES_NUMBER),
        LText("元", kCapitalUnit, 149, 96, 10, 9),
        LText("手续费率:", kFeeLabel, 170, 96, 38, 9),
        EditText(kFee, 210, 94, 50, 13, kEdit),
        Control("", kList, WC_LISTVIEW,
                LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 6, 120,
                200, 76),
        PushButton("加入股票", kAdd, 214, 120, 52, 14, WS_TABSTOP),
        PushButton("删除股票", kDelete, 214, 138, 52, 14, WS_TABSTOP),
        Hidden(PushButton("测试组", kGroups, 214, 156, 52, 14)),
        Hidden(LText("", kGroupNames, 214, 174, 70, 20)),
    };
    return t;
}

// The hidden frame reserves 2, 2, 285 by 172 for the report and ends at 174, above the button row
// at 179. RunListPage uses the same division.
DialogTemplate ResultPage() {
    using namespace page138;
    DialogTemplate t = PageHead(kTemplatePageResult, 289, 196);
    t.items = {
        Hidden(Control("", kReportFrame, WC_STATIC, SS_BLACKFRAME, 2, 2, 285, 172)),
        Hidden(PushButton("保存为默认设置", kSaveDefault, 6, 179, 70, 14)),
        PushButton("优化参数", kOptimise, 230, 179, 55, 14, WS_TABSTOP),
    };
    return t;
}

// Unlike the stock list of ModelPage, this list has no LVS_SINGLESEL, so several runs can be
// selected at once.
DialogTemplate RunListPage() {
    using namespace page7121;
    DialogTemplate t = PageHead(kTemplatePageRunList, 289, 196);
    t.items = {
        Control("", kList, WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
                2, 2, 285, 172),
        Hidden(PushButton("保存", kSave, 6, 179, 55, 14)),
        PushButton("重新优化", kReoptimise, 230, 179, 55, 14, WS_TABSTOP),
    };
    return t;
}

// Each row has a check box and three label and field pairs for minimum, maximum and step. Check
// ids advance by 1 per row, label and field ids by kRowStep with offsets 0, 1 and 2, so kRowStep
// must be at least 3 or the ids of neighbouring rows collide.
DialogTemplate ParamSetTemplate() {
    using namespace param_set_ids;
    DialogTemplate t = DialogHead(kTemplateParamSet, "参数优选设置", kCentredModalStyle, 264, 111);
    for (int r = 0; r < kRows; ++r) {
        // Rows start at 8, 27, 46 and 65. A fifth would start at 84 and its fields would reach
        // into the OK button at 92, so a larger kRows needs a taller dialog.
        const int y = 8 + r * 19;
        const int label = kFirstLabel + kRowStep * r;
        const int edit = kFirstEdit + kRowStep * r;
        t.items.push_back(AutoCheckBox("", kFirstCheck + r, 6, y, 56, 10, WS_TABSTOP));
        t.items.push_back(LText("最小值", label, 64, y + 1, 25, 9));
        t.items.push_back(EditText(edit, 90, y - 2, 34, 13, kEdit));
        t.items.push_back(LText("最大值", label + 1, 128, y + 1, 25, 9));
        t.items.push_back(EditText(edit + 1, 154, y - 2, 34, 13, kEdit));
        t.items.push_back(LText("测试步长", label + 2, 192, y + 1, 33, 9));
        t.items.push_back(EditText(edit + 2, 226, y - 2, 32, 13, kEdit));
    }
    t.items.push_back(LText("计算次数统计", kCount, 6, 95, 140, 9));
    // As the default button it is also pressed by Enter.
    t.items.push_back(DefPushButton("确定", kOk, 150, 92, 50, 14, WS_TABSTOP));
    t.items.push_back(PushButton("取消", kCancel, 206, 92, 50, 14, WS_TABSTOP));
    return t;
}

// The progress frame and the hint share the strip at y 176. The frame starts hidden, so the hint
// is what shows before a test. WS_GROUP on kTickAll ends the radio group of the two range choices.
DialogTemplate OptimizeTemplate() {
    using namespace optimize_ids;
    DialogTemplate t = DialogHead(kTemplateExchOptimize, "交易优选", kCentredModalStyle, 295, 215);
    t.items = {
        Control("", kList, WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 6, 6,
                283, 110),
        AutoRadioButton("缺省测试策略", kDefaultRange, 6, 122, 66, 10, WS_GROUP | WS_TABSTOP),
        AutoRadioButton("自定测试策略", kOwnRange, 76, 122, 66, 10),
        AutoCheckBox("全部选中", kTickAll, 150, 122, 50, 10, WS_GROUP | WS_TABSTOP),
        LText("测试目标:", IDC_STATIC, 6, 140, 38, 9),
        ComboBoxItem(kTarget, 46, 138, 60, 100, kDropList),
        LText("计算周期:", IDC_STATIC, 114, 140, 38, 9),
        ComboBoxItem(kPeriod, 154, 138, 50, 100, kDropList),
        AutoCheckBox("本地全部数据", kAllLocal, 214, 139, 70, 10, WS_TABSTOP),
        LText("测试时间:", IDC_STATIC, 6, 158, 38, 9),
        Control("", kFrom, DATETIMEPICK_CLASS, kDatePicker, 46, 156, 110, 13),
        LText("-到-", IDC_STATIC, 159, 158, 16, 9),
        Control("", kTo, DATETIMEPICK_CLASS, kDatePicker, 177, 156, 110, 13),
        Hidden(Control("", kProgressFrame, WC_STATIC, SS_BLACKFRAME, 6, 176, 283, 10)),
        LText("测试前，请保证盘后数据完整", kHint, 6, 177, 200, 9),
        DefPushButton("开始测试", kStart, 180, 194, 50, 14, WS_TABSTOP),
        PushButton("退出", kQuit, 238, 194, 50, 14, WS_TABSTOP),
    };
    return t;
}

}  // namespace

// May be called repeatedly and from several threads: call_once lets one call add the templates
// while the others wait for it. It has to run before the first of these dialogs is created. An
// exception leaves the flag unset, so the next call would start the whole list again.
void RegisterTesterTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Elements of an initializer list are const, so the loop takes a copy of each; that copy
        // is what can be moved into the resources.
        for (DialogTemplate t : {SheetTemplate(), IndicatorPage(), BuyPage(), SellPage(), ModelPage(),
                                 ResultPage(), RunListPage(), ParamSetTemplate(), OptimizeTemplate()})
            AddDialogTemplate(LibraryResources(), std::move(t));
    });
}
