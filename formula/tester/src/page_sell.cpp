// Page 136: the exit rules.
#include "formula_tester/page_sell.h"

#include <cstdlib>
#include <string>

#include "base/text.h"
#include "formula_tester/tester_ids.h"
#include "ui/commctrl.h"

using namespace ui;
using namespace page136;

namespace {

// The whole-number value of a text (0 for no number).
int WholeOf(const std::string& text) { return std::atoi(text.c_str()); }
// Keeps the fraction that WholeOf drops: "0.5" gives 0.5 here and 0 there. Text without a number
// gives 0.
double DecimalOf(const std::string& text) { return std::atof(text.c_str()); }

}  // namespace

CWizPageExchSell::CWizPageExchSell() : CWizPageExchBase(kTemplatePageSell, &copy_) {}

// A section that is null or of another type leaves copy_ unchanged and returns false.
bool CWizPageExchSell::LoadFromEngine(const TExchHead* section) {
    const auto* sell = dynamic_cast<const TExchSell*>(section);
    if (sell == nullptr) return false;
    copy_ = *sell;
    return true;
}

bool CWizPageExchSell::OnInitDialog() {
    CWizPageExchBase::OnInitDialog();
    FillControls();
    return true;
}

void CWizPageExchSell::OnShowPage() {
    CWizPageExchBase::OnShowPage();
    // The controls can be filled only once the page's window exists.
    if (m_hWnd) FillControls();
}

void CWizPageExchSell::FillControls() {
    // This array and the next are matched by position: flags[i] belongs to the button checks[i]. A
    // new rule needs an entry in both and a higher loop limit.
    const int32_t flags[] = {copy_.closeAfterOn, copy_.profitTargetOn, copy_.lossStopOn,
                             copy_.fallBackOn, copy_.sidewaysOn};
    const int checks[] = {kAfterN, kTarget, kLoss, kFallBack, kSideways};
    for (int i = 0; i < 5; ++i) CheckDlgButton(checks[i], flags[i] ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(kAfterNBars, base::Format("%.f", double(copy_.periods)));
    // Percentages keep their decimals: 0.5 shows as 0.5, 10 as 10.
    SetDlgItemText(kTargetPercent, base::Format("%g", double(copy_.targetPercent)));
    SetDlgItemText(kLossPercent, base::Format("%g", double(copy_.lossPercent)));
    SetDlgItemText(kFallBackBars, base::Format("%d", int(copy_.fallBackBars)));
    SetDlgItemText(kFallBackPercent, base::Format("%d", int(copy_.fallBackPercent)));
    SetDlgItemText(kSidewaysBars, base::Format("%d", int(copy_.sidewaysBars)));
    SetDlgItemText(kSidewaysPercent, base::Format("%d", int(copy_.sidewaysPercent)));
}

// Checks the page in every direction except a jump, and stores it only if the checks pass. The
// number of a rule that is not ticked is not examined, so an empty field behind it does not block
// the user.
bool CWizPageExchSell::OnLeavePage(WizardDirection direction) {
    if (direction == WizardDirection::kJump) return true;
    auto ticked = [this](int id) { return IsDlgButtonChecked(id) == BST_CHECKED; };
    if (ticked(kAfterN)) {
        const std::string text = GetDlgItemText(kAfterNBars);
        if (text.empty()) return Warn("平仓周期不能为空"), false;
        // The bar count is read as a whole number, so "0.5" becomes 0 and is refused.
        if (WholeOf(text) <= 0) return Warn("平仓周期必须大于0"), false;
    }
    // The percentages are checked as they are stored: with their decimals.
    if (ticked(kTarget)) {
        const std::string text = GetDlgItemText(kTargetPercent);
        if (text.empty()) return Warn("目标利润止赢不能为空"), false;
        // Written as a negated comparison so that a value which is not a number is refused as
        // well: "nan" is neither above 0 nor below it.
        if (!(DecimalOf(text) > 0)) return Warn("目标利润止赢必须大于0"), false;
    }
    if (ticked(kLoss)) {
        const std::string text = GetDlgItemText(kLossPercent);
        if (text.empty()) return Warn("损失止损不能为空"), false;
        if (!(DecimalOf(text) > 0)) return Warn("最大损失止损必须大于0"), false;
    }
    // At least one exit rule has to be active.
    if (!ticked(kAfterN) && !ticked(kTarget) && !ticked(kLoss) && !ticked(kFallBack) &&
        !ticked(kSideways))
        return Warn("平仓条件不能为空"), false;
    return ReadControls();
}

// Stores the numbers of all rules, ticked or not, so that a rule switched off keeps its number for
// later.
bool CWizPageExchSell::ReadControls() {
    auto flag = [this](int id) { return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0; };
    copy_.closeAfterOn = flag(kAfterN);
    copy_.profitTargetOn = flag(kTarget);
    copy_.lossStopOn = flag(kLoss);
    copy_.fallBackOn = flag(kFallBack);
    copy_.sidewaysOn = flag(kSideways);
    copy_.periods = float(WholeOf(GetDlgItemText(kAfterNBars)));
    copy_.targetPercent = float(DecimalOf(GetDlgItemText(kTargetPercent)));
    copy_.lossPercent = float(DecimalOf(GetDlgItemText(kLossPercent)));
    copy_.fallBackBars = int16_t(WholeOf(GetDlgItemText(kFallBackBars)));
    copy_.sidewaysBars = int16_t(WholeOf(GetDlgItemText(kSidewaysBars)));
    // Read with decimals and then cut to a whole number, 3.7 to 3, unlike the profit and loss
    // percentages above, which are stored as float and keep their fraction.
    copy_.fallBackPercent = int16_t(DecimalOf(GetDlgItemText(kFallBackPercent)));
    copy_.sidewaysPercent = int16_t(DecimalOf(GetDlgItemText(kSidewaysPercent)));
    return SaveToEngine();
}
