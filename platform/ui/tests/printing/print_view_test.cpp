// Printing a view (dialog, document, pages, hooks) to PDF read back with poppler's tools, and
// the print preview in the main frame: pages, page numbers, zoom, the bar, close and print.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ui/common_dialogs.h"
#include "ui/control_bars.h"
#include "ui/doc_view.h"
#include "ui/frame.h"
#include "ui/loop.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/print_preview.h"
#include "ui/win_app.h"
#include "window_test_util.h"

namespace {

using namespace wintest;

// Standard output of a shell command, empty when the pipe cannot be opened. Error output is not
// captured, so callers redirect it where a missing file is an expected case.
std::string Output(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
    if (!p) return out;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0) out.append(buf.data(), n);
    return out;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool HavePoppler() { return system("command -v pdfinfo >/dev/null 2>&1") == 0; }

// Page count as pdfinfo reports it. Without a "Pages:" line, as for a missing file, the answer is
// -1, which matches none of the counts the tests expect.
int PdfPages(const std::string& pdf) {
    std::string info = Output("pdfinfo '" + pdf + "' 2>/dev/null");
    auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The text of each page.
std::vector<std::string> PdfPageTexts(const std::string& pdf) {
    std::string text = Output("pdftotext -layout '" + pdf + "' - 2>/dev/null");
    std::vector<std::string> pages;
    std::size_t start = 0;
    // Text is taken up to a form feed and whatever follows the last one is dropped. "A\fB\f"
    // therefore gives two pages and no empty third; with no output the list stays empty.
    for (;;) {
        std::size_t ff = text.find('\f', start);
        if (ff == std::string::npos) break;
        pages.push_back(text.substr(start, ff - start));
        start = ff + 1;
    }
    return pages;
}

// A view that logs its print hooks and prints a title, a black block and a page footer.
class PrintTestView : public View {
  public:
    // One entry per hook call, in call order, such as "dc2" and then "print2". Tests that run a
    // second job clear it first.
    std::vector<std::string> log;
    UINT maxPage = 2;      // 0: the job's length is left open
    UINT openLimit = 0;    // with an open length: the pages OnPrepareDC lets through
    UINT abortOnPage = 0;  // the page whose printing drops the document
    bool declinePreparing = false;
    // What the last OnPrint saw.
    Rect rectDraw;
    int dpi = 0;
    int horzRes = 0;
    int footerWidth = 0;  // the footer's extent on the context, device pixels

    static std::string Footer(UINT page) { return "Page " + std::to_string(page) + " footer"; }

    bool OnPreparePrinting(PrintInfo* info) override {
        log.push_back("prepare");
        // Declining comes before DoPreparePrinting, so neither the dialog nor a later hook is
        // reached and the log ends at "prepare".
        if (declinePreparing) return false;
        // The count has to be set before DoPreparePrinting, since that call shows the dialog,
        // which displays it.
        if (maxPage) info->SetMaxPage(maxPage);
        return DoPreparePrinting(info);
    }
    void OnBeginPrinting(DC*, PrintInfo* info) override {
        log.push_back(info->m_bPreview ? "begin-preview" : "begin");
    }
    void OnPrepareDC(DC* dc, PrintInfo* info) override {
        // The base goes first so that the answer given below is the one that stands. With
        // openLimit 0 the base's own decision about going on is kept.
        View::OnPrepareDC(dc, info);
        if (!info) return;
        log.push_back("dc" + std::to_string(info->m_nCurPage));
        // With openLimit 2 pages 1 and 2 answer true and page 3 answers false, which ends the job
        // before page 3 is printed.
        if (openLimit) info->m_bContinuePrinting = info->m_nCurPage <= openLimit;
    }
    void OnPrint(DC* dc, PrintInfo* info) override {
        const UINT page = info->m_nCurPage;
        log.push_back("print" + std::to_string(page));
        rectDraw = info->m_rectDraw;
        dpi = dc->GetDeviceCaps(LOGPIXELSX);
        horzRes = dc->GetDeviceCaps(HORZRES);
        const Rect& r = info->m_rectDraw;
        // The block spans the middle half of both sides: on a page 4960 wide it runs from 1240 to
        // 3720. The preview test relies on this when it expects black at the page's centre and
        // white near its corner.
        dc->FillSolidRect(
            Rect(r.Width() / 4, r.Height() / 4, r.Width() * 3 / 4, r.Height() * 3 / 4),
            RGB(0, 0, 0));
        // The size is in tenths of a point, so 120 is 12 points. The font is made for the context
        // it draws on, which ties its pixel height to that context's resolution.
        HFONT font = CreatePointFont(120, "DejaVu Sans", dc);
        HGDIOBJ old = dc->SelectObject(font);
        dc->SetBkMode(TRANSPARENT);
        dc->TextOut(r.left + 300, r.top + 300, page % 2 ? "Gold report" : "Silver report");
        dc->TextOut(r.left + 300, r.bottom - 400, Footer(page));
        // Measured while the font is still selected; after the next line the extent would be that
        // of the old font.
        footerWidth = dc->GetTextExtent(Footer(page)).cx;
        dc->SelectObject(old);
        DeleteObject(font);
        // The cast holds for a printing job, not for a preview, so abortOnPage may be set for
        // printing alone. Pages count from 1, hence 0 matches none. The abort comes after the page
        // has been drawn and is left for the job to notice.
        if (page == abortOnPage) static_cast<PrinterDC*>(dc)->AbortDoc();
    }
    void OnEndPrinting(DC*, PrintInfo*) override { log.push_back("end"); }
    // OnPrint does all the drawing itself and does not call the base, so there is nothing to draw
    // here.
    void OnDraw(DC*) override {}

    DECLARE_MESSAGE_MAP()
};

// Both print commands share one handler, although the direct one must not show the dialog. The
// handler has to tell them apart by the command being processed; a plain call of OnFilePrint
// counts as the one with the dialog.
BEGIN_MESSAGE_MAP(PrintTestView, View)
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

// A preview view whose window refuses to be made.
class RefusingPreview : public PreviewView {
    // DoPrintPreview is handed the class, not an object, and makes the view from it, so the class
    // needs its runtime entry.
    BASE_RUNTIME_CLASS(RefusingPreview, PreviewView, base::kNoSchema)
  protected:
    // Answering WM_CREATE with -1 makes the creation of the window fail.
    int OnCreate(CREATESTRUCT*) { return -1; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RefusingPreview, PreviewView)
ON_WM_CREATE()
END_MESSAGE_MAP()

class PrintViewTest : public UiTest {
  protected:
    void SetUp() override {
        pdf_ = ::testing::TempDir() + "print_view_" + std::to_string(getpid()) + ".pdf";
        std::remove(pdf_.c_str());
        // The page setup outlives a single test. It is kept here and put back in TearDown,
        // otherwise later tests would print to this test's file.
        saved_ = GetPageSetup();
        PageSetup setup;
        setup.outputFile = pdf_;
        SetPageSetup(setup);
        // Stands in for the user at the print dialog: true accepts, false cancels. The page limit
        // is copied at this moment, so it shows what OnPreparePrinting had set before the dialog
        // came up.
        test::SetCommonDialogHook([this](test::CommonDialogCall& c) {
            if (c.kind != test::CommonDialogCall::Kind::Print) return false;
            ++dialogs_;
            dialogMax_ = c.print.nMaxPage;
            return dialogAnswer_;
        });
        // Message boxes are answered at once and their texts kept, so a test can count the failure
        // reports and never waits for a click.
        test::SetMessageBoxHook([this](const test::MessageBoxCall& c) {
            boxes_.push_back(c.text);
            return IDOK;
        });
        frame_ = new FrameWnd;
        const Rect rect(0, 0, 800, 600);
        ASSERT_TRUE(frame_->CreateFrame("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, &rect));
        // A preview finds its frame through the main window, so the test frame has to take that
        // place before a preview is started.
        SwapMainWindow(frame_);
        view_ = new PrintTestView;
        // The pane id makes this view the one that RecalcLayout stretches over the frame's free
        // area; the 100 by 100 rectangle is just a start value. A preview takes this id over while
        // it is open.
        ASSERT_TRUE(view_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, Rect(0, 0, 100, 100),
                                  frame_, AFX_IDW_PANE_FIRST));
        frame_->SetActiveView(view_);
        frame_->RecalcLayout();
    }
    void TearDown() override {
        SwapMainWindow(nullptr);
        UiTest::TearDown();
        // Both hooks capture this fixture and must be gone before it is destroyed. They stay
        // through the base teardown, so a dialog or box raised there would still be answered.
        test::SetCommonDialogHook(nullptr);
        test::SetMessageBoxHook(nullptr);
        SetPageSetup(saved_);
        if (!std::getenv("KEEP_PDF")) std::remove(pdf_.c_str());
    }
    // SendMessage returns after the command has been handled, so the tests can check its effects
    // on the next line without pumping messages.
    void Command(Window* target, UINT id) { target->SendMessage(WM_COMMAND, id, 0); }

    std::string pdf_;
    PageSetup saved_;
    int dialogs_ = 0;
    int dialogMax_ = 0;
    bool dialogAnswer_ = true;
    std::vector<std::string> boxes_;
    FrameWnd* frame_ = nullptr;
    PrintTestView* view_ = nullptr;
};

// ---- printing ----

TEST_F(PrintViewTest, TwoPagesToPdfWithTheHooksInOrder) {
    if (!HavePoppler()) GTEST_SKIP() << "no poppler-utils";
    Command(frame_, ID_FILE_PRINT);  // routed to the active view
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(dialogMax_, 2) << "the dialog shows the page count OnPreparePrinting set";
    EXPECT_TRUE(boxes_.empty());
    // Each page is prepared before it is printed. No "dc3" follows, because the page count was
    // known beforehand and OnPrepareDC need not be asked for an end.
    EXPECT_EQ(view_->log, (std::vector<std::string>{"prepare", "begin", "dc1", "print1", "dc2",
                                                    "print2", "end"}));
    // MM_TEXT: the drawing rectangle is the page in device pixels of the 600 dpi printer.
    EXPECT_EQ(view_->dpi, 600);
    EXPECT_EQ(view_->rectDraw.left, 0);
    EXPECT_EQ(view_->rectDraw.right, view_->horzRes);

    ASSERT_TRUE(Exists(pdf_));
    EXPECT_EQ(PdfPages(pdf_), 2);
    // Without a document the job is named after the frame.
    EXPECT_NE(Output("pdfinfo '" + pdf_ + "'").find("Title:           Main\n"), std::string::npos);
    auto pages = PdfPageTexts(pdf_);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[0].find("Gold report"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find(PrintTestView::Footer(1)), std::string::npos) << pages[0];
    EXPECT_EQ(pages[0].find(PrintTestView::Footer(2)), std::string::npos);
    EXPECT_NE(pages[1].find("Silver report"), std::string::npos) << pages[1];
    EXPECT_NE(pages[1].find(PrintTestView::Footer(2)), std::string::npos) << pages[1];
}

TEST_F(PrintViewTest, DirectPrintingSkipsTheDialogAndCancelPrintsNothing) {
    if (!HavePoppler()) GTEST_SKIP() << "no poppler-utils";
    // The job takes the document's title (GBK inside, UTF-8 in the file).
    Document doc;
    // The document lives on the stack, so it must not delete itself when its last view is removed.
    // The view is detached before the document goes out of scope, as it lives longer.
    doc.m_bAutoDelete = false;
    doc.m_strTitle = "金价日报";
    doc.AddView(view_);
    Command(view_, ID_FILE_PRINT_DIRECT);
    doc.RemoveView(view_);
    EXPECT_EQ(dialogs_, 0);
    EXPECT_EQ(PdfPages(pdf_), 2);
    // The cast is needed where a u8 literal is made of char8_t. It gives UTF-8 bytes to compare
    // with, while the title above was set from an ordinary literal.
    const std::string title = reinterpret_cast<const char*>(u8"Title:           金价日报\n");
    EXPECT_NE(Output("pdfinfo '" + pdf_ + "'").find(title), std::string::npos);
    // Without this the file of the first job would still be there when the cancelled one is
    // checked.
    std::remove(pdf_.c_str());

    view_->log.clear();
    dialogAnswer_ = false;  // the user cancels the dialog
    view_->OnFilePrint();
    EXPECT_EQ(dialogs_, 1);
    // A cancelled dialog makes DoPreparePrinting answer false, so neither the begin nor the end
    // hook runs.
    EXPECT_EQ(view_->log, std::vector<std::string>{"prepare"});
    EXPECT_FALSE(Exists(pdf_));
    EXPECT_TRUE(boxes_.empty()) << "a cancelled dialog is no failure";
}

TEST_F(PrintViewTest, OpenPageCountEndsWhenOnPrepareDCSaysSo) {
    if (!HavePoppler()) GTEST_SKIP() << "no poppler-utils";
    struct Case {
        UINT openLimit;
        int pages;
    };
    // Without a word from OnPrepareDC a job of open length prints its first page only.
    for (Case c : {Case{3, 3}, Case{0, 1}}) {
        std::remove(pdf_.c_str());
        view_->log.clear();
        view_->maxPage = 0;
        view_->openLimit = c.openLimit;
        view_->OnFilePrint();
        EXPECT_EQ(PdfPages(pdf_), c.pages) << c.openLimit;
        const std::string lastPrint = "print" + std::to_string(c.pages);
        const std::string stopped = "dc" + std::to_string(c.pages + 1);
        // For three pages the log ends "print3", "dc4", "end"; for one page "print1", "dc2",
        // "end". The size is asserted first because the indexes below subtract from an unsigned
        // value.
        ASSERT_GE(view_->log.size(), 3u);
        EXPECT_EQ(view_->log[view_->log.size() - 3], lastPrint);
        EXPECT_EQ(view_->log[view_->log.size() - 2], stopped) << "asked, then not printed";
        EXPECT_EQ(view_->log.back(), "end");
    }
}

TEST_F(PrintViewTest, FailedJobsLeaveNoFileAndAreReported) {
    // A page that fails drops the whole document.
    view_->abortOnPage = 2;
    // Page 1 is complete when page 2 aborts, yet no file with a single page may remain.
    view_->OnFilePrint();
    EXPECT_FALSE(Exists(pdf_));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(view_->log.back(), "end") << "OnEndPrinting runs after a failure too";

    // A file that cannot be written: reported, never taken for a printout.
    boxes_.clear();
    view_->abortOnPage = 0;
    PageSetup setup = GetPageSetup();
    // The folder does not exist, so the output file cannot be opened. One box is expected, not one
    // per page.
    setup.outputFile = "/nonexistent-folder-of-the-test/out.pdf";
    SetPageSetup(setup);
    view_->OnFilePrint();
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_FALSE(Exists(setup.outputFile));

    // RunPrintJob itself answers the failure.
    PrintInfo info;
    info.SetMaxPage(2);
    // No setup is passed in, so this context still prints to the unwritable file set above.
    // Creating it succeeds all the same; the failure appears when the job runs.
    ASSERT_TRUE(info.CreatePrinterDC());
    EXPECT_FALSE(RunPrintJob(view_, &info, "job"));
}

// ---- preview ----

TEST_F(PrintViewTest, PreviewPagesThroughAndClosesBackToTheView) {
    // The frame's bars: the tool bar gives way to the preview bar, the status bar stays and
    // shows the page numbers.
    auto* tools = new DialogBar;
    // The template is borrowed from the preview bar. What counts is the id AFX_IDW_TOOLBAR, which
    // makes this the frame's tool bar and so one of the bars a preview hides.
    ASSERT_TRUE(tools->CreateIndirect(frame_, StandardPreviewBarTemplate(), CBRS_TOP | WS_VISIBLE,
                                      AFX_IDW_TOOLBAR));
    tools->m_bAutoDelete = true;
    auto* status = new StatusBar;
    ASSERT_TRUE(status->Create(frame_));
    status->m_bAutoDelete = true;
    const UINT indicators[] = {0};
    status->SetIndicators(indicators, 1);
    frame_->RecalcLayout();

    view_->maxPage = 3;
    view_->OnFilePrintPreview();
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(dialogs_, 0) << "a preview shows no print dialog";
    PreviewView* pv = GetFramePreview(frame_);
    ASSERT_NE(pv, nullptr);
    // As the active view the preview receives the commands sent to the frame, which is how the
    // Command calls below reach it.
    EXPECT_EQ(frame_->GetActiveView(), pv);
    EXPECT_FALSE(view_->IsWindowVisible());
    // The view gives up the pane id so that the preview can fill the frame instead; closing has to
    // give it back, as checked at the end.
    EXPECT_NE(view_->GetDlgCtrlID(), int(AFX_IDW_PANE_FIRST));
    Window* bar = Window::FromHandle(GetDlgItem(frame_->m_hWnd, int(AFX_IDW_PREVIEW_BAR)));
    ASSERT_NE(bar, nullptr);
    for (UINT id :
         {AFX_ID_PREVIEW_PRINT, AFX_ID_PREVIEW_NEXT, AFX_ID_PREVIEW_PREV, AFX_ID_PREVIEW_NUMPAGE,
          AFX_ID_PREVIEW_ZOOMIN, AFX_ID_PREVIEW_ZOOMOUT, AFX_ID_PREVIEW_CLOSE})
        EXPECT_NE(GetDlgItem(bar->m_hWnd, int(id)), 0) << id;
    // Two entries are compared and no more: what follows depends on how often pages get drawn.
    ASSERT_GE(view_->log.size(), 2u);
    EXPECT_EQ(view_->log[0], "prepare");
    EXPECT_EQ(view_->log[1], "begin-preview");
    EXPECT_EQ(pv->GetPageNumberText(), "第 1 页 ");
    EXPECT_FALSE(tools->IsWindowVisible());
    EXPECT_TRUE(status->IsWindowVisible());
    EXPECT_EQ(status->GetPaneText(0), "第 1 页 ");

    // The button is looked up and asked anew on each call, as its state changes with the page. The
    // checks after Command pump no messages, so the preview has to update its buttons while it
    // handles the command.
    auto prev = [&] { return IsWindowEnabled(GetDlgItem(bar->m_hWnd, AFX_ID_PREVIEW_PREV)); };
    auto next = [&] { return IsWindowEnabled(GetDlgItem(bar->m_hWnd, AFX_ID_PREVIEW_NEXT)); };
    EXPECT_FALSE(prev());
    EXPECT_TRUE(next());
    // A click on the bar's button reaches the preview through the frame.
    ui::test::Click(GetDlgItem(bar->m_hWnd, AFX_ID_PREVIEW_NEXT), Point(5, 5));
    // Unlike Command, a click is real mouse input, so the pending messages are worked off before
    // the result is checked.
    ui::test::PumpUntilIdle();
    EXPECT_EQ(pv->GetCurrentPage(), 2u);
    EXPECT_EQ(pv->GetPageNumberText(), "第 2 页 ");
    EXPECT_EQ(status->GetPaneText(0), "第 2 页 ");
    Command(frame_, AFX_ID_PREVIEW_NEXT);
    Command(frame_, AFX_ID_PREVIEW_NEXT);  // past the last page: stays
    EXPECT_EQ(pv->GetCurrentPage(), 3u);
    EXPECT_TRUE(prev());
    EXPECT_FALSE(next());
    Command(frame_, AFX_ID_PREVIEW_PREV);
    Command(frame_, AFX_ID_PREVIEW_PREV);
    EXPECT_EQ(pv->GetPageNumberText(), "第 1 页 ");

    // Two pages side by side; the button then offers one page.
    std::string numText = GetWindowText(GetDlgItem(bar->m_hWnd, AFX_ID_PREVIEW_NUMPAGE));
    EXPECT_EQ(numText, "两页(&T)");
    Command(frame_, AFX_ID_PREVIEW_NUMPAGE);
    EXPECT_EQ(pv->GetPagesShown(), 2u);
    EXPECT_EQ(pv->GetPageNumberText(), "第 1 页-第 2 页 ");
    EXPECT_EQ(GetWindowText(GetDlgItem(bar->m_hWnd, AFX_ID_PREVIEW_NUMPAGE)), "一页(&O)");
    // The index counts the pages on show from 0, so 1 is the right-hand page, whatever its page
    // number.
    EXPECT_FALSE(pv->GetPageRect(1).IsRectEmpty());

    // Zoom: one page, bigger; back out shows two again.
    const int fitted = pv->GetPageRect(0).Width();
    Command(frame_, AFX_ID_PREVIEW_ZOOMIN);
    EXPECT_EQ(pv->GetZoomState(), PreviewView::ZOOM_MIDDLE);
    EXPECT_EQ(pv->GetPagesShown(), 1u);
    EXPECT_GT(pv->GetPageRect(0).Width(), fitted);
    // Zooming shows a single page, so the choice between one and two pages is off until the view
    // is zoomed out again.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(bar->m_hWnd, AFX_ID_PREVIEW_NUMPAGE)));
    Command(frame_, AFX_ID_PREVIEW_ZOOMIN);
    EXPECT_EQ(pv->GetZoomState(), PreviewView::ZOOM_IN);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(bar->m_hWnd, AFX_ID_PREVIEW_ZOOMIN)));
    // Two steps lead back from ZOOM_IN over ZOOM_MIDDLE to ZOOM_OUT. The choice of two pages is
    // remembered through the zoom.
    Command(frame_, AFX_ID_PREVIEW_ZOOMOUT);
    Command(frame_, AFX_ID_PREVIEW_ZOOMOUT);
    EXPECT_EQ(pv->GetZoomState(), PreviewView::ZOOM_OUT);
    EXPECT_EQ(pv->GetPagesShown(), 2u);

    Command(frame_, AFX_ID_PREVIEW_CLOSE);
    // Closing undoes each change the preview made to the frame: its window and bar are gone, and
    // the view has its id, its visibility and its active state again. The job that began with
    // "begin-preview" also gets its "end".
    EXPECT_EQ(GetFramePreview(frame_), nullptr);
    EXPECT_EQ(GetDlgItem(frame_->m_hWnd, int(AFX_IDW_PREVIEW_BAR)), 0);
    EXPECT_TRUE(view_->IsWindowVisible());
    EXPECT_EQ(view_->GetDlgCtrlID(), int(AFX_IDW_PANE_FIRST));
    EXPECT_EQ(frame_->GetActiveView(), view_);
    EXPECT_TRUE(tools->IsWindowVisible());
    EXPECT_EQ(view_->log.back(), "end");
    EXPECT_FALSE(Exists(pdf_)) << "a preview prints nothing";
}

TEST_F(PrintViewTest, PreviewOfAJobOfOpenLengthEndsWhereOnPrepareDCSays) {
    view_->maxPage = 0;
    view_->openLimit = 2;
    view_->OnFilePrintPreview();
    PreviewView* pv = GetFramePreview(frame_);
    ASSERT_NE(pv, nullptr);
    Window* bar = Window::FromHandle(GetDlgItem(frame_->m_hWnd, int(AFX_IDW_PREVIEW_BAR)));
    ASSERT_NE(bar, nullptr);
    auto next = [&] { return IsWindowEnabled(GetDlgItem(bar->m_hWnd, AFX_ID_PREVIEW_NEXT)); };
    // The job has no page count, so on page 1 the button depends on OnPrepareDC letting page 2
    // through. On page 2 it is already off before anyone tries for page 3.
    EXPECT_TRUE(next());
    Command(frame_, AFX_ID_PREVIEW_NEXT);
    EXPECT_EQ(pv->GetCurrentPage(), 2u);
    EXPECT_FALSE(next());
    Command(frame_, AFX_ID_PREVIEW_NEXT);
    EXPECT_EQ(pv->GetCurrentPage(), 2u) << "there is no third page";
    Command(frame_, AFX_ID_PREVIEW_CLOSE);
}

TEST_F(PrintViewTest, PreviewDrawsThePageMeasuredAsOnThePrinter) {
    view_->OnFilePrintPreview();
    PreviewView* pv = GetFramePreview(frame_);
    ASSERT_NE(pv, nullptr);
    ui::test::PumpUntilIdle();
    // The values of view_ compared below are recorded by OnPrint, which runs while a page is
    // drawn, so the page must have been drawn by now.
    pv->RedrawWindow();
    ui::test::Image img = ui::test::RenderWindow(pv->m_hWnd);
    Rect page = pv->GetPageRect(0);
    ASSERT_FALSE(page.IsRectEmpty());
    // Keeps the pixel reads below inside the picture.
    ASSERT_LE(page.right, img.width);
    ASSERT_LE(page.bottom, img.height);
    const Point mid((page.left + page.right) / 2, (page.top + page.bottom) / 2);
    // The mask leaves the three colour bytes and drops the top one.
    EXPECT_EQ(img.Pixel(mid.x, mid.y) & 0xFFFFFF, 0u) << "the black block of the page";
    EXPECT_EQ(img.Pixel(page.left + 3, page.top + 3) & 0xFFFFFF, 0xFFFFFFu) << "white paper";
    // Four pixels left of the page, or column 0 if the page starts closer to the edge than that.
    EXPECT_NE(img.Pixel(page.left - 4 > 0 ? page.left - 4 : 0, mid.y) & 0xFFFFFF, 0xFFFFFFu)
        << "the background around the page";

    // The page context is the printer's: resolution, page size and text extents.
    PrinterDC printer;
    // A real printer context to compare with. The preview draws much smaller, yet its context must
    // report the printer's figures, or text would be laid out differently on screen and on paper.
    ASSERT_TRUE(printer.CreatePrinterDC(GetPageSetup()));
    EXPECT_EQ(view_->dpi, printer.GetDeviceCaps(LOGPIXELSX));
    EXPECT_EQ(view_->horzRes, printer.GetDeviceCaps(HORZRES));
    HFONT font = CreatePointFont(120, "DejaVu Sans", &printer);
    HGDIOBJ old = printer.SelectObject(font);
    // Page 1 is the page on show, so the last footer measured was that of page 1; the font must be
    // the same for the widths to agree.
    EXPECT_EQ(view_->footerWidth, printer.GetTextExtent(PrintTestView::Footer(1)).cx);
    printer.SelectObject(old);
    DeleteObject(font);
    Command(frame_, AFX_ID_PREVIEW_CLOSE);
}

TEST_F(PrintViewTest, PrintFromThePreviewPrintsTheView) {
    if (!HavePoppler()) GTEST_SKIP() << "no poppler-utils";
    view_->OnFilePrintPreview();
    ASSERT_NE(GetFramePreview(frame_), nullptr);
    view_->log.clear();
    Command(frame_, AFX_ID_PREVIEW_PRINT);
    // One command ends the preview, makes the view active again and runs an ordinary job. The
    // single dialog comes from that job, as the preview opened without one.
    EXPECT_EQ(GetFramePreview(frame_), nullptr);
    EXPECT_EQ(frame_->GetActiveView(), view_);
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(PdfPages(pdf_), 2);
}

TEST_F(PrintViewTest, PreviewInAFrameStandingInForTheMainWindow) {
    // A frame of its own takes the main window's place while it previews, as a report window
    // does; the preview lands in it, and its close procedure runs when it closes.
    auto* own = new FrameWnd;
    const Rect rect(0, 0, 640, 480);
    ASSERT_TRUE(own->CreateFrame("打印预览", WS_OVERLAPPEDWINDOW | WS_VISIBLE, &rect));
    auto* printView = new PrintTestView;
    ASSERT_TRUE(printView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, Rect(0, 0, 50, 50), own,
                                  AFX_IDW_PANE_FIRST));
    own->SetActiveView(printView);
    Window* previous = SwapMainWindow(own);
    EXPECT_EQ(previous, frame_);
    EXPECT_EQ(GetMainWindow(), own->m_hWnd);
    EXPECT_EQ(GetPreviewFrame(), own);

    // A lambda without captures is needed for the plain function pointer, so the result goes
    // through a static. It is reset for the case that the test runs more than once.
    static FrameWnd* closedFrame;
    closedFrame = nullptr;
    auto state = std::make_unique<PrintPreviewState>();
    state->lpfnCloseProc = [](FrameWnd* f) { closedFrame = f; };
    ASSERT_TRUE(DoPrintPreview(printView, AFX_IDD_PREVIEW_TOOLBAR, printView,
                               PreviewView::StaticClass(), std::move(state)));
    EXPECT_NE(GetFramePreview(own), nullptr);
    EXPECT_EQ(GetFramePreview(frame_), nullptr) << "the real main frame is left alone";

    // True says that there was a preview to act on. The call runs the close procedure and leaves
    // the closing to it; once the preview is gone the same call answers false.
    EXPECT_TRUE(ClosePreviewOfFrame(own));
    EXPECT_EQ(closedFrame, own);
    // The close procedure chose to keep the preview; the frame's own close then ends it.
    PreviewView* pv = GetFramePreview(own);
    ASSERT_NE(pv, nullptr);
    pv->OnPreviewClose();
    EXPECT_EQ(GetFramePreview(own), nullptr);
    EXPECT_FALSE(ClosePreviewOfFrame(own));
    // The old main window is put back before this frame is destroyed, so the main window never
    // refers to a dead frame.
    SwapMainWindow(previous);
    EXPECT_EQ(GetMainWindow(), frame_->m_hWnd);
    own->DestroyWindow();
}

TEST_F(PrintViewTest, PreviewThatCannotStartIsReported) {
    view_->declinePreparing = true;
    view_->OnFilePrintPreview();
    EXPECT_EQ(GetFramePreview(frame_), nullptr);
    EXPECT_TRUE(view_->IsWindowVisible()) << "the frame is as it was";
    EXPECT_EQ(frame_->GetActiveView(), view_);
    EXPECT_EQ(view_->log, std::vector<std::string>{"prepare"}) << "a job never begun never ends";

    // A preview window that cannot be made leaves the frame as it was.
    EXPECT_FALSE(DoPrintPreview(view_, AFX_IDD_PREVIEW_TOOLBAR, view_,
                                RefusingPreview::StaticClass(),
                                std::make_unique<PrintPreviewState>()));
    EXPECT_EQ(GetFramePreview(frame_), nullptr);
    EXPECT_EQ(GetDlgItem(frame_->m_hWnd, int(AFX_IDW_PREVIEW_BAR)), 0);
    EXPECT_TRUE(view_->IsWindowVisible());
    EXPECT_EQ(view_->GetDlgCtrlID(), int(AFX_IDW_PANE_FIRST));

    // No frame to preview in: the framework's failure message.
    view_->declinePreparing = false;
    SwapMainWindow(nullptr);
    view_->OnFilePrintPreview();
    // One box after three attempts: neither the declined job nor the window that could not be made
    // has raised one, so this box belongs to the missing frame.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "命令失败。");
}

TEST_F(PrintViewTest, PreviewTakesTheFramesMenuAndAcceleratorsUntilItEnds) {
    constexpr UINT kCmdReload = 1201;
    // Static because the members of a local class cannot use the automatic variables of the
    // function around it.
    static int reloads;
    reloads = 0;
    // The frame's command: counted when an accelerator reaches it.
    struct Counter : FrameWnd {
        bool OnCmdMsg(UINT id, int code, void* extra, HandlerInfo* info) override {
            if (id == kCmdReload) {  // handled, so also enabled on the menu
                // An accelerator arrives as CN_COMMAND without a HandlerInfo. Other codes, and
                // calls that pass one, merely ask whether there is a handler; they get true but
                // must not count.
                if (code == CN_COMMAND && !info) ++reloads;
                return true;
            }
            // The rest, the preview commands among them, has to go on to the base, which routes it
            // to the active view.
            return FrameWnd::OnCmdMsg(id, code, extra, info);
        }
    };
    auto* frame = new Counter;
    const Rect rect(0, 0, 800, 600);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, kCmdReload, "&Reload\tF5");
    AppendMenu(bar, MF_POPUP, file, "&File");
    ASSERT_TRUE(frame->CreateFrame("Page", WS_OVERLAPPEDWINDOW | WS_VISIBLE, &rect, nullptr, bar));
    const ACCEL f5{FVIRTKEY, 0x74 /*F5*/, std::uint16_t(kCmdReload)};
    frame->m_hAccelTable = CreateAcceleratorTable(&f5, 1);
    auto* page = new PrintTestView;
    ASSERT_TRUE(page->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, Rect(0, 0, 50, 50), frame,
                             AFX_IDW_PANE_FIRST));
    frame->SetActiveView(page);
    Window* previous = SwapMainWindow(frame);
    // Hands an F5 key press straight to the translation step, without the message queue. True
    // means that the key was taken; starting at the child window shows that the search climbs to
    // the frame's accelerator table.
    auto pressF5 = [](HWND target) {
        MSG msg{};
        msg.hwnd = target;
        msg.message = WM_KEYDOWN;
        msg.wParam = 0x74;
        return WalkPreTranslate(&msg);
    };
    EXPECT_TRUE(pressF5(page->m_hWnd));
    EXPECT_EQ(reloads, 1);

    page->OnFilePrintPreview();
    PreviewView* pv = GetFramePreview(frame);
    ASSERT_NE(pv, nullptr);
    EXPECT_TRUE(IsFramePreviewMode(frame));
    EXPECT_EQ(GetMenu(frame->m_hWnd), 0) << "the page's menu bar is off during the preview";
    // The key press starts at the preview, inside the same frame, so it would find the table if
    // that were still in force.
    EXPECT_FALSE(pressF5(pv->m_hWnd));
    EXPECT_EQ(reloads, 1) << "the page's accelerators are off during the preview";

    Command(frame, AFX_ID_PREVIEW_CLOSE);
    EXPECT_FALSE(IsFramePreviewMode(frame));
    // The very same menu handle comes back, so the preview may detach the menu but must not
    // destroy it.
    EXPECT_EQ(GetMenu(frame->m_hWnd), bar);
    EXPECT_TRUE(pressF5(page->m_hWnd));
    EXPECT_EQ(reloads, 2);
    SwapMainWindow(previous);
    frame->DestroyWindow();
}

TEST_F(PrintViewTest, PreviewStartsWithTheApplicationsPageCount) {
    WinApp app("PrintTests");
    // The application object is not passed to the preview, which has to find it by itself when it
    // starts and take the count from there.
    app.m_nNumPreviewPages = 2;
    view_->maxPage = 3;
    view_->OnFilePrintPreview();
    PreviewView* pv = GetFramePreview(frame_);
    ASSERT_NE(pv, nullptr);
    EXPECT_EQ(pv->GetPagesShown(), 2u);
    EXPECT_EQ(pv->GetPageNumberText(), "第 1 页-第 2 页 ");
    Command(frame_, AFX_ID_PREVIEW_CLOSE);
    // A job that chose its own count keeps it.
    PrintInfo info;
    info.m_bPreview = true;
    // The job asks for 1 while the application says 2, so keeping 1 shows that the application's
    // count is a default and does not override the job.
    info.m_nNumPreviewPages = 1;
    ASSERT_TRUE(view_->DoPreparePrinting(&info));
    EXPECT_EQ(info.m_nNumPreviewPages, 1u);
}

}  // namespace
