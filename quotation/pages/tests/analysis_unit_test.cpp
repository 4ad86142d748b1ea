#include "pages/analysis_unit.h"

#include "pages/cut_page.h"

#include "pages_fixture.h"
#include "ui/menu.h"
#include "ui/test_driver.h"

namespace pagestest {
namespace {

class AnalysisUnitTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        ui::Menu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        BuildInsertContentMenu(&menu);
    }
    void TearDown() override {
        units_.clear();
        PagesTest::TearDown();
    }
    CQXAnalysisUnit& Unit(const std::vector<int>& others = {}) {
        auto unit = std::make_unique<CQXAnalysisUnit>();
        // Contents are plain windows here.
        unit->makeContent = [](ui::Window*, const TavSplitModule&) { return std::make_unique<ui::Window>(); };
        EXPECT_TRUE(unit->Create(Host(), ui::Rect(0, 0, 320, 200), 7, others));
        units_.push_back(std::move(unit));
        return *units_.back();
    }
    std::vector<std::unique_ptr<CQXAnalysisUnit>> units_;
};

TEST_F(AnalysisUnitTest, ANewUnitIsNumberedAboveTheOthers) {
    CQXAnalysisUnit probe;
    const int counter = probe.GetUnitNumber() + 1;  // the next unit's counter value
    CQXAnalysisUnit& unit = Unit({1, 2, 7});
    EXPECT_EQ(unit.GetUnitNumber(), std::max(7, counter) + 1);
    CQXAnalysisUnit& alone = Unit({});
    EXPECT_EQ(alone.GetUnitNumber(), counter + 2);
}

TEST_F(AnalysisUnitTest, ContentsReplaceEachOtherUnlessCtrlIsHeld) {
    CQXAnalysisUnit& unit = Unit();
    EXPECT_EQ(unit.GetTitleText(), "");
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderWindow(unit.m_hWnd), PicturePath("analysis_unit_empty"));
    EXPECT_EQ(unit.OnUnitCommand(kInsertQuoteTableId, false), 1);
    EXPECT_EQ(unit.ViewCount(), 1);
    EXPECT_EQ(unit.OnUnitCommand(kInsertTradeDetailId, false), 1);
    EXPECT_EQ(unit.ViewCount(), 1);
    EXPECT_EQ(unit.GetTitleText(), FindInsertContentItem(kInsertTradeDetailId)->text);
    EXPECT_EQ(unit.OnUnitCommand(kInsertPriceTableId, true), 1);
    EXPECT_EQ(unit.ViewCount(), 2);
    EXPECT_EQ(unit.OnUnitCommand(99999, true), 0);
    EXPECT_EQ(unit.ViewCount(), 2);
    // The caption band names the unit while links are set.
    unit.ModifyStyle(0, kUnitCaption);
    EXPECT_EQ(unit.GetTitleText(), "分析单元：" + std::to_string(unit.GetUnitNumber()));
    unit.OnUnitCommand(kUnitCloseCommand, false);
    EXPECT_EQ(unit.ViewCount(), 1);
}

TEST_F(AnalysisUnitTest, AQuoteTableContentIsAPageWithItsTable) {
    CQXAnalysisUnit unit;
    ASSERT_TRUE(unit.Create(Host(), ui::Rect(0, 0, 320, 200), 8));
    ASSERT_EQ(unit.OnUnitCommand(kInsertQuoteTableId, false), 1);
    auto* page = dynamic_cast<CViewCutPage*>(unit.GetCurrentView());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetHostedClass(), FindInsertContentItem(kInsertQuoteTableId)->viewClass);
    EXPECT_NE(page->GetTable(), nullptr);
}

TEST_F(AnalysisUnitTest, LocksToggleAndTellTheSplitter) {
    CQXAnalysisUnit& unit = Unit();
    std::vector<std::pair<bool, bool>> told;
    unit.splitterLock = [&](bool width, bool locked) { told.emplace_back(width, locked); };
    unit.OnUnitCommand(kUnitLockWidthCommand, false);
    EXPECT_TRUE(unit.IsSizeLocked());
    unit.OnUnitCommand(kUnitLockWidthCommand, false);
    EXPECT_FALSE(unit.IsSizeLocked());
    EXPECT_EQ(told, (std::vector<std::pair<bool, bool>>{{true, true}, {true, false}}));
    unit.OnUnitCommand(kUnitLockCommand, false);
    EXPECT_TRUE(unit.GetStyle() & kUnitLocked);
    unit.OnUnitCommand(kUnitLockHeightCommand, false);
    EXPECT_TRUE(unit.GetStyle() & kUnitHeightLocked);
}

}  // namespace
}  // namespace pagestest
