// The bar maintenance dialog on a gold K-line of the program's page: a double-clicked bar shown,
// replaced, inserted and deleted; bar files loaded, saved and deleted; the bars sent to the data
// server as an upload request.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/path.h"
#include "common/app_directory.h"
#include "common/comm_manager.h"
#include "common/stock_manager.h"
#include "common/config_store.h"
#include "common/ui/base_dialog.h"
#include "data_ui/bar_maintenance_dialog.h"
#include "data_ui/bar_upload_packet.h"
#include "frame/child_frame.h"
#include "frame_fixture.h"
#include "frame/quote_sender.h"
#include "gold_market.h"
#include "pages/page_chart_opening.h"
#include "pages/page_chart_region.h"
#include "data_tools_fixture.h"
#include "qdata/local_files.h"
#include "regions/tech_analysis.h"
#include "shell/messages.h"
#include "ui/common_dialogs.h"
#include "ui/message_box.h"
#include "ui/test_driver.h"

namespace {

const CodeInfo kGold(0x6101, "AU9999");

// Derives a whole bar from its close, in stored price units: Bar(20240305, 56100) opens at 56050,
// with a high of 56200 and a low of 56000. The tests count on these offsets, for instance on
// 560.50 in the open edit.
StockDay Bar(uint32_t date, int32_t close) {
    StockDay d;
    d.date = date;
    d.open = close - 50;
    d.high = close + 100;
    d.low = close - 100;
    d.close = close;
    d.volume = 1200;
    d.amount = 3456;
    return d;
}

// Gives the bytes expected in bar files and upload bodies: the stored form of the bars, 40 bytes
// each, back to back without a header. The conversion through ToStoredStockDay is needed because
// the stored record is what gets compared, not the StockDay in memory.
std::string BarBytes(const std::vector<StockDay>& bars) {
    std::string bytes;
    for (const StockDay& d : bars) {
        const StoredStockDay s = ToStoredStockDay(d);
        bytes.append(reinterpret_cast<const char*>(&s), sizeof s);
    }
    return bytes;
}

// Puts chosen bars on a real chart page and drives the maintenance dialog as a user would. A test
// has to call Open first and check its result, since DoubleClick and Dates work on the kline_ that
// Open finds.
class BarMaintenanceTest : public datatoolstest::DataToolsTest {
  protected:
    void SetUp() override {
        DataToolsTest::SetUp();
        pagestest::RegisterFindableGoldMarket();
        // Spot prices in hundredths.
        MarketTypeInfo* spot = GetMarketTypeInfo(kGold.marketType);
        ASSERT_NE(spot, nullptr);
        // With 100 units to the price, a stored 56050 shows as 560.50, and a typed 560.01 is
        // stored as 56001.
        spot->priceUnit = 100;
        spot->decimals = 2;
    }
    void TearDown() override {
        // The recording routes of the upload test point to a vector local to that test, which is
        // gone by now. They are dropped first, so closing the connections cannot reach it.
        SetQuoteRoutes(nullptr);
        GetCommDataManager().CloseAllConnections();
        DataToolsTest::TearDown();
        FreeAllBourses();
    }
    // The gold page's K-line with the bars, and the maintenance dialog opened on it.
    CDayDataUpdate* Open(const std::vector<StockDay>& bars, int period = kPeriodDayBars) {
        gold_.codeInfo = kGold;
        std::strcpy(gold_.name, "黄金9999");
        gold_.prevClose = 56000;
        frame_ = pages_.OpenStockFrame(&gold_);
        if (!frame_ || !pages_.ShowStock(frame_, &gold_, 0, {})) return nullptr;
        cell_ = FindChartCell(*dynamic_cast<CChildFrame*>(frame_)->GetPagePane());
        if (!cell_) return nullptr;
        kline_ = dynamic_cast<CCutTechAnalysis*>(GetChartRegion(*cell_)->Region());
        if (!kline_) return nullptr;
        // The period is switched before the record is filled, so the bars land in the record of
        // the period under test.
        if (period != kline_->GetPeriodKind()) kline_->SetPeriod(period, &gold_, kline_->GetView(), 0);
        AnalisysObjData* record = kline_->GetRecord(0);
        // Clearing first makes the given bars the only ones in the record, so the indexes used by
        // the tests match the order of the list passed in.
        record->Clear();
        kline_->MergeReceivedBars(record, bars, false);
        GetChartRegion(*cell_)->OnCommand(kCommandEditBars);
        Pump();
        const ui::HWND window = CCutTechAnalysis::GetMaintenanceDialog();
        // A null result means the command opened no dialog, or a window of another type. The
        // earlier steps of Open also report failure as null, so one ASSERT_NE in the test covers
        // them all.
        return window ? dynamic_cast<CDayDataUpdate*>(ui::Window::FromHandle(window)) : nullptr;
    }
    // The user double-clicks the bar of the index.
    void DoubleClick(int index) {
        // The notification carries the region but no index, so the cursor has to stand on the bar
        // before it is sent.
        kline_->MoveCursorTo(index, -1, kline_->GetView());
        CCutTechAnalysis::NotifyMaintenanceDialog(kline_);
    }
    std::vector<uint32_t> Dates() const {
        std::vector<uint32_t> dates;
        // Reads the region's own array and not the dialog's edits, so an expectation on it shows
        // that a change really reached the chart.
        for (const StockDay& d : kline_->GetRecord(0)->working) dates.push_back(d.date);
        return dates;
    }
    StockUserInfo gold_;
    ui::Window* frame_ = nullptr;
    CViewCutPage* cell_ = nullptr;
    CCutTechAnalysis* kline_ = nullptr;
    PagesStockPageHost pages_;
};

// A minute date is packed as years since 1990, month, day, hour and minute: 1803051030 splits into
// 18, 03, 05, 10 and 30, which is 10:30 on 5 March 2008. From 2012 on the number no longer fits a
// signed 32-bit integer, so the date has to stay unsigned all the way. A day bar carries a plain
// yyyymmdd, and the 15-minute period gives an empty text.
TEST(BarDateTextTest, MinuteAndDayDatesInWords) {
    const struct {
        int period;
        uint32_t date;
        const char* text;
    } cases[] = {
        {kPeriod5Min, 1803051030u, "2008年03月05日-10:30"},
        {kPeriod5Min, 2203051030u, "2012年03月05日-10:30"},  // past INT32_MAX
        {kPeriod1Min, 4212311459u, "2032年12月31日-14:59"},
        {kPeriod1Min, 912310930u, "1909年12月31日-09:30"},   // before 2000 only the last digit is kept
        {kPeriodDayBars, 20240305u, "2024年03月05日"},
        {kPeriod15Min, 1803051030u, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatBarDate(c.period, c.date), c.text) << c.date;
}

TEST(BarUploadPacketTest, TheBodyAndItsRequestAsTheDataServerReadsThem) {
    const std::vector<StockDay> bars = {Bar(20240304, 56000), Bar(20240305, 56100)};
    const std::vector<uint8_t> body = BuildBarUploadBody(kGold, kKindDayBars, bars);
    // The first 20 bytes hold the bar count at offset 8, the kind at 10 and the 8-byte code at 12.
    // Two bars of 40 bytes follow, which makes 100.
    ASSERT_EQ(body.size(), 20u + 80u);
    uint16_t count = 0, kind = 0;
    std::memcpy(&count, body.data() + 8, 2);
    std::memcpy(&kind, body.data() + 10, 2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(kind, kKindDayBars);
    EXPECT_EQ(std::memcmp(body.data() + 12, &kGold, 8), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.data()) + 20, 80), BarBytes(bars));

    const std::vector<uint8_t> request = BuildUploadRequest(kBarUploadRequestType, body.data(), body.size(), 4);
    ASSERT_EQ(request.size(), 20u + 104u);  // 100 rounded up to whole 8-byte units, zero-filled
    uint16_t type = 0, mark = 0, option = 0;
    uint32_t length = 0;
    std::memcpy(&type, request.data(), 2);
    std::memcpy(&length, request.data() + 4, 4);
    std::memcpy(&mark, request.data() + 16, 2);
    std::memcpy(&option, request.data() + 18, 2);
    EXPECT_EQ(type, 0x0C01);
    EXPECT_EQ(request[2], 0);
    // The length field gives the real 100 bytes, not the padded 104, so the padding can be told
    // from the data.
    EXPECT_EQ(length, 100u);
    EXPECT_EQ(mark, 0xFFFF);
    EXPECT_EQ(option, 4);
    EXPECT_EQ(std::memcmp(request.data() + 20, body.data(), body.size()), 0);
    // These four bytes are the padding between 100 and 104.
    EXPECT_EQ(std::vector<uint8_t>(request.end() - 4, request.end()), std::vector<uint8_t>(4, 0));
    // A body of length 0 yields no request at all, not even a header.
    EXPECT_TRUE(BuildUploadRequest(kBarUploadRequestType, body.data(), 0, 4).empty());
}

TEST_F(BarMaintenanceTest, ADoubleClickedBarIsReplacedInsertedAndDeleted) {
    CDayDataUpdate* dialog = Open({Bar(20240304, 56000), Bar(20240305, 56100), Bar(20240306, 56200)});
    ASSERT_NE(dialog, nullptr);
    // Until a bar has been shown there is nothing to replace, so the button starts disabled.
    EXPECT_FALSE(dialog->GetDlgItem(kBarReplaceButton)->IsWindowEnabled());
    DoubleClick(1);
    EXPECT_EQ(dialog->ShownIndex(), 1);
    EXPECT_EQ(dialog->GetDlgItemText(kBarDateEdit), "20240305");
    EXPECT_EQ(dialog->GetDlgItemText(kBarDateText), "2024年03月05日");
    // The bar stores 3456 thousands, and the edit shows the full amount.
    EXPECT_EQ(dialog->GetDlgItemText(kBarAmountEdit), "3456000");
    EXPECT_EQ(dialog->GetDlgItemText(kBarVolumeEdit), "1200");
    EXPECT_EQ(dialog->GetDlgItemText(kBarOpenEdit), "560.50");
    EXPECT_TRUE(dialog->GetDlgItem(kBarReplaceButton)->IsWindowEnabled());
    EXPECT_FALSE(dialog->IsModified());  // showing a bar is no change of the user's
    Picture(dialog->GetSafeHwnd(), "bar_maintenance_shown");

    // Only the date changed: "保存修改" keeps the bars.
    dialog->SetDlgItemText(kBarDateEdit, "20240307");
    // SendMessage returns only after the command has been handled, so the bars can be checked at
    // once without pumping messages.
    ui::SendMessage(dialog->GetSafeHwnd(), ui::WM_COMMAND, kBarReplaceButton, 0);
    EXPECT_EQ(Dates(), (std::vector<uint32_t>{20240304, 20240305, 20240306}));

    // A value changed: the bar is replaced, prices to the nearest unit, the amount in thousands.
    dialog->SetDlgItemText(kBarCloseEdit, "560.01");
    dialog->SetDlgItemText(kBarAmountEdit, "1234000");
    EXPECT_TRUE(dialog->IsModified());
    ui::SendMessage(dialog->GetSafeHwnd(), ui::WM_COMMAND, kBarReplaceButton, 0);
    // The changed bar keeps its place: 20240307 stays at index 1 ahead of 20240306, because
    // replacing does not sort by date.
    ASSERT_EQ(Dates(), (std::vector<uint32_t>{20240304, 20240307, 20240306}));
    // This reference is used only before the insert further down, which may move the elements of
    // the array.
    const StockDay& replaced = kline_->GetRecord(0)->working[1];
    EXPECT_EQ(replaced.close, 56001);
    EXPECT_EQ(replaced.amount, 1234);
    // The open edit was not touched, so 560.50 has to come back as exactly 56050.
    EXPECT_EQ(replaced.open, 56050);
    // A finished replacement empties the dialog and disables its buttons, so each further edit
    // below starts with another double click.
    EXPECT_EQ(dialog->ShownIndex(), -1);
    EXPECT_EQ(dialog->GetDlgItemText(kBarCloseEdit), "");
    EXPECT_FALSE(dialog->GetDlgItem(kBarDeleteButton)->IsWindowEnabled());

    // Inserting at index 0 puts the new bar first.
    DoubleClick(0);
    dialog->SetDlgItemText(kBarDateEdit, "20240301");
    dialog->SetDlgItemText(kBarOpenEdit, "555");
    // The new bar goes in front of the shown one. Its open was typed as "555", which shows that a
    // price without decimals is accepted.
    ui::SendMessage(dialog->GetSafeHwnd(), ui::WM_COMMAND, kBarInsertButton, 0);
    EXPECT_EQ(Dates(), (std::vector<uint32_t>{20240301, 20240304, 20240307, 20240306}));

    // Deleting needs no change in the edits.
    DoubleClick(2);
    // After the insert, index 2 is the bar dated 20240307.
    ui::SendMessage(dialog->GetSafeHwnd(), ui::WM_COMMAND, kBarDeleteButton, 0);
    EXPECT_EQ(Dates(), (std::vector<uint32_t>{20240301, 20240304, 20240306}));
    // A bar off the array shows nothing.
    DoubleClick(3);
    // Three bars are left at indexes 0 to 2, so index 3 is just past the end.
    EXPECT_EQ(dialog->ShownIndex(), -1);

    // The region going takes the dialog with it.
    ui::SendMessage(dialog->GetSafeHwnd(), shell::SuiteMessageId(shell::SuiteMessage::kCompileData), 0, 0);
    Pump();
    EXPECT_EQ(CCutTechAnalysis::GetMaintenanceDialog(), ui::HWND(0));
}

// The file dialog is simulated: chosenPath is the path it answers with, an empty one stands for
// cancel, and fileCalls records what it was asked to propose. The steps build on each other, as
// the three bars loaded in the middle are what the refused files must leave in place.
TEST_F(BarMaintenanceTest, BarFilesAreLoadedSavedAndDeleted) {
    const std::vector<StockDay> bars = {Bar(20240304, 56000), Bar(20240305, 56100)};
    CDayDataUpdate* dialog = Open(bars);
    ASSERT_NE(dialog, nullptr);
    const std::string folder = GetAppSubDirectory(kSubDirModifiedData);

    // Saved: the file dialog proposes the code in the day folder; the bars are written whole.
    chosenPath = folder + "gold.day";
    dialog->SaveBarFile();
    ASSERT_EQ(fileCalls.size(), 1u);
    EXPECT_EQ(fileCalls[0].kind, ui::test::CommonDialogCall::Kind::Save);
    EXPECT_EQ(fileCalls[0].fileName, "AU9999");
    EXPECT_EQ(fileCalls[0].folder, folder + "日线\\");
    // The day folder exists after saving even though the chosen path lies outside it, so it is
    // made for the proposal and not for the file.
    EXPECT_TRUE(base::IsFolder(folder + "日线\\"));
    std::string saved;
    ASSERT_TRUE(base::ReadWholeFile(chosenPath, &saved));
    // Two bars give exactly 80 bytes, which also shows that nothing but the records is written.
    EXPECT_EQ(saved, BarBytes(bars));

    // Loaded: a file of whole records replaces the region's bars.
    const std::vector<StockDay> other = {Bar(20230102, 50000), Bar(20230103, 50100), Bar(20230104, 50200)};
    chosenPath = folder + "other.day";
    ASSERT_TRUE(base::AtomicReplaceFile(chosenPath, BarBytes(other)));
    dialog->LoadBarFile();
    EXPECT_EQ(Dates(), (std::vector<uint32_t>{20230102, 20230103, 20230104}));
    EXPECT_TRUE(boxes.empty());

    // A file of 41 bytes is refused and stays; a missing file is named; an empty one changes nothing.
    const struct {
        const char* name;
        const char* bytes;  // null: no file
        const char* box;
    } refusals[] = {{"odd.day", "0123456789012345678901234567890123456789X", "无效的文件格式！"},
                    {"missing.day", nullptr, "文件不存在！"},
                    {"empty.day", "", nullptr}};
    // The expected dates are those of the last good load. A refusal that cleared the record before
    // checking the file would fail here.
    for (const auto& r : refusals) {
        boxes.clear();
        chosenPath = folder + r.name;
        // Null has to be kept apart from an empty text: it means no file is written, and a
        // std::string must not be built from it.
        if (r.bytes) {
            ASSERT_TRUE(base::AtomicReplaceFile(chosenPath, r.bytes));
        }
        dialog->LoadBarFile();
        EXPECT_EQ(Dates(), (std::vector<uint32_t>{20230102, 20230103, 20230104})) << r.name;
        EXPECT_EQ(boxes, r.box ? std::vector<std::string>{r.box} : std::vector<std::string>{}) << r.name;
        if (r.bytes) {
            // The file is still there at its full length, so a refused load neither deletes nor
            // cuts it.
            EXPECT_EQ(GetFileLength(chosenPath), int64_t(std::strlen(r.bytes))) << r.name;
        }
    }
    // A cancelled choice does nothing.
    chosenPath.clear();
    boxes.clear();
    dialog->LoadBarFile();
    EXPECT_EQ(Dates().size(), 3u);

    // "全部删除" deletes the local bar file of the period.
    const std::string local = BuildDataFilePath(&kGold, kKindDayBars, 0, "", nullptr);
    // The file is written first, so that its absence afterwards is the work of the button.
    ASSERT_TRUE(base::AtomicReplaceFile(local, BarBytes(bars)));
    ui::SendMessage(dialog->GetSafeHwnd(), ui::WM_COMMAND, kBarDeleteFileButton, 0);
    EXPECT_FALSE(base::File::Exists(local));
}

TEST_F(BarMaintenanceTest, DerivedPeriodsAreRefused) {
    // The 15-minute period is derived from other bars, which is why loading, saving, deleting and
    // uploading are all turned down for it.
    CDayDataUpdate* dialog = Open({Bar(1803051030u, 56000)}, kPeriod15Min);
    ASSERT_NE(dialog, nullptr);
    dialog->LoadBarFile();
    dialog->SaveBarFile();
    dialog->DeleteBarFile();
    dialog->UploadBars();  // silent
    // Four calls leave three messages: deleting uses the same text as saving, and uploading says
    // nothing.
    EXPECT_EQ(boxes, (std::vector<std::string>{"只有一分钟、五分钟、日线才能够装入！",
                                               "只有一分钟、五分钟、日线才能够保存，其他周期只是参照产生！",
                                               "只有一分钟、五分钟、日线才能够保存，其他周期只是参照产生！"}));
    // The period is checked before the file dialog opens, so no choice is ever asked for.
    EXPECT_TRUE(fileCalls.empty());
}

TEST_F(BarMaintenanceTest, TheBarsAreUploadedToTheDataServerAfterTheQuestion) {
    const std::vector<StockDay> bars = {Bar(20240304, 56000), Bar(20240305, 56100)};
    CDayDataUpdate* dialog = Open(bars);
    ASSERT_NE(dialog, nullptr);
    std::vector<std::vector<uint8_t>> sent;
    SetQuoteRoutes(std::make_unique<frametest::RecordingRoutes>(&sent));
    // The ready flag is shared state outside the fixture, so its old value is kept and put back at
    // the end.
    const bool wasReady = IsQuoteServiceReady();
    SetQuoteServiceReady(true);

    // A ready service and installed routes do not count as a connection to the data server, so
    // UploadBars stops with a message. The question is therefore tested below by calling
    // UploadBarsAfterQuestion with a server given directly.
    dialog->UploadBars();
    EXPECT_EQ(boxes, std::vector<std::string>{"没有连接网络！"});

    // With the data server's connection the user is asked first; only Yes sends.
    boxes.clear();
    boxAnswer = ui::IDNO;
    EXPECT_FALSE(UploadBarsAfterQuestion(dialog->GetSafeHwnd(), "127.0.0.1", 7709, kGold, kKindDayBars, bars));
    EXPECT_EQ(boxes, std::vector<std::string>{"向服务器 127.0.0.1:7709 更新数据。\r\n\r\n确定吗？"});
    // After No the function returns false and nothing has reached the routes.
    EXPECT_TRUE(sent.empty());

    boxAnswer = ui::IDYES;
    EXPECT_TRUE(UploadBarsAfterQuestion(dialog->GetSafeHwnd(), "127.0.0.1", 7709, kGold, kKindDayBars, bars));
    // The count is asserted because sent[0] is read next; it also shows that one Yes sends one
    // request.
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<uint8_t> body = BuildBarUploadBody(kGold, kKindDayBars, bars);
    // The layout of body and request is checked byte by byte in the packet test, so here it is
    // enough that the sent bytes equal what the two builders produce.
    EXPECT_EQ(sent[0], BuildUploadRequest(kBarUploadRequestType, body.data(), body.size(), kBarUploadOption));
    SetQuoteServiceReady(wasReady);
}

}  // namespace
