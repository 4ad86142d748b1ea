/*
 * Drives the alarm list window, the break price dialog and the settings sheet through window
 * messages, as the frame and a user would. Requests and quote packets go in by SendMessage; the
 * results are read from the answers, the list rows, the saved file and the requests and message
 * boxes that the fixture collects. Modal windows block their caller, so their steps are handed to
 * WhenUp beforehand and must end by closing the window. The running state decides whether packets
 * are evaluated, and the popup flag whether a hit shows the window.
 */
#include "dialogs/alarm_windows.h"

#include <gtest/gtest.h>

#include "base/file.h"
#include "common/comm_binding.h"
#include "common/run_log.h"
#include "dialog_fixture.h"
#include "dialogs/alarm_server_openers.h"
#include "ui/commctrl.h"

namespace {

using namespace alarmtest;
using namespace dialogtest;

class AlarmWindows : public DialogTest {
  protected:
    // The alarm list window over the frame, watching gold with its break prices 5 % around.
    CDlgHQAlarmList* MakeList() {
        // The window gets the address of slot and sets it to null when destroyed. The list pointer
        // is not cleared, so nothing may use it after DestroyWindow, with which each test that
        // makes the window ends.
        list = static_cast<CDlgHQAlarmList*>(quote_dialogs::MakeAlarmListWindow(Frame(), &slot));
        slot = list;
        auto gold = std::make_unique<HqAlarmStockPriData>();
        gold->Init(kGold);
        list->Settings().Stocks().push_back(std::move(gold));
        return list;
    }
    ui::LRESULT Ask(ui::WPARAM request, ui::LPARAM lParam = 0) {
        return list->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kCompileData), request, lParam);
    }
    // A complete answer record as the router hands it on.
    ui::LRESULT Deliver(const std::string& packet) {
        // The record and the packet are only pointed to. That suffices because SendMessage returns
        // after the window has handled them.
        CommNotifyData record;
        record.size = 36;
        record.kind = kNotifyReceived;
        record.status = kProgressComplete;
        record.data = reinterpret_cast<const uint8_t*>(packet.data());
        record.total = uint32_t(packet.size());
        return list->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kCommData), 0, ui::PackPtr(&record));
    }
    std::string GoldPush(int32_t last) {
        Quote q;
        q.code = kGold;
        q.last = last;
        return Packet(0x0A03, {q.Bytes()});
    }
    std::vector<std::string> Row(int row) {
        std::vector<std::string> texts;
        for (int c = 0; c < 6; ++c) texts.push_back(list->List()->GetItemText(row, c));
        return texts;
    }

    CDlgHQAlarmList* list = nullptr;
    ui::Window* slot = nullptr;
};

