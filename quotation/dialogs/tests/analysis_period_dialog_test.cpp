/*
 * Opens the analysis period dialog in its real modal loop and checks what confirming it does to
 * the caller's period record and range list. A test fills a record, passes Run a step that works
 * on the shown window, and then compares the result code with the stored values and the recorded
 * message boxes. The record and the ranges are handed over by pointer, so they have to outlive the
 * dialog, and the same pair can be carried from one run into the next.
 */
#include "dialogs/analysis_period_dialog.h"

#include "calculators_fixture.h"
#include "dialogs/picker_dates.h"
#include "shell/messages.h"
#include "ui/ctl_datetime.h"

namespace calctest {
namespace {

class AnalysisPeriodTest : public CalculatorsTest {
  protected:
    // Runs the dialog; `step` acts on it before OK (or Cancel).
    // `staysOpen`: the button is refused, and Cancel ends the run.
    int Run(ReportPeriodParam* period, std::vector<PhaseSortRange>* ranges, std::function<void(ui::Window*)> step,
            int button = ui::IDOK, bool staysOpen = false) {
        CDlgSelDatetime dialog(nullptr, period, ranges);
        // Registered before DoModal, which does not return until the dialog ends, so the step and
        // the button press have to run from inside its loop.
        WhenShown(kPeriodExactExRights, [&, step, button, staysOpen](ui::HWND window) {
            auto* d = ui::Window::FromHandle(window);
            if (step) step(d);
            d->SendMessage(ui::WM_COMMAND, ui::WPARAM(button), 0);
            // A refused button leaves the dialog open; without this Cancel DoModal would not
            // return.
            if (staysOpen) d->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
        });
        return dialog.DoModal();
    }
    static void SetDate(ui::Window* d, int id, int32_t date) {
        ui::DlgItemRef<ui::DateTimeCtrl> picker(d, id);
        const ui::SYSTEMTIME t = PickerTime(date);
        picker->SetTime(&t);
    }
};

TEST_F(AnalysisPeriodTest, OneDateShowsOnePickerAndIsStoredWithoutAnOrderCheck) {
    // The initializers are flags, end date, start date, with dates as decimal yyyymmdd. A start of
    // 0 gives the form with one date.
    ReportPeriodParam period{0, 20261201, 0};
    std::vector<bool> visible;
    EXPECT_EQ(Run(&period, nullptr,
                  [&](ui::Window* d) {
                      for (int id : {kPeriodFromLabel, kPeriodStart, kPeriodEnd})
                          visible.push_back(d->GetDlgItem(id)->IsWindowVisible());
                      Picture(d->m_hWnd, "analysis_period_one_date");
                      SetDate(d, kPeriodEnd, 20261215);
                  }),
              ui::IDOK);
    EXPECT_EQ(visible, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(period.endDate, 20261215);
    EXPECT_EQ(period.startDate, 0);
    // The record began with flags 0, so confirming sets the switch here as well.
    EXPECT_EQ(period.flags, kPeriodExactExRightsFlag);
}

TEST_F(AnalysisPeriodTest, AStartOnOrAfterTheEndIsRefusedAndNothingIsStored) {
    ReportPeriodParam period{kPeriodExactExRightsFlag, 20261210, 20261201};
    EXPECT_EQ(Run(&period, nullptr,
                  [&](ui::Window* d) {
                      Picture(d->m_hWnd, "analysis_period_range");
                      // Start becomes equal to the end, 20261210, which is the boundary case of
                      // the order check.
                      SetDate(d, kPeriodStart, 20261210);
                  },
                  ui::IDOK, true),
              ui::IDCANCEL);
    EXPECT_EQ(boxes, (std::vector<std::string>{"起始时间设置错误。"}));
    EXPECT_EQ(period.startDate, 20261201);
}

TEST_F(AnalysisPeriodTest, RangesInAnotherOrderAreNoChangeButTheExRightsSwitchIs) {
    std::vector<PhaseSortRange> ranges = {{"黄金", 0x6101}, {"白银", 0x6102}};
    ReportPeriodParam period{kPeriodExactExRightsFlag, 20261210, 20261201};
    // Unchanged: the same texts in another order, the switch as it was.
    EXPECT_EQ(Run(&period, &ranges,
                  [&](ui::Window* d) {
                      std::vector<PhaseSortRange> swapped = {{"白银", 0x6102}, {"黄金", 0x6101}};
                      d->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kCompileData), 1, ui::PackPtr(&swapped));
                      // The text joins the names with commas in the order they were sent.
                      EXPECT_EQ(d->GetDlgItemText(kPeriodRanges), "白银,黄金");
                  }),
              ui::IDCANCEL);
    EXPECT_EQ(ranges.front().name, "白银");  // the dialog's ranges are the report's now
    // The record had the switch clear: confirming unchanged sets it, which is a change.
    period.flags = 0;
    EXPECT_EQ(Run(&period, &ranges, nullptr), ui::IDOK);
    EXPECT_EQ(period.flags, kPeriodExactExRightsFlag);
    // Ranges chosen and then cancelled leave the report's as they were.
    EXPECT_EQ(Run(&period, &ranges,
                  [&](ui::Window* d) {
                      std::vector<PhaseSortRange> other = {{"铂金", 0x6103}};
                      d->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kCompileData), 1, ui::PackPtr(&other));
                  },
                  ui::IDCANCEL),
              ui::IDCANCEL);
    EXPECT_EQ(ranges.size(), 2u);
}

}  // namespace
}  // namespace calctest
