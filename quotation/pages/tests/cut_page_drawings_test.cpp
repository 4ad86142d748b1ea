// A user's drawing on a K-line page as the user works it: pressed on its handle and dragged, the
// drawing follows the mouse, and what the user let go (or deleted) is what the instrument's page
// shows when it is opened again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "base/file.h"
#include "base/path.h"
#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "figures/figure_drawings.h"
#include "figures/tech_kline.h"
#include "frame/child_frame.h"
#include "gold_market.h"
#include "pages/cut_page.h"
#include "pages/page_chart_opening.h"
#include "pages/page_chart_region.h"
#include "pages/page_template.h"
#include "program_pages_fixture.h"
#include "regions/bar_history.h"
#include "regions/tech_analysis.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/test_driver.h"

namespace {

// More than the bars' spacing on a page of 40 bars, less than the drag.
constexpr int kBarStep = 8;

struct PlainLine : CDrawLine {
    using CDrawLine::CDrawLine;
    bool GetSegment(LineSegment*, int) const override { return false; }
    void DrawShape(ui::DC*) override {}
};
std::unique_ptr<CDrawLine> MakePlainLine(int, const ui::Rect& rect, DrawLineFigure* figure) {
    return std::make_unique<PlainLine>(rect, figure);
}

template <typename T>
void Put(std::vector<uint8_t>* bytes, size_t at, T value) {
    std::memcpy(bytes->data() + at, &value, sizeof value);
}

class CutPageDrawingsTest : public pagestest::ProgramPagesTest {
  protected:
    void SetUp() override {
        ProgramPagesTest::SetUp();
        pagestest::RegisterFindableGoldMarket();
        SetDrawLineMaker(&MakePlainLine);
        const CodeInfo code(0x6101, "AU9999");
        gold_ = FindStock(&code, false);
    }
    void TearDown() override {
        SetDrawLineMaker(nullptr);
        base::File::Remove(base::ProgramFolder() + "SaveDrawInfo\\AU9999_.dawline");
        ProgramPagesTest::TearDown();
        FreeAllBourses();
    }
    // The chart cell of the instrument's page with its K-line and the day bars of a load.
    CViewCutPage* OpenKLine() {
        frame_ = pages_.OpenStockFrame(gold_);
        if (!frame_ || !pages_.ShowStock(frame_, gold_, 0, {})) return nullptr;
        CViewCutPage* cell = FindChartCell(*dynamic_cast<CChildFrame*>(frame_)->GetPagePane());
        if (!cell || !KLine(*cell)) return nullptr;
        std::vector<uint8_t> answer(kHistoryHeadSize + 40 * kWireBarSize);
        Put<uint16_t>(&answer, 0, kHistoryAnswerType);
        answer[2] = uint8_t(NextRequestSequence(0));
        Put<uint32_t>(&answer, 4, KLine(*cell)->GetRequesterKey());
        std::memcpy(answer.data() + 8, &gold_->codeInfo, sizeof(CodeInfo));
        Put<int32_t>(&answer, 16, 40);
        for (int i = 0; i < 40; ++i) {
            const size_t at = kHistoryHeadSize + size_t(i) * kWireBarSize;
            const int32_t open = 30000 + 10 * i;
            Put<uint32_t>(&answer, at, uint32_t(20261101 + i % 28 + (i / 28) * 100));
            Put<int32_t>(&answer, at + 4, open);
            Put<int32_t>(&answer, at + 8, open + 80);
            Put<int32_t>(&answer, at + 12, open - 50);
            Put<int32_t>(&answer, at + 16, open + 30);
            Put<uint32_t>(&answer, at + 24, 1000);
        }
        const CommData data{answer.data(), int32_t(answer.size()), false};
        KLine(*cell)->OnCommData(&data, GetChartRegion(*cell)->View());
        ui::test::PumpUntilIdle(100);
        return cell;
    }
    static CCutTechAnalysis* KLine(CViewCutPage& cell) {
        PageChartRegion* chart = GetChartRegion(cell);
        return chart ? dynamic_cast<CCutTechAnalysis*>(chart->Region()) : nullptr;
    }
    static CDrawTechKLine* Main(CViewCutPage& cell) { return KLine(cell)->FindFigure(kMainPaneId); }

