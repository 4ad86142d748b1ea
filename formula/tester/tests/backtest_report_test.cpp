// The report texts and the result window, with pictures of its pages.
#include <gtest/gtest.h>

#include <set>

#include "base/file.h"
#include "base/path.h"
#include "base/text.h"
#include "formula/expression.h"
#include "formula_tester/backtest_engine.h"
#include "formula_tester/backtest_report.h"
#include "formula_tester/backtest_result_dialog.h"
#include "formula_tester/saved_backtest.h"
#include "tester_test_support.h"
#include "ui/commctrl.h"
#include "ui/common_dialogs.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

// Collects the report as text with the colour of every piece.
class TextSink : public ReportSink {
  public:
    // The tests write several reports into one sink and then look at fixed line numbers, which
    // works because the writer clears the sink before it starts.
    void Clear() override { pieces.clear(); }
    void AppendText(const std::string& text, ui::COLORREF colour) override { pieces.push_back({text, colour}); }
    std::string Text() const {
        std::string all;
        for (const auto& p : pieces) all += p.first;
        return all;
    }
    // Joins the pieces first, because a line can consist of several pieces in different colours.
    // Text after the last line break is dropped: "a\r\nb" gives just "a".
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::string all = Text();
        size_t start = 0;
        for (size_t at; (at = all.find("\r\n", start)) != std::string::npos; start = at + 2)
            lines.push_back(all.substr(start, at - start));
        return lines;
    }
    // Looks for the text inside single pieces, so a text split over two pieces is not found. The
    // first matching piece decides when the text occurs more than once.
    ui::COLORREF ColourOf(const std::string& text) const {
        for (const auto& p : pieces)
            if (p.first.find(text) != std::string::npos) return p.second;
        // A colour that no test expects, so a missing text fails the comparison.
        return 0x123456;
    }
    std::vector<std::pair<std::string, ui::COLORREF>> pieces;
};

class ReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tester_test::ResetSharedTables();
        // The backtest values are shared by the whole process. They are kept here and put back in
        // TearDown, so the dates set below stay within the test.
        saved_ = GetBacktestValues();
        GetBacktestValues().beginDate = 20050104;
        GetBacktestValues().endDate = 20081231;
        engine_ = std::make_unique<CExchCalcMain>();
        engine_->SetHost(&host_);
        system_ = tester_test::AddFormula(4, "MACROSS", "ENTERLONG:CROSS(MA(C,S),MA(C,L));EXITLONG:CROSS(MA(C,L),MA(C,S));",
                                          {{"S", 1, 100, 5, 1}, {"L", 1, 100, 10, 1}});
        engine_->SetFormula(system_);
        TExchModel model;
        model.instruments = {&au_};
        engine_->SetHead(&model);
    }
    void TearDown() override {
        // The engine goes first, while the host and the instrument it was given pointers to still
        // exist.
        engine_.reset();
        GetBacktestValues() = saved_;
    }
    // A finished run with the given instruments' records (net profit rates).
    void FakeRun(const std::vector<double>& rates) {
        // Clears earlier runs, so a second call within one test replaces the first one's records.
        engine_->ClearData();
        engine_->ResetRunValues();
        // The run gets the index -1, under which FindRun, FindSummary and FindFlows are asked for
        // it later.
        TExchCaclResult* run = engine_->CreateRunEntry(-1, nullptr, nullptr);
        for (size_t i = 0; i < rates.size(); ++i) {
            auto r = std::make_unique<TCaclOneStockResult>();
            r->key = CodeInfo(0x6101, ("AU" + std::to_string(i)).c_str());
            r->netProfitRate = rates[i];
            // Fits the default capital of 100000: a rate of 10 percent gives 10000, the amount the
            // hover test searches for.
            r->netProfit = rates[i] * 1000;
            r->trades = 4;
            r->winningTrades = 3;
            r->losingTrades = 1;
            r->winRate = 75;
            r->buySignals = 6;
            run->summary->list.push_back(std::move(r));
            auto flow = std::make_unique<TDealFlowStock>();
            // The record has been moved into the list by now, so its key is read from there; r is
            // null.
            flow->key = run->summary->list.back()->key;
            flow->text = flow->key.GetCode();
            for (int d = 0; d < 2; ++d) {
                auto item = std::make_unique<TDealFlowItem>();
                item->kind = d == 0 ? kDealBuy : kExitProfitTarget;
                // The deals of different instruments interleave. Instrument 0 deals on the 10th
                // and 15th, instrument 1 on the 12th and 17th, instrument 2 on the 14th and 19th,
                // so a list in date order differs from the stored order.
                item->date = 20050110 + int(i) * 2 + d * 5;
                item->price = 10;
                item->shares = 500;
                item->profit = d == 0 ? 0 : 123.45;
                flow->items.push_back(std::move(item));
            }
            run->flows.push_back(std::move(flow));
        }
        // Comes after the records are in the list, since it derives the totals from them: the
        // rates 10, 20 and 30 become a net profit rate of 20.
        run->summary->Finish(true);
    }

    tester_test::ProgramFolder folder_;
    tester_test::FixtureHost host_;
    StockUserInfo au_ = tester_test::MakeStock(0x6101, "AU9999", "黄金9999");
    BacktestValues saved_;
    std::unique_ptr<CExchCalcMain> engine_;
    CExpression* system_ = nullptr;
};

