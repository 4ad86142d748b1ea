// Pictures of whole figures over generated gold bars, with checks of what a user sees: the
// last candle where the layout put it, the price axis over the visible range, titles in the
// band above the plots.
#include <gtest/gtest.h>

#include "figures/analysis_object.h"
#include "figures_test_env.h"
#include "kline_page.h"
#include "ui/test_driver.h"

namespace figures_test {
namespace {

class RenderTest : public FiguresTest {};

TEST_F(RenderTest, KLineWithMovingAveragesAndVolume) {
    AddMa();
    AddVolume();
    KLinePage page(900, 560, {{"KLINE", 380}, {"MA", 0, true}, {"VOL", 0}}, 6);
    page.SetBars(GoldBars(400));
    MemoryCanvas canvas(900, 560);
    page.Draw(canvas.dc());
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("kline_ma_volume.png")));

    CDrawTechKLine* main = page.Pane(0);
    // The last bars are shown: the visible run ends at the last record.
    EXPECT_EQ(main->GetVisibleEnd(), 400);
    EXPECT_GT(main->GetVisibleCount(), 50);
    // The scale covers the visible run's range with its margin.
    const CQXLinear* scale = main->Scale();
    double low = 0;
    const double high = main->GetVisibleHighLow(main->GetFirstVisible(), 400, &low);
    EXPECT_LT(scale->GetBottomValue(), low);
    EXPECT_GT(scale->GetTopValue(), high);
    // The MA overlay shares the price range (in yuan) of the main pane (in its price units).
    CDrawTechKLine* ma = page.Pane(1);
    EXPECT_NEAR(ma->GetHighValue().value() * kGoldUnit, main->GetHighValue().value(), 1.0);
    EXPECT_NEAR(ma->GetLowValue().value() * kGoldUnit, main->GetLowValue().value(), 1.0);
}

TEST_F(RenderTest, MacdPane) {
    AddMacd();
    KLinePage page(900, 420, {{"KLINE", 260}, {"MACD", 0}}, 6);
    page.SetBars(GoldBars(300, 7));
    MemoryCanvas canvas(900, 420);
    page.Draw(canvas.dc());
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("macd_pane.png")));
    CTechAnalysisObj* macd = page.Pane(1)->GetAnalysisObj();
    ASSERT_NE(macd, nullptr);
    EXPECT_EQ(macd->GetLineCount(), 3);
    // The range spans zero: DIF and DEA move around it.
    EXPECT_LT(macd->GetLowerBound().value(), 0);
    EXPECT_GT(macd->GetUpperBound().value(), 0);
}

// The page of the repaint benchmark: 100,000 bars with MA and volume, all shown.
TEST_F(RenderTest, HundredThousandBarsFittedWithVolume) {
    AddMa();
    AddVolume();
    KLinePage page(1920, 1080, {{"KLINE", 800}, {"MA", 0, true}, {"VOL", 0}}, 0);
    page.SetBars(GoldBars(100000));
    page.SetZoomLevel(0);
    MemoryCanvas canvas(1920, 1080);
    page.Draw(canvas.dc());
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("kline_100k_all.png")));
    EXPECT_GT(page.Pane(0)->GetVisibleCount(), 99990);
}

// A snapshot of the pane around one record into another rectangle leaves the pane as it was.
TEST_F(RenderTest, SnapshotAroundARecord) {
    KLinePage page(900, 400, {{"KLINE", 0}}, 6);
    page.SetBars(GoldBars(400));
    MemoryCanvas canvas(900, 400);
    page.Draw(canvas.dc());
    CDrawTechKLine* pane = page.Pane(0);
    const int first = pane->GetFirstVisible(), visible = pane->GetVisibleCount();
    const float bar = pane->GetBarWidth(), body = pane->GetBodyWidth();
    const ui::Rect plot = pane->Scale()->GetScaleRect();

    MemoryCanvas snapshot(300, 200);
    pane->DrawSnapshot(snapshot.dc(), 120, ui::Rect(0, 0, 300, 200));
    ASSERT_TRUE(ui::test::SavePng(snapshot.Picture(), OutPath("kline_snapshot.png")));
    EXPECT_EQ(pane->GetFirstVisible(), first);
    EXPECT_EQ(pane->GetVisibleCount(), visible);
    EXPECT_EQ(pane->GetBarWidth(), bar);
    EXPECT_EQ(pane->GetBodyWidth(), body);
    EXPECT_EQ(pane->Scale()->GetScaleRect(), plot);
    // Bars in the snapshot, and the record's dotted mark inside it.
    const ui::COLORREF bg = GetPublicData()->GetColor(kColorBackground);
    int drawn = 0, marks = 0;
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 200; y += 2) {
            const ui::COLORREF c = snapshot.dc()->GetPixel(x, y);
            drawn += c != bg;
            marks += c == 0x00FFFF;
        }
    EXPECT_GT(drawn, 500);
    EXPECT_GT(marks, 0);
    // The mark stands on the record, in the middle of the snapshot.
    int markX = -1;
    for (int x = 0; x < 300 && markX < 0; ++x)
        for (int y = 0; y < 200; ++y)
            if (snapshot.dc()->GetPixel(x, y) == 0x00FFFF) {
                markX = x;
                break;
            }
    EXPECT_NEAR(markX, 150, 2 * bar + 2);
    // The page paints as before the snapshot.
    MemoryCanvas again(900, 400);
    page.Draw(again.dc());
    for (int x = 0; x < 900; x += 7)
        for (int y = 0; y < 400; y += 5) ASSERT_EQ(again.dc()->GetPixel(x, y), canvas.dc()->GetPixel(x, y)) << x << "," << y;
}

TEST_F(RenderTest, AllRecordsFittedIntoThePane) {
    AddMa();
    KLinePage page(1000, 400, {{"KLINE", 0}, {"MA", 0, true}}, 4);
    page.SetBars(GoldBars(3000, 11));
    page.SetZoomLevel(1);
    page.SetZoomLevel(0);
    MemoryCanvas canvas(1000, 400);
    page.Draw(canvas.dc());
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("kline_fit_all.png")));
    EXPECT_EQ(page.Pane(0)->GetVisibleCount(), 3000);
    EXPECT_EQ(page.Pane(0)->GetFirstVisible(), 0);
    // Bars from the left edge to the right one.
    const ui::Rect plot = page.Pane(0)->Scale()->GetScaleRect();
    const ui::COLORREF bg = GetPublicData()->GetColor(kColorBackground);
    auto columnHasBar = [&](int x) {
        for (int y = plot.top + 1; y < plot.bottom - 1; ++y)
            if (canvas.dc()->GetPixel(x, y) != bg) return true;
        return false;
    };
    EXPECT_TRUE(columnHasBar(plot.left + 3));
    EXPECT_TRUE(columnHasBar(plot.right - 3));
}

}  // namespace
}  // namespace figures_test
