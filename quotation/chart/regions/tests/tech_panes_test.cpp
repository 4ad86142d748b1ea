#include <gtest/gtest.h>

#include "chart/formula_bridge.h"
#include "chart/public_data.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "tech_region_fixture.h"
#include "ui/dc.h"
#include "ui/gdi.h"

namespace {

using regions_test::SimulatedExchange;
using tech_test::TechRegionTest;

// The panes lie one below the other, each splitter in the gap below its pane.
void ExpectStacked(const CCutTechAnalysis& region) {
    ASSERT_EQ(region.Helpers().size(), size_t(std::max(0, region.GetPaneCount() - 1)));
    for (int i = 1; i < region.GetPaneCount(); ++i) {
        EXPECT_LE(region.GetPane(i - 1)->GetRect().bottom, region.GetPane(i)->GetRect().top) << i;
        EXPECT_GT(region.GetPane(i)->GetRect().Height(), 0) << i;
    }
}

const PaneLayout kDefault = {{"KLINE", "MA"}, {"VOL"}, {"MACD"}};

TEST_F(TechRegionTest, FiguresAreDeletedWithTheirEmptiedPanes) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    ASSERT_EQ(region->GetPaneLayout(), kDefault);
    EXPECT_EQ(region->DeleteFigureById(-1, 0), 0);
    EXPECT_EQ(region->DeleteFigureById(int(kMainPaneId), 0), 0);
    ASSERT_NE(region->FindFigure(kMainPaneId), nullptr);

    // The moving averages leave the main pane; both splitters stay between the three panes.
    const uint32_t ma = region->GetPane(0)->MemberIds()[1];
    EXPECT_EQ(region->DeleteFigureById(int(ma), 0), 2);
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE"}, {"VOL"}, {"MACD"}}));
    ExpectStacked(*region);
    // The figure with a selected line is the one meant by the selection id.
    region->FindFigure(kThirdPaneId)->Scale()->SetSelectedLine(0);
    EXPECT_EQ(region->DeleteFigureById(kSelectedFigure, 0), 2);
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE"}, {"VOL"}}));
    ExpectStacked(*region);
    // The volume pane now ends the region and draws the time axis.
    EXPECT_EQ(region->GetBottomFigure(), region->FindFigure(kVolumePaneId));
    EXPECT_EQ(region->GetPane(1)->GetRect().bottom, page_.bottom);
}

TEST_F(TechRegionTest, FiguresMoveBetweenPanes) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    // Joined into the main pane, the volume figure is drawn over the K-line.
    ASSERT_EQ(region->JoinFigureToPane(int(kVolumePaneId), int(kMainPaneId), false), 1);
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE", "MA", "VOL"}, {"MACD"}}));
    EXPECT_TRUE(region->FindFigure(kVolumePaneId)->IsOverlayFigure());
    ExpectStacked(*region);
    // Dropped on the foot of the last pane it gets a pane of its own again, above that one.
    ASSERT_EQ(region->JoinFigureToPane(int(kVolumePaneId), kDropLastPaneFoot, false), 1);
    EXPECT_EQ(region->GetPaneLayout(), kDefault);
    EXPECT_FALSE(region->FindFigure(kVolumePaneId)->IsOverlayFigure());
    ExpectStacked(*region);
    // A pane of one figure dropped on another's header swaps places with it.
    ASSERT_EQ(region->JoinFigureToPane(int(kThirdPaneId), int(kVolumePaneId), true), 1);
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}, {"MACD"}, {"VOL"}}));
    EXPECT_EQ(region->GetBottomFigure(), region->FindFigure(kVolumePaneId));
    ExpectStacked(*region);
    // Onto itself, or onto nothing: no change.
    EXPECT_EQ(region->JoinFigureToPane(int(kVolumePaneId), int(kVolumePaneId), false), 0);
    EXPECT_EQ(region->JoinFigureToPane(int(kVolumePaneId), -1, false), 0);
}

TEST_F(TechRegionTest, LayoutFromNamesAndOneIndicatorAloneByDoubleClick) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    const size_t bars = region->GetRecord(0)->working.size();
    // A list without the K-line gets the main pane in front of it; every pane has the bars.
    region->SetPaneLayout(0, {{"MACD"}, {"VOL"}});
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}, {"MACD"}, {"VOL"}}));
    ExpectStacked(*region);
    for (const auto& f : region->Figures())
        EXPECT_EQ(static_cast<CDrawTechKLine*>(f.get())->GetDataCount(), int(bars));
    EXPECT_EQ(region->GetCursorIndex(), int(bars) - 1);

    // A double click on the MACD pane shows it alone; the next one brings the panes back.
    const ui::Rect macd = region->GetPane(1)->GetRect();
    const ui::Point in = macd.CenterPoint();
    EXPECT_EQ(region->OnLButtonDblClk(0, in.x, in.y, &view_), 1);
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}, {"MACD"}}));
    const ui::Point again = region->GetPane(1)->GetRect().CenterPoint();
    EXPECT_EQ(region->OnLButtonDblClk(0, again.x, again.y, &view_), 1);
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}, {"MACD"}, {"VOL"}}));
    // On the K-line nothing changes.
    const ui::Point kline = region->GetPane(0)->GetRect().CenterPoint();
    EXPECT_EQ(region->OnLButtonDblClk(0, kline.x, kline.y, &view_), 1);
    EXPECT_EQ(region->GetPaneCount(), 3);
}

