// Single bars and drawing-command cells on a scale: candle pixels, the kinds that keep state
// across bars, and the commands whose geometry could divide by nothing or never end.
#include <gtest/gtest.h>

#include "common/formula_cell.h"
#include "figures/linear_scale.h"
#include "figures_test_env.h"

namespace figures_test {
namespace {

constexpr ui::COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

class PriceBarsTest : public FiguresTest {
  protected:
    void SetUp() override {
        FiguresTest::SetUp();
        scale_.SetStyle(0);
        scale_.SetMargins(Margins{});
        scale_.SetRect(ui::Rect(10, 10, 210, 210));
        scale_.SetRange(0, 0, 200, 200);
        scale_.BeginDraw(canvas_.dc());
    }
    void TearDown() override {
        scale_.EndDraw();
        FiguresTest::TearDown();
    }
    CQXLinear scale_{nullptr};
    MemoryCanvas canvas_{220, 220};
    ui::Pen red_{ui::PS_SOLID, 1, kRed}, green_{ui::PS_SOLID, 1, kGreen};
    ui::Brush redBrush_{kRed}, greenBrush_{kGreen};
};

TEST_F(PriceBarsTest, CandleBodyAndWicks) {
    const ui::Rect body(96, 80, 105, 120);
    scale_.DrawCandle(0, 100, 50, 150, body, red_.handle(), redBrush_.handle(), green_.handle(),
                      greenBrush_.handle());
    // The wick runs from the high to the low row at the bar's x.
    EXPECT_EQ(canvas_.dc()->GetPixel(100, 55), kGreen);
    EXPECT_EQ(canvas_.dc()->GetPixel(100, 145), kGreen);
    EXPECT_EQ(canvas_.dc()->GetPixel(100, 151), GetPublicData()->GetColor(kColorBackground));
    // The body is filled inside its outline.
    EXPECT_EQ(canvas_.Count(ui::Rect(97, 81, 105, 120), kGreen), 8 * 39);
    EXPECT_EQ(canvas_.dc()->GetPixel(96, 100), kGreen);  // outline
}

TEST_F(PriceBarsTest, EquivolumeWithoutVolumeDrawsNothing) {
    BarKindState state;
    state.volumeSum = 0;
    StockDay record;
    record.volume = 0;
    scale_.DrawEquiVolumeBar(&state, record, 1, 100, 50, 150, ui::Rect(96, 80, 105, 120),
                             red_.handle(), green_.handle());
    EXPECT_EQ(canvas_.Count(ui::Rect(0, 0, 220, 220), kRed), 0);
    state.volumeSum = 100;
    record.volume = 10;  // a tenth of the plot's 200 pixels: 20 wide
    scale_.DrawEquiVolumeBar(&state, record, 1, 100, 50, 150, ui::Rect(96, 80, 105, 120),
                             red_.handle(), green_.handle());
    EXPECT_EQ(canvas_.dc()->GetPixel(90, 80), kRed);
    EXPECT_EQ(canvas_.dc()->GetPixel(110, 100), kRed);
}

TEST_F(PriceBarsTest, TowerKeepsItsEndWhenTheBarClosesThere) {
    BarKindState state;
    scale_.DrawTowerBar(&state, 1, ui::Rect(90, 100, 110, 140), red_.handle(), green_.handle());
    EXPECT_EQ(state.towerDirection, 1);
    scale_.DrawTowerBar(&state, 0, ui::Rect(90, 120, 110, 140), red_.handle(), green_.handle());
    EXPECT_EQ(canvas_.Count(ui::Rect(0, 0, 220, 220), kRed), 0);
    EXPECT_EQ(canvas_.Count(ui::Rect(0, 0, 220, 220), kGreen), 0);
    EXPECT_EQ(state.towerTop, 100);
    EXPECT_EQ(state.towerBottom, 140);
}

TEST_F(PriceBarsTest, PointAndFigureOfOnePixelIsALine) {
    scale_.DrawPointFigure(1, 100, 50, 90, ui::Rect(100, 60, 101, 61), red_.handle(), green_.handle());
    EXPECT_EQ(canvas_.Count(ui::Rect(100, 50, 101, 90), kRed), 40);
}

TEST_F(PriceBarsTest, CompareBars) {
    StockDay a, b;
    a.close = 1000;
    b.close = 1001;
    EXPECT_EQ(CQXLinear::CompareBars(&a, b), 1);
    EXPECT_EQ(CQXLinear::CompareBars(&b, a), -1);
    EXPECT_EQ(CQXLinear::CompareBars(&a, a), 0);
    b.close = 0;
    EXPECT_EQ(CQXLinear::CompareBars(&a, b), 0);
}

TEST_F(PriceBarsTest, DrawLineOfOneColumnIsNotExtended) {
    FormulaCellBuffer command;
    command.kind = 2;
    command.c = 3;  // both ends extended
    const ColorProperty white{1, kWhite, 0, 1, "w"};
    ui::Pen pen(ui::PS_SOLID, 1, kWhite);
    ScopedSelect select(canvas_.dc(), pen.GetSafeHandle());
    EXPECT_EQ(scale_.DrawDrawingCommand(white, {100, 60}, {100, 120}, 0, &command, 3, 4, 100), -1);
    // Only the segment (and its end marks): no pixel on the plot's top or bottom row.
    EXPECT_EQ(canvas_.dc()->GetPixel(100, 90), kWhite);
    EXPECT_EQ(canvas_.Count(ui::Rect(99, 10, 102, 55), kWhite), 0);
    EXPECT_EQ(canvas_.Count(ui::Rect(99, 125, 102, 210), kWhite), 0);
    // A slanted one reaches the left edge.
    command.c = 1;
    scale_.DrawDrawingCommand(white, {60, 100}, {80, 100}, 0, &command, 3, 4, 60);
    EXPECT_EQ(canvas_.dc()->GetPixel(10, 100), kWhite);
}

TEST_F(PriceBarsTest, RayFromOutsideThePlotEnds) {
    FormulaCellBuffer command;
    command.kind = 10;
    command.number = 3.0;  // steep: every end lies below the plot
    const ColorProperty white{1, kWhite, 0, 1, "w"};
    ui::Pen pen(ui::PS_SOLID, 1, kWhite);
    ScopedSelect select(canvas_.dc(), pen.GetSafeHandle());
    // The anchor itself below the plot: the pull-back stops at the anchor's column.
    EXPECT_EQ(scale_.DrawDrawingCommand(white, {50, 400}, {200, 400}, 0, &command, 0, 4, 50), -1);
    // A ray inside ends at or above the bottom, left of the right edge.
    canvas_.dc()->FillSolidRect(ui::Rect(0, 0, 220, 220), 0);
    scale_.DrawDrawingCommand(white, {50, 100}, {210, 100}, 0, &command, 0, 4, 50);
    EXPECT_EQ(canvas_.Count(ui::Rect(0, 211, 220, 220), kWhite), 0);
    EXPECT_EQ(canvas_.dc()->GetPixel(50, 100), kWhite);
}

TEST_F(PriceBarsTest, IconsNeedTheIconListAndAPlaceInThePlot) {
    FormulaCellBuffer command;
    command.kind = 1;
    const ColorProperty white{1, kWhite, 0, 1, "w"};
    EXPECT_EQ(scale_.DrawDrawingCommand(white, {100, 100}, {100, 100}, 0, &command, 0, 4, 100), -1);
    if (!GetPublicData()->imageList) {
        EXPECT_EQ(scale_.DrawDrawingCommand(white, {100, 100}, {100, 100}, 0, &command, 1, 4, 100), -3);
    }
}

TEST_F(PriceBarsTest, ValueLineBreaksAtMissingValues) {
    std::vector<BarSlot> slots;
    for (int i = 0; i < 5; ++i) slots.push_back(BarSlot{float(30 + 40 * i), i});
    const int32_t values[] = {5, 6, kNoValueInt, 7, 8};
    const ColorProperty white{1, kWhite, 0, 1, "w"};
    scale_.DrawValueLine(0, slots.data(), values, 5, 10, 0, white);
    // Segments 5-6 (x 30..70) and 7-8 (x 150..190); nothing across the gap or elsewhere.
    EXPECT_GT(canvas_.Count(ui::Rect(30, 10, 70, 210), kWhite), 0);
    EXPECT_GT(canvas_.Count(ui::Rect(150, 10, 190, 210), kWhite), 0);
    EXPECT_EQ(canvas_.Count(ui::Rect(72, 10, 148, 210), kWhite), 0);
    EXPECT_EQ(canvas_.Count(ui::Rect(192, 10, 220, 220), kWhite), 0);
    EXPECT_EQ(canvas_.Count(ui::Rect(0, 0, 28, 220), kWhite), 0);
}

}  // namespace
}  // namespace figures_test
