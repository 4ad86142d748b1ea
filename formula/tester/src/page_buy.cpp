// Page 135: period, buy condition, amounts and repeated signals.
#include "formula_tester/page_buy.h"

#include <cstdlib>
#include <ctime>

#include "base/text.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/formula_trees.h"
#include "formula_tester/tester_ids.h"
#include "ui/commctrl.h"
#include "ui/styles.h"

using namespace ui;
using namespace page135;

namespace {

// Runs the page by moving settings between the engine, the working copy copy_ and the controls.
// LoadFromEngine fills copy_, FillControls shows it, and ReadControls validates the input and
// gathers it back before calling SaveToEngine. The two dates live in the shared backtest values,
// and copy_ holds just the number of days between them. The Apply methods show, enable and refill
// controls to suit the chosen comparison, buy method and add mode, both while filling and when a
// selection changes.
const char* const kComparisons[] = {"大于", "小于", "等于", "介于", "上穿", "下破", "维持", "保持"};
// List positions are stored as the codes themselves, so the order of these tables must match the
// constants the Apply methods compare with.
const char* const kBuyMethods[] = {"全部资金买入", "部分资金买入", "固定资金买入", "固定股数买入"};
const char* const kAddModes[] = {"不再买入", "同等买入", "递减买入", "递增买入"};
constexpr const char* kDefaultOperand = "5";
constexpr const char* kDateFormat = "yyyy年MM月dd日 dddd";

int64_t CivilDays(int y, int m, int d) {
    // Days since 1970-01-01 of a proleptic Gregorian date.
    y -= m <= 2;
    // Years run from March here, which puts the leap day last. Subtracting 399 makes the division
    // round down for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Gives the day within the March-based year: 1 March is 0 and 1 January is 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years. For 1970-01-01 the era is 4, yoe 369 and doe
    // 135080, so 584388 + 135080 - 719468 gives 0.
    return era * 146097 + doe - 719468;
}

SYSTEMTIME DateOf(int32_t yyyymmdd) {
    SYSTEMTIME t;
    // Splits the decimal digits: 20240315 becomes year 2024, month 3 and day 15.
    t.wYear = uint16_t(yyyymmdd / 10000);
    t.wMonth = uint16_t(yyyymmdd / 100 % 100);
    t.wDay = uint16_t(yyyymmdd % 100);
    return t;
}

int32_t Today(int yearsBack) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
    return (local.tm_year + 1900 - yearsBack) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// The drawn output lines of a formula, compiled for the moment when it is not.
std::vector<std::string> DrawnLines(CExpression* formula) {
    std::vector<std::string> names;
    if (formula == nullptr) return names;
    CValue* entry = nullptr;
    CMapVariabile* table = GetFormulaTable();
    // An entry in the formula table with the same name and kind takes precedence; otherwise the
    // formula passed in is used.
    CExpression* held = formula;
    if (table != nullptr && table->LookupFormula(formula->GetName(), formula->GetKind(), &entry))
        if (CExpression* f = HeldFormulaValue(entry) ? HeldFormulaValue(entry)->GetFormula() : nullptr) held = f;
    // The state is remembered so that a formula compiled here is reset after its lines are read,
    // while one already compiled is left as it was.
    const bool compiled = held->GetTree() != nullptr;
    if (!compiled) held->Compile();
    std::string paramText;
    std::vector<CFormulaDrawParam> lines;
    held->GetDrawParams(&paramText, &lines);
    if (!compiled) held->ResetCompiled();
    for (const CFormulaDrawParam& line : lines) names.emplace_back(line.name);
    return names;
}

}  // namespace

int DaysBetween(int32_t from, int32_t to) {
    // The end day is not counted: equal dates give 0, 20240228 to 20240301 gives 2, and reversed
    // dates give a negative number.
    auto days = [](int32_t v) { return CivilDays(v / 10000, v / 100 % 100, v % 100); };
    return int(days(to) - days(from));
}

CWizPageExchBuy::CWizPageExchBuy() : CWizPageExchBase(kTemplatePageBuy, &copy_) {}

bool CWizPageExchBuy::LoadFromEngine(const TExchHead* section) {
    const auto* buy = dynamic_cast<const TExchBuy*>(section);
    // A null section or one of another type leaves copy_ as it was.
    if (buy == nullptr) return false;
    copy_ = *buy;
    return true;
}

