// Indicator data on the clipboard: the texts, a failing clipboard, and the cells written empty.
#include <gtest/gtest.h>

#include "base/text.h"
#include "chart/text_format.h"
#include "figures/analysis_object.h"
#include "figures_test_env.h"
#include "kline_page.h"

namespace figures_test {
namespace {

// Plays the clipboard for the exports: each step answers the flag a test sets, and what arrives is
// kept for checking. SetText stores the text even when it answers failure, so a failure test has
// to look at the export's result and not at text. Nothing here clears text, closes or messages, so
// they carry over from one export to the next within a test.
class RecordingTarget : public ExportTarget {
  public:
    bool Open() override { return openOk; }
    bool Empty() override { return emptyOk; }
    bool SetText(const std::string& gbk) override {
        text = gbk;
        return setOk;
    }
    void Close() override { ++closes; }
    void ShowMessage(const std::string& gbk) override { messages.push_back(gbk); }
    bool openOk = true, emptyOk = true, setOk = true;
    int closes = 0;
    std::string text;
    std::vector<std::string> messages;
};

class IndicatorExportTest : public FiguresTest {
  protected:
    void SetUp() override {
        FiguresTest::SetUp();
        // The export code gets the address of a fixture member, so it must be withdrawn before the
        // fixture goes.
        SetExportTarget(&target_);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the target goes first, then the base fixture.
        SetExportTarget(nullptr);
        FiguresTest::TearDown();
    }
    RecordingTarget target_;
};

TEST_F(IndicatorExportTest, AFailingClipboardAnswersFailure) {
    AddMacd();
    KLinePage page(600, 300, {{"MACD", 0}});
    page.SetBars(GoldBars(50));
    CTechAnalysisObj* macd = page.Pane(0)->GetAnalysisObj();
    // The three steps fail one after the other in the order an export takes them. The close count
    // is not reset in between, so the 1 expected after the second case also shows that a failed
    // Open is not followed by a Close.
    target_.openOk = false;
    EXPECT_EQ(macd->ExportDataText(kCommandCopyData, nullptr), 0);
    target_.openOk = true;
    target_.emptyOk = false;
    EXPECT_EQ(macd->ExportDataText(kCommandCopyData, nullptr), 0);
    EXPECT_EQ(target_.closes, 1);  // opened, then closed again
    target_.emptyOk = true;
    target_.setOk = false;
    EXPECT_EQ(macd->ExportDataText(kCommandCopyData, nullptr), 0);
    // The message that the data was copied must not appear after any of the three failures.
    EXPECT_TRUE(target_.messages.empty());
}

TEST_F(IndicatorExportTest, AllRecordsOfAnIndicator) {
    AddMacd();
    KLinePage page(600, 300, {{"MACD", 0}});
    const std::vector<StockDay> bars = GoldBars(50);
    page.SetBars(bars);
    CTechAnalysisObj* macd = page.Pane(0)->GetAnalysisObj();
    ASSERT_EQ(macd->ExportDataText(kCommandCopyData, nullptr), 1);
    EXPECT_EQ(target_.messages, std::vector<std::string>{"数据已复制到剪贴板上！"});
    const std::string& t = target_.text;
    EXPECT_EQ(t.substr(0, t.find("\r\n")), " 时  间  \tDIF\tDEA\tMACD\t");
    // The visible maximum is a value like any other: every line cell of the last row is there.
    const size_t last = t.rfind(std::to_string(bars.back().date) + "\t");
    // Without a match the substr below would start at npos and throw instead of failing the test.
    ASSERT_NE(last, std::string::npos);
    const std::string row = t.substr(last, t.find("\r\n", last) - last);
    // Each cell ends in a tab, the last one too: date, DIF, DEA and MACD make four. Two tabs in a
    // row would mean an empty cell.
    EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 4);
    EXPECT_EQ(row.find("\t\t"), std::string::npos);
    EXPECT_EQ(macd->GetLineNamesText(","), "MACD.DIF,MACD.DEA,MACD.MACD,");
}

TEST_F(IndicatorExportTest, PriceChartCopiesTheStoredIntegers) {
    KLinePage page(600, 300, {{"KLINE", 0}});
    const std::vector<StockDay> bars = GoldBars(3);
    page.SetBars(bars);
    ASSERT_EQ(page.Pane(0)->GetAnalysisObj()->ExportDataText(kCommandCopyData, nullptr), 1);
    const StockDay& b = bars[1];
    // The row is built from the record's integer fields as they are, with no price unit or
    // decimals applied, unlike the selected range copied further down.
    const std::string expected = std::to_string(b.date) + "\t" + std::to_string(b.open) + "\t" +
                                 std::to_string(b.high) + "\t" + std::to_string(b.low) + "\t" +
                                 std::to_string(b.close) + "\t" + std::to_string(b.volume) + "\t" +
                                 std::to_string(b.amount) + "\t\r\n";
    EXPECT_NE(target_.text.find(expected), std::string::npos);
    EXPECT_EQ(target_.text.substr(0, target_.text.find("\r\n")),
              " 时  间  \t开盘价\t最高价\t最低价\t收盘价\t成交量\t成交额\t");
}

TEST_F(IndicatorExportTest, SelectedRangeIsCutAtTheVisibleEnd) {
    KLinePage page(600, 300, {{"KLINE", 0}});
    const std::vector<StockDay> bars = GoldBars(40);
    page.SetBars(bars);
    CDrawTechKLine* pane = page.Pane(0);
    CTechAnalysisObj* price = pane->GetAnalysisObj();
    // With first at 0 no records are selected, and the copy answers 0.
    pane->GetZoomBlock().first = 0;
    EXPECT_EQ(price->CopyToClipboard(pane), 0);
    // Ten records ending beyond the last one: cut at the visible end.
    pane->GetZoomBlock().first = 10;
    // The 40 bars have the indexes 0 to 39, so an end of 45 has to be cut back; the message must
    // then name the date of the last bar.
    pane->GetZoomBlock().second = 45;
    ASSERT_EQ(price->CopyToClipboard(pane), 1);
    ASSERT_EQ(target_.messages.size(), 1u);
    EXPECT_NE(target_.messages[0].find(std::to_string(bars.back().date)), std::string::npos);
    // Prices through the value text with its sign column.
    EXPECT_NE(target_.text.find(FormatValueText(bars.back().open, 0, 1000, 2, 0) + "\t"),
              std::string::npos);
}

TEST_F(IndicatorExportTest, RowTextWritesOnlyNoValueCellsEmpty) {
    AddFormula("R", "A:CLOSE;");
    KLinePage page(600, 300, {{"R", 0}});
    page.SetBars(GoldBars(20));
    CTechAnalysisObj* r = page.Pane(0)->GetAnalysisObj();
    // An index before the first record gives an empty text, without even the separators.
    EXPECT_EQ(r->GetRowText(-1, ";"), "");
    const std::string text = r->GetRowText(5, ";");
    EXPECT_EQ(text, base::Format("%-.3f;", r->GetLine(0)->cells[5].value()));
    // The cell held a number just before, so only the missing value can change the text. Its
    // separator stays, which keeps the later columns in place.
    r->GetLine(0)->cells[5] = kNoValueDouble;
    EXPECT_EQ(r->GetRowText(5, ";"), ";");
}

}  // namespace
}  // namespace figures_test
