/*
 * Prints quotation pages and checks what reaches the paper, in two ways. The text tests hand a
 * recording device to the print code and search its call log; the picture tests paint on a white
 * in-memory sheet and count pixels by brightness. Between them, one test drives a view's preview
 * window through opening, reopening and closing. The print title and the page setup are shared
 * state, so the tests that depend on them clear or save them first.
 */
#include "pages/page_print.h"

#include "chart/base_dc.h"
#include "chart/drawing_object.h"
#include "common/ui/print_preview_window.h"
#include "frame/child_frame.h"
#include "gold_market.h"
#include "pages/page_chart_opening.h"
#include "pages/page_objects.h"
#include "pages/page_views.h"
#include "pages/quote_page_view.h"
#include "pages_fixture.h"
#include "program_pages_fixture.h"
#include "ui/dc.h"
#include "ui/frame.h"
#include "ui/print_dc.h"
#include "ui/print_preview.h"

namespace pagestest {
namespace {

using PagePrintTest = PagesTest;

// Matches part of a logged call, so a text counts even when the call also holds coordinates or
// other words. The log grows until ClearCalls, so a hit may come from an earlier print.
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
    // The logical size is the device's own 1000 by 1400, not the 920 by 1300 rectangle or the 600
    // by 840 passed beside it.
    EXPECT_EQ(m.logicalWidth, 1000);
    EXPECT_EQ(m.logicalHeight, 1400);

    CViewCutPage* page = TopPage();
    ASSERT_TRUE(page->SplitPage(SplitKind::kColumns));
    StockSourceItem chart;
    chart.word = 105;
    ASSERT_TRUE(
        page->GetSecondPane()->ShowChart(4, chart, std::make_unique<TestRegion>("日K线打印", 6)));
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026. The -1 in
    // tm_isdst lets mktime settle daylight saving, which keeps the printed local time at 09:30:05.
    std::tm t{};
    t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 27, t.tm_hour = 9, t.tm_min = 30, t.tm_sec = 5;
    t.tm_isdst = -1;
    const std::time_t now = std::mktime(&t);
    // A title stored in the print offsets wins over the one passed to PrintCutPage, so it has to
    // be empty for the page's own title to show.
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
    // Meaningful only because the log was emptied after the first print, which had written this
    // very title.
    EXPECT_FALSE(Logged(printer, "我的分析"));
    GetPrintOffsets()->strTitle.clear();
}

}  // namespace
}  // namespace pagestest

namespace pagestest {
namespace {

TEST_F(PagePrintTest, ASecondPreviewShowsTheOpenOneAndClosingForgetsIt) {
    // The page setup is global: this copy goes back at the end, so that the output file set here
    // does not stay behind.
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
    // Kept to tell the same window from a new one: the second preview command must bring back this
    // handle.
    const ui::HWND firstHwnd = first->m_hWnd;
    // Sends the command a zoom button would send, then pumps so that the enlarged preview is
    // painted before its picture is taken.
    ui::GetFramePreview(static_cast<ui::FrameWnd*>(first))
        ->SendMessage(ui::WM_COMMAND, ui::AFX_ID_PREVIEW_ZOOMIN, 0);
    ui::test::PumpUntilIdle(300);
    EXPECT_TRUE(ui::test::SavePng(ui::test::RenderWindow(firstHwnd), PicturePath("print_preview")));
    view->OnFilePrintPreview();
    EXPECT_EQ(view->GetPreviewWindow()->m_hWnd, firstHwnd);
    // The preview's Close ends it, and its frame with it.
    auto close = [&] {
        // The frame is looked up on every call, because the preview opened after the first close
        // is a different window. Call it only while a preview is open: afterwards GetPreviewWindow
        // gives null.
        auto* frame = static_cast<ui::FrameWnd*>(view->GetPreviewWindow());
        ui::GetFramePreview(frame)->SendMessage(ui::WM_COMMAND, ui::AFX_ID_PREVIEW_CLOSE, 0);
        ui::test::PumpUntilIdle(300);
    };
    close();
    EXPECT_EQ(view->GetPreviewWindow(), nullptr);
    // Opening once more shows that the view really forgot the closed frame and does not try to
    // show a window that is gone.
    view->OnFilePrintPreview();
    ASSERT_NE(view->GetPreviewWindow(), nullptr);
    close();
    view->DestroyWindow();
    ui::SetPageSetup(saved);
}

}  // namespace
}  // namespace pagestest

