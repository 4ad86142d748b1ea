// The program-wide tool windows the page frame opens: the broker seat list and the spot
// investment calculator, each made once and kept while its window lives.
#include <memory>

#include "frame/frame_windows.h"
#include "shell/main_frame.h"
#include "ui/window.h"

namespace {

std::unique_ptr<BrokerListWindow>& BrokerList() {
    static auto* list = new std::unique_ptr<BrokerListWindow>();
    return *list;
}

// The calculator sets this to null when its window goes.
ui::Window* g_investCalculator = nullptr;

bool IsLive(ui::Window* w) { return w && w->GetSafeHwnd() && ui::IsWindow(w->GetSafeHwnd()); }

}  // namespace

BrokerListWindow* GetBrokerListWindow() {
    std::unique_ptr<BrokerListWindow>& list = BrokerList();
    if (list && !IsLive(list->GetWindow())) list.reset();
    return list.get();
}

void DestroyBrokerListWindow() { BrokerList().reset(); }

namespace {

// The one list, made over parent when there is none.
BrokerListWindow* EnsureBrokerList(ui::Window* parent) {
    if (BrokerListWindow* list = GetBrokerListWindow()) return list;
    BrokerList() = GetFrameWindowFactory().MakeBrokerListWindow(parent);
    return GetBrokerListWindow();
}

void CentreAndShow(BrokerListWindow* list) {
    ui::Window* window = list->GetWindow();
    window->CenterWindow();
    window->ShowWindow(ui::SW_SHOW);
}

}  // namespace

bool ShowBrokerList(ui::Window* parent) {
    BrokerListWindow* list = EnsureBrokerList(parent);
    if (!list) return false;
    CentreAndShow(list);
    return true;
}

int ShowBrokerSeat(const char seat[4], ui::Window* parent) {
    if (!seat) return 0;
    BrokerListWindow* list = EnsureBrokerList(parent);
    if (!list) return 0;
    if (!list->FindSeat(seat, false)) return -1;
    CentreAndShow(list);
    return 1;
}

ui::Window* GetInvestCalculator() { return IsLive(g_investCalculator) ? g_investCalculator : nullptr; }

bool ShowInvestCalculator(ui::Window* parent) {
    if (!GetInvestCalculator()) {
        g_investCalculator = GetFrameWindowFactory().MakeInvestCalculator(parent, &g_investCalculator);
        if (!GetInvestCalculator()) {
            g_investCalculator = nullptr;
            return false;
        }
    }
    g_investCalculator->ShowWindow(ui::SW_SHOW);
    g_investCalculator->CenterWindow(shell::GetMainFrame());
    g_investCalculator->BringWindowToTop();
    return true;
}

void DestroyInvestCalculator() {
    if (ui::Window* calculator = GetInvestCalculator()) calculator->DestroyWindow();
    g_investCalculator = nullptr;
}
