/*
 * Exercises the market-index region that adds an indicator figure under the trend and the volume,
 * with the page kind choosing the indicator and the request sent for it. Open takes a region
 * through attach, layout, request and delivery, so the tests start from simulator data. Hand-made
 * answers and pushes then replace that data to check how zero values, skipped minutes and falling
 * totals are treated. The last test also writes a region to an archive and reads it into another.
 */
#include "regions/market_index_indicator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/archive.h"
#include "figure_fixtures.h"
#include "figures/index_figures.h"
#include "quote_server_host.h"
#include "regions/market_index_trend.h"
#include "regions_test_env.h"
#include "ui/keys.h"

namespace {

using regions_test::RegionsTest;
using regions_test::SimulatedExchange;
using regions_test::WindowView;

constexpr uint16_t kIndexMarket = 0x1100;

template <typename T>
void Put(std::vector<uint8_t>* b, size_t at, T v) {
    // The answer below starts as a bare header, so the first field of a record lengthens it by 4
    // bytes and the later fields by 4 more, up to 16 a record.
    if (b->size() < at + sizeof v) b->resize(at + sizeof v, 0);
    std::memcpy(b->data() + at, &v, sizeof v);
}

class IndexIndicatorTest : public RegionsTest {
  protected:
    static void SetUpTestSuite() {
        RegionsTest::SetUpTestSuite();
        figures_test::InitFigureServices();
    }
    // The page is set before the request so that the exchange and the test use the same view.
    // Layout precedes the request, and answers are delivered once one more request has been
    // counted. If none comes in time the region is still returned, without data, which is why
    // tests that depend on filled minutes assert the point count first.
    std::unique_ptr<CCutMajorIndexADLBBI> Open(SimulatedExchange& exchange, int pageKind) {
        exchange.page = &view_;
        auto region = std::make_unique<CCutMajorIndexADLBBI>(
            &view_, exchange.Instrument(kIndexMarket, "1A0001"), pageKind);
        region->AttachView(&view_, 1);
        region->RecalcLayout(page_, &view_, 0);
        const int before = exchange.sent;
        region->RequestData();
        if (exchange.WaitForRequests(before + 1)) exchange.DeliverAnswers(&view_);
        return region;
    }
    ui::Rect page_{0, 0, 900, 560};
    WindowView view_;
};

TEST_F(IndexIndicatorTest, PageKindsChooseTheIndicatorAndItsRequest) {
    // The time is in seconds of the day, here 10:20, far enough into the morning for more than 10
    // minutes to be filled.
    SimulatedExchange exchange(10 * 3600 + 20 * 60);
    const struct {
        int kind;
        IndexIndicator indicator;
        uint16_t type;
    } cases[] = {{21, IndexIndicator::Adl, kIndexAdlType},
                 {31, IndexIndicator::LongShort, kIndexLongShortType},
                 {23, IndexIndicator::BuySell, kIndexBuySellType}};
    for (const auto& c : cases) {
        auto region = Open(exchange, c.kind);
        EXPECT_EQ(region->GetIndicator(), c.indicator) << c.kind;
        EXPECT_EQ(region->GetRequestType(), c.type);
        ASSERT_GT(region->GetPointCount(), 10) << c.kind;
        ASSERT_NE(region->GetIndicatorFigure(), nullptr);
        // Half for the index, a quarter for the volume, the indicator below.
        EXPECT_EQ(region->GetTrendFigure()->GetRect().Height(), page_.Height() / 2);
        // The indicator takes what is left under the other two, so it must end exactly at the
        // page's bottom, with no rows lost to rounding.
        EXPECT_EQ(region->GetIndicatorFigure()->GetRect().bottom, page_.bottom);
        if (c.kind == 31) {
            figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
            for (const auto& f : region->Figures())
                static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page_);
            const char* dir = std::getenv("CHART_PNG_DIR");
            const auto path = std::filesystem::path(dir ? dir : ::testing::TempDir()) /
                              "regions_index_longshort.png";
            ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), path.string()));
        }
    }
    // Another kind shows trend and volume only and asks for nothing.
    auto none = std::make_unique<CCutMajorIndexADLBBI>(
        &view_, exchange.Instrument(kIndexMarket, "1A0001"), 24);
    EXPECT_EQ(none->GetIndicatorFigure(), nullptr);
    EXPECT_EQ(none->GetStock(), nullptr);
    const int sent = exchange.sent;
    none->RequestData();
    // The condition is never true, so messages are pumped for the whole wait and a request sent
    // late would still be counted.
    ui::test::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(exchange.sent, sent);
}

