// What a K-line cell's page does for its region: the data window of the bars, the after-hours
// information request added to the region's batch, the bar-record maintenance dialog, and the
// formulas and combinations the menus and the formula library choose for the chart.
#include <gtest/gtest.h>

#include <cstring>

#include "base/file.h"
#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/public_data.h"
#include "common/finance_data.h"
#include "common/info_provider.h"
#include "common/market_rules.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "frame/child_frame.h"
#include "pages/bar_data_window.h"
#include "pages/chart_cell_messages.h"
#include "regions/info_connection.h"
#include "regions/stock_trend.h"
#include "pages/cut_page.h"
#include "pages/cut_page_host.h"
#include "pages/indicator_lists.h"
#include "pages/page_chart_opening.h"
#include "pages/page_chart_region.h"
#include "pages/page_template.h"
#include "pages_fixture.h"
#include "program_pages_fixture.h"
#include "regions/tech_analysis.h"
#include "regions/view_messages.h"
#include "shell/messages.h"
#include "ui/menu.h"
#include "ui/test_driver.h"

namespace {

// Packs a minute bar's date as years since 1990 times 100000000 plus month, day, hour and minute.
// 2026-12-25 09:31 becomes 36 * 100000000 + 12250931 = 3612250931. The 32 bits are enough up to
// the year 2032; 2033 would need 4300000000 and wrap around.
constexpr uint32_t MinuteDate(int year, uint32_t mmddhhmm) { return uint32_t(year - 1990) * 100000000u + mmddhhmm; }

// Fixture that opens a real stock page and hands out its chart cell. Tests reach the page by three
// ways: a view message sent from the region's view, a command or answer given to the chart region,
// and drag data sent to the frame.
class ChartCellMessagesTest : public pagestest::ProgramPagesTest {
  protected:
    // The opener, the remembered dialog handle, the data window and the provider name are shared
    // by the whole program, so they are put back here before the base fixture takes the pages
    // down.
    void TearDown() override {
        SetBarMaintenanceOpener(nullptr);
        CCutTechAnalysis::SetMaintenanceDialog(0);
        DestroyBarDataWindow();
        SetInfoProviderName("", false);
        ProgramPagesTest::TearDown();
    }
    // The chart cell of a gold instrument's page, showing its K-line.
    CViewCutPage* OpenKLine() {
        gold_.codeInfo = CodeInfo(0x6101, "AU9999");
        std::strcpy(gold_.name, "黄金9999");
        gold_.prevClose = 30000;
        // The frame is kept in a member because SendDragData sends its messages there.
        frame_ = pages_.OpenStockFrame(&gold_);
        if (!frame_ || !pages_.ShowStock(frame_, &gold_, 0, {})) return nullptr;
        CViewCutPage* cell = FindChartCell(*dynamic_cast<CChildFrame*>(frame_)->GetPagePane());
        PageChartRegion* chart = cell ? GetChartRegion(*cell) : nullptr;
        // Callers get a null cell unless the region really is the K-line, which is what lets KLine
        // cast and use the result without a check of its own.
        if (!chart || chart->Kind() != RegionKind::TechAnalysis) return nullptr;
        return cell;
    }
    static CCutTechAnalysis* KLine(CViewCutPage& cell) {
        return dynamic_cast<CCutTechAnalysis*>(GetChartRegion(cell)->Region());
    }
    static CQXView* View(CViewCutPage& cell) { return GetChartRegion(cell)->View(); }
    // Sends a choice straight to the frame, past the host's SendCompileDragData. SendMessage
    // returns after the frame has handled it, so the record has to live only for the duration of
    // the call.
    void SendDragData(uintptr_t kind, const void* record) {
        frame_->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kCompileDragData), kind,
                            ui::PackPtr(record));
    }

    StockUserInfo gold_;
    ui::Window* frame_ = nullptr;
    PagesStockPageHost pages_;
};

