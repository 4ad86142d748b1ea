// The preview view: shows one or two pages of the print view side by side (or one page zoomed,
// scrolled), each drawn by the print view's OnPrint on the page context and scaled into the
// page's rectangle; the bar's commands page, zoom, print and close.
#include <QPainter>
#include <algorithm>

#include "gdi_internal.h"
#include "preview_internal.h"
#include "ui/control_bars.h"
#include "ui/frame.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/print_preview.h"
#include "ui/win_app.h"

namespace ui {

namespace {

constexpr int kMargin = 8;  // around and between the pages, in pixels
constexpr COLORREF kBackground = RGB(128, 128, 128);
constexpr COLORREF kShadow = RGB(64, 64, 64);

// "%u" of a page number format filled in order; other text is kept as it stands.
std::string FillPages(const std::string& format, std::initializer_list<UINT> values) {
    std::string out;
    auto it = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'u') {
            // A placeholder beyond the given values becomes empty text: "%u-%u" with just 3 gives
            // "3-".
            out += it != values.end() ? std::to_string(*it++) : std::string();
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// The line `index` of a '\n'-separated text.
std::string LineOf(const std::string& text, int index) {
    // Skips `index` line breaks. With "Page %u\nPages %u-%u", index 1 gives "Pages %u-%u" and
    // index 2 gives an empty string.
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) return {};
        start = nl + 1;
    }
    std::size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A maximum of 0xFFFF stands for an unknown number of pages; the print view then decides page by
// page in OnPrepareDC.
bool JobOfOpenLength(const PrintInfo& info) { return info.GetMaxPage() == 0xFFFF; }

}  // namespace

BEGIN_MESSAGE_MAP(PreviewView, ScrollView)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnNextPage)
ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPrevPage)
ON_COMMAND(AFX_ID_PREVIEW_NUMPAGE, OnNumPageChange)
ON_COMMAND(AFX_ID_PREVIEW_ZOOMIN, OnZoomIn)
ON_COMMAND(AFX_ID_PREVIEW_ZOOMOUT, OnZoomOut)
ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NUMPAGE, OnUpdateNumPageChange)
ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NEXT, OnUpdateNextPage)
ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_PREV, OnUpdatePrevPage)
ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMIN, OnUpdateZoomIn)
ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMOUT, OnUpdateZoomOut)
END_MESSAGE_MAP()

PreviewView::PreviewView() = default;

PreviewView::~PreviewView() {
    // The page context goes before the print information that refers to the printer.
    m_pPreviewDC.reset();
    m_pPreviewInfo.reset();
}

// DoPrintPreview sets the flag just around Create, where its own pointer still owns the object.
// Afterwards the base class's handling applies.
void PreviewView::PostNcDestroy() {
    if (m_bKeepObject) return;  // the maker deletes it
    ScrollView::PostNcDestroy();
}

// Sets up the job in the order printing needs: prepare, printer context, page context, begin, then
// the page range and first page. A false answer leaves m_pPrintView null, and DoPrintPreview then
// closes the preview.
bool PreviewView::SetPrintView(View* printView) {
    if (!printView) return false;
    m_pPrintView = nullptr;  // set once the job has begun, so that only a begun job is ended
    m_pPreviewInfo = std::make_unique<PrintInfo>();
    PrintInfo& info = *m_pPreviewInfo;
    info.m_bPreview = true;
    if (!printView->OnPreparePrinting(&info)) return false;
    // The view may already have supplied a printer context while preparing; one is created just
    // when it has not.
    if (!info.m_pPrinterDC && !info.CreatePrinterDC()) return false;
    auto dc = std::make_unique<preview::PageDC>();
    if (!dc->Init(*info.m_pPrinterDC)) return false;
    m_pageDevice = Size(dc->PageSize().width(), dc->PageSize().height());
    m_printerDpi = Size(dc->Dpi(), dc->Dpi());
    m_pPreviewDC = std::move(dc);
    if (info.m_strPageDesc.empty()) info.m_strPageDesc = PrintString(AFX_IDS_PREVIEWPAGEDESC);

    // A wish of 0 pages counts as 1, and m_nMaxPages is the upper limit.
    m_nZoomOutPages =
        std::clamp<UINT>(info.m_nNumPreviewPages ? info.m_nNumPreviewPages : 1, 1, m_nMaxPages);
    m_pPrintView = printView;
    printView->OnBeginPrinting(m_pPreviewDC.get(), &info);
    // Checked after OnBeginPrinting, since the view can still change the range there.
    // SetCurrentPage clamps to this range, and std::clamp requires that the minimum does not
    // exceed the maximum.
    if (info.GetMaxPage() < info.GetMinPage()) info.SetMaxPage(info.GetMinPage());
    if (info.GetMinPage() == info.GetMaxPage()) m_nZoomOutPages = 1;
    m_nPages = m_nZoomOutPages;
    m_nZoomState = ZOOM_OUT;
    SetCurrentPage(info.m_nCurPage, true);
    return true;
}

