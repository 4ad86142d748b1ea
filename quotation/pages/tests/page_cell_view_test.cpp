// What a chart page answers its regions: whether it takes tables, the right-bottom panels'
// side-panel and tick rectangles, the page's side windows shown at their panel's place, the
// bottom-panel flag, and the page frame's cost-distribution figure.
#include "pages/page_cell_view.h"

#include <gtest/gtest.h>

#include "chart/frame_host.h"
#include "pages/cut_page.h"
#include "pages/page_chart_opening.h"
#include "pages/page_chart_region.h"
#include "pages/page_table_window.h"
#include "pages/page_template.h"
#include "pages/tab_manager_page.h"
#include "pages_fixture.h"
#include "program_pages_fixture.h"
#include "figures/tech_kline.h"
#include "regions/right_panels.h"
#include "ui/messages.h"
#include "ui/test_driver.h"

namespace {

// A cell view bound to a page of the test's own.
class BoundCellView : public PageCellView {
  public:
    explicit BoundCellView(CViewCutPage* page) : page_(page) {}
    void* GetWnd() const override { return page_; }

  private:
    CViewCutPage* page_;
};

class PageCellViewTest : public pagestest::ProgramPagesTest {
  protected:
    void TearDown() override {
        RegisterRightPanel(kRightPageFinance, nullptr);
        ProgramPagesTest::TearDown();
    }
    // The gold chart page cut with its right panel: the chart page, the panel's page, its
    // manager (showing the instrument) and view. False when the page cannot be opened.
    bool OpenChartPage() {
        gold_.codeInfo = CodeInfo(0x6101, "AU9999");
        ui::Window* frame = pages_.OpenStockFrame(&gold_);
        frame_ = dynamic_cast<CChildFrame*>(frame);
        page_ = frame_ ? frame_->GetPagePane() : nullptr;
        if (!page_ || !pages_.ShowStock(frame, &gold_, 0, {})) return false;
        if (!page_->SplitWithSidePanel(SplitKind::kColumns)) return false;
        panel_ = page_->GetSecondPane();
        manager_ = Manager(panel_);
        view_ = ViewOf(panel_);
        if (!manager_ || !view_) return false;
        manager_->ChangeStock(&gold_);
        Pump();
        return true;
    }
    static PageChartRegion* Cell(CViewCutPage* page) {
        return page ? dynamic_cast<PageChartRegion*>(page->GetRegion()) : nullptr;
    }
    static CCutRMainManager* Manager(CViewCutPage* panel) {
        PageChartRegion* cell = Cell(panel);
        return cell ? dynamic_cast<CCutRMainManager*>(cell->Region()) : nullptr;
    }
    static PageCellView* ViewOf(CViewCutPage* page) {
        PageChartRegion* cell = Cell(page);
        return cell ? dynamic_cast<PageCellView*>(cell->View()) : nullptr;
    }

    PagesStockPageHost pages_;
    StockUserInfo gold_;
    CChildFrame* frame_ = nullptr;
    CViewCutPage* page_ = nullptr;
    CViewCutPage* panel_ = nullptr;
    CCutRMainManager* manager_ = nullptr;
    PageCellView* view_ = nullptr;
};

TEST_F(PageCellViewTest, APageTakesTablesWhenStyledCompactCutByTheUserOrInATabContainer) {
    ui::Window host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", ui::WS_OVERLAPPED | ui::WS_VISIBLE, 0, 0, 640,
                              400, 0, 0));
    const ui::Rect rect(0, 0, 640, 400);
    StockSourceItem chart;
    chart.word = kKindTechnical;

    CViewCutPage alone(&GetPageContent());
    ASSERT_TRUE(alone.CreatePage(&host, rect, 0xE900));
    BoundCellView aloneView(&alone);
    EXPECT_FALSE(aloneView.CanHostTable());
    EXPECT_FALSE(BoundCellView(nullptr).CanHostTable());

    struct Case {
        const char* what;
        uint32_t style;
        int32_t pageKind;
        bool hosts;
    } cases[] = {
        {"a plain chart page", 0, kKindTechnical, false},
        {"linked part of a combined page", kViewStyleLinkedCombined, kKindTechnical, true},
        {"only part of a combined page", kViewStyleCombined, kKindTechnical, false},
        {"compact page kind", 0, kCompactPageKind, true},
    };
    for (const Case& c : cases) {
        alone.ClearViewStyle(0xFFFFFFFF);
        alone.SetViewStyle(c.style);
        StockSourceItem source = chart;
        source.word = c.pageKind;
        alone.ShowStockPage(source, false);
        EXPECT_EQ(aloneView.CanHostTable(), c.hosts) << c.what;
    }
    alone.DestroyWindow();

    // Both panes of a user's cut take tables.
    CViewCutPage cut(&GetPageContent());
    ASSERT_TRUE(cut.CreatePage(&host, rect, 0xE901));
    ASSERT_TRUE(cut.SplitPage(SplitKind::kColumns));
    EXPECT_TRUE(BoundCellView(cut.GetFirstPane()).CanHostTable());
    EXPECT_TRUE(BoundCellView(cut.GetSecondPane()).CanHostTable());
    // Cut again inside: the inner panes too.
    ASSERT_TRUE(cut.GetFirstPane()->SplitPage(SplitKind::kRows));
    EXPECT_TRUE(BoundCellView(cut.GetFirstPane()->GetSecondPane()).CanHostTable());
    cut.DestroyWindow();

    // A page among the views of a tab container.
    CQXTabManagerView tabs;
    ASSERT_TRUE(tabs.Create(&host, rect, 0xE902));
    CViewCutPage tabbed(&GetPageContent());
    ASSERT_TRUE(tabbed.CreatePage(&tabs, rect, 0xE903));
    EXPECT_TRUE(BoundCellView(&tabbed).CanHostTable());
    tabbed.DestroyWindow();
    tabs.DestroyWindow();
    host.DestroyWindow();
}

