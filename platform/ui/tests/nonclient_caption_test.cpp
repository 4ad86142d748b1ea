// The caption of child windows: its picture (active and inactive, text, icon, buttons), its hit
// codes, and the mouse on it: caption and border drags, the system buttons, double clicks.
#include "ui/resources.h"
#include "ui/styles.h"
#include "ui/system.h"
#include "window_test_util.h"

namespace wintest {
namespace {

using ui::test::Image;

// A 200 x 150 child with a thick frame at (20, 20) of a 400 x 300 pop-up. With a 4-px frame
// and a 19-px caption the buttons sit at x 144-160 (minimise), 160-176 (maximise) and 178-194
// (close), y 6-20, in window coordinates.
constexpr Rect kChildRect(20, 20, 220, 170);
const Point kCaption(80, 12), kClose(186, 13), kMax(168, 13), kMin(152, 13);

class CaptionTest : public UiTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(MakeTop(parent, 10, 10, 400, 300));
        ASSERT_TRUE(
            MakeChild(child, parent, kChildRect, 1, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW));
        child.SetWindowText("Quotes");
        ui::test::PumpUntilIdle();
    }
    // A window point of the child as a client point (what the test driver takes).
    Point ClientPt(Point wp) const {
        Rect w;
        GetWindowRect(child.m_hWnd, &w);
        Point o(0, 0);
        ClientToScreen(child.m_hWnd, &o);
        return Point(w.left + wp.x - o.x, w.top + wp.y - o.y);
    }
    int HitAt(Point wp) const {
        Rect w;
        GetWindowRect(child.m_hWnd, &w);
        return int(
            SendMessage(child.m_hWnd, WM_NCHITTEST, 0,
                        MAKELPARAM(std::uint16_t(w.left + wp.x), std::uint16_t(w.top + wp.y))));
    }
    Rect ChildRect() const {
        Rect r;
        GetWindowRect(child.m_hWnd, &r);
        Point o(0, 0);
        ClientToScreen(parent.m_hWnd, &o);
        r.OffsetRect(-o.x, -o.y);
        return r;
    }
    // The child's own picture, in window coordinates.
    Image Picture() const { return ui::test::RenderWindow(parent.m_hWnd); }
    static COLORREF At(const Image& img, Point wp) {
        return img.Pixel(kChildRect.left + wp.x, kChildRect.top + wp.y);
    }
    static int CountIn(const Image& img, const Rect& wr, COLORREF c, bool equal = true) {
        int n = 0;
        for (int y = wr.top; y < wr.bottom; ++y) {
            for (int x = wr.left; x < wr.right; ++x) {
                if ((At(img, Point(x, y)) == c) == equal) ++n;
            }
        }
        return n;
    }
    static Rect Button(Point centre) {
        return Rect(centre.x - 8, centre.y - 7, centre.x + 8, centre.y + 7);
    }
    void Drag(Point fromWp, int dx, int dy) {
        const Point a = ClientPt(fromWp);
        const Point b(a.x + dx, a.y + dy);
        ui::test::MouseDown(child.m_hWnd, a);
        ui::test::MouseMove(child.m_hWnd, Point(a.x + dx / 2, a.y + dy / 2));
        ui::test::MouseMove(child.m_hWnd, b);
        ui::test::MouseUp(child.m_hWnd, b);
        ui::test::PumpUntilIdle();
    }
    void ClickAt(Point wp) {
        ui::test::Click(child.m_hWnd, ClientPt(wp));
        ui::test::PumpUntilIdle();
    }

    Window parent;
    Probe child;
};

