// The K-line's bars as shown: ex-rights adjustment and marks, information marks from the
// index answers, net-value mode and the cost-distribution panel.
#include "regions/tech_analysis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "chart/chart_pictures.h"
#include "chart/public_data.h"
#include "ui/resources.h"
#include "ui/test_driver.h"
#include "common/info_provider.h"
#include "figure_fixtures.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "formula/data_host.h"
#include "regions/right_panels.h"
#include "recording_view.h"
#include "tech_region_fixture.h"

namespace {

using regions_test::SimulatedExchange;
using tech_test::kSpot;
using tech_test::ExRightsHost;
using tech_test::TechRegionTest;

// The chart options and the formula data host are process-wide, so the fixture puts both back
// after each test. A typical test opens a region on a simulated exchange, changes the options or
// the host, has the bars prepared again with HandDataToFigures and then compares the working bars
// with the raw ones.
class TechBarMarksTest : public TechRegionTest {
  protected:
    // The data host a test sets is a local of its body and is gone by now, so the global pointer
    // is cleared first. The options go back to the value taken when the fixture was built, and the
    // base teardown comes last.
    void TearDown() override {
        SetFormulaDataHost(nullptr);
        GetPublicData()->chartOptions = saved_;
        TechRegionTest::TearDown();
    }
    // Gives back a region that is attached and laid out and, unless the mode is 1, already holds
    // the bars of its first request. The caller owns the region, and the exchange must outlive it.
    std::unique_ptr<CCutTechAnalysis> Open(SimulatedExchange& exchange, const char* code,
                                           int period = kPeriodDayBars, uint8_t mode = 0) {
        exchange.page = &view_;
        auto region = std::make_unique<CCutTechAnalysis>(
            page_, &view_, exchange.Instrument(kSpot, code), 3, period, 0, mode);
        region->AttachView(&view_, 1);
        region->RecalcLayout(page_, &view_, 0);
        // Mode 1 sends no request, so waiting for one would fail the expectation; its tests merge
        // their bars themselves.
        if (mode != 1) {
            // The count is read before the request, so the wait is for one more than before even
            // when the exchange has already served another region.
            const int before = exchange.sent;
            region->RequestData();
            EXPECT_TRUE(exchange.WaitForRequests(before + 1));
            exchange.DeliverAnswers(&view_);
        }
        return region;
    }
    // An after-hours information index answer: titles by date, under the code.
    static std::vector<uint8_t> InfoAnswer(const CodeInfo& code,
                                           const std::vector<std::pair<int32_t, std::string>>& items) {
        // These 16 bytes lie between the data offset and the first entry. They stay zero but count
        // in the length written below.
        constexpr size_t kHeader = 16;
        // The vector starts zeroed, so whatever is not written below reads as zero, including the
        // end of the key text.
        std::vector<uint8_t> answer(kInfoAnswerDataOffset + kHeader + items.size() * sizeof(InfoIndex));
        const uint16_t type = kInfoIndexAnswerType;
        std::memcpy(answer.data(), &type, 2);
        answer[2] = uint8_t(NextRequestSequence(0));
        std::memcpy(answer.data() + 8, &code, sizeof code);
        const std::string key = JoinInfoKey({kInfoAfterHoursKey, "P", "K", kInfoPathFile});
        // At most 127 bytes are copied, so a longer key is cut and a zero byte still follows it.
        std::memcpy(answer.data() + 32, key.data(), std::min<size_t>(key.size(), 127));
        // The length covers the inner header and the entries but not what precedes the data
        // offset: three entries give 16 + 3 * sizeof(InfoIndex).
        const int32_t length = int32_t(kHeader + items.size() * sizeof(InfoIndex));
        std::memcpy(answer.data() + 416, &length, 4);
        for (size_t i = 0; i < items.size(); ++i) {
            InfoIndex entry{};
            entry.date = items[i].first;
            // The entry was zeroed, so a title shorter than its field ends in a zero. The copy
            // takes the title's full length, so titles passed here must fit the field.
            std::memcpy(entry.title, items[i].second.data(), items[i].second.size());
            std::memcpy(answer.data() + kInfoAnswerDataOffset + kHeader + i * sizeof entry, &entry,
                        sizeof entry);
        }
        return answer;
    }
    // The message points into the answer's bytes without copying them, so the vector has to live
    // through the call; a temporary made in the argument does.
    static void Deliver(CCutTechAnalysis* region, const std::vector<uint8_t>& answer, CQXView* view) {
        CommData data;
        data.data = answer.data();
        data.length = int32_t(answer.size());
        region->OnCommData(&data, view);
    }
    // Taken when the fixture is constructed, before a test body can change the options. Tests also
    // build their own option values from it.
    uint64_t saved_ = GetPublicData()->chartOptions;
    tech_test::RecordingView recording_;
};

// The event sits on bar 10, so bar 5 stands for the days before it and bar 15 for those after. The
// same region is prepared once per option value.
TEST_F(TechBarMarksTest, ExRightsEventsAdjustTheBarsByTheChartOptionsAndMarkTheirDay) {
    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999");
    AnalisysObjData* main = region->GetRecord(0);
    ASSERT_GT(main->raw.size(), 20u);
    ExRightsHost host;
    host.owner = main->code;
    auto event = std::make_shared<ChuQuanData>();
    event->flag = 1;
    // The date comes from a received bar, so the event is certain to fall on a day the chart has.
    event->date = int32_t(main->raw[10].date);
    event->factor = 2;  // one bonus share per share
    event->bonusRatio = 1;
    host.events.push_back(event);
    SetFormulaDataHost(&host);

    const struct {
        uint64_t options;
        int mode;
        // With a factor of 2 the forward mode halves the earlier closes, so a raw 1000 shows as
        // 500, and later ones stay. The backward mode leaves the earlier ones and shows a later
        // 1000 as 2000.
        double before, after;  // factors of the closes before and from the event's day
    } cases[] = {
        {0, 0, 1, 1},
        {0x40000, kExRightsForward, 0.5, 1},
        {0xC0000, kExRightsBackward, 1, 2},
    };
    for (const auto& c : cases) {
        // Both bits of 0xC0000 are cleared before the case's own are set, so neither the saved
        // options nor the previous case can leak into the mode.
        GetPublicData()->chartOptions = (saved_ & ~uint64_t(0xC0000)) | c.options;
        // Each preparation has to start from the raw bars. If it worked on the bars already
        // adjusted, the forward 0.5 of the second case would carry over into the third.
        region->HandDataToFigures(main);
        EXPECT_EQ(region->GetExRightsMode(), c.mode) << c.options;
        // Closes are whole numbers, so a difference of 1 is allowed for rounding.
        EXPECT_NEAR(main->working[5].close, main->raw[5].close * c.before, 1) << c.options;
        EXPECT_NEAR(main->working[15].close, main->raw[15].close * c.after, 1) << c.options;
        // The event's day carries its mark whatever the adjustment.
        const StockDay& day = main->working[10];
        EXPECT_TRUE(day.flags & kBarExRightsDay) << c.options;
        ASSERT_NE(day.chain, nullptr);
        // The first link of the chain holds the address of the event itself, so the check is for
        // the same object and not for equal contents.
        EXPECT_EQ(reinterpret_cast<ChuQuanData*>(day.chain->GetNth(1)->value), event.get());
        EXPECT_FALSE(main->working[9].flags & kBarExRightsDay);
    }
    // The raw bars stay as received.
    EXPECT_EQ(main->raw[10].chain, nullptr);
}

// Bar 3 gets two titles and bar 7 one, while the 1999 date has no bar and must mark nothing.
TEST_F(TechBarMarksTest, InformationAnswerMarksTheBarsOfItsDatesAndTheFiguresShowItsTitles) {
    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999");
    AnalisysObjData* main = region->GetRecord(0);
    ASSERT_GT(main->working.size(), 10u);
    const int32_t d3 = int32_t(main->working[3].date), d7 = int32_t(main->working[7].date);
    const auto answer =
        InfoAnswer(main->code, {{d3, "年报披露"}, {d3, "分红公告"}, {d7, "停牌"}, {19990101, "旧闻"}});

    // Another instrument's answer is not this region's.
    StockUserInfo other = *region->GetStock();
    // Only the six characters of the code change in this copy, so the market still matches and the
    // code alone must make the region refuse the answer.
    std::memcpy(other.codeInfo.code, "AG9999", 6);
    Deliver(region.get(), InfoAnswer(other.codeInfo, {{d3, "x"}}), &view_);
    EXPECT_FALSE(region->HaveMarksArrived());

    Deliver(region.get(), answer, &view_);
    ASSERT_TRUE(region->HaveMarksArrived());
    main = region->GetRecord(0);
    // The loop runs over every bar, so a mark on a wrong day fails as well as a missing one.
    for (size_t i = 0; i < main->working.size(); ++i) {
        const bool marked = i == 3 || i == 7;
        EXPECT_EQ((main->working[i].flags & kMarkInformation) != 0, marked) << i;
    }
    // The chain's value holds the address of the day's list of titles, which keeps the order of
    // the answer.
    auto* titles = reinterpret_cast<const BarInformationTitles*>(main->working[3].chain->value);
    ASSERT_NE(titles, nullptr);
    EXPECT_EQ(*titles, (BarInformationTitles{"年报披露", "分红公告"}));

    // The K-line's tip over the top band lists the day's titles.
    CDrawTechKLine* kline = region->FindFigure(kMainPaneId);
    // Showing the chart from bar 0 brings bar 3 into view, so its x position lies inside the plot
    // when the tip is asked for.
    kline->SetFirstVisible(&view_, 0);
    const ui::Rect plot = kline->Scale()->GetScaleRect();
    PointInfoText tip;
    ASSERT_EQ(kline->GetMarkTipText(&tip, 3, int(kline->GetBarX(3)), plot.top + 4), 1);
    EXPECT_EQ(tip.body, "1、年报披露\r\n2、分红公告");

    // A live bar keeps the marks; another instrument drops them.
    region->HandDataToFigures(region->GetRecord(0));
    EXPECT_TRUE(region->GetRecord(0)->working[7].flags & kMarkInformation);
    // The marks are stored by date, and the new instrument may have bars on the same dates, so
    // keeping them would put the old titles on its chart.
    region->ChangeStock(exchange.Instrument(kSpot, "AG9999"));
    EXPECT_FALSE(region->HaveMarksArrived());
    EXPECT_TRUE(region->GetInformationMarks().empty());
}

// Both kinds of marks are set on bars counted from the first visible one, then the chart is drawn
// into memory and the places of the icons are searched for pixels.
TEST_F(TechBarMarksTest, RenderKLineWithExRightsAndInformationMarks) {
    figures_test::ScopedChartPictures pictures("TechMarkPictures");
    ASSERT_TRUE(pictures.Loaded());

    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999");
    AnalisysObjData* main = region->GetRecord(0);
    CDrawTechKLine* kline = region->FindFigure(kMainPaneId);
    const int first = kline->GetFirstVisible();
    // The marks go on the visible bars 5, 12 and 25, so more than 30 must be in view.
    ASSERT_GT(kline->GetVisibleEnd() - first, 30);
    ExRightsHost host;
    host.owner = main->code;
    auto event = std::make_shared<ChuQuanData>();
    event->flag = 1;
    event->date = int32_t(main->raw[size_t(first + 12)].date);
    // Half a bonus share per share makes 1.5 shares out of one, so the factor is 1 + 0.5.
    event->factor = 1.5f;
    event->bonusRatio = 0.5f;
    host.events.push_back(event);
    SetFormulaDataHost(&host);
    GetPublicData()->chartOptions |= 0x40000;
    region->HandDataToFigures(main);
    // The answer comes after the ex-rights preparation, so the picture also shows that adding
    // information marks leaves the ex-rights mark in place.
    Deliver(region.get(),
            InfoAnswer(main->code, {{int32_t(main->working[size_t(first + 5)].date), "业绩预告"},
                                    {int32_t(main->working[size_t(first + 25)].date), "分红实施"}}),
            &view_);

    figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
    for (const auto& f : region->Figures())
        static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page_);
    region->Draw(canvas.dc(), page_);
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), tech_test::OutPath("regions_kline_marks.png")));
    // Both kinds of marks have their icons near their bars: the information mark at the top
    // of the plot, the ex-rights mark at its foot.
    const ui::Rect plot = kline->Scale()->GetScaleRect();
    const ui::COLORREF back = GetPublicData()->GetColor(kColorBackground);
    const int xInfo = int(kline->GetBarX(first + 5)), xEx = int(kline->GetBarX(first + 12));
    // The box is 16 by 16 pixels. Fewer than 256 of them in the background colour means that
    // something was drawn there; what it looks like is left to the saved picture.
    EXPECT_LT(canvas.Count(ui::Rect(xInfo - 8, plot.top + 1, xInfo + 8, plot.top + 17), back), 16 * 16);
    EXPECT_LT(canvas.Count(ui::Rect(xEx - 8, plot.bottom - 17, xEx + 8, plot.bottom), back), 16 * 17);

}