class TechPaneCountTest : public TechRegionTest {
  protected:
    // The formula list of the technical indicators, in the order the library announced them.
    void SetUp() override {
        TechRegionTest::SetUp();
        SetFormulaList({"MA", "VOL", "MACD"});
    }
    void SetFormulaList(std::initializer_list<const char*> names) {
        CMapVariabile* list = GetGlobalVariableMap();
        list->GetOrCreateOrder().clear();
        for (const char* name : names) {
            CValue* value = nullptr;
            ASSERT_TRUE(GetPublicData()->formulaTable->LookupFormula(name, 1, &value));
            list->GetOrCreateOrder().push_back(value);
        }
    }
    void TearDown() override {
        GetGlobalVariableMap()->GetOrCreateOrder().clear();
        TechRegionTest::TearDown();
    }
};

TEST_F(TechPaneCountTest, PaneCountGrowsFromTheFormulaListAndShrinksFromTheBottom) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    EXPECT_EQ(region->SetPaneCount(3), 1);
    EXPECT_EQ(region->GetPaneLayout(), kDefault);
    EXPECT_EQ(region->SetPaneCount(4), 0);  // the list holds three formulas
    EXPECT_EQ(region->OnKeyDown(kKeySetPaneCount, 1, 1, &view_), 1);
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}}));
    ExpectStacked(*region);
    // The new panes take the formulas at their places in the list.
    EXPECT_EQ(region->SetPaneCount(3), 1);
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}, {"MA"}, {"VOL"}}));
    ExpectStacked(*region);
    EXPECT_EQ(region->FindFigure(kMainPaneId)->GetDataCount(),
              static_cast<CDrawTechKLine*>(region->Figures().back().get())->GetDataCount());
}

TEST_F(TechPaneCountTest, IndicatorKeysStepThroughTheFormulaListOnTheActivePane) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    SetFormulaList({"VOL", "MACD"});
    // The active pane is the selected MACD pane: the next formula wraps to the first.
    ASSERT_EQ(IndicatorNameOf(region->GetActiveSubFigure()), "MACD");
    EXPECT_EQ(region->OnViewKeyDown(kKeyNumpadMultiply, 0, 0, &view_), 1);
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}, {"VOL"}, {"VOL"}}));
    EXPECT_EQ(region->OnViewKeyDown(kKeySlash, 0, 0, &view_), 1);
    EXPECT_EQ(region->GetPaneLayout(), kDefault);
    // A formula drawn as the main chart goes into the K-line pane.
    SetFormulaList({"MACD", "MA"});
    EXPECT_EQ(region->OnViewKeyDown(kKeyPeriod, 0, 0, &view_), 1);
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"MA", "MA"}, {"VOL"}, {"MACD"}}));
    // Delete takes the pane of the figure with a selected line.
    region->FindFigure(kThirdPaneId)->Scale()->SetSelectedLine(0);
    EXPECT_EQ(region->OnViewKeyDown(kKeyDelete, 0, 0, &view_), 1);
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"MA", "MA"}, {"VOL"}}));
}

// Without a cursor End and Home step the active pane's indicator like * and /; with one they
// move the cursor.
TEST_F(TechPaneCountTest, HomeAndEndStepTheIndicatorsWithoutACursor) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    SetFormulaList({"VOL", "MACD"});
    EXPECT_EQ(region->OnViewKeyDown(kKeyEnd, 0, 0, &view_), 1);
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}, {"VOL"}, {"VOL"}}));
    EXPECT_EQ(region->OnViewKeyDown(kKeyHome, 0, 0, &view_), 1);
    EXPECT_EQ(region->GetPaneLayout(), kDefault);
    CDrawTechKLine* main = region->FindFigure(kMainPaneId);
    region->MoveCursorTo(main->GetFirstVisible() + 3, -1, &view_);
    EXPECT_EQ(region->OnViewKeyDown(kKeyEnd, 0, 0, &view_), 1);
    EXPECT_EQ(region->GetCursorIndex(), main->GetVisibleEnd() - 1);
    EXPECT_EQ(region->OnViewKeyDown(kKeyHome, 0, 0, &view_), 1);
    EXPECT_EQ(region->GetCursorIndex(), main->GetFirstVisible());
    EXPECT_EQ(region->GetPaneLayout(), kDefault);
}

}  // namespace

namespace {

// The period name stands at the foot of the bottom pane, on the side of its value labels.
TEST_F(TechRegionTest, ThePeriodLabelStandsAtTheFootOfTheBottomPane) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    auto* bottom = dynamic_cast<CDrawTechKLine*>(region->GetBottomFigure());
    ASSERT_NE(bottom, nullptr);
    ui::Rect foot = bottom->GetRect();
    foot.OffsetRect(0, -2);
    const ui::Rect label = region->GetPeriodLabelRect();
    EXPECT_EQ(label.bottom, foot.bottom);
    EXPECT_EQ(label.Height(), 20);
    const bool left = (bottom->Scale()->GetStyle() & kScaleLeftLabels) != 0;
    EXPECT_EQ(left ? label.left : label.right, left ? foot.left : foot.right - 1);
    EXPECT_EQ(label.Width(), 100);

    ui::DC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ui::Bitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, page_.right, page_.bottom);
    const ui::HGDIOBJ old = dc.SelectObject(bitmap);
    dc.FillSolidRect(ui::Rect(0, 0, page_.right, page_.bottom), 0);
    region->DrawPeriodLabel(&dc);
    const ui::COLORREF text = GetPublicData()->GetColor(5);
    int inside = 0, outside = 0;
    for (int y = 0; y < page_.bottom; ++y)
        for (int x = 0; x < page_.right; ++x)
            if (dc.GetPixel(x, y) == text) (label.PtInRect(ui::Point(x, y)) ? inside : outside)++;
    dc.SelectObject(old);
    EXPECT_GT(inside, 10) << "the period name, " << region->GetPeriodLabel();
    EXPECT_EQ(outside, 0);
}

}  // namespace