TEST_F(CaptionTest, CaptionShowsActivationTextAndButtons) {
    const Rect textBand(8, 6, 140, 20);
    SendMessage(child.m_hWnd, WM_NCACTIVATE, 1, 0);
    Image active = Picture();
    EXPECT_EQ(At(active, Point(kCaption.x + 40, kCaption.y)), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_GT(CountIn(active, textBand, GetSysColor(COLOR_ACTIVECAPTION), false), 20)
        << "the title is drawn";
    // The client area starts below the caption band.
    Point o(0, 0);
    ClientToScreen(child.m_hWnd, &o);
    Rect w;
    GetWindowRect(child.m_hWnd, &w);
    EXPECT_EQ(Point(o.x - w.left, o.y - w.top), Point(4, 23));

    // Each button: a raised face with its black glyph.
    for (Point b : {kClose, kMax, kMin}) {
        EXPECT_GT(CountIn(active, Button(b), GetSysColor(COLOR_3DFACE)), 80) << b.x;
        EXPECT_GT(CountIn(active, Button(b), GetSysColor(COLOR_BTNTEXT)), 5) << b.x;
        EXPECT_EQ(At(active, Point(b.x + 7, b.y + 6)), GetSysColor(COLOR_3DDKSHADOW)) << b.x;
    }

    SendMessage(child.m_hWnd, WM_NCACTIVATE, 0, 0);
    Image inactive = Picture();
    EXPECT_EQ(At(inactive, Point(kCaption.x + 40, kCaption.y)), GetSysColor(COLOR_INACTIVECAPTION));

    child.SetWindowText("");
    EXPECT_EQ(CountIn(Picture(), textBand, GetSysColor(COLOR_INACTIVECAPTION), false), 0);

    // Zoomed, the maximise button shows the restore glyph.
    const Image before = Picture();
    ShowWindow(child.m_hWnd, SW_SHOWMAXIMIZED);
    Rect c;
    GetClientRect(parent.m_hWnd, &c);
    EXPECT_EQ(ChildRect(), c);
    const Image zoomed = ui::test::RenderWindow(parent.m_hWnd);
    const int maxLeft = c.Width() - 4 - 2 - 16 - 2 - 16;
    int differ = 0;
    for (int y = 6; y < 20; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (zoomed.Pixel(maxLeft + x, y) !=
                before.Pixel(kChildRect.left + 160 + x, kChildRect.top + y))
                ++differ;
        }
    }
    EXPECT_GT(differ, 4);
}

TEST_F(CaptionTest, SmallIconAndFixedFrame) {
    ResourceModule* m = GetResourceModule("CaptionTests");
    PixelImage red;
    red.width = red.height = 16;
    red.pixels.assign(256, 0xFFFF0000u);
    ASSERT_TRUE(m->AddIcon(77, red));
    Probe fixed;
    ASSERT_TRUE(MakeChild(fixed, parent, Rect(0, 180, 160, 280), 2,
                          WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU));
    SendMessage(fixed.m_hWnd, WM_SETICON, 0, LPARAM(LoadIcon(m, 77)));
    const Image img = Picture();
    // The icon at the caption's left (3-px dialog frame, 2 px in, 1 px down).
    EXPECT_EQ(img.Pixel(3 + 2 + 8, 180 + 3 + 1 + 8), RGB(255, 0, 0));

    Rect w;
    GetWindowRect(fixed.m_hWnd, &w);
    auto hit = [&](int x, int y) {
        return int(SendMessage(fixed.m_hWnd, WM_NCHITTEST, 0,
                               MAKELPARAM(std::uint16_t(w.left + x), std::uint16_t(w.top + y))));
    };
    EXPECT_EQ(hit(10, 10), HTSYSMENU);
    EXPECT_EQ(hit(1, 50), HTBORDER);  // no sizing without a thick frame
    EXPECT_EQ(hit(158, 99), HTBORDER);
    EXPECT_EQ(hit(120, 10), HTCAPTION);  // no minimise or maximise box
    EXPECT_EQ(hit(160 - 3 - 2 - 8, 10), HTCLOSE);
}

TEST_F(CaptionTest, HitCodes) {
    struct Case {
        Point at;
        int hit;
    };
    const Case cases[] = {
        {kCaption, HTCAPTION},    {kClose, HTCLOSE},           {kMax, HTMAXBUTTON},
        {kMin, HTMINBUTTON},      {{177, 13}, HTCAPTION},      {{100, 1}, HTTOP},
        {{100, 148}, HTBOTTOM},   {{1, 75}, HTLEFT},           {{198, 75}, HTRIGHT},
        {{1, 1}, HTTOPLEFT},      {{20, 2}, HTTOPLEFT},        {{198, 1}, HTTOPRIGHT},
        {{1, 148}, HTBOTTOMLEFT}, {{198, 148}, HTBOTTOMRIGHT}, {{100, 80}, HTCLIENT},
        {{5, 12}, HTCAPTION},     {{250, 12}, HTNOWHERE},
    };
    for (const Case& c : cases) EXPECT_EQ(HitAt(c.at), c.hit) << c.at.x << "," << c.at.y;
    // A zoomed child cannot be sized.
    ShowWindow(child.m_hWnd, SW_SHOWMAXIMIZED);
    EXPECT_EQ(HitAt(Point(1, 75)), HTBORDER);
}

TEST_F(CaptionTest, CaptionDragMovesByTheMouseDelta) {
    Drag(kCaption, 30, 17);
    Rect want = kChildRect;
    want.OffsetRect(30, 17);
    EXPECT_EQ(ChildRect(), want);
    EXPECT_EQ(child.Count(WM_ENTERSIZEMOVE), 1);
    EXPECT_EQ(child.Count(WM_EXITSIZEMOVE), 1);
    EXPECT_GE(child.Count(WM_MOVING), 1);
    EXPECT_EQ(GetCapture(), 0u);

    // Esc puts it back where the drag started.
    const Point a = ClientPt(kCaption);
    ui::test::MouseDown(child.m_hWnd, a);
    ui::test::MouseMove(child.m_hWnd, Point(a.x + 40, a.y + 40));
    ui::test::KeyPress(VK_ESCAPE);
    ui::test::PumpUntilIdle();
    EXPECT_EQ(ChildRect(), want);
    ui::test::MouseUp(child.m_hWnd, a);
    ui::test::PumpUntilIdle();
}