// Covers the row formatter alone, without a page. The date form is told from the number itself:
// 20261225 is a plain day, while the packed minute value also yields a time.
TEST(BarDataRowTest, TextsOfABarByItsDateFormAndThePriceUnit) {
    StockDay bar;
    bar.open = 30012;
    bar.high = 30150;
    bar.low = 29990;
    bar.close = 30100;
    bar.volume = 4200;
    bar.amount = 126000;
    const struct {
        uint32_t date;
        int unit;
        int decimals;
        const char* date_text;
        const char* open_text;
    } cases[] = {
        {20261225, 100, 2, "2026-12-25", "300.12"},
        {MinuteDate(2026, 12250931), 100, 2, "2026-12-25 09:31", "300.12"},
        {20261225, 0, 2, "2026-12-25", "30012.00"},  // no unit divides by 1
        {20261225, 10, -1, "2026-12-25", "3001"},    // no decimals below 0
    };
    for (const auto& c : cases) {
        bar.date = c.date;
        // Prices are divided by the unit and then rounded to the decimals: 30012 with unit 100
        // gives 300.12, and with unit 10 and no decimals 3001. Volume and amount, columns 5 and 6,
        // are not scaled.
        const auto row = FormatBarDataRow(bar, c.unit, c.decimals);
        EXPECT_EQ(row[0], c.date_text) << c.date;
        EXPECT_EQ(row[1], c.open_text) << c.date;
        EXPECT_EQ(row[5], "4200");
        EXPECT_EQ(row[6], "126000");
    }
}

TEST_F(ChartCellMessagesTest, TheDataWindowListsTheBarsInOneWindowOfTheProgram) {
    CViewCutPage* cell = OpenKLine();
    ASSERT_NE(cell, nullptr);
    std::vector<StockDay> bars(40);
    for (size_t i = 0; i < bars.size(); ++i) {
        // The day wraps after 28, so bar 28 has the date of bar 0 again. Forty rows therefore also
        // show that bars are listed one by one and not merged by date.
        bars[i].date = 20261101 + uint32_t(i % 28);
        bars[i].open = 30000 + int32_t(i) * 10;
        bars[i].high = bars[i].open + 80;
        bars[i].low = bars[i].open - 50;
        bars[i].close = bars[i].open + 30;
        bars[i].volume = 1000 + uint32_t(i);
        bars[i].amount = 300000 + int32_t(i) * 100;
    }
    // The record only points at the bars and the instrument; both stay owned by the test.
    DataWindowRecord record;
    record.bars = bars.data();
    record.count = int32_t(bars.size());
    record.instrument = &gold_;
    EXPECT_EQ(View(*cell)->SendViewMessage(kViewMessageDataWindow, &record), 1);
    CBarDataWindow* window = GetBarDataWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetRowCount(), 40);
    EXPECT_EQ(window->GetCellText(0, 0), "2026-11-01");
    // The prices by the instrument's unit and decimals, the volume and amount as they are.
    const auto last = FormatBarDataRow(bars[39], GetStockPriceUnit(&gold_.codeInfo), GetStockDecimals(&gold_.codeInfo));
    for (int column = 0; column < kBarDataColumns; ++column)
        EXPECT_EQ(window->GetCellText(39, column), last[size_t(column)]) << column;
    // Row 39 is the bar with volume 1000 + 39.
    EXPECT_EQ(window->GetCellText(39, 5), "1039");
    EXPECT_NE(window->GetWindowText().find("黄金9999"), std::string::npos);
    ui::test::PumpUntilIdle(200);
    EXPECT_TRUE(ui::test::SavePng(ui::test::RenderTopLevelWindow(window->m_hWnd),
                                  pagestest::PicturePath("bar_data_window")));

    // F2 again with other bars: the same window shows them; a record without bars changes nothing.
    record.count = 1;
    EXPECT_EQ(View(*cell)->SendViewMessage(kViewMessageDataWindow, &record), 1);
    // The same pointer proves the window was refilled, not replaced; its row count falls from 40
    // to 1.
    EXPECT_EQ(GetBarDataWindow(), window);
    EXPECT_EQ(window->GetRowCount(), 1);
    // A default record has no bars: the answer is 0 and the rows already shown stay.
    DataWindowRecord none;
    EXPECT_EQ(View(*cell)->SendViewMessage(kViewMessageDataWindow, &none), 0);
    EXPECT_EQ(window->GetRowCount(), 1);
    // Closed by the user, it is made anew for the next request.
    window->SendMessage(ui::WM_CLOSE, 0, 0);
    // Closing clears the program's pointer as well, so the local variable window must not be used
    // from here on.
    EXPECT_EQ(GetBarDataWindow(), nullptr);
    EXPECT_EQ(View(*cell)->SendViewMessage(kViewMessageDataWindow, &record), 1);
    ASSERT_NE(GetBarDataWindow(), nullptr);
    EXPECT_EQ(GetBarDataWindow()->GetRowCount(), 1);
}

