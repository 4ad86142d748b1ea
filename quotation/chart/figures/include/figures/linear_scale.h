// The linear scale every figure owns: the drawing toolkit with a linear conversion between
// plot-relative values (pixels right of the plot's left edge, above its bottom edge) and screen
// points, and the loops that draw whole series through it: volume sticks, sticks about a middle
// line, value lines, the day bars of a K-line pane and indicator output lines, with their hit
// tests. Single bars and single drawing-command cells are drawn by the price-bar operations.
#pragma once

#include <vector>

#include <cstdint>
#include <string_view>

#include "chart/figure_interface.h"
#include "common/finance_data.h"
#include "figures/graphics.h"

struct BarSlot;
class CLineProperty;
class StickColumn;

// Chart kinds: the command ids of the chart-kind menu.
enum ChartKind : int {
    kChartCandle = 28724,
    kChartCloseLine = 28725,
    kChartAmerican = 28726,
    kChartTower = 28727,
    kChartEquiVolume = 28728,
    kChartNewPrice = 28730,
    kChartPointFigure = 28731,
};

// What the bar loop keeps for one pass.
struct BarKindState {
    int drawMarks = -1;
    int chartKind = kChartCandle;
    int64_t volumeSum = 0;
    int lastCloseX = -1;
    int lastCloseY = -1;
    int towerDirection = -1;  // -1 none yet, 1 up, 0 down
    int towerTop = 0;
    int towerBottom = 0;
};

// One bar for DrawBarByKind.
struct BarDrawArgs {
    BarKindState* state = nullptr;
    const StockDay* record = nullptr;
    CDragObjManager* group = nullptr;
    const HighLowMark* highMark = nullptr;
    const HighLowMark* lowMark = nullptr;
    int up = 0;
    int index = 0;
    int x = 0;
    int highY = 0;
    int lowY = 0;
    ui::Rect body;
    ui::HPEN upPen = 0;
    ui::HBRUSH upBrush = 0;
    ui::HPEN downPen = 0;
    ui::HBRUSH downBrush = 0;
};

// Output-line style bits read by the line loops.
enum LineStyleBits : uint32_t {
    kLineSticks = 0x1,
    kLineColumnsBySign = 0x2,
    kLineColumnsByMove = 0x4,
    kLineSticksJoined = 0x8,
    kLineMarkerStyles = 0x10 | 0x20 | 0x40,
    kLineCommands = 0x100,
    kLine3DColumns = 0x200,
    kLineNotDrawn = 0x10000,
    kLineHitBands = 0x40000,
    kLineDrawn = 0x200000,
    kLineExtendRight = 0x20000000,
    kLineOutOfRange = 0x40000000,
};

// The colours of a day-bar pass.
struct DayBarColours {
    const ColorProperty* upPen = nullptr;
    const ColorProperty* downPen = nullptr;
    const ColorProperty* upBrush = nullptr;
    const ColorProperty* downBrush = nullptr;
};

// The record flags a bar draws icons for (`DrawBarMarks`): information 0x1, ex-rights 0x80,
// selection 0x100, memo 0x400.
inline constexpr uint16_t kBarMarkFlags = 0x1 | 0x80 | 0x100 | 0x400;

class CQXLinear : public CGraphics, public FigureScale {
  public:
    explicit CQXLinear(CQXMinuteFigure* owner) : CGraphics(owner) {}

    // ---- what a drag group changes of the scale ----
    uint32_t GetFlags() const override { return GetStyle(); }
    void SetFlags(uint32_t flags) override { SetStyle(flags); }
    void SetScaleKind(int kind) override { CGraphics::SetScaleKind(kind); }
    void Reset() override { CGraphics::SetScaleKind(kScaleNormal); }

    bool SetRange(double x0, double y0, double x1, double y1) override;
    int HitTest(uint32_t flags, ui::Point point, ui::Rect rect, int index) override;

    ui::Point ValueToPointF(float x, float y) { return PlotPoint(x, y); }
    void PointToValueF(ui::Point p, float* x, float* y) const;
    void MoveToValue(float x, float y);
    void LineToValue(float x, float y);
    void DrawMarkAt(float x, float y, int shape, int size);
    void DrawCrossMark(ui::Point p, int half);
    void Draw3DBar(const ui::Rect& rect, const ColorProperty& item);

