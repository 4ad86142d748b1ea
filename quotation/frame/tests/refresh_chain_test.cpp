/*
 * Drives the timer chain that refreshes the open page frames one after another, and checks which
 * frame holds the turn and whose view was refreshed. The fixture opens three frames with one
 * counting view each, activates the first and ties the chain's condition to a flag. Apart from one
 * wait for the real timer, the tests call the timer handler themselves, so each step is exact and
 * does not depend on the clock.
 */
#include "frame/refresh_chain.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frame_fixture.h"
#include "page_frame_fixture.h"

using frametest::FakeView;

namespace {

class RefreshChain : public frametest::PageFrameWindow {
  protected:
    void SetUp() override {
        PageFrameWindow::SetUp();
        // The flag is read through the fixture at each check, so a test drops the connection by
        // clearing it. TearDown must take the condition away again, since it would outlive the
        // fixture it points to.
        SetRefreshCondition([this] { return up; });
        frames_.push_back(page_.get());
        for (int i = 0; i < 2; ++i) {
            auto frame = std::make_unique<CQXChildFrame>();
            // The unique_ptr in more_ owns the frame, so destroying the window must not delete it
            // as well.
            frame->m_bDeleteOnDestroy = false;
            ASSERT_TRUE(frame->CreateChild("页面", ui::kFrameDefaultStyle, nullptr, main_));
            frames_.push_back(frame.get());
            more_.push_back(std::move(frame));
        }
        for (size_t i = 0; i < frames_.size(); ++i) {
            views_.push_back(std::make_unique<FakeView>(int(i)));
            frames_[i]->AddPageView(views_[i].get());
        }
        main_->MDIActivate(page_.get());
        Pump();
    }
    void TearDown() override {
        StopRefreshChain();
        SetRefreshCondition(nullptr);
        for (auto& frame : more_)
            if (frame->IsWindow()) frame->DestroyWindow();
        more_.clear();
        PageFrameWindow::TearDown();
    }
    std::vector<int> Refreshed() const {
        std::vector<int> counts;
        for (const auto& v : views_) counts.push_back(v->refreshed);
        return counts;
    }

    bool up = true;
    std::vector<CQXChildFrame*> frames_;
    std::vector<std::unique_ptr<CQXChildFrame>> more_;
    std::vector<std::unique_ptr<FakeView>> views_;
};

TEST_F(RefreshChain, GoesRoundAllPageFramesFromTheActiveOne) {
    StartRefreshChain();
    EXPECT_EQ(ArmedRefreshFrame(), page_.get());
    ASSERT_TRUE(ui::test::PumpUntil([&] { return views_[0]->refreshed == 1; }, 1000));
    EXPECT_EQ(Refreshed(), (std::vector<int>{1, 0, 0}));

    // Each frame's timer refreshes it and arms the next, round to the first again.
    std::vector<CQXChildFrame*> order{page_.get()};
    for (int step = 0; step < 3; ++step) {
        CQXChildFrame* armed = ArmedRefreshFrame();
        ASSERT_NE(armed, nullptr);
        ASSERT_NE(armed, order.back());
        order.push_back(armed);
        OnRefreshTimer(armed);
    }
    // Three steps visit both other frames and come back to the first, whose earlier refresh by the
    // real timer brings its count to 2.
    EXPECT_EQ(order[3], page_.get());
    EXPECT_EQ(Refreshed(), (std::vector<int>{2, 1, 1}));
}

TEST_F(RefreshChain, StopsWhileTheConnectionIsDown) {
    StartRefreshChain();
    up = false;
    OnRefreshTimer(ArmedRefreshFrame());
    EXPECT_FALSE(IsRefreshChainRunning());
    EXPECT_EQ(ArmedRefreshFrame(), nullptr);
    EXPECT_EQ(Refreshed(), (std::vector<int>{0, 0, 0}));
    // The next login starts it again.
    up = true;
    StartRefreshChain();
    OnRefreshTimer(ArmedRefreshFrame());
    EXPECT_EQ(Refreshed(), (std::vector<int>{1, 0, 0}));
}

TEST_F(RefreshChain, AClosedFramePassesItsTurnOn) {
    StartRefreshChain();
    OnRefreshTimer(ArmedRefreshFrame());
    CQXChildFrame* gone = ArmedRefreshFrame();
    ASSERT_NE(gone, page_.get());
    // Asked before the window is destroyed, while the closing frame still has a place in the
    // round.
    const CQXChildFrame* next = NextPageFrame(gone);
    gone->DestroyWindow();
    EXPECT_EQ(ArmedRefreshFrame(), next);
    OnRefreshTimer(ArmedRefreshFrame());
    EXPECT_NE(ArmedRefreshFrame(), gone);
}

}  // namespace