TEST_F(IndexIndicatorTest, APressOnTheIndicatorFigureMovesTheCursorToItsMinute) {
    SimulatedExchange exchange(10 * 3600 + 20 * 60);
    auto region = Open(exchange, 21);
    ASSERT_GT(region->GetPointCount(), 10);
    CDrawTechKLine* figure = region->GetIndicatorFigure();
    ASSERT_NE(figure, nullptr);
    const int y = figure->GetRect().CenterPoint().y;
    // The x comes from the trend figure and the y from the indicator figure, as both run over the
    // same minutes. The expected minute is asked of the indicator itself instead of being taken as
    // 7, so rounding of the bar position does not matter.
    const int x = int(region->GetTrendFigure()->GetBarX(7));
    const int minute = figure->HitTestValue(x, y, 1);
    ASSERT_GT(minute, 0);
    // A hit returns the minute plus one, which leaves 0 free to mean that no minute was named; the
    // cursor holds the plain minute.
    EXPECT_EQ(region->HitTest(x, y, &view_, 1), minute + 1);
    EXPECT_EQ(region->GetHitObject(), figure);
    EXPECT_EQ(region->GetCursorIndex(), minute);
    // Help follows the figure under the mouse when it has its own.
    ASSERT_FALSE(figure->GetHelpKey().empty());
    EXPECT_EQ(region->GetHelpKey(), figure->GetHelpKey());
    // With an empty key the figure has no help of its own, and the region's key is used although
    // the mouse is still over the figure.
    figure->SetHelpKey("");
    EXPECT_EQ(region->GetHelpKey(), "[大盘-分时走势]");
    region->HitTest(x, page_.bottom + 40, &view_, 0);
    EXPECT_EQ(region->GetHelpKey(), "[大盘-分时走势]");
    // Presses the known minute again, so the check that follows starts from a cursor that is set.
    region->HitTest(x, y, &view_, 1);
    // Past the filled minutes the cursor stays.
    const int beyond = region->GetTrendFigure()->GetRect().right - 5;
    region->HitTest(beyond, y, &view_, 1);
    EXPECT_EQ(region->GetCursorIndex(), minute);
}

TEST_F(IndexIndicatorTest, AnswerValuesPushesAndThePageFile) {
    SimulatedExchange exchange;
    auto region = Open(exchange, 23);
    // A buy value of 0 at minute 5 shows minute 4's.
    std::vector<uint8_t> a(kIndexTrendAnswerPoints, 0);
    Put<uint16_t>(&a, 0, kIndexBuySellType);
    Put<int16_t>(&a, kIndexTrendAnswerCount, 6);
    // Records are 16 bytes: price, running total, buy and sell. Totals go from 100 to 600, so
    // minute 5 has a volume of 600 - 500 = 100. Its buy value of 0 is replaced by 10 + 4 = 14,
    // while its sell value stays 20 + 5 = 25.
    for (int i = 0; i < 6; ++i) {
        const size_t at = kIndexTrendAnswerPoints + size_t(i) * 16;
        Put<int32_t>(&a, at, 3000000 + i);
        Put<uint32_t>(&a, at + 4, uint32_t(100 * (i + 1)));
        Put<int32_t>(&a, at + 8, i == 5 ? 0 : 10 + i);
        Put<int32_t>(&a, at + 12, 20 + i);
    }
    ASSERT_TRUE(region->TakeAnswer(a.data(), a.size()));
    ASSERT_EQ(region->GetPointCount(), 6);
    EXPECT_EQ(region->Values()[5], 14);
    EXPECT_EQ(region->SellValues()[5], 25);
    EXPECT_EQ(region->Volumes()[5], 100);
    // A push two minutes on fills the gap with no volume and no buy and sell.
    region->ApplyPush({7, 3000100, 650, 0, 0, 31, 32, 0});
    // Six minutes were filled, so a push for minute 7 makes eight. Its volume is 650 - 600 = 50,
    // measured from the total of minute 5 across the empty minute 6.
    ASSERT_EQ(region->GetPointCount(), 8);
    EXPECT_EQ(region->Volumes()[6], 0);
    EXPECT_EQ(region->Values()[6], 0);
    EXPECT_EQ(region->Values()[7], 31);
    EXPECT_EQ(region->Volumes()[7], 50);
    region->ApplyPush({7, 3000200, 600, 0, 0, 33, 34, 0});  // a total that went back
    // 600 is below the 650 already seen, so the minute keeps its volume instead of taking a
    // negative one.
    EXPECT_EQ(region->Volumes()[7], 50);
    EXPECT_FALSE(region->TakeAnswer(a.data(), 60));

    // The page file keeps the page kind.
    auto kept = Open(exchange, 22);
    std::string bytes;
    {
        base::Archive ar(&bytes);
        kept->Serialize(ar);
        ar.Close();
    }
    // Built without a page kind, so the 22 checked below can come from nowhere but the archive.
    CCutMajorIndexADLBBI loaded;
    base::Archive ar{std::string_view(bytes)};
    loaded.Serialize(ar);
    EXPECT_EQ(loaded.GetPageKind(), 22);
    // Two bytes short, the read must end in an exception and not in a region filled from part of
    // the data.
    base::Archive cut{std::string_view(bytes).substr(0, bytes.size() - 2)};
    EXPECT_THROW(loaded.Serialize(cut), base::ArchiveException);
}

}  // namespace
