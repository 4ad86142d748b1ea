// The forwarding scroll bar and the skinned scroll bar: notifications, clamping, auto-repeat,
// thumb dragging and the picture.
#include "common/ui/scroll_bar.h"

#include "ui_fixture.h"

namespace uitest {
namespace {

using namespace ui;

class ScrollBarTest : public UiTest {
  protected:
    // A vertical skinned bar 15 x 200 at (10, 10) of the host, range 0..99, page 10.
    void MakeSkinned(CScrollBarEx& bar, bool skins = true) {
        ASSERT_TRUE(bar.Create(WS_VISIBLE | SBS_VERT, Rect(10, 10, 25, 210), &host, 77));
        if (skins) {
            arrows[0].Attach(FramesBitmap(15, 15, {RGB(0, 0, 200), RGB(0, 0, 120), RGB(0, 0, 60)}));
            arrows[1].Attach(FramesBitmap(15, 15, {RGB(0, 200, 0), RGB(0, 120, 0), RGB(0, 60, 0)}));
            track.Attach(FramesBitmap(15, 15, {RGB(230, 230, 230), RGB(210, 210, 210),
                                               RGB(190, 190, 190)}));
            thumb.Attach(FramesBitmap(15, 800, {RGB(200, 0, 0), RGB(150, 0, 0), RGB(100, 0, 0)}));
            grip.Attach(FramesBitmap(15, 8, {RGB(255, 255, 0), RGB(255, 255, 0), RGB(255, 255, 0)}));
            bar.SetBitmaps(arrows[0].handle(), arrows[1].handle(), track.handle(), thumb.handle(),
                           grip.handle());
            bar.SetFrameCount(3);
        }
        SetInfo(bar, 0, 99, 10, 0);
        Pump();
    }
    static int SetInfo(CScrollBarEx& bar, int mn, int mx, int page, int pos, bool redraw = true) {
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = mn;
        si.nMax = mx;
        si.nPage = UINT(page);
        si.nPos = pos;
        return int(bar.SendMessage(SBM_SETSCROLLINFO, redraw, LPARAM(&si)));
    }
    // Sets the position, forgets what the host heard and presses the left button at `at`.
    void PressAt(CScrollBarEx& bar, int pos, Point at) {
        SetInfo(bar, 0, 99, 10, pos);
        host.log.clear();
        test::MouseMove(bar.m_hWnd, at);
        test::MouseDown(bar.m_hWnd, at);
    }
    std::vector<int> ScrollCodes() const {
        std::vector<int> out;
        for (const Got& g : host.Of(WM_VSCROLL)) out.push_back(LOWORD(g.wParam));
        return out;
    }
    Bitmap arrows[2], track, thumb, grip;
};

TEST_F(ScrollBarTest, ForwardingBarSendsToItsReceiverOnlyWithTheObjectAsParameter) {
    CTavScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_VISIBLE | SBS_VERT, Rect(10, 10, 26, 200), &host, 5));
    Host receiver;
    ASSERT_TRUE(receiver.CreateEx(0, nullptr, "receiver", WS_POPUP, 0, 0, 10, 10, 0, 0));

    // Without a receiver the reflected notification goes nowhere and nothing fails.
    host.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), LPARAM(bar.m_hWnd));
    EXPECT_EQ(receiver.Count(WM_VSCROLL), 0);

    bar.SetNotifyWnd(receiver.m_hWnd);
    host.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 37), LPARAM(bar.m_hWnd));
    ASSERT_EQ(receiver.Count(WM_VSCROLL), 1);
    const Got g = receiver.Of(WM_VSCROLL)[0];
    EXPECT_EQ(LOWORD(g.wParam), SB_THUMBTRACK);
    EXPECT_EQ(HIWORD(g.wParam), 37);
    EXPECT_EQ(g.lParam, LPARAM(reinterpret_cast<std::intptr_t>(&bar)));

    // The view-facing operations reach the control.
    bar.SetScrollRange(0, 50, false);
    EXPECT_EQ(bar.SetScrollPos(20), 0);
    EXPECT_EQ(bar.GetScrollPos(), 20);
}

