// Shared pieces of the shell's window tests: the layer started headless, a program folder of
// its own for each test, a shown host window that logs what it is told, and picture checks.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/path.h"
#include "testing/gbk_print.h"
#include "trading/shell/shell_session.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace shelltest {

struct Got {
    ui::UINT message;
    ui::WPARAM wParam;
    ui::LPARAM lParam;
};

class Host : public ui::Window {
  public:
    std::vector<Got> log;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        log.push_back({m, w, l});
        return ui::Window::WindowProc(m, w, l);
    }
    std::vector<Got> Of(ui::UINT m) const {
        std::vector<Got> out;
        for (const Got& g : log)
            if (g.message == m) out.push_back(g);
        return out;
    }
    int Count(ui::UINT m) const { return int(Of(m).size()); }
};

class ShellUiTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        char pattern[] = "/tmp/shell_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        base::SetProgramFolder(native_);
        dir_ = base::ProgramFolder();
        ASSERT_TRUE(host.CreateEx(0, nullptr, "测试窗口", ui::WS_POPUP | ui::WS_VISIBLE, 20, 20,
                                  920, 420, 0, 0));
        Pump();
    }
    void TearDown() override {
        ui::ReleaseCapture();
        for (ui::HWND h : ui::GetTopLevelWindows())
            if (ui::GetWindowThreadProcessId(h) == ui::GetCurrentThreadId()) ui::DestroyWindow(h);
        Pump();
        base::SetProgramFolder(saved_);
        base::DeleteTree(base::WinPath(native_));
    }
    static void Pump() { ui::test::PumpUntilIdle(300); }

    Host host;
    std::string dir_;  // the program folder, Windows form with a trailing backslash
    std::string native_;
    std::string saved_;
};

// Sends a notice to every window registered under a kind, as the registry does (the registry of
// the process stops sending once a test ran the main window's exit).
inline void SendToKind(int kind, ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    for (ui::HWND h : trading::shell::SessionManager().Windows().Handles(kind))
        ui::SendMessage(h, message, wParam, lParam);
}

inline std::string PicturePath(const std::string& name) {
    return std::string(SHELL_PICTURE_DIR) + "/" + name + ".png";
}

inline int CountColour(const ui::test::Image& img, const ui::Rect& r, ui::COLORREF c) {
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(img.height, r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(img.width, r.right); ++x)
            n += img.Pixel(x, y) == c ? 1 : 0;
    return n;
}

// Text drawn near `text` colour in a part: enough pixels to be glyphs, not a solid block.
inline void ExpectTextIn(const ui::test::Image& img, const ui::Rect& r, ui::COLORREF text) {
    auto near = [&](ui::COLORREF c) {
        return std::abs(ui::GetRValue(c) - ui::GetRValue(text)) < 60 &&
               std::abs(ui::GetGValue(c) - ui::GetGValue(text)) < 60 &&
               std::abs(ui::GetBValue(c) - ui::GetBValue(text)) < 60;
    };
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(img.height, r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(img.width, r.right); ++x)
            n += near(img.Pixel(x, y)) ? 1 : 0;
    const int area = std::max(1, r.Width() * r.Height());
    EXPECT_GT(n, 8) << "no text in " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
    EXPECT_LT(n, area * 7 / 10) << "text area is a solid block";
}

}  // namespace shelltest