bool PreviewView::PageExists(UINT page) {
    if (!m_pPreviewInfo || !m_pPrintView || !m_pPreviewDC) return false;
    PrintInfo& info = *m_pPreviewInfo;
    if (page < info.GetMinPage() || page > info.GetMaxPage()) return false;
    // With a known length the range decides alone. In an open job the first page is taken to exist
    // without asking the view.
    if (!JobOfOpenLength(info) || page == info.GetMinPage()) return true;
    // A job of open length has the pages its view's OnPrepareDC lets it have.
    const UINT saved = info.m_nCurPage;
    info.m_nCurPage = page;
    // The flag starts false, so the view has to set it in OnPrepareDC for the page to exist. The
    // page number is put back afterwards, because this is merely a question.
    info.m_bContinuePrinting = false;
    m_pPrintView->OnPrepareDC(m_pPreviewDC.get(), &info);
    const bool exists = info.m_bContinuePrinting;
    info.m_nCurPage = saved;
    info.m_bContinuePrinting = true;
    return exists;
}

void PreviewView::SetCurrentPage(UINT page, bool) {
    if (!m_pPreviewInfo) return;
    PrintInfo& info = *m_pPreviewInfo;
    // Brings any request into range, then steps back to a page that exists. If an open job ends at
    // page 6, a request for 9 tries 9, 8 and 7 and settles on 6; the first page ends the search.
    page = std::clamp(page, info.GetMinPage(), info.GetMaxPage());
    while (page > info.GetMinPage() && !PageExists(page)) --page;
    m_nCurrentPage = page;
    info.m_nCurPage = page;
    UINT shown = 1;
    // Two slots may be laid out while one page is shown: on the last page the second slot stays
    // empty and the page number text uses its single form.
    if (m_nPages > 1 && PageExists(page + 1)) shown = 2;
    PositionPages();
    if (m_hWnd) {
        OnDisplayPageNumber(page, shown);
        Invalidate();
        UpdateBar();
    }
}

void PreviewView::SetZoomState(int state, UINT page) {
    // Clamping makes a step beyond either end equal to the present state, so the zoom commands can
    // simply add or subtract 1.
    state = std::clamp(state, int(ZOOM_OUT), int(ZOOM_IN));
    if (state == m_nZoomState) return;
    m_nZoomState = state;
    // The zoomed states show a single page, but m_nZoomOutPages keeps the earlier choice for the
    // return to the fitted view.
    m_nPages = state == ZOOM_OUT ? m_nZoomOutPages : 1;
    if (m_hWnd) ScrollToPosition(Point(0, 0));
    SetCurrentPage(page ? page : m_nCurrentPage, true);
}

