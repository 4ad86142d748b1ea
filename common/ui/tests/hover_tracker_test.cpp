// The mouse-over tracker: hover set by a move and cleared by the leave, the asked repaint on
// each change only, and a window it was not given or that has gone.
#include "common/ui/hover_tracker.h"

#include "ui/messages.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

using namespace ui;

// A child of the host whose mouse messages drive a tracker.
class Tracked : public Window {
  public:
    HoverTracker tracker;
    int paints = 0;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_PAINT) ++paints;
        if (m == WM_MOUSEMOVE) tracker.OnMouseMove();
        if (m == WM_MOUSELEAVE) tracker.OnMouseLeave();
        return Window::WindowProc(m, w, l);
    }
};

class HoverTrackerTest : public UiTest {
  protected:
    // Whether the window painted since the last question.
    bool Painted(Tracked& w) {
        const bool painted = w.paints != seen_;
        seen_ = w.paints;
        return painted;
    }
    int seen_ = 0;
};

TEST_F(HoverTrackerTest, AStayOverTheWindowRepaintsOnEnteringAndOnLeavingOnly) {
    for (std::uint32_t repaint : {std::uint32_t(HoverTracker::kInvalidate), std::uint32_t(HoverTracker::kRedrawFrame),
                                  std::uint32_t(0)}) {
        Tracked w;
        ASSERT_TRUE(w.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 80, 30, host.m_hWnd, 1));
        w.tracker.Init(&w, repaint);
        Pump();
        seen_ = w.paints;

        test::MouseMove(w.m_hWnd, Point(5, 5));
        Pump();
        EXPECT_TRUE(w.tracker.IsHovered()) << repaint;
        EXPECT_EQ(Painted(w), repaint != 0) << repaint;
        test::MouseMove(w.m_hWnd, Point(6, 6));
        Pump();
        EXPECT_FALSE(Painted(w)) << "a move within the stay changes nothing; " << repaint;

        test::MouseLeave(w.m_hWnd);
        Pump();
        EXPECT_FALSE(w.tracker.IsHovered()) << repaint;
        EXPECT_EQ(Painted(w), repaint != 0) << repaint;
        test::MouseLeave(w.m_hWnd);
        Pump();
        EXPECT_FALSE(Painted(w)) << repaint;

        // The next stay is seen as well.
        test::MouseMove(w.m_hWnd, Point(5, 5));
        Pump();
        EXPECT_TRUE(w.tracker.IsHovered()) << repaint;
        w.DestroyWindow();
    }
}

TEST_F(HoverTrackerTest, WithoutALiveWindowNothingIsHovered) {
    HoverTracker none;
    none.OnMouseMove();
    EXPECT_FALSE(none.IsHovered());
    none.OnMouseLeave();

    Tracked w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 30, host.m_hWnd, 1));
    w.tracker.Init(&w, HoverTracker::kInvalidate);
    w.DestroyWindow();
    w.tracker.OnMouseMove();
    EXPECT_FALSE(w.tracker.IsHovered());
}

}  // namespace
}  // namespace uitest
