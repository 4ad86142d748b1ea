// The built Quotation's boss key on an X display (Xvfb): Ctrl+F11 typed on the keyboard, whatever
// window has the focus, takes the main window off the screen, and again brings it back; the
// program still ends cleanly. Checked from outside through the X server.
#include <xcb/xcb.h>

#include <cstdlib>

#include "quotation_process_fixture.h"
#include "testing/child_processes.h"
#include "ui/embedding.h"

namespace {

using shelltest::WaitFor;

// Whether the X window is on the screen (mapped and viewable).
bool IsViewable(xcb_connection_t* c, std::uint32_t window) {
    auto* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return viewable;
}

// The program on an X server of its own instead of the offscreen platform.
class QuotationBossKeyProcessTest : public shelltest::QuotationProcess {
  protected:
    void TearDown() override {
        QuotationProcess::TearDown();
        for (const auto& [name, value] : {std::pair{"QT_QPA_PLATFORM", &savedPlatform_}, {"DISPLAY", &savedDisplay_}}) {
            if (*value) setenv(name, (*value)->c_str(), 1);
            else unsetenv(name);
        }
        x_.proc.Kill();
    }
    bool StartX() {
        if (!x_.Start()) return false;
        display_ = ":" + std::to_string(x_.display);
        if (const char* platform = std::getenv("QT_QPA_PLATFORM")) savedPlatform_ = platform;
        if (const char* display = std::getenv("DISPLAY")) savedDisplay_ = display;
        // The program inherits them.
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("DISPLAY", display_.c_str(), 1);
        return true;
    }
    xchild::Xvfb x_;
    std::string display_;
    std::optional<std::string> savedPlatform_, savedDisplay_;
};

TEST_F(QuotationBossKeyProcessTest, CtrlF11HidesTheMainWindowAndBringsItBack) {
    if (!xchild::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    ASSERT_TRUE(StartX()) << "Xvfb did not start";
    Start({});
    base::SetRegistryStorePath(childStore_);
    std::optional<ui::SuiteWindowRecord> record;
    ASSERT_TRUE(WaitFor([&] { return (record = ui::FindSuiteMainWindow()).has_value(); }, 30000));
    std::uint64_t window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = ui::GetNativeWindowId(record->hwnd, 2000)) != 0; }, 10000));

    xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const auto viewable = [&] { return IsViewable(c, std::uint32_t(window)); };
    EXPECT_TRUE(WaitFor(viewable, 10000)) << "the main window is on the screen";

    ASSERT_TRUE(xchild::PressKeys(display_.c_str(), {xchild::kControlL, xchild::kF11}))
        << "the X test extension is missing";
    EXPECT_TRUE(WaitFor([&] { return !viewable(); }, 10000)) << "the boss key hid the window";
    ASSERT_TRUE(xchild::PressKeys(display_.c_str(), {xchild::kControlL, xchild::kF11}));
    EXPECT_TRUE(WaitFor(viewable, 10000)) << "the boss key brought it back";
    xcb_disconnect(c);

    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

}  // namespace
