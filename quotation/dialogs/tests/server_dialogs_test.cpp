// The broker seat list, the big-order level dialog, the feedback dialog and the server
// day-record dialog.
#include <gtest/gtest.h>

#include <cstring>

#include "base/file.h"
#include "common/broker_table.h"
#include "dialog_fixture.h"
#include "dialogs/alarm_server_openers.h"
#include "dialogs/big_order_level_dialog.h"
#include "dialogs/broker_queue_window.h"
#include "dialogs/day_record_dialog.h"
#include "dialogs/feedback_dialog.h"
#include "ui/commctrl.h"
#include "ui/ctl_listview.h"

namespace {

using namespace alarmtest;
using namespace dialogtest;

// A 0x0805 answer: per seat its items {code, side, levels, places}.
struct Item {
    CodeInfo code;
    uint8_t side;
    int8_t levels, places;
};
// Builds an answer as the walk expects it: a 20-byte header with the type at byte 0 and the seat
// count at byte 16, then per seat a 4-byte seat number, a 4-byte item count and 12 bytes an item.
// A lie replaces the item count while the real items still follow, which makes a damaged answer.
std::string QueueAnswer(const std::vector<std::pair<std::string, std::vector<Item>>>& seats, int32_t lie = -2) {
    std::string a(20, '\0');
    const uint16_t type = kBrokerQueueType, count = uint16_t(seats.size());
    std::memcpy(a.data(), &type, 2);
    std::memcpy(a.data() + 16, &count, 2);
    for (const auto& [seat, items] : seats) {
        // Seat numbers have to be four characters long; a shorter one would shift the bytes after
        // it.
        a += seat.substr(0, 4);
        // -2 stands for the true count, which leaves -1 free to be tried as a damaged one.
        const int32_t m = lie == -2 ? int32_t(items.size()) : lie;
        a.append(reinterpret_cast<const char*>(&m), 4);
        for (const Item& i : items) {
            a.append(reinterpret_cast<const char*>(&i.code), 8);
            a += char(i.side);
            a += char(i.levels);
            a += char(i.places);
            // Fills the item up to 12 bytes: 8 for the code, one each for side, levels and places,
            // and this one.
            a += '\0';
        }
    }
    return a;
}

const CodeInfo kHsbc(0x2101, "00005");
const CodeInfo kTencent(0x2101, "00700");

TEST(BrokerQueues, TheWalkTakesTheSeatsAskedAndStopsAtDamagedEntries) {
    const std::string answer = QueueAnswer({{"1001", {{kHsbc, 1, 2, 3}, {kTencent, 0, 1, 1}, {kTencent, 1, 1, 0}}},
                                            {"1002", {{kHsbc, 0, 4, 5}}}});
    // Points into answer's own bytes, so the string has to live as long as the walks below.
    const auto* data = reinterpret_cast<const uint8_t*>(answer.data());
    // Seat 1002 comes second. To reach it the walk must pass the 8 bytes of the first seat's head
    // and its three items of 12 bytes, 44 in all.
    const auto one = ReadBrokerQueues(data, answer.size(), "1002", false);
    ASSERT_EQ(one.size(), 1u) << "the other seat's entry is stepped over";
    EXPECT_EQ(one[0].code, kHsbc);
    EXPECT_FALSE(one[0].buy);
    EXPECT_EQ(one[0].levels, 4);
    EXPECT_EQ(one[0].places, 5);
    const auto all = ReadBrokerQueues(data, answer.size(), "1002", true);
    // With the last argument true the seat number no longer matters. Of the four items in the
    // answer, the Tencent one with 0 places is dropped.
    ASSERT_EQ(all.size(), 3u) << "the item without places is left out";
    EXPECT_TRUE(all[0].buy);
    EXPECT_FALSE(all[1].buy);
    // A count beyond the bytes, a negative one and a cut entry end the walk.
    for (int32_t lie : {1000000, -1, 0x7FFFFFFF}) {
        const std::string bad = QueueAnswer({{"1001", {{kHsbc, 1, 2, 3}}}}, lie);
        EXPECT_TRUE(ReadBrokerQueues(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), "", true).empty());
    }
    // The cut leaves the header, the seat's head, one whole item and 5 bytes of the next. The seat
    // claims three items, 36 bytes, but 17 remain, so even the whole first item is not reported.
    EXPECT_EQ(ReadBrokerQueues(data, 20 + 8 + 12 + 5, "1001", true).size(), 0u);
}