TEST_F(ChartCellMessagesTest, ThePageAddsTheAfterHoursIndexRequestWhenAProviderServesTheMarket) {
    CViewCutPage* cell = OpenKLine();
    ASSERT_NE(cell, nullptr);
    // Packets and lengths run in parallel: entry i of one belongs to entry i of the other, and the
    // page appends to both.
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    InfoIndexRequestRecord record;
    record.instrument = gold_;
    record.packets = &packets;
    record.lengths = &lengths;
    // No provider: no request, nothing added.
    SetInfoProviderName("", false);
    // The path file is removed too, so that no earlier setting can supply a path.
    base::File::Remove(base::ProgramFolder() + "Setting\\infopath.ini");
    EXPECT_EQ(View(*cell)->SendViewMessage(kViewMessageInfoIndexRequest, &record), 0);
    EXPECT_TRUE(packets.empty());

    ASSERT_TRUE(base::AtomicReplaceFile(base::ProgramFolder() + "Setting\\infopath.ini",
                                        "[其他]\r\n黄金盘后资讯路径=after/$code.idx\r\n"));
    // The provider name selects the section of the same name in the path file.
    SetInfoProviderName("其他", false);
    EXPECT_EQ(View(*cell)->SendViewMessage(kViewMessageInfoIndexRequest, &record), 1);
    ASSERT_EQ(packets.size(), 1u);
    ASSERT_EQ(lengths.size(), 1u);
    // The length entry is the size of the whole request structure, not of the path text inside it.
    ASSERT_EQ(lengths[0], int16_t(sizeof(InfoRequest)));
    // A packet is held as raw bytes, so it is copied into a structure before its fields are read.
    InfoRequest sent;
    std::memcpy(&sent, packets[0].get(), sizeof sent);
    EXPECT_EQ(sent.type, kInfoIndexAnswerType);
    EXPECT_TRUE(sent.code == gold_.codeInfo);
    // $code in the configured path is replaced by the instrument's code, AU9999, which turns
    // after/$code.idx into after/AU9999.idx.
    EXPECT_STREQ(sent.path, "after/AU9999.idx");

    // A trend's record asks for the intraday list of its market's path.
    ASSERT_TRUE(base::AtomicReplaceFile(base::ProgramFolder() + "Setting\\infopath.ini",
                                        "[其他]\r\n黄金盘后资讯路径=after/$code.idx\r\n"
                                        "黄金分时资讯路径=trend/$code.idx\r\n"));
    SetInfoProviderName("其他", false);
    // The kind in the record picks which of the two paths is used; until now the record had its
    // default kind and got the after-hours path.
    record.kind = kInfoKindTrend;
    EXPECT_EQ(View(*cell)->SendViewMessage(kViewMessageInfoIndexRequest, &record), 1);
    ASSERT_EQ(packets.size(), 2u);
    std::memcpy(&sent, packets[1].get(), sizeof sent);
    EXPECT_STREQ(sent.path, "trend/AU9999.idx");
    // Both arrays are cut back to one entry together, so the count at the end shows that the two
    // refused records added nothing.
    packets.pop_back();
    lengths.pop_back();

    // A record of another kind, or without its arrays, adds nothing.
    record.kind = 80;
    EXPECT_EQ(View(*cell)->SendViewMessage(kViewMessageInfoIndexRequest, &record), 0);
    record.kind = kInfoKindAfterHours;
    // With one array missing nothing may be added to the other, or packets and lengths would no
    // longer match.
    record.lengths = nullptr;
    EXPECT_EQ(View(*cell)->SendViewMessage(kViewMessageInfoIndexRequest, &record), 0);
    EXPECT_EQ(packets.size(), 1u);
}

