// Painting: the update region and WM_PAINT, erasing with the class brush, the backing image
// that shows drawing done outside WM_PAINT at once, scrolling and resizing.
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/system.h"
#include "window_test_util.h"

namespace wintest {
namespace {

namespace t = ui::test;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Paints its client area blue through the paint context; records what WM_PAINT saw.
class Painter : public Probe {
  public:
    std::vector<Rect> paints;
    std::vector<bool> erases;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_PAINT) {
            log.push_back({m_hWnd, m, w, l});
            PaintDC dc(m_hWnd);
            paints.push_back(dc.m_ps.rcPaint);
            erases.push_back(dc.m_ps.fErase);
            dc.FillSolidRect(dc.m_ps.rcPaint, kBlue);
            return 0;
        }
        return Probe::WindowProc(m, w, l);
    }
};

const char* BrushClass() {
    static const bool done = [] {
        WindowClass wc;
        wc.name = "UiTestFaceBrush";
        wc.brushIndex = COLOR_3DFACE + 1;
        return RegisterClass(wc);
    }();
    (void)done;
    return "UiTestFaceBrush";
}

using PaintTest = UiTest;

TEST_F(PaintTest, OnePaintForTheInvalidAreaOnlyWhenShown) {
    Painter w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 100, 80, 0, 0));
    Rect a(10, 10, 20, 20), b(50, 30, 60, 40);
    w.InvalidateRect(&a, false);
    w.InvalidateRect(&b, false);
    t::PumpUntilIdle();
    EXPECT_TRUE(w.paints.empty());  // hidden windows wait
    w.ShowWindow(SW_SHOWNA);
    w.paints.clear();
    t::PumpUntilIdle();
    ASSERT_EQ(w.paints.size(), 1u);
    EXPECT_EQ(w.paints[0], Rect(0, 0, 100, 80));  // showing invalidated everything
    w.InvalidateRect(&a, false);
    w.InvalidateRect(&b, true);
    w.ValidateRect(&a);
    Rect upd;
    EXPECT_TRUE(w.GetUpdateRect(&upd));
    EXPECT_EQ(upd, b);
    w.InvalidateRect(&a, false);
    // The region itself, not only its box: the two rectangles and nothing between them.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(w.m_hWnd, region, false), COMPLEXREGION);
    EXPECT_TRUE(RectInRegion(region, a));
    EXPECT_TRUE(RectInRegion(region, b));
    EXPECT_FALSE(PtInRegion(region, 30, 25));
    EXPECT_EQ(GetUpdateRgn(w.m_hWnd, 0, false), RGN_ERROR);
    DeleteObject(region);
    w.UpdateWindow();  // at once, without a loop
    ASSERT_EQ(w.paints.size(), 2u);
    EXPECT_EQ(w.paints[1], Rect(10, 10, 60, 40));  // the bounding box of the update region
    EXPECT_FALSE(w.GetUpdateRect(&upd));
    // WM_SETREDRAW off holds painting back.
    w.SetRedraw(false);
    w.Invalidate();
    t::PumpUntilIdle();
    EXPECT_EQ(w.paints.size(), 2u);
    w.SetRedraw(true);
    t::PumpUntilIdle();
    EXPECT_EQ(w.paints.size(), 3u);
}