class ServerDialogs : public DialogTest {
  protected:
    // Sets up one broker with seats 1001 to 1003 and a Hong Kong market with two instruments, from
    // which the dialogs take their names.
    void SetUp() override {
        DialogTest::SetUp();
        ASSERT_TRUE(base::AtomicReplaceFile(GetAppSubDirectory(kSubDirSetting) + "broker.ini",
                                            "[BROKER]\r\nNUM=1\r\n[DETAIL]\r\nNC0=汇丰证券\r\nNE0=HSBC Securities\r\n"
                                            "CS0=1001\r\nCE0=1003\r\nTEL0=1\r\n"));
        // The table is dropped after the file is written, so that one loaded earlier does not hide
        // the new broker.
        FreeBrokerTable(true);
        RegisterHongKong();
    }
    void TearDown() override {
        // Dropped again so that the next test does not find this broker in memory.
        FreeBrokerTable(true);
        DialogTest::TearDown();
    }
    static void RegisterHongKong() {
        auto bourse = std::make_unique<CQXBourseInfo>(int16_t(0x2100));
        StockArray* array = bourse->PrepareInstruments(2);
        // Two types are counted although one is filled in: the instruments belong to the type at
        // index 1, whose market is the 0x2101 of both codes.
        bourse->image.typeCount = 2;
        bourse->image.types[1].marketType = 0x2101;
        bourse->image.types[1].stockCount = 2;
        bourse->image.types[1].priceUnit = 1000;
        const std::pair<CodeInfo, const char*> listed[] = {{kHsbc, "汇丰控股"}, {kTencent, "腾讯控股"}};
        for (int i = 0; i < 2; ++i) {
            StockUserInfo* s = (*array)[size_t(i)].get();
            s->codeInfo = listed[i].first;
            std::memcpy(s->name, listed[i].second, std::strlen(listed[i].second));
            // The last argument is the instrument's place in the array, so the maps and the array
            // must be filled with the same index.
            bourse->AddToMaps(listed[i].first.GetCode(), listed[i].second, "", i);
        }
        bourse->SetStockCount(2);
        RegisterBourseInfo(bourse);
    }
    static std::vector<std::string> Rows(ui::HWND list) {
        ui::ListCtrl view;
        // The handle is borrowed from the dialog and set back to 0 before view goes out of scope,
        // so that the wrapper lets go of a window it does not own.
        view.m_hWnd = list;
        std::vector<std::string> rows;
        for (int r = 0; r < view.GetItemCount(); ++r)
            rows.push_back(view.GetItemText(r, 0) + " " + view.GetItemText(r, 1) + " " + view.GetItemText(r, 2) +
                           " " + view.GetItemText(r, 3));
        view.m_hWnd = 0;
        return rows;
    }
};

