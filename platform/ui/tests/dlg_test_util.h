// Shared pieces of the dialog, menu and common-dialog tests: small stand-in controls that answer
// the messages the dialog manager sends (so dialog tests do not depend on the real controls),
// a script that runs steps from a timer inside whatever loop is running, and a fixture.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/dialog.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"
#include "ui/window.h"
#include "window_test_util.h"

namespace dlgtest {

using namespace ui;

// Names of their own, so these classes can be registered next to the real controls.
inline constexpr const char* kTestButton = "DlgTestButton";
inline constexpr const char* kTestStatic = "DlgTestStatic";
inline constexpr const char* kTestEdit = "DlgTestEdit";
inline constexpr const char* kTestCombo = "DlgTestCombo";

constexpr UINT kBmGetCheck = 0xF0, kBmSetCheck = 0xF1, kBmSetStyle = 0xF4, kBmClick = 0xF5;
constexpr UINT kEmSetSel = 0xB1, kEmLimitText = 0xC5;
constexpr UINT kCbAddString = 0x143, kCbGetCurSel = 0x147, kCbGetLbText = 0x148,
               kCbGetLbTextLen = 0x149, kCbSelectString = 0x14D, kCbSetCurSel = 0x14E,
               kCbFindStringExact = 0x158;
constexpr std::uint32_t kBsPush = 0, kBsDefPush = 1, kBsCheck = 2, kBsAutoCheck = 3, kBsRadio = 4,
                        kBsGroup = 7, kBsAutoRadio = 9;
constexpr std::uint32_t kEsMultiLine = 4, kEsWantReturn = 0x1000;

// A button: check state, BM_CLICK toggling the auto types, BN_CLICKED to the parent, a click by
// mouse, Space.
class TestButton : public Window {
  public:
    int check = 0;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        // The button kind sits in the low four style bits. It is read anew for each message
        // because kBmSetStyle can change it at run time.
        const std::uint32_t type = GetStyle() & 0x0F;
        switch (m) {
            case WM_GETDLGCODE:
                // These two answers tell the dialog manager which button is the default one, so
                // that it can move the default mark as the focus moves.
                if (type == kBsPush) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
                if (type == kBsDefPush) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
                if (type == kBsRadio || type == kBsAutoRadio) return DLGC_BUTTON | DLGC_RADIOBUTTON;
                // A group box only frames other controls, so it answers like a static and is not
                // treated as a button.
                if (type == kBsGroup) return DLGC_STATIC;
                return DLGC_BUTTON;
            case kBmGetCheck:
                return check;
            case kBmSetCheck:
                check = int(w);
                return 0;
            case kBmSetStyle:
                // Replaces the low four bits only; visibility, tab stop and the other style bits
                // survive.
                ModifyStyle(0x0F, std::uint32_t(w) & 0x0F);
                return 0;
            case kBmClick:
                // Only the auto kinds change their own state. A plain check box or radio button
                // just reports the click and leaves the state to its parent.
                if (type == kBsAutoCheck) check = check ? 0 : 1;
                if (type == kBsAutoRadio) {
                    // Clears every other auto radio button under the same parent, so one parent
                    // holds a single set of them; group borders are not looked at.
                    for (HWND h : GetChildWindows(ui::GetParent(m_hWnd))) {
                        if (h != m_hWnd && (GetWindowStyle(h) & 0x0F) == kBsAutoRadio)
                            ui::SendMessage(h, kBmSetCheck, 0, 0);
                    }
                    check = 1;
                }
                // Sent after the state has changed, so a handler that reads the check sees the new
                // value. The high word 0 is BN_CLICKED.
                ui::SendMessage(ui::GetParent(m_hWnd), WM_COMMAND,
                                MAKEWPARAM(std::uint16_t(GetDlgCtrlID()), 0), LPARAM(m_hWnd));
                return 0;
            case WM_LBUTTONDOWN:
                ui::SetFocus(m_hWnd);
                return 0;
            case WM_LBUTTONUP:
                // Mouse, Space and kBmClick all end in the same branch, so they toggle and notify
                // alike. The click comes on release, not on press.
                return SendMessage(kBmClick);
            case WM_KEYUP:
                if (w == WPARAM(VK_SPACE)) return SendMessage(kBmClick);
                break;
            default:
                break;
        }
        return Window::WindowProc(m, w, l);
    }
};