void PreviewView::PositionPages() {
    if (m_bPositioning) return;  // the scroll bars coming or going resize the window
    m_pageRects[0] = m_pageRects[1] = Rect();
    if (!m_hWnd || m_pageDevice.cx <= 0 || m_pageDevice.cy <= 0) return;
    m_bPositioning = true;
    Rect client;
    GetClientRect(&client);
    const int pw = m_pageDevice.cx, ph = m_pageDevice.cy;
    if (m_nZoomState == ZOOM_OUT) {
        // Fitted into the window, side by side.
        const int n = int(m_nPages);
        // Each page gets an equal slot between margins. A 1000 x 700 client with two pages has
        // slots of (1000 - 24) / 2 = 488 by 684. A 4960 x 7016 page at width 488 would be 690
        // high, so the height becomes 684 and the width 483.
        const int slotW = std::max(1, (client.Width() - kMargin * (n + 1)) / n);
        const int slotH = std::max(1, client.Height() - 2 * kMargin);
        int w = slotW, h = int(std::int64_t(w) * ph / pw);
        if (h > slotH) {
            h = slotH;
            w = std::max(1, int(std::int64_t(h) * pw / ph));
        }
        for (int i = 0; i < n; ++i) {
            // Centres the page in its slot. In that example the left edges are 8 + 2 = 10 and 8 +
            // 496 + 2 = 506.
            const int x = kMargin + i * (slotW + kMargin) + (slotW - w) / 2;
            const int y = kMargin + (slotH - h) / 2;
            m_pageRects[i] = Rect(x, y, x + w, y + h);
        }
        // The scroll size equals the client size, so the fitted view has nothing to scroll.
        SetScrollSizes(MM_TEXT, Size(std::max(1, client.Width()), std::max(1, client.Height())));
    } else {
        // The page at the screen's size of the paper (middle), or twice that (in).
        const int factor = m_nZoomState == ZOOM_IN ? 2 : 1;
        // Converts printer pixels to 96 per inch: 4960 at 600 dpi gives 793, or 1587 at factor 2.
        // The 64-bit product keeps large page sizes from overflowing.
        const int w = std::max(1, int(std::int64_t(pw) * 96 * factor / m_printerDpi.cx));
        const int h = std::max(1, int(std::int64_t(ph) * 96 * factor / m_printerDpi.cy));
        const int total = w + 2 * kMargin;
        // Centred while the window is wider than the page; otherwise the page starts at the margin
        // and the rest is reached by scrolling.
        const int x = std::max(kMargin, (client.Width() - w) / 2);
        m_pageRects[0] = Rect(x, kMargin, x + w, kMargin + h);
        SetScrollSizes(MM_TEXT, Size(std::max(total, client.Width()), h + 2 * kMargin),
                       Size(std::max(1, client.Width()), std::max(1, client.Height())),
                       Size(16, 16));
    }
    m_bPositioning = false;
}

// The stored rectangles are in scrolled coordinates; subtracting the scroll position gives the
// place in the window. An index that is not laid out gives an empty rectangle.
Rect PreviewView::GetPageRect(int index) const {
    if (index < 0 || index > 1 || UINT(index) >= m_nPages) return Rect();
    Rect r = m_pageRects[index];
    const Point scroll = GetScrollPosition();
    r.OffsetRect(-scroll.x, -scroll.y);
    return r;
}

void PreviewView::OnDisplayPageNumber(UINT page, UINT pagesDisplayed) {
    const std::string& desc = m_pPreviewInfo ? m_pPreviewInfo->m_strPageDesc : std::string();
    // The description's first line is for one page, its second for two: page 3 with two shown
    // fills in 3 and 4.
    if (pagesDisplayed > 1)
        m_strPageNumber = FillPages(LineOf(desc, 1), {page, page + pagesDisplayed - 1});
    else
        m_strPageNumber = FillPages(LineOf(desc, 0), {page});
    if (FrameWnd* frame = GetParentFrame())
        frame->SendMessage(WM_SETMESSAGESTRING, 0, PackPtr(m_strPageNumber.c_str()));
}

