// Global hot keys: refused cleanly without an X display; under Xvfb the key is grabbed on the
// root window (another client cannot take it), a key press from the server reaches the window
// as WM_HOTKEY, and unregistering gives the key back.
#include "ui/hot_key.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "testing/child_processes.h"
#include "window_test_util.h"

namespace {

using namespace wintest;
using namespace xchild;

// Runs in the main test process, where each call must report failure by its return value. The
// unregister call shows that the refused registration left no id 1 behind.
TEST(HotKey, WithoutAnXDisplayRegisteringFailsAndGrabsNothing) {
    ui::test::InitHeadless();
    Window w;
    ASSERT_TRUE(MakeTop(w, 0, 0, 100, 80, WS_POPUP));
    EXPECT_FALSE(CanRegisterHotKeys());
    EXPECT_FALSE(RegisterHotKey(w.m_hWnd, 1, MOD_CONTROL, VK_F11));
    EXPECT_FALSE(UnregisterHotKey(w.m_hWnd, 1));
    w.DestroyWindow();
}

class HotKeyWindow : public Window {
  public:
    std::vector<std::pair<WPARAM, LPARAM>> presses;
    LRESULT WindowProc(UINT m, WPARAM wParam, LPARAM lParam) override {
        // Each press is recorded with both parameters before the base class gets the message, so
        // tests can check the count, the id and the key.
        if (m == WM_HOTKEY) presses.emplace_back(wParam, lParam);
        return Window::WindowProc(m, wParam, lParam);
    }
};

// Whether another client of the display may grab the combination now.
bool OtherClientCanGrab(const char* display, xcb_keysym_t keysym, uint16_t mask) {
    xcb_connection_t* c = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    // Grabs work on key codes, which depend on the server's keyboard map, so the key symbol is
    // translated on this connection first.
    const xcb_keycode_t code = KeycodeOf(c, keysym);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The checked request and xcb_request_check wait for the server's verdict; null means that the
    // grab was granted.
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_grab_key_checked(c, 1, root, mask, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool ok = error == nullptr;
    free(error);
    xcb_disconnect(c);  // its grab goes with it
    return ok;
}

std::string RunUnderX(const char* display) {
    ui::test::InitHeadless();
    if (!CanRegisterHotKeys()) return "no hot keys under X";
    HotKeyWindow w, other;
    if (!MakeTop(w, 0, 0, 100, 80, WS_POPUP) || !MakeTop(other, 0, 0, 100, 80, WS_POPUP))
        return "no window";
    if (!RegisterHotKey(w.m_hWnd, 7, MOD_CONTROL, VK_F11)) return "not registered";
    // A different key under the same id, so only the id can be the reason for the refusal. The
    // next line turns this round: new window and id, same key.
    if (RegisterHotKey(w.m_hWnd, 7, MOD_ALT, VK_F10)) return "an id registered twice";
    if (RegisterHotKey(other.m_hWnd, 8, MOD_CONTROL, VK_F11)) return "a key registered twice";
    if (RegisterHotKey(w.m_hWnd, 9, 0, 0xE8)) return "a key without a key code registered";
    if (OtherClientCanGrab(display, kF11, XCB_MOD_MASK_CONTROL))
        return "another client could take the key";
    // False where the server has no X test extension; the checks that need a real press are then
    // left out and the final text says so.
    const bool pressed = PressKeys(display, {kControlL, kF11});
    if (pressed) {
        // The press comes through the X server: wait for it by the clock (an idle pump returns
        // at once, and a loaded machine takes its time).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (w.presses.empty() && std::chrono::steady_clock::now() < deadline) {
            ui::test::PumpUntilIdle(20);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (w.presses.size() != 1) return "presses: " + std::to_string(w.presses.size());
        // The low word holds the modifiers and the high word the key: MOD_CONTROL (2) with VK_F11
        // (0x7A) gives 0x007A0002.
        if (w.presses[0].first != 7 || w.presses[0].second != MAKELPARAM(MOD_CONTROL, VK_F11))
            return "wrong WM_HOTKEY parameters";
        if (!other.presses.empty()) return "the other window got it";
    }
    // A window that goes without giving its key back loses it at the next press.
    {
        // Alt+F11 does not clash with the Ctrl+F11 that w still holds, because a grab belongs to
        // one exact set of modifiers.
        HotKeyWindow gone;
        if (!MakeTop(gone, 0, 0, 50, 50, WS_POPUP) || !RegisterHotKey(gone.m_hWnd, 3, MOD_ALT, VK_F11))
            return "not registered for the window that goes";
        gone.DestroyWindow();
        if (pressed) {
            // The stale grab is given up when a press arrives for the missing window, so without
            // this press the loop below would run into its time limit.
            PressKeys(display, {kAltL, kF11});
            bool released = false;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!released && std::chrono::steady_clock::now() < deadline) {
                ui::test::PumpUntilIdle(20);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                // A successful probe leaves nothing behind, since its own grab ends with its
                // connection.
                released = OtherClientCanGrab(display, kF11, XCB_MOD_MASK_1);
            }
            if (!released) return "the gone window's key stayed grabbed";
        }
    }
    if (!UnregisterHotKey(w.m_hWnd, 7)) return "not unregistered";
    if (UnregisterHotKey(w.m_hWnd, 7)) return "unregistered twice";
    // The same probe that failed while w held the key must now succeed, which shows that the
    // server's grab is gone and not just our record of it.
    if (!OtherClientCanGrab(display, kF11, XCB_MOD_MASK_CONTROL)) return "the key stayed grabbed";
    return pressed ? "OK" : "OK without a key press (no X test extension)";
}

TEST(HotKeyUnderX, Run) {
    const char* out = std::getenv("PMSUITE_HOTKEY_OUT");
    if (!out) GTEST_SKIP() << "only as the child of HotKeyUnderXvfb";
    const std::string result = RunUnderX(std::getenv("DISPLAY"));
    std::ofstream(out) << result << "\n";
    // Looks for "OK" at position 0 only, so the longer answer for a run without a key press passes
    // too.
    EXPECT_EQ(result.rfind("OK", 0), 0u) << result;
}

TEST(HotKeyUnderXvfb, GrabbedDeliveredAndReleased) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    Xvfb x;
    // x comes before child in this scope, so on an early exit the child is ended while its server
    // still runs.
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
    const std::string base = ::testing::TempDir() + "hotkey_xvfb_" + std::to_string(getpid());
    const std::string outFile = base + ".out", supp = base + ".lsan";
    std::remove(outFile.c_str());
    std::ofstream(supp) << "leak:libdbus-1\nleak:libX11\n";
    Child child;
    ASSERT_TRUE(SpawnSelf(&child, "HotKeyUnderX.Run",
                          {"PMSUITE_HOTKEY_OUT=" + outFile, "QT_QPA_PLATFORM=xcb",
                           "DISPLAY=:" + std::to_string(x.display),
                           "LSAN_OPTIONS=suppressions=" + supp}));
    // Longer than the two waits of 10 s in RunUnderX together, so the child can report its own
    // time-out first.
    const int status = child.Wait(60000);
    std::string result;
    std::getline(std::ifstream(outFile), result);
    EXPECT_EQ(result.rfind("OK", 0), 0u) << result;
    // Shows in the log that the run passed without delivering a key press.
    if (result != "OK") std::printf("%s\n", result.c_str());
    EXPECT_EQ(status, 0);
    child.Kill();
    x.proc.Kill();
    std::remove(outFile.c_str());
    std::remove(supp.c_str());
}

}  // namespace