class TestStatic : public Window {
  public:
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        // This answer keeps the dialog manager from treating the control as one that takes input.
        if (m == WM_GETDLGCODE) return DLGC_STATIC;
        return Window::WindowProc(m, w, l);
    }
};

// An edit that takes typed characters into its text and records selection and limit requests.
class TestEdit : public Window {
  public:
    // -2 means that no request has come yet; -1 would not do, since it is a normal argument when
    // selecting all text.
    int selStart = -2, selEnd = -2;
    int limit = 0;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        switch (m) {
            case WM_GETDLGCODE: {
                // Characters and arrow keys stay with the edit instead of moving the focus.
                // DLGC_HASSETSEL lets the dialog manager select the text when the focus arrives,
                // which selStart and selEnd then record.
                LRESULT c = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
                // A multi-line edit also claims Enter, Tab and Esc, which would otherwise go to
                // the dialog.
                if (GetStyle() & kEsMultiLine) c |= DLGC_WANTALLKEYS;
                return c;
            }
            case WM_CHAR: {
                std::string t = GetWindowText();
                // 8 is Backspace, which does nothing on an empty text. Other control characters
                // except a carriage return are swallowed without changing the text.
                if (w == 8) {
                    if (!t.empty()) t.pop_back();
                } else if (w >= 0x20 || w == '\r') {
                    t.push_back(char(w));
                }
                SetWindowText(t);
                return 0;
            }
            case kEmSetSel:
                selStart = int(w);
                selEnd = int(l);
                return 0;
            case kEmLimitText:
                limit = int(w);
                return 0;
            case WM_LBUTTONDOWN:
                ui::SetFocus(m_hWnd);
                return 0;
            default:
                break;
        }
        return Window::WindowProc(m, w, l);
    }
};

// A combo box with a list and a selection (editable unless CBS_DROPDOWNLIST).
class TestCombo : public Window {
  public:
    std::vector<std::string> items;
    int sel = -1;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        // A lambda rather than a value, because l is a string pointer only in some messages and
        // must not be read in the others.
        auto text = [&] { return std::string(UnpackPtr<const char>(l)); };
        switch (m) {
            case WM_GETDLGCODE:
                return DLGC_WANTCHARS | DLGC_WANTARROWS;
            case kCbAddString:
                items.push_back(text());
                // Items are not sorted, so the index returned is the last one.
                return LRESULT(items.size() - 1);
            case kCbGetCurSel:
                return sel;
            case kCbSetCurSel:
                // An index past the end, or -1, clears the selection: with three items, 5 gives
                // -1. The window text then stays as it was.
                sel = int(w) < int(items.size()) ? int(w) : -1;
                if (sel >= 0) SetWindowText(items[sel]);
                return sel;
            case kCbGetLbTextLen:
                // The length excludes the terminating zero, while kCbGetLbText copies it too, so
                // the caller's buffer needs one byte more than this.
                return int(w) >= 0 && int(w) < int(items.size()) ? LRESULT(items[w].size()) : -1;
            case kCbGetLbText:
                if (int(w) < 0 || int(w) >= int(items.size())) return -1;
                std::memcpy(UnpackPtr<char>(l), items[w].c_str(), items[w].size() + 1);
                return LRESULT(items[w].size());
            case kCbSelectString:
            case kCbFindStringExact: {
                const std::string t = text();
                for (int i = 0; i < int(items.size()); ++i) {
                    // Selecting takes the first item that begins with the text, finding needs the
                    // whole item to be equal. Both respect case: "ab" selects "abc" but does not
                    // find it.
                    const bool hit =
                        m == kCbSelectString ? items[i].rfind(t, 0) == 0 : items[i] == t;
                    if (!hit) continue;
                    // Goes through the control's own message so that the window text follows the
                    // selection.
                    if (m == kCbSelectString) SendMessage(kCbSetCurSel, WPARAM(i));
                    return i;
                }
                return -1;
            }
            default:
                break;
        }
        return Window::WindowProc(m, w, l);
    }
};

