// The captions of MDI child frames: the active child's shows active, a click on another's
// caption activates it, and its buttons close and maximise it the MDI way.
#include <cstdlib>

#include "frames_test_util.h"
#include "ui/system.h"

namespace frtest {
namespace {

class MDICaptionTest : public FramesTest {
  protected:
    void SetUp() override {
        FramesTest::SetUp();
        frame = new MDIFrameWnd;
        Rect r(0, 0, 640, 480);
        ASSERT_TRUE(frame->CreateFrame("Main", kFrameDefaultStyle | WS_VISIBLE, &r, nullptr, 0));
        app.m_pMainWnd = frame;
        a = Child("Gold", Rect(10, 10, 300, 200));
        b = Child("Silver", Rect(60, 60, 460, 260));
        ASSERT_TRUE(a && b);
        test::PumpUntilIdle();
    }
    void TearDown() override {
        if (IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        FramesTest::TearDown();
    }
    MDIChildWnd* Child(const char* name, const Rect& r) {
        auto* c = new MDIChildWnd;
        if (!c->CreateChild(name, kFrameDefaultStyle, &r, frame)) return nullptr;
        c->ActivateFrame();
        return c;
    }
    HWND Active() const {
        MDIChildWnd* c = frame->MDIGetActive();
        return c ? c->m_hWnd : 0;
    }
    // A caption pixel of a child (window point), in the MDI client's picture.
    COLORREF CaptionAt(MDIChildWnd* c, Point wp) const {
        const Rect r = RectIn(c->m_hWnd, frame->m_hWndMDIClient);
        return test::RenderWindow(frame->m_hWndMDIClient).Pixel(r.left + wp.x, r.top + wp.y);
    }
    void ClickAt(MDIChildWnd* c, Point wp) {
        Rect w;
        GetWindowRect(c->m_hWnd, &w);
        Point o(0, 0);
        ClientToScreen(c->m_hWnd, &o);
        test::Click(c->m_hWnd, Point(w.left + wp.x - o.x, w.top + wp.y - o.y));
        test::PumpUntilIdle();
    }

    TestApp app;
    MDIFrameWnd* frame = nullptr;
    MDIChildWnd* a = nullptr;
    MDIChildWnd* b = nullptr;
};

TEST_F(MDICaptionTest, ActiveChildShowsActiveAndCaptionClicksWork) {
    const COLORREF on = GetSysColor(COLOR_ACTIVECAPTION), off = GetSysColor(COLOR_INACTIVECAPTION);
    EXPECT_EQ(Active(), b->m_hWnd);
    EXPECT_EQ(CaptionAt(b, Point(300, 12)), on);
    EXPECT_EQ(CaptionAt(a, Point(150, 12)), off);
    frame->MDIActivate(a);
    EXPECT_EQ(CaptionAt(a, Point(150, 12)), on);
    EXPECT_EQ(CaptionAt(b, Point(300, 12)), off);

    // A click on the visible part of the other caption activates that child.
    ClickAt(b, Point(300, 12));
    EXPECT_EQ(Active(), b->m_hWnd);
    EXPECT_EQ(CaptionAt(b, Point(300, 12)), on);
    EXPECT_EQ(CaptionAt(a, Point(150, 12)), off);

    // Its close button closes it and the other one becomes active.
    const HWND closed = b->m_hWnd;
    ClickAt(b, Point(400 - 4 - 2 - 8, 13));
    EXPECT_FALSE(IsWindow(closed));
    EXPECT_EQ(Active(), a->m_hWnd);
    EXPECT_EQ(CaptionAt(a, Point(150, 12)), on);

    // Minimised it is a caption strip at the bottom; its restore button brings it back.
    const Rect normal = RectIn(a->m_hWnd, frame->m_hWndMDIClient);
    ClickAt(a, Point(290 - 4 - 2 - 16 - 2 - 16 - 8, 13));
    ASSERT_TRUE(IsIconic(a->m_hWnd));
    Rect client;
    GetClientRect(frame->m_hWndMDIClient, &client);
    const int strip = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
    EXPECT_EQ(RectIn(a->m_hWnd, frame->m_hWndMDIClient),
              Rect(0, client.bottom - strip, 160, client.bottom));
    ClickAt(a, Point(160 - 4 - 2 - 16 - 2 - 16 - 8, 13));
    EXPECT_FALSE(IsIconic(a->m_hWnd));
    EXPECT_EQ(RectIn(a->m_hWnd, frame->m_hWndMDIClient), normal);

    // The maximise button maximises through the MDI client: the frame shows the title.
    ClickAt(a, Point(290 - 4 - 2 - 16 - 2 - 8, 13));
    EXPECT_TRUE(IsZoomed(a->m_hWnd));
    EXPECT_EQ(frame->GetWindowText(), "Main - [Gold]");
}

TEST_F(MDICaptionTest, ActiveChildsCaptionFollowsTheFramesActivation) {
    const COLORREF on = GetSysColor(COLOR_ACTIVECAPTION), off = GetSysColor(COLOR_INACTIVECAPTION);
    test::Activate(frame->m_hWnd);
    ASSERT_EQ(Active(), b->m_hWnd);
    EXPECT_EQ(CaptionAt(b, Point(300, 12)), on);
    // Another program window takes the activation: no child of the frame shows active.
    Window other;
    ASSERT_TRUE(wintest::MakeTop(other, 700, 0, 100, 80, WS_POPUP | WS_VISIBLE));
    test::Activate(other.m_hWnd);
    ASSERT_EQ(GetActiveWindow(), other.m_hWnd);
    EXPECT_EQ(Active(), b->m_hWnd) << "the frame keeps its active child";
    EXPECT_EQ(CaptionAt(b, Point(300, 12)), off);
    EXPECT_EQ(CaptionAt(a, Point(150, 12)), off);
    // A child activated meanwhile (by code) shows inactive too, until the frame is active.
    frame->MDIActivate(a);
    EXPECT_EQ(CaptionAt(a, Point(150, 12)), off);
    EXPECT_EQ(CaptionAt(b, Point(300, 12)), off);
    // Back to the frame: its active child shows active again, the other stays inactive.
    test::Activate(frame->m_hWnd);
    EXPECT_EQ(CaptionAt(a, Point(150, 12)), on);
    EXPECT_EQ(CaptionAt(b, Point(300, 12)), off);
    other.DestroyWindow();
}

// Not a check: MDI_CAPTION_PNG=<path> writes a picture of a frame with two children.
TEST_F(MDICaptionTest, RenderPicture) {
    const char* path = std::getenv("MDI_CAPTION_PNG");
    if (!path) GTEST_SKIP() << "set MDI_CAPTION_PNG to write the picture";
    const test::Image img = test::RenderWindow(frame->m_hWnd);
    ASSERT_TRUE(ui::test::SavePng(img, path));
}

// A maximised child has no caption: its restore and close buttons sit on the frame's menu bar,
// follow the maximised state from child to child and go when no child is maximised.
TEST_F(MDICaptionTest, MaximisedChildButtonsOnTheMenuBar) {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 1, "Exit");
    AppendMenu(bar, MF_POPUP, std::uintptr_t(file), "\xCF\xB5\xCD\xB3(&S)");  // GBK "系统"
    ASSERT_TRUE(SetMenu(frame->m_hWnd, bar));
    test::PumpUntilIdle();
    EXPECT_EQ(GetMenuBarChildButtons(frame->m_hWnd), HWND(0));
    EXPECT_FALSE(test::ClickMenuBarChildButton(frame->m_hWnd, SC_RESTORE));