TEST_F(PageCellViewTest, TheRightPanelOfAChartPageShowsItsTitleAndHandsItsRectanglesToThePage) {
    ASSERT_TRUE(OpenChartPage());
    CViewCutPage* panel = panel_;
    CCutRMainManager* manager = manager_;
    PageCellView* view = view_;
    // The cut that gives the chart its panels is the chart's own: neither pane takes tables.
    EXPECT_FALSE(view->CanHostTable());
    EXPECT_FALSE(ViewOf(page_->GetFirstPane())->CanHostTable());
    EXPECT_EQ(view->GetBlockingObject(), nullptr);

    ui::Rect client;
    panel->GetClientRect(&client);
    CCutRBottom* bottom = manager->GetFirstPanel();
    ASSERT_NE(bottom, nullptr);
    // A panel command on the chart goes to its right panel, which shows the panel.
    for (int id : {int(kPanelPriceLadder), int(kPanelSmallTrend)}) {
        page_->GetFirstPane()->SendMessage(ui::WM_COMMAND, ui::WPARAM(id), 0);
        EXPECT_EQ(bottom->GetCurrentPanel(), id);
    }
    panel->SendMessage(ui::WM_COMMAND, ui::WPARAM(kPanelIndexTrend), 0);
    EXPECT_EQ(bottom->GetCurrentPanel(), kPanelIndexTrend);
    ASSERT_EQ(manager->SelectPanel(kPanelTicks), 1);
    const ui::Rect ticks = view->GetTickPanelRect();
    EXPECT_FALSE(ticks.IsRectEmpty());
    ui::Rect inside;
    EXPECT_TRUE(inside.IntersectRect(ticks, client) && inside == ticks);

    // The small trend's place is the side-panel rectangle; the strip of 40005 is 20 pixels.
    manager->SelectPanel(kPanelSmallTrend);
    EXPECT_FALSE(view->GetSidePanelArea().strip);
    EXPECT_FALSE(view->GetSidePanelArea().rect.IsRectEmpty());
    manager->SelectPanel(kPanelStrip);
    EXPECT_TRUE(view->GetSidePanelArea().strip);
    EXPECT_EQ(view->GetSidePanelArea().rect.Height(), kPanelStripHeight);

    // A page-kind change tells the page whether it shows the bottom panels.
    manager->CreatePanels(3);
    EXPECT_TRUE(view->IsBottomPanelPage());
    EXPECT_TRUE(view->GetSidePanelArea().rect.IsRectEmpty() || !view->GetSidePanelArea().strip);
    manager->CreatePanels(6);
    EXPECT_FALSE(view->IsBottomPanelPage());
    EXPECT_TRUE(view->GetSidePanelArea().rect.IsRectEmpty());
    manager->CreatePanels(4);
    EXPECT_TRUE(view->IsBottomPanelPage());

    manager->SelectPanel(kPanelTicks);
    Pump();
    ui::test::SavePng(ui::test::RenderWindow(frame_->m_hWnd), pagestest::PicturePath("chart_page_right_ticks"));
    manager->SelectPanel(kPanelSmallTrend);
    Pump();
    ui::test::SavePng(ui::test::RenderWindow(frame_->m_hWnd), pagestest::PicturePath("chart_page_right_trend"));
}

