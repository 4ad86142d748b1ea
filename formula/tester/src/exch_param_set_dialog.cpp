// The optimisation ranges dialog.
#include "formula_tester/exch_param_set_dialog.h"

#include <cmath>
#include <cstdlib>

#include "base/text.h"
#include "formula/formula_text.h"
#include "formula_tester/tester_ids.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/messages.h"

using namespace ui;
using namespace param_set_ids;

namespace {

// Steps no larger than this count as zero in ShownStep, which then proposes one that splits the
// range into about 20 parts.
constexpr double kStepOfZero = 0.001;
constexpr int kStepsOfAZeroStep = 20;

// Control numbers follow from the row and column: EditId(2, 1) is kFirstEdit + 2 * kRowStep + 1.
// The template has to keep to this layout.
int CheckId(int row) { return kFirstCheck + row; }
int EditId(int row, int column) { return kFirstEdit + kRowStep * row + column; }
int LabelId(int row, int column) { return kFirstLabel + kRowStep * row + column; }

}  // namespace

// Edits go to a working copy; the target is written only by OnOK, so cancelling leaves it as it
// was.
CDlgExchParamSet::CDlgExchParamSet(Window* parent, TExchOptimize* target)
    : CTavBaseDialog(kTemplateParamSet, parent), target_(target) {
    RegisterTesterTemplates();
    if (target_ != nullptr) working_ = *target_;
}

// Two decimals are kept, and ReadRow reads these texts back: 1.234 is shown as 1.23 and becomes
// 1.23 once its row is read.
std::string CDlgExchParamSet::ValueText(double value) {
    return TrimNumberText(base::Format("%.2f", value));
}

double CDlgExchParamSet::ShownStep(const ParamRange& range) {
    if (std::fabs(range.step) > kStepOfZero) return range.step;
    // Rounded to a whole number: a range of 0 to 100 gives 5 and one of 0 to 10 gives 1, while a
    // range narrower than 10 gives 0.
    return std::trunc(std::fabs(range.maximum - range.minimum) / kStepsOfAZeroStep + 0.5);
}

// Limits every row loop to parameters that exist and have controls; an invalid set has no rows.
int CDlgExchParamSet::ShownRows() const {
    return working_.IsValid() ? std::min<int>(working_.GetCount(), kRows) : 0;
}

bool CDlgExchParamSet::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    const int shown = ShownRows();
    for (int row = 0; row < kRows; ++row) {
        const int show = row < shown ? SW_SHOW : SW_HIDE;
        GetDlgItem(CheckId(row))->ShowWindow(show);
        for (int column = 0; column < 3; ++column) {
            GetDlgItem(EditId(row, column))->ShowWindow(show);
            GetDlgItem(LabelId(row, column))->ShowWindow(show);
        }
    }
    if (shown == 0) {
        SetDlgItemText(kCount, "无参数，无法进行优化设置!");
        return true;
    }
    for (int row = 0; row < shown; ++row) {
        // A copy is needed: setting an edit's text can send EN_CHANGE, and OnCommand then reads
        // the whole row while later boxes are still empty. The copy keeps the original numbers for
        // those boxes.
        const ParamRange range = *working_.GetRange(row);
        SetDlgItemText(CheckId(row), range.GetName());
        SetDlgItemText(EditId(row, 0), ValueText(range.minimum));
        SetDlgItemText(EditId(row, 1), ValueText(range.maximum));
        SetDlgItemText(EditId(row, 2), ValueText(ShownStep(range)));
        const bool selected = working_.IsSelected(row);
        CheckDlgButton(CheckId(row), selected ? BST_CHECKED : BST_UNCHECKED);
        EnableRow(row, selected);
    }
    ShowCount();
    return true;
}

// The check box is left alone, so that a disabled row can be switched on again.
void CDlgExchParamSet::EnableRow(int row, bool on) {
    for (int column = 0; column < 3; ++column) {
        GetDlgItem(EditId(row, column))->EnableWindow(on);
        GetDlgItem(LabelId(row, column))->EnableWindow(on);
    }
}

void CDlgExchParamSet::ReadRow(int row) {
    ParamRange* range = working_.GetRange(row);
    if (range == nullptr) return;
    // Texts that are not numbers count as 0.
    range->minimum = std::atof(GetDlgItemText(EditId(row, 0)).c_str());
    range->maximum = std::atof(GetDlgItemText(EditId(row, 1)).c_str());
    range->step = std::atof(GetDlgItemText(EditId(row, 2)).c_str());
}

void CDlgExchParamSet::ShowCount() {
    SetDlgItemText(kCount, base::Format("总共要进行%lld次计算",
                                        static_cast<long long>(working_.CombinationCount())));
}

void CDlgExchParamSet::OnOK() {
    // A count equal to the limit is refused as well. The dialog then stays open and the target is
    // untouched.
    if (working_.CombinationCount() >= kMaxOptimiseRuns) {
        ui::MessageBox(m_hWnd, base::Format("优化计算次数不能大于%d次!\n请您重新设置!", kMaxOptimiseRuns),
                       kTesterBoxTitle, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (target_ != nullptr) *target_ = working_;
    EndDialog(IDOK);
}

bool CDlgExchParamSet::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    const int shown = ShownRows();
    if (id == kOk && code == BN_CLICKED) {
        OnOK();
        return true;
    }
    if (id == kCancel && code == BN_CLICKED) {
        OnCancel();
        return true;
    }
    for (int row = 0; row < shown; ++row) {
        if (id == CheckId(row) && code == BN_CLICKED) {
            changed_ = true;
            const bool on = IsDlgButtonChecked(id) == BST_CHECKED;
            EnableRow(row, on);
            // Selected before ShowCount, which counts the combinations from the working set.
            working_.Select(row, on);
            ShowCount();
            return true;
        }
        // Relies on the three edits of a row having consecutive numbers: minimum, maximum, step. A
        // change in one of them reads all three.
        if (code == EN_CHANGE && id >= EditId(row, 0) && id <= EditId(row, 2)) {
            changed_ = true;
            ReadRow(row);
            ShowCount();
            return true;
        }
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}
