// A test-only input script: steps run one after another from a timer inside whatever message
// loop runs (modal dialogs included), each step waiting for its condition first. The window
// tests use it, and Korvane runs one when started with --test-script (the end-to-end test).
#pragma once

#include <deque>
#include <functional>

#include "ui/window.h"

namespace trading::shell {

class InputScript : public ui::Window {
  public:
    explicit InputScript(ui::UINT periodMs = 10) : period_(periodMs) {}
    InputScript& Then(std::function<void()> step);
    // Waits until cond holds, then goes on with the next step.
    InputScript& WaitFor(std::function<bool()> cond);
    // Rests `ms` milliseconds without polling, then goes on (the idle measurement).
    InputScript& Pause(ui::UINT ms);
    void Start();
    bool Done() const { return steps_.empty(); }
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override;

  private:
    struct Step {
        std::function<bool()> ready;  // null: ready at once
        std::function<void()> run;
    };
    ui::UINT period_;
    std::deque<Step> steps_;
    bool running_ = false;
};

}  // namespace trading::shell