TEST_F(PageCellViewTest, ASideWindowShowsAtItsPanelsPlaceAndHidesWhenAnotherPanelIsCurrent) {
    int made = 0;
    RegisterRightPanel(kRightPageFinance, [&made](int) {
        ++made;
        return std::make_unique<ui::Window>();
    });
    ASSERT_TRUE(OpenChartPage());
    CViewCutPage* panel = panel_;
    CCutRMainManager* manager = manager_;
    PageCellView* view = view_;

    manager->SelectPanel(kRightPageFinance);
    ui::Window* window = view->FindPanel(kRightPageFinance);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(view->GetShownSideWindow(), kRightPageFinance);
    EXPECT_EQ(view->GetSideWindowCode().GetCode(), "AU9999");
    EXPECT_EQ(window->GetParent(), panel);
    EXPECT_TRUE(window->IsWindowVisible());
    ui::Rect placed;
    window->GetWindowRect(&placed);
    panel->ScreenToClient(&placed);
    EXPECT_EQ(placed, view->GetSidePanelArea().rect);
    EXPECT_FALSE(placed.IsRectEmpty());

    // Another panel hides it; coming back shows the same window.
    manager->SelectPanel(kPanelTicks);
    EXPECT_FALSE(window->IsWindowVisible());
    EXPECT_EQ(view->GetShownSideWindow(), 0);
    EXPECT_TRUE(view->GetSideWindowCode().IsEmpty());
    manager->SelectPanel(kRightPageFinance);
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_EQ(made, 1);
    // An id without a panel class shows nothing and makes nothing.
    EXPECT_EQ(view->SendViewMessage(kPanelLastSideWindow, nullptr), 1);
    EXPECT_EQ(view->FindPanel(kPanelLastSideWindow), nullptr);
}

TEST_F(PageCellViewTest, ThePageFrameKeepsTheCostFigureOfAPanelThatTakesTablesUntilItGoes) {
    ASSERT_TRUE(OpenChartPage());
    CViewCutPage* panel = panel_;
    CCutRMainManager* manager = manager_;
    CQXBaseMainFrame* host = frame_;

    // On a page that shows its own title the frame keeps no figure.
    manager->SelectPanel(kPanelCostDistribution);
    EXPECT_EQ(host->GetCostFigure(), nullptr);

    panel->SetViewStyle(kViewStyleLinkedCombined);
    manager->SelectPanel(kPanelTicks);
    manager->SelectPanel(kPanelCostDistribution);
    CCutRUserDefine* cost = manager->GetFirstPanel()->UserDefine();
    ASSERT_NE(cost, nullptr);
    ASSERT_NE(cost->GetFigure(), nullptr);
    EXPECT_EQ(host->GetCostFigure(), static_cast<CQXBase*>(cost->GetFigure()));

    // The panel going takes the figure out of the frame.
    panel->ClearPage();
    EXPECT_EQ(host->GetCostFigure(), nullptr);
}

}  // namespace

namespace {

TEST_F(PageCellViewTest, TheFormulaLibrarysRecompileReachesTheRegionOfEveryCell) {
    ASSERT_TRUE(OpenChartPage());
    Pump();
    ui::Rect dirty;
    ASSERT_FALSE(page_->GetFirstPane()->GetUpdateRect(&dirty));
    ASSERT_FALSE(panel_->GetUpdateRect(&dirty));
    frame_->OnCompileUpdateData(0, 0);
    // The K-line and the right panel both repaint.
    EXPECT_TRUE(page_->GetFirstPane()->GetUpdateRect(&dirty));
    EXPECT_TRUE(panel_->GetUpdateRect(&dirty));
}

}  // namespace

namespace {

// The chart's regions ask whether their page pans: the cell's view answers from the cell's
// region style.
TEST_F(PageCellViewTest, TheCellViewAnswersWhetherItsPagePans) {
    ASSERT_TRUE(OpenChartPage());
    CViewCutPage* chart = page_->GetFirstPane();
    PageChartRegion* cell = Cell(chart);
    PageCellView* view = ViewOf(chart);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(view, nullptr);
    cell->ModifyRegionStyle(0, kRegionStylePanMode);
    EXPECT_FALSE(view->TopRegionHasStyle(kRegionStylePanMode));
    cell->ModifyRegionStyle(kRegionStylePanMode, 0);
    EXPECT_TRUE(view->TopRegionHasStyle(kRegionStylePanMode));
    cell->ModifyRegionStyle(0, kRegionStylePanMode);
    EXPECT_FALSE(BoundCellView(nullptr).TopRegionHasStyle(kRegionStylePanMode));
}

}  // namespace
