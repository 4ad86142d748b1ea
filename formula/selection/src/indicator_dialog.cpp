/*
 * Lets the user pick a formula or a combined condition from a tree and sends it to the host window
 * as a stock selection request. A pick arrives as a message; ShowChoice turns it into kind_, the
 * fields of single_ and the visible controls, and Run later reads them back. The request holds
 * pointers to members of the dialog (ranges_, resultName_, and single_ or combined_), so these
 * must stay alive until the send returns. The range dialog edits ranges_ and request_ in place,
 * and Run keeps the end date it finds there.
 */
#include "selection/indicator_dialog.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "base/text.h"
#include "common/text_helpers.h"
#include "common/ui/dialog_head.h"
#include "formula/expression.h"
#include "formula/value.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/formula_search.h"
#include "formula_manager/formula_trees.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/library_pictures.h"
#include "formula_manager/manager_ids.h"
#include "formula_manager/notes_window.h"
#include "selection/alarm_manager.h"
#include "selection/indicator_lines.h"
#include "selection/range_dialog.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace selection {

namespace {

enum IndicatorControl : int {
    kIdChooser = 1080,
    kIdUnionFrame = 7068,
    kIdLineLabel = 1812,
    kIdLine = 1351,
    kIdConditionCaption = 7016,
    kIdOperator = 1465,
    kIdFirstValue = 1258,
    kIdAnd = 1805,
    kIdSecondValue = 1278,
    kIdBetween = 7015,
    kIdSummary = 1364,
    kIdSelectedCount = 7069,
    kIdTotalCount = 7032,
    kIdExRights = 7106,
    kIdRange = 1156,
    kIdRun = IDOK,
    kIdToBlock = 1811,
    kIdFind = 7003,
    kIdClose = IDCANCEL,
};

// These four arrive as wParam of kMsgTreeSelection and tell ShowChoice how to read the packed
// pointer: a CExpression for the formula and edit codes, a CTreeGroup for the item code.
constexpr WPARAM kChoiceFormula = 0x800000;
constexpr WPARAM kChoiceCombined = 0x8000000;
constexpr WPARAM kChoiceItem = 7;
constexpr WPARAM kChoiceEdit = 2;
constexpr int kUnionRootCode = 17;
// Codes 2 to 6 come from the host as wParam of the compileData message and are answered in
// WindowProc.
constexpr WPARAM kRunWithName = 2;
constexpr WPARAM kAskRanges = 3;
constexpr WPARAM kRunEnded = 4;
constexpr WPARAM kShowCounts = 5;
constexpr WPARAM kShowTotal = 6;
// These two travel the other way, from the dialog to the host, under the same message number.
constexpr WPARAM kHostBlockChooser = 1;
constexpr WPARAM kHostFinalDestroy = 20;
// The row picked in the operator list is stored directly as comparison.op, so the list must keep
// the order of the operator values; rows 0 to 5 are possible.
constexpr int kOperatorCount = 6;
// An explorer formula has no line to compare, so ShowFormula gives it this value, which lies
// outside the rows 0 to 5 of the operator list.
constexpr uint8_t kOperatorCondition = 8;
// single_ or combined_ may be chosen anew on each run, so Run drops these bits first and sets
// again the ones that apply.
constexpr uint16_t kClearedOnRun = kJobExRightsOption | kJobSingle | kJobIndicatorRanking;

constexpr char kRunText[] = "执行";
// The caption of the run button doubles as state: when it shows this text, Run takes the click as
// a request to stop.
constexpr char kStopText[] = "终止";
constexpr char kNothingChosen[] = "请输入选股条件再执行,谢谢！";
// Summary shows this text when no range was chosen; the list given to the host stays empty in that
// case.
constexpr char kDefaultRanges[] = "上海Ａ股,深圳Ａ股";

DialogTemplate IndicatorTemplate() {
    DialogTemplate t = DialogHead(CDlgIndicatorSelStock::kTemplateId, "指标选股　", kCentredModalStyle, 400, 214);
    const std::uint32_t list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // The value boxes use this style, which has an edit field, because a value can be a typed
    // number as well as a line name from the list.
    const std::uint32_t combo = CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP;
    t.items = {
        Control("", kIdChooser, WC_TABCONTROL, WS_TABSTOP, 7, 7, 140, 200),
        Control("", kIdUnionFrame, WC_STATIC, SS_ETCHEDFRAME, 154, 92, 239, 50),
        RText("指标线", kIdLineLabel, 154, 12, 36, 9),
        Control("", kIdLine, WC_COMBOBOX, list, 194, 10, 150, 120),
        LText("满足下面条件", kIdConditionCaption, 154, 30, 60, 9),
        Control("", kIdOperator, WC_COMBOBOX, list, 154, 42, 50, 120),
        Control("", kIdFirstValue, WC_COMBOBOX, combo, 208, 42, 64, 120),
        CText("与", kIdAnd, 274, 44, 12, 9),
        Control("", kIdSecondValue, WC_COMBOBOX, combo, 288, 42, 64, 120),
        LText("之间", kIdBetween, 356, 44, 20, 9),
        Control("", kIdSummary, WC_STATIC, SS_LEFT | WS_BORDER, 154, 62, 239, 26),
        Control("", kIdSelectedCount, WC_EDIT, ES_READONLY | WS_BORDER, 154, 146, 40, 12),
        Control("", kIdTotalCount, WC_EDIT, ES_READONLY | WS_BORDER, 200, 146, 40, 12),
        AutoCheckBox("精确除权", kIdExRights, 154, 148, 60, 10),
        PushButton("范围", kIdRange, 154, 170, 56, 14),
        PushButton("查找&F", kIdFind, 218, 170, 56, 14),
        PushButton("选入板块", kIdToBlock, 282, 170, 56, 14),
        DefPushButton(kRunText, kIdRun, 282, 192, 52, 14),
        PushButton("关闭", kIdClose, 341, 192, 52, 14),
    };
    return t;
}

// Called from the constructor, so the template is in the library's resources before a dialog is
// created from its id; later dialogs find it already added.
void RegisterTemplate() {
    static std::once_flag once;
    std::call_once(once, [] { AddDialogTemplate(LibraryResources(), IndicatorTemplate()); });
}

// Groups can be null or empty; one group with at least one condition is enough for Run to go on.
bool HoldsCondition(const UnionSelCondition& condition) {
    for (const auto& group : condition.groups)
        if (group && !group->conditions.empty()) return true;
    return false;
}

}  // namespace

