// The intraday trend and volume figures over a generated gold trading day.
#include "figures/intraday_figures.h"

#include <gtest/gtest.h>

#include <random>

#include "common/stock_user_info.h"
#include "figures_test_env.h"

namespace figures_test {
namespace {

// 151 minutes from 09:00 to 11:30 (indexes 0 to 150) and 90 from 13:31 to 15:00 (151 to 240).
constexpr int kMinutes = 241;

// An intraday region: minutes from 09:00 with the midday break from 11:30 to 13:30.
class TestTrendRegion : public CCutBase, public IntradayRegionServices {
  public:
    // Hands out the address of the field itself, so what a figure publishes can be read back from
    // the region, and a mode set in the region reaches the figures.
    double* GetSharedScaleValue() override { return &shared; }
    uint8_t* GetSharedScaleMode() override { return &mode; }
    std::string GetTimeText(int index) const override {
        if (index < 0 || index >= kMinutes) return std::string();
        int minutes = 9 * 60 + index;
        // Index 150 is 540 + 150 = 690 minutes, 11:30. Index 151 gets the two hours of the break
        // added, 540 + 151 + 120 = 811 minutes, 13:31, so 13:30 has no index of its own.
        if (index > 150) minutes += 120;
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
        return day + text;
    }
    std::string day;  // a "MM/DD " the texts may start with
    double shared = 0;
    uint8_t mode = 0;
};

// A gold day around 452 yuan: minute prices, their running average and volumes.
struct GoldDay {
    std::vector<MinuteEntry> entries;
    std::vector<int32_t> averages, volumes;
    int reference = 451800, high = 0, low = 0;
    // The fixed seed repeats the same day on every run, but the standard leaves the distributions'
    // algorithms to the library, so the numbers may differ between platforms. Tests should compare
    // with the fields of this day and not with written-out prices.
    explicit GoldDay(int points, uint32_t seed = 9) {
        std::mt19937 random(seed);
        std::normal_distribution<double> step(0.0, 110.0);
        std::uniform_int_distribution<int> volume(200, 4000);
        double price = reference + 600;
        int64_t sum = 0;
        for (int i = 0; i < points; ++i) {
            price += step(random);
            MinuteEntry e;
            // Cuts the price down to a multiple of 10: 452387.6 becomes 45238 and then 452380.
            e.price = int32_t(price / 10) * 10;
            entries.push_back(e);
            sum += e.price;
            // The plain mean of the prices up to this minute, cut to an integer; the volumes do
            // not weigh in.
            averages.push_back(int32_t(sum / (i + 1)));
            // The first ten and the last nine minutes trade three times the drawn volume, so the
            // bars rise at both ends of the day.
            volumes.push_back(volume(random) * (i < 10 || i > points - 10 ? 3 : 1));
            // The first minute sets both extremes. Starting from the initial 0, low would never
            // leave 0.
            high = i ? std::max(high, e.price) : e.price;
            low = i ? std::min(low, e.price) : e.price;
        }
    }
};

class IntradayFiguresTest : public FiguresTest {
  protected:
    static constexpr uint32_t kRegionStyle =
        kScaleLeftMargin | kScaleRightMargin | kScaleBottomMargin | kScaleTopMargin |
        kScaleLeftLabels | kScaleRightLabels | kScaleFrame;
    // Puts a figure into the test region the way the tests share it. The margins are read, changed
    // at the top only and written back, so the other sides keep their values. The slot count is
    // that of the whole trading day, although the tests deliver 200 minutes or fewer.
    void Prepare(CDrawTechKLine* f, const ui::Rect& r) {
        f->SetView(&view_);
        f->SetParentCut(&region_);
        f->SetStock(&instrument_);
        Margins m = f->Scale()->GetMargins();
        m.top = 18;
        f->Scale()->SetMargins(m);
        f->MoveRect(r, nullptr);
        f->SetDataCount(kMinutes);
    }
    TestView view_;
    TestTrendRegion region_;
    StockUserInfo instrument_;
};

TEST_F(IntradayFiguresTest, TrendAndVolumeOfAGoldDay) {
    instrument_.codeInfo = CodeInfo(0x4000, "AU9999");
    CDrawTStockTrend trend(ui::Rect(), ui::Rect(), kRegionStyle);
    // The same region object is given twice, here as the intraday services and in Prepare as the
    // parent; Prepare does not cover this call.
    trend.SetIntradayRegion(&region_);
    trend.SetCaption("AU9999 分时走势");
    Prepare(&trend, ui::Rect(0, 0, 800, 330));
    CDrawTVolume volume(ui::Rect(), ui::Rect(),
                        kRegionStyle | kScaleXLabels | kScaleTimeLabels);
    Prepare(&volume, ui::Rect(0, 330, 800, 480));

    const GoldDay day(200);
    const int32_t* trendSeries[] = {&day.entries[0].price, day.averages.data()};
    IntradaySeriesBlock block{200, 0, day.reference, day.high, day.low, 2, trendSeries};
    trend.UpdateData(block, &region_.shared, &view_);
    const int32_t* volumeSeries[] = {day.volumes.data(), &day.entries[0].price};
    // Reference, high and low are 0 here, so the figure has to find its top in the volumes
    // themselves, which the last check of this test confirms.
    IntradaySeriesBlock volumeBlock{200, 0, 0, 0, 0, 2, volumeSeries};
    volume.UpdateData(volumeBlock, &view_);

    MemoryCanvas canvas(800, 480);
    trend.Draw(canvas.dc(), ui::Rect(0, 0, 800, 480));
    volume.Draw(canvas.dc(), ui::Rect(0, 0, 800, 480));
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("intraday_trend.png")));