// Checks the settings report line by line for a plain run, then by single phrases for an
// optimisation over several instruments. Figures not set here, such as 20 periods and 10 percent
// profit, are the defaults of the sell section.
TEST_F(ReportTest, SettingsText) {
    TExchSell sell;
    sell.profitTargetOn = sell.lossStopOn = sell.fallBackOn = sell.sidewaysOn = 1;
    sell.lossPercent = 4.5f;  // decimals are kept and shown
    engine_->SetHead(&sell);
    TextSink sink;
    ASSERT_EQ(WriteSettingsText(sink, engine_.get(), 0, -1, nullptr), 1);
    const std::vector<std::string> lines = sink.Lines();
    // Ends the test here if lines are missing, before the indexes below run past the end.
    ASSERT_GE(lines.size(), 13u);
    EXPECT_EQ(lines[0], "                           系统测试设定");
    EXPECT_EQ(lines[1], "测试方法：交易系统-MACROSS(5,10)");
    EXPECT_EQ(lines[2], "测试时间：20050104-20081231\t\t计强制平仓");
    EXPECT_EQ(lines[3], "测试周期：日线");
    EXPECT_EQ(lines[4], "测试股票：黄金9999\t\t初始投入：100000.00元");
    EXPECT_EQ(lines[5], "买入条件：交易系统-MACROSS(5,10) 公式定义的买入条件");
    EXPECT_EQ(lines[6], "\t  当条件满足时：在本周期按照收盘价使用全部资金买入");
    EXPECT_EQ(lines[7], "\t出现连续信号时：不再买入");
    EXPECT_EQ(lines[8], "卖出条件：公式中定义的卖出条件");
    EXPECT_EQ(lines[9], "平仓条件：(按照收盘价平仓)");
    // Five rules, two to a line: three lines, the last with one text.
    EXPECT_EQ(lines[10], "\t" + base::Format("%-30s%-s", "买入20周期平仓", "利润达到10%止赢"));
    EXPECT_EQ(lines[11], "\t" + base::Format("%-30s%-s", "亏损达到4.5%止损", "10周期内回落亏损达到4%平仓"));
    EXPECT_EQ(lines[12], "\t" + base::Format("%-30s", "20周期内横盘，振幅低于4%平仓"));
    EXPECT_EQ(sink.ColourOf("测试方法："), kReportBlack);
    // The method line is written in pieces: the label in black and the parameters in blue.
    EXPECT_EQ(sink.ColourOf("(5,10)"), kReportBlue);

    // The optimised method line marks the selected parameters; the ranges are listed in red.
    TExchOptimize o;
    // With false the full limits are taken and nothing is selected. Selecting L alone, 1 to 100 by
    // 1, gives the 100 runs named in the text, and L appears as "-" in the method line while S
    // keeps its 5.
    o.InitFromFormula(system_, false);
    o.Select(1, true);
    engine_->SetHead(&o);
    TExchModel model;
    model.singleInstrument = 0;
    model.buyAll = 0;
    // The same instrument twice is enough here, because the report counts entries.
    model.instruments = {&au_, &au_};
    // The engine keeps one section per kind: setting the model does not displace the ranges set
    // just before, and the text below shows both.
    engine_->SetHead(&model);
    ASSERT_EQ(WriteSettingsText(sink, engine_.get(), 1, -1, nullptr), 1);
    const std::string text = sink.Text();
    EXPECT_NE(text.find("测试方法：交易系统-MACROSS(5,-)"), std::string::npos);
    EXPECT_NE(text.find("测试股票：共2支\t\t"), std::string::npos);
    EXPECT_NE(text.find("采用全市场模型测试\r\n"), std::string::npos);
    EXPECT_NE(text.find("最大单次买入股票数：10支"), std::string::npos);
    EXPECT_NE(text.find("系统将对以下参数进行优化:( 优化次数100)"), std::string::npos);
    EXPECT_NE(text.find(" L：范围( 1.00--100.00 )，步长：1.00"), std::string::npos);
    EXPECT_EQ(sink.ColourOf("系统将对以下参数进行优化"), kReportRed);
    // Without an engine the answer is -1, against 1 for a written report.
    EXPECT_EQ(WriteSettingsText(sink, nullptr, 0, -1, nullptr), -1);
}

