// Printing a page view: one sheet per job (header, the page's cells, footer), and its preview
// in a frame of its own that a second command shows again instead of making another.
#include <ctime>

#include "common/ui/print_preview_window.h"
#include "pages/cut_page.h"
#include "pages/page_print.h"
#include "pages/table_window.h"
#include "pages/page_views.h"
#include "ui/frame.h"
#include "ui/message_box.h"
#include "ui/print_preview.h"

namespace {

constexpr ui::UINT kPreviewFrameStyle = 0x10CF8000;  // visible overlapped window with a title

}  // namespace

bool CQXBaseView::OnPreparePrinting(ui::PrintInfo* info) {
    if (!info) return false;
    info->SetMaxPage(1);
    if (!DoPreparePrinting(info)) {
        if (!info->m_pPrinterDC && !info->m_bPreview)
            ui::MessageBox(m_hWnd, "指定的打印机不能打开，请检查打印机安装是否正确！",
                           std::string(), ui::MB_OK);
        return false;
    }
    return true;
}

namespace {

// The table window that stands for the page prints the page through its grid.
CTableBaseWnd* PrintingTable(CViewCutPage* page) {
    CTableBaseWnd* table = page ? page->GetHostedTableWindow() : nullptr;
    return table && table->GetGrid() ? table : nullptr;
}

}  // namespace

void CQXBaseView::OnBeginPrinting(ui::DC* dc, ui::PrintInfo* info) {
    if (!dc || !info) return;
    info->SetMaxPage(1);
    info->m_nCurPage = 1;
    if (CTableBaseWnd* table = PrintingTable(page_.get())) table->PreparePrinting(dc);
}

void CQXBaseView::OnEndPrinting(ui::DC* dc, ui::PrintInfo* info) {
    if (CTableBaseWnd* table = PrintingTable(page_.get())) table->EndPrinting(dc);
    ui::View::OnEndPrinting(dc, info);
}

void CQXBaseView::OnPrint(ui::DC* dc, ui::PrintInfo* info) {
    if (!dc || !info || !page_) return;
    if (CTableBaseWnd* table = PrintingTable(page_.get())) {
        table->PrintPage(dc);
        return;
    }
    PrintCutPage(*page_, *dc, info->m_rectDraw, dc->GetDeviceCaps(ui::HORZRES),
                 dc->GetDeviceCaps(ui::VERTRES), GetPageTitle(), std::time(nullptr));
}

std::string CQXBaseView::GetPageTitle() const {
    if (page_) {
        const std::string own = page_->GetPageTitle();
        if (!own.empty()) return own;
    }
    for (ui::Window* w = GetParent(); w; w = w->GetParent()) {
        const std::string text = w->GetWindowText();
        if (!text.empty()) return text;
    }
    return std::string();
}

ui::Window* CQXBaseView::GetPreviewWindow() const {
    return previewOpen_ && preview_ && ui::IsWindow(preview_) ? ui::Window::FromHandle(preview_)
                                                              : nullptr;
}

void CQXBaseView::OnFilePrintPreview() {
    if (ui::Window* open = GetPreviewWindow()) {
        open->ShowWindow(ui::SW_SHOWNORMAL);
        return;
    }
    auto* frame = new CTavPrintWnd(m_hWnd, &previewOpen_, m_hWnd);
    const ui::Rect rect(60, 60, 960, 700);
    if (!frame->CreateFrame("", kPreviewFrameStyle, &rect)) {
        delete frame;
        ui::MessageBox(m_hWnd, ui::PrintString(ui::AFX_IDP_COMMAND_FAILURE), std::string(),
                       ui::MB_OK);
        return;
    }
    preview_ = frame->m_hWnd;
    previewOpen_ = 1;
    // The preview takes its place in the main window's stead: its own frame.
    ui::Window* main = ui::SwapMainWindow(frame);
    const bool shown = ui::DoPrintPreview(this, 0, this, CTavNewsPreView::StaticClass(),
                                          std::make_unique<ui::PrintPreviewState>());
    ui::SwapMainWindow(main);
    if (!shown) {
        frame->DestroyWindow();
        preview_ = 0;
        previewOpen_ = 0;
        ui::MessageBox(m_hWnd, ui::PrintString(ui::AFX_IDP_COMMAND_FAILURE), std::string(),
                       ui::MB_OK);
    }
}

ui::LRESULT CQXBaseView::OnPrintMessage(ui::WPARAM dc, ui::LPARAM info) {
    if (dc || info) OnPrint(ui::UnpackPtr<ui::DC>(dc), ui::UnpackPtr<ui::PrintInfo>(info));
    // The frame is gone: the next preview makes a new one.
    if (!dc && !info) preview_ = 0;
    return 0;
}