// A tab control standing in for the real one until it is built: items, selection, the
// display-area arithmetic and a click that asks the parent (TCN_SELCHANGING, TCN_SELCHANGE).
class TestTab : public Window {
  public:
    std::vector<std::string> items;
    int sel = -1;
    static constexpr int kTabW = 60, kRowH = 22;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        switch (m) {
            case 0x1304:  // TCM_GETITEMCOUNT
                return LRESULT(items.size());
            case 0x1307: {  // TCM_INSERTITEM
                // Mirrors the start of the caller's item structure. The two middle fields are
                // there only to put text at the right offset, so their sizes must not change.
                struct Item {
                    UINT mask;
                    std::uint32_t a, b;
                    char* text;
                };
                const auto* it = UnpackPtr<const Item>(l);
                // A position past the end appends instead of failing, and the position really used
                // is returned.
                const std::size_t at = std::min<std::size_t>(w, items.size());
                items.insert(items.begin() + at, it && it->text ? it->text : "");
                // The first tab inserted becomes the current one, without a notification.
                if (sel < 0) sel = 0;
                return LRESULT(at);
            }
            case 0x1308:  // TCM_DELETEITEM
                if (w < items.size()) items.erase(items.begin() + w);
                return 1;
            // All tabs are equally wide and stand in one row: tab 2 covers x from 120 to 180.
            case 0x130A: {  // TCM_GETITEMRECT
                *UnpackPtr<Rect>(l) = Rect(int(w) * kTabW, 0, int(w + 1) * kTabW, kRowH);
                return 1;
            }
            case 0x130B:  // TCM_GETCURSEL
                return sel;
            // Returns the previous selection and does not notify the parent; only a click does. An
            // index past the end changes nothing.
            case 0x130C: {  // TCM_SETCURSEL
                const int old = sel;
                if (int(w) < int(items.size())) sel = int(w);
                return old;
            }
            case 0x1328: {  // TCM_ADJUSTRECT
                auto* r = UnpackPtr<Rect>(l);
                // Non-zero w grows a page area to the whole control, zero shrinks the control to
                // its page area. For zero, (0, 0, 200, 100) becomes (2, 24, 198, 98).
                const int k = w ? 1 : -1;
                r->left -= 2 * k;
                r->right += 2 * k;
                r->top -= (kRowH + 2) * k;
                r->bottom += 2 * k;
                return 0;
            }
            case WM_LBUTTONDOWN: {
                // Only x counts: 130 / 60 is tab 2. A click past the last tab or on the current
                // one sends nothing.
                const int index = GET_X_LPARAM(l) / kTabW;
                if (index >= int(items.size()) || index == sel) return 0;
                NMHDR n;
                n.hwndFrom = m_hWnd;
                n.idFrom = std::uintptr_t(GetDlgCtrlID());
                n.code = -552;  // TCN_SELCHANGING
                const HWND parent = ui::GetParent(m_hWnd);
                // The parent may veto with a non-zero answer; the selection is then untouched.
                // This is how a page that refuses to leave keeps its tab.
                if (ui::SendMessage(parent, WM_NOTIFY, n.idFrom, PackPtr(&n))) return 0;
                // Set before the second notification, so a parent that asks for the current tab in
                // its handler gets the new one.
                sel = index;
                n.code = -551;  // TCN_SELCHANGE
                ui::SendMessage(parent, WM_NOTIFY, n.idFrom, PackPtr(&n));
                return 0;
            }
            default:
                break;
        }
        return Window::WindowProc(m, w, l);
    }
};

// Runs before every DialogTest. The DlgTest classes are registered each time, the standard names
// only when nothing holds them yet.
inline void RegisterTestControls() {
    auto reg = [](const char* name, std::function<std::unique_ptr<Window>()> f) {
        WindowClass wc;
        wc.name = name;
        wc.brushIndex = 15 + 1;
        wc.cursor = 32512;
        wc.factory = std::move(f);
        RegisterClass(wc);
    };
    reg(kTestButton, [] { return std::make_unique<TestButton>(); });
    reg(kTestStatic, [] { return std::make_unique<TestStatic>(); });
    reg(kTestEdit, [] { return std::make_unique<TestEdit>(); });
    reg(kTestCombo, [] { return std::make_unique<TestCombo>(); });
    // The sheet and the message box use the real controls; stand in where they are missing.
    if (!FindClass("SysTabControl32"))
        reg("SysTabControl32", [] { return std::make_unique<TestTab>(); });
    if (!FindClass("Button")) reg("Button", [] { return std::make_unique<TestButton>(); });
}

