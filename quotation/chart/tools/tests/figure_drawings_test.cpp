// The tools on a K-line figure as the user works them: drawn with the mouse from a drawing
// command, picked, dragged by handles, copied and deleted, stored in the instrument's drawing
// file and read back identical; files with tools this program lacks or damaged files.
#include <gtest/gtest.h>

#include "base/archive.h"
#include "base/file.h"
#include "base/path.h"
#include "figures/figure_drawings.h"
#include "kline_page.h"
#include "tools/regression_tools.h"
#include "tools/text_tool.h"
#include "tools_test_env.h"
#include "ui/keys.h"

namespace tools_test {
namespace {

using namespace chart_tools;
using figures_test::KLinePage;

constexpr int kAllTools[] = {30095, 30096, 30097, 30098, 30099, 30100, 30101, 30102, 30103, 30104,
                             30105, 30106, 30107, 30108, 30109, 30110, 30111, 30112, 30113};

std::string Record(CQXMinuteFigure* figure) {
    std::string bytes;
    base::Archive ar(&bytes);
    figure->Serialize(ar);
    ar.Close();
    return bytes;
}

class FigureDrawingsTest : public ToolsTest {
  protected:
    void SetUp() override {
        ToolsTest::SetUp();
        InstallDrawingTools();
        page_ = std::make_unique<KLinePage>(800, 500, std::vector<figures_test::PaneDesc>{{"KLINE", 0}});
        page_->SetBars(figures_test::GoldBars(120));
        MemoryCanvas canvas(800, 500);
        page_->Draw(canvas.dc());
        instrument_.codeInfo = CodeInfo(0x6101, "AU9999");
    }
    void TearDown() override {
        SetDrawLineMaker(nullptr);
        page_.reset();
        ToolsTest::TearDown();
    }
    CDrawTechKLine* Main() { return page_->Pane(0); }
    // Draws a tool from (x, y) to (x2, y2) as a press and a drag with its command chosen.
    CDrawLine* DrawTool(int command, ui::Point from, ui::Point to) {
        figures_test::TestView& view = page_->View();
        view.SetDrawToolWord(uint32_t(command));
        const int hit = Main()->HitTest(from.x, from.y, &view, 1);
        view.SetDrawToolWord(0);
        if (hit != kHitDrawing) return nullptr;
        Main()->MoveHandleTo(kHitDrawing, to.x, to.y, &view);
        return Main()->GetCurrentDrawLine();
    }
    std::string DrawFile() const {
        return base::ProgramFolder() + "SaveDrawInfo\\AU9999_.dawline";
    }
    std::unique_ptr<KLinePage> page_;
    StockUserInfo instrument_;
};

TEST_F(FigureDrawingsTest, ATrendLineDrawnWithTheMouseFollowsItsHandles) {
    const ui::Rect plot = Main()->GetPlotRect();
    const ui::Point a(plot.left + 100, plot.top + 80), b(plot.left + 300, plot.top + 200);
    CDrawLine* line = DrawTool(30097, a, b);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(std::string(line->toolText), "线段");
    EXPECT_EQ(Main()->GetDrawLines().size(), 1u);
    // Anchored to bars and values: redrawn, the handle stays within a bar of the mouse.
    MemoryCanvas canvas(800, 500);
    page_->Draw(canvas.dc());
    EXPECT_NEAR(line->rect.right, b.x, 8);
    EXPECT_NEAR(line->rect.bottom, b.y, 2);

    // Picked again by its handle 1 and dragged.
    figures_test::TestView& view = page_->View();
    ASSERT_EQ(Main()->HitTest(line->rect.left, line->rect.top, &view, 1), kHitDrawing);
    Main()->MoveHandleTo(kHitDrawing, a.x - 50, a.y + 40, &view);
    EXPECT_EQ(line->rect.left, a.x - 50);
    EXPECT_EQ(Main()->GetHandleCursor(kHitDrawing), ui::IDC_SIZENWSE);

    // Copied 10 pixels right and down as the current drawing, then deleted.
    ASSERT_EQ(Main()->DoLineCommand(&view, 1, 0), 1);
    ASSERT_EQ(Main()->GetDrawLines().size(), 2u);
    CDrawLine* copy = Main()->GetCurrentDrawLine();
    EXPECT_NE(copy, line);
    EXPECT_EQ(copy->rect.left, line->rect.left + 10);
    EXPECT_EQ(copy->rect.top, line->rect.top + 10);
    Main()->OnViewKeyDown(ui::VK_DELETE, 0, 0, &view);
    EXPECT_EQ(Main()->GetDrawLines().size(), 1u);
}

TEST_F(FigureDrawingsTest, EveryToolComesBackIdenticalFromTheDrawingFile) {
    const ui::Rect plot = Main()->GetPlotRect();
    int n = 0;
    for (int command : kAllTools) {
        const ui::Point from(plot.left + 40 + 25 * n, plot.top + 60 + 7 * n);
        CDrawLine* line = DrawTool(command, from, ui::Point(from.x + 120, from.y + 90));
        ASSERT_NE(line, nullptr) << command;
        ++n;
    }
    MemoryCanvas canvas(800, 500);
    page_->Draw(canvas.dc());
    const std::string before = Record(Main());
    ASSERT_EQ(Main()->SaveDrawLines(&instrument_, 1), 1);
    Main()->ClearDrawLines();
    ASSERT_EQ(Main()->SaveDrawLines(&instrument_, 0), 1);
    ASSERT_EQ(Main()->GetDrawLines().size(), std::size(kAllTools));
    for (size_t i = 0; i < std::size(kAllTools); ++i)
        EXPECT_EQ(Main()->GetDrawLines()[i]->toolCommand, kAllTools[i]);
    EXPECT_EQ(Record(Main()), before);
}

TEST_F(FigureDrawingsTest, AFileWithAToolThisProgramLacksStaysAsItIs) {
    const ui::Rect plot = Main()->GetPlotRect();
    DrawTool(30097, ui::Point(plot.left + 50, plot.top + 50), ui::Point(plot.left + 150, plot.top + 90));
    DrawTool(30108, ui::Point(plot.left + 200, plot.top + 50), ui::Point(plot.left + 250, plot.top + 90));
    std::string bytes = Record(Main());
    // The second record names a tool command no tool has.
    const size_t second = 4 + 4 + (bytes.size() - 4 - 8) / 2;
    const int32_t unknown = 30150;
    std::memcpy(bytes.data() + second, &unknown, 4);
    ASSERT_TRUE(base::MakeFolder(base::ProgramFolder() + "SaveDrawInfo\\"));
    ASSERT_TRUE(base::AtomicReplaceFile(DrawFile(), bytes));

    EXPECT_EQ(Main()->SaveDrawLines(&instrument_, 0), 0);
    ASSERT_EQ(Main()->GetDrawLines().size(), 1u);
    EXPECT_EQ(Main()->GetDrawLines()[0]->toolCommand, 30097);
    // Neither deleted nor written over by the next store.
    EXPECT_EQ(Main()->SaveDrawLines(&instrument_, 1), 0);
    std::string kept;
    ASSERT_TRUE(base::ReadWholeFile(DrawFile(), &kept));
    EXPECT_EQ(kept, bytes);

    // A file cut short is damaged: what was read is shown and the file goes.
    ASSERT_TRUE(base::AtomicReplaceFile(DrawFile(), Record(Main()).substr(0, 60)));
    EXPECT_EQ(Main()->SaveDrawLines(&instrument_, 0), 0);
    EXPECT_TRUE(Main()->GetDrawLines().empty());
    EXPECT_FALSE(base::File::Exists(DrawFile()));
    // A count larger than the bytes left never allocates.
    std::string huge(8, '\0');
    const int32_t count = 0x7FFFFFFF;
    std::memcpy(huge.data(), &count, 4);
    ASSERT_TRUE(base::AtomicReplaceFile(DrawFile(), huge));
    EXPECT_EQ(Main()->SaveDrawLines(&instrument_, 0), 0);
}

TEST_F(FigureDrawingsTest, RegressionLinesFitTheClosesBetweenTheirAnchors) {
    std::vector<StockDay> bars = figures_test::GoldBars(40);
    const int closes[] = {10, 12, 14, 16, 18};
    for (int i = 0; i < 5; ++i) bars[size_t(i)].close = closes[i];
    const int strip[] = {10, 20, 10}, highs[] = {12, 23, 11}, lows[] = {9, 18, 8};
    for (int i = 0; i < 3; ++i) {
        bars[size_t(5 + i)].close = strip[i];
        bars[size_t(5 + i)].high = highs[i];
        bars[size_t(5 + i)].low = lows[i];
    }
    page_->SetBars(bars);
    auto line = std::make_unique<CDrawLRecursiveLine>(ui::Rect(), Main());
    line->points[0] = {0, 500};
    line->points[1] = {4, 700};
    line->RecalcFit();
    EXPECT_DOUBLE_EQ(line->points[0].value, 10);
    EXPECT_DOUBLE_EQ(line->points[1].value, 18);

    auto band = std::make_unique<CDrawLRecursiveStrip>(ui::Rect(), Main());
    band->points[0] = {5, 0};
    band->points[1] = {7, 0};
    band->RecalcFit();
    EXPECT_NEAR(band->fitted.a.value, 13.333, 0.001);
    EXPECT_NEAR(band->fitted.b.value, 13.333, 0.001);
    EXPECT_NEAR(band->above, 9.667, 0.001);
    EXPECT_NEAR(band->below, 5.333, 0.001);
    EXPECT_NEAR(band->upper.a.value, 23.0, 0.001);
    EXPECT_NEAR(band->points[1].value, 8.0, 0.001);

    // Anchor 2 onto anchor 1's bar: nothing fits and x2 = x1.
    band->points[1].position = 5;
    band->points[0].value = 77;
    band->RecalcFit();
    EXPECT_EQ(band->points[1].position, 5);
    EXPECT_EQ(band->points[0].value, 77);
}

TEST_F(FigureDrawingsTest, TextTakesItsEditedTextAndKeepsItsSpaces) {
    const ui::Rect plot = Main()->GetPlotRect();
    auto* text = dynamic_cast<CDrawLText*>(
        DrawTool(30111, ui::Point(plot.left + 50, plot.top + 50), ui::Point(plot.left + 60, plot.top + 60)));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetText(), CDrawLText::kPlaceholder);
    text->CommitEdit("");
    EXPECT_STREQ(text->GetText(), CDrawLText::kPlaceholder);
    text->CommitEdit("  gold  ");
    EXPECT_STREQ(text->GetText(), "  gold  ");
    text->CommitEdit(std::string(300, 'x'));
    EXPECT_EQ(std::string(text->GetText()), std::string(255, 'x'));
    // Arrow keys move it by the step; keys that never open the edit do nothing else.
    const ui::Rect box = text->rect;
    EXPECT_EQ(text->OnViewKeyDown(ui::VK_RIGHT, false, nullptr), 0);
    FigureRepaintSide side(text);
    EXPECT_EQ(text->OnViewKeyDown(ui::VK_RIGHT, false, &side), 1);
    EXPECT_EQ(text->rect.left, box.left + 4);
    EXPECT_EQ(text->OnViewKeyDown(ui::VK_HOME, false, &side), 1);
    EXPECT_EQ(text->GetEdit(), nullptr);
}

}  // namespace
}  // namespace tools_test
