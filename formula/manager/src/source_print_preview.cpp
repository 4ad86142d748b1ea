// The print preview of formula source.
#include "formula_manager/source_print_preview.h"

#include <memory>
#include <utility>

#include "common/ui/print_preview_window.h"
#include "formula_manager/source_printing.h"
#include "ui/frame.h"
#include "ui/gdi.h"
#include "ui/message_box.h"

namespace {

// Shows formula source in a print preview window and supplies its pages. ShowSourcePrintPreview
// creates a frame, puts a view in it and starts the preview with that view as the source of pages.
// The view first counts the pages for the device and sets the page range, then draws single pages
// on request. Counting and drawing go through the same layout code, so page numbers mean the same
// in both.
constexpr ui::UINT kPreviewFrameStyle = 0x10CF8000;  // visible overlapped window with a title

}  // namespace

CSourcePrintView::CSourcePrintView(std::string text, SourceWordList functions,
                                   SourceWordList keywords)
    : text_(std::move(text)), functions_(std::move(functions)), keywords_(std::move(keywords)) {}

bool CSourcePrintView::OnPreparePrinting(ui::PrintInfo* info) {
    if (!info) return false;
    return DoPreparePrinting(info);
}

void CSourcePrintView::OnBeginPrinting(ui::DC* dc, ui::PrintInfo* info) {
    if (!dc || !info) return;
    const ui::Rect page(0, 0, dc->GetDeviceCaps(ui::HORZRES), dc->GetDeviceCaps(ui::VERTRES));
    // The layout starts at page 1, so even empty text gives one page and the range set below stays
    // valid.
    pages_ = CountSourcePages(*dc, SourcePrintArea(*dc, page), text_, functions_, keywords_);
    info->SetMinPage(1);
    info->SetMaxPage(ui::UINT(pages_));
}

void CSourcePrintView::OnPrint(ui::DC* dc, ui::PrintInfo* info) {
    if (!dc || !info) return;
    // The margins are taken off the drawing rectangle again here, because it is the whole page
    // that comes in.
    DrawSourcePage(*dc, SourcePrintArea(*dc, info->m_rectDraw), int(info->m_nCurPage), text_,
                   functions_, keywords_);
}

ui::HWND ShowSourcePrintPreview(ui::Window* owner, int* openFlag, const std::string& text,
                                const SourceWordList& functions, const SourceWordList& keywords) {
    const ui::HWND ownerWnd = owner ? owner->GetSafeHwnd() : 0;
    auto fail = [&] {
        ui::MessageBox(ownerWnd, ui::PrintString(ui::AFX_IDP_COMMAND_FAILURE), std::string(),
                       ui::MB_OK);
        return ui::HWND(0);
    };
    auto* frame = new CTavPrintWnd(ownerWnd, openFlag, 0);
    const ui::Rect rect(60, 60, 960, 700);
    if (!frame->CreateFrame("打印预览", kPreviewFrameStyle, &rect)) {
        // No window exists yet, so the frame object is deleted directly. The later failures go
        // through DestroyWindow instead.
        delete frame;
        return fail();
    }
    // The view lives in the frame and deletes itself with its window.
    auto* view = new CSourcePrintView(text, functions, keywords);
    if (!view->Create(nullptr, nullptr, ui::WS_CHILD, ui::Rect(0, 0, 10, 10), frame,
                      ui::AFX_IDW_PANE_FIRST)) {
        frame->DestroyWindow();
        return fail();
    }
    frame->SetActiveView(view);
    // Set only once frame and view both exist, and put back to 0 if the preview does not start.
    if (openFlag) *openFlag = 1;
    // The preview takes its place in the main window's stead: its own frame.
    ui::Window* main = ui::SwapMainWindow(frame);
    const bool shown = ui::DoPrintPreview(view, 0, view, CTavNewsPreView::StaticClass(),
                                          std::make_unique<ui::PrintPreviewState>());
    // The former main window is restored before the result is tested, so that success and failure
    // both leave it in place.
    ui::SwapMainWindow(main);
    if (!shown) {
        frame->DestroyWindow();
        if (openFlag) *openFlag = 0;
        return fail();
    }
    return frame->GetSafeHwnd();
}