TEST_F(ReportTest, BuyConditionTexts) {
    CExpression* line = tester_test::AddFormula(1, "KDJ", "K:C;D:C;");
    engine_->SetFormula(line);
    TExchBuy buy;
    buy.lineName = "K";
    struct Case {
        uint8_t op;
        const char* tail;
    } cases[] = {{kBuyAbove, "指标线:K大于20"}, {kBuyBetween, "指标线:K介于"},
                 {kBuyStayThenUp, "指标线:K维持20周期后上穿80"}, {kBuyCrossDown, "指标线:K下破20"}};
    for (const Case& c : cases) {
        // The meaning of the operands depends on the operator. Above and cross-down use the first
        // one as the level; stay-then-up uses the first as a number of periods and the second as
        // the level.
        buy.condition = {c.op, "20", "80"};
        engine_->SetHead(&buy);
        EXPECT_EQ(GetBuyConditionText(*engine_), std::string("技术指标-KDJ") + c.tail);
    }
    buy.condition.op = kBuyCondition;
    // The changed section is handed to the engine again before its text is asked for.
    engine_->SetHead(&buy);
    EXPECT_EQ(GetBuyConditionText(*engine_), "公式中定义的买入条件");
    EXPECT_EQ(GetSellConditionText(*engine_), "无卖出条件");
}

TEST_F(ReportTest, SummaryAndDetails) {
    // One instrument with 6 buy signals and 3 winning trades out of 4. Over 2008 - 2005 = 3 years
    // that is 2.00 signals a year, and the winning share is 75.00 percent.
    FakeRun({10});
    TextSink sink;
    ASSERT_EQ(WriteResultText(sink, engine_.get(), 0, -1, true), 1);
    std::vector<std::string> lines = sink.Lines();
    EXPECT_EQ(lines[1], base::Format("%18s%-18s", "测试股票:", "AU0"));
    // Signals per year: 2005 to 2008 is 3 years.
    EXPECT_NE(sink.Text().find(base::Format("%-18s", "2.00次")), std::string::npos);
    EXPECT_NE(sink.Text().find("  (占75.00%)"), std::string::npos);
    FakeRun(std::vector<double>(12, 5.0));
    // The third argument picks the instrument by index from 0, and -1 stands for all together. The
    // last argument chooses between the summary (true) and the details (false).
    ASSERT_EQ(WriteResultText(sink, engine_.get(), -1, -1, true), 1);
    EXPECT_EQ(sink.Lines()[1], base::Format("%18s%-18s", "测试股票:", "共12支"));
    ASSERT_EQ(WriteResultText(sink, engine_.get(), 3, -1, false), 1);
    const std::string text = sink.Text();
    EXPECT_NE(text.find("系统测试详细结果"), std::string::npos);
    EXPECT_NE(text.find(base::Format("%18s%-18s", "盈利/亏损交易次数:", "3/1")), std::string::npos);
    EXPECT_NE(text.find("买入信号统计"), std::string::npos);
    // An unknown run gives -1, as a missing engine does for the settings text.
    EXPECT_EQ(WriteResultText(sink, engine_.get(), 0, 99, true), -1);  // no such run
}

