// Printing of views: the print information, the view's print hooks and the print job (dialog,
// document, pages), and the entry to print preview.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ui/doc_view.h"
#include "ui/frame.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/print_preview.h"
#include "ui/resources.h"
#include "ui/win_app.h"

namespace ui {

namespace {

// What the framework says when no printer can be used and when a job failed. No string
// resource carries them.
const char kNoPrinterText[] = "没有可用的打印机，无法打印。";
const char kPrintFailedText[] = "打印失败。";

}  // namespace

std::string PrintString(UINT id) {
    std::string text;
    if (LoadString(id, &text) && !text.empty()) return text;
    switch (id) {
        case AFX_IDS_PREVIEWPAGEDESC:
            return "第 %u 页 \n第 %u 页-第 %u 页 \n";
        case AFX_IDP_COMMAND_FAILURE:
            return "命令失败。";
        case AFX_IDS_ONEPAGE:
            return "一页(&O)";
        case AFX_IDS_TWOPAGE:
            return "两页(&T)";
        default:
            return {};
    }
}

// ---------------------------------------------------------------------------------------------
// PrintInfo

PrintInfo::PrintInfo()
    : m_pPD(std::make_unique<PrintDialog>(
          false, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION | PD_HIDEPRINTTOFILE)) {
    m_pPD->m_pd.nMinPage = 1;
    m_pPD->m_pd.nMaxPage = 0xFFFF;
    m_pPD->m_pd.nFromPage = 1;
    m_pPD->m_pd.nToPage = 0xFFFF;
}

PrintInfo::~PrintInfo() = default;

void PrintInfo::SetMinPage(UINT page) { m_pPD->m_pd.nMinPage = std::uint16_t(page); }
void PrintInfo::SetMaxPage(UINT page) { m_pPD->m_pd.nMaxPage = std::uint16_t(page); }
UINT PrintInfo::GetMinPage() const { return m_pPD->m_pd.nMinPage; }
UINT PrintInfo::GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
UINT PrintInfo::GetFromPage() const { return m_pPD->m_pd.nFromPage; }
UINT PrintInfo::GetToPage() const { return m_pPD->m_pd.nToPage; }

bool PrintInfo::CreatePrinterDC() {
    m_pPrinterDC = m_pPD->CreatePrinterDC();
    return m_pPrinterDC != nullptr;
}

// ---------------------------------------------------------------------------------------------
// The job

std::string PrintJobName(View* view) {
    if (!view) return {};
    if (Document* doc = view->GetDocument()) {
        if (!doc->GetTitle().empty()) return doc->GetTitle();
    }
    std::string title;
    if (LoadString(AFX_IDS_APP_TITLE, &title) && !title.empty()) return title;
    if (FrameWnd* frame = view->GetParentFrame()) return frame->GetWindowText();
    return {};
}

namespace {

// A job whose length is not known (maximum page 0xFFFF) prints its first page only, unless
// OnPrepareDC says to go on.
bool DefaultContinue(const PrintInfo& info, UINT firstPage) {
    return info.GetMaxPage() != 0xFFFF || info.m_nCurPage == firstPage;
}

}  // namespace

bool RunPrintJob(View* view, PrintInfo* info, const std::string& docName) {
    if (!view || !info || !info->m_pPrinterDC) return false;
    PrinterDC* dc = info->m_pPrinterDC.get();
    view->OnBeginPrinting(dc, info);
    DOCINFO di;
    di.docName = docName;
    if (dc->StartDoc(di) <= 0) {
        view->OnEndPrinting(dc, info);
        return false;
    }
    // The range as it stands after OnBeginPrinting (which may have set the page count).
    const UINT minPage = std::max<UINT>(1, info->GetMinPage());
    const UINT maxPage = std::max(minPage, info->GetMaxPage());
    const UINT first = std::clamp(info->GetFromPage(), minPage, maxPage);
    const UINT last = std::clamp(info->GetToPage(), first, maxPage);
    bool ok = true;
    int printed = 0;
    info->m_bContinuePrinting = true;
    for (UINT page = first; page <= last; ++page) {
        info->m_nCurPage = page;
        info->m_bContinuePrinting = DefaultContinue(*info, first);
        view->OnPrepareDC(dc, info);
        if (!info->m_bContinuePrinting) break;
        if (dc->StartPage() <= 0) {
            ok = false;
            break;
        }
        info->m_rectDraw = Rect(0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
        dc->DPtoLP(&info->m_rectDraw);
        view->OnPrint(dc, info);
        if (dc->EndPage() <= 0) {
            ok = false;
            break;
        }
        ++printed;
    }
    view->OnEndPrinting(dc, info);
    if (ok && printed == 0) {
        // Nothing to print is no failure, and leaves no empty file behind.
        dc->AbortDoc();
        return true;
    }
    if (ok && dc->EndDoc() > 0) return true;
    // A page failed (or the end of the document did): the document is dropped, never kept
    // half written. AbortDoc refuses quietly when the document has already ended.
    dc->AbortDoc();
    return false;
}

// ---------------------------------------------------------------------------------------------
// The view's print members

bool View::DoPreparePrinting(PrintInfo* pInfo) {
    if (!pInfo) return false;
    PRINTDLG& pd = pInfo->m_pPD->m_pd;
    if (pd.nMaxPage < pd.nMinPage) pd.nMaxPage = pd.nMinPage;
    pd.nFromPage = pd.nMinPage;
    pd.nToPage = pd.nMaxPage;
    if (pInfo->m_bPreview || pInfo->m_bDirect) {
        // No dialog: the default printer (or the page set-up's file).
        if (!pInfo->m_pPrinterDC) {
            pInfo->m_pPD->GetDefaults();
            pInfo->CreatePrinterDC();
        }
    } else {
        pd.hwndOwner = m_hWnd;
        if (pInfo->m_pPD->DoModal() != IDOK) return false;
        pInfo->CreatePrinterDC();
    }
    if (!pInfo->m_pPrinterDC) {
        AppMessageBox(kNoPrinterText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (pInfo->m_strPageDesc.empty()) pInfo->m_strPageDesc = PrintString(AFX_IDS_PREVIEWPAGEDESC);
    if (pInfo->m_nNumPreviewPages == 0) {
        if (WinApp* app = GetApp()) pInfo->m_nNumPreviewPages = app->m_nNumPreviewPages;
    }
    return true;
}

// A view that does not prepare its job itself gets the standard preparation, so that it prints
// with the dialog's printer instead of without a context.
bool View::OnPreparePrinting(PrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

void View::OnBeginPrinting(DC*, PrintInfo*) {}

void View::OnPrint(DC* pDC, PrintInfo*) { OnDraw(pDC); }

void View::OnEndPrinting(DC*, PrintInfo*) {}

void View::OnFilePrint() {
    PrintInfo info;
    const MSG* msg = GetCurrentMessage();
    if (msg && msg->message == WM_COMMAND && LOWORD(msg->wParam) == ID_FILE_PRINT_DIRECT)
        info.m_bDirect = true;
    if (!OnPreparePrinting(&info)) return;
    if (!info.m_pPrinterDC && !info.CreatePrinterDC()) {
        AppMessageBox(kNoPrinterText, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!RunPrintJob(this, &info, PrintJobName(this)))
        AppMessageBox(kPrintFailedText, MB_OK | MB_ICONEXCLAMATION);
}

void View::OnFilePrintPreview() {
    auto state = std::make_unique<PrintPreviewState>();
    if (!DoPrintPreview(this, AFX_IDD_PREVIEW_TOOLBAR, this, PreviewView::StaticClass(),
                        std::move(state)))
        AppMessageBox(PrintString(AFX_IDP_COMMAND_FAILURE), MB_OK | MB_ICONEXCLAMATION);
}

void View::OnEndPrintPreview(DC* pDC, PrintInfo* pInfo, Point, PreviewView* pView) {
    if (!pView) return;
    if (pView->m_pPrintView) pView->m_pPrintView->OnEndPrinting(pDC, pInfo);
    // pDC and pInfo belong to the preview view: nothing uses them once it is destroyed.
    std::unique_ptr<PrintPreviewState> state = std::move(pView->m_pPreviewState);
    FrameWnd* frame = FindParentFrame(pView);
    // The pane id goes back to the frame's own pane before the preview view goes.
    pView->SetDlgCtrlID(0);
    if (frame && state) {
        SetFramePreviewMode(frame, false, state.get());
        View* old = state->pViewActiveOld;
        if (old && old->IsWindow()) frame->SetActiveView(old);
    }
    pView->DestroyWindow();  // the preview view deletes itself
    if (frame && frame->IsWindow()) {
        frame->RecalcLayout();
        frame->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
        frame->UpdateWindow();
    }
}

}  // namespace ui
