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

}  // namespace
}  // namespace frtest
