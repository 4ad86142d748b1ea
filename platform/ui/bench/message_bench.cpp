// The cost of one message to a window of the calling thread, as a library's progress record
// reaches its host: a send through the handle, and a post taken and dispatched by the loop. Other
// windows live meanwhile, as in an application.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace {

constexpr ui::UINT kRecordMessage = ui::WM_APP + 0x21;
constexpr int kOtherWindows = 200;

class Counter : public ui::Window {
  public:
    long count = 0;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m == kRecordMessage) {
            count += static_cast<long>(w);
            return 0;
        }
        return ui::Window::WindowProc(m, w, l);
    }
};

struct Windows {
    Counter target;
    std::vector<std::unique_ptr<ui::Window>> others;
    bool Create() {
        for (int i = 0; i < kOtherWindows; ++i) {
            others.push_back(std::make_unique<ui::Window>());
            if (!others.back()->CreateMessageOnly()) return false;
        }
        return target.CreateMessageOnly();
    }
    ~Windows() {
        target.DestroyWindow();
        for (auto& w : others) w->DestroyWindow();
    }
};

void BM_SendMessageSameThread(benchmark::State& state) {
    Windows w;
    if (!w.Create()) {
        state.SkipWithError("no window");
        return;
    }
    const ui::HWND hwnd = w.target.m_hWnd;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui::SendMessage(hwnd, kRecordMessage, 1, 0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMessageSameThread);

void BM_PostAndDispatch(benchmark::State& state) {
    Windows w;
    if (!w.Create()) {
        state.SkipWithError("no window");
        return;
    }
    const ui::HWND hwnd = w.target.m_hWnd;
    ui::MSG msg;
    for (auto _ : state) {
        ui::PostMessage(hwnd, kRecordMessage, 1, 0);
        if (ui::PeekMessage(&msg, hwnd, kRecordMessage, kRecordMessage, ui::PM_REMOVE)) {
            ui::DispatchMessage(&msg);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostAndDispatch);

}  // namespace
