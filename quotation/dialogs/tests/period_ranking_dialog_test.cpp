/*
 * Checks the period ranking dialog: which report command belongs to which kind of ranking, and how
 * one modal run takes in dates, ranges, button clicks and a selection sent back by message. The
 * caller sets dates and ranges before DoModal, and a handler then drives the open window. What the
 * handler sees is collected in order in one list and compared after the dialog has closed, so a
 * new step must add its value at the same place in the expected list.
 */
#include "dialogs/period_ranking_dialog.h"

#include "calculators_fixture.h"
#include "dialogs/picker_dates.h"
#include "shell/messages.h"
#include "ui/ctl_datetime.h"

namespace calctest {
namespace {

TEST(PhaseSortKinds, EachKindNamesItsReport) {
    // The index is the kind. Kinds 0 and 4 share 29924, so a command cannot be turned back into
    // one kind.
    const int32_t expected[] = {29924, 29927, 29925, 29926, 29924, 29928};
    for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(PhaseSortCommand(kind), expected[kind]) << kind;
}

class PeriodRankingTest : public CalculatorsTest {};

TEST_F(PeriodRankingTest, ShowsTheDatesAndRangesAndACancelledFormulaRestoresTheKind) {
    CPhaseSortItem dialog;
    dialog.SetDates(20261101, 20261201);
    dialog.SetRanges({{"", 0x6101}});
    std::vector<std::string> shown;
    WhenShown(kPhaseRanges, [&](ui::HWND window) {
        auto* d = ui::Window::FromHandle(window);
        ui::DlgItemRef<ui::DateTimeCtrl> start(d, kPhaseStartDate), end(d, kPhaseEndDate);
        shown.push_back(std::to_string(PickerDate(*start)));
        shown.push_back(std::to_string(PickerDate(*end)));
        shown.push_back(std::to_string(d->IsDlgButtonChecked(kPhaseExactExRights)));
        // "用户自定义" without the formula library: nothing is chosen, the kind goes back.
        d->CheckRadioButton(kPhaseKindChange, kPhaseKindCustom, kPhaseKindCustom);
        d->SendMessage(ui::WM_COMMAND, kPhaseKindCustom, 0);
        shown.push_back(std::to_string(d->IsDlgButtonChecked(kPhaseKindChange)));
        // The range selection answers with its choice.
        std::vector<PhaseSortRange> chosen = {{"黄金", 0x6101}, {"白银", 0x6102}};
        // The message carries a pointer to the local vector, which works because SendMessage
        // returns only after the dialog has handled it.
        d->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kCompileData), 1, ui::PackPtr(&chosen));
        shown.push_back(d->GetDlgItemText(kPhaseRanges));
        Picture(window, "period_ranking");
        // Without a page frame OK sends nothing and the dialog stays.
        d->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
        shown.push_back(ui::IsWindowVisible(window) ? "open" : "closed");
        d->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(shown, (std::vector<std::string>{"20261101", "20261201", "1", "1", "黄金,白银", "open"}));
    // Both chosen ranges are still in the object after the cancel; they have replaced the single
    // unnamed one.
    EXPECT_EQ(dialog.Ranges().size(), 2u);
}

}  // namespace
}  // namespace calctest