TEST_F(ChartCellMessagesTest, TheMaintenanceCommandOpensTheDialogOnceForTheRegionsPeriod) {
    CViewCutPage* cell = OpenKLine();
    ASSERT_NE(cell, nullptr);
    CCutTechAnalysis* kline = KLine(*cell);
    // No dialog to open (the program's own is taken away): nothing remembered.
    SetBarMaintenanceOpener(nullptr);
    // The command counts as handled, with the answer 1, even though no dialog could be opened; the
    // remembered handle stays empty.
    EXPECT_EQ(GetChartRegion(*cell)->OnCommand(kCommandEditBars), 1);
    EXPECT_EQ(CCutTechAnalysis::GetMaintenanceDialog(), ui::HWND(0));

    int opened = 0;
    BarMaintenanceRequest seen;
    // A real popup window serves as the dialog, so the remembered handle belongs to a live window
    // when the command is repeated.
    ui::Window dialog;
    ASSERT_TRUE(dialog.CreateEx(0, "STATIC", "修改数据", ui::WS_POPUP, ui::Rect(0, 0, 10, 10), nullptr, 0));
    // The opener refers to local variables of this test and must not be called after it ends;
    // TearDown takes it away.
    SetBarMaintenanceOpener([&](const BarMaintenanceRequest& request) {
        ++opened;
        seen = request;
        return dialog.m_hWnd;
    });
    EXPECT_EQ(GetChartRegion(*cell)->OnCommand(kCommandEditBars), 1);
    EXPECT_EQ(opened, 1);
    // The request names the region, its current period and the cell, which is how the dialog
    // learns which bars it is to edit.
    EXPECT_EQ(seen.region, kline);
    EXPECT_EQ(seen.period, kline->GetPeriodKind());
    EXPECT_EQ(seen.page, cell);
    EXPECT_EQ(CCutTechAnalysis::GetMaintenanceDialog(), dialog.m_hWnd);
    // While it is open the command only brings it forward.
    GetChartRegion(*cell)->OnCommand(kCommandEditBars);
    EXPECT_EQ(opened, 1);
    // A request naming no region opens nothing.
    DataEditRequest empty;
    // Sent as a view message, the request skips the region's own command handling, which would
    // have filled in the region.
    EXPECT_EQ(View(*cell)->SendViewMessage(kCommandEditBars, &empty), 0);
    EXPECT_EQ(opened, 1);
}

TEST_F(ChartCellMessagesTest, ChosenFormulasAndCombinationsReachTheKLine) {
    CViewCutPage* cell = OpenKLine();
    ASSERT_NE(cell, nullptr);
    CCutTechAnalysis* kline = KLine(*cell);
    // The layout is a list of panes with the indicator names in each, so comparing two copies
    // shows whether a choice had any effect.
    const PaneLayout before = kline->GetPaneLayout();

    // A combination chosen by name lays the panes out; a text that names none changes nothing.
    ASSERT_TRUE(WriteTechUnion("我的组合", "VOL;MACD,KDJ"));
    // Kind 0x1006 carries the name of a combination, kind 0x1002 the name of a formula.
    cell->GetHost()->SendCompileDragData(0x1006, "我的组合");
    const PaneLayout combined = kline->GetPaneLayout();
    EXPECT_NE(combined, before);
    // Sent to the frame directly, the unknown name tests the receiving side: the layout of the
    // last valid combination must remain.
    SendDragData(0x1006, "没有这个组合");
    EXPECT_EQ(kline->GetPaneLayout(), combined);

    // A formula chosen in the library or an MA group of the menu becomes an indicator of the
    // chart; a name without a formula sends nothing.
    CPublicData* data = GetPublicData();
    ASSERT_TRUE(data->formulaTable);
    // The formula is compiled against the program's own tables and then entered in the formula
    // table, because a choice is looked up there by name.
    auto* formula = new CExpression(data->formulaTable.get(), data->hostVariableTable.get(),
                                    data->functionTable.get());
    formula->SetName("TESTPICK");
    formula->SetKind(1);
    ASSERT_EQ(formula->CompileText("A:1;"), 0);
    // The key is made of name and kind, so the kind given here has to equal the one set on the
    // formula above.
    data->formulaTable->SetAt(MakeFormulaKey("TESTPICK", 1), new CExpValue(formula));
    cell->GetHost()->SendCompileDragData(0x1002, "NOSUCHFORMULA");
    EXPECT_EQ(kline->GetPaneLayout(), combined);
    cell->GetHost()->SendCompileDragData(0x1002, "TESTPICK");
    // All panes are searched, as the test does not care which pane receives the new indicator.
    bool shown = false;
    for (const auto& pane : kline->GetPaneLayout())
        for (const std::string& name : pane) shown = shown || name == "TESTPICK";
    EXPECT_TRUE(shown);
}

}  // namespace

