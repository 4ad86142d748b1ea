// The period inputs: the interval lengths with their range messages and the unchanged-values
// cancel, the multi-period's kind and count in the profile, and the history day past 2038.
#include "dialogs/period_inputs.h"

#include "settings_fixture.h"
#include "ui/commctrl.h"
#include "ui/ctl_datetime.h"

namespace settingstest {
namespace {

class PeriodInputsTest : public SettingsTest {
  protected:
    static void SetEdit(ui::HWND dialog, int id, const std::string& text) {
        ui::SetWindowText(ui::GetDlgItem(dialog, id), text);
    }
};

TEST_F(PeriodInputsTest, IntervalsAreCheckedInOrderAndMessagesNameTheAcceptedRanges) {
    // The argument counts from 0 while the message counts from 1, so 4 names interval 5. The upper
    // limit depends on the interval, and the lower one is 1 in the messages checked here.
    EXPECT_EQ(IntervalRangeMessage(0), "区间1设置错误，只能设置1~20之间的值!");
    EXPECT_EQ(IntervalRangeMessage(1), "区间2设置错误，只能设置1~40之间的值!");
    EXPECT_EQ(IntervalRangeMessage(2), "区间3设置错误，只能设置1~80之间的值!");
    EXPECT_EQ(IntervalRangeMessage(4), "区间5设置错误，只能设置1~360之间的值!");

    std::vector<int32_t> lengths{3, 5, 10};  // three only: the last two show 0
    std::vector<std::string> shown;
    WhenUp(kIntervalEditIds[0], [&](ui::HWND dialog) {
        // Read before the edits below change them, so shown holds what the dialog made of the
        // three given lengths.
        for (int id : kIntervalEditIds) shown.push_back(ui::GetWindowText(ui::GetDlgItem(dialog, id)));
        Save(dialog, "interval_parameters");
        Press(dialog, ui::IDOK);  // fails on element 3 (0)
        // At the first OK both of the last two intervals were 0, yet one message came, for the
        // fourth: checking stops at the first bad value. Mending it brings the fifth to light at
        // the next OK.
        SetEdit(dialog, kIntervalEditIds[3], "180");
        SetEdit(dialog, kIntervalEditIds[4], "");
        Press(dialog, ui::IDOK);  // an empty edit reads 0
        // The number is read up to the first character that is not a digit, so "30天" counts as 30.
        SetEdit(dialog, kIntervalEditIds[4], "30天");
        SetEdit(dialog, kIntervalEditIds[0], "21");
        Press(dialog, ui::IDOK);
        // 20 is the first interval's upper limit and is accepted, while 21 was refused just
        // before.
        SetEdit(dialog, kIntervalEditIds[0], "20");
        Press(dialog, ui::IDOK);
    });
    CTableParamSetting dialog(nullptr, &lengths);
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "5", "10", "0", "0"}));
    EXPECT_EQ(boxes, (std::vector<std::string>{IntervalRangeMessage(3), IntervalRangeMessage(4), IntervalRangeMessage(0)}));
    // The caller's vector is written back in place and grows from three to five lengths.
    EXPECT_EQ(lengths, (std::vector<int32_t>{20, 5, 10, 180, 30}));

    // The defaults on a report that already uses them: nothing changed.
    std::vector<int32_t> defaults(std::begin(kIntervalDefaults), std::end(kIntervalDefaults));
    WhenUp(kIntervalEditIds[0], [&](ui::HWND dialog) {
        // The 77 shows that the defaults button really fills the edits: without it OK would find a
        // changed value and end with IDOK. Equal values end as IDCANCEL, so the caller sees no
        // change to act on.
        SetEdit(dialog, kIntervalEditIds[2], "77");
        Press(dialog, kIntervalDefaultButton);
        Press(dialog, ui::IDOK);
    });
    CTableParamSetting same(nullptr, &defaults);
    EXPECT_EQ(same.DoModal(), ui::IDCANCEL);
}

TEST_F(PeriodInputsTest, TheMultiPeriodCountBelongsToItsKind) {
    std::string firstCount, firstUnit, minuteCount, minuteUnit;
    WhenUp(kMultiPeriodCountId, [&](ui::HWND dialog) {
        firstCount = ui::GetWindowText(ui::GetDlgItem(dialog, kMultiPeriodCountId));
        firstUnit = ui::GetWindowText(ui::GetDlgItem(dialog, kMultiPeriodUnitId));
        SetEdit(dialog, kMultiPeriodCountId, "99");  // not kept across the switch
        // Checking the button and reporting the click are two steps; the BN_CLICKED command is
        // what makes the dialog change the count and the unit.
        ui::CheckDlgButton(dialog, kMultiPeriodMinutesId, 1);
        ui::SendMessage(dialog, ui::WM_COMMAND, ui::MAKEWPARAM(kMultiPeriodMinutesId, ui::BN_CLICKED),
                        ui::LPARAM(ui::GetDlgItem(dialog, kMultiPeriodMinutesId)));
        minuteCount = ui::GetWindowText(ui::GetDlgItem(dialog, kMultiPeriodCountId));
        minuteUnit = ui::GetWindowText(ui::GetDlgItem(dialog, kMultiPeriodUnitId));
        Save(dialog, "multi_period_input");
        SetEdit(dialog, kMultiPeriodCountId, "15");
        Press(dialog, ui::IDOK);
    });
    CInputMultiPeriod dialog;
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(firstCount, "10");
    EXPECT_EQ(firstUnit, "日");
    EXPECT_EQ(minuteCount, "3");
    EXPECT_EQ(minuteUnit, "分");
    // The kind is stored as 1 for minutes, and the count goes under the key of that kind.
    EXPECT_EQ(profile_->GetProfileInt(kMultiPeriodSection, "多周期类型", -1), 1);
    EXPECT_EQ(profile_->GetProfileInt(kMultiPeriodSection, "多分钟", -1), 15);
    // The default -1 comes back, so neither the 10 first shown for days nor the discarded 99 was
    // written.
    EXPECT_EQ(profile_->GetProfileInt(kMultiPeriodSection, "多日线天数", -1), -1);
}

TEST_F(PeriodInputsTest, TheHistoryDayReachesPast2038) {
    // Days are numbers of the form yyyymmdd. Seconds in a signed 32-bit value run out in January
    // 2038, so this round trip needs a wider time.
    EXPECT_EQ(DayOfTime(TimeOfDay(20391231)), 20391231);
    // Month 13 does not roll over into the next year; an impossible day gives 0.
    EXPECT_EQ(TimeOfDay(20241301), 0);
    CDlgHisBuySellSetDate dialog;
    dialog.m_time = TimeOfDay(20400215);
    WhenUp(kHistoryDatePickerId, [&](ui::HWND box) {
        Save(box, "history_date");
        ui::DlgItemRef<ui::DateTimeCtrl> picker(ui::Window::FromHandle(box), kHistoryDatePickerId);
        ui::SYSTEMTIME before;
        // The third field is the day of the week and the fourth the day of the month, so this is 1
        // March 2041.
        ui::SYSTEMTIME later{2041, 3, 0, 1, 0, 0, 0, 0};
        picker->GetTime(&before);
        EXPECT_EQ(before.wYear, 2040);
        EXPECT_EQ(before.wMonth, 2);
        EXPECT_EQ(before.wDay, 15);
        picker->SetTime(&later);
        Press(box, ui::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(DayOfTime(dialog.m_time), 20410301);
}

}  // namespace
}  // namespace settingstest