// The decoder is called directly, without a region. Its return value tells whether the answer was
// taken, and the marks are grouped by day, so three entries on two dates count as 2.
TEST_F(TechBarMarksTest, InformationDecoderReadsOnlyTheWholeEntriesOfTheAskedCode) {
    const CodeInfo gold(kSpot, "AU9999"), silver(kSpot, "AG9999");
    const auto whole = InfoAnswer(gold, {{20260105, "年报"}, {20260105, "分红"}, {20260106, "停牌"}});
    std::vector<uint8_t> cut = whole;
    // The length field still states all three entries, so it now promises more than the buffer
    // holds. The table expects such an answer to be taken but to give no day at all, not even
    // those of the earlier entries.
    cut.resize(cut.size() - 100);  // the last entry is not all there
    std::vector<uint8_t> quote = whole;
    quote[0] = 0x02;  // 0x0502 is an index answer too; 0x0402 is not
    quote[1] = 0x04;
    const struct {
        const char* what;
        const std::vector<uint8_t>* answer;
        CodeInfo asked;
        bool taken;
        size_t days;
    } cases[] = {
        {"whole", &whole, gold, true, 2},
        {"another code", &whole, silver, false, 0},
        {"cut short", &cut, gold, true, 0},
        {"not an index answer", &quote, gold, false, 0},
    };
    for (const auto& c : cases) {
        // A fresh map for each case keeps the days of the one before out of the count.
        InformationMarks marks;
        EXPECT_EQ(DecodeInformationMarks(c.answer->data(), c.answer->size(), c.asked, &marks), c.taken)
            << c.what;
        EXPECT_EQ(marks.size(), c.days) << c.what;
    }
    InformationMarks marks;
    ASSERT_TRUE(DecodeInformationMarks(whole.data(), whole.size(), gold, &marks));
    // Entries of one date collect in one list in the order of the answer.
    EXPECT_EQ(marks[20260105], (std::vector<std::string>{"年报", "分红"}));
    // Twelve bytes end before the key at offset 32, so the decoder has to compare the size before
    // it reads the fields.
    EXPECT_FALSE(DecodeInformationMarks(whole.data(), 12, gold, &marks));
}