TEST_F(CaptionTest, BorderDragSizesWithinTheTrackingLimits) {
    child.answer = [](UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_GETMINMAXINFO) return std::nullopt;
        auto* mm = ui::UnpackPtr<MINMAXINFO>(l);
        mm->ptMinTrackSize = Point(150, 100);
        mm->ptMaxTrackSize = Point(260, 400);
        return 0;
    };
    struct Case {
        Point at;
        int dx, dy;
        Rect want;
    };
    const Case cases[] = {
        {{198, 148}, 25, 15, Rect(20, 20, 245, 185)},  // bottom right grows both ways
        {{1, 75}, -10, 30, Rect(10, 20, 245, 185)},    // left: only x, the right edge stays
        {{100, 1}, 0, 200, Rect(10, 85, 245, 185)},    // top: stops at the minimum height
        {{234, 50}, 200, 0, Rect(10, 85, 270, 185)},   // right: stops at the maximum width
    };
    for (const Case& c : cases) {
        Drag(c.at, c.dx, c.dy);
        EXPECT_EQ(ChildRect(), c.want) << c.at.x << "," << c.at.y;
    }
    EXPECT_GE(child.Count(WM_SIZING), 4);
    EXPECT_GE(child.Count(WM_SIZE), 4);
}

TEST_F(CaptionTest, ButtonsPostTheirCommands) {
    // The maximise button maximises; zoomed it restores.
    ClickAt(kMax);
    EXPECT_TRUE(IsZoomed(child.m_hWnd));
    Rect c;
    GetClientRect(parent.m_hWnd, &c);
    ClickAt(Point(c.Width() - 4 - 2 - 16 - 2 - 8, 13));
    EXPECT_FALSE(IsZoomed(child.m_hWnd));
    EXPECT_EQ(ChildRect(), kChildRect);

    // A double click on the caption does the same.
    const Point cap = ClientPt(kCaption);
    ui::test::Click(child.m_hWnd, cap);
    ui::test::DoubleClick(child.m_hWnd, cap);
    ui::test::MouseUp(child.m_hWnd, cap);
    ui::test::PumpUntilIdle();
    EXPECT_TRUE(IsZoomed(child.m_hWnd));
    ShowWindow(child.m_hWnd, SW_RESTORE);

    ClickAt(kMin);
    EXPECT_TRUE(IsIconic(child.m_hWnd));
    ShowWindow(child.m_hWnd, SW_RESTORE);

    // The close button: pressed while held, WM_CLOSE once released on it.
    Image held;
    child.answer = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_TIMER) return std::nullopt;
        child.KillTimer(5);
        held = Picture();
        ui::test::MouseUp(child.m_hWnd, ClientPt(kClose));
        return 0;
    };
    child.SetTimer(5, 1);
    ui::test::MouseDown(child.m_hWnd, ClientPt(kClose));
    ui::test::PumpUntil([&] { return !IsWindow(child.m_hWnd); });
    EXPECT_FALSE(IsWindow(child.m_hWnd));
    EXPECT_EQ(child.Count(WM_CLOSE), 1);
    ASSERT_GT(held.width, 0);
    EXPECT_EQ(held.Pixel(kChildRect.left + kClose.x - 8, kChildRect.top + kClose.y - 7),
              GetSysColor(COLOR_3DSHADOW))
        << "sunken while held";
}

TEST_F(CaptionTest, PressReleasedOffTheButtonDoesNothing) {
    struct Case {
        Point press, release;
    };
    const Case cases[] = {
        {kClose, {100, 80}},  // released over the client area
        {kClose, kMax},       // released on another button
        {kMax, {250, 12}},    // released outside the window
    };
    for (const Case& c : cases) {
        ui::test::MouseDown(child.m_hWnd, ClientPt(c.press));
        ui::test::MouseMove(child.m_hWnd, ClientPt(c.release));
        ui::test::MouseUp(child.m_hWnd, ClientPt(c.release));
        ui::test::PumpUntilIdle();
    }
    EXPECT_TRUE(IsWindow(child.m_hWnd));
    EXPECT_EQ(child.Count(WM_SYSCOMMAND), 0);
    EXPECT_FALSE(IsZoomed(child.m_hWnd));
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(ChildRect(), kChildRect);
}

}  // namespace
}  // namespace wintest