void CWizPageExchBuy::Show(int id, bool show) {
    if (Window* w = GetDlgItem(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

int32_t CWizPageExchBuy::PickerDate(DateTimeCtrl& picker) const {
    SYSTEMTIME t;
    picker.GetTime(&t);
    // The zero padding keeps month and day two digits wide, so 5 March 2024 reads back as 20240305
    // and DateOf can split it again.
    const std::string text = base::Format("%04d%02d%02d", t.wYear, t.wMonth, t.wDay);
    return int32_t(std::atoi(text.c_str()));
}

void CWizPageExchBuy::SetPickerDate(DateTimeCtrl& picker, int32_t date) {
    const SYSTEMTIME t = DateOf(date);
    picker.SetTime(&t);
}

bool CWizPageExchBuy::OnInitDialog() {
    CWizPageExchBase::OnInitDialog();
    // The members must be attached to the dialog's controls before the lists and date ranges below
    // can be set through them.
    begin_.SubclassDlgItem(kBegin, this);
    end_.SubclassDlgItem(kEnd, this);
    line_.SubclassDlgItem(kLine, this);
    comparison_.SubclassDlgItem(kComparison, this);
    first_.SubclassDlgItem(kFirst, this);
    second_.SubclassDlgItem(kSecond, this);
    buyMethod_.SubclassDlgItem(kBuyMethod, this);
    addMode_.SubclassDlgItem(kAddMode, this);
    for (const char* c : kComparisons) comparison_.AddString(c);
    for (const char* m : kBuyMethods) buyMethod_.AddString(m);
    for (const char* m : kAddModes) addMode_.AddString(m);

    const SYSTEMTIME earliest = DateOf(19780101), latest = DateOf(20380101);
    for (DateTimeCtrl* picker : {&begin_, &end_}) {
        picker->SetRange(&earliest, &latest);
        picker->SetFormat(kDateFormat);
    }
    const BacktestValues& values = GetBacktestValues();
    // ReadControls refuses a length of 0, so 0 here means no period has been accepted yet, and the
    // page offers the last year up to today.
    if (copy_.periodLength != 0) {
        SetPickerDate(begin_, values.beginDate);
        SetPickerDate(end_, values.endDate);
    } else {
        SetPickerDate(begin_, Today(1));
        SetPickerDate(end_, Today(0));
    }
    FillControls();
    return true;
}

void CWizPageExchBuy::OnShowPage() {
    CWizPageExchBase::OnShowPage();
    // The lines come from the engine's current formula, so they are read again at each showing;
    // the date pickers are left alone.
    if (m_hWnd) FillControls();
}

void CWizPageExchBuy::PutText(ComboBox& combo, const std::string& text, bool isLineList) {
    // A matching entry is selected. Unmatched text is typed into an operand box, but a line list,
    // like a box given empty text, falls back to its first entry.
    const int exact = text.empty() ? -1 : combo.FindStringExact(-1, text.c_str());
    if (exact >= 0) {
        combo.SetCurSel(exact);
    } else if (!text.empty() && !isLineList) {
        combo.SetCurSel(-1);
        combo.SetWindowText(text);
    } else if (combo.GetCount() > 0) {
        combo.SetCurSel(0);
    }
}

void CWizPageExchBuy::FillLines() {
    line_.ResetContent();
    lines_ = DrawnLines(EngineFormula(Engine()));
    // A formula with no drawn line, or with a single unnamed one, still gets one entry so that a
    // line can be selected.
    if (lines_.empty() || (lines_.size() == 1 && lines_[0].empty())) lines_ = {kFirstLineName};
    for (const std::string& name : lines_) line_.AddString(name.c_str());
}

void CWizPageExchBuy::FillFirstOperand() {
    first_.ResetContent();
    const int selected = line_.GetCurSel();
    // The chosen line is left out, so it is not offered for comparison with itself.
    for (int i = 0; i < line_.GetCount(); ++i)
        if (i != selected) first_.AddString(line_.GetLBText(i).c_str());
    first_.SetCurSel(-1);
    first_.SetWindowText(kDefaultOperand);
}

void CWizPageExchBuy::FillSecondOperand() {
    second_.ResetContent();
    const int op = comparison_.GetCurSel();
    if (op == kBuyBetween) {
        // The first operand's list already lacks the chosen line, so dropping its own choice too
        // leaves distinct bounds. With lines A, B and C, line A and first operand B, only C is
        // offered.
        const std::string chosen = first_.GetWindowText();
        for (int i = 0; i < first_.GetCount(); ++i)
            if (first_.GetLBText(i) != chosen) second_.AddString(first_.GetLBText(i).c_str());
    } else {
        const int selected = line_.GetCurSel();
        for (int i = 0; i < line_.GetCount(); ++i)
            if (i != selected) second_.AddString(line_.GetLBText(i).c_str());
    }
    second_.SetCurSel(-1);
    second_.SetWindowText(kDefaultOperand);
}

void CWizPageExchBuy::ApplyComparison() {
    CExpression* formula = EngineFormula(Engine());
    const bool fromFormula = formula != nullptr && formula->GetKind() != kFormulaTech;
    // Kinds other than kFormulaTech need no comparison, so the row is hidden and the names go
    // directly into copy_. This reads lines_, so FillLines must have run before.
    if (fromFormula) {
        for (int id : {kLine, kComparison, kFirst, kWord, kSecond, kBetween}) Show(id, false);
        if (lines_.size() > 1) {
            copy_.lineName = lines_[0];
            copy_.condition.operand1 = lines_[1];
        } else {
            copy_.lineName = kEnterLongLine;
            copy_.condition.operand1 = kExitLongLine;
        }
        return;
    }
    for (int id : {kLine, kComparison, kFirst}) Show(id, true);
    const int op = comparison_.GetCurSel();
    const bool secondRow = op == kBuyBetween || op == kBuyStayThenUp || op == kBuyStayThenDown;
    Show(kSecond, secondRow);
    Show(kWord, secondRow);
    Show(kBetween, op == kBuyBetween);
    if (op == kBuyBetween) SetDlgItemText(kWord, "与");
    if (op == kBuyStayThenUp) SetDlgItemText(kWord, "周期后上穿");
    if (op == kBuyStayThenDown) SetDlgItemText(kWord, "周期后下破");
    if (op == kBuyStayThenUp || op == kBuyStayThenDown) {
        // In these two comparisons the first operand is a number of periods, as the words beside
        // it say, so no line names are offered.
        first_.ResetContent();
        first_.SetWindowText(kDefaultOperand);
    } else {
        FillFirstOperand();
    }
    // Comes last because the "between" list is built from the entries of the first operand.
    if (secondRow) FillSecondOperand();
}

void CWizPageExchBuy::ApplyAddMode() {
    const int mode = addMode_.GetCurSel();
    const bool percent = mode == kAddLess || mode == kAddMore;
    Show(kAddLabel, percent);
    Show(kAddPercent, percent);
    if (percent) SetDlgItemText(kAddLabel, mode == kAddLess ? "较上次递减百分之" : "较上次递增百分之");
    // This range test needs kAddSame to kAddMore to stay consecutive, with the mode for no further
    // buying outside them.
    const bool repeated = mode >= kAddSame && mode <= kAddMore;
    GetDlgItem(kIgnore)->EnableWindow(repeated);
    GetDlgItem(kIgnoreCount)->EnableWindow(repeated);
}

void CWizPageExchBuy::ApplyBuyMethod() {
    const int method = buyMethod_.GetCurSel();
    // No selection, -1, is treated like buying with all cash: the amount is hidden and the repeat
    // controls are disabled.
    const bool all = method <= kBuyAllCash;
    for (int id : {kAmountLabel, kAmountUnit, kAmount}) Show(id, !all);
    if (all) {
        for (int id : {kAddMode, kAddPercent, kIgnore, kIgnoreCount}) GetDlgItem(id)->EnableWindow(false);
        return;
    }
    SetDlgItemText(kAmountLabel, method == kBuyFixedShares ? "每次买入" : "每次投入");
    SetDlgItemText(kAmountUnit, method == kBuyCashPercent  ? "%的可用资金"
                                : method == kBuyFixedAmount ? "元资金"
                                                            : "股");
    GetDlgItem(kAddMode)->EnableWindow(true);
    GetDlgItem(kAddPercent)->EnableWindow(true);
    // The ignore controls depend on the add mode and may still be disabled from the all-cash case,
    // so their state is worked out again.
    ApplyAddMode();
}

void CWizPageExchBuy::FillControls() {
    FillLines();
    // The line must be selected before ApplyComparison, which leaves it out of the operand lists.
    PutText(line_, copy_.lineName, true);
    // Codes beyond kBuyStayThenDown cannot be chosen in this list, so the first entry is shown for
    // them.
    comparison_.SetCurSel(copy_.condition.op <= kBuyStayThenDown ? copy_.condition.op : 0);
    ApplyComparison();
    buyMethod_.SetCurSel(copy_.initialMode);
    addMode_.SetCurSel(copy_.addMode);
    ApplyBuyMethod();

    CheckDlgButton(kForceExcluded, copy_.excludeForcedClose ? BST_CHECKED : BST_UNCHECKED);
    // ApplyComparison may have changed the names in copy_ and has reset the operand boxes to the
    // default, so line and operands are written after it.
    PutText(line_, copy_.lineName, true);
    PutText(first_, copy_.condition.operand1, false);
    PutText(second_, copy_.condition.operand2, false);
    SetDlgItemText(kAmount, base::Format("%.2f", double(copy_.initialAmount)));
    SetDlgItemText(kAddPercent, base::Format("%.2f", double(copy_.addPercent)));
    CheckDlgButton(kIgnore, copy_.ignoreSignals ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(kIgnoreCount, base::Format("%d", int(copy_.ignoreCount)));
}

bool CWizPageExchBuy::OnLeavePage(WizardDirection direction) {
    // A jump leaves without reading the controls; in the other directions a failed check returns
    // false.
    if (direction == WizardDirection::kJump) return true;
    UpdateData(true);
    return ReadControls();
}

bool CWizPageExchBuy::ReadControls() {
    copy_.excludeForcedClose = IsDlgButtonChecked(kForceExcluded) == BST_CHECKED ? 1 : 0;
    copy_.ignoreSignals = IsDlgButtonChecked(kIgnore) == BST_CHECKED ? 1 : 0;
    BacktestValues& values = GetBacktestValues();
    values.endDate = PickerDate(end_);
    values.beginDate = PickerDate(begin_);
    copy_.periodLength = DaysBetween(values.beginDate, values.endDate);
    // Equal dates give 0 and reversed dates a negative length, and both are refused; two
    // consecutive days give 1 and pass.
    if (copy_.periodLength <= 0) {
        Warn("测试时间长度不能为0!");
        return false;
    }
    if (copy_.ignoreSignals) {
        const std::string text = GetDlgItemText(kIgnoreCount);
        if (text.empty()) {
            Warn("请填写忽略周期");
            return false;
        }
        const int count = std::atoi(text.c_str());
        // atoi returns 0 for text that does not start with a number, so such input is refused here
        // as well.
        if (count <= 0) {
            Warn("忽略周期必须大于0");
            return false;
        }
        // The field holds 16 bits, so 40000 is stored as 32767.
        copy_.ignoreCount = int16_t(std::min(count, 32767));
    }
    copy_.addPercent = float(std::atof(GetDlgItemText(kAddPercent).c_str()));
    copy_.initialAmount = float(std::atof(GetDlgItemText(kAmount).c_str()));
    // A combo box without a selection returns -1, which is stored as the first entry.
    copy_.initialMode = int16_t(std::max(0, buyMethod_.GetCurSel()));
    copy_.addMode = int16_t(std::max(0, addMode_.GetCurSel()));
    CExpression* formula = EngineFormula(Engine());
    if (formula == nullptr) {
        Warn("公式数据不正确!");
        return false;
    }
    // The formula's kind decides the condition code; the comparison box counts only for kinds not
    // listed here.
    switch (formula->GetKind()) {
        case kFormulaSystem:
            copy_.condition.op = kBuySystem;
            copy_.lineName = kEnterLongLine;
            copy_.condition.operand1 = kExitLongLine;
            copy_.condition.operand2.clear();
            break;
        case kFormulaKColor: copy_.condition.op = kBuyColour; break;
        case kFormulaExplorer: copy_.condition.op = kBuyCondition; break;
        default: copy_.condition.op = uint8_t(std::max(0, comparison_.GetCurSel())); break;
    }
    // A system formula keeps the fixed names set above. Other kinds take the text of the boxes,
    // which hold it even while ApplyComparison has them hidden.
    if (formula->GetKind() != kFormulaSystem) {
        copy_.condition.operand1 = first_.GetWindowText();
        copy_.condition.operand2 = second_.GetWindowText();
        copy_.lineName = line_.GetWindowText();
    }
    return SaveToEngine();
}

bool CWizPageExchBuy::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == CBN_SELCHANGE) {
        switch (id) {
            case kComparison: ApplyComparison(); return true;
            case kBuyMethod: ApplyBuyMethod(); return true;
            case kAddMode: ApplyAddMode(); return true;
            case kLine: FillFirstOperand(); return true;
            case kFirst: FillSecondOperand(); return true;
            default: break;
        }
    }
    // Typing into the first operand raises no selection change, so the second list is rebuilt when
    // the box loses the focus.
    if (code == CBN_KILLFOCUS && id == kFirst) {
        FillSecondOperand();
        return true;
    }
    return CWizPageExchBase::OnCommand(wParam, lParam);
}
