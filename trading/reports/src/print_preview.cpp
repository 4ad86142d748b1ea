/*
 * Shows a report in its own frame window as a print preview and prints it from there. Creating the
 * frame also creates the print view; ShowPreview then hides the program's main window, puts the
 * frame in its place and starts the preview. Closing the preview hands the main window role back
 * and destroys the frame, whose destructor shows the old window again. The preview does not print
 * by itself but passes the command to the print view.
 */
#include "trading/reports/print_preview.h"

#include <cstdio>

#include "ui/gdi.h"
#include "ui/message_box.h"
#include "ui/message_map.h"
#include "ui/message_queue.h"
#include "ui/styles.h"

namespace trading::reports {

// ---- CPrintView -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPrintView, ui::ScrollView)
ON_COMMAND(ui::ID_FILE_PRINT, OnFilePrint)
END_MESSAGE_MAP()

CPrintView::CPrintView() {
    SetLayout(PrintLayout());
    pagedOutput = true;
    kind = ReportKind::kDaily;
    pageCount = 1;
    SetScrollSizes(ui::MM_TEXT, ui::Size(100, 100));
}

void CPrintView::OnBeginPrinting(ui::DC* dc, ui::PrintInfo* info) {
    ui::ScrollView::OnBeginPrinting(dc, info);
    // Layout positions are in units of 1/600 inch, and these factors turn them into device pixels.
    // At 300 dots per inch the factor is 0.5, so a position of 1200 lands on pixel 600.
    xScale = float(dc->GetDeviceCaps(ui::LOGPIXELSX)) / 600.0f;
    yScale = float(dc->GetDeviceCaps(ui::LOGPIXELSY)) / 600.0f;
    pageHeight = dc->GetDeviceCaps(ui::VERTRES);
    pageWidth = dc->GetDeviceCaps(ui::HORZRES);
    int height = 0;
    // Measuring comes last, so the scales and page size already hold the values of this device.
    MeasureReport(info, &height);
}

void CPrintView::OnEndPrinting(ui::DC* dc, ui::PrintInfo* info) {
    ui::ScrollView::OnEndPrinting(dc, info);
    if (closeFrameAfterPrint)
        if (ui::FrameWnd* frame = GetParentFrame()) frame->DestroyWindow();
}

void CPrintView::OnEndPrintPreview(ui::DC* dc, ui::PrintInfo* info, ui::Point point,
                                   ui::PreviewView* view) {
    // The frame is looked up first, while the view is still in place, because the base class takes
    // the preview down.
    ui::FrameWnd* frame = GetParentFrame();
    ui::ScrollView::OnEndPrintPreview(dc, info, point, view);
    if (frame && frame->m_hWnd) frame->DestroyWindow();
}

// Centres the page line at the scaled footer position: text 300 wide on a page of 2000 starts at
// 850. It needs the scales and page width from OnBeginPrinting. Without print info the page number
// is 1.
void CPrintView::DrawPageFooter(ui::DC* dc, ui::PrintInfo* info) {
    char text[64];
    std::snprintf(text, sizeof text, "第%d页   共%d页", info ? int(info->m_nCurPage) : 1,
                  pageCount);
    ui::HFONT font = ui::CreatePointFont(100, "宋体", dc);
    // The font is selected before the text is measured, since the width depends on it. The old one
    // goes back before DeleteObject, because GDI does not delete a font that is in use.
    ui::HGDIOBJ old = dc->SelectObject(font);
    const ui::UINT align = dc->SetTextAlign(ui::TA_LEFT);
    const ui::Size size = dc->GetTextExtent(text);
    dc->TextOut((pageWidth - size.cx) / 2, int(float(layout.footerTop) * yScale), text);
    dc->SetTextAlign(align);
    dc->SelectObject(old);
    ui::DeleteObject(font);
}

// ---- CPreviewPrint --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPreviewPrint, ui::PreviewView)
ON_COMMAND(ui::AFX_ID_PREVIEW_CLOSE, OnClosePreview)
ON_COMMAND(ui::AFX_ID_PREVIEW_PRINT, OnPrintFromPreview)
END_MESSAGE_MAP()

void CPreviewPrint::OnDraw(ui::DC* dc) {
    ui::PreviewView::OnDraw(dc);
    // The bar's buttons follow the pages shown.
    if (m_pToolBar && m_pToolBar->m_hWnd) m_pToolBar->PostMessage(0x0363, 1, 0);
}

void CPreviewPrint::OnClosePreview() {
    auto* frame = dynamic_cast<CPrintFrame*>(GetParentFrame());
    // The main window role goes back before the frame is destroyed, so the frame is no longer the
    // program's main window when it goes. With closing set, the caller destroys the frame.
    if (frame) ui::SwapMainWindow(frame->mainWindow);
    if (!closing && frame && frame->m_hWnd) frame->DestroyWindow();
}

void CPreviewPrint::OnPrintFromPreview() {
    if (m_pPrintView && m_pPrintView->m_hWnd)
        m_pPrintView->SendMessage(ui::WM_COMMAND, ui::ID_FILE_PRINT, 0);
}

// Closes a preview that occupies the frame's first pane. If the pane is missing or holds another
// view, the cast gives null and nothing happens.
void ClosePreviewProc(ui::FrameWnd* frame) {
    ui::Window* pane = frame ? ui::Window::FromHandle(ui::GetDlgItem(frame->m_hWnd,
                                                                     int(ui::AFX_IDW_PANE_FIRST)))
                             : nullptr;
    if (auto* preview = dynamic_cast<CPreviewPrint*>(pane)) {
        preview->closing = true;
        preview->OnClosePreview();
    }
}

// ---- CPrintFrame ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPrintFrame, ui::FrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPrintFrame::CPrintFrame(ui::Window* main) : mainWindow(main) {
    const ui::Rect rect(0, 0, 800, 600);
    // OnCreate runs inside this call, so a successful return means that creating the print view
    // has already been tried.
    if (!CreateFrame("打印预览", ui::WS_OVERLAPPEDWINDOW | 0x8000, &rect)) {
        ui::MessageBox(0, "Failed to create view window\n", "", ui::MB_OK);
        return;
    }
    CenterWindow();
}