    // The range covers the day with the reference in the middle.
    double bottom = 0, top = 0;
    trend.GetDrawRange(&bottom, &top);
    EXPECT_LE(top, day.high + trend.GetStep() * 2);
    EXPECT_GE(top, day.high);
    EXPECT_LE(bottom, day.low);
    // The middle may be off by one price unit, which leaves room for rounding.
    EXPECT_NEAR((top + bottom) / 2, day.reference, 1);
    // With the reference in the middle of the range, an even number of divisions puts a grid line
    // exactly on it.
    EXPECT_EQ(trend.GetDivisionCount() % 2, 0);
    // The shared value publishes the step in price coordinates.
    EXPECT_EQ(region_.shared, trend.GetStep());
    // The last minute's price is drawn where the scale puts it.
    const CQXLinear* scale = trend.Scale();
    const ui::Rect plot = scale->GetScaleRect();
    const float x = trend.GetBarSlots()[199].x;
    // The same mapping the scale should use, with y growing downwards: a price halfway between
    // bottom and top lands half the plot height above plot.bottom. The range is in doubles, so the
    // division keeps its fraction until the cast.
    const int y = plot.bottom - int((day.entries[199].price - bottom) * plot.Height() / (top - bottom));
    const ui::COLORREF line = GetPublicData()->GetColor(30);
    bool found = false;
    // Five rows around the expected one are searched, so a rounding difference of up to two pixels
    // does not fail the test.
    for (int dy = -2; dy <= 2; ++dy) found |= canvas.dc()->GetPixel(int(x), y + dy) == line;
    EXPECT_TRUE(found);
    EXPECT_EQ(volume.GetTop(), *std::max_element(day.volumes.begin(), day.volumes.end()));
}

// The replay finds the minute whose time text is nearest to a minute-period date-time.
TEST_F(IntradayFiguresTest, ReplayFindsTheNearestMinute) {
    CDrawTStockTrend trend(ui::Rect(), ui::Rect(), kRegionStyle);
    trend.SetIntradayRegion(&region_);
    EXPECT_EQ(trend.FindReplayIndex(uint32_t(PackReplayTime(1, {2026, 12, 27, 10, 15}))), -1);  // no region
    Prepare(&trend, ui::Rect(0, 0, 800, 330));
    // The region's texts now read like "12/27 10:15", matching the month and day of the packed
    // times below.
    region_.day = "12/27 ";
    // 12:30 lies 60 minutes after 11:30 and 61 before 13:31, which gives 150; at 12:31 the
    // distances swap and give 151. No case is a tie.
    const struct {
        int hour, minute;
        int expected;
    } cases[] = {
        {9, 0, 0},       // the first minute
        {10, 15, 75},    // a minute of its own
        {12, 30, 150},   // in the midday break, nearer to 11:30 than to 13:31
        {12, 31, 151},   // one minute later the afternoon's first is nearer
        {15, 30, 240},   // after the close: the last minute
        {8, 0, 0},       // before the open: the first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        const uint32_t packed = uint32_t(PackReplayTime(1, {2026, 12, 27, c.hour, c.minute}));
        EXPECT_EQ(trend.FindReplayIndex(packed), c.expected);
    }
}

