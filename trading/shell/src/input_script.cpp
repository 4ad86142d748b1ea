#include "trading/shell/input_script.h"

#include "ui/messages.h"

namespace trading::shell {

InputScript& InputScript::Then(std::function<void()> step) {
    steps_.push_back({nullptr, std::move(step)});
    return *this;
}

InputScript& InputScript::WaitFor(std::function<bool()> cond) {
    steps_.push_back({std::move(cond), [] {}});
    return *this;
}

void InputScript::Start() {
    if (!m_hWnd) CreateMessageOnly();
    SetTimer(1, period_);
}

ui::LRESULT InputScript::WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) {
    if (m != ui::WM_TIMER || w != 1) return ui::Window::WindowProc(m, w, l);
    // A step may run a modal loop in which this timer fires again: it waits for that step.
    if (running_) return 0;
    if (steps_.empty()) {
        KillTimer(1);
        return 0;
    }
    if (steps_.front().ready && !steps_.front().ready()) return 0;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    running_ = true;
    step.run();
    running_ = false;
    return 0;
}

}  // namespace trading::shell
