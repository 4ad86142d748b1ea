// The K-line's bars as they are prepared for its figures and formulas: the days the last
// condition selection hit (the data source, flagged by the region, gives the hits), the data
// source told the instrument and the form of the dates, the cursor kept on its bar, and the
// overlays adjusted by their own ex-rights events.
#include <gtest/gtest.h>

#include "chart/public_data.h"
#include "figures/tech_kline.h"
#include "formula/data_host.h"
#include "formula/data_source.h"
#include "formula/selection_hits.h"
#include "tech_region_fixture.h"
#include "ui/message_box.h"
#include "ui/messages.h"

namespace {

using regions_test::SimulatedExchange;
using tech_test::ExRightsHost;
using tech_test::TechRegionTest;

class TechBarPreparationTest : public TechRegionTest {
  protected:
    void TearDown() override {
        SetFormulaDataHost(nullptr);
        ui::test::SetMessageBoxHook(nullptr);
        GetPublicData()->chartOptions = saved_;
        ClearSelectionHits();
        LastSelectionName().clear();
        TechRegionTest::TearDown();
    }
    uint64_t saved_ = GetPublicData()->chartOptions;
};

TEST_F(TechBarPreparationTest, TheSelectionsHitsOfTheInstrumentMarkTheirDays) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    AnalisysObjData* main = region->GetRecord(0);
    ASSERT_GT(main->working.size(), 12u);
    const int32_t d4 = int32_t(main->working[4].date), d9 = int32_t(main->working[9].date);
    // A hit without a date, one of another instrument and one on a day without a bar mark nothing.
    AddSelectionHits("AU9999", {{d4, 4}, {-1, -1}, {d9, 9}, {19990104, 0}});
    AddSelectionHits("AG9999", {{int32_t(main->working[6].date), 6}});
    // The first hits of a code stay.
    AddSelectionHits("AU9999", {{int32_t(main->working[7].date), 7}});

    region->HandDataToFigures(main);
    CQXDataSource& source = GetPublicData()->GetDataSource();
    EXPECT_NE(source.GetOptions() & CQXDataSource::kLoadSelectionHits, 0u);
    ASSERT_NE(source.GetSelectionHits(), nullptr);
    EXPECT_EQ(source.GetSelectionHits()->size(), 4u);
    for (size_t i = 0; i < main->working.size(); ++i) {
        const bool hit = i == 4 || i == 9;
        EXPECT_EQ((main->working[i].flags & kMarkSelection) != 0, hit) << i;
        if (hit) {
            ASSERT_NE(main->working[i].chain, nullptr);
            EXPECT_EQ(main->working[i].chain->GetNth(2)->value, intptr_t(main->working[i].date));
        }
    }

    // The K-line's tip at the foot of the plot names the selection.
    LastSelectionName() = "均线多头";
    CDrawTechKLine* kline = region->FindFigure(kMainPaneId);
    kline->SetFirstVisible(&view_, 0);
    const ui::Rect plot = kline->Scale()->GetScaleRect();
    PointInfoText tip;
    ASSERT_EQ(kline->GetMarkTipText(&tip, 4, int(kline->GetBarX(4)), plot.bottom - 3), 1);
    EXPECT_EQ(tip.title, "选股提示");
    EXPECT_NE(tip.body.find("均线多头"), std::string::npos);

    // A new selection run clears the hits: the marks go with the next preparation.
    ClearSelectionHits();
    region->HandDataToFigures(main);
    EXPECT_EQ(source.GetSelectionHits(), nullptr);
    EXPECT_FALSE(main->working[4].flags & kMarkSelection);
}

// The formulas of the chart compute on its instrument and period and read its dates in the
// form the period has.
TEST_F(TechBarPreparationTest, TheDataSourceKnowsTheInstrumentAndTheFormOfTheDates) {
    const struct {
        int period;
        uint32_t dates;
    } cases[] = {
        {kPeriodDayBars, CQXDataSource::kDayDates},
        {kPeriodWeek, CQXDataSource::kDayDates},
        {kPeriod5Min, CQXDataSource::kMinuteDates},
        {kPeriod1Min, CQXDataSource::kMinuteDates},
    };
    CQXDataSource& source = GetPublicData()->GetDataSource();
    for (const auto& c : cases) {
        SimulatedExchange exchange;
        auto region = OpenRegion(exchange, "AG9999", c.period);
        const uint32_t both = CQXDataSource::kDayDates | CQXDataSource::kMinuteDates;
        EXPECT_EQ(source.GetOptions() & both, c.dates) << c.period;
        EXPECT_EQ(source.GetRequest().code.GetCode(), "AG9999") << c.period;
        EXPECT_EQ(source.GetPeriod(), c.period);
    }
}

