/*
 * Tests instruments laid over the main K-line of a region: adding and deleting them, the limit on
 * their number, what happens when an overlaid instrument becomes the main one, and how two price
 * levels share a pane in per cent. Each test opens a region on AU9999 and adds others with
 * AddOverlayStock, while a hook answers the message boxes and keeps their texts. The main
 * instrument is record 0 and the first overlay record 1. An overlay's bars arrive only after its
 * request has been waited for and the answers delivered, so checks on its data follow that pair of
 * calls.
 */
#include <gtest/gtest.h>

#include "figures/analysis_object.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "tech_region_fixture.h"
#include "ui/message_box.h"
#include "ui/messages.h"

namespace {

using regions_test::SimulatedExchange;
using tech_test::TechRegionTest;

// Stands in for the user at message boxes: the hook collects each text in boxes and returns answer
// at once, so a question asked inside AddOverlayStock does not stop the test.
class TechOverlayTest : public TechRegionTest {
  protected:
    void SetUp() override {
        TechRegionTest::SetUp();
        // The lambda reads answer when a box opens, so a test can still change the reply after
        // SetUp.
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes.push_back(call.text);
            return answer;
        });
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture, and gtest destroys the fixture after its test,
        // so the hook must be gone by then.
        ui::test::SetMessageBoxHook(nullptr);
        TechRegionTest::TearDown();
    }
    std::vector<std::string> boxes;
    // Yes switches the pane to per cent; tests that need absolute prices set IDNO before they add
    // an overlay.
    int answer = ui::IDYES;
};

TEST_F(TechOverlayTest, AnOverlayFillsFromItsOwnHistoryAlignedToTheMainDates) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    CDrawTechKLine* kline = region->FindFigure(kMainPaneId);
    // Starting from a close line makes the candlestick check below meaningful: the change of kind
    // has to come from adding the overlay.
    region->OnCommand(kCommandCloseLine, nullptr);
    // Taken after the command and right before the overlay is added, so sent + 1 stands for the
    // overlay's own history request.
    const int sent = exchange.sent;
    CDrawTechKLine* figure = nullptr;
    ASSERT_EQ(region->AddOverlayStock(exchange.Instrument(tech_test::kSpot, "AG9999"),
                                      int(kMainPaneId), "KLINE", 0, &figure),
              0);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(region->GetInstrumentCount(), 2);
    // The first overlay shows the main chart as candlesticks, the overlay in per cent over it.
    EXPECT_EQ(kline->GetAnalysisObj()->GetChartKind(), kChartCandle);
    // The whole list is compared, so a second question would fail here as well as a missing one.
    EXPECT_EQ(boxes, std::vector<std::string>{"是否切换到百分比坐标?"});
    EXPECT_EQ(kline->Scale()->GetStyle() & kScalePlainLabels, 0u);
    EXPECT_TRUE(region->GetPane(0)->IsMember(figure->GetId()));
    EXPECT_TRUE(figure->IsOverlayFigure());

    ASSERT_TRUE(exchange.WaitForRequests(sent + 1));
    exchange.DeliverAnswers(&view_);
    const AnalisysObjData* main = region->GetRecord(0);
    const AnalisysObjData* overlay = region->GetRecord(1);
    ASSERT_FALSE(overlay->raw.empty());
    ASSERT_EQ(overlay->working.size(), main->working.size());
    // Slot i of both working arrays stands for the same date, and date 0 marks a slot for which
    // the overlay has no bar. The count keeps the loop from passing on empty slots alone: with 101
    // main bars, at least 51 must match.
    int matched = 0;
    for (size_t i = 0; i < main->working.size(); ++i)
        if (overlay->working[i].date != 0) {
            EXPECT_EQ(overlay->working[i].date, main->working[i].date);
            ++matched;
        }
    EXPECT_GT(matched, int(main->working.size()) / 2);
    // Empty slots count too, so one bar index means the same date in both figures.
    EXPECT_EQ(figure->GetDataCount(), int(main->working.size()));
    // The main K-line keeps its own bars.
    EXPECT_EQ(kline->GetDayRecords(), main->working.data());

    // The overlay's bars follow in the export.
    const std::string text = region->BuildExportText(1);
    // Equal first and last positions rule out a second heading.
    EXPECT_EQ(text.find("以下为叠加股票行情数据"), text.rfind("以下为叠加股票行情数据"));
    EXPECT_NE(text.find("股票代码:AG9999"), std::string::npos);

    // Deleted, the overlay takes its instrument along and the K-line is absolute again.
    EXPECT_EQ(region->DeleteFigureById(int(figure->GetId()), 0), 2);
    EXPECT_EQ(region->GetInstrumentCount(), 1);
    EXPECT_NE(kline->Scale()->GetStyle() & kScalePlainLabels, 0u);
}