namespace pagestest {
namespace {

constexpr int kSheetWidth = 800;
constexpr int kSheetHeight = 1100;

// A sheet as the printer gets it: a printing context over a white bitmap.
struct Sheet {
    // The bitmap has to be selected before the fill, since a new memory context has only a
    // one-pixel surface. The white fill makes every spot the print leaves alone count as bare
    // paper.
    Sheet() {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, kSheetWidth, kSheetHeight);
        old = dc.SelectObject(bitmap);
        dc.FillSolidRect(ui::Rect(0, 0, kSheetWidth, kSheetHeight), 0xFFFFFF);
        dc.SetPrinting(true);
    }
    // Members go in reverse order, the bitmap before the context, and GDI does not delete a bitmap
    // that is still selected. Putting the old one back first frees it.
    ~Sheet() { dc.SelectObject(old); }
    // Copies the sheet row by row, so pixel (x, y) sits at y * 800 + x. That is 880,000 single
    // reads, so take the image once and count on the copy.
    ui::test::Image Image() {
        ui::test::Image image;
        image.width = kSheetWidth;
        image.height = kSheetHeight;
        for (int y = 0; y < kSheetHeight; ++y)
            for (int x = 0; x < kSheetWidth; ++x) image.pixels.push_back(dc.GetPixel(x, y));
        return image;
    }
    ui::DC dc;
    ui::Bitmap bitmap;
    ui::HGDIOBJ old = 0;
};

// The counts overlap: a black pixel is also a dark one, while a light colour that is not pure
// white falls in none of them.
struct Ink {
    int black = 0;  // pure black pixels
    int dark = 0;   // pixels darker than mid grey
    int white = 0;
};
// The right and bottom edges are exclusive, and the area is not clipped, so it must lie inside the
// image.
Ink CountInk(const ui::test::Image& image, const ui::Rect& area) {
    Ink ink;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const ui::COLORREF c = image.Pixel(x, y);
            // Weighs red, green and blue 3:6:1 on a scale of 0 to 255. Pure red gives 76 and
            // counts as dark, pure green gives 153 and does not.
            const int luminance = (ui::GetRValue(c) * 3 + ui::GetGValue(c) * 6 + ui::GetBValue(c)) / 10;
            ink.black += c == 0;
            ink.dark += luminance < 128;
            ink.white += c == 0xFFFFFF;
        }
    return ink;
}

// A filled box among a cell's drawn objects.
class PrintedBox : public CQXDrawObj {
  public:
    explicit PrintedBox(const ui::Rect& r) : CQXDrawObj(r) {}
    // Ignores the update rectangle and fills the whole box in one flat colour, which the test
    // later looks for by its exact value.
    void Draw(ui::DC* dc, const ui::Rect&) override { dc->FillSolidRect(GetRect(), 0x00C0FF); }
};

class PagePrintPictureTest : public PagesTest {
  protected:
    // Hides the base's static set-up of the same name, so that one must be called by hand, and
    // first. The print objects then serve the whole suite.
    static void SetUpTestSuite() {
        PagesTest::SetUpTestSuite();
        CreatePrintObjects();
    }
    static void TearDownTestSuite() { DeletePrintObjects(); }
};