// The label is found by going left from the column to a space or a slash, and right to the colon.
// From the part before the slash the search runs over it and gives the whole label; from the part
// behind it, the left side stops at the slash and gives just the second half.
TEST(ReportLabelTest, LabelsAroundAColumn) {
    const std::string line = "           净利润:10.00元        盈利/亏损交易次数:3/1";
    // This is a byte offset into the middle of a label, so the search to the left has something to
    // find.
    const size_t at = line.find("利润");
    EXPECT_EQ(ReportLabelAt(line, at), "净利润");
    EXPECT_EQ(ReportLabelAt(line, line.find("盈利")), "盈利/亏损交易次数");
    EXPECT_EQ(ReportLabelAt(line, line.find("亏损")), "亏损交易次数");
    // Column 2 lies in the leading spaces; the next check lies past the end of the line. Both give
    // an empty label.
    EXPECT_EQ(ReportLabelAt(line, 2), "");
    EXPECT_EQ(ReportLabelAt(line, line.size() + 4), "");
}

class ResultDialogTest : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        ASSERT_TRUE(parent_.CreateMessageOnly());
    }
    void TearDown() override {
        // The window goes before the engine it is attached to, which the base TearDown destroys. A
        // test that failed before opening it leaves null here, and deleting null does nothing.
        delete dialog_;
        // The save test's hook refers to that test's local variables, so it must not stay set for
        // a later test.
        ui::test::SetCommonDialogHook(nullptr);
        parent_.DestroyWindow();
        // Handles messages still queued after the windows are gone, before the rest of the fixture
        // is taken down.
        ui::test::PumpUntilIdle(100);
        ReportTest::TearDown();
    }
    // Attaches the window to the engine before a run is shown. A failed ASSERT here leaves this
    // helper alone, not the test that called it.
    void Open(int64_t run) {
        dialog_ = new CDlgSingleExchCalcResult(nullptr, &dialog_);
        ASSERT_EQ(dialog_->Attach(engine_.get(), run), 0);
        dialog_->ShowRun(run);
        ui::test::PumpUntilIdle(100);
    }
    void Picture(const std::string& name) {
        ui::test::PumpUntilIdle(100);
        const ui::test::Image image = ui::test::RenderWindow(dialog_->GetSafeHwnd());
        std::set<ui::COLORREF> colours(image.pixels.begin(), image.pixels.end());
        // A window that painted nothing has very few colours; more than four is taken as a sign of
        // real content.
        EXPECT_GT(colours.size(), 4u) << name << " is blank";
        EXPECT_TRUE(ui::test::SavePng(image, std::string(FORMULA_TESTER_PICTURE_DIR "/") + name + ".png"));
    }
    // Gives a control's rectangle in the dialog's client coordinates, so it can be compared with
    // GetClientRect and with other controls.
    ui::Rect ClientOf(ui::Window& w) {
        ui::Rect r;
        w.GetWindowRect(&r);
        dialog_->ScreenToClient(&r);
        return r;
    }

    ui::Window parent_;
    CDlgSingleExchCalcResult* dialog_ = nullptr;
};

