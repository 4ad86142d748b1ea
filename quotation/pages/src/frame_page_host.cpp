#include "pages/frame_page_host.h"

#include "frame/child_frame.h"
#include "pages/cut_page.h"
#include "ui/messages.h"
#include "ui/types.h"
#include "ui/window.h"

namespace {

// Keys and characters the frame takes from its pages carry this second parameter.
constexpr ui::LPARAM kFromPage = ui::LPARAM(int32_t(0xFFFF0000));

}  // namespace

CViewCutPage* FramePageHost::GetActiveCutPage(CViewCutPage* asking) {
    if (current_ && ui::IsWindow(current_))
        if (auto* page = dynamic_cast<CViewCutPage*>(ui::Window::FromHandlePermanent(current_)))
            return page;
    return asking;
}

void FramePageHost::SetCurrentPage(CViewCutPage* page) { current_ = page ? page->m_hWnd : 0; }

void FramePageHost::SendKeyToFrame(int key, CViewCutPage* page) {
    if (frame_ && frame_->m_hWnd)
        frame_->SendMessage(ui::WM_KEYDOWN, ui::WPARAM(key), ui::PackPtr(page));
}

void FramePageHost::SendFrameCommand(ui::UINT id) {
    if (frame_ && frame_->m_hWnd) frame_->SendMessage(ui::WM_COMMAND, id, 0);
}

void FramePageHost::RequestPageData(CViewCutPage* page) {
    if (page) page->RequestData();
    if (frame_ && frame_->m_hWnd) frame_->RefreshPage();
}

void FramePageHost::SendCharToFrame(ui::UINT ch) {
    if (frame_ && frame_->m_hWnd) frame_->SendMessage(ui::WM_CHAR, ch, kFromPage);
}

ui::Window* FramePageHost::MenuOwner(CViewCutPage* page) {
    if (frame_ && frame_->m_hWnd) return frame_;
    return CutPageHost::MenuOwner(page);
}

bool FramePageHost::HasMainWindow() { return ui::GetMainWindow() != 0; }