TEST_F(ServerDialogs, TheBrokerListAsksForOneSeatOrAllAndListsTheQueuesBySide) {
    auto made = quote_dialogs::MakeBrokerListWindow(Frame());
    ASSERT_TRUE(made);
    auto* broker = static_cast<CDlgBrokerList*>(made.get());
    // The second argument decides whether an unknown seat brings up the message. The result is
    // false either way, and no request goes out.
    EXPECT_FALSE(broker->FindSeat("9999", true));
    EXPECT_EQ(boxes, std::vector<std::string>{"无此经纪席位号，请校对后重新输入!"});
    EXPECT_FALSE(broker->FindSeat("9999", false));
    EXPECT_EQ(boxes.size(), 1u) << "quiet when asked so";
    EXPECT_TRUE(Frame()->sent.empty());

    ASSERT_TRUE(broker->FindSeat("1002", false));
    ASSERT_EQ(Frame()->sent.size(), 1u);
    const auto& one = Frame()->sent[0];
    EXPECT_EQ(one.serverKind, 5);
    EXPECT_EQ(one.flags, 2u);
    // The request is a 20-byte header and four characters for the one seat asked for.
    ASSERT_EQ(one.packet.size(), 24u);
    // The type is stored low byte first, so the bytes are 05 and 08.
    EXPECT_EQ(one.packet[0] | (one.packet[1] << 8), 0x0805);
    EXPECT_EQ(one.packet[2], 1) << "the request counter";
    EXPECT_EQ(one.packet[16], 1);
    EXPECT_EQ(std::string(one.packet.begin() + 20, one.packet.end()), "1002");
    // Seat 1002 is not written in the file; it is found because it lies between the broker's first
    // seat 1001 and last seat 1003.
    EXPECT_EQ(ui::GetDlgItemText(broker->GetSafeHwnd(), kBrokerChineseName), "汇丰证券");

    // The answer also holds a seat that was not asked for, placed first, and an item without
    // places. Neither may show up in the lists.
    const std::string answer = QueueAnswer({{"1001", {{kTencent, 1, 9, 9}}},
                                            {"1002", {{kHsbc, 1, 2, 3}, {kTencent, 0, 1, 1}, {kTencent, 1, 1, 0}}}});
    broker->HandleCommData(CommData{reinterpret_cast<const uint8_t*>(answer.data()), int32_t(answer.size()), false});
    EXPECT_EQ(Rows(ui::GetDlgItem(broker->GetSafeHwnd(), kBrokerBuyList)),
              std::vector<std::string>{"00005 汇丰控股 2 3"});
    EXPECT_EQ(Rows(ui::GetDlgItem(broker->GetSafeHwnd(), kBrokerSellList)),
              std::vector<std::string>{"00700 腾讯控股 1 1"});
    // A broker push changes nothing.
    std::string push = answer;
    // The two bytes change the type from 0x0805 to 0x0A05 and leave the rest alone, so the type
    // alone decides that the lists stay as they are.
    push[0] = 0x05;
    push[1] = 0x0A;
    broker->HandleCommData(CommData{reinterpret_cast<const uint8_t*>(push.data()), int32_t(push.size()), false});
    EXPECT_EQ(Rows(ui::GetDlgItem(broker->GetSafeHwnd(), kBrokerBuyList)).size(), 1u);

    // "All" asks for every seat of the broker.
    ui::SendDlgItemMessage(broker->GetSafeHwnd(), kBrokerSeatList, ui::LB_SETCURSEL, 0, 0);
    // Called by hand, because setting the selection by message does not send the list's change
    // notification.
    broker->OnSeatChange();
    const auto& all = Frame()->sent.back().packet;
    // Three seats of four characters follow the 20-byte header, so 32 bytes.
    ASSERT_EQ(all.size(), 32u);
    EXPECT_EQ(std::string(all.begin() + 20, all.end()), "100110021003");
    broker->HandleCommData(CommData{reinterpret_cast<const uint8_t*>(answer.data()), int32_t(answer.size()), false});
    // The same bytes as before now give two buy rows: after asking for the whole broker, seat
    // 1001's Tencent item counts too.
    EXPECT_EQ(Rows(ui::GetDlgItem(broker->GetSafeHwnd(), kBrokerBuyList)).size(), 2u);
    broker->ShowWindow(ui::SW_SHOW);
    Picture(broker->GetSafeHwnd(), "broker_queues");

    // A typed code longer than a seat is looked up whole; its first four characters are the seat.
    ui::SetDlgItemText(broker->GetSafeHwnd(), kBrokerCodeEdit, "HSBC Securities");
    broker->OnEnterCode();
    EXPECT_EQ(broker->SelectedSeat(), "HSBC");
    Command(broker->GetSafeHwnd(), ui::IDCANCEL);
    // The window is gone but the object is still held by made, so broker can still be asked for
    // its handle.
    EXPECT_FALSE(ui::IsWindow(broker->GetSafeHwnd())) << "closing ends the window";
}

TEST_F(ServerDialogs, BigOrderBoundsMustBeOrderedAndWithinFourToThirtyThousand) {
    // The cases take in both ends, 4 and 30000, step one outside each, and try equal bounds. The
    // pair 40000 and 50000 is in order but out of range and gets the range message.
    struct Case {
        const char* lower;
        const char* upper;
        const char* refusal;
    };
    const Case cases[] = {
        {"4", "30000", nullptr},
        {"3", "100", "您设置的区间不是有效区间，有效区间为：〔4 - 30000 百手〕"},
        {"10", "30001", "您设置的区间不是有效区间，有效区间为：〔4 - 30000 百手〕"},
        {"10", "10", "您设置的区间不是有效区间，右区间必须大于左区间！"},
        {"40000", "50000", "您设置的区间不是有效区间，有效区间为：〔4 - 30000 百手〕"},
    };
    // The dialog looks the same at the start of each case, so one picture is enough.
    bool pictured = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lower) + "-" + c.upper);
        boxes.clear();
        boxCaptions.clear();
        // Starts at zero, so that a refused case can show that nothing was written to the caller's
        // bounds.
        uint16_t out[2] = {0, 0};
        CDlgMassSetting dialog(nullptr);
        dialog.lowerBound = 5;
        dialog.upperBound = 50;
        dialog.output = out;
        std::string shown;
        WhenUp(kBigOrderLowerEdit, [&](ui::HWND box) {
            // Read before the new values go in, to see that the dialog starts from the bounds it
            // was given.
            shown = ui::GetDlgItemText(box, kBigOrderLowerEdit) + "-" + ui::GetDlgItemText(box, kBigOrderUpperEdit);
            if (!pictured) Picture(box, "big_order_levels");
            pictured = true;
            ui::SetDlgItemText(box, kBigOrderLowerEdit, c.lower);
            ui::SetDlgItemText(box, kBigOrderUpperEdit, c.upper);
            Command(box, ui::IDOK);
            // A refusal leaves the dialog open. Without this cancel DoModal would not return.
            if (!boxes.empty()) Command(box, ui::IDCANCEL);
        });
        const int result = dialog.DoModal();
        EXPECT_EQ(shown, "5-50");
        if (c.refusal) {
            EXPECT_EQ(result, ui::IDCANCEL);
            EXPECT_EQ(boxes, std::vector<std::string>{c.refusal});
            EXPECT_EQ(boxCaptions, std::vector<std::string>{"错误"});
            EXPECT_EQ(out[0], 0);
        } else {
            EXPECT_EQ(result, ui::IDOK);
            EXPECT_EQ(out[0], 4);
            EXPECT_EQ(out[1], 30000);
        }
    }
}