// Clicks tab `index` of a tab control (real or stand-in).
inline void ClickTab(HWND tab, int index) {
    Rect r;
    // The control itself reports where the tab is, so the click lands on it whatever the real
    // control's tab widths are. The call is synchronous, so r is filled when it returns.
    ui::SendMessage(tab, 0x130A, WPARAM(index), PackPtr(&r));
    ui::test::Click(tab, r.CenterPoint());
}

template <class T>
T* Ctl(HWND dlg, int id) {
    return dynamic_cast<T*>(Window::FromHandlePermanent(GetDlgItem(dlg, id)));
}

// Steps run one by one from a timer: a timer fires only when nothing else waits, so each step
// sees the effects of the input the previous one made, in whatever loop is running.
class Script : public Window {
  public:
    explicit Script(UINT periodMs = 5) : period_(periodMs) {}
    Script& Then(std::function<void()> step) {
        // Only queues the step; nothing runs before Start and a running message loop.
        steps_.push_back(std::move(step));
        return *this;
    }
    // Waits (a tick at a time) until cond holds, then goes on.
    Script& WaitFor(std::function<bool()> cond) {
        // Shared because each retry queues a new closure, and all of them use the same condition
        // object with whatever state it holds.
        auto c = std::make_shared<std::function<bool()>>(std::move(cond));
        std::function<void()> step;
        step = [this, c] {
            // Put back at the front, so the later steps keep waiting behind it. There is no time
            // limit: a condition that never holds keeps the script here.
            if (!(*c)()) steps_.push_front([this, c] { WaitStep(c); });
        };
        steps_.push_back(step);
        return *this;
    }
    // The window is created once, and calling this again simply sets the timer anew. The script
    // must stay alive while its loop runs, since the queued closures point to it.
    void Start() {
        if (!m_hWnd) CreateMessageOnly();
        SetTimer(1, period_);
    }
    // True as soon as the last step has been taken from the queue, even while that step is still
    // running.
    bool Done() const { return steps_.empty(); }
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_TIMER && w == 1) {
            if (steps_.empty()) {
                // A script that has run dry stops its timer; steps added after that need another
                // Start.
                KillTimer(1);
                return 0;
            }
            // Taken out before it is called, because a step may open a box or dialog whose loop
            // brings the next tick back in here. That tick must find the following step, not this
            // one again. A waiting step can also put itself back safely.
            auto step = std::move(steps_.front());
            steps_.pop_front();
            step();
            return 0;
        }
        return Window::WindowProc(m, w, l);
    }

  private:
    void WaitStep(const std::shared_ptr<std::function<bool()>>& c) {
        // The retry form of the step made in WaitFor: it looks once per tick and queues itself
        // again until the condition holds.
        if (!(*c)()) steps_.push_front([this, c] { WaitStep(c); });
    }
    UINT period_;
    std::deque<std::function<void()>> steps_;
};

inline void Key(int vk) { ui::test::KeyPress(vk); }
inline void ShiftKey(int vk) {
    // The modifier goes down first and comes up last, so the key is seen as a combination and
    // later keys are not affected.
    ui::test::KeyDown(VK_SHIFT);
    ui::test::KeyPress(vk);
    ui::test::KeyUp(VK_SHIFT);
}
inline void AltKey(int vk) {
    // VK_MENU is the Alt key.
    ui::test::KeyDown(VK_MENU);
    ui::test::KeyPress(vk);
    ui::test::KeyUp(VK_MENU);
}
inline void CtrlKey(int vk) {
    ui::test::KeyDown(VK_CONTROL);
    ui::test::KeyPress(vk);
    ui::test::KeyUp(VK_CONTROL);
}

class DialogTest : public wintest::UiTest {
  protected:
    void SetUp() override {
        RegisterTestControls();
        // Boxes raised by dialog code are recorded and answered at once, so a test does not hang
        // on one. The lambda captures this, which is why TearDown has to remove it.
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& c) {
            boxes.push_back(c);
            return boxAnswer;
        });
    }
    void TearDown() override {
        ui::test::SetMessageBoxHook(nullptr);
        wintest::UiTest::TearDown();
    }
    std::vector<ui::test::MessageBoxCall> boxes;
    // The button every recorded box reports. A test may change it before the box comes; 0 would
    // let the real box show.
    int boxAnswer = IDOK;
};

}  // namespace dlgtest