TEST_F(TechBarMarksTest, OnlyDayChartsAskThePageForInformationUntilTheMarksArrive) {
    SimulatedExchange exchange;
    exchange.page = &recording_;
    StockUserInfo* gold = exchange.Instrument(kSpot, "AU9999");
    const struct {
        int period;
        int asked;
    } cases[] = {{kPeriodDayBars, 1}, {kPeriod5Min, 0}};
    for (const auto& c : cases) {
        // The recorded messages are dropped so that each case counts from zero.
        recording_.codes.clear();
        CCutTechAnalysis region(page_, &recording_, gold, 3, c.period, 0, 0);
        region.AttachView(&recording_, 1);
        region.RequestData();
        EXPECT_EQ(recording_.Count(kViewMessageInfoIndexRequest), c.asked) << c.period;
        if (!c.asked) continue;
        EXPECT_EQ(recording_.asked, gold->codeInfo);
        // An answer without entries still counts as arrived. Otherwise a day chart of an
        // instrument without news would ask again with every request.
        Deliver(&region, InfoAnswer(gold->codeInfo, {}), &recording_);
        EXPECT_TRUE(region.HaveMarksArrived());
        region.RequestData();
        // The count is still the 1 from the first request, so the second one did not ask again.
        EXPECT_EQ(recording_.Count(kViewMessageInfoIndexRequest), 1);
    }
    // The information request goes to the view, while requests for bars are counted by the
    // exchange; this shows that the charts sent at least one of those too.
    ASSERT_TRUE(exchange.WaitForRequests(1));
}