    // Sticks from the bottom; colour by the move of the minute entries' prices (or none).
    void DrawVolumeSticks(uint32_t flags, const BarSlot* slots, const int32_t* minuteEntries,
                          const int32_t* values, int count, double max, double min,
                          const ColorProperty& up, const ColorProperty& down);
    // Sticks up and down from the middle line.
    void DrawDiffSticks(uint32_t flags, const BarSlot* slots, const int32_t* values, int count,
                        double span, const ColorProperty& up, const ColorProperty& down);
    // A line through an int series (2147483647 breaks it).
    void DrawValueLine(uint32_t flags, const BarSlot* slots, const int32_t* values, int count,
                       double max, double min, const ColorProperty& item, int legendIndex = 0,
                       int legendCount = 0, std::string_view legend = {});
    // A line through the prices of 12-byte minute entries; a selected line shows marks.
    void DrawPriceLine(uint32_t flags, const BarSlot* slots, const int32_t* entries, int count,
                       double max, double min, const ColorProperty& item, int selected,
                       int legendCount = 0, std::string_view legend = {});
    // The day records of a K-line pane as bars of the chart kind.
    void DrawDayBars(uint32_t flags, int chartKind, const BarSlot* slots, int n,
                     const StockDay* records, int first, int count, int body,
                     const DayBarColours& colours);
    // One indicator output line in its style, from cell `first` on.
    void DrawFormulaLine(uint32_t flags, const BarSlot* slots, int n, const CLineProperty& line,
                         int first, int count, int body, const ColorProperty& main,
                         const ColorProperty& second, const ColorProperty& third,
                         const ColorProperty& upBrush, const ColorProperty& downBrush,
                         int lineIndex, int sideStep);
    int DrawSelectionMark(int x, int y, int* lastX, int gap);
    // The record of the day bar under the point, -1 for none.
    int HitTestDayBars(uint32_t flags, const BarSlot* slots, int n, const StockDay* records,
                       int body, int x, int y);
    // The cell of the output line under the point, -1 for none. A hit selects the line (its
    // index) unless flags hold 0x4000; bands between highs and lows need the day records.
    int HitTestFormulaLine(uint32_t flags, const BarSlot* slots, int n, const CLineProperty& line,
                           int first, int count, int body, int x, int y, int lineIndex,
                           const StockDay* records);

    static bool IsPointUnset(const int32_t* record) {
        return record[0] == -1 && (record[1] == -1 || record[2] == -1);
    }
    static int CompareBars(const StockDay* previous, const StockDay& current);

    // ---- single bars (price_bars.cpp) ----
    int DrawBarByKind(const BarDrawArgs& args);
    void DrawCandle(int up, int x, int highY, int lowY, const ui::Rect& body, ui::HPEN upPen,
                    ui::HBRUSH upBrush, ui::HPEN downPen, ui::HBRUSH downBrush);
    void DrawCloseLine(BarKindState* state, int up, int x, const ui::Rect& body, ui::HPEN upPen,
                       ui::HPEN downPen);
    void DrawAmericanBar(int up, int x, int highY, int lowY, const ui::Rect& body,
                         ui::HPEN upPen, ui::HPEN downPen);
    void DrawTowerBar(BarKindState* state, int up, const ui::Rect& body, ui::HPEN upPen,
                      ui::HPEN downPen);
    void DrawEquiVolumeBar(BarKindState* state, const StockDay& record, int up, int x, int highY,
                           int lowY, ui::Rect body, ui::HPEN upPen, ui::HPEN downPen);
    void DrawPointFigure(int up, int x, int highY, int lowY, const ui::Rect& body,
                         ui::HPEN upPen, ui::HPEN downPen);
    void DrawBarMarks(int x, int plotBottom, const StockDay& record);

  private:
    // DrawFormulaLine's loop for columns coloured by the bar's move on a linear scale.
    void DrawMovingColumns(const BarSlot* slots, int n, const CLineProperty& line, int first, int end,
                           int body, int lineIndex, int sideStep, int zeroRow, int zeroY, ui::HPEN risingPen,
                           ui::HPEN fallingPen, ui::HBRUSH risingBrush, ui::HBRUSH fallingBrush,
                           StickColumn* sticks);
    // A column drawn whole (the pending sticks first): a line a row above lineY when it is
    // flat, its outline when it is one pixel wide, else a filled rectangle.
    void DrawColumnBox(StickColumn* sticks, const ui::Rect& r, int lineY, ui::HPEN pen, ui::HBRUSH brush);
    // The pixel column and usability of each of the first `count` slots, kept while the slots'
    // places and the x mapping stay as they were (the lines of a pane share them).
    void MapSlotColumns(const BarSlot* slots, int count);
    struct SlotColumns {
        std::vector<uint32_t> xBits;  // the slots' x as last mapped
        std::vector<int> column;
        std::vector<uint8_t> usable;
        // Past the last slot of the run of usable slots from each one that share its column.
        std::vector<int> runEnd;
        double x0 = 0, xPerPixel = 0;
        int plotLeft = 0;
    } slotColumns_;
};