TEST(FeedbackPacket, TheTextIsCountedInEightByteUnitsThatFitSixteenBits) {
    // Seven characters and the NUL make 8 bytes, one unit, so the packet has 20 + 8 = 28 bytes.
    // Byte 4 holds the length with the NUL, byte 16 the number of units.
    const auto seven = BuildFeedbackPacket("1234567");
    ASSERT_EQ(seven.size(), 28u);
    EXPECT_EQ(seven[4], 8);
    EXPECT_EQ(seven[16], 1);
    // One character more makes 9 bytes with the NUL. That takes a second unit, and the packet
    // grows to 20 + 16 = 36 bytes.
    const auto eight = BuildFeedbackPacket("12345678");
    ASSERT_EQ(eight.size(), 36u);
    EXPECT_EQ(eight[4], 9);
    EXPECT_EQ(eight[16], 2);
    EXPECT_EQ(eight[28], 0) << "the NUL and the padding";
    // The longest text allowed: with its NUL it fills the limit exactly, so no padding is added.
    EXPECT_EQ(BuildFeedbackPacket(std::string(kFeedbackMaxBytes - 1, 'x')).size(), 20 + kFeedbackMaxBytes);
    // One byte more leaves no room for the NUL within the limit. The builder answers with an empty
    // packet and not with a shortened text.
    EXPECT_TRUE(BuildFeedbackPacket(std::string(kFeedbackMaxBytes, 'x')).empty()) << "the unit count would wrap";
}

TEST_F(ServerDialogs, FeedbackGoesToTheMainServerAndTheDialogStaysForTheNext) {
    Frame();
    std::vector<std::string> kinds;
    size_t limit = 0;
    WhenUp(kFeedbackContent, [&](ui::HWND box) {
        limit = size_t(ui::SendDlgItemMessage(box, kFeedbackContent, ui::EM_GETLIMITTEXT, 0, 0));
        Command(box, ui::IDOK);  // nothing typed: nothing sent
        ui::SetDlgItemText(box, kFeedbackContent, "行情很好");
        Picture(box, "feedback");
        Command(box, ui::IDOK);
        // Read right after sending, while the dialog is still open for the next message.
        kinds.push_back(ui::GetDlgItemText(box, kFeedbackContent));
        // The suggestion box was ticked from the start, as the first text shows, so it has to be
        // cleared to get a message without a kind line.
        ui::CheckDlgButton(box, kFeedbackSuggestion, 0);
        ui::SetDlgItemText(box, kFeedbackContent, "第二条");
        Command(box, ui::IDOK);
        Command(box, ui::IDCANCEL);
    });
    quote_dialogs::RunFeedback("用户:user");
    EXPECT_EQ(kinds, std::vector<std::string>{""}) << "emptied after sending";
    EXPECT_GT(limit, 500000u);
    // The edit's limit stays below the packet's, which leaves room for the user, kind and other
    // lines put around the typed text.
    EXPECT_LT(limit, kFeedbackMaxBytes);
    // OK was pressed three times; the first, with nothing typed, sent nothing.
    ASSERT_EQ(Frame()->sent.size(), 2u);
    const auto& first = Frame()->sent[0];
    EXPECT_EQ(first.serverKind, 1);
    EXPECT_EQ(first.flags, 0u);
    // Skips the 20-byte header. The text can be read as a C string because the packet carries its
    // NUL.
    const std::string text(reinterpret_cast<const char*>(first.packet.data()) + 20);
    // A search backwards from position 0 can match only there, so this tests how the text begins.
    EXPECT_EQ(text.rfind("用户:user\r\n我要建议\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n行情很好\r\n\r\n\r\n\r\n"), std::string::npos);
    const std::string second(reinterpret_cast<const char*>(Frame()->sent[1].packet.data()) + 20);
    EXPECT_EQ(second.rfind("用户:user\r\n20", 0), 0u) << "no kind line without a choice: " << second;
}