TEST_F(TechOverlayTest, AtMostThreeOverlaysAndNoneTwice) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    answer = ui::IDNO;
    for (const char* code : {"AG9999", "AU9995", "AU100"})
        ASSERT_EQ(region->AddOverlayStock(exchange.Instrument(tech_test::kSpot, code),
                                          int(kMainPaneId), "KLINE", 0, nullptr),
                  0)
            << code;
    // The main instrument and three overlays make four records.
    EXPECT_EQ(region->GetInstrumentCount(), 4);
    // Kept absolute: the question was answered No.
    EXPECT_NE(region->FindFigure(kMainPaneId)->Scale()->GetStyle() & kScalePlainLabels, 0u);
    // The additions above asked their own questions; emptied, the list holds only what the fourth
    // overlay brings up.
    boxes.clear();
    EXPECT_EQ(region->AddOverlayStock(exchange.Instrument(tech_test::kSpot, "AU50"),
                                      int(kMainPaneId), "KLINE", 0, nullptr),
              -1);
    EXPECT_EQ(boxes, std::vector<std::string>{"超出最大叠加支数，不能再叠加！"});
    EXPECT_EQ(region->AddOverlayStock(exchange.Instrument(tech_test::kSpot, "AG9999"),
                                      int(kMainPaneId), "KLINE", 0, nullptr),
              -1);
    EXPECT_EQ(region->GetInstrumentCount(), 4);
    // Delete takes the overlays first, then the indicator with a selected line.
    EXPECT_EQ(region->OnViewKeyDown(kKeyDelete, 0, 0, &view_), 1);
    // One key press removes all three overlays, from four records to one, and leaves the indicator
    // panes as they were.
    EXPECT_EQ(region->GetInstrumentCount(), 1);
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}, {"VOL"}, {"MACD"}}));
}

}  // namespace

namespace {

TEST_F(TechOverlayTest, AnOverlayMadeTheMainInstrumentComesBackAfterIt) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    answer = ui::IDNO;
    ASSERT_EQ(region->AddOverlayStock(exchange.Instrument(tech_test::kSpot, "AG9999"),
                                      int(kMainPaneId), "KLINE", 0, nullptr),
              0);
    // Opening the overlaid instrument shows it alone; it waits as the next overlay.
    const StockUserInfo silver = *exchange.Instrument(tech_test::kSpot, "AG9999");
    region->ChangeStock(&silver);
    EXPECT_EQ(region->GetInstrumentCount(), 1);
    ASSERT_NE(region->GetPendingOverlay(), nullptr);
    EXPECT_EQ(region->GetPendingOverlay()->GetCode(), "AG9999");
    Load(exchange, region.get());
    const StockUserInfo other = *exchange.Instrument(tech_test::kSpot, "AU9995");
    region->ChangeStock(&other);
    // The next change of instrument uses up the waiting overlay: it becomes record 1 behind the
    // new main instrument, and nothing is pending any more.
    EXPECT_EQ(region->GetPendingOverlay(), nullptr);
    ASSERT_EQ(region->GetInstrumentCount(), 2);
    EXPECT_EQ(region->GetRecord(1)->code.GetCode(), "AG9999");
    EXPECT_EQ(region->GetRecord(0)->code.GetCode(), "AU9995");
}

}  // namespace

namespace {

// Silver over gold in per cent: each chart spans the same per cents around its own first
// visible open, so its bars lie inside the pane and equal moves sit at equal heights.
TEST_F(TechOverlayTest, ChartsFarApartInPriceShareThePaneInPerCent) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    answer = ui::IDYES;
    const int sent = exchange.sent;
    CDrawTechKLine* silver = nullptr;
    ASSERT_EQ(region->AddOverlayStock(exchange.Instrument(tech_test::kSpot, "AG9999"), int(kMainPaneId),
                                      "KLINE", 0, &silver),
              0);
    ASSERT_TRUE(exchange.WaitForRequests(sent + 1));
    exchange.DeliverAnswers(&view_);
    ASSERT_FALSE(region->GetRecord(1)->working.empty());
    figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
    for (const auto& f : region->Figures()) static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page_);
    region->Draw(canvas.dc(), page_);
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), tech_test::OutPath("regions_kline_percent_overlay.png")));

    CDrawTechKLine* gold = region->FindFigure(kMainPaneId);
    // Both figures share the main pane, so gold's plot rectangle bounds silver's bars too.
    const ui::Rect plot = gold->Scale()->GetScaleRect();
    // Negative until the first figure, gold, sets it; silver must then agree within one pixel.
    int heightOfReference = -1;
    for (CDrawTechKLine* figure : {gold, silver}) {
        SCOPED_TRACE(figure == gold ? "gold" : "silver");
        const double ref = figure->GetReferencePrice();
        ASSERT_GT(ref, 0);
        // The reference at the same height in both charts, and 1 % above it too.
        const int y = figure->ValueToPoint({0, ref}).y;
        // One per cent is taken from each chart's own reference: 500 gives 505 and 5000 gives
        // 5050, although the price steps differ tenfold.
        const int yUp = figure->ValueToPoint({0, ref * 1.01}).y;
        if (heightOfReference < 0) heightOfReference = y;
        EXPECT_NEAR(y, heightOfReference, 1);
        // Pixel rows grow downwards, so the higher price has the smaller y.
        EXPECT_LT(yUp, y);
        int shown = 0;
        for (int i = figure->GetFirstVisible(); i < figure->GetVisibleEnd(); ++i) {
            const StockDay& bar = figure->GetDayRecords()[i];
            // Slots without an overlay bar have no prices to place.
            if (bar.date == 0 || bar.open <= 0) continue;
            EXPECT_GE(figure->ValueToPoint({0, double(bar.high)}).y, plot.top) << i;
            EXPECT_LE(figure->ValueToPoint({0, double(bar.low)}).y, plot.bottom) << i;
            ++shown;
        }
        // Without this count the bounds would also hold if every slot had been skipped.
        EXPECT_GT(shown, 10);
    }

    // Back to absolute prices the main chart spans its own prices again.
    region->SetLastMousePoint(region->GetPane(0)->GetRect().CenterPoint());
    region->OnCommand(kCommandAbsoluteScale, nullptr);
    EXPECT_EQ(gold->PercentScaleRegion(), nullptr);
}

}  // namespace
