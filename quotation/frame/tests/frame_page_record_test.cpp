// What the page frame answers from its page's record: automatic scaling, the page's own menu,
// the frame of an instrument, and the panes maximised inside the frame.
#include <gtest/gtest.h>

#include "frame/child_frame.h"
#include "page_frame_fixture.h"
#include "ui/menu.h"
#include "ui/resources.h"

namespace {

// The test itself adds a template under this id to the resources, so the same call can be tried
// before and after the template exists.
constexpr ui::UINT kPageMenu = 31950;

// A page frame whose page names an entry: no automatic scaling, its own menu, and an
// instrument's frame that the test chooses.
class RecordFrame : public CQXChildFrame {
  public:
    // What OpenStockFrame hands back. The test sets it to another frame first and then to this
    // frame itself.
    CQXChildFrame* stockFrame = nullptr;
    StockUserInfo* asked = nullptr;

  protected:
    // A present value of false, not an empty optional: IsAutoScale answers false here, while the
    // fixture's page answers true.
    std::optional<bool> PageEntryAutoScale() const override { return false; }
    ui::UINT PageMenuId() const override { return kPageMenu; }
    CQXChildFrame* OpenStockFrame(StockUserInfo* stock) override {
        // Noted so the test can check that GetStockPageFrame passes its instrument through
        // unchanged.
        asked = stock;
        return stockFrame;
    }
};

using PageRecord = frametest::PageFrameWindow;

TEST_F(PageRecord, WithoutAnEntryThePageScalesHasNoMenuAndOpensNoInstrumentFrame) {
    EXPECT_TRUE(page_->IsAutoScale());
    EXPECT_FALSE(page_->ShowFrameMenu());
    StockUserInfo gold;
    EXPECT_EQ(page_->GetStockPageFrame(&gold), nullptr);
    EXPECT_EQ(page_->GetStockPageFrame(nullptr), nullptr) << "no current instrument";
    EXPECT_EQ(page_->GetActiveUnitWnd(), nullptr);
}

TEST_F(PageRecord, TheEntrysRecordGivesScalingTheMenuAtTheCursorAndTheInstrumentsFrame) {
    RecordFrame frame;
    // The frame is a local of the test, so destroying its window must not delete the object.
    frame.m_bDeleteOnDestroy = false;
    ASSERT_TRUE(frame.CreateChild("页面", ui::kFrameDefaultStyle, nullptr, main_));
    EXPECT_FALSE(frame.IsAutoScale());

    EXPECT_FALSE(frame.ShowFrameMenu()) << "the menu is not among the resources";
    ui::AddMenuTemplate(ui::GetResourceHandle(),
                        {kPageMenu, {ui::Popup("页面", {ui::MenuItem("返回", 30020)})}});
    ui::HMENU tracked = 0;
    ui::HWND owner = 0;
    // The hook takes the place of the menu's tracking and answers 0, no command chosen. It
    // captures locals by reference, so it is removed before they go out of scope.
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall& c) {
        tracked = c.menu;
        owner = c.owner;
        return ui::UINT(0);
    });
    EXPECT_TRUE(frame.ShowFrameMenu());
    ui::test::SetMenuTrackHook(nullptr);
    EXPECT_NE(tracked, ui::HMENU(0));
    EXPECT_EQ(owner, frame.GetSafeHwnd());

    StockUserInfo gold;
    frame.stockFrame = page_.get();
    EXPECT_EQ(frame.GetStockPageFrame(&gold), page_.get());
    EXPECT_EQ(frame.asked, &gold);
    // An instrument whose frame is the asking frame itself counts as having no other frame to go
    // to, hence null.
    frame.stockFrame = &frame;
    EXPECT_EQ(frame.GetStockPageFrame(&gold), nullptr) << "the instrument shows in this frame";
    frame.DestroyWindow();
}

TEST_F(PageRecord, AListedPaneMaximisesOverItsSiblingsAndASecondToggleRestoresThemAll) {
    // The area is 400 by 300 and the two panes take 200 each side by side. The stranger is a
    // sibling in the same area but is never listed, so its parent alone does not make it
    // maximisable.
    ui::Window area, left, right, stranger;
    ASSERT_TRUE(area.CreateEx(0, nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE, 0, 0, 400, 300, page_->GetSafeHwnd(), 1));
    ASSERT_TRUE(left.CreateEx(0, nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE, 0, 0, 200, 300, area.GetSafeHwnd(), 2));
    ASSERT_TRUE(right.CreateEx(0, nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE, 200, 0, 200, 300, area.GetSafeHwnd(), 3));
    ASSERT_TRUE(stranger.CreateEx(0, nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE, 0, 0, 10, 10, area.GetSafeHwnd(), 4));
    page_->AddMaximizablePane(&left);
    page_->AddMaximizablePane(&right);
    page_->AddMaximizablePane(&right);  // listed once

    EXPECT_FALSE(page_->ToggleMaximizedPane(&stranger));
    EXPECT_FALSE(page_->ToggleMaximizedPane(nullptr));
    ASSERT_TRUE(page_->ToggleMaximizedPane(&right));
    EXPECT_TRUE(page_->IsPaneMaximized(&right));
    EXPECT_FALSE(left.IsWindowVisible());
    ui::Rect r;
    // The pane began 200 wide; 400 by 300 shows that it took the whole client area of its parent.
    right.GetClientRect(&r);
    EXPECT_EQ(r.Width(), 400);
    EXPECT_EQ(r.Height(), 300);
    // Maximising the other pane restores first, then maximises it.
    ASSERT_TRUE(page_->ToggleMaximizedPane(&left));
    EXPECT_TRUE(page_->IsPaneMaximized(&left));
    EXPECT_FALSE(page_->IsPaneMaximized(&right));
    EXPECT_FALSE(right.IsWindowVisible());
    ASSERT_TRUE(page_->ToggleMaximizedPane(&left));
    EXPECT_FALSE(page_->IsPaneMaximized(&left));
    EXPECT_TRUE(left.IsWindowVisible());
    EXPECT_TRUE(right.IsWindowVisible());

    page_->RemoveMaximizablePane(&left);
    EXPECT_FALSE(page_->ToggleMaximizedPane(&left));
    // Destroyed while still listed. The toggle has to refuse it, and the relayout after it has to
    // get through a list that held a pane without a window.
    right.DestroyWindow();
    EXPECT_FALSE(page_->ToggleMaximizedPane(&right)) << "a pane that went";
    page_->RelayoutMaximizedPanes();
}

}  // namespace