TEST_F(AlarmWindows, APushWhileRunningListsTheHitAndShowsTheWindowWhenItPopsUp) {
    MakeList();
    ASSERT_NE(list->GetSafeHwnd(), ui::HWND(0));
    EXPECT_FALSE(list->IsWindowVisible()) << "made hidden";
    // The same packet counts as a hit further down once the alarm runs, so only the stopped state
    // can be the cause of the empty list.
    Deliver(GoldPush(58900));
    EXPECT_TRUE(list->Settings().Records().empty()) << "stopped: dropped";
    std::string log;
    base::ReadWholeFile(GetRunLogPath(), &log);
    EXPECT_NE(log.find("没运行预警"), std::string::npos);

    EXPECT_EQ(Ask(kAlarmRequestStart), 1);
    EXPECT_EQ(Ask(kAlarmRequestState), 1);
    ASSERT_FALSE(Frame()->requests.empty());
    EXPECT_EQ(Frame()->requests.back(), (std::pair<ui::WPARAM, ui::LPARAM>{43, -1})) << "the subscription renewed";
    std::vector<const CodeInfo*> codes;
    // The answer is the number of codes; the vector travels as a pointer in lParam and receives
    // pointers to codes, not copies.
    EXPECT_EQ(Ask(kAlarmRequestStocks, ui::PackPtr(&codes)), 1);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(*codes[0], kGold);

    // Without the popup flag a hit leaves the window hidden; opening it shows the new row.
    EXPECT_EQ(Deliver(GoldPush(58900)), 1);
    EXPECT_FALSE(list->IsWindowVisible());
    EXPECT_EQ(list->Settings().Records().size(), 1u);
    // The hit came in while the window was hidden, so its row must be there on showing, marked as
    // new with image 3.
    list->ShowWindow(ui::SW_SHOW);
    ASSERT_EQ(list->List()->GetItemCount(), 1);
    EXPECT_EQ(list->List()->GetItemImage(0), 3);
    // Cancel only hides the window; the settings, the records and the running state live on, and
    // the next push is still evaluated.
    Command(list->GetSafeHwnd(), ui::IDCANCEL);
    EXPECT_FALSE(list->IsWindowVisible());

    // With it the window shows with the hit.
    SetAlarmPopupOnTrigger(1);
    // 590.00 lies above the high reference of 58900 left by the first hit, so it is a new high
    // again and moves the reference to 59000.
    EXPECT_EQ(Deliver(GoldPush(59000)), 1);
    EXPECT_TRUE(list->IsWindowVisible());
    ASSERT_EQ(list->List()->GetItemCount(), 2);
    // Row 0 is the older hit, so new rows go below. The quote has no trade volume, hence 0 lots,
    // and minute 30 gives 09:30.
    EXPECT_EQ(Row(0), (std::vector<std::string>{"AU9999", "黄金9999", "09:30", "589.000", "0",
                                                 "冲破上破价预警|量比预警|涨幅预警|创新高预警"}));
    EXPECT_EQ(list->List()->GetItemImage(0), 0) << "shown before";
    EXPECT_EQ(list->List()->GetItemImage(1), 3) << "new since";
    EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(list->GetSafeHwnd(), kAlarmClearButton)));
    // The moved reference is in the file at once.
    HqAlarmSetting saved(GetAlarmFilePath() + ".copy");
    ASSERT_TRUE(base::AtomicReplaceFile(GetAlarmFilePath() + ".copy", ReadAlarmFile()));
    EXPECT_EQ(saved.LoadFile(GetAlarmFilePath() + ".copy"), 1);
    ASSERT_EQ(saved.Stocks().size(), 1u);
    EXPECT_EQ(saved.Stocks()[0]->highReference, 59000);
    Picture(list->GetSafeHwnd(), "alarm_list");

    // A double click on a row shows that instrument's chart.
    ui::Rect item;
    list->List()->GetItemRect(0, &item, ui::LVIR_BOUNDS);
    ui::test::DoubleClick(list->List()->GetSafeHwnd(), ui::Point(item.left + 10, item.top + item.Height() / 2));
    Pump();
    ASSERT_EQ(Frame()->dragKinds, std::vector<ui::WPARAM>{0x1000});
    EXPECT_EQ(Frame()->dragCodes[0], kGold);
    // Ten row heights down is well below the two rows, so the click hits no record and no second
    // chart is asked for.
    ui::test::DoubleClick(list->List()->GetSafeHwnd(), ui::Point(item.left + 10, item.top + 10 * item.Height()));
    Pump();
    EXPECT_EQ(Frame()->dragKinds.size(), 1u) << "below the last row nothing happens";

    // Set before the command, because the question is put and answered while the command is being
    // handled.
    boxAnswer = ui::IDYES;
    Command(list->GetSafeHwnd(), kAlarmClearButton);
    EXPECT_EQ(boxes.back(), "确实在清空所有预警信息吗？");
    EXPECT_EQ(list->List()->GetItemCount(), 0);
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(list->GetSafeHwnd(), kAlarmClearButton)));

    // "关闭" hides; the alarm goes on. Stopping keeps the file.
    Command(list->GetSafeHwnd(), ui::IDCANCEL);
    EXPECT_FALSE(list->IsWindowVisible());
    EXPECT_EQ(Ask(kAlarmRequestState), 1);
    EXPECT_EQ(Ask(kAlarmRequestStop), 1);
    EXPECT_EQ(Ask(kAlarmRequestState), -1);
    EXPECT_EQ(Ask(kAlarmRequestStocks, ui::PackPtr(&codes)), 0) << "nothing while stopped";
    // The answer is 0 and not the new state, which has to be asked for separately.
    EXPECT_EQ(Ask(kAlarmRequestSetState, 1), 0);
    EXPECT_EQ(Ask(kAlarmRequestState), 1);
    const size_t requests = Frame()->requests.size();
    EXPECT_EQ(Ask(kAlarmRequestSetState, 0), 0);
    EXPECT_EQ(Frame()->requests.size(), requests) << "set silently";

    list->DestroyWindow();
    EXPECT_EQ(slot, nullptr) << "the window clears its slot as it goes";
}

TEST_F(AlarmWindows, StartingWithoutAPageFrameChangesNothing) {
    // Made without a frame there is nobody to pass the subscription to, so the start answers -1
    // and the state stays stopped.
    list = static_cast<CDlgHQAlarmList*>(quote_dialogs::MakeAlarmListWindow(nullptr, &slot));
    slot = list;
    EXPECT_EQ(Ask(kAlarmRequestStart), -1);
    EXPECT_EQ(Ask(kAlarmRequestState), -1);
    EXPECT_EQ(Ask(kAlarmRequestNothing), 0);
    list->DestroyWindow();
}