CPrintFrame::~CPrintFrame() {
    ui::SwapMainWindow(mainWindow);
    if (mainWindow && mainWindow->m_hWnd) mainWindow->ShowWindow(ui::SW_SHOW);
}

int CPrintFrame::OnCreate(ui::CREATESTRUCT* cs) {
    if (ui::FrameWnd::OnCreate(cs) == -1) return -1;
    ui::CreateContext ctx;
    ctx.m_pNewViewClass = CPrintView::StaticClass();
    ctx.m_pCurrentFrame = this;
    // The view takes the pane id that ClosePreviewProc looks up. If the cast gives null the frame
    // still opens, and ShowPreview then returns at once.
    printView = dynamic_cast<CPrintView*>(CreateView(&ctx, ui::AFX_IDW_PANE_FIRST));
    return 0;
}

void CPrintFrame::OnDestroy() {
    if (printView && printView->m_hWnd) printView->DestroyWindow();
    printView = nullptr;
    ui::FrameWnd::OnDestroy();
}

void CPrintFrame::OnClose() {
    // The preview goes first, since it needs the frame to find the window that gets the main role
    // back.
    ClosePreviewProc(this);
    DestroyWindow();
}

void CPrintFrame::ShowPreview() {
    if (!printView) return;
    printView->ShowWindow(ui::SW_SHOW);
    SetActiveView(printView);
    if (mainWindow && mainWindow->m_hWnd) {
        for (ui::WPARAM which : {ui::WPARAM(0), ui::WPARAM(1)}) {  // small, then big
            const ui::LRESULT icon = mainWindow->SendMessage(ui::WM_GETICON, which, 0);
            SendMessage(ui::WM_SETICON, which, icon);
        }
    }
    // The frame appears before the main window is hidden, so there is no moment with both out of
    // sight.
    ShowWindow(ui::SW_SHOWMAXIMIZED);
    if (mainWindow && mainWindow->m_hWnd) mainWindow->ShowWindow(ui::SW_HIDE);
    ui::SwapMainWindow(this);
    // The preview decides when the frame goes, so the end of a print job must not destroy it.
    printView->closeFrameAfterPrint = false;
    auto state = std::make_unique<ui::PrintPreviewState>();
    state->lpfnCloseProc = ClosePreviewProc;
    if (!ui::DoPrintPreview(printView, ui::AFX_IDD_PREVIEW_TOOLBAR, printView,
                            CPreviewPrint::StaticClass(), std::move(state)))
        ui::MessageBox(m_hWnd, ui::PrintString(ui::AFX_IDP_COMMAND_FAILURE), "", ui::MB_OK);
}

}  // namespace trading::reports