TEST_F(IntradayFiguresTest, RangeStatisticsOverMinutes) {
    instrument_.codeInfo = CodeInfo(0x4000, "AU9999");
    // Needed for ranges that start at minute 0, which have no earlier minute to take a previous
    // close from.
    instrument_.prevClose = 451800;
    CDrawTStockTrend trend(ui::Rect(), ui::Rect(), kRegionStyle);
    trend.SetIntradayRegion(&region_);
    Prepare(&trend, ui::Rect(0, 0, 800, 330));
    RangeStatistics none;
    // For the intraday trend these two fields carry minute indexes and not dates.
    none.startDate = 0;
    none.endDate = 10;
    EXPECT_EQ(trend.GetRangeStatistics(&none), 0);  // no minutes yet
    const GoldDay day(200);
    const int32_t* series[] = {&day.entries[0].price, day.averages.data()};
    IntradaySeriesBlock block{200, 0, day.reference, day.high, day.low, 2, series};
    trend.UpdateData(block, &region_.shared, &view_);
    ASSERT_EQ(trend.GetPointCount(), 200);
    // filled is the expected answer, first and last the minutes that remain after cutting; both
    // are ignored when filled is 0. For 190 to 500 over 200 minutes they are 190 and 199, so the
    // count is 10.
    struct Case {
        int start, end;
        int filled, first, last;
    };
    // An end past the series stops at its last minute; an empty range fills nothing.
    const Case cases[] = {{0, 9, 1, 0, 9}, {50, 80, 1, 50, 80}, {190, 500, 1, 190, 199},
                          {30, 20, 0, 0, 0}, {250, 260, 0, 0, 0}};
    for (const Case& c : cases) {
        RangeStatistics r;
        r.startDate = c.start;
        r.endDate = c.end;
        ASSERT_EQ(trend.GetRangeStatistics(&r), c.filled) << c.start;
        if (!c.filled) continue;
        EXPECT_EQ(r.count, c.last - c.first + 1);
        EXPECT_EQ(r.code, instrument_.codeInfo);
        EXPECT_EQ(r.open, day.entries[size_t(c.first)].price);
        EXPECT_EQ(r.close, day.entries[size_t(c.last)].price);
        // A range from minute 50 is measured against the price of minute 49; one from minute 0
        // against the instrument's previous close.
        EXPECT_EQ(r.previousClose, c.first ? day.entries[size_t(c.first - 1)].price : instrument_.prevClose);
        int high = r.open, low = r.open;
        for (int i = c.first; i <= c.last; ++i) {
            high = std::max(high, day.entries[size_t(i)].price);
            low = std::min(low, day.entries[size_t(i)].price);
        }
        EXPECT_EQ(r.highest, high);
        EXPECT_EQ(r.lowest, low);
    }
}

TEST_F(IntradayFiguresTest, EmptyAndFlatDays) {
    CDrawTStockTrend trend(ui::Rect(), ui::Rect(), kRegionStyle);
    Prepare(&trend, ui::Rect(0, 0, 600, 300));
    // Starts at a value other than 0, so the check shows that an empty block really clears it.
    double shared = 5;
    IntradaySeriesBlock none{};
    trend.UpdateData(none, &shared, &view_);
    EXPECT_EQ(shared, 0);
    EXPECT_EQ(trend.GetStep(), 0);
    // A day without movement: no step and no deviation whatever the minimum.
    const GoldDay day(30);
    const int32_t* series[] = {&day.entries[0].price};
    // High and low are equal while the series moves and the reference differs from both, so the
    // zero step has to follow from the block's extremes.
    IntradaySeriesBlock flat{30, 0, day.reference, 452000, 452000, 1, series};
    trend.UpdateData(flat, &shared, &view_);
    EXPECT_EQ(trend.GetStep(), 0);
    EXPECT_EQ(trend.GetMaxDeviation(), 0);
    // A reference of 0 takes the first price when the day's extremes are unknown.
    IntradaySeriesBlock noReference{30, 0, 0, 0, 0, 1, series};
    trend.UpdateData(noReference, &shared, &view_);
    EXPECT_EQ(trend.GetReference(), day.entries[0].price);
}

