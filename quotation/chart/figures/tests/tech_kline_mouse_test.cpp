// What a user does with a technical pane: menus of clicks, scrolling drags, range statistics,
// the data tip and the bar-by-bar replay.
#include <gtest/gtest.h>

#include "base/text.h"
#include "figures/tech_kline.h"
#include "figures_test_env.h"
#include "kline_page.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"

namespace figures_test {
namespace {

// A view that records the menus the panes ask for.
class MenuView : public TestView {
  public:
    int NotifyFromFigure(int, int, int, CQXBase*, int menu) override {
        menus.push_back(menu);
        return 1;
    }
    std::vector<int> menus;
};

class TechKLineMouseTest : public FiguresTest {};

TEST_F(TechKLineMouseTest, ClicksOnTheAxisAndTheBody) {
    KLinePage page(652, 300, {{"KLINE", 0}}, 6);
    page.SetBars(GoldBars(120));
    CDrawTechKLine* pane = page.Pane(0);
    MenuView view;
    pane->SetView(&view);
    const ui::Rect axis = pane->Scale()->GetSideRect(
        (GetPublicData()->chartOptions & kOptionAxisRight) ? kScaleRightMargin : kScaleLeftMargin);
    ASSERT_FALSE(axis.IsRectEmpty());
    uint8_t code = kCodeAllowSelection;
    EXPECT_EQ(pane->HandleAreaClick(2, axis.left + 5, axis.top + 50, &code), 1);
    EXPECT_EQ(code, kCodeAxisOrTitle);
    EXPECT_EQ(view.menus, std::vector<int>{kMenuValueAxis});
    // A right click in the body of the price chart brings its menu on release.
    const ui::Rect plot = pane->Scale()->GetScaleRect();
    code = 0xFF;
    EXPECT_EQ(pane->OnPaneRButtonDown(1, plot.left + 40, plot.top + 60, &view, &code), 0);
    EXPECT_EQ(pane->OnPaneRButtonUp(1, plot.left + 40, plot.top + 60, &view, &code), 1);
    EXPECT_EQ(view.menus.back(), kMenuPriceChart);
    pane->SetView(&page.View());
}

TEST_F(TechKLineMouseTest, DraggingScrollsEveryPane) {
    AddMacd();
    GetPublicData()->chartOptions &= ~kOptionZoomFromRight;
    KLinePage page(652, 400, {{"KLINE", 250}, {"MACD", 0}}, 6);
    page.SetBars(GoldBars(300));
    CDrawTechKLine* pane = page.Pane(0);
    const int first = pane->GetFirstVisible();
    const BarSlot* s = pane->GetBarSlots();
    // Dragging 10 bars to the right shows 10 earlier records.
    EXPECT_EQ(pane->DragScroll(1, int(s[30].x), 100, int(s[40].x), 100, nullptr), 1);
    EXPECT_EQ(pane->GetFirstVisible(), first - 10);
    EXPECT_EQ(page.Pane(1)->GetFirstVisible(), first - 10);
    // A drag that stays on its slot moves nothing.
    EXPECT_EQ(pane->DragScroll(1, int(s[30].x), 100, int(s[30].x), 100, nullptr), 0);
}

TEST_F(TechKLineMouseTest, StatisticsOfASelection) {
    KLinePage page(652, 300, {{"KLINE", 0}}, 6);
    const std::vector<StockDay> bars = GoldBars(100);
    page.SetBars(bars);
    CDrawTechKLine* pane = page.Pane(0);
    // A selection of 10 records ending at record 89 (the block keeps the last index - 2).
    pane->GetZoomBlock().first = 10;
    pane->GetZoomBlock().second = 87;
    RangeStatistics r;
    ASSERT_EQ(pane->GetRangeStatistics(&r), 1);
    EXPECT_EQ(r.count, 10);
    EXPECT_EQ(r.open, bars[79].open);
    EXPECT_EQ(r.close, bars[88].close);
    int highest = 0;
    double volume = 0;
    for (int i = 79; i <= 88; ++i) {
        highest = std::max(highest, bars[size_t(i)].high);
        volume += bars[size_t(i)].volume;
    }
    EXPECT_EQ(r.highest, highest);
    EXPECT_EQ(r.volume, volume);
    EXPECT_EQ(r.previousClose, bars[78].close);
    // By dates; an end before the start gives nothing.
    RangeStatistics byDate;
    byDate.startDate = int32_t(bars[10].date);
    byDate.endDate = int32_t(bars[19].date);
    ASSERT_EQ(pane->GetRangeStatistics(&byDate), 1);
    EXPECT_EQ(byDate.count, 10);
    std::swap(byDate.startDate, byDate.endDate);
    EXPECT_EQ(pane->GetRangeStatistics(&byDate), 0);
    EXPECT_EQ(pane->CountRecordsBetween(bars[5].date, bars[14].date), 10);
}

TEST_F(TechKLineMouseTest, DataTipOfAPriceRecord) {
    KLinePage page(652, 300, {{"KLINE", 0}}, 6);
    const std::vector<StockDay> bars = GoldBars(50);
    page.SetBars(bars);
    PointInfoText tip;
    ASSERT_EQ(page.Pane(0)->GetPointInfo(&tip, 20, ui::Point(100, 100)), 1);
    EXPECT_EQ(tip.title, "AU9999");  // the price chart carries the instrument's name
    EXPECT_NE(tip.body.find(base::Format("日   期:  %08i", int(bars[20].date))), std::string::npos);
    EXPECT_NE(tip.body.find(base::Format("收   盘: %-10.2lf", bars[20].close / 1000.0)), std::string::npos);
    EXPECT_NE(tip.body.find("涨跌幅: "), std::string::npos);
    EXPECT_NE(tip.body.substr(tip.body.size() - 2), "\r\n");
    EXPECT_EQ(page.Pane(0)->GetPointInfo(&tip, 50, ui::Point(100, 100)), 0);
}

TEST_F(TechKLineMouseTest, ReplayStaysInsideItsRun) {
    KLinePage page(652, 300, {{"KLINE", 0}}, 6);
    page.SetBars(GoldBars(200));
    CDrawTechKLine* pane = page.Pane(0);
    pane->StartReplay();
    EXPECT_TRUE(pane->IsReplaying());
    EXPECT_EQ(pane->GetReplayPos(), 0);
    pane->StepReplay(-3);
    EXPECT_EQ(pane->GetReplayPos(), 0);
    pane->StepReplay(100000);
    EXPECT_EQ(pane->GetReplayPos(), pane->GetReplayEnd());
    uint32_t packed = 0;
    ASSERT_TRUE(pane->GetReplayTime(0, &packed));
    EXPECT_EQ(packed, 20240102u);
    pane->StopReplay();
    EXPECT_FALSE(pane->IsReplaying());
    const ReplayDateTime t{2026, 12, 27, 14, 59};
    EXPECT_EQ(PackReplayTime(1, t), 3612271459LL);
    const ReplayDateTime back = UnpackReplayTime(1, PackReplayTime(1, t));
    EXPECT_EQ(back.year, 2026);
    EXPECT_EQ(back.minute, 59);
    EXPECT_EQ(PackReplayTime(6, t), 20261227);
}

// The replay finds the record nearest to a date-time, the earlier of two equally near ones, as
// an offset from its start; outside a replay there is none.
TEST_F(TechKLineMouseTest, ReplayFindsTheNearestRecord) {
    KLinePage page(652, 300, {{"KLINE", 0}}, 6);
    const std::vector<StockDay> bars = GoldBars(200);
    page.SetBars(bars);
    CDrawTechKLine* pane = page.Pane(0);
    EXPECT_EQ(pane->FindReplayIndex(bars[10].date), -1);
    pane->StartReplay();
    const int start = 0;  // a replay starts at the first record
    auto indexOf = [&](uint32_t date) {
        for (size_t i = 0; i < bars.size(); ++i)
            if (bars[i].date == date) return int(i) - start;
        return -2;
    };
    const struct {
        uint32_t packed;
        uint32_t expected;  // the record's date
    } cases[] = {
        {20240105, 20240105},  // a record's own date
        {20240106, 20240105},  // Saturday: nearer to Friday
        {20240107, 20240108},  // Sunday: nearer to Monday
        {20240166, 20240131},  // as near to 31 January as to 1 February: the earlier
        {20240101, 20240102},  // before the first record
        {29991231, bars[size_t(pane->GetReplayEnd()) - 1].date},  // after the last one of the run
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packed);
        EXPECT_EQ(pane->FindReplayIndex(c.packed), indexOf(c.expected));
    }
    // Each record of the run is found by the time the replay gives for it.
    for (int k : {0, 7, pane->GetReplayEnd() - 1}) {
        uint32_t packed = 0;
        ASSERT_TRUE(pane->GetReplayTime(k, &packed));
        EXPECT_EQ(pane->FindReplayIndex(packed), k);
    }
}

// The replay paints the bars up to the one it stands on, the normal paint all visible ones.
TEST_F(TechKLineMouseTest, ReplayPaintsUpToItsPosition) {
    KLinePage page(652, 300, {{"KLINE", 0}}, 6);
    page.SetBars(GoldBars(200));
    CDrawTechKLine* pane = page.Pane(0);
    pane->StartReplay();
    pane->StepReplay(30);
    ASSERT_EQ(pane->GetReplayPos(), 30);
    const ui::Rect plot = pane->Scale()->GetScaleRect();
    const ui::COLORREF bg = GetPublicData()->GetColor(kColorBackground);
    auto barPixels = [&](MemoryCanvas& canvas, int from, int to) {
        int n = 0;
        for (int x = int(pane->GetBarX(from)); x <= int(pane->GetBarX(to)); ++x)
            for (int y = plot.top + 20; y < plot.bottom - 20; ++y) n += canvas.dc()->GetPixel(x, y) != bg;
        return n;
    };
    MemoryCanvas replay(652, 300), normal(652, 300);
    pane->DrawReplay(replay.dc(), ui::Rect(0, 0, 652, 300));
    pane->Draw(normal.dc(), ui::Rect(0, 0, 652, 300));
    ASSERT_TRUE(ui::test::SavePng(replay.Picture(), OutPath("kline_replay.png")));
    const int lastShown = pane->GetVisibleEnd() - 1;
    ASSERT_GT(lastShown, 40);
    EXPECT_GT(barPixels(replay, 5, 25), 100);
    EXPECT_EQ(barPixels(replay, 5, 25), barPixels(normal, 5, 25));
    EXPECT_GT(barPixels(normal, 32, lastShown), 100);
    EXPECT_LT(barPixels(replay, 32, lastShown), barPixels(normal, 32, lastShown) / 10);
    pane->StopReplay();
}

TEST_F(TechKLineMouseTest, AChangedFormulaRebindsThePane) {
    AddMa();
    KLinePage page(652, 400, {{"KLINE", 250}, {"MA", 0}}, 6);
    page.SetBars(GoldBars(300));
    CDrawTechKLine* pane = page.Pane(1);
    CTechAnalysisObj* ma = pane->GetAnalysisObj();
    ASSERT_EQ(ma->GetLineCount(), 3);
    const int repaints = page.View().repaints;
    // The formula now has one line: the pane rebinds and computes it.
    CExpression* changed = AddFormula("MA", "MAN1:MA(CLOSE,N1);", 1, 8, {{"N1", 5}});
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(pane->OnSyncCursor(0, 0, changed), 1);
    EXPECT_EQ(ma->GetLineCount(), 1);
    EXPECT_GT(page.View().repaints, repaints);
    const std::vector<StockDay>& bars = page.Bars();
    double sum = 0;
    for (int i = 295; i < 300; ++i) sum += bars[size_t(i)].close;
    EXPECT_NEAR(ma->GetLine(0)->cells[299].value(), sum / 5 / kGoldUnit, 1e-6);
    // Another indicator's formula is not bound to this pane.
    AddMacd();
    CExpression* macd = AddFormula("MACD", "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);", 1, 0, {});
    EXPECT_EQ(pane->OnSyncCursor(0, 0, macd), 0);
    EXPECT_EQ(ma->GetLineCount(), 1);
    // The formula library's update message recomputes without rebinding (so any formula does).
    const unsigned update = ui::RegisterWindowMessage("Compile Update Data");
    AddFormula("MA", "MAN1:MA(CLOSE,N1);MAN2:MA(CLOSE,N2);", 1, 8, {{"N1", 5}, {"N2", 10}});
    EXPECT_EQ(pane->OnSyncCursor(0, update, macd), 1);
    EXPECT_EQ(ma->GetLineCount(), 2);
    // Without a formula the caption takes the inverse of the background.
    EXPECT_EQ(pane->OnSyncCursor(0, 0, nullptr), 0);
    EXPECT_EQ(ma->GetCaption().colour.colour, InverseBackgroundColour());
}

}  // namespace
}  // namespace figures_test