Window* PreviewView::LiveToolBar() const {
    // The bar is its own window object: it is used only while the frame still holds it.
    if (!m_pToolBar || !m_hWnd) return nullptr;
    const HWND parent = ::ui::GetParent(m_hWnd);
    const HWND bar = parent ? ::ui::GetDlgItem(parent, int(AFX_IDW_PREVIEW_BAR)) : 0;
    // Compares pointers without touching what m_pToolBar points to, because the bar may already
    // have been deleted with its window.
    return bar && Window::FromHandlePermanent(bar) == m_pToolBar ? m_pToolBar : nullptr;
}

void PreviewView::UpdateBar() {
    if (Window* bar = LiveToolBar()) bar->SendMessage(WM_IDLEUPDATECMDUI, 1, 0);
}

void PreviewView::OnSize(UINT nType, int cx, int cy) {
    // The base class handles the new size first; the page rectangles are then worked out from the
    // new client area.
    ScrollView::OnSize(nType, cx, cy);
    PositionPages();
    Invalidate();
}

bool PreviewView::OnEraseBkgnd(DC*) { return true; }  // OnDraw paints everything

void PreviewView::OnDraw(DC* pDC) {
    Rect client;
    GetClientRect(&client);
    const Point scroll = GetScrollPosition();
    Rect bg = client;
    // The context draws in scrolled coordinates, so the background moves by the scroll position to
    // cover the visible part.
    bg.OffsetRect(scroll.x, scroll.y);
    pDC->FillSolidRect(bg, kBackground);
    if (!m_pPreviewInfo || !m_pPrintView) return;
    for (UINT i = 0; i < m_nPages && i < 2; ++i) {
        const UINT page = m_nCurrentPage + i;
        if (i > 0 && !PageExists(page)) break;
        const Rect& r = m_pageRects[i];
        if (r.IsRectEmpty()) continue;
        // Shadow, black frame and page are painted in that order, each over the last, which leaves
        // a 1 pixel border and a shadow at the right and bottom.
        Rect shadow = r;
        shadow.OffsetRect(3, 3);
        pDC->FillSolidRect(shadow, kShadow);
        Rect frame = r;
        frame.InflateRect(1, 1);
        pDC->FillSolidRect(frame, RGB(0, 0, 0));
        Rect dev = r;
        // DrawPage paints the picture with the painter in device pixels, past the context's
        // mapping, so the rectangle is converted here.
        pDC->LPtoDP(&dev);
        DrawPage(pDC, page, dev);
    }
}