TEST_F(AlarmWindows, TheBreakPriceDialogRefusesNegativeAndMalformedPrices) {
    HqAlarmStockPriData stock;
    stock.Init(kGold);
    struct Case {
        const char* upper;
        const char* lower;
        const char* refusal;  // null: accepted
        double up, down;
    };
    // "-1" is well formed, so the negative check is a separate one with its own message. Leading
    // blanks are accepted in the upper price but refused in the lower. An empty text becomes 0,
    // and an upper price below the lower one is accepted: the two are not compared.
    const Case cases[] = {
        {"-1", "500", "上破价不能小于0,请重新输入!", 0, 0},
        {"1.2.3", "500", "上破价输入不合法!", 0, 0},
        {"600", "-5", "下破价不能小于0,请重新输入!", 0, 0},
        {"600", " 500", "下破价输入不合法!", 0, 0},
        {"  600.5", "", nullptr, 600.5, 0},
        {"100", "200", nullptr, 100, 200},
    };
    bool pictured = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.upper) + " / " + c.lower);
        boxes.clear();
        // Accepted rows write into the shared stock, so both prices are put back; the dialog must
        // open with 588.000 each time.
        stock.upperBreak = 588;
        stock.lowerBreak = 532;
        CDlgHQAlarmParam dialog(&stock, nullptr);
        std::string shown;
        bool stayed = false;
        WhenUp(kAlarmParamUpper, [&](ui::HWND box) {
            shown = ui::GetWindowText(ui::GetDlgItem(box, kAlarmParamUpper)) + "|" +
                    ui::GetWindowText(ui::GetDlgItem(box, kAlarmParamInstrument));
            if (!pictured) Picture(box, "alarm_break_price");
            pictured = true;
            ui::SetDlgItemText(box, kAlarmParamUpper, c.upper);
            ui::SetDlgItemText(box, kAlarmParamLower, c.lower);
            Command(box, ui::IDOK);
            // A refusal keeps the dialog open with its message.
            stayed = !boxes.empty() && ui::IsWindowVisible(box);
            // DoModal would not return if a refused dialog were left open.
            if (stayed) Command(box, ui::IDCANCEL);
        });
        const int result = dialog.DoModal();
        EXPECT_EQ(shown, "588.000|黄金9999 AU9999");
        if (c.refusal) {
            EXPECT_TRUE(stayed);
            EXPECT_EQ(result, ui::IDCANCEL);
            EXPECT_EQ(boxes, std::vector<std::string>{c.refusal});
            // In the rows with a bad lower price the upper one, 600, was fine but still is not
            // stored: both must pass before either is written.
            EXPECT_EQ(stock.upperBreak, 588);
        } else {
            EXPECT_EQ(result, ui::IDOK);
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(stock.upperBreak, c.up);
            EXPECT_EQ(stock.lowerBreak, c.down);
        }
    }
}