TEST_F(TechBarMarksTest, NetValueModeShowsTheNetValuePointsAsDatedBarsWithoutPrices) {
    // The formula returns the close, so the net-value points are known in advance from the bars
    // merged below.
    figures_test::AddFormula(kNetValueIndicator, "NV:CLOSE;");
    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999", kPeriodDayBars, 1);
    CDrawTechKLine* netValue = region->FindFigure(kNetValueFigureId);
    ASSERT_NE(netValue, nullptr);
    // Before the bars are built the net-value figure is the overlay. Building them swaps the
    // roles, as the checks further down show.
    EXPECT_TRUE(netValue->IsOverlayFigure());
    // Net-value mode asks for nothing; its page hands it the bars.
    EXPECT_FALSE(region->IsRequestSent());
    std::vector<StockDay> bars = figures_test::GoldBars(40);
    region->MergeReceivedBars(region->GetRecord(0), bars, false);
    // This has to be a copy, because the build replaces the record's working bars and their old
    // closes are needed for the comparison.
    const std::vector<StockDay> shown = region->GetRecord(0)->working;
    const double unit = GetPublicData()->GetDataSource().GetPriceUnit();

    ASSERT_EQ(region->BuildNetValueBars(&view_), 1);
    const std::vector<StockDay>& built = region->GetRecord(0)->working;
    ASSERT_EQ(built.size(), shown.size());
    for (size_t i = 0; i < built.size(); ++i) {
        // The date field carries the point's value with its fraction cut off: a stored close of
        // 56789 with a price unit of 100 would give 567.
        EXPECT_EQ(built[i].date, uint32_t(shown[i].close / unit)) << i;
        // This is the largest 32-bit signed integer, which marks a bar as having no price.
        EXPECT_EQ(built[i].close, 2147483647) << i;
    }
    EXPECT_FALSE(netValue->IsOverlayFigure());
    EXPECT_TRUE(region->FindFigure(kMainPaneId)->IsOverlayFigure());
    EXPECT_EQ(region->GetZoomLevel(), 3);

    // The net values are drawn as their line; the price-less bars draw nothing.
    figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
    for (const auto& f : region->Figures())
        static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page_);
    region->Draw(canvas.dc(), page_);
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), tech_test::OutPath("regions_net_value.png")));
    const ui::Rect plot = netValue->Scale()->GetScaleRect();
    const ui::COLORREF back = GetPublicData()->GetColor(kColorBackground);
    // At least one pixel of the plot must differ from the background. As the bars have no prices,
    // the net-value line has to provide it.
    EXPECT_LT(canvas.Count(plot, back), plot.Width() * plot.Height());
}

