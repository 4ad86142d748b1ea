/*
 * Checks the text a chart shows for the bar under the cursor: the title box, the cursor date, the
 * value at the cross-hair and the magnifier. The first tests call BuildTitleBoxFill directly with
 * hand-made bars, so each expected string can be worked out from the input. Later ones open a
 * region on a simulated exchange, move its cursor and read back the boxes it fills, then draw them
 * on a memory canvas and compare pixels. Cross-hair options sit in the shared public data and
 * markets are registered globally, so tests that change them undo that at their end.
 */
#include <gtest/gtest.h>

#include "chart/public_data.h"
#include "common/stock_manager.h"
#include "figures/draw_tip.h"
#include "figures/tech_kline.h"
#include "regions/bar_title_values.h"
#include "regions/magnifier_box.h"
#include "regions/title_box.h"
#include "tech_region_fixture.h"

namespace {

using regions_test::SimulatedExchange;
using tech_test::OutPath;
using tech_test::TechRegionTest;

// A missing row yields "(none)" rather than a failure, so tables can state "no such row" as an
// ordinary expected string, distinct from a row with empty text.
std::string Row(const TitleBoxFill& fill, const std::string& label) {
    for (const auto& item : fill.items)
        if (item.label == label) return item.text;
    return "(none)";
}

// One bar is formatted for several markets, so differences between cases come from the instrument
// alone. Prices are divided by priceUnit: 305000 / 100 gives 3050.00. The change is (305000 -
// 300000) / 300000 = 1.67%, the amplitude (310000 - 295000) / 300000 = 5.00%.
TEST_F(TechRegionTest, TitleValuesFollowTheMarketOfTheInstrument) {
    TitleBarValues bar;
    bar.date = 20260316;
    bar.open = 300000;
    bar.high = 310000;
    bar.low = 295000;
    bar.close = 305000;
    bar.volume = 1234567;
    bar.amount = 234567;
    bar.prevClose = 300000;
    TitleTextContext context;
    context.priceUnit = 100;
    context.decimals = 2;
    const struct {
        uint16_t market;
        const char* code;
        uint32_t kind;
        const char* volume;
        // Volume 1234567 / 10000 reads 123.46万 in every case with that row. The amount differs:
        // 2.35亿 is 234567 counted in thousands (234,567,000), while the other contracts show the
        // bare number.
        const char* amount;
    } cases[] = {
        {0x6101, "AU9999", 0x804, "123.46万", "2.35亿"},  // gold exchange spot contract
        {0x6102, "AUTD", 0x104, "123.46万", "234567"},    // deferred contract: as received
        {0x4101, "CU2606", 0x104, "123.46万", "234567"},  // futures
        {0x1101, "600000", 0x6, "123.46万", "2.35亿"},    // stock
        {0x8100, "USDJPY", 0x44, "(none)", "(none)"},     // foreign exchange: no volume rows
        {0x6301, "AU9999", 0x44, "(none)", "(none)"},     // foreign metals spot: no volume rows
    };
    for (const auto& c : cases) {
        const TitleBoxFill fill = BuildTitleBoxFill(bar, CodeInfo(c.market, c.code), context);
        EXPECT_EQ(fill.kind, c.kind) << c.code;
        EXPECT_EQ(Row(fill, "日期"), "260316") << c.code;
        EXPECT_EQ(Row(fill, "收盘"), "3050.00") << c.code;
        EXPECT_EQ(Row(fill, "成交量"), c.volume) << c.code;
        EXPECT_EQ(Row(fill, "金额"), c.amount) << c.code;
        EXPECT_EQ(Row(fill, "涨幅"), "1.67%") << c.code;
        EXPECT_EQ(Row(fill, "振幅"), "5.00%") << c.code;
    }
}

TEST_F(TechRegionTest, TitleValuesOfFirstFallingAndMinuteBars) {
    const CodeInfo gold(0x6101, "AU9999");
    TitleTextContext context;
    context.priceUnit = 100;
    context.decimals = 2;
    context.contractUnit = 100;  // a contract of 100 g: volumes in kilograms
    CPublicData* data = GetPublicData();

    TitleBarValues first;
    // A minute bar carries a packed date, and its row is labelled 时间 instead of 日期. The text is
    // month, day, hour and minute without the year or a leading zero: 3, 16, 09, 30 gives 3160930.
    first.date = PackMinuteDate(2026, 3, 16, 9, 30);
    first.open = first.high = first.low = first.close = 30000;
    first.volume = 15;
    TitleBoxFill fill = BuildTitleBoxFill(first, gold, context);
    EXPECT_EQ(Row(fill, "时间"), "3160930");
    // 15 contracts of 100 g are 1500 g, shown as 1.50 kilograms.
    EXPECT_EQ(Row(fill, "成交量"), "1.50");
    // The first bar has no previous close: no change and no amplitude.
    EXPECT_EQ(Row(fill, "涨幅"), "0.00%");
    EXPECT_EQ(Row(fill, "振幅"), "(none)");
    // Rows are addressed by position here, so inserting a row ahead of index 4 changes which
    // colour is checked.
    EXPECT_EQ(fill.items[4].colour, data->GetColor(kColorFlat));

    // The close stays 30000 from the copied bar. Against 31000 the change is -1000 / 31000 =
    // -3.23%, and the range (30500 - 29500) / 31000 is 3.23%: the same size, so only the sign
    // tells the two rows apart.
    TitleBarValues falling = first;
    falling.prevClose = 31000;
    falling.high = 30500;
    falling.low = 29500;
    context.cursorValue = "301.25";
    fill = BuildTitleBoxFill(falling, gold, context);
    EXPECT_EQ(Row(fill, "涨幅"), "-3.23%");
    // The range of a falling bar stays positive and is coloured as falling.
    EXPECT_EQ(Row(fill, "振幅"), "3.23%");
    EXPECT_EQ(fill.items[4].colour, data->GetColor(kColorFall));
    // This loop passes silently when the row is absent; the text check on 振幅 above is what proves
    // it exists.
    for (const auto& item : fill.items) {
        if (item.label == std::string("振幅")) {
            EXPECT_EQ(item.colour, data->GetColor(kColorFall));
        }
    }
    // The value under the cross-hair closes the box.
    EXPECT_EQ(fill.items.back().text, " 301.25");
}

TEST_F(TechRegionTest, CursorBarFillsTheTitleBoxAndDrawsTheCrosshair) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    // A reference into the region's own record, not a copy. The size check below also keeps the
    // later index, size - 4, in range.
    const std::vector<StockDay>& bars = region->GetRecord(0)->working;
    ASSERT_GT(bars.size(), 10u);
    // No box is shown before the cursor is.
    auto* box = dynamic_cast<CDrawBox*>(region->GetTitleBox());
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsVisible());

    // The baseline picture, taken before the cursor is placed. The second canvas repeats the same
    // drawing order, so pixels that differ come from the cursor and its boxes.
    figures_test::MemoryCanvas plain(page_.Width(), page_.Height());
    for (const auto& f : region->Figures())
        static_cast<CQXDrawObj*>(f.get())->Draw(plain.dc(), page_);
    region->Draw(plain.dc(), page_);

    GetPublicData()->chartOptions |= kChartOptionCrosshair;
    const int at = int(bars.size()) - 4;
    // The 200 is the cross-hair's y, and the horizontal pixel scan below reads that same row.
    region->MoveCursorTo(at, 200, &view_);
    box = dynamic_cast<CDrawBox*>(region->GetTitleBox());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(region->GetTitleKind(), 0x804);
    const int unit = GetMarketTypeInfo(region->GetStock()->codeInfo.marketType)->priceUnit;
    char close[32];
    std::snprintf(close, sizeof close, "%.2f", double(bars[size_t(at)].close) / unit);
    EXPECT_EQ(box->ValueOf("收盘"), close);
    // The remainder drops the century, so 20260316 becomes 260316.
    EXPECT_EQ(box->ValueOf("日期"), std::to_string(bars[size_t(at)].date % 1000000));
    // The tips: the cursor bar's date on the time axis, the value at the cross-hair's line.
    EXPECT_EQ(region->GetCursorDateText(), region->FormatCursorDate(bars[size_t(at)].date));
    EXPECT_TRUE(region->GetTimeTip()->IsVisible());
    // The value is read back from its text because the check is on what the user sees. Row 200
    // lies inside the main pane, so the number must fall strictly between the pane's low and high.
    const double value = std::atof(region->GetCursorValueText().c_str());
    const CDrawTechKLine* kline = region->FindFigure(kMainPaneId);
    const double low = double(kline->GetLowValue().value()) / unit;
    const double high = double(kline->GetHighValue().value()) / unit;
    EXPECT_GT(value, low);
    EXPECT_LT(value, high);
    EXPECT_EQ(box->Rows().back().text, " " + region->GetCursorValueText());
    // The box sits below the main pane's title line.
    EXPECT_GT(box->GetRect().top, region->FindFigure(kMainPaneId)->GetRect().top);

    figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
    for (const auto& f : region->Figures())
        static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page_);
    region->Draw(canvas.dc(), page_);
    box->Draw(canvas.dc(), page_);
    region->GetTimeTip()->Draw(canvas.dc(), page_);
    region->GetValueTip()->Draw(canvas.dc(), page_);
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("regions_kline_crosshair.png")));
    // The vertical line runs through every pane at the cursor bar, the horizontal one at y.
    const int x = int(region->FindFigure(kMainPaneId)->GetBarX(at));
    // Counts differing pixels down the whole column. Half the page height is enough, which leaves
    // room for stretches the line does not change.
    int changed = 0;
    for (int y = 0; y < page_.Height(); ++y)
        changed += plain.dc()->GetPixel(x, y) != canvas.dc()->GetPixel(x, y);
    EXPECT_GT(changed, page_.Height() / 2);
    changed = 0;
    // The scan stops at the title box's left edge, so the box's own pixels cannot pass for the
    // horizontal line.
    for (int px = 10; px < box->GetRect().left; ++px)
        changed += plain.dc()->GetPixel(px, 200) != canvas.dc()->GetPixel(px, 200);
    EXPECT_GT(changed, box->GetRect().left / 2);
    GetPublicData()->chartOptions &= ~kChartOptionCrosshair;
}

}  // namespace

