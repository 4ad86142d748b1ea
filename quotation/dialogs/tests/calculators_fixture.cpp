/*
 * Queues steps for modal dialogs and runs them from a timer, which keeps firing inside the
 * dialog's own message loop. Steps run in the order queued, each waiting until a visible window
 * has its item.
 */
#include "calculators_fixture.h"

#include <deque>
#include <utility>

#include "ui/window.h"

namespace calctest {
namespace {

std::deque<std::pair<int, std::function<void(ui::HWND)>>>& Pending() {
    static std::deque<std::pair<int, std::function<void(ui::HWND)>>> pending;
    return pending;
}

void FireStep(ui::HWND, ui::UINT, std::uintptr_t id, std::uint32_t) {
    auto& pending = Pending();
    if (pending.empty()) {
        ui::KillTimer(0, id);
        return;
    }
    const int item = pending.front().first;
    ui::HWND found = 0;
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, item)) found = h;
    if (!found) return;
    // The step leaves the queue before it runs, since it may open another dialog or queue more
    // steps and so re-enter this function.
    auto step = std::move(pending.front().second);
    pending.pop_front();
    if (pending.empty()) ui::KillTimer(0, id);
    step(found);
}

}  // namespace

void WhenShown(int itemId, std::function<void(ui::HWND)> step) {
    Pending().emplace_back(itemId, std::move(step));
    ui::SetTimer(0, 0x7C41, 30, &FireStep);
}

}  // namespace calctest