// The dark screen scheme prints on white: the table's cells with their texts, the chart cell
// and the drawn objects, none of them as a black block.
TEST_F(PagePrintPictureTest, TableChartAndDrawnObjectsPrintOnWhite) {
    CViewCutPage* page = TopPage();
    ASSERT_TRUE(page->SplitPage(SplitKind::kColumns));
    StockSourceItem report;
    report.word = 130;
    ASSERT_TRUE(page->GetFirstPane()->ShowTable(1, report, "CViewReport"));
    StockSourceItem chart;
    chart.word = 105;
    ASSERT_TRUE(page->GetSecondPane()->ShowChart(4, chart, std::make_unique<TestRegion>("日K线", 6)));
    // The pane's list gets the address of this local, so it has to be emptied after the print and
    // before the box goes out of scope.
    PrintedBox box(ui::Rect(20, 20, 120, 60));
    page->GetSecondPane()->GetObjects().Objects().push_back(&box);
    ui::test::PumpUntilIdle(300);
    ui::test::SavePng(ui::test::RenderWindow(page->m_hWnd), PicturePath("page_print_screen"));

    Sheet sheet;
    GetPrintOffsets()->strTitle.clear();
    PrintCutPage(*page, sheet.dc, ui::Rect(0, 0, kSheetWidth - 64, kSheetHeight - 100), kSheetWidth,
                 kSheetHeight, "打印页", 0);
    page->GetSecondPane()->GetObjects().Objects().clear();
    const ui::test::Image printed = sheet.Image();
    ui::test::SavePng(printed, PicturePath("page_print_sheet"));

    // Where the table cell lands on the sheet.
    ui::Rect left;
    // The pane's rectangle comes in screen coordinates and is brought into the page's own. Its
    // share of the page's width then tells how much of the sheet the table takes.
    page->GetFirstPane()->GetWindowRect(&left);
    page->ScreenToClient(&left);
    ui::Rect client;
    page->GetClientRect(&client);
    const int top = 120, bottom = kSheetHeight - 120;
    // Multiplies before dividing, as the bare integer ratio would be 0. With a pane of 300 in a
    // page of 600, 720 * 300 / 600 is 360, so the area runs from 40 to 392; the 8 taken off keeps
    // it clear of the neighbouring chart.
    const ui::Rect tableArea(40, top, 40 + (kSheetWidth - 80) * left.Width() / client.Width() - 8,
                             bottom);
    const Ink table = CountInk(printed, tableArea);
    const int area = tableArea.Width() * tableArea.Height();
    // For an area of 352 by 860, or 302,720 pixels, more than 151,360 must be white and fewer than
    // 75,680 black, so a dark background carried over to paper fails both.
    EXPECT_GT(table.white, area / 2) << "the table prints on white";
    EXPECT_LT(table.black, area / 4);
    EXPECT_GT(table.dark, 200) << "its texts and lines print dark";
    // The drawn object is on the sheet in its colour.
    int boxPixels = 0;
    // Searches the whole sheet, since the box belongs to the chart pane, outside the table's area.
    // The box has 4,000 pixels on screen, so a bound of 100 leaves ample room for scaling.
    for (ui::COLORREF c : printed.pixels) boxPixels += c == 0x00C0FFu;
    EXPECT_GT(boxPixels, 100);
}

class ProgramPagePrintTest : public ProgramPagesTest {
  protected:
    void SetUp() override {
        ProgramPagesTest::SetUp();
        RegisterFindableGoldMarket();
    }
    void TearDown() override {
        // The reverse of the set-up: the pages go first, while the instruments they were opened
        // for still exist.
        ProgramPagesTest::TearDown();
        FreeAllBourses();
    }
    PagesStockPageHost pages_;
};

// An instrument's K-line page of the program printed through its view: white paper with the
// chart's lines and texts dark on it.
TEST_F(ProgramPagePrintTest, AChartPagePrintsDarkLinesOnWhite) {
    const CodeInfo code(0x6101, "AU9999");
    StockUserInfo* gold = FindStock(&code, false);
    ASSERT_NE(gold, nullptr);
    ui::Window* frame = pages_.OpenStockFrame(gold);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(pages_.ShowStock(frame, gold, 0, {}));
    auto* child = dynamic_cast<CChildFrame*>(frame);
    ASSERT_NE(child, nullptr);
    auto* view = dynamic_cast<CQXBaseView*>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(FindChartCell(*view->GetCutPage()), nullptr);
    Pump();
    const ui::test::Image screen = ui::test::RenderWindow(view->GetCutPage()->m_hWnd);
    ui::test::SavePng(screen, PicturePath("page_print_chart_screen"));
    const Ink shown = CountInk(screen, ui::Rect(0, 0, screen.width, screen.height));
    // Guards the test itself: if the screen were already light, white paper would prove nothing
    // about the change of colours for printing.
    ASSERT_GT(shown.dark, int(screen.pixels.size()) / 2) << "the screen scheme is dark";

    Sheet sheet;
    ui::PrintInfo info;
    // OnPrint is called directly, so the drawing rectangle a print run would supply is filled in
    // by hand, here 736 by 1000.
    info.m_rectDraw = ui::Rect(0, 0, kSheetWidth - 64, kSheetHeight - 100);
    view->OnPrint(&sheet.dc, &info);
    const ui::test::Image printed = sheet.Image();
    ui::test::SavePng(printed, PicturePath("page_print_chart_sheet"));
    const ui::Rect content(40, 120, kSheetWidth - 40, kSheetHeight - 120);
    const Ink ink = CountInk(printed, content);
    const int area = content.Width() * content.Height();
    // The content area is 720 by 860, or 619,200 pixels: at least 464,400 must be white, while
    // 2,000 dark ones, about 0.3 percent, are enough for thin lines and small text.
    EXPECT_GT(ink.white, area * 3 / 4) << "the page prints on white";
    EXPECT_GT(ink.dark, 2000) << "with its lines and texts dark";
}

}  // namespace
}  // namespace pagestest
