// The fixture of the drawing-tool tests: a fresh program folder (with its settings file) per
// test over the display settings, and a figure that maps data points one to one onto pixels.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/file.h"
#include "base/path.h"
#include "chart/user_line_base.h"
#include "chart/window_styles.h"
#include "figures_test_env.h"
#include "tools/drawing_tools.h"
#include "ui/keys.h"

namespace tools_test {

using figures_test::MemoryCanvas;

// Bar position x is pixel x, value y is pixel y; the plot is 400 by 300.
class PixelFigure : public DrawLineFigure {
  public:
    LineDataPoint ScreenToDataPoint(ui::Point p) override { return {double(p.x), double(p.y)}; }
    ui::Point DataPointToScreen(const LineDataPoint& d) override {
        return ui::Point(int(d.position), int(d.value));
    }
    void GetValueRange(double* high, double* low) const override {
        *high = 300;
        *low = 0;
    }
    ui::Rect GetPlotRect() const override { return plot; }
    ui::Rect GetAxisRect() const override { return plot; }
    bool IsCurrentDrawing(const CDrawLine* line) const override { return line == current; }
    void Repaint(const ui::Rect&) override { ++repaints; }
    ui::Rect plot{0, 0, 400, 300};
    const CDrawLine* current = nullptr;
    int repaints = 0;
};

class CountingSide : public DrawLineView {
  public:
    void Repaint(const ui::Rect&) override { ++repaints; }
    int repaints = 0;
};

class ToolsTest : public figures_test::FiguresTest {
  public:
    static std::string PicturePath(const std::string& name) { return OutPath(name); }

  protected:
    void SetUp() override {
        FiguresTest::SetUp();
        // The settings file exists, so that the tools' pens can be written to it.
        base::AtomicReplaceFile(GetPrivateProfilePath(), "");
    }
    template <typename T = CDrawLine>
    std::unique_ptr<T> Make(int command, const ui::Rect& box) {
        std::unique_ptr<CDrawLine> line = chart_tools::MakeDrawLine(command, box, &figure_);
        line->toolCommand = command;
        return std::unique_ptr<T>(dynamic_cast<T*>(line.release()));
    }
    PixelFigure figure_;
    CountingSide side_;
};

}  // namespace tools_test