    frame->MDIMaximize(a);
    test::PumpUntilIdle();
    EXPECT_EQ(GetMenuBarChildButtons(frame->m_hWnd), a->m_hWnd);
    // The whole window's picture: our caption over the top, then the bar with the buttons at its
    // right end (a raised face: light top-left edge, the glyph's text colour inside).
    const test::Image whole = test::RenderTopLevelWindow(frame->m_hWnd);
    Rect wr;
    GetWindowRect(frame->m_hWnd, &wr);
    ASSERT_EQ(whole.width, wr.Width());
    ASSERT_EQ(whole.height, wr.Height());
    const int border = GetSystemMetrics(SM_CXFRAME);
    EXPECT_EQ(whole.Pixel(wr.Width() / 2, border + 3), GetSysColor(COLOR_ACTIVECAPTION));
    const int barTop = border + GetSystemMetrics(SM_CYCAPTION);
    const int barRight = wr.Width() - border - 1;
    int dark = 0;
    for (int x = barRight - 40; x < barRight; ++x) {
        for (int y = barTop; y < barTop + GetSystemMetrics(SM_CYMENU); ++y)
            dark += whole.Pixel(x, y) == GetSysColor(COLOR_BTNTEXT);
    }
    EXPECT_GT(dark, 10) << "no button glyphs at the bar's right end";
    // The bar's item fits the band (taller items would all hide behind the extension button).
    int text = 0;
    for (int x = border; x < border + 60; ++x) {
        for (int y = barTop; y < barTop + GetSystemMetrics(SM_CYMENU); ++y)
            text += whole.Pixel(x, y) == RGB(0, 0, 0);
    }
    EXPECT_GT(text, 20) << "the bar's item is not shown";
    if (const char* path = std::getenv("MDI_MAXIMISED_PNG")) test::SavePng(whole, path);

    // Restore: the child keeps its caption again and the bar loses the buttons.
    ASSERT_TRUE(test::ClickMenuBarChildButton(frame->m_hWnd, SC_RESTORE));
    test::PumpUntilIdle();
    EXPECT_FALSE(IsZoomed(a->m_hWnd));
    EXPECT_EQ(GetMenuBarChildButtons(frame->m_hWnd), HWND(0));

    // Close: the maximised state and the buttons pass to the child that becomes active.
    frame->MDIMaximize(a);
    test::PumpUntilIdle();
    const HWND closed = a->m_hWnd;
    ASSERT_TRUE(test::ClickMenuBarChildButton(frame->m_hWnd, SC_CLOSE));
    test::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(closed));
    EXPECT_TRUE(IsZoomed(b->m_hWnd));
    EXPECT_EQ(GetMenuBarChildButtons(frame->m_hWnd), b->m_hWnd);
    // A new bar keeps them.
    HMENU other = CreateMenu();
    AppendMenu(other, MF_STRING, 2, "Window");
    ASSERT_TRUE(SetMenu(frame->m_hWnd, other));
    EXPECT_EQ(GetMenuBarChildButtons(frame->m_hWnd), b->m_hWnd);
    EXPECT_TRUE(test::ClickMenuBarChildButton(frame->m_hWnd, SC_CLOSE));
    test::PumpUntilIdle();
    EXPECT_EQ(GetMenuBarChildButtons(frame->m_hWnd), HWND(0));
    DestroyMenu(bar);
}

}  // namespace
}  // namespace frtest
