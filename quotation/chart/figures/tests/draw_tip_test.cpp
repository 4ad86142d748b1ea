// The floating tip: its delayed showing on the view's window timers, a tip deleted while its
// timer runs, and the axis labels that turn over at the region's edge.
#include "figures/draw_tip.h"

#include <gtest/gtest.h>

#include "figures_test_env.h"
#include "ui/styles.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace figures_test {
namespace {

class WindowView : public TestView {
  public:
    ui::HWND GetSafeHwnd() const override { return hwnd; }
    ui::HWND hwnd = 0;
};

class DrawTipTest : public FiguresTest {
  protected:
    void SetUp() override {
        FiguresTest::SetUp();
        ASSERT_TRUE(window_.CreateEx(0, nullptr, "tips", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 300,
                                     200, 0, 0));
        view_.hwnd = window_.GetSafeHwnd();
    }
    void TearDown() override {
        window_.DestroyWindow();
        FiguresTest::TearDown();
    }
    ui::Window window_;
    WindowView view_;
};

TEST_F(DrawTipTest, DelayedTipShowsWhenTheMouseRests) {
    CDrawTip tip{ui::Rect()};
    tip.SetText("452.30");
    tip.AddStyle(kTipDelayed);
    EXPECT_EQ(tip.MoveRect(ui::Rect(20, 20, 80, 40), &view_), 1);
    EXPECT_EQ(tip.GetRect(), ui::Rect(30, 30, 90, 50));
    EXPECT_FALSE(tip.IsVisible());
    ASSERT_TRUE(ui::test::PumpUntil([&] { return tip.IsVisible() != 0; }, 2000));
    // The hide timer that follows hides it again.
    CDrawTip::OnHideTimer(view_.hwnd, 0, tip.GetRequesterKey(), 0);
    EXPECT_FALSE(tip.IsVisible());
}

TEST_F(DrawTipTest, ATipDeletedWhileItsTimerRunsIsNeverUsed) {
    auto doomed = std::make_unique<CDrawTip>(ui::Rect());
    doomed->SetText("x");
    doomed->AddStyle(kTipDelayed);
    doomed->MoveRect(ui::Rect(0, 0, 10, 10), &view_);
    const std::uintptr_t key = doomed->GetRequesterKey();
    doomed.reset();
    // The timer procedures find no tip under the key (and the destructor killed the timer).
    CDrawTip::OnShowTimer(view_.hwnd, 0, key, 0);
    CDrawTip::OnHideTimer(view_.hwnd, 0, key, 0);
    // Past the delay nothing fires into the deleted tip.
    EXPECT_FALSE(ui::test::PumpUntil([] { return false; }, 600));
}

TEST_F(DrawTipTest, EmptyTextDrawsNothingAndAxisLabelsTurnOver) {
    MemoryCanvas canvas(300, 200);
    const ui::COLORREF bg = GetPublicData()->GetColor(kColorBackground);
    CDrawTip empty(ui::Rect(10, 10, 100, 40));
    empty.Draw(canvas.dc(), ui::Rect());
    EXPECT_EQ(canvas.Count(ui::Rect(0, 0, 300, 200), bg), 300 * 200);
    // A vertical-axis label anchored 10 pixels from its right end turns over to the left.
    CDrawTip label(ui::Rect(200, 100, 210, 120));
    label.AddStyle(kTipVerticalAxis);
    label.SetText("2024/05/17");
    label.Draw(canvas.dc(), ui::Rect());
    EXPECT_LE(label.GetRect().right, 200);
    EXPECT_GT(canvas.Count(label.GetRect(), 0xFF0000), 0);
    // Erasing (no view): nothing to report.
    EXPECT_EQ(label.MoveRect(ui::Rect(), nullptr), 0);
}

}  // namespace
}  // namespace figures_test
