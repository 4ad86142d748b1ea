#include "regions/market_index_trend.h"

#include <gtest/gtest.h>

#include "chart/public_data.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "figures/index_figures.h"
#include "index_trend_fixture.h"
#include "ui/keys.h"

namespace {

using regions_test::SimulatedExchange;

template <typename T>
void Put(std::vector<uint8_t>* b, size_t at, T v) {
    if (b->size() < at + sizeof v) b->resize(at + sizeof v, 0);
    std::memcpy(b->data() + at, &v, sizeof v);
}

using IndexTrendTest = index_trend_test::IndexTrendFixture<>;

TEST_F(IndexTrendTest, FillsFromTheIndexTrendAnswer) {
    SimulatedExchange exchange(10 * 3600 + 15 * 60);
    auto region = Open(exchange);
    EXPECT_EQ(region->TranslatedInstrument().GetCode(), "000001");
    EXPECT_EQ(region->GetCapacity(), kIndexTrendPoints);
    ASSERT_GT(region->GetPointCount(), 10);
    EXPECT_TRUE(region->Leading().empty());  // not a leading page
    int64_t volume = 0;
    for (int i = 0; i < region->GetPointCount(); ++i) volume += region->Volumes()[size_t(i)];
    EXPECT_GT(volume, 0);
    EXPECT_EQ(region->GetTrendFigure()->GetRect().Height(), (page_.Height() / 3) * 2);

    // The cursor keys walk the filled minutes; the cursor line runs over both figures.
    EXPECT_EQ(region->OnViewKeyDown(ui::VK_LEFT, 0, 0, &view_), 1);
    EXPECT_EQ(region->GetCursorIndex(), region->GetPointCount() - 1);
    {
        figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
        for (const auto& f : region->Figures())
            static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page_);
        region->Draw(canvas.dc(), page_);
        const char* dir = std::getenv("CHART_PNG_DIR");
        const auto path =
            std::filesystem::path(dir ? dir : ::testing::TempDir()) / "regions_index_trend.png";
        ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), path.string()));
        const int x = int(region->GetTrendFigure()->GetBarX(region->GetCursorIndex()));
        const ui::COLORREF line = GetPublicData()->GetColor(55);
        const ui::Rect volume = region->GetVolumeFigure()->GetRect();
        EXPECT_GT(canvas.Count(ui::Rect(x, page_.top + 40, x + 1, volume.top), line), 100);
        EXPECT_GT(canvas.Count(ui::Rect(x, volume.top + 20, x + 1, volume.bottom - 20), line), 50);
    }
    region->OnViewKeyDown(ui::VK_HOME, 0, 0, &view_);
    EXPECT_EQ(region->GetCursorIndex(), 0);
    region->OnViewKeyDown(ui::VK_ESCAPE, 0, 0, &view_);
    EXPECT_EQ(region->GetCursorIndex(), -1);
    // Up and Down step the zoom within its eight levels.
    for (int i = 0; i < 10; ++i) region->OnKeyDown(ui::VK_UP, 0, 0, &view_);
    EXPECT_EQ(region->GetZoomLevel(), kIndexZoomLevels - 1);
    region->OnKeyDown(ui::VK_DOWN, 0, 0, &view_);
    EXPECT_EQ(region->GetZoomLevel(), kIndexZoomLevels - 2);
}

TEST_F(IndexTrendTest, APressOnAFigureMovesTheCursorToTheMinuteUnderIt) {
    SimulatedExchange exchange(10 * 3600 + 15 * 60);
    auto region = Open(exchange);
    ASSERT_GT(region->GetPointCount(), 10);
    CDrawTMajorIndexTrend* trend = region->GetTrendFigure();
    const int y = trend->GetRect().CenterPoint().y;
    const int x = int(trend->GetBarX(6));
    const int minute = trend->HitTestValue(x, y, 1);  // the minute the figure draws there
    ASSERT_GT(minute, 0);
    // Passing over the figure names no minute and leaves the cursor.
    EXPECT_EQ(region->HitTest(x, y, &view_, 0), 0);
    EXPECT_EQ(region->GetHitObject(), trend);
    EXPECT_EQ(region->GetCursorIndex(), -1);
    // A press there (or a drag of the cursor) moves it to the minute.
    EXPECT_EQ(region->HitTest(x, y, &view_, 1), minute + 1);
    EXPECT_EQ(region->GetCursorIndex(), minute);
    const int x9 = int(trend->GetBarX(9));
    region->MoveHandleTo(1, x9, y, &view_);
    EXPECT_EQ(region->GetCursorIndex(), trend->HitTestValue(x9, y, 1));
    EXPECT_GT(region->GetCursorIndex(), minute);
    // The volume figure below moves the same cursor; outside every figure nothing is hit.
    const ui::Rect volume = region->GetVolumeFigure()->GetRect();
    EXPECT_GT(region->HitTest(x, volume.CenterPoint().y, &view_, 1), 0);
    EXPECT_LT(region->GetCursorIndex(), trend->HitTestValue(x9, y, 1));
    const int kept = region->GetCursorIndex();
    EXPECT_EQ(region->HitTest(x, page_.bottom + 50, &view_, 1), 0);
    EXPECT_EQ(region->GetHitObject(), nullptr);
    EXPECT_EQ(region->GetCursorIndex(), kept);
    EXPECT_EQ(region->GetHandleCursor(1), 28550);
}

