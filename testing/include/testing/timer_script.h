// Steps of a test that run one after the other from a timer of the thread, inside whatever loop
// pumps (a modal dialog's, a message box's): the way a test works a window whose loop does not
// return until the window closes. One script per default step delay, shared by a test program.
#pragma once

#include <ui/window.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

namespace suitetest {

template <ui::UINT DefaultDelayMs>
class TimerScript {
  public:
    static TimerScript& Get() {
        static TimerScript s;
        return s;
    }
    void Then(std::function<void()> step, ui::UINT delayMs = DefaultDelayMs) {
        steps_.push_back({std::move(step), delayMs});
        if (!timer_) Arm();
    }
    // Holds the queued steps until cond() holds (at most about three seconds): the window they
    // work on shows once its modal loop runs.
    void WaitFirst(std::function<bool()> cond) {
        steps_.push_front({Wait(std::move(cond), 150), 20});
        if (!timer_) Arm();
    }
    // Holds the steps queued after it until cond() holds (at most about three seconds).
    void WaitFor(std::function<bool()> cond) {
        Then([this, cond] {
            steps_.push_front({Wait(cond, 150), 20});
            if (!timer_) Arm();
        }, 20);
    }
    bool Done() const { return steps_.empty() && !timer_; }
    void Clear() {
        steps_.clear();
        if (timer_) ui::KillTimer(0, timer_);
        timer_ = 0;
    }

  private:
    struct Step {
        std::function<void()> fn;
        ui::UINT delay;
    };
    std::function<void()> Wait(std::function<bool()> cond, int tries) {
        return [this, cond, tries] {
            if (cond() || tries <= 0) return;
            steps_.push_front({Wait(cond, tries - 1), 20});
            if (!timer_) Arm();
        };
    }
    void Arm() { timer_ = ui::SetTimer(0, 0, steps_.front().delay, &TimerScript::Fire); }
    static void Fire(ui::HWND, ui::UINT, std::uintptr_t id, std::uint32_t) {
        TimerScript& s = Get();
        ui::KillTimer(0, id);
        s.timer_ = 0;
        if (s.steps_.empty()) return;
        Step step = std::move(s.steps_.front());
        s.steps_.pop_front();
        if (!s.steps_.empty()) s.Arm();
        step.fn();
    }
    std::deque<Step> steps_;
    std::uintptr_t timer_ = 0;
};

}  // namespace suitetest
