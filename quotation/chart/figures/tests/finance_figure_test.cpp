// The finance bar figure: display units, value and date texts, tips and its picture.
#include "figures/finance_figure.h"

#include <gtest/gtest.h>

#include <cstring>

#include "figures_test_env.h"

namespace figures_test {
namespace {

// A data row: the date, then float columns.
struct Row {
    int32_t date;
    float values[2];
};

class FinanceFigureTest : public FiguresTest {};

TEST_F(FinanceFigureTest, UnitsTextsAndTips) {
    CQXGraphicFinanceFigure figure(0);
    FinanceUnitDescriptor unit;
    unit.unit = 1000;
    std::strcpy(unit.name, "千元");
    figure.SetUnitDescriptor(&unit);
    figure.SetDataColumn(0);
    const Row rows[] = {{20231231, {250000, 1}}, {20240630, {180000, 1}}, {20241231, {0, 1}},
                        {20250630, {-40000, 1}}};
    figure.SetItems({&rows[0], &rows[1], &rows[2], &rows[3], nullptr, &rows[0]});
    EXPECT_EQ(figure.ItemCount(), 4);  // up to the first missing row
    figure.SetTitle("净利润");
    // The smallest non-zero magnitude 40000 lies between 1000 and 100000.
    EXPECT_EQ(figure.GetTitle(), "净利润(百万元)");
    EXPECT_EQ(CQXGraphicFinanceFigure::ValueText(0, 2, 1000), "__");
    EXPECT_EQ(CQXGraphicFinanceFigure::ValueText(-40000, 2, 1000), "-40.00");
    EXPECT_EQ(CQXGraphicFinanceFigure::ValueText(500, 2, 1000), "0.50000");
    EXPECT_EQ(CQXGraphicFinanceFigure::DateText(20231231), "2023");
    EXPECT_EQ(CQXGraphicFinanceFigure::DateText(20240630), "20240630");

    TestView view;
    figure.SetOwnerView(&view);
    int data = 1;
    figure.SetDataObject(&data);
    figure.MoveRect(ui::Rect(10, 10, 410, 210), nullptr);
    MemoryCanvas canvas(420, 220);
    figure.Draw(canvas.dc(), ui::Rect());
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("finance_figure.png")));
    std::string tip;
    EXPECT_EQ(figure.GetItemTipText(&tip, ui::Point(5, 5)), 0);
    EXPECT_TRUE(tip.empty());
    EXPECT_EQ(figure.GetItemTipText(&tip, ui::Point(20, 14)), 1);  // on the title bar
    EXPECT_EQ(tip, "净利润(百万元)");
    EXPECT_EQ(figure.GetItemTipText(&tip, ui::Point(30, 150)), 1);
    EXPECT_EQ(tip.find("净利润  日期：20231231"), 0u);
    // A zero value draws no bar: its column shows no bar colour at all.
    const ui::COLORREF bg = GetPublicData()->GetColor(kColorBackground);
    EXPECT_GT(canvas.Count(ui::Rect(12, 40, 108, 180), bg), 0);
    int barPixels = 0, zeroPixels = 0;
    for (int y = 30; y < 200; ++y) {
        for (int x = 12; x < 108; ++x) barPixels += canvas.dc()->GetPixel(x, y) != bg;
        for (int x = 212; x < 308; ++x) zeroPixels += canvas.dc()->GetPixel(x, y) != bg;
    }
    EXPECT_GT(barPixels, zeroPixels + 500);
}

}  // namespace
}  // namespace figures_test
