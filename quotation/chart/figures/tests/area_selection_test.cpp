// The rubber-band area selection: its outlines leave the picture as it was, and the hooks get
// the request codes the panes expect.
#include <gtest/gtest.h>

#include "figures/minute_figure.h"
#include "figures_test_env.h"
#include "ui/keys.h"

namespace figures_test {
namespace {

class RecordingFigure : public CQXMinuteFigure {
  public:
    RecordingFigure() : CQXMinuteFigure(ui::Rect(0, 0, 300, 200), ui::Rect()) {}
    int RequestZoom(int x1, int, int x2, int, const uint8_t* code) override {
        zooms.push_back({x1, x2, code ? *code : -1});
        return 1;
    }
    int DragScroll(int, int, int, int, int, const uint8_t* code) override {
        scrolls.push_back(code ? *code : -1);
        return 1;
    }
    struct Zoom {
        int x1, x2, code;
    };
    std::vector<Zoom> zooms;
    std::vector<int> scrolls;
};

class AreaSelectionTest : public FiguresTest {};

TEST_F(AreaSelectionTest, OutlinesLeaveThePictureAsItWas) {
    MemoryCanvas canvas(300, 200);
    canvas.dc()->FillSolidRect(ui::Rect(40, 40, 120, 90), 0x3050A0);
    const ui::test::Image before = canvas.Picture();
    RecordingFigure f;
    TestView view;
    f.SetView(&view);
    ASSERT_EQ(f.BeginSelection(1, 20, 30, nullptr), 1);
    for (int x : {60, 90, 140, 180}) f.SelectionMouseMove(x, x / 2 + 40, ui::MK_LBUTTON, canvas.dc());
    EXPECT_NE(canvas.Picture().pixels, before.pixels);  // an outline shows while dragging
    EXPECT_EQ(f.EndSelection(canvas.dc(), false), 0);  // a left drag's zoom is not counted
    EXPECT_EQ(canvas.Picture().pixels, before.pixels);
    ASSERT_EQ(f.zooms.size(), 1u);
    EXPECT_EQ(f.zooms[0].x1, 20);
    EXPECT_EQ(f.zooms[0].x2, 180);
    EXPECT_EQ(f.zooms[0].code, -1);
}

TEST_F(AreaSelectionTest, RightDragsAndEscape) {
    MemoryCanvas canvas(300, 200);
    TestView view;
    {
        RecordingFigure f;
        f.SetView(&view);
        // A right-button range selection ends with request code 13.
        f.BeginSelection(2, 50, 50, nullptr);
        f.SelectionMouseMove(120, 80, ui::MK_RBUTTON, canvas.dc());
        EXPECT_EQ(f.EndSelection(canvas.dc(), false), 4);
        ASSERT_EQ(f.zooms.size(), 1u);
        EXPECT_EQ(f.zooms[0].code, 13);
    }
    {
        // A right drag that never moves calls no hook and answers 0.
        RecordingFigure f;
        f.SetView(&view);
        f.BeginSelection(2, 50, 50, nullptr);
        EXPECT_EQ(f.EndSelection(canvas.dc(), false), 0);
        EXPECT_TRUE(f.zooms.empty());
        EXPECT_TRUE(f.scrolls.empty());
    }
    {
        // Escape after a purely horizontal drag: no zoom; after one that also moved vertically
        // the zoom still comes with the last position.
        RecordingFigure f;
        f.SetView(&view);
        f.BeginSelection(1, 50, 50, nullptr);
        f.SelectionMouseMove(120, 50, ui::MK_LBUTTON, canvas.dc());
        f.EndSelection(canvas.dc(), true);
        EXPECT_TRUE(f.zooms.empty());
        f.BeginSelection(1, 50, 50, nullptr);
        f.SelectionMouseMove(120, 70, ui::MK_LBUTTON, canvas.dc());
        f.EndSelection(canvas.dc(), true);
        ASSERT_EQ(f.zooms.size(), 1u);
        EXPECT_EQ(f.zooms[0].x2, 120);
    }
    {
        // Drags along the strip below the plot scroll with the caller's code at every move.
        RecordingFigure f;
        f.SetView(&view);
        const uint8_t strip = 17;
        f.BeginSelection(1, 50, 190, &strip);
        f.SelectionMouseMove(60, 190, ui::MK_LBUTTON, canvas.dc());
        f.SelectionMouseMove(75, 190, ui::MK_LBUTTON, canvas.dc());
        f.EndSelection(canvas.dc(), false);
        EXPECT_EQ(f.scrolls, (std::vector<int>{17, 17}));
    }
}

}  // namespace
}  // namespace figures_test
