// Global hot keys: refused cleanly without an X display; under Xvfb the key is grabbed on the
// root window (another client cannot take it), a key press from the server reaches the window
// as WM_HOTKEY, and unregistering gives the key back.
#include "ui/hot_key.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "child_process_util.h"
#include "window_test_util.h"

namespace {

using namespace wintest;
using namespace xchild;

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
        if (m == WM_HOTKEY) presses.emplace_back(wParam, lParam);
        return Window::WindowProc(m, wParam, lParam);
    }
};

constexpr xcb_keysym_t kF11 = 0xFFC8, kControlL = 0xFFE3;

xcb_keycode_t KeycodeOf(xcb_connection_t* c, xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int first = setup->min_keycode, count = setup->max_keycode - first + 1;
    auto* reply = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), uint8_t(count)), nullptr);
    if (!reply) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    xcb_keycode_t found = 0;
    for (int i = 0; i < count * reply->keysyms_per_keycode && !found; ++i)
        if (syms[i] == keysym) found = xcb_keycode_t(first + i / reply->keysyms_per_keycode);
    free(reply);
    return found;
}

// Whether another client of the display may grab the combination now.
bool OtherClientCanGrab(const char* display, xcb_keysym_t keysym, uint16_t mask) {
    xcb_connection_t* c = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_keycode_t code = KeycodeOf(c, keysym);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_grab_key_checked(c, 1, root, mask, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool ok = error == nullptr;
    free(error);
    xcb_disconnect(c);  // its grab goes with it
    return ok;
}

// Presses Ctrl+F11 on the server as a keyboard would (the X test extension, reached through
// the installed client libraries), when available.
bool PressCtrlF11(const char* display) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void* tst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    auto open = x11 ? reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay")) : nullptr;
    auto sync = x11 ? reinterpret_cast<int (*)(void*, int)>(dlsym(x11, "XSync")) : nullptr;
    auto close = x11 ? reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay")) : nullptr;
    auto fake = tst ? reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(
                          dlsym(tst, "XTestFakeKeyEvent"))
                    : nullptr;
    void* dpy = open && sync && close && fake ? open(display) : nullptr;
    xcb_connection_t* c = dpy ? xcb_connect(display, nullptr) : nullptr;
    bool pressed = false;
    if (c && !xcb_connection_has_error(c)) {
        const unsigned ctrl = KeycodeOf(c, kControlL), f11 = KeycodeOf(c, kF11);
        fake(dpy, ctrl, 1, 0);
        fake(dpy, f11, 1, 0);
        fake(dpy, f11, 0, 0);
        fake(dpy, ctrl, 0, 0);
        sync(dpy, 0);
        pressed = true;
    }
    if (c) xcb_disconnect(c);
    if (dpy) close(dpy);
    if (tst) dlclose(tst);
    if (x11) dlclose(x11);
    return pressed;
}

std::string RunUnderX(const char* display) {
    ui::test::InitHeadless();
    if (!CanRegisterHotKeys()) return "no hot keys under X";
    HotKeyWindow w, other;
    if (!MakeTop(w, 0, 0, 100, 80, WS_POPUP) || !MakeTop(other, 0, 0, 100, 80, WS_POPUP))
        return "no window";
    if (!RegisterHotKey(w.m_hWnd, 7, MOD_CONTROL, VK_F11)) return "not registered";
    if (RegisterHotKey(w.m_hWnd, 7, MOD_ALT, VK_F10)) return "an id registered twice";
    if (RegisterHotKey(other.m_hWnd, 8, MOD_CONTROL, VK_F11)) return "a key registered twice";
    if (RegisterHotKey(w.m_hWnd, 9, 0, 0xE8)) return "a key without a key code registered";
    if (OtherClientCanGrab(display, kF11, XCB_MOD_MASK_CONTROL))
        return "another client could take the key";
    const bool pressed = PressCtrlF11(display);
    if (pressed) {
        for (int i = 0; i < 100 && w.presses.empty(); ++i) ui::test::PumpUntilIdle(20);
        if (w.presses.size() != 1) return "presses: " + std::to_string(w.presses.size());
        if (w.presses[0].first != 7 || w.presses[0].second != MAKELPARAM(MOD_CONTROL, VK_F11))
            return "wrong WM_HOTKEY parameters";
        if (!other.presses.empty()) return "the other window got it";
    }
    if (!UnregisterHotKey(w.m_hWnd, 7)) return "not unregistered";
    if (UnregisterHotKey(w.m_hWnd, 7)) return "unregistered twice";
    if (!OtherClientCanGrab(display, kF11, XCB_MOD_MASK_CONTROL)) return "the key stayed grabbed";
    return pressed ? "OK" : "OK without a key press (no X test extension)";
}

TEST(HotKeyUnderX, Run) {
    const char* out = std::getenv("PMSUITE_HOTKEY_OUT");
    if (!out) GTEST_SKIP() << "only as the child of HotKeyUnderXvfb";
    const std::string result = RunUnderX(std::getenv("DISPLAY"));
    std::ofstream(out) << result << "\n";
    EXPECT_EQ(result.rfind("OK", 0), 0u) << result;
}

TEST(HotKeyUnderXvfb, GrabbedDeliveredAndReleased) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    Xvfb x;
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
    const int status = child.Wait(60000);
    std::string result;
    std::getline(std::ifstream(outFile), result);
    EXPECT_EQ(result.rfind("OK", 0), 0u) << result;
    if (result != "OK") std::printf("%s\n", result.c_str());
    EXPECT_EQ(status, 0);
    child.Kill();
    x.proc.Kill();
    std::remove(outFile.c_str());
    std::remove(supp.c_str());
}

}  // namespace