// Older bars put in front of a shown cursor leave it on its bar.
TEST_F(TechBarPreparationTest, OlderBarsKeepTheCursorOnItsBar) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    AnalisysObjData* main = region->GetRecord(0);
    ASSERT_GT(main->working.size(), 20u);
    region->MoveCursorTo(10, -1, &view_);
    const uint32_t date = main->working[10].date;
    std::vector<StockDay> older(main->raw.begin(), main->raw.begin() + 5);
    for (size_t i = 0; i < older.size(); ++i) older[i].date = 20000103 + uint32_t(i);
    region->MergeReceivedBars(main, older, false);
    ASSERT_EQ(main->working.size(), main->raw.size());
    ASSERT_EQ(region->GetCursorIndex(), 15);
    EXPECT_EQ(main->working[15].date, date);
}

// An overlay is adjusted by its own events in the chart's mode; the main instrument's events
// leave it alone.
TEST_F(TechBarPreparationTest, AnOverlayIsAdjustedByItsOwnExRightsEvents) {
    // The per-cent question of the first overlay is answered yes.
    ui::test::SetMessageBoxHook([](const ui::test::MessageBoxCall&) { return ui::IDYES; });
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    const int sent = exchange.sent;
    CDrawTechKLine* figure = nullptr;
    ASSERT_EQ(region->AddOverlayStock(exchange.Instrument(tech_test::kSpot, "AG9999"),
                                      int(kMainPaneId), "KLINE", 0, &figure),
              0);
    ASSERT_TRUE(exchange.WaitForRequests(sent + 1));
    exchange.DeliverAnswers(&view_);
    AnalisysObjData* main = region->GetRecord(0);
    AnalisysObjData* overlay = region->GetRecord(1);
    ASSERT_GT(overlay->raw.size(), 20u);
    // The overlay's working bar of a date, and its raw close.
    auto closes = [&](uint32_t date, int32_t* raw, int32_t* shown) {
        *raw = *shown = 0;
        for (const StockDay& b : overlay->raw)
            if (b.date == date) *raw = b.close;
        for (const StockDay& b : overlay->working)
            if (b.date == date) *shown = b.close;
    };
    // Days both instruments traded: one before the event's day, one after it.
    std::vector<uint32_t> shared;
    for (const StockDay& b : overlay->working)
        if (b.date != 0) shared.push_back(b.date);
    ASSERT_GT(shared.size(), 20u);
    const uint32_t before = shared[5], after = shared[15];
    ExRightsHost host;
    auto event = std::make_shared<ChuQuanData>();
    event->flag = 1;
    event->date = int32_t(shared[10]);
    event->factor = 2;
    event->bonusRatio = 1;
    host.events.push_back(event);
    SetFormulaDataHost(&host);
    const struct {
        const char* what;
        CodeInfo owner;
        uint64_t options;
        double factorBefore;
    } cases[] = {
        {"its own event, forward", overlay->code, 0x40000, 0.5},
        {"its own event, option off", overlay->code, 0, 1},
        {"the main instrument's event", main->code, 0x40000, 1},
    };
    for (const auto& c : cases) {
        host.owner = c.owner;
        GetPublicData()->chartOptions = (saved_ & ~uint64_t(0xC0000)) | c.options;
        region->HandDataToFigures(main);
        int32_t raw = 0, shown = 0;
        closes(before, &raw, &shown);
        ASSERT_NE(raw, 0) << c.what;
        EXPECT_NEAR(shown, raw * c.factorBefore, 1) << c.what;
        closes(after, &raw, &shown);
        EXPECT_EQ(shown, raw) << c.what;
    }
}

// Regions share the formula data source: a pane's indicator computes on its own region's bars
// even when another region filled the source after them.
TEST_F(TechBarPreparationTest, APaneComputesOnItsRegionsBarsAfterAnotherRegionFilledTheSource) {
    SimulatedExchange exchange;
    auto gold = OpenRegion(exchange, "AU9999");
    auto silver = OpenRegion(exchange, "AG9999");
    CQXDataSource& source = GetPublicData()->GetDataSource();
    ASSERT_EQ(source.GetRequest().code.GetCode(), "AG9999");
    const PaneLayout layout{{"KLINE"}, {"MACD"}};
    ASSERT_EQ(gold->OnViewMessage(kViewSetPaneLayout, const_cast<PaneLayout*>(&layout)), 1);
    EXPECT_EQ(source.GetRequest().code.GetCode(), "AU9999");
    EXPECT_EQ(source.GetBars(), gold->GetRecord(0)->working.data());
    EXPECT_EQ(source.GetBarCount(), int32_t(gold->GetRecord(0)->working.size()));
}

}  // namespace
