// Shared pieces of the control tests: a shown parent window that records the notifications its
// controls send (WM_COMMAND codes, WM_NOTIFY codes and records, scroll messages, colour and
// owner-draw requests), and helpers to make controls in it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ctl_host.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/loop.h"
#include "ui/test_driver.h"
#include "ui/window.h"
#include "window_test_util.h"

namespace ctltest {

using namespace ui;

struct Note {
    UINT message;  // WM_COMMAND, WM_NOTIFY, WM_HSCROLL, WM_VSCROLL, ...
    HWND from;
    int id;
    int code;  // notification code, or the scroll code
    int pos;   // scroll position
};

// A parent that logs what its children tell it. `onNotify` may answer a WM_NOTIFY.
class Parent : public Window {
  public:
    std::vector<Note> notes;
    std::function<std::optional<LRESULT>(NMHDR*)> onNotify;
    std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)> onMessage;

    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (onMessage) {
            if (auto r = onMessage(m, w, l)) return *r;
        }
        switch (m) {
            case WM_COMMAND:
                if (l) notes.push_back({m, HWND(l), LOWORD(w), HIWORD(w), 0});
                break;
            case WM_NOTIFY: {
                auto* nm = UnpackPtr<NMHDR>(l);
                notes.push_back({m, nm->hwndFrom, int(nm->idFrom), nm->code, 0});
                if (onNotify) {
                    if (auto r = onNotify(nm)) return *r;
                }
                break;
            }
            case WM_HSCROLL:
            case WM_VSCROLL:
                notes.push_back({m, HWND(l), 0, LOWORD(w), int(std::int16_t(HIWORD(w)))});
                break;
            default:
                break;
        }
        return Window::WindowProc(m, w, l);
    }

    // The codes of one kind of message, in order.
    std::vector<int> Codes(UINT message = WM_COMMAND) const {
        std::vector<int> out;
        for (const Note& n : notes) {
            if (n.message == message) out.push_back(n.code);
        }
        return out;
    }
    int Count(UINT message, int code) const {
        int k = 0;
        for (const Note& n : notes) k += (n.message == message && n.code == code) ? 1 : 0;
        return k;
    }
};

class CtlTest : public wintest::UiTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, 0, 0));
        test::PumpUntilIdle(300);
    }

    HWND Make(const char* cls, std::uint32_t style, const Rect& r, const char* text = "",
              UINT id = 100) {
        HWND h = CreateWindowEx(0, cls, text, style | WS_CHILD | WS_VISIBLE, r.left, r.top,
                                r.Width(), r.Height(), parent.m_hWnd, id);
        test::PumpUntilIdle(200);
        return h;
    }

    static QWidget* Widget(HWND h) {
        ctl::Control* c = ctl::ControlOf(h);
        return c ? c->widget() : nullptr;
    }

    static void Pump() { test::PumpUntilIdle(300); }

    Parent parent;
};

}  // namespace ctltest