// The net values are the points of the shown indicators: a new indicator and one dropped on
// the chart make the bars again.
TEST_F(TechBarMarksTest, NetValueModeBuildsItsBarsAgainAfterANewOrADroppedIndicator) {
    // The expression is kept because the first case binds its new indicator to it.
    CExpression* netValues = figures_test::AddFormula(kNetValueIndicator, "NV:CLOSE;");
    struct Case {
        const char* path;
        // Each action returns 1 when the region has taken the change, and the loop asserts that.
        std::function<int(CCutTechAnalysis*)> act;
    };
    const Case cases[] = {
        {"a new indicator",
         [&](CCutTechAnalysis* region) {
             std::unique_ptr<CTechAnalysisObj> indicator = CreateAnalysisObject(kNetValueIndicator, false);
             // The indicator is bound to its formula before its ownership moves to the region,
             // since the local pointer is empty afterwards.
             indicator->BindToEntry(netValues);
             return region->AddIndicator(std::move(indicator), &view_, region->FindFigure(kNetValueFigureId));
         }},
        {"an indicator dropped on the chart",
         [&](CCutTechAnalysis* region) {
             DroppedItem item;
             item.kind = DropKind::kFormulaChosen;
             CValue* average = nullptr;
             // If the formula is not in the table the action returns 0, which fails the assertion
             // in the loop instead of going on with a null pointer.
             if (!GetPublicData()->formulaTable->LookupFormula("MA", 1, &average)) return 0;
             item.formula = dynamic_cast<CExpression*>(average->GetExpression());
             // A drop is sent as a view message whose number is the id of the pane it lands on.
             // The item is a local, so it is valid for this call only.
             return region->OnViewMessage(int(kMainPaneId), &item);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case gets its own exchange and region, so the second does not start from bars the
        // first has already rebuilt.
        SimulatedExchange exchange;
        auto region = Open(exchange, "AU9999", kPeriodDayBars, 1);
        std::vector<StockDay> bars = figures_test::GoldBars(40);
        region->MergeReceivedBars(region->GetRecord(0), bars, false);
        const std::vector<StockDay> shown = region->GetRecord(0)->working;
        // BuildNetValueBars is not called in this test, so the net-value bars checked below can
        // only come from the action itself.
        ASSERT_EQ(c.act(region.get()), 1);
        // One bar a point of the net values, dated by the point's value.
        const CLineProperty* line = region->FindFigure(kNetValueFigureId)->GetAnalysisObj()->GetLine(0);
        ASSERT_NE(line, nullptr);
        // One point per bar is what lets the loop below compare the two by index.
        ASSERT_EQ(line->count, int32_t(shown.size()));
        const std::vector<StockDay>& built = region->GetRecord(0)->working;
        ASSERT_EQ(built.size(), shown.size());
        for (size_t i = 0; i < built.size(); ++i) {
            // The value is cut to a whole number, 567.89 becoming 567. Going through a signed
            // 64-bit integer keeps the conversion defined for a negative value too.
            EXPECT_EQ(built[i].date, uint32_t(int64_t(line->cells[i].value()))) << i;
            EXPECT_EQ(built[i].close, 2147483647) << i;
        }
        EXPECT_TRUE(region->FindFigure(kMainPaneId)->IsOverlayFigure());
        EXPECT_EQ(region->GetZoomLevel(), 3);
    }
}

TEST_F(TechBarMarksTest, NetValueFigureOfASavedLayoutShowsForFundsOnly) {
    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999");
    // The layout creates the net-value figure although AU9999 is no fund; the figure exists but
    // stays hidden, so a later change of instrument can show it.
    region->SetPaneLayout(0, {{"KLINE", "MA", kNetValueIndicator}, {"VOL"}});
    CDrawTechKLine* netValue = region->FindFigure(kNetValueFigureId);
    ASSERT_NE(netValue, nullptr);
    EXPECT_FALSE(netValue->IsVisible());
    const struct {
        uint16_t market;
        bool fund;
    } cases[] = {{0x1104, true}, {0x1108, true}, {0x1101, false}, {0x6104, false}};
    // The code is the same in every case, so the market alone decides. 0x6104 ends in the same
    // byte as 0x1104 and is still no fund, so that byte is not enough.
    for (const auto& c : cases) {
        StockUserInfo instrument;
        instrument.codeInfo = CodeInfo(c.market, "500001");
        region->ChangeStock(&instrument);
        EXPECT_EQ(region->IsFundInstrument(), c.fund) << std::hex << c.market;
        EXPECT_EQ(netValue->IsVisible(), c.fund) << std::hex << c.market;
    }
}

// The panel borrows the region's working bars instead of copying them. The test therefore checks
// who holds the pointer while the region lives and that it is gone once the region is.
TEST_F(TechBarMarksTest, CostPanelTakesTheDayChartsRecordOnly) {
    SimulatedExchange exchange;
    view_.SetFrame(&exchange);
    for (int period : {kPeriodDayBars, kPeriod5Min}) {
        // The panels are made before the region and outlive it, so the cost figure can still be
        // asked for its holder after the region is gone.
        CCutRUserDefine panels(ui::Rect(700, 0, 900, 300), nullptr, &view_);
        CDrawTechKLine* cost = panels.AddFigureWithId(kPanelCostDistribution);
        view_.AddObject(&panels);
        GetPublicData()->chartOptions = saved_ | kChartOptionCostFollowsCursor;
        auto region = Open(exchange, "AU9999", period);
        AnalisysObjData* main = region->GetRecord(0);
        ASSERT_FALSE(main->working.empty());
        region->UpdateCostDistribution(nullptr, 100000);
        const KLineDataHolder* holder = cost->GetDataHolder();
        if (period == kPeriodDayBars) {
            ASSERT_NE(holder, nullptr);
            // Equal addresses show that the panel reads the region's own vector, which is why a
            // region must withdraw it when it is destroyed.
            EXPECT_EQ(holder->records, main->working.data());
        } else {
            EXPECT_EQ(holder, nullptr);
        }
        region.reset();
        // A region that goes takes its bars back from the panel.
        EXPECT_EQ(cost->GetDataHolder(), nullptr);
        // The panels end with this pass of the loop, so the view must let go of them first.
        view_.RemoveObject(&panels);
    }
    // The exchange is a local of the test while the view belongs to the fixture, so the view must
    // not keep it as its frame.
    view_.SetFrame(nullptr);

    // A page that hosts tables shows the panels in a view of their own: the panel is the one
    // the frame remembers, and it too gives the bars back.
    struct TableView : regions_test::WindowView {
        bool CanHostTable() const override { return true; }
    } tables;
    tables.SetFrame(&exchange);
    CCutRUserDefine panels(ui::Rect(700, 0, 900, 300), nullptr, &tables);
    CDrawTechKLine* cost = panels.AddFigureWithId(kPanelCostDistribution);
    panels.GetSubRegion(1);
    // Unlike in the loop above, the panels are not added to the view with AddObject, so the
    // frame's record of the cost figure is what must lead the region to it.
    ASSERT_EQ(exchange.GetCostFigure(), cost);
    // The steps of Open are repeated by hand because that helper is tied to the fixture's own
    // view.
    auto region = std::make_unique<CCutTechAnalysis>(page_, &tables, exchange.Instrument(tech_test::kSpot, "AU9999"),
                                                     3, kPeriodDayBars, 0, 0);
    region->AttachView(&tables, 1);
    region->RecalcLayout(page_, &tables, 0);
    // The exchange has already counted the requests of the loop above, so the wait needs a new
    // starting point.
    const int sent = exchange.sent;
    region->RequestData();
    ASSERT_TRUE(exchange.WaitForRequests(sent + 1));
    exchange.DeliverAnswers(&tables);
    ASSERT_FALSE(region->GetRecord(0)->working.empty());
    region->UpdateCostDistribution(nullptr, -1);
    ASSERT_NE(cost->GetDataHolder(), nullptr);
    EXPECT_EQ(cost->GetDataHolder()->records, region->GetRecord(0)->working.data());
    region.reset();
    EXPECT_EQ(cost->GetDataHolder(), nullptr);
    tables.SetFrame(nullptr);
}

}  // namespace
