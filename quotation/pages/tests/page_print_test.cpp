#include "pages/page_print.h"

#include "common/ui/print_preview_window.h"
#include "pages/page_views.h"
#include "pages_fixture.h"
#include "ui/dc.h"
#include "ui/frame.h"
#include "ui/print_dc.h"
#include "ui/print_preview.h"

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
    ASSERT_TRUE(
        page->GetSecondPane()->ShowChart(4, chart, std::make_unique<TestRegion>("日K线打印", 6)));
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

namespace pagestest {
namespace {

TEST_F(PagePrintTest, ASecondPreviewShowsTheOpenOneAndClosingForgetsIt) {
    const ui::PageSetup saved = ui::GetPageSetup();
    ui::PageSetup setup;
    setup.outputFile = native_ + "/preview.pdf";
    ui::SetPageSetup(setup);
    auto* view = new CViewReport;  // a page view of its own, in the host: the quote table
    ui::Rect rect;
    Host()->GetClientRect(&rect);
    ASSERT_TRUE(
        view->Create(nullptr, nullptr, ui::WS_CHILD | ui::WS_VISIBLE, rect, Host(), 0xE901));
    view->OnInitialUpdate();  // the new report page's table
    view->OnFilePrintPreview();
    ui::Window* first = view->GetPreviewWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(ui::GetFramePreview(static_cast<ui::FrameWnd*>(first)));
    const ui::HWND firstHwnd = first->m_hWnd;
    ui::GetFramePreview(static_cast<ui::FrameWnd*>(first))
        ->SendMessage(ui::WM_COMMAND, ui::AFX_ID_PREVIEW_ZOOMIN, 0);
    ui::test::PumpUntilIdle(300);
    EXPECT_TRUE(ui::test::SavePng(ui::test::RenderWindow(firstHwnd), PicturePath("print_preview")));
    view->OnFilePrintPreview();
    EXPECT_EQ(view->GetPreviewWindow()->m_hWnd, firstHwnd);
    // The preview's Close ends it, and its frame with it.
    auto close = [&] {
        auto* frame = static_cast<ui::FrameWnd*>(view->GetPreviewWindow());
        ui::GetFramePreview(frame)->SendMessage(ui::WM_COMMAND, ui::AFX_ID_PREVIEW_CLOSE, 0);
        ui::test::PumpUntilIdle(300);
    };
    close();
    EXPECT_EQ(view->GetPreviewWindow(), nullptr);
    view->OnFilePrintPreview();
    ASSERT_NE(view->GetPreviewWindow(), nullptr);
    close();
    view->DestroyWindow();
    ui::SetPageSetup(saved);
}

}  // namespace
}  // namespace pagestest