    StockUserInfo* gold_ = nullptr;
    ui::Window* frame_ = nullptr;
    PagesStockPageHost pages_;
};

TEST_F(CutPageDrawingsTest, ADrawingDraggedByItsHandleComesBackWithThePage) {
    ASSERT_NE(gold_, nullptr);
    CViewCutPage* cell = OpenKLine();
    ASSERT_NE(cell, nullptr);
    CDrawTechKLine* main = Main(*cell);
    CQXView* view = GetChartRegion(*cell)->View();
    ASSERT_TRUE(main->GetDrawLines().empty());
    const ui::Point at = main->GetPlotRect().CenterPoint();
    view->SetDrawToolWord(30097);
    main->HitTest(at.x - 100, at.y - 60, view, 1);
    view->SetDrawToolWord(0);
    ASSERT_EQ(main->GetDrawLines().size(), 1u);
    const ui::Rect drawn = main->GetDrawLines()[0]->rect;

    // The end handle pressed, dragged and let go: the line ends where the mouse did (its ends
    // sit on the bars, so within a bar's step of the points).
    const ui::Point handle = main->GetDrawLines()[0]->GetHandle(2);
    const ui::Point target(handle.x + 40, handle.y + 25);
    ui::test::MouseMove(cell->m_hWnd, handle);
    ui::test::MouseDown(cell->m_hWnd, handle);
    ui::test::MouseMove(cell->m_hWnd, ui::Point(handle.x + 20, handle.y + 10));
    ui::test::MouseMove(cell->m_hWnd, target);
    ui::test::MouseUp(cell->m_hWnd, target);
    ui::test::PumpUntilIdle(100);
    ASSERT_EQ(main->GetDrawLines().size(), 1u);
    const CDrawLine& moved = *main->GetDrawLines()[0];
    const auto near = [](ui::Point a, ui::Point b) {
        return std::abs(a.x - b.x) <= kBarStep && std::abs(a.y - b.y) <= kBarStep;
    };
    EXPECT_TRUE(near(moved.rect.TopLeft(), drawn.TopLeft()));
    EXPECT_TRUE(near(moved.GetHandle(2), target));
    EXPECT_FALSE(near(moved.GetHandle(2), handle));
    const LineDataPoint end = moved.points[1];

    // The page closed and opened again: its first bars bring the drawing as it was let go.
    frame_->DestroyWindow();
    ui::test::PumpUntilIdle(100);
    cell = OpenKLine();
    ASSERT_NE(cell, nullptr);
    main = Main(*cell);
    ASSERT_EQ(main->GetDrawLines().size(), 1u);
    EXPECT_DOUBLE_EQ(main->GetDrawLines()[0]->points[1].position, end.position);
    EXPECT_DOUBLE_EQ(main->GetDrawLines()[0]->points[1].value, end.value);

    // Pressed on and deleted with its key: the page opened again has no drawing. (The page
    // opened again takes the mouse as messages to its window.)
    const ui::Point start = main->GetDrawLines()[0]->GetHandle(1);
    const ui::LPARAM pressed = ui::MAKELPARAM(uint16_t(start.x), uint16_t(start.y));
    cell->SendMessage(ui::WM_MOUSEMOVE, 0, pressed);
    cell->SendMessage(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, pressed);
    cell->SendMessage(ui::WM_LBUTTONUP, 0, pressed);
    cell->HandleKeyDown(ui::VK_DELETE);
    EXPECT_TRUE(main->GetDrawLines().empty());
    frame_->DestroyWindow();
    ui::test::PumpUntilIdle(100);
    cell = OpenKLine();
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(Main(*cell)->GetDrawLines().empty());
}

// The page's drawing tool draws one drawing on the K-line: pressed, dragged to its end and let go,
// the drawing is the instrument's.
TEST_F(CutPageDrawingsTest, ADrawingToolDrawsOneDrawingOnTheChart) {
    ASSERT_NE(gold_, nullptr);
    CViewCutPage* cell = OpenKLine();
    ASSERT_NE(cell, nullptr);
    CDrawTechKLine* main = Main(*cell);
    const ui::Point from = main->GetPlotRect().CenterPoint();
    const ui::Point to(from.x + 60, from.y + 40);
    const auto mouse = [&](ui::UINT message, ui::WPARAM keys, ui::Point p) {
        cell->SendMessage(message, keys, ui::MAKELPARAM(uint16_t(p.x), uint16_t(p.y)));
    };
    cell->SendMessage(ui::WM_COMMAND, 30097, 0);  // 线段
    mouse(ui::WM_MOUSEMOVE, 0, from);
    mouse(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, from);
    mouse(ui::WM_MOUSEMOVE, ui::MK_LBUTTON, to);
    mouse(ui::WM_LBUTTONUP, 0, to);
    ASSERT_EQ(main->GetDrawLines().size(), 1u);
    const CDrawLine& drawn = *main->GetDrawLines()[0];
    EXPECT_LE(std::abs(drawn.GetHandle(2).x - to.x), kBarStep);
    EXPECT_LE(std::abs(drawn.GetHandle(2).y - to.y), kBarStep);
    // The tool is spent: the next press draws nothing.
    EXPECT_EQ(GetChartRegion(*cell)->View()->GetDrawToolWord(), 0u);
    const ui::Point elsewhere(from.x - 150, from.y + 60);
    mouse(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, elsewhere);
    mouse(ui::WM_LBUTTONUP, 0, elsewhere);
    EXPECT_EQ(main->GetDrawLines().size(), 1u);

    frame_->DestroyWindow();
    ui::test::PumpUntilIdle(100);
    cell = OpenKLine();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(Main(*cell)->GetDrawLines().size(), 1u);
}

}  // namespace
