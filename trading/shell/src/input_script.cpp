/*
 * Runs queued steps one at a time from a timer on its window. Then, WaitFor and Pause only append
 * to steps_; after Start, a tick runs the front step once its condition, if it has one, holds. An
 * empty queue stops the timer, so steps added after that need another Start.
 */
#include "trading/shell/input_script.h"

#include <cstdint>

#include "ui/messages.h"

namespace trading::shell {

namespace {
constexpr std::uintptr_t kStepTimer = 1;
constexpr std::uintptr_t kPauseTimer = 2;
}  // namespace

InputScript& InputScript::Then(std::function<void()> step) {
    steps_.push_back({nullptr, std::move(step)});
    return *this;
}

InputScript& InputScript::WaitFor(std::function<bool()> cond) {
    steps_.push_back({std::move(cond), [] {}});
    return *this;
}

InputScript& InputScript::Pause(ui::UINT ms) {
    // The step captures this, so the script must not move in memory before it has run.
    steps_.push_back({nullptr, [this, ms] {
                          KillTimer(kStepTimer);
                          SetTimer(kPauseTimer, ms);
                      }});
    return *this;
}

void InputScript::Start() {
    if (!m_hWnd) CreateMessageOnly();
    SetTimer(kStepTimer, period_);
}

ui::LRESULT InputScript::WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) {
    if (m == ui::WM_TIMER && w == kPauseTimer) {
        KillTimer(kPauseTimer);
        SetTimer(kStepTimer, period_);
        return 0;
    }
    if (m != ui::WM_TIMER || w != kStepTimer) return ui::Window::WindowProc(m, w, l);
    // A step may run a modal loop in which this timer fires again: it waits for that step.
    if (running_) return 0;
    if (steps_.empty()) {
        KillTimer(kStepTimer);
        return 0;
    }
    if (steps_.front().ready && !steps_.front().ready()) return 0;
    Step step = std::move(steps_.front());
    // Removed before it runs, so a step can append further steps to the queue.
    steps_.pop_front();
    running_ = true;
    step.run();
    running_ = false;
    return 0;
}

}  // namespace trading::shell