CDlgIndicatorSelStock::CDlgIndicatorSelStock(Window* parent, HWND host)
    : CTavBaseDialog(kTemplateId, parent), host_(host) {
    RegisterTemplate();
}

CDlgIndicatorSelStock::~CDlgIndicatorSelStock() = default;

// Answers 0 when there is no live window, which the caller cannot tell from a host that answered
// 0. GetHostWindow is used only when host_ is 0; a host_ whose window is gone is not replaced.
LRESULT CDlgIndicatorSelStock::SendHost(WPARAM code, LPARAM lParam) {
    const HWND host = host_ != 0 ? host_ : GetHostWindow();
    if (host == 0 || !ui::IsWindow(host)) return 0;
    return ui::SendMessage(host, GetHostMessages().compileData, code, lParam);
}

void CDlgIndicatorSelStock::Show(int id, bool show) {
    if (Window* w = GetDlgItem(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Hides the line and comparison controls; ShowFormula then brings back the ones a technical
// formula needs.
void CDlgIndicatorSelStock::ResetPanel() {
    for (int id : {kIdLineLabel, kIdLine, kIdConditionCaption, kIdOperator, kIdFirstValue, kIdAnd, kIdSecondValue,
                   kIdBetween})
        Show(id, false);
}

bool CDlgIndicatorSelStock::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    line_.SubclassDlgItem(kIdLine, this);
    operator_.SubclassDlgItem(kIdOperator, this);
    first_.SubclassDlgItem(kIdFirstValue, this);
    second_.SubclassDlgItem(kIdSecondValue, this);
    chooser_.SubclassFrom(kIdChooser, this);
    CTreeCtrlFormula& t = chooser_.tree();
    t.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    t.SetImageList(FormulaImages(), TVSIL_NORMAL);
    CDlgFormulaMan* manager = GetFormulaManDialog();
    t.SetOwner(manager);
    // The tree shows a copy of the manager's technical formulas; without a manager it stays empty.
    if (manager)
        t.CopyTree(manager->FindTreeByKind(kFormulaTech),
                   CTreeCtrlFormula::kCopyFromManager | CTreeCtrlFormula::kCopyClearFirst);
    if (HTREEITEM root = t.GetRootItem()) t.Expand(root, TVE_EXPAND);
    // The frame only marks the place of the combined-condition list; the counts are the host's.
    for (int id : {kIdUnionFrame, kIdSelectedCount, kIdTotalCount}) Show(id, false);
    // Nothing is chosen yet, so the comparison controls stay hidden until ShowChoice receives a
    // formula.
    ResetPanel();
    SetDlgItemText(kIdSummary, Summary(request_, ranges_));
    return true;
}

// Dates are yyyymmdd numbers split by division: 20240315 gives 20240315 / 10000 = 2024, then 315 /
// 100 = 3 and 20240315 % 100 = 15. A begin date of 0 means every trading day up to the end date.
std::string CDlgIndicatorSelStock::Summary(const SelectCalcParam& request, const StockAreaList& ranges) {
    std::string text;
    if (request.flags & kJobHistory) {
        const int end = request.endDate;
        // The range dialog stores a yyyymmdd begin date: the period is shown from that day.
        if (request.beginDate == 0)
            text = base::Format("使用历史时段选股!\r\n选股时段为：所有 交易日 至 %d-%d-%d 止", end / 10000,
                                end % 10000 / 100, end % 100);
        else
            text = base::Format("使用历史时段选股!\r\n选股时段为：%d-%d-%d 至 %d-%d-%d 止", request.beginDate / 10000,
                                request.beginDate % 10000 / 100, request.beginDate % 100, end / 10000,
                                end % 10000 / 100, end % 100);
    } else {
        text = "不使用历史时段选股!";
    }
    text += "\r\n";
    std::string names;
    for (const StockArea& area : ranges) names += (names.empty() ? "" : ",") + area.name;
    return text + (names.empty() ? kDefaultRanges : names);
}

void CDlgIndicatorSelStock::FillOperators() {
    operator_.ResetContent();
    int total = 0;
    const char* const* names = GetComparisonNames(&total);
    // The smaller count wins, so a table with fewer than six names is not read past its end.
    for (int i = 0; i < std::min(kOperatorCount, total); ++i) operator_.AddString(names[i]);
    operator_.SetCurSel(0);
}

// Rebuilds what the comparison can be made with. It runs after a formula is shown and after each
// change of line or operator, and sets both value boxes back to their defaults.
void CDlgIndicatorSelStock::RefreshValueLists() {
    // ShowFormula fills the operator list for every kind but shows it only for technical formulas,
    // so the selected row counts only while the list is visible. For this reason ShowFormula makes
    // the controls visible before it calls this method.
    const bool between = operator_.GetCurSel() == kSelBetween && operator_.IsWindowVisible();
    for (int id : {kIdAnd, kIdSecondValue, kIdBetween}) Show(id, between);
    first_.ResetContent();
    second_.ResetContent();
    // Written after the reset, because resetting a combo box empties its edit field too.
    first_.SetWindowText("0");
    second_.SetWindowText("0");
    // With a single line there is nothing else to compare it with, so the lists stay empty and the
    // zeros stand.
    if (kind_ != kFormulaTech || line_.GetCount() < 2) return;
    for (int i = 0; i < line_.GetCount(); ++i) {
        // A line is not offered for comparison with itself. With lines X, Y and Z and Z selected,
        // both lists hold X and Y, and X replaces the zero.
        if (i == line_.GetCurSel()) continue;
        first_.AddString(line_.GetLBText(i).c_str());
        second_.AddString(line_.GetLBText(i).c_str());
    }
    first_.SetCurSel(0);
    second_.SetCurSel(0);
}

void CDlgIndicatorSelStock::ShowFormula(CExpression* formula) {
    ResetPanel();
    kind_ = formula->GetKind();
    single_.kind = kind_;
    single_.formulaName = formula->GetName();
    // The selection reads day bars: the dialog offers no other period.
    single_.period = int16_t(kSelPeriodDay);
    // Runs for every kind of formula, so the operator also returns to the first row when another
    // formula is chosen.
    FillOperators();
    if (kind_ == kFormulaTech) {
        FillIndicatorLines(formula, &line_);
        for (int id : {kIdLineLabel, kIdLine, kIdConditionCaption, kIdOperator, kIdFirstValue}) Show(id, true);
        RefreshValueLists();
    } else if (kind_ == kFormulaExplorer) {
        single_.comparison.op = kOperatorCondition;
    }
    if (CDlgFormulaMan* manager = GetFormulaManDialog()) {
        CDlgNotesAndEidolon* notes = manager->GetNotesWindow();
        // The notes window only follows the choice while the user has it open; it is not opened
        // from here.
        if (notes && notes->IsWindowVisible()) notes->ShowNotes(formula, formula->GetName(), formula->GetNotes());
    }
}

void CDlgIndicatorSelStock::ShowChoice(WPARAM what, LPARAM item) {
    // Cleared first, so a choice that leads to no formula or condition leaves Run with nothing to
    // start.
    kind_ = kNoKind;
    if (what == kChoiceEdit) {
        auto* formula = UnpackPtr<CExpression>(item);
        CDlgFormulaMan* manager = GetFormulaManDialog();
        if (formula && manager && manager->OpenFormula(formula))
            if (CExpression* current = tree().GetSelectedFormula()) ShowFormula(current);
        return;
    }
    if (what == kChoiceFormula) {
        if (auto* formula = UnpackPtr<CExpression>(item)) ShowFormula(formula);
        return;
    }
    // Any other node has no line to compare, so the comparison controls go away.
    ResetPanel();
    if (what == kChoiceCombined) {
        kind_ = kCombinedKind;
    } else if (what == kChoiceItem) {
        auto* record = UnpackPtr<CTreeGroup>(item);
        // Only the root of the combined conditions counts as a choice here; another item leaves
        // kNoKind, and Run then asks for a condition.
        if (record && record->code == kUnionRootCode) {
            kind_ = kCombinedKind;
            single_.formulaName = kUnionConditionRootName;
        }
    }
}

// Builds request_ from kind_ and the controls, sends it and closes the dialog. Each early return
// happens before the send, so the dialog stays open and the user can choose again.
void CDlgIndicatorSelStock::Run() {
    if (GetDlgItemText(kIdRun) == kStopText) {
        SetDlgItemText(kIdRun, kRunText);
        SendHost(kRequestStopCalculation, 0);
        return;
    }
    // kJobCombined is set for both kinds of request; a single formula adds kJobSingle to it below.
    // Bits outside the mask keep what the range dialog stored.
    request_.flags = uint16_t((request_.flags & ~kClearedOnRun) | kJobCombined);
    request_.ranges = &ranges_;
    request_.resultName = &resultName_;
    // Both pointers are cleared because request_ outlives a refused run; afterwards just one of
    // them is set.
    request_.single = nullptr;
    request_.combined = nullptr;
    if (kind_ == kNoKind) {
        ui::MessageBox(m_hWnd, kNothingChosen, "提示", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (kind_ == kCombinedKind) {
        CTreeCtrlFormula& t = tree();
        HTREEITEM selected = t.GetSelectedItem();
        // The condition is taken from the item selected now, and each link from item to record to
        // value to condition may be absent.
        CTreeGroup* record = selected ? t.RecordOf(selected) : nullptr;
        const UnionSelCondition* condition =
            record && record->value && record->value->IsCondition() ? record->value->GetCondition() : nullptr;
        if (!condition || !HoldsCondition(*condition)) {
            ui::MessageBox(m_hWnd, kNothingChosen, "提示", MB_OK | MB_ICONINFORMATION);
            return;
        }
        // The request points to the dialog's own copy and not to the condition held by the tree.
        combined_.Copy(condition);
        request_.combined = &combined_;
    } else {
        request_.flags |= kJobSingle;
        std::string line = line_.GetCurSel() >= 0 ? line_.GetLBText(line_.GetCurSel()) : std::string();
        // A row with non-zero item data is named by that number instead of its text, so data 3
        // gives the line name "3".
        if (const int row = line_.GetCurSel(); row >= 0)
            if (const std::uintptr_t data = line_.GetItemData(row); data != 0) line = base::Format("%d", int(data));
        // The placeholder that FillIndicatorLines adds for a formula without named lines is sent
        // as an empty name.
        single_.lineName = line == kFirstLineName ? std::string() : line;
        if (kind_ == kFormulaExplorer || kind_ == kFormulaKColor) {
            // These kinds have no comparison operands; texts left in single_ by an earlier formula
            // must not go out with them.
            single_.lineName.clear();
            single_.comparison.first.clear();
            single_.comparison.second.clear();
        } else {
            // With no row selected GetCurSel is -1, which would become 255 in a byte; it is raised
            // to 0, the first operator.
            single_.comparison.op = uint8_t(std::max(operator_.GetCurSel(), 0));
            single_.comparison.first = first_.GetWindowText();
            single_.comparison.second = second_.GetWindowText();
        }
        request_.single = &single_;
    }
    // A date set in the range dialog is kept; only an unset one becomes today.
    if (request_.endDate == 0) request_.endDate = TodayNumber();
    request_.columns = nullptr;
    request_.replyWindow = 0;
    SetDlgItemText(kIdSelectedCount, "0");
    // Left blank and not "0", because kShowCounts writes the total only while this field is empty.
    SetDlgItemText(kIdTotalCount, "");
    if (IsDlgButtonChecked(kIdExRights) == BST_CHECKED) request_.flags |= kJobExRightsOption;
    // The host copies the request before the send returns: the dialog and all it points to go now.
    SendHost(kRequestIndicatorRun, PackPtr(&request_));
    EndDialog(IDOK);
}

void CDlgIndicatorSelStock::OnBeforeCancel() { ranges_.clear(); }

void CDlgIndicatorSelStock::OnFinalDestroy() { SendHost(kHostFinalDestroy, 0); }

bool CDlgIndicatorSelStock::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // Either change decides which values can be offered, and the operator also decides whether the
    // second value box is shown.
    if (HIWORD(wParam) == CBN_SELCHANGE && (id == kIdOperator || id == kIdLine)) {
        RefreshValueLists();
        return true;
    }
    switch (id) {
        case kIdRun:
            // A run from the button has no result name, while the host's kRunWithName sets one
            // before it calls the same Run.
            resultName_.clear();
            Run();
            return true;
        case kIdRange: {
            {
                // The block ends the range dialog and its resource scope before the summary is
                // rebuilt from the members it edited.
                CDlgSetStockAndTime range(this, &ranges_, &request_);
                ResourceScope resources(LibraryResources());
                range.DoModal();
            }
            SetDlgItemText(kIdSummary, Summary(request_, ranges_));
            return true;
        }
        case kIdFind:
            OpenFormulaFind(this, 1);
            return true;
        case kIdToBlock:
            // An integer carries no type, so the pointer is turned into a Window pointer before
            // packing; the address of a base class can differ from that of the object.
            SendHost(kHostBlockChooser, PackPtr(static_cast<Window*>(this)));
            return true;
        default:
            break;
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

LRESULT CDlgIndicatorSelStock::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMsgTreeSelection) {
        ShowChoice(wParam, lParam);
        return 0;
    }
    const HostMessages& messages = GetHostMessages();
    // A message number of 0 would match WM_NULL, so the number is tested before the comparison.
    if (messages.compileData != 0 && message == messages.compileData) {
        switch (wParam) {
            case kRunWithName:
                // A null name keeps the result name of the previous run.
                if (const auto* name = UnpackPtr<const char>(lParam)) resultName_ = name;
                Run();
                return 0;
            case kAskRanges:
                // The host gets the address of the dialog's own list, which is valid only while
                // the dialog exists.
                return PackPtr(&ranges_);
            case kRunEnded:
                SetDlgItemText(kIdRun, kRunText);
                return 0;
            case kShowCounts:
                if (const auto* progress = UnpackPtr<const FormulaCalcProgress>(lParam)) {
                    SetDlgItemText(kIdSelectedCount, base::Format("%d", progress->selected));
                    // The first report fixes the total, and later ones change only the selected
                    // count; kShowTotal overwrites it at any time.
                    if (GetDlgItemText(kIdTotalCount).empty())
                        SetDlgItemText(kIdTotalCount, base::Format("%d", progress->total));
                }
                return 0;
            case kShowTotal:
                SetDlgItemText(kIdTotalCount, base::Format("%d", int(lParam)));
                return 0;
            default:
                return 0;
        }
    }
    // The drag message is taken only when wParam is one less than the message number; other values
    // go to the base class.
    if (messages.compileDragData != 0 && message == messages.compileDragData &&
        wParam == messages.compileDragData - 1) {
        auto* formula = UnpackPtr<CExpression>(lParam);
        // The panel changes only if the tree can select the formula, so both keep showing the same
        // one.
        if (formula && tree().SelectFormula(formula)) ShowChoice(kChoiceFormula, lParam);
        return 0;
    }
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}

}  // namespace selection
