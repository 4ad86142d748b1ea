/*
 * Checks how ticks spread through the check tree when set by code, by a mouse click and by the
 * space key. The fixture builds a small tree in a real window, and each test reads all the ticks
 * back as one list. Mouse tests need the tree laid out first, because they ask it for the position
 * of its items.
 */
#include "dialogs/check_tree_ctrl.h"

#include <memory>

#include "calculators_fixture.h"
#include "ui/commctrl.h"
#include "ui/input.h"
#include "ui/keys.h"

namespace calctest {
namespace {

class CheckTreeTest : public CalculatorsTest {
  protected:
    void SetUp() override {
        CalculatorsTest::SetUp();
        host_ = std::make_unique<ui::Window>();
        ASSERT_TRUE(host_->CreateEx(0, nullptr, "数据维护", ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE, ui::Rect(0, 0, 260, 220),
                                    nullptr, 0));
        ASSERT_TRUE(tree_.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_BORDER | ui::TVS_CHECKBOXES | ui::TVS_HASLINES |
                                     ui::TVS_HASBUTTONS | ui::TVS_LINESATROOT,
                                 ui::Rect(4, 4, 240, 200), host_.get(), 100));
        // Five items on four levels: 全部数据 holds 日线 and 分钟线, 日线 holds 黄金, and 黄金 holds 延期.
        root_ = tree_.InsertItem("全部数据");
        day_ = tree_.InsertItem("日线", root_);
        gold_ = tree_.InsertItem("黄金", day_);
        deferred_ = tree_.InsertItem("延期", gold_);
        minute_ = tree_.InsertItem("分钟线", root_);
        // Every parent is opened so that all items are displayed and have a place to click.
        for (ui::HTREEITEM item : {root_, day_, gold_}) tree_.Expand(item, ui::TVE_EXPAND);
        ui::test::PumpUntilIdle(200);
    }
    void TearDown() override {
        // The child window goes before its host, and both before the base class takes down the
        // test's folder and profile.
        tree_.DestroyWindow();
        host_->DestroyWindow();
        host_.reset();
        CalculatorsTest::TearDown();
    }
    // The order is root, day, gold, deferred, minute, and each expected list in the tests follows
    // it.
    std::vector<bool> Checks() {
        std::vector<bool> checks;
        for (ui::HTREEITEM item : {root_, day_, gold_, deferred_, minute_}) checks.push_back(tree_.GetCheck(item));
        return checks;
    }
    // A point on the item's state icon: left of its label, where the tree says so.
    bool StateIconPoint(ui::HTREEITEM item, ui::Point* at) {
        ui::Rect label;
        tree_.GetItemRect(item, &label, true);
        for (int x = label.left - 1; x >= 0; --x) {
            ui::UINT flags = 0;
            const ui::Point p(x, label.top + label.Height() / 2);
            if (tree_.HitTest(p, &flags) == item && (flags & ui::TVHT_ONITEMSTATEICON)) {
                *at = p;
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<ui::Window> host_;
    CWpxTreeCtrl tree_;
    ui::HTREEITEM root_{}, day_{}, gold_{}, deferred_{}, minute_{};
};

TEST_F(CheckTreeTest, ACheckReachesEveryDescendantAndALeafOnlyItself) {
    tree_.SetCheckWithChildren(day_, true, true);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, true, true, false}));
    // Unticking the leaf leaves its ticked parents alone: a change spreads downwards and not up.
    tree_.SetCheckWithChildren(deferred_, false, true);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, true, false, false}));
    // With false as the last argument the tick stays on the root, and 延期 and 分钟线 below it remain
    // unticked.
    tree_.SetCheckWithChildren(root_, true, false);
    EXPECT_EQ(Checks(), (std::vector<bool>{true, true, true, false, false}));
}

TEST_F(CheckTreeTest, AClickOnTheBoxTogglesTheBranchOnceAndOnTheLabelNothing) {
    ui::Point box;
    ASSERT_TRUE(StateIconPoint(day_, &box));
    ui::test::Click(tree_.m_hWnd, box);
    ui::test::PumpUntilIdle(100);
    // The branch must change exactly once. A second toggle from the same click would leave all of
    // it unticked again.
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, true, true, false}));
    EXPECT_EQ(tree_.GetSelectedItem(), day_);
    ui::Rect label;
    tree_.GetItemRect(minute_, &label, true);
    // Four pixels inside the label, clear of the state icon: the selection moves to this item and
    // no tick changes.
    ui::test::Click(tree_.m_hWnd, ui::Point(label.left + 4, label.top + label.Height() / 2));
    ui::test::PumpUntilIdle(100);
    EXPECT_EQ(tree_.GetSelectedItem(), minute_);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, true, true, false}));
    ui::test::SavePng(ui::test::RenderWindow(host_->m_hWnd), PicturePath("check_tree"));
}

TEST_F(CheckTreeTest, SpaceOnACheckedItemUnchecksThreeLevelsBelowIt) {
    tree_.SetCheckWithChildren(root_, true, true);
    tree_.SelectItem(root_);
    // The key press goes to the window with the focus, so the tree must have it as well as the
    // selection.
    tree_.SetFocus();
    ui::test::KeyPress(ui::VK_SPACE);
    ui::test::PumpUntilIdle(100);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false, false, false}));
}

}  // namespace
}  // namespace calctest