TEST_F(IndexTrendTest, AnswerFallbacksAndPushes) {
    SimulatedExchange exchange;
    auto region = Open(exchange);
    const int32_t prev = region->GetPrevClose();
    ASSERT_NE(prev, 0);
    // Neither volume nor price at the first minute: the fallback price, else the previous close.
    for (int32_t fallback : {3010000, 0}) {
        std::vector<uint8_t> a(kIndexTrendAnswerPoints, 0);
        Put<uint16_t>(&a, 0, kIndexTrendType);
        Put<int32_t>(&a, 16, fallback);
        Put<int16_t>(&a, kIndexTrendAnswerCount, 500);  // more than the two records present
        Put<int32_t>(&a, kIndexTrendAnswerPoints + 8, 3020000);
        Put<uint32_t>(&a, kIndexTrendAnswerPoints + 12, 40);
        ASSERT_TRUE(region->TakeTrendAnswer(a.data(), a.size()));
        ASSERT_EQ(region->GetPointCount(), 2);
        EXPECT_EQ(region->Points()[0].price, fallback > 0 ? fallback : prev);
        EXPECT_EQ(region->Volumes()[1], 40);
    }
    // Two pushes for a minute with a falling total: the volume stays, the larger total is kept.
    region->ApplyPush({1, 3021000, 70, 0, 0, 0, 0, 0});
    EXPECT_EQ(region->Volumes()[1], 70);
    region->ApplyPush({1, 3022000, 50, 0, 0, 0, 0, 0});
    EXPECT_EQ(region->Volumes()[1], 70);
    EXPECT_EQ(region->Points()[1].price, 3022000);
    // Three minutes ahead: the two between copy the last minute with no volume.
    region->ApplyPush({4, 3030000, 90, 0, 0, 0, 0, 0});
    ASSERT_EQ(region->GetPointCount(), 5);
    EXPECT_EQ(region->Points()[2].price, 3022000);
    EXPECT_EQ(region->Points()[3].price, 3022000);
    EXPECT_EQ(region->Volumes()[2], 0);
    EXPECT_EQ(region->Volumes()[4], 20);
    region->ApplyPush({kIndexTrendPoints, 1, 1, 0, 0, 0, 0, 0});  // beyond the day
    EXPECT_EQ(region->GetPointCount(), 5);
    std::vector<uint8_t> shortAnswer(50, 0);
    EXPECT_FALSE(region->TakeTrendAnswer(shortAnswer.data(), shortAnswer.size()));
}

TEST_F(IndexTrendTest, LeadingPagesAskForTheExtendedTrend) {
    SimulatedExchange exchange;
    auto region = Open(exchange, kPageLeadingShenzhen);
    EXPECT_EQ(region->GetTitle(), "深证领先");
    EXPECT_EQ(region->GetMode(), 1);
    // The extended answer came: the leading line and the difference are there.
    ASSERT_GT(region->GetPointCount(), 0);
    EXPECT_EQ(region->Leading().size(), size_t(kIndexTrendPoints));
    EXPECT_EQ(region->Difference().size(), size_t(kIndexTrendPoints));
    const std::string code = region->GetStock()->GetCode();
    region->OnKeyDown(ui::VK_PRIOR, 0, 0, &view_);  // no paging on leading pages
    EXPECT_EQ(region->GetStock()->GetCode(), code);
    // A leading change of 0 keeps the one before.
    std::vector<uint8_t> a(kIndexTrendAnswerPoints, 0);
    Put<uint16_t>(&a, 0, kIndexLeadingTrendType);
    Put<int16_t>(&a, kIndexTrendAnswerCount, 2);
    Put<int32_t>(&a, kIndexTrendAnswerPoints, 3000000);
    Put<int16_t>(&a, kIndexTrendAnswerPoints + 8, 100);
    Put<int16_t>(&a, kIndexTrendAnswerPoints + 10, 30);
    Put<int16_t>(&a, kIndexTrendAnswerPoints + 12, 12);
    Put<int32_t>(&a, kIndexTrendAnswerPoints + 16, 3001000);
    Put<int16_t>(&a, kIndexTrendAnswerPoints + 31, 0);
    ASSERT_TRUE(region->TakeTrendAnswer(a.data(), a.size()));
    const int32_t leading = int32_t((100 / 10000.0 + 1.0) * region->GetPrevClose());
    EXPECT_EQ(region->Leading()[0], leading);
    EXPECT_EQ(region->Leading()[1], leading);
    EXPECT_EQ(region->Difference()[0], 18);
    region->SetScaleMode(1);  // ignored on leading pages
    EXPECT_EQ(region->GetMode(), 1);
}

}  // namespace
