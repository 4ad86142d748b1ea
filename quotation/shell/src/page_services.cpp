#include "shell/page_services.h"

#include "common/ui/menu_base.h"
#include "shell/main_frame.h"
#include "ui/doc_view.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/styles.h"
#include "ui/window.h"

namespace shell {

namespace {

constexpr char kFuturesText[] = "期货";

void CopyItems(std::vector<std::unique_ptr<ui::Menu>>* created, ui::HMENU target,
               ui::HMENU source, bool dropFutures) {
    const int count = ui::GetMenuItemCount(source);
    for (int i = 0; i < count; ++i) {
        const ui::UINT state = ui::GetMenuState(source, ui::UINT(i), ui::MF_BYPOSITION);
        if (state & ui::MF_SEPARATOR) {
            ui::AppendMenu(target, ui::MF_SEPARATOR, 0);
            continue;
        }
        const std::string text = ui::GetMenuString(source, ui::UINT(i), ui::MF_BYPOSITION);
        if (dropFutures && text.find(kFuturesText) != std::string::npos) continue;
        const ui::UINT keep = state & (ui::MF_GRAYED | ui::MF_DISABLED | ui::MF_CHECKED);
        if (state & ui::MF_POPUP) {
            auto popup = std::make_unique<ui::Menu>();
            if (!popup->CreatePopupMenu()) continue;
            CopyItems(created, popup->m_hMenu, ui::GetSubMenu(source, i), dropFutures);
            ui::AppendMenu(target, ui::MF_POPUP | keep, std::uintptr_t(popup->m_hMenu), text);
            created->push_back(std::move(popup));
            continue;
        }
        ui::AppendMenu(target, ui::MF_STRING | keep, ui::GetMenuItemID(source, i), text);
    }
}

}  // namespace

bool UpdateActivePageTitle(const std::string& text, bool addToTitle) {
    ui::FrameWnd* frame = GetActiveChildFrame();
    if (!frame) return false;
    const std::string& title = frame->GetTitle();
    const std::string name = title.substr(0, title.find('-'));
    frame->SetTitle(text.empty() ? name : name + "-" + text);
    frame->OnUpdateFrameTitle(addToTitle);
    return true;
}

int ForwardKeyToActivePage(ui::UINT message, ui::WPARAM key, ui::LPARAM lParam) {
    ui::FrameWnd* frame = GetActiveChildFrame();
    ui::View* view = frame ? frame->GetActiveView() : nullptr;
    if (!view || !view->GetSafeHwnd()) return 0;
    frame->SetActiveView(view);
    view->SetFocus();
    view->SendMessage(message, key, lParam);
    return 1;
}

bool ShowWindowIfNeeded(ui::Window* window, int showCommand) {
    if (!window || !window->GetSafeHwnd()) return false;
    const bool show = showCommand != ui::SW_HIDE;
    if (window->IsWindowVisible() == show) return false;
    window->ShowWindow(show ? ui::SW_SHOW : ui::SW_HIDE);
    return true;
}

void UpdateMenuCommandUI(ui::Menu* menu, ui::FrameWnd* frame, bool recursive) {
    if (!menu || !menu->m_hMenu || !frame) return;
    ui::UpdateMenuCmdUI(frame, menu->m_hMenu, frame->m_bAutoMenuEnable, recursive);
}

int CopyMenuItems(std::vector<std::unique_ptr<ui::Menu>>* created, ui::Menu* target,
                  ui::Menu* source, int mode, bool includeFutures) {
    if (!created || !target || !target->m_hMenu || !source || !source->m_hMenu) return 0;
    if (mode == kCopyMenuEmptiesList) created->clear();
    const bool dropFutures = !includeFutures && dynamic_cast<CTavMenu*>(source) != nullptr;
    CopyItems(created, target->m_hMenu, source->m_hMenu, dropFutures);
    return 1;
}

}  // namespace shell