TEST_F(ScrollBarTest, SetScrollInfoClampsThePositionAndAnswersTheStoredOne) {
    CScrollBarEx bar;
    MakeSkinned(bar);
    struct Case {
        int pos, stored;
    } cases[] = {{-5, 0}, {0, 0}, {45, 45}, {90, 90}, {91, 90}, {5000, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(SetInfo(bar, 0, 99, 10, c.pos), c.stored);
        SCROLLINFO out;
        out.fMask = SIF_ALL;
        EXPECT_EQ(bar.SendMessage(SBM_GETSCROLLINFO, 0, LPARAM(&out)), 1);
        EXPECT_EQ(out.nPos, c.stored);
        EXPECT_EQ(out.nMax, 99);
        EXPECT_EQ(out.nPage, 10u);
    }
}

TEST_F(ScrollBarTest, GeometryFollowsPositionAndFillsTheTrackForAnEmptyRange) {
    CScrollBarEx bar;
    MakeSkinned(bar);
    // Track 170 px, thumb 10 * 170 / 100 = 17 px.
    EXPECT_EQ(bar.GetPartRect(SBX_TRACK), Rect(0, 15, 15, 185));
    EXPECT_EQ(bar.GetPartRect(SBX_THUMB), Rect(0, 15, 15, 32));
    SetInfo(bar, 0, 99, 10, 90);
    EXPECT_EQ(bar.GetPartRect(SBX_THUMB), Rect(0, 168, 15, 185));
    EXPECT_EQ(bar.HitTest(Point(5, 100)), SBX_PAGE_BEFORE);
    EXPECT_EQ(bar.HitTest(Point(5, 170)), SBX_THUMB);
    EXPECT_EQ(bar.HitTest(Point(5, 5)), SBX_ARROW_FIRST);
    EXPECT_EQ(bar.HitTest(Point(5, 195)), SBX_ARROW_SECOND);

    // An inverted range (max < min) and a page over the whole range draw the thumb over the
    // track instead of dividing by nothing.
    SetInfo(bar, 10, 5, 3, 0);
    EXPECT_EQ(bar.GetPartRect(SBX_THUMB), bar.GetPartRect(SBX_TRACK));
    SetInfo(bar, 0, 9, 10, 0);
    EXPECT_EQ(bar.GetPartRect(SBX_THUMB), bar.GetPartRect(SBX_TRACK));
}

TEST_F(ScrollBarTest, ArrowsAtTheEndsSendTopAndBottomAndTheWheelDoesNothing) {
    CScrollBarEx bar;
    MakeSkinned(bar);
    struct Case {
        int pos;
        Point at;
        int code;
    } cases[] = {{0, Point(7, 5), SB_TOP},       {30, Point(7, 5), SB_LINEUP},
                 {90, Point(7, 195), SB_BOTTOM}, {30, Point(7, 195), SB_LINEDOWN},
                 {30, Point(7, 20), SB_PAGEUP},  {30, Point(7, 150), SB_PAGEDOWN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SetInfo(bar, 0, 99, 10, c.pos);
        host.log.clear();
        test::Click(bar.m_hWnd, c.at);
        Pump();
        EXPECT_EQ(ScrollCodes(), std::vector<int>{c.code});
        for (const Got& g : host.Of(WM_VSCROLL)) EXPECT_EQ(HWND(g.lParam), bar.m_hWnd);
    }
    host.log.clear();
    test::Wheel(bar.m_hWnd, Point(7, 100), -120);
    Pump();
    EXPECT_TRUE(ScrollCodes().empty());
    EXPECT_EQ(bar.GetInfo().nPos, 30);  // the bar never moves itself
}

TEST_F(ScrollBarTest, HoldingAnArrowRepeatsAfterHalfASecondUntilTheMouseLeavesIt) {
    CScrollBarEx bar;
    MakeSkinned(bar);
    PressAt(bar, 30, Point(7, 195));
    ui::test::PumpUntilIdle(50);
    EXPECT_EQ(ScrollCodes().size(), 1u);  // one at once
    test::PumpUntil([] { return false; }, 350);
    EXPECT_EQ(ScrollCodes().size(), 1u);  // none before the first repeat
    test::PumpUntil([&] { return ScrollCodes().size() >= 4; }, 1500);
    EXPECT_GE(ScrollCodes().size(), 4u);
    EXPECT_EQ(CScrollBarEx::GetRepeatPart(), SBX_ARROW_SECOND);
    for (int code : ScrollCodes()) EXPECT_EQ(code, SB_LINEDOWN);

    // Onto another part: the repeat stops.
    test::MouseMove(bar.m_hWnd, Point(7, 100));
    test::PumpUntil([] { return false; }, 150);
    const std::size_t n = ScrollCodes().size();
    test::PumpUntil([] { return false; }, 250);
    EXPECT_EQ(ScrollCodes().size(), n);
    EXPECT_EQ(CScrollBarEx::GetRepeatPart(), -1);
    test::MouseUp(bar.m_hWnd, Point(7, 100));
    Pump();
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksAndTheReleaseReportsTheLastTrackedPosition) {
    CScrollBarEx bar;
    MakeSkinned(bar);
    PressAt(bar, 0, Point(7, 20));
    Pump();
    EXPECT_TRUE(ScrollCodes().empty());  // a press on the thumb sends nothing
    EXPECT_TRUE(bar.IsDragging());

    // The first move of a drag takes the grip point; then halfway down the room of 153 px is
    // about position 45.
    test::MouseMove(bar.m_hWnd, Point(7, 21));
    Pump();
    test::MouseMove(bar.m_hWnd, Point(7, 21 + 76));
    Pump();
    auto tracks = host.Of(WM_VSCROLL);
    ASSERT_FALSE(tracks.empty());
    EXPECT_EQ(LOWORD(tracks.back().wParam), SB_THUMBTRACK);
    const int tracked = HIWORD(tracks.back().wParam);
    EXPECT_NEAR(tracked, 45, 1);

    // The owner's answer during the drag does not redraw the thumb away from the mouse.
    const auto before = test::RenderWindow(bar.m_hWnd);
    SetInfo(bar, 0, 99, 10, 0, true);
    Pump();
    EXPECT_EQ(test::RenderWindow(bar.m_hWnd).pixels, before.pixels);

    // Far past the end: clamped to the maximum position.
    test::MouseMove(bar.m_hWnd, Point(7, 400));
    Pump();
    EXPECT_EQ(HIWORD(host.Of(WM_VSCROLL).back().wParam), 90);
    host.log.clear();
    test::MouseUp(bar.m_hWnd, Point(7, 400));
    Pump();
    ASSERT_EQ(ScrollCodes(), std::vector<int>{SB_THUMBPOSITION});
    EXPECT_EQ(HIWORD(host.Of(WM_VSCROLL)[0].wParam), 90);
    EXPECT_FALSE(bar.IsDragging());
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(ScrollBarTest, PictureShowsArrowsTrackThumbAndGripperWithTheHotFrame) {
    CScrollBarEx bar;
    MakeSkinned(bar);
    SetInfo(bar, 0, 99, 25, 40);
    Pump();
    auto img = test::RenderWindow(bar.m_hWnd);
    ASSERT_EQ(img.width, 15);
    ASSERT_EQ(img.height, 200);
    test::SavePng(img, PicturePath("scroll_bar_skinned"));
    EXPECT_EQ(img.Pixel(7, 7), RGB(0, 0, 200));     // first arrow, frame 0
    EXPECT_EQ(img.Pixel(7, 192), RGB(0, 200, 0));   // second arrow
    EXPECT_EQ(img.Pixel(7, 20), RGB(230, 230, 230)); // track
    const Rect t = bar.GetPartRect(SBX_THUMB);
    EXPECT_EQ(img.Pixel(7, t.top + 3), RGB(200, 0, 0));
    EXPECT_EQ(img.Pixel(7, t.top + t.Height() / 2), RGB(255, 255, 0));  // gripper in the middle

    // Hover on the second arrow shows its frame 1.
    test::MouseMove(bar.m_hWnd, Point(7, 192));
    Pump();
    img = test::RenderWindow(bar.m_hWnd);
    EXPECT_EQ(img.Pixel(7, 192), RGB(0, 120, 0));
    test::MouseLeave(bar.m_hWnd);
    Pump();
    img = test::RenderWindow(bar.m_hWnd);
    EXPECT_EQ(img.Pixel(7, 192), RGB(0, 200, 0));

    // Without skins the bar still draws its background, nothing else.
    CScrollBarEx bare;
    ASSERT_TRUE(bare.Create(WS_VISIBLE, Rect(40, 10, 240, 25), &host, 78));
    SetInfo(bare, 0, 9, 2, 3);
    Pump();
    img = test::RenderWindow(bare.m_hWnd);
    EXPECT_EQ(ColoursIn(img, Rect(0, 0, img.width, img.height)),
              std::set<COLORREF>{RGB(240, 240, 240)});
}

}  // namespace
}  // namespace uitest
