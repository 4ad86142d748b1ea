#include "pages/page_print.h"

#include "common/ui/print_preview_window.h"
#include "pages_fixture.h"
#include "ui/dc.h"

namespace pagestest {
namespace {

using PagePrintTest = PagesTest;

bool Logged(const ui::RecordingDC& dc, const std::string& text) {
    for (const std::string& call : dc.Calls())
        if (call.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(PagePrintTest, OneSheetWithTitleCellsAndPageNumber) {
    ui::RecordingDC printer(1000, 1400, 10, 20, 16);
    const PrintMetrics m = MeasurePrintMetrics(printer, ui::Rect(0, 0, 920, 1300), 600, 840);
    EXPECT_EQ(m.averageCharWidth, 10);
    EXPECT_EQ(m.charHeight, 20);
    EXPECT_EQ(m.logicalWidth, 1000);
    EXPECT_EQ(m.logicalHeight, 1400);

    CViewCutPage* page = TopPage();
    ASSERT_TRUE(page->SplitPage(SplitKind::kColumns));
    StockSourceItem chart;
    chart.word = 105;
    ASSERT_TRUE(page->GetSecondPane()->ShowChart(4, chart,
                                                 std::make_unique<TestRegion>("日K线打印", 6)));
    std::tm t{};
    t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 27, t.tm_hour = 9, t.tm_min = 30, t.tm_sec = 5;
    t.tm_isdst = -1;
    const std::time_t now = std::mktime(&t);
    GetPrintOffsets()->strTitle.clear();
    PrintCutPage(*page, printer, ui::Rect(0, 0, 920, 1300), 600, 840, "我的分析", now);
    EXPECT_TRUE(Logged(printer, "我的分析"));
    EXPECT_TRUE(Logged(printer, "日K线打印"));  // the chart cell drew itself on the sheet
    EXPECT_TRUE(Logged(printer, "第 1 页,共 1 页"));
    EXPECT_TRUE(Logged(printer, "2026/12/27-09:30:05"));

    // The user's own print title replaces the page's.
    printer.ClearCalls();
    GetPrintOffsets()->strTitle = "自定标题";
    PrintCutPage(*page, printer, ui::Rect(0, 0, 920, 1300), 600, 840, "我的分析", now);
    EXPECT_TRUE(Logged(printer, "自定标题"));
    EXPECT_FALSE(Logged(printer, "我的分析"));
    GetPrintOffsets()->strTitle.clear();
}

}  // namespace
}  // namespace pagestest