bool PreviewView::DrawPage(DC* pDC, UINT page, const Rect& rect) {
    auto* pageDC = static_cast<preview::PageDC*>(m_pPreviewDC.get());
    PrintInfo& info = *m_pPreviewInfo;
    // A new recording starts before OnPrepareDC, so whatever the view draws from there on belongs
    // to this page.
    pageDC->BeginPage();
    info.m_nCurPage = page;
    info.m_bContinuePrinting = !JobOfOpenLength(info) || page == info.GetMinPage();
    m_pPrintView->OnPrepareDC(pageDC, &info);
    QImage img;
    const bool exists = info.m_bContinuePrinting;
    if (exists) {
        info.m_rectDraw = Rect(0, 0, m_pageDevice.cx, m_pageDevice.cy);
        // Converted after OnPrepareDC, where the view may have set its mapping mode, so that the
        // drawing rectangle is in the units OnPrint uses.
        pageDC->DPtoLP(&info.m_rectDraw);
        m_pPrintView->OnPrint(pageDC, &info);
    }
    // Also done for a page that does not exist: OnPrint was skipped, but this still ends the
    // recording and gives a white sheet.
    img = pageDC->RenderPage(QSize(rect.Width(), rect.Height()));
    info.m_nCurPage = m_nCurrentPage;
    info.m_bContinuePrinting = true;

    detail::DcState* s = detail::DcAccess::Of(pDC);
    if (!s || !s->CanDraw()) return exists;
    QPainter* p = s->Painter();
    if (!p) return exists;
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->drawImage(QPoint(rect.left, rect.top), img);
    p->restore();
    s->Touch(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
    return exists;
}

// ---- commands ----

void PreviewView::OnPreviewClose() {
    if (Window* bar = LiveToolBar()) bar->DestroyWindow();
    m_pToolBar = nullptr;
    // Drawing a second page or asking about one changes this number for a while; the original view
    // is to receive the current page.
    if (m_pPreviewInfo) m_pPreviewInfo->m_nCurPage = m_nCurrentPage;
    View* orig = m_pOrigView ? m_pOrigView : m_pPrintView;
    if (orig)
        orig->OnEndPrintPreview(m_pPreviewDC.get(), m_pPreviewInfo.get(), Point(0, 0), this);
    else
        DestroyWindow();
}

void PreviewView::OnPreviewPrint() {
    // The preview ends first, so that the print command reaches the view it showed.
    Window* main = nullptr;
    if (WinApp* app = GetApp()) main = app->m_pMainWnd;
    // The target handle is fetched into a local before closing, as no member can be read
    // afterwards. It is tested again below because closing may destroy windows.
    const HWND target = main ? main->m_hWnd : GetMainWindow();
    OnPreviewClose();  // `this` is gone from here on
    if (target && ::ui::IsWindow(target)) ::ui::SendMessage(target, WM_COMMAND, ID_FILE_PRINT, 0);
}

// Moves by one page even with two shown, so 3 and 4 become 4 and 5. SetCurrentPage holds the
// request at the last existing page.
void PreviewView::OnNextPage() { SetCurrentPage(m_nCurrentPage + 1, true); }

void PreviewView::OnPrevPage() {
    if (m_nCurrentPage > 1) SetCurrentPage(m_nCurrentPage - 1, true);
}

void PreviewView::OnNumPageChange() {
    if (m_nZoomState != ZOOM_OUT) return;
    // Switches between one and two pages; a limit of 1 in m_nMaxPages keeps it at one.
    m_nZoomOutPages = m_nZoomOutPages == 1 ? std::min<UINT>(2, m_nMaxPages) : 1;
    m_nPages = m_nZoomOutPages;
    SetCurrentPage(m_nCurrentPage, true);
}

void PreviewView::OnZoomIn() { SetZoomState(m_nZoomState + 1); }

void PreviewView::OnZoomOut() { SetZoomState(m_nZoomState - 1); }

void PreviewView::OnUpdateNumPageChange(CmdUI* pCmdUI) {
    // The button offers the other choice: "two pages" while one shows, "one page" while two do.
    const UINT pages = m_nZoomState == ZOOM_OUT ? m_nPages : m_nZoomOutPages;
    pCmdUI->SetText(PrintString(pages == 1 ? AFX_IDS_TWOPAGE : AFX_IDS_ONEPAGE));
    // A second page must be possible, or two slots already in use, for the switch to make sense.
    const bool more = m_pPreviewInfo && (m_pPreviewInfo->GetMaxPage() > 1 || m_nPages > 1);
    pCmdUI->Enable(m_nZoomState == ZOOM_OUT && m_nMaxPages != 1 && more);
}

void PreviewView::OnUpdateNextPage(CmdUI* pCmdUI) {
    // Tests the page after the last one in view: with 3 and 4 shown it asks for 5. In an open job
    // each update thus calls the print view's OnPrepareDC.
    const UINT next = m_nCurrentPage + (m_nZoomState == ZOOM_OUT ? m_nPages : 1);
    pCmdUI->Enable(PageExists(next));
}

void PreviewView::OnUpdatePrevPage(CmdUI* pCmdUI) {
    pCmdUI->Enable(m_pPreviewInfo && m_nCurrentPage > m_pPreviewInfo->GetMinPage());
}

void PreviewView::OnUpdateZoomIn(CmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomState != ZOOM_IN); }

void PreviewView::OnUpdateZoomOut(CmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomState != ZOOM_OUT); }

}  // namespace ui
