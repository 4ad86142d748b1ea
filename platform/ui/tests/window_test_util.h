// Shared pieces of the window-core tests: a fixture that starts the layer headless and cleans
// up the windows a test left behind, and a window that records what it receives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/input.h"
#include "ui/loop.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace wintest {

using namespace ui;

class UiTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
    void TearDown() override {
        ReleaseCapture();
        ClipCursor(nullptr);
        for (HWND h : GetTopLevelWindows()) {
            if (GetWindowThreadProcessId(h) == GetCurrentThreadId()) DestroyWindow(h);
        }
        ui::test::PumpUntilIdle(500);
    }
};

// One received message.
struct Got {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A window that logs every message and may answer some itself.
class Probe : public Window {
  public:
    std::vector<Got> log;
    std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)> answer;

    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        log.push_back({m_hWnd, m, w, l});
        if (answer) {
            if (auto r = answer(m, w, l)) return *r;
        }
        return Window::WindowProc(m, w, l);
    }
    // The logged messages of one number, in order.
    std::vector<Got> Of(UINT m) const {
        std::vector<Got> out;
        for (auto& g : log) {
            if (g.message == m) out.push_back(g);
        }
        return out;
    }
    int Count(UINT m) const { return int(Of(m).size()); }
};

inline bool MakeTop(Window& w, int x = 10, int y = 10, int cx = 200, int cy = 150,
                    std::uint32_t style = WS_POPUP | WS_VISIBLE) {
    return w.CreateEx(0, nullptr, "top", style, x, y, cx, cy, 0, 0);
}

inline bool MakeChild(Window& w, Window& parent, const Rect& r, UINT id = 1,
                      std::uint32_t style = WS_CHILD | WS_VISIBLE, std::uint32_t ex = 0) {
    return w.CreateEx(ex, nullptr, "child", style, r.left, r.top, r.Width(), r.Height(),
                      parent.m_hWnd, id);
}

}  // namespace wintest