TEST_F(AlarmWindows, TheSheetAppliesItsInstrumentsBeforeItSavesAndRefusesBadThresholds) {
    MakeList();
    Frame();
    // The fall is unticked and has a value other than its default, so the 7 found at the end shows
    // that the bad text "abc" was never read.
    list->Settings().thresholds.fall = 7;
    list->Settings().kindMask = kDefaultAlarmKinds & ~kAlarmFall;
    std::vector<std::string> stockRows;
    WhenUp(ui::AFX_IDC_TAB_CONTROL, [&](ui::HWND sheet) {
        Picture(sheet, "alarm_sheet_conditions");
        ui::HWND page = ui::HWND(ui::SendMessage(sheet, ui::PSM_GETCURRENTPAGEHWND, 0, 0));
        // An empty text of a ticked kind is 0; a bad text of an unticked one is not read.
        ui::SetDlgItemText(page, 10171, "");
        ui::SetDlgItemText(page, 10172, "abc");
        ui::SetDlgItemText(page, 10173, "12a");
        // Refused because of "12a", so the sheet stays open and the test can correct the field.
        // The blanks around -5 are dropped and the negative threshold is accepted.
        Command(sheet, ui::IDOK);
        ui::SetDlgItemText(page, 10173, " -5 ");
        // The instruments page: silver added through the wizard's choice, gold refused twice.
        ui::SendMessage(sheet, ui::PSM_SETCURSEL, 1, 0);
        // Asked for again after the switch, since the message returns the window of the page shown
        // at that moment.
        ui::HWND stocks = ui::HWND(ui::SendMessage(sheet, ui::PSM_GETCURRENTPAGEHWND, 0, 0));
        // Silver is new and gets a row; gold is there from MakeList, so it brings up the message
        // that it already exists. Silver's prices are 7200.00 * 1.05 = 7560 and 7200.00 * 0.95 =
        // 6840.
        for (const CodeInfo& code : {kSilver, kGold}) {
            WizardResultData choice;
            choice.SetCode(&code);
            ui::SendMessage(stocks, shell::SuiteMessageId(shell::SuiteMessage::kCompileDragData), 0x1000,
                            ui::PackPtr(&choice));
        }
        ui::HWND rows = ui::GetDlgItem(stocks, kAlarmList);
        for (int r = 0; r < int(ui::SendMessage(rows, ui::LVM_GETITEMCOUNT, 0, 0)); ++r) {
            ui::ListCtrl view;
            // Only borrows the window for reading. The handle is taken out again before view goes
            // out of scope, so its destructor has no window to act on.
            view.m_hWnd = rows;
            stockRows.push_back(view.GetItemText(r, 0) + " " + view.GetItemText(r, 1) + " " +
                                view.GetItemText(r, 2) + " " + view.GetItemText(r, 3));
            view.m_hWnd = 0;
        }
        ui::CheckDlgButton(stocks, kAlarmPopupCheck, 1);
        // CheckDlgButton changes the tick without sending a notification, so the click's command
        // is sent by hand.
        ui::SendMessage(stocks, ui::WM_COMMAND, kAlarmPopupCheck, 0);
        Picture(sheet, "alarm_sheet_instruments");
        Command(sheet, ui::IDOK);
    });
    EXPECT_EQ(quote_dialogs::RunAlarmSettingsSheet(Frame(), list), ui::IDOK);
    // Exactly two boxes, in this order: the first OK was refused over the volume ratio, and the
    // last one passed without a question.
    EXPECT_EQ(boxes, (std::vector<std::string>{"请输入正确的量比数据", "加入股票黄金9999(AU9999)不成功:已经存在!"}));
    EXPECT_EQ(stockRows, (std::vector<std::string>{"AU9999 黄金9999 588.000 532.000",
                                                   "AG9999 白银9999 7560.000 6840.000"}));
    const HqAlarmSetting& s = list->Settings();
    EXPECT_EQ(s.thresholds.rise, 0);
    EXPECT_EQ(s.thresholds.fall, 7) << "not ticked, not read";
    EXPECT_EQ(s.thresholds.volumeRatio, -5);
    EXPECT_EQ(s.kindMask, kDefaultAlarmKinds & ~kAlarmFall);
    ASSERT_EQ(list->Settings().Stocks().size(), 2u);
    // The file written at OK already holds the new list and the popup flag.
    HqAlarmSetting reread(GetAlarmFilePath() + ".copy");
    ASSERT_TRUE(base::AtomicReplaceFile(GetAlarmFilePath() + ".copy", ReadAlarmFile()));
    // Cleared before loading, so the 1 found afterwards can only come from the file.
    SetAlarmPopupOnTrigger(0);
    ASSERT_EQ(reread.LoadFile(GetAlarmFilePath() + ".copy"), 1);
    EXPECT_EQ(reread.Stocks().size(), 2u);
    EXPECT_EQ(GetAlarmPopupOnTrigger(), 1);
    // OK renews the subscription as a start does, because the watched instruments have changed.
    EXPECT_EQ(Frame()->requests.back(), (std::pair<ui::WPARAM, ui::LPARAM>{43, -1}));
    list->DestroyWindow();
}

TEST_F(AlarmWindows, TheInstrumentsPageKeepsItsChangesUntilOKAndDisablesButtonsWhenEmpty) {
    MakeList();
    WhenUp(ui::AFX_IDC_TAB_CONTROL, [&](ui::HWND sheet) {
        ui::SendMessage(sheet, ui::PSM_SETCURSEL, 1, 0);
        ui::HWND stocks = ui::HWND(ui::SendMessage(sheet, ui::PSM_GETCURRENTPAGEHWND, 0, 0));
        // Leaves the list as it is and only brings up the request to select an instrument first.
        Command(stocks, kAlarmDeleteButton);  // nothing selected
        boxAnswer = ui::IDYES;
        Command(stocks, kAlarmClearStocksButton);
        // The three buttons act on existing rows, so they go grey once the page's list is empty.
        EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(stocks, kAlarmDeleteButton)));
        EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(stocks, kAlarmModifyButton)));
        EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(stocks, kAlarmClearStocksButton)));
        Command(sheet, ui::IDCANCEL);
    });
    quote_dialogs::RunAlarmSettingsSheet(Frame(), list);
    EXPECT_EQ(boxes, (std::vector<std::string>{"请先选择一支股票!", "真的清空所有股票吗?"}));
    // The page had emptied only its own list; the settings still hold gold because Cancel does not
    // hand the changes over.
    EXPECT_EQ(list->Settings().Stocks().size(), 1u) << "cancelled";
    list->DestroyWindow();
}

}  // namespace