namespace {

TEST_F(ChartCellMessagesTest, TheMenusTheKLinesPanesNameExist) {
    // First and last are the items at the ends of the menu, not the smallest and largest id: menu
    // 26009 starts with 28724 and ends with 28719.
    const struct {
        ui::UINT id;
        ui::UINT first;
        ui::UINT last;
        int count;
    } menus[] = {
        {26006, 28719, 28735, 6},
        {26009, 28724, 28719, 8},
        {26080, 28719, 28728, 7},
        {26060, 29855, 29863, 9},
    };
    for (const auto& m : menus) {
        ui::Menu bar;
        ASSERT_TRUE(bar.LoadMenu(m.id)) << m.id;
        ui::Menu* popup = bar.GetSubMenu(0);
        ASSERT_NE(popup, nullptr) << m.id;
        // Separators have the id 0 and are left out of the count.
        int commands = 0;
        for (int i = 0; i < popup->GetMenuItemCount(); ++i)
            if (popup->GetMenuItemID(i) != 0) ++commands;
        EXPECT_EQ(commands, m.count) << m.id;
        EXPECT_EQ(popup->GetMenuItemID(0), m.first) << m.id;
        EXPECT_EQ(popup->GetMenuItemID(popup->GetMenuItemCount() - 1), m.last) << m.id;
    }
}

// The page hands the information index answers to its region as the information connection's
// data, read by the bound decoder; its other answers go the ordinary way.
TEST_F(ChartCellMessagesTest, InformationAnswersReachTheKLineThroughTheBoundDecoder) {
    CViewCutPage* cell = OpenKLine();
    ASSERT_NE(cell, nullptr);
    CCutTechAnalysis* kline = KLine(*cell);
    AnalisysObjData* main = kline->GetRecord(0);
    ASSERT_NE(main, nullptr);
    // A static variable can be used by a lambda without capturing it. It keeps its value when the
    // test is repeated in one process, hence the reset on the next line.
    static int calls;
    calls = 0;
    // The decoder ignores the bytes and returns one date group with a single empty entry, so the
    // test follows the path of the answer and not the format of its contents.
    BindInfoIndexDecoder([](int, int, const void*, size_t, std::vector<InfoIndex>*,
                            std::vector<InfoDateGroup>* groups) {
        ++calls;
        if (groups) *groups = {InfoDateGroup{20260105, {InfoIndex{}}}};
        return true;
    });
    // The answer is a header without data after it: the type at offset 0, the low byte of a
    // request sequence number at offset 2 and the instrument code at offset 8.
    std::vector<uint8_t> answer(kInfoAnswerDataOffset, 0);
    std::memcpy(answer.data(), &kInfoIndexAnswerType, sizeof kInfoIndexAnswerType);
    answer[2] = uint8_t(NextRequestSequence(0));
    // The code is taken from the region's main record so that the answer concerns the instrument
    // on display.
    std::memcpy(answer.data() + 8, &main->code, sizeof main->code);
    CommData data;
    data.data = answer.data();
    data.length = int32_t(answer.size());
    GetChartRegion(*cell)->OnAnswer(data);
    // The decoder is program-wide, so it is unbound as soon as the answer has been handled.
    BindInfoIndexDecoder(nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(kline->HaveMarksArrived());
    // The mark is filed under the date of the decoded group.
    EXPECT_EQ(kline->GetInformationMarks().count(20260105), 1u);
}

}  // namespace