TEST_F(ResultDialogTest, OneInstrumentFillsTheWindowWithTheReport) {
    FakeRun({10});
    engine_->CreateRunEntry(-1, nullptr, nullptr);  // the shown run is not the last
    engine_->FindRun(-1)->runIndex = 7;
    Open(0);
    EXPECT_EQ(dialog_->GetWindowText(), "交易系统-MACROSS(5,10)-评测结果");
    // With one instrument there is nothing to choose from: the list stays hidden and the report
    // reaches down to the lower margin of 5.
    EXPECT_FALSE(dialog_->InstrumentList().IsWindowVisible());
    ui::Rect client;
    dialog_->GetClientRect(&client);
    EXPECT_EQ(ClientOf(dialog_->ResultView()).bottom, client.bottom - 5);
    EXPECT_EQ(ClientOf(dialog_->ResultView()).right, client.right - 6);
    Picture("result_summary");
    dialog_->SelectPage(CDlgSingleExchCalcResult::kPageDetails);
    Picture("result_details");
    dialog_->SelectPage(CDlgSingleExchCalcResult::kPageSettings);
    Picture("result_settings");
    dialog_->SelectPage(CDlgSingleExchCalcResult::kPageNotice);
    Picture("result_notice");
    // The deals page swaps the controls: the deal list takes the place of the report text. The two
    // rows are the purchase and the exit from FakeRun.
    dialog_->SelectPage(CDlgSingleExchCalcResult::kPageDeals);
    EXPECT_TRUE(dialog_->DealList().IsWindowVisible());
    EXPECT_FALSE(dialog_->ResultView().IsWindowVisible());
    EXPECT_EQ(dialog_->DealList().GetItemCount(), 2);
    Picture("result_deals");
}

TEST_F(ResultDialogTest, InstrumentRowsPickTheReportedInstrument) {
    FakeRun({10, 20, 30});
    TExchModel model;
    // The model gets as many entries as there are faked records, so the window treats the run as
    // one over several instruments.
    model.instruments = {&au_, &au_, &au_};
    engine_->SetHead(&model);
    Open(0);
    ASSERT_TRUE(dialog_->InstrumentList().IsWindowVisible());
    // Three instruments and the row for the whole market above them. That row shows the average
    // rate, (10 + 20 + 30) / 3 = 20.
    EXPECT_EQ(dialog_->InstrumentList().GetItemCount(), 4);
    EXPECT_EQ(dialog_->InstrumentList().GetItemText(0, 0), "全市场");
    EXPECT_EQ(dialog_->InstrumentList().GetItemText(0, 1), "20.00%");
    ui::Rect client;
    dialog_->GetClientRect(&client);
    const ui::Rect list = ClientOf(dialog_->InstrumentList());
    EXPECT_EQ(list.bottom, client.bottom - 5);
    // The report ends 5 above the list, and the list ends 5 above the lower edge, so the two do
    // not overlap.
    EXPECT_EQ(ClientOf(dialog_->ResultView()).bottom, list.top - 5);
    EXPECT_NE(dialog_->ResultView().GetWindowText().find("共3支"), std::string::npos);
    // Row 0 is the whole market, so row 2 is the record with index 1, named AU1.
    dialog_->SelectInstrumentRow(2);  // the second instrument
    EXPECT_NE(dialog_->ResultView().GetWindowText().find("AU1"), std::string::npos);
    Picture("result_instruments");
    dialog_->SelectPage(CDlgSingleExchCalcResult::kPageDeals);
    EXPECT_EQ(dialog_->DealList().GetItemCount(), 2);
    dialog_->SelectInstrumentRow(0);
    ASSERT_EQ(dialog_->DealList().GetItemCount(), 6);  // all, in date order
    EXPECT_EQ(dialog_->DealList().GetItemText(0, 0), "20050110");
    EXPECT_EQ(dialog_->DealList().GetItemText(1, 0), "20050112");
    // The last row is the exit of the third instrument on the 19th. Column 2 holds the kind of
    // deal and column 5 its profit.
    EXPECT_EQ(dialog_->DealList().GetItemText(5, 2), "止赢");
    EXPECT_EQ(dialog_->DealList().GetItemText(5, 5), "123.45");

    // Closing hides; showing another run reuses the window.
    CDlgSingleExchCalcResult* same = dialog_;
    // The close button must not destroy the window, because dialog_ is used again right after it.
    dialog_->SendMessage(ui::WM_COMMAND, CDlgSingleExchCalcResult::kIdClose);
    EXPECT_FALSE(dialog_->IsWindowVisible());
    dialog_->ShowRun(0);
    EXPECT_TRUE(dialog_->IsWindowVisible());
    EXPECT_EQ(dialog_, same);
}

