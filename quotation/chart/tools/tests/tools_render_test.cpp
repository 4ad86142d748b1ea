// Pictures of every drawing tool on a K-line chart's dark background at two zoom levels, and of
// the two Gann tools, for the eye; with checks that each tool put its pen on the chart.
#include <gtest/gtest.h>

#include "figures/figure_drawings.h"
#include "kline_page.h"
#include "tools/gann_tools.h"
#include "tools/text_tool.h"
#include "tools_test_env.h"
#include "ui/test_driver.h"

namespace tools_test {
namespace {

using namespace chart_tools;

constexpr ui::COLORREF kPens[] = {ui::RGB(255, 80, 80), ui::RGB(80, 200, 255), ui::RGB(255, 220, 0),
                                  ui::RGB(120, 255, 120), ui::RGB(255, 120, 255)};

class ToolsRenderTest : public ToolsTest {
  protected:
    void SetUp() override {
        ToolsTest::SetUp();
        InstallDrawingTools();
    }
    void TearDown() override {
        SetDrawLineMaker(nullptr);
        ToolsTest::TearDown();
    }
};

// Draws the tools of `commands` on a K-line page in a grid of cells and saves it at two zooms.
void RenderTools(const std::vector<int>& commands, const std::string& name) {
    // Drawn over the bars of the closer zoom, which the wider one shows too.
    figures_test::KLinePage page(900, 520, {{"KLINE", 0}}, 8);
    page.SetBars(figures_test::GoldBars(300));
    {
        figures_test::MemoryCanvas canvas(900, 520);
        page.Draw(canvas.dc());
    }
    CDrawTechKLine* main = page.Pane(0);
    const ui::Rect plot = main->GetPlotRect();
    figures_test::TestView& view = page.View();
    const int columns = 4;
    const int cellW = plot.Width() / columns, cellH = plot.Height() / 2;
    for (size_t i = 0; i < commands.size(); ++i) {
        const int cx = plot.left + int(i % columns) * cellW + 30;
        const int cy = plot.top + int(i / columns) * cellH + 40;
        view.SetDrawToolWord(uint32_t(commands[i]));
        ASSERT_EQ(main->HitTest(cx, cy, &view, 1), kHitDrawing) << commands[i];
        view.SetDrawToolWord(0);
        main->MoveHandleTo(kHitDrawing, cx + cellW - 70, cy + cellH - 90, &view);
        CDrawLine* line = main->GetCurrentDrawLine();
        line->colour = kPens[i % std::size(kPens)];
        if (auto* text = dynamic_cast<CDrawLText*>(line)) text->SetText("黄金 突破 450");
    }
    for (int zoom : {8, 4}) {
        page.SetZoomLevel(zoom);
        figures_test::MemoryCanvas canvas(900, 520);
        page.Draw(canvas.dc());
        const std::string file = name + "_zoom" + std::to_string(zoom) + ".png";
        ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), ToolsTest::PicturePath(file)));
        // Every pen shows on the chart.
        for (size_t i = 0; i < commands.size() && i < std::size(kPens); ++i)
            EXPECT_GT(canvas.Count(plot, kPens[i]), 0) << file << " pen " << i;
    }
}

TEST_F(ToolsRenderTest, LinesRectanglesArrowsAndText) {
    RenderTools({30097, 30098, 30108, 30112, 30113, 30111, 30109, 30110}, "tools_simple");
}

TEST_F(ToolsRenderTest, RatioLinesAndFans) {
    RenderTools({30106, 30107, 30102, 30101, 30100, 30096, 30095, 30099}, "tools_ratios");
}

TEST_F(ToolsRenderTest, RegressionTools) {
    RenderTools({30103, 30104, 30105}, "tools_regression");
}

TEST_F(ToolsRenderTest, GannSquareAndHexagon) {
    CDrawGannSquare square;
    square.startPrice = 452.35f;
    square.decimals = 2;
    figures_test::MemoryCanvas canvas(720, 560);
    square.Draw(canvas.dc(), ui::Rect(0, 0, 720, 560));
    square.SelectAt(1, 500, 400);
    square.Draw(canvas.dc(), ui::Rect(0, 0, 720, 560));
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), ToolsTest::PicturePath("gann_square.png")));
    EXPECT_GT(canvas.Count(ui::Rect(0, 20, 720, 560), ui::RGB(200, 0, 0)), 100);

    CDrawGannHexagon hexagon;
    hexagon.startPrice = 45.2f;
    hexagon.startDate = 20260621;
    figures_test::MemoryCanvas hex(720, 560);
    hexagon.Draw(hex.dc(), ui::Rect(0, 0, 720, 560));
    ASSERT_TRUE(ui::test::SavePng(hex.Picture(), ToolsTest::PicturePath("gann_hexagon.png")));
    EXPECT_GT(hex.Count(ui::Rect(0, 20, 720, 560), ui::RGB(255, 255, 0)), 50);
}

}  // namespace
}  // namespace tools_test