// Stands in for the owner that receives a day record. It copies what it is given, so the test can
// look at it after the window's call has returned.
class UploaderDouble : public BarRecordUploader {
  public:
    int UploadBarRecords(int operation, const CodeInfo* code, const StockDay* records, int count) override {
        operations.push_back(operation);
        codes.push_back(*code);
        // Replaces the records of an earlier call, while operations and codes grow with each call.
        days.assign(records, records + count);
        return 1;
    }
    std::vector<int> operations;
    std::vector<CodeInfo> codes;
    std::vector<StockDay> days;
};

TEST_F(ServerDialogs, TheDayRecordGoesToItsOwnerWithPricesToTheNearestUnit) {
    UploaderDouble owner;
    CUpdatePanHouData* window = nullptr;
    // The window is given the address of the very pointer that holds it and clears it when it
    // goes. The variable must therefore outlive the window, and the number 109 comes back as the
    // upload's operation.
    window = new CUpdatePanHouData(&owner, &window, 109);
    ASSERT_TRUE(window->IsWindowVisible());
    const ui::HWND hwnd = window->GetSafeHwnd();
    window->OnSend();
    EXPECT_TRUE(owner.operations.empty()) << "no instrument chosen";
    EXPECT_FALSE(window->ChooseInstrument(kUnknown));
    WizardResultData choice;
    choice.SetCode(&kGold);
    // Chooses the instrument the way another window would, by message. The pointer to the local
    // choice is good for the length of the SendMessage call.
    ui::SendMessage(hwnd, shell::SuiteMessageId(shell::SuiteMessage::kCompileDragData), 0x1000, ui::PackPtr(&choice));
    EXPECT_EQ(ui::GetDlgItemText(hwnd, kDayRecordCode), "AU9999-黄金9999");
    ui::SetDlgItemText(hwnd, kDayRecordDate, "20260105");
    ui::SetDlgItemText(hwnd, kDayRecordOpen, "560.01");
    ui::SetDlgItemText(hwnd, kDayRecordHigh, "7.8912");
    ui::SetDlgItemText(hwnd, kDayRecordLow, "5.555");
    ui::SetDlgItemText(hwnd, kDayRecordClose, "abc");
    ui::SetDlgItemText(hwnd, kDayRecordVolume, "12345.9");
    ui::SetDlgItemText(hwnd, kDayRecordAmount, "1999.5");
    Picture(hwnd, "day_record");
    window->OnSend();
    ASSERT_EQ(owner.operations, std::vector<int>{109});
    EXPECT_EQ(owner.codes[0], kGold);
    ASSERT_EQ(owner.days.size(), 1u);
    const StockDay& d = owner.days[0];
    EXPECT_EQ(d.date, 20260105u);
    EXPECT_EQ(d.open, 56001) << "560.01 in hundredths is 56001, not 56000";
    // Prices are rounded to hundredths: 7.8912 gives 789, and 5.555, which is 555.5 hundredths,
    // gives 556.
    EXPECT_EQ(d.high, 789);
    EXPECT_EQ(d.low, 556);
    // Text that is not a number counts as 0 and does not stop the record from being sent.
    EXPECT_EQ(d.close, 0);
    // Unlike the prices the volume is cut, not rounded: 12345.9 gives 12345.
    EXPECT_EQ(d.volume, 12345u);
    // The amount is kept in whole thousands and cut as well, so 1999.5 gives 1 and the 999 below
    // gives 0.
    EXPECT_EQ(d.amount, 1);
    ui::SetDlgItemText(hwnd, kDayRecordAmount, "999");
    // Reads the fields into a record without sending it, so the owner still has its one upload.
    EXPECT_EQ(window->RecordOfFields().amount, 0);
    Command(hwnd, kDayRecordClear);
    EXPECT_EQ(ui::GetDlgItemText(hwnd, kDayRecordOpen), "");
    EXPECT_EQ(ui::GetDlgItemText(hwnd, kDayRecordCode), "AU9999-黄金9999") << "the instrument stays";
    Command(hwnd, ui::IDCANCEL);
    // Lets the messages left by the close run before the pointer is checked.
    Pump();
    EXPECT_EQ(window, nullptr) << "the owner's pointer is cleared as the window goes";
}

}  // namespace