namespace {

// The weekday follows the date: 16 March 2026 is a Monday (一) and 22 March a Sunday (日). The
// five-minute period adds the time, and date 0 gives empty text instead of a made-up day.
TEST_F(TechRegionTest, CursorDatesByPeriod) {
    regions_test::AddTestMarket({"AU9999"});
    StockUserInfo gold;
    gold.codeInfo = CodeInfo(regions_test::kTestMarket, "AU9999");
    const struct {
        int period;
        uint32_t date;
        const char* text;
    } cases[] = {
        {kPeriodDayBars, 20260316, "2026/03/16,一"},
        {kPeriodWeek, 20260322, "2026/03/22,日"},
        {kPeriod5Min, PackMinuteDate(2026, 3, 16, 9, 35), "2026/03/16/09:35,一"},
        {kPeriodDayBars, 0, ""},
    };
    for (const auto& c : cases) {
        // No data is loaded: the period given here and the date are all that vary. Each region
        // dies at the end of its pass, before the bourses are freed.
        CCutTechAnalysis region(page_, &view_, &gold, 1, c.period, 0, 0);
        EXPECT_EQ(region.FormatCursorDate(c.date), c.text) << c.date;
    }
    FreeAllBourses();
}

}  // namespace

namespace {

TEST_F(TechRegionTest, MagnifierShowsTheCursorBarsWhileBarsAreNarrow) {
    SimulatedExchange exchange;
    view_.viewRect = page_;
    auto region = OpenRegion(exchange, "AU9999");
    ASSERT_NE(region->GetMagnifier(), nullptr);
    const int last = int(region->GetRecord(0)->working.size()) - 1;
    // Bars wider than 3 pixels: no magnifier beside the title box.
    region->MoveCursorTo(last - 2, -1, &view_);
    ASSERT_GT(region->FindFigure(kMainPaneId)->GetBarWidth(), 3.0f);
    EXPECT_TRUE(region->GetTitleBox()->IsVisible());
    EXPECT_FALSE(region->GetMagnifier()->IsVisible());
    // Each Down press zooms out one step. The level test ends the loop at the lowest level even if
    // bars are still too wide, and the assertion after it then reports that.
    while (region->FindFigure(kMainPaneId)->GetBarWidth() > 3.0f && region->GetZoomLevel() > 0)
        region->OnKeyDown(kKeyDown, 0, 0, &view_);
    ASSERT_LE(region->FindFigure(kMainPaneId)->GetBarWidth(), 3.0f);
    // The cursor is moved again after zooming, since the magnifier is checked as the result of a
    // move with narrow bars.
    region->MoveCursorTo(last - 4, -1, &view_);
    CAmpliferBox* magnifier = region->GetMagnifier();
    ASSERT_TRUE(magnifier->IsVisible());
    EXPECT_EQ(magnifier->GetRect(), ui::Rect(77, 21, 227, 141));

    figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
    for (const auto& f : region->Figures())
        static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page_);
    region->Draw(canvas.dc(), page_);
    region->GetTitleBox()->Draw(canvas.dc(), page_);
    magnifier->Draw(canvas.dc(), page_);
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("regions_kline_magnifier.png")));
    // Bars and volumes were painted into it.
    const ui::Rect inner(78, 22, 226, 140);
    const ui::COLORREF back = GetPublicData()->GetColor(kColorBackground);
    // The inner area is the box less a one-pixel border, 148 x 118 = 17464 pixels. Fewer than
    // 16590 may be background, so an empty frame fails.
    EXPECT_LT(canvas.Count(inner, back), inner.Width() * inner.Height() * 95 / 100);
}

}  // namespace
