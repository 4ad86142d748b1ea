/*
 * Exports the bars a chart shows to a text file, reads the file back and compares it with the
 * region's own figure and record. Two small splitters cut the text into lines and tab-separated
 * cells, and the fixture gathers message box texts, so a success must stay silent and a failure
 * must be reported. Each test makes its local exchange the view's frame before exporting and takes
 * it away at the end.
 */
#include <gtest/gtest.h>

#include "base/file.h"
#include "common/market_rules.h"
#include "figures/tech_kline.h"
#include "tech_region_fixture.h"
#include "ui/message_box.h"

namespace {

using regions_test::SimulatedExchange;
using tech_test::TechRegionTest;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    // Text after the last break counts only when there is some: "a\r\nb\r\n" gives two lines, not
    // three, so a closing break leaves the row count alone.
    if (at < text.size()) lines.push_back(text.substr(at));
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t at = 0;
    for (size_t end; (end = line.find('\t', at)) != std::string::npos; at = end + 1)
        fields.push_back(line.substr(at, end - at));
    // The last cell is kept even when empty, so "a\t" gives two cells and a row can be compared
    // with the heads by size.
    fields.push_back(line.substr(at));
    return fields;
}

class TechExportTest : public TechRegionTest {
  protected:
    void SetUp() override {
        TechRegionTest::SetUp();
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes.push_back(call.text);
            return 1;
        });
    }
    void TearDown() override {
        // The hook holds this fixture's address, so it must go before the fixture does.
        ui::test::SetMessageBoxHook(nullptr);
        TechRegionTest::TearDown();
    }
    std::vector<std::string> boxes;
};

TEST_F(TechExportTest, BarsShownWithEveryIndicatorByMode) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    view_.SetFrame(&exchange);
    const std::string path = native_ + "/kline.txt";
    ASSERT_EQ(region->ExportToFile(path.c_str(), 1, 0), 1);
    std::string text;
    ASSERT_TRUE(base::ReadWholeFile(path, &text));
    const std::vector<std::string> lines = Lines(text);
    const CDrawTechKLine* main = region->FindFigure(kMainPaneId);
    const int first = main->GetFirstVisible(), end = main->GetVisibleEnd();
    ASSERT_GT(end - first, 10);
    // Two head lines, then one row for each bar; the visible end is exclusive, so bars 100 to 159
    // (end 160) make 62 lines.
    ASSERT_EQ(lines.size(), size_t(2 + end - first));
    EXPECT_EQ(lines[0], "股票名:" + region->GetStock()->GetName() + "\t股票代码:AU9999");
    // Heads: the bar columns, then the output lines of KLINE, VOL, MACD and MA in figure order.
    const std::vector<std::string> heads = Fields(lines[1]);
    EXPECT_EQ(std::vector<std::string>(heads.begin(), heads.begin() + 7),
              (std::vector<std::string>{"日期", "开盘价", "最高价", "最低价", "收盘价", "成交量",
                                        "成交额"}));
    EXPECT_NE(lines[1].find("MACD.DIF\tMACD.DEA\tMACD.MACD\t"), std::string::npos);
    EXPECT_NE(lines[1].find("MA.MAN1\t"), std::string::npos);
    // The first row is the first bar shown, in the price unit of the instrument.
    const StockDay& bar = region->GetRecord(0)->working[size_t(first)];
    const std::vector<std::string> row = Fields(lines[2]);
    // Prices are stored scaled by the unit: with 100, a close of 12345 is written as 123.450.
    const int unit = GetStockPriceUnit(&region->GetStock()->codeInfo);
    char close[32], amount[32];
    std::snprintf(close, sizeof close, "%.3f", double(bar.close) / unit);
    std::snprintf(amount, sizeof amount, "%.3f", bar.amount / 10000.0);
    EXPECT_EQ(row[0], std::to_string(bar.date));
    EXPECT_EQ(row[4], close);
    EXPECT_EQ(row[5], std::to_string(bar.volume));
    EXPECT_EQ(row[6], amount);
    EXPECT_EQ(row.size(), heads.size());

    // Mode 0: two tabs between the columns after the date.
    ASSERT_EQ(region->ExportToFile(path.c_str(), 0, 0), 1);
    // The path is the one mode 1 wrote, so an export that appended would still show the single-tab
    // row here.
    ASSERT_TRUE(base::ReadWholeFile(path, &text));
    const std::vector<std::string> wide = Fields(Lines(text)[2]);
    EXPECT_EQ(wide[0], std::to_string(bar.date));
    EXPECT_EQ(wide[1], row[1]);
    EXPECT_EQ(wide[2], "");
    EXPECT_TRUE(boxes.empty());
    view_.SetFrame(nullptr);
}

TEST_F(TechExportTest, FailedWritesAreReported) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    view_.SetFrame(&exchange);
    // A folder that is a file: the export fails and says so.
    const std::string notFolder = native_ + "/plain";
    ASSERT_TRUE(base::AtomicReplaceFile(notFolder, "x"));
    const std::string path = notFolder + "/kline.txt";
    EXPECT_EQ(region->ExportToFile(path.c_str(), 1, 0), -1);
    EXPECT_EQ(boxes, std::vector<std::string>{"保存失败"});
    EXPECT_FALSE(base::File::Exists(path));
    // Without an instrument nothing is written either.
    CCutTechAnalysis empty;
    // The folder itself can be written to, so this failure comes from the empty region; the count
    // of two is one box from each export.
    EXPECT_EQ(empty.ExportToFile((native_ + "/none.txt").c_str(), 1, 0), -1);
    EXPECT_EQ(boxes.size(), 2u);
    view_.SetFrame(nullptr);
}

}  // namespace
