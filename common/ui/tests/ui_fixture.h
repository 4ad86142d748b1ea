// Shared pieces of the control tests: the layer started headless, a shown host window that
// records what its controls tell it, skin and picture helpers, and the check that a rendered
// picture is neither blank nor garbled.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/loop.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace uitest {

struct Got {
    ui::UINT message;
    ui::WPARAM wParam;
    ui::LPARAM lParam;
};

// A top-level window that logs every message and may answer some itself.
class Host : public ui::Window {
  public:
    std::vector<Got> log;
    std::function<std::optional<ui::LRESULT>(ui::UINT, ui::WPARAM, ui::LPARAM)> answer;

    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        log.push_back({m, w, l});
        if (answer) {
            if (auto r = answer(m, w, l)) return *r;
        }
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

class UiTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ui::test::InitHeadless();
        // The tests run as the quotation client's module.
        if (!ui::GetResourceHandle()) ui::SetResourceHandle(ui::GetResourceModule("Quotation"));
    }
    void SetUp() override {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "测试窗口", ui::WS_POPUP | ui::WS_VISIBLE, 20, 20, 420,
                                  320, 0, 0));
        Pump();
    }
    void TearDown() override {
        ui::ReleaseCapture();
        for (ui::HWND h : ui::GetTopLevelWindows()) {
            if (ui::GetWindowThreadProcessId(h) == ui::GetCurrentThreadId()) ui::DestroyWindow(h);
        }
        Pump();
    }
    static void Pump() { ui::test::PumpUntilIdle(300); }
    Host host;
};

// Where pictures of the tests go (the build tree's test folder), to be looked at.
inline std::string PicturePath(const std::string& name) {
    return std::string(COMMON_UI_PICTURE_DIR) + "/" + name + ".png";
}

// Distinct colours of a picture part.
inline std::set<ui::COLORREF> ColoursIn(const ui::test::Image& img, const ui::Rect& r) {
    std::set<ui::COLORREF> s;
    for (int y = std::max(0, r.top); y < std::min(img.height, r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(img.width, r.right); ++x)
            s.insert(img.Pixel(x, y));
    return s;
}

// Pixels of a colour inside a picture part.
inline int CountColour(const ui::test::Image& img, const ui::Rect& r, ui::COLORREF c) {
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(img.height, r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(img.width, r.right); ++x)
            n += img.Pixel(x, y) == c ? 1 : 0;
    return n;
}

// A solid-colour bitmap with `frames` frames side by side, frame i in colours[i].
inline ui::HBITMAP FramesBitmap(int frameWidth, int height, const std::vector<ui::COLORREF>& colours) {
    const int w = frameWidth * int(colours.size());
    std::vector<std::uint8_t> px(std::size_t(w) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < w; ++x) {
            const ui::COLORREF c = colours[std::size_t(x / frameWidth)];
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(ui::GetBValue(c));
            p[1] = std::uint8_t(ui::GetGValue(c));
            p[2] = std::uint8_t(ui::GetRValue(c));
            p[3] = 0xFF;
        }
    return ui::CreateBitmapFromPixels(w, height, px.data(), false, false);
}

// Text drawn in `text` colour inside a part: enough pixels to be glyphs, and not a solid block
// (a garbled or missing font shows as nothing or as boxes that fill their cells).
inline void ExpectTextIn(const ui::test::Image& img, const ui::Rect& r, ui::COLORREF text) {
    // Glyph edges may be smoothed: pixels close to the text colour count.
    auto near = [&](ui::COLORREF c) {
        return std::abs(ui::GetRValue(c) - ui::GetRValue(text)) < 40 &&
               std::abs(ui::GetGValue(c) - ui::GetGValue(text)) < 40 &&
               std::abs(ui::GetBValue(c) - ui::GetBValue(text)) < 40;
    };
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(img.height, r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(img.width, r.right); ++x)
            n += near(img.Pixel(x, y)) ? 1 : 0;
    const int area = std::max(1, r.Width() * r.Height());
    EXPECT_GT(n, 8) << "no text in " << r.left << "," << r.top << "-" << r.right << ","
                    << r.bottom;
    EXPECT_LT(n, area * 6 / 10) << "text area is a solid block";
}

}  // namespace uitest