TEST_F(ResultDialogTest, HoveringALabelShowsItsTip) {
    // Written before the window is opened, so the tips are there whenever it reads them. The key
    // is the label without its colon.
    ASSERT_TRUE(base::AtomicReplaceFile(folder_.setting + "EXCHTIP.INI",
                                        "[设置]\r\n净利润=盈利交易与亏损交易的合计\r\n"));
    FakeRun({10});
    Open(0);
    dialog_->SelectPage(CDlgSingleExchCalcResult::kPageDetails);
    CRichEditCtrlResult& view = dialog_->ResultView();
    // A point inside the second character of a piece of the text.
    auto pointOf = [&](const std::string& piece) {
        ui::FINDTEXTEX find;
        // The range 0 to -1 searches the whole text.
        find.chrg = {0, -1};
        find.lpstrText = piece.c_str();
        const long at = view.FindText(ui::FR_DOWN, &find);
        EXPECT_GE(at, 0) << piece;
        // The position is the upper left corner of a character; the small shift moves the point
        // off the edge and into it.
        ui::Point p = view.PosFromChar(at + 1);
        p.x += 2;
        p.y += 4;
        return p;
    };
    const auto [label, tip] = view.TipAt(pointOf("净利润:"));
    EXPECT_EQ(label, "净利润");
    EXPECT_EQ(tip, "盈利交易与亏损交易的合计");
    EXPECT_TRUE(view.TipAt(pointOf("10000.00元")).first.empty());  // a value is not a key
}

TEST_F(ResultDialogTest, SavedBacktestRoundTrip) {
    FakeRun({10, 20});
    const std::string path = folder_.win + "test.exh";
    // Answers the save dialog in place of a user: checks what was asked, supplies the path and
    // returns true for a confirmed choice.
    ui::test::SetCommonDialogHook([&](ui::test::CommonDialogCall& call) {
        EXPECT_EQ(call.kind, ui::test::CommonDialogCall::Kind::Save);
        EXPECT_EQ(call.defExt, "exh");
        call.paths = {path};
        return true;
    });
    Open(0);
    dialog_->SendMessage(ui::WM_COMMAND, CDlgSingleExchCalcResult::kIdSave);
    ASSERT_TRUE(base::PathExists(path));

    CExchCalcMain back;
    // The formula table is passed in because the file's formula has to be found again among the
    // loaded ones; the next check expects the very same object.
    ASSERT_TRUE(ReadBacktestFile(&back, path, tester_test::Formulas()));
    EXPECT_EQ(back.GetExp().formula, system_);
    ASSERT_NE(back.FindSummary(-1), nullptr);
    EXPECT_EQ(back.FindSummary(-1)->list.size(), 2u);
    // The average of 10 and 20, compared with a tolerance because it is a computed floating-point
    // value.
    EXPECT_NEAR(back.FindSummary(-1)->netProfitRate, 15, 1e-9);
    ASSERT_EQ(back.FindFlows(-1)->size(), 2u);
    EXPECT_EQ((*back.FindFlows(-1))[1]->items[1]->profit, 123.45);

    // Before any run the file is written empty.
    engine_->ClearData();
    // The path still holds the file saved above, so finding no bytes shows that it was
    // overwritten. An empty file counts as success, with the result 1.
    EXPECT_EQ(WriteBacktestFile(engine_.get(), path), 1);
    EXPECT_TRUE(tester_test::ReadBytes(path).empty());
}

}  // namespace