TEST_F(PaintTest, EraseUsesTheClassBrushAndWindowsComposeWithTheirChildren) {
    Window top;
    Painter child;
    ASSERT_TRUE(top.CreateEx(0, BrushClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 120, 90, 0, 0));
    ASSERT_TRUE(MakeChild(child, top, Rect(20, 10, 60, 50), 1, WS_CHILD | WS_VISIBLE | WS_BORDER));
    t::PumpUntilIdle();
    ASSERT_FALSE(child.erases.empty());
    EXPECT_TRUE(child.erases[0]);  // no brush in the child's class: the background is its job
    const t::Image img = t::RenderWindow(top.m_hWnd);
    ASSERT_EQ(img.width, 120);
    EXPECT_EQ(img.Pixel(5, 5), GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(img.Pixel(20, 10), GetSysColor(COLOR_WINDOWFRAME));  // the child's border
    EXPECT_EQ(img.Pixel(21, 11), kBlue);                           // its client area
    EXPECT_EQ(img.Pixel(59, 49), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(img.Pixel(60, 50), GetSysColor(COLOR_3DFACE));
    child.ShowWindow(SW_HIDE);
    EXPECT_EQ(t::RenderWindow(top.m_hWnd).Pixel(30, 30), GetSysColor(COLOR_3DFACE));
}

TEST_F(PaintTest, DrawingOutsidePaintShowsAtOnce) {
    Painter w;
    ASSERT_TRUE(MakeTop(w, 0, 0, 100, 80));
    t::PumpUntilIdle();
    const std::size_t paints = w.paints.size();
    {
        ClientDC dc(w.m_hWnd);  // a rubber band or cross hair, drawn between messages
        dc.FillSolidRect(10, 10, 20, 20, kRed);
        dc.SetROP2(R2_NOT);
        dc.MoveTo(0, 50);
        dc.LineTo(100, 50);
    }
    EXPECT_EQ(t::RenderWindow(w.m_hWnd).Pixel(15, 15), kRed);
    EXPECT_EQ(t::SurfacePixel(w.m_hWnd, 40, 50), RGB(255, 255, 0));  // blue inverted
    EXPECT_FALSE(w.GetUpdateRect(nullptr));                          // nothing waits for a WM_PAINT
    t::PumpUntilIdle();
    EXPECT_EQ(w.paints.size(), paints);
    EXPECT_EQ(t::SurfacePixel(w.m_hWnd, 15, 15), kRed);
    // The same through the handle calls.
    HDC dc = GetDC(w.m_hWnd);
    ASSERT_NE(dc, nullptr);
    dc->FillSolidRect(0, 0, 5, 5, kRed);
    ReleaseDC(w.m_hWnd, dc);
    EXPECT_EQ(t::SurfacePixel(w.m_hWnd, 2, 2), kRed);
}

TEST_F(PaintTest, ScrollMovesPixelsAndInvalidatesWhatIsUncovered) {
    Painter w;
    ASSERT_TRUE(MakeTop(w, 0, 0, 100, 80));
    t::PumpUntilIdle();
    {
        ClientDC dc(w.m_hWnd);
        dc.FillSolidRect(0, 0, 10, 10, kRed);
    }
    w.ScrollWindow(30, 0);
    EXPECT_EQ(t::SurfacePixel(w.m_hWnd, 35, 5), kRed);
    Rect upd;
    ASSERT_TRUE(w.GetUpdateRect(&upd));
    EXPECT_EQ(upd, Rect(0, 0, 30, 80));
}

TEST_F(PaintTest, GrowingInvalidatesTheNewPartOrAllWithRedrawStyles) {
    Painter w;
    ASSERT_TRUE(MakeTop(w, 0, 0, 100, 80));
    t::PumpUntilIdle();
    w.SetWindowPos(nullptr, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER);
    Rect upd;
    ASSERT_TRUE(w.GetUpdateRect(&upd));
    EXPECT_EQ(upd, Rect(100, 0, 120, 80));
    t::PumpUntilIdle();

    WindowClass wc;
    wc.name = "UiTestHRedraw";
    wc.style = CS_HREDRAW | CS_VREDRAW;
    ASSERT_TRUE(RegisterClass(wc));
    Painter r;
    ASSERT_TRUE(r.CreateEx(0, "UiTestHRedraw", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, 0, 0));
    t::PumpUntilIdle();
    r.SetWindowPos(nullptr, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(r.GetUpdateRect(&upd));
    EXPECT_EQ(upd, Rect(0, 0, 120, 80));
}

}  // namespace
}  // namespace wintest