TEST_F(IntradayFiguresTest, OverlayOnTheTrendsAxis) {
    instrument_.codeInfo = CodeInfo(0x4000, "AU9999");
    CDrawTStockTrend trend(ui::Rect(), ui::Rect(), kRegionStyle);
    trend.SetIntradayRegion(&region_);
    trend.SetCaption("AU9999 AG9999 叠加");
    Prepare(&trend, ui::Rect(0, 0, 800, 330));
    const GoldDay day(200);
    const int32_t* series[] = {&day.entries[0].price, day.averages.data()};
    // Set before UpdateData, because the trend reaches the mode through the region while it works
    // out the range.
    region_.mode = 1;  // shared percent coordinates
    trend.UpdateData(IntradaySeriesBlock{200, 0, day.reference, day.high, day.low, 2, series},
                     &region_.shared, &view_);
    CDrawTStockTrendAdd overlay(ui::Rect(), ui::Rect(), kRegionStyle);
    overlay.SetIntradayRegion(&region_);
    Prepare(&overlay, ui::Rect(0, 0, 800, 330));
    const GoldDay other(200, 21);
    std::vector<MinuteEntry> entries = other.entries;
    // Prices, reference, high and low all move by the same 3000. Leaving one out would tear the
    // series away from its own reference.
    for (MinuteEntry& e : entries) e.price = e.price + 3000;  // another instrument, another level
    const ColorProperty colour{39, 0x00FFFF, 0, 1, "叠加"};
    overlay.SetColourItem(&colour);
    overlay.SetOverlayData(entries, {}, other.reference + 3000, other.high + 3000, other.low + 3000);
    EXPECT_EQ(overlay.OnLButtonDown(0, 100, 100, &view_), 0);
    overlay.SetOverlayIndex(1);
    // The first argument packs 60 into the low and 80 into the high 16 bits; the x of 70 falls
    // between them, and the y lies five pixels below the top of the title area. A hit answers 1
    // and selects the overlay.
    EXPECT_EQ(overlay.HitTestLegend(uint32_t(60) | (uint32_t(80) << 16), 70, trend.Scale()->GetTitleRect().top + 5), 1);
    EXPECT_TRUE(overlay.IsSelected());
    MemoryCanvas canvas(800, 330);
    trend.Draw(canvas.dc(), ui::Rect());
    overlay.Draw(canvas.dc(), ui::Rect());
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("intraday_overlay.png")));
    // This colour comes from the overlay's colour item, so the pixels counted in the plot show
    // that the overlay landed on the trend's axis.
    EXPECT_GT(canvas.Count(trend.Scale()->GetScaleRect(), 0x00FFFF), 100);
    overlay.FreeDataBuffers();
    EXPECT_EQ(overlay.GetPointCount(), 0);
    // The selection is static and outlives this overlay, so it is set back to none for the tests
    // that follow.
    CDrawTStockTrendAdd::SetSelectedIndex(-1);
}

TEST_F(IntradayFiguresTest, SharedScaleModes) {
    double value = 0.03;
    uint8_t mode = 1;
    // Asking for mode 2 switches to it with 0.1 and keeps the old 0.03; asking again while in mode
    // 2 restores mode 1 and that value. The doubles are compared exactly, so a value changed by
    // rounding on the way back would fail.
    SetTrendScaleMode(&value, &mode, 2);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(value, 0.1);
    SetTrendScaleMode(&value, &mode, 2);  // back to the saved percent scale
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(value, 0.03);
    SetTrendScaleMode(&value, &mode, 0);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(value, 0);
    // Without a value pointer the call changes nothing: the mode stays 0 although 1 was asked for.
    SetTrendScaleMode(nullptr, &mode, 1);
    EXPECT_EQ(mode, 0);
}

}  // namespace
}  // namespace figures_test
