// The linear scale's conversions and its series loops: sticks, value lines, day bars and
// indicator output lines, with their hit tests.
#include "figures/linear_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "chart/draw_helpers.h"
#include "chart/public_data.h"
#include "figures/analysis_object.h"
#include "figures/minute_figure.h"

namespace {

int Trunc(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

// From cell j on, while j < stop and the cell and its next one have values: widens
// [*low, *high] to the cells' values and answers the first cell not taken. Not inlined, so
// that the bounds stay in registers (inside the line loop they lived on the stack, and the
// loop waited on them).
[[gnu::noinline]] int WidenToColumnValues(const TavDrawData* cells, int j, int stop, double* low, double* high) {
    double lo = *low, hi = *high;
    double v = cells[j].value();
    while (j < stop && v != kNoValueDouble) {
        const double next = cells[j + 1].value();
        if (next == kNoValueDouble) break;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        v = next;
        ++j;
    }
    *low = lo;
    *high = hi;
    return j;
}

// The segments of a line: the vertical ones that follow each other on one pixel column (many
// records to a column) are drawn as one run from its top to its bottom row.
//
// Given the line's pen (one solid pixel wide, and nothing else drawn meanwhile), the vertical
// runs are kept and stored together at the end: every pixel of the line gets the same pen and
// raster operation, so the order of its strokes does not change the picture.
class LineRun {
  public:
    explicit LineRun(ui::DC* dc, ui::HPEN keptPen = 0) : dc_(dc), keptPen_(keptPen) {}
    ~LineRun() {
        Flush();
        DrawKept();
    }
    void Segment(ui::Point a, ui::Point b) {
        if (a.x == b.x && open_ && a == last_ && a.x == x_) {
            top_ = std::min(top_, b.y);
            bottom_ = std::max(bottom_, b.y);
            last_ = b;
            return;
        }
        Flush();
        if (a.x != b.x) {
            dc_->MoveTo(a);
            dc_->LineTo(b);
        }
        x_ = b.x;
        top_ = std::min(a.x == b.x ? a.y : b.y, b.y);
        bottom_ = std::max(a.x == b.x ? a.y : b.y, b.y);
        last_ = b;
        open_ = true;
    }
    // Whether a segment from `a` straight down or up would only lengthen the open run.
    bool Continues(ui::Point a) const { return open_ && a == last_ && a.x == x_; }
    // Lengthens the open run to row y, as such a segment does, keeping its last point.
    void Reach(int y) {
        top_ = std::min(top_, y);
        bottom_ = std::max(bottom_, y);
    }
    void Flush() {
        if (open_ && bottom_ > top_) {
            if (keptPen_) {
                // Runs stored together share no pixel: a column not right of the last kept one
                // stores those first.
                if (!kept_.empty() && kept_.back().x >= x_) DrawKept();
                kept_.push_back({x_, top_, bottom_, keptPen_});
            } else {
                dc_->MoveTo(x_, top_);
                dc_->LineTo(x_, bottom_);
            }
        }
        open_ = false;
    }

  private:
    // Stores the kept runs, leaving the current position where the strokes in order left it.
    void DrawKept() {
        if (kept_.empty()) return;
        const ui::Point at = dc_->GetCurrentPosition();
        dc_->DrawColumnRuns(kept_.data(), kept_.size());
        dc_->MoveTo(at);
        kept_.clear();
    }
    ui::DC* dc_;
    ui::HPEN keptPen_;
    std::vector<ui::DC::ColumnRun> kept_;
    bool open_ = false;
    int x_ = 0, top_ = 0, bottom_ = 0;
    ui::Point last_;
};

}  // namespace

// The one-pixel vertical runs of a pixel column (sticks, or bars narrower than a pixel), drawn
// once the column is complete: from the last one back, each draws only the rows that no later
// run covers, so a column of many records is painted pixel by pixel once and looks exactly as
// if every run had been drawn in order. The rows of complete columns are kept until the caller
// draws something else (DrawClosed) and then stored together, which no longer steps through
// the image a row per pixel.
class StickColumn {
  public:
    explicit StickColumn(ui::DC* dc) : dc_(dc) {}
    ~StickColumn() { Flush(); }
    // Rows top..bottom inclusive at x.
    void Add(int x, int top, int bottom, ui::HPEN pen) {
        if (x != x_) Close();
        x_ = x;
        sticks_.push_back({std::min(top, bottom), std::max(top, bottom), pen});
    }
    // Draws every run, the open column's too.
    void Flush() {
        Close();
        DrawClosed();
    }
    // Draws the runs of the columns already complete, as they stand before anything else is
    // drawn over them.
    void DrawClosed() {
        if (!closed_.empty()) dc_->DrawColumnRuns(closed_.data(), closed_.size());
        closed_.clear();
    }

  private:
    // Ends the open column: its visible rows join the complete columns' ones.
    void Close() {
        if (sticks_.empty()) return;
        // The runs drawn together must not share pixels: a column left of one already kept
        // (never in a left-to-right pass) draws those first.
        if (!closed_.empty() && closed_.back().x >= x_) DrawClosed();
        covered_.clear();
        for (auto it = sticks_.rbegin(); it != sticks_.rend(); ++it) {
            // Most runs of a crowded column lie inside the one run the later ones cover.
            if (covered_.size() == 1 && covered_[0].top <= it->top && it->bottom <= covered_[0].bottom) continue;
            // The parts of [top, bottom] outside every covered run, top down.
            int from = it->top;
            for (const Run& c : covered_) {
                if (c.bottom < from) continue;
                if (c.top > it->bottom) break;
                if (c.top > from) Draw(from, c.top - 1, it->pen);
                from = std::max(from, c.bottom + 1);
                if (from > it->bottom) break;
            }
            if (from <= it->bottom) Draw(from, it->bottom, it->pen);
            Cover(it->top, it->bottom);
        }
        sticks_.clear();
    }
    struct Stick {
        int top, bottom;
        ui::HPEN pen;
    };
    struct Run {
        int top, bottom;
    };
    void Draw(int a, int b, ui::HPEN pen) { closed_.push_back({x_, a, b + 1, pen}); }
    // Adds [top, bottom] to the sorted, disjoint covered runs.
    void Cover(int top, int bottom) {
        auto it = covered_.begin();
        while (it != covered_.end() && it->bottom < top - 1) ++it;
        auto last = it;
        while (last != covered_.end() && last->top <= bottom + 1) {
            top = std::min(top, last->top);
            bottom = std::max(bottom, last->bottom);
            ++last;
        }
        it = covered_.erase(it, last);
        covered_.insert(it, Run{top, bottom});
    }
    ui::DC* dc_;
    int x_ = std::numeric_limits<int>::min();
    std::vector<Stick> sticks_;
    std::vector<Run> covered_;
    std::vector<ui::DC::ColumnRun> closed_;
};

bool CQXLinear::SetRange(double x0, double y0, double x1, double y1) {
    x0_ = x0;
    y0_ = y0;
    x1_ = x1;
    y1_ = y1;
    xPerPixel_ = plotWidth_ != 0 ? (x1_ - x0_) / plotWidth_ : 0;
    yPerPixel_ = plotHeight_ != 0 ? (y1_ - y0_) / plotHeight_ : 0;
    return true;
}


void CQXLinear::PointToValueF(ui::Point p, float* x, float* y) const {
    if (x) *x = float((p.x - plotLeft_) * xPerPixel_ + x0_);
    if (y) *y = float((plotBottom_ - p.y) * yPerPixel_ + y0_);
}

int CQXLinear::HitTest(uint32_t flags, ui::Point point, ui::Rect rect, int index) {
    auto convert = [&](int* cx, int* cy) {
        const ui::Point p = ValueToPointF(float(*cx), float(*cy));
        if (*cx != -1) *cx = p.x;
        if (*cy != -1) *cy = p.y;
    };
    convert(&rect.left, &rect.top);
    convert(&rect.right, &rect.bottom);
    return CGraphics::HitTest(flags, point, rect, index);
}

void CQXLinear::MoveToValue(float x, float y) {
    if (dc_) dc_->MoveTo(ValueToPointF(x, y));
}

void CQXLinear::LineToValue(float x, float y) {
    if (dc_) dc_->LineTo(ValueToPointF(x, y));
}

void CQXLinear::DrawMarkAt(float x, float y, int shape, int size) {
    const ui::Point p = ValueToPointF(x, y);
    DrawMarker(p.x, p.y, shape, size, {});
}

void CQXLinear::DrawCrossMark(ui::Point p, int h) {
    if (!dc_) return;
    dc_->MoveTo(p.x - h, p.y - h);
    dc_->LineTo(p.x + h, p.y + h);
    dc_->MoveTo(p.x + h, p.y - h);
    dc_->LineTo(p.x - h, p.y + h);
}

void CQXLinear::Draw3DBar(const ui::Rect& rect, const ColorProperty& item) {
    if (dc_) Draw3DColumn(dc_, rect, 1, 0.5f, item.colour);
}

int CQXLinear::DrawSelectionMark(int x, int y, int* lastX, int gap) {
    if (x - *lastX <= gap) return 0;
    DrawMarkAt(float(x), float(y), kMarkInvert, 6);
    *lastX = x;
    return 1;
}

int CQXLinear::CompareBars(const StockDay* previous, const StockDay& current) {
    int64_t a = previous ? previous->close : 0;
    if (a == 0) a = current.close;
    const int64_t b = current.close;
    if (b == 0 || b == a) return 0;
    return (b - a) * 100 > 3 ? 1 : -1;
}

void CQXLinear::DrawVolumeSticks(uint32_t /*flags*/, const BarSlot* slots,
                                 const int32_t* minuteEntries, const int32_t* values, int count,
                                 double max, double min, const ColorProperty& up,
                                 const ColorProperty& down) {
    if (!dc_ || !slots || !values || max <= min || count < 1) return;
    ui::Pen upPen = ItemPen(up), downPen = ItemPen(down);
    ui::HGDIOBJ old = dc_->SelectObject(upPen.GetSafeHandle());
    bool upSelected = true;
    for (int i = 0; i < count; ++i) {
        if (!AllFloatsValid(slots[i].x)) continue;
        if (minuteEntries && i >= 1) {
            const bool falling = uint32_t(minuteEntries[i * 3]) < uint32_t(minuteEntries[(i - 1) * 3]);
            if (falling == upSelected) {
                dc_->SelectObject(falling ? downPen.GetSafeHandle() : upPen.GetSafeHandle());
                upSelected = !falling;
            }
        }
        if (values[i] == min) continue;
        const float x = slots[i].x - float(plotLeft_);
        MoveToValue(x, 1);
        LineToValue(x, float(Trunc((values[i] - min) * plotHeight_ / (max - min) + 0.5) - 1));
    }
    dc_->SelectObject(old);
}

void CQXLinear::DrawDiffSticks(uint32_t /*flags*/, const BarSlot* slots, const int32_t* values,
                               int count, double span, const ColorProperty& up,
                               const ColorProperty& down) {
    if (!dc_ || !slots || !values || count < 0) return;
    const int middle =
        yDivisions_ ? plotTop_ - Trunc(plotHeight_ * (yDivisions_ * -0.5) / yDivisions_) : plotTop_;
    ui::Pen upPen = ItemPen(up), downPen = ItemPen(down);
    ui::HGDIOBJ old = dc_->SelectObject(upPen.GetSafeHandle());
    for (int i = 0; i < count; ++i) {
        if (values[i] == kNoValueInt) continue;
        if (span == 0) break;
        if (!AllFloatsValid(slots[i].x) || values[i] == 0) continue;
        const int h = Trunc(plotHeight_ * values[i] / span + 0.5);
        int y = middle - h;
        if (values[i] > 0) {
            dc_->SelectObject(upPen.GetSafeHandle());
            y -= 1;
        } else {
            dc_->SelectObject(downPen.GetSafeHandle());
            y += 1;
        }
        const int x = Trunc(slots[i].x);
        dc_->MoveTo(x, middle);
        dc_->LineTo(x, y);
    }
    dc_->SelectObject(old);
}

void CQXLinear::DrawValueLine(uint32_t flags, const BarSlot* slots, const int32_t* values,
                              int count, double max, double min, const ColorProperty& item,
                              int legendIndex, int legendCount, std::string_view legend) {
    if (!dc_ || !slots || !values || count < 1) return;
    ui::Pen pen = ItemPen(item);
    ScopedSelect select(dc_, pen.GetSafeHandle());
    int prev = -1;
    int lastY = 0;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (values[i] == kNoValueInt) {
            prev = -1;
            continue;
        }
        if (max == min) break;
        if (!AllIntsValid(values[i])) continue;
        const int y = Trunc((values[i] - min) * plotHeight_ / (max - min));
        if (i >= 1 && values[i - 1] != kNoValueInt) {
            // The line starts again after a gap and at its first segment.
            if (prev < 0) {
                prev = Trunc((values[i - 1] - min) * plotHeight_ / (max - min));
                MoveToValue(slots[i - 1].x - float(plotLeft_), float(prev));
            }
            LineToValue(slots[i].x - float(plotLeft_), float(y));
            any = true;
            prev = y;
        } else {
            prev = -1;
        }
        lastY = y;
    }
    if ((flags & kLineExtendRight) && any) LineToValue(float(plotWidth_), float(lastY));
    if (legend_ && legendCount > 0 && !legend.empty()) DrawLegend(item.colour, legendIndex, legend);
}

void CQXLinear::DrawPriceLine(uint32_t flags, const BarSlot* slots, const int32_t* entries,
                              int count, double max, double min, const ColorProperty& item,
                              int selected, int legendCount, std::string_view legend) {
    if (!dc_ || !slots || !entries || count < 1) return;
    ui::Pen pen = ItemPen(item);
    ScopedSelect select(dc_, pen.GetSafeHandle());
    auto price = [&](int i) { return entries[size_t(i) * 3]; };
    auto offset = [&](int i) {
        return Trunc(double(uint32_t(price(i) - int32_t(min))) * plotHeight_ / (max - min));
    };
    int prev = -1, lastY = 0, lastX = 0;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (price(i) == kNoValueInt) {
            prev = -1;
            continue;
        }
        if (max == min) break;
        if (!AllIntsValid(price(i))) continue;
        const int y = offset(i);
        if (!(i >= 1 && price(i - 1) != kNoValueInt)) {
            prev = -1;
            lastY = y;
            continue;
        }
        {
            if (prev < 0) {
                prev = offset(i - 1);
                MoveToValue(slots[i - 1].x - float(plotLeft_), float(prev));
            }
            LineToValue(slots[i].x - float(plotLeft_), float(y));
            any = true;
            if (selected) {
                const ui::Point at = dc_->GetCurrentPosition();
                DrawSelectionMark(Trunc(slots[i].x - float(plotLeft_)), y, &lastX, plotWidth_ / 10);
                dc_->MoveTo(at);
            }
        }
        prev = y;
        lastY = y;
    }
    if ((flags & kLineExtendRight) && any) LineToValue(float(plotWidth_), float(lastY));
    if (legend_ && legendCount > 0 && !legend.empty()) DrawLegend(item.colour, selected, legend);
}

void CQXLinear::DrawDayBars(uint32_t flags, int chartKind, const BarSlot* slots, int n,
                            const StockDay* records, int first, int count, int body,
                            const DayBarColours& colours) {
    if (!dc_ || !slots || !records || count < 1 || n < 1 || first < 0 ||
        first > std::numeric_limits<int>::max() - count)
        return;
    auto colourOf = [](const ColorProperty* item) { return item ? *item : ColorProperty(); };
    ui::Pen upPen = ItemPen(colourOf(colours.upPen)), downPen = ItemPen(colourOf(colours.downPen));
    ui::Brush upBrush(colourOf(colours.upBrush).colour), downBrush(colourOf(colours.downBrush).colour);
    ScopedSelect pen(dc_, upPen.GetSafeHandle());
    ScopedSelect brush(dc_, upBrush.GetSafeHandle());

    CDragObjManager* group = nullptr;
    const HighLowMark* highMark = nullptr;
    const HighLowMark* lowMark = nullptr;
    if (!(flags & 0x2000)) {
        group = FindListObjectOf(nullptr);
        highMark = GetHighLowMark(0);
        lowMark = GetHighLowMark(1);
    }
    BarKindState state;
    state.chartKind = chartKind;
    // The marks the records carry (ex-rights, information, selections, memos) go with them.
    state.drawMarks = 0;

    // Candles and bars narrower than a pixel, without other indicators that colour or mark
    // them, are painted column by column.
    bool signals = false;
    if (group && group->MemberIds().size() >= 2)
        for (size_t m = 0; m < group->MemberIds().size(); ++m)
            if (auto* f = dynamic_cast<CQXMinuteFigure*>(group->GetMemberAt(int(m))))
                if (CTechAnalysisObj* o = f->GetAnalysisObj())
                    signals |= o->GetFormulaType() != 0 && !(o->GetFormulaType() & kFormulaTypeTech);
    // A bar with a mark of its own draws its icons between the bars: those take the exact path.
    bool barMarks = false;
    for (int r = first; r < first + count && r - first < n && !barMarks; ++r)
        barMarks = (records[r].flags & kBarMarkFlags) != 0;
    const bool thinColumns = body / 2 == 0 && !signals && !barMarks && selectedLine_ != 241 &&
                             (chartKind == kChartCandle || chartKind == kChartAmerican);
    // Only the bars' own kinds need the visible volume.
    if (!thinColumns)
        for (int r = first; r < first + count && r - first < n; ++r) state.volumeSum += records[r].volume;
    StickColumn column(dc_);
    MapSlotColumns(slots, std::max(0, std::min(n, count)));
    MapPlotRows();
    int lastX = 0;
    ui::Rect lastBody(-1, -1, -1, -1);
    int lastHigh = -1, lastLow = -1, lastClose = -1;
    bool highDrawn = false, lowDrawn = false;
    // The extreme marks of record r, over the runs of the columns before its own.
    auto marks = [&](int r, int x, int highY, int lowY) {
        if (((highMark && highMark->index == r && !highDrawn) || (lowMark && lowMark->index == r && !lowDrawn)))
            column.DrawClosed();
        if (highMark && highMark->index == r && !highDrawn) {
            DrawHighLowMarks(x, lowY, highY, highMark, nullptr);
            highDrawn = true;
        }
        if (lowMark && lowMark->index == r && !lowDrawn) {
            DrawHighLowMarks(x, lowY, highY, nullptr, lowMark);
            lowDrawn = true;
        }
    };
    if (thinColumns && IsLinearScale()) {
        // The loop below as it runs for bars narrower than a pixel, with the scale's mapping
        // and the bars' moves worked out ahead: most records of a fitted long series pass
        // through it.
        const LinearRows rows(this);
        const int last = first + std::min(count, n);
        const uint8_t* up = UpBars(first, last - first);
        const int* columnOf = slotColumns_.column.data();
        const ui::HPEN upHandle = upPen.GetSafeHandle(), downHandle = downPen.GetSafeHandle();
        for (int r = first; r < last; ++r) {
            const StockDay& rec = records[r];
            if (!AllIntsValid(int64_t(rec.date), rec.close)) continue;
            const int highRow = rows.Offset(rec.high), lowRow = rows.Offset(rec.low);
            const int openRow = rows.Offset(rec.open), closeRow = rows.Offset(rec.close);
            const int x = columnOf[r - first];
            const int highY = rows.Y(highRow), lowY = rows.Y(lowRow);
            ui::Rect bodyRect(x, rows.Y(openRow), x, rows.Y(closeRow));
            bodyRect.NormalizeRect();
            if (bodyRect == lastBody && highY == lastHigh && lowY == lastLow && closeRow == lastClose) continue;
            lastBody = bodyRect;
            lastHigh = highY;
            lastLow = lowY;
            lastClose = closeRow;
            column.Add(x, std::min(highY, bodyRect.top), std::max(lowY, bodyRect.bottom),
                       up[r - first] ? upHandle : downHandle);
            marks(r, x, highY, lowY);
        }
        return;
    }
    const int half = body / 2;
    for (int r = first; r < first + count && r - first < n; ++r) {
        const StockDay& rec = records[r];
        if (!AllIntsValid(int64_t(rec.date), rec.close)) continue;
        int highRow = ValueToOffset(rec.high), lowRow = ValueToOffset(rec.low);
        const int openRow = ValueToOffset(rec.open), closeRow = ValueToOffset(rec.close);
        const float x = slots[r - first].x - float(plotLeft_);
        if (selectedLine_ == 241) DrawSelectionMark(Trunc(x), highRow, &lastX, plotWidth_ / 10);
        // The points of ValueToPointF, from the slot's column and the table of rows.
        const int slotColumn = slotColumns_.column[size_t(r - first)];
        const ui::Point highPoint(slotColumn, PlotRowY(highRow));
        const ui::Point lowPoint(slotColumn, PlotRowY(lowRow));
        const ui::Point a(half ? PlotX(double(x - float(half))) : slotColumn, PlotRowY(openRow));
        const ui::Point b(half ? PlotX(double(x + float(half))) : slotColumn, PlotRowY(closeRow));
        ui::Rect bodyRect(a.x, a.y, b.x, b.y);
        bodyRect.NormalizeRect();
        if (bodyRect == lastBody && highPoint.y == lastHigh && lowPoint.y == lastLow &&
            closeRow == lastClose)
            continue;
        lastBody = bodyRect;
        lastHigh = highPoint.y;
        lastLow = lowPoint.y;
        lastClose = closeRow;

        if (thinColumns) {
            // A bar narrower than a pixel is its high-low run in its own pen.
            const ui::HPEN pen = IsUpBar(r) ? upPen.GetSafeHandle() : downPen.GetSafeHandle();
            column.Add(highPoint.x, std::min(highPoint.y, bodyRect.top), std::max(lowPoint.y, bodyRect.bottom),
                       pen);
        } else {
        BarDrawArgs args;
        args.state = &state;
        args.record = &rec;
        args.group = group;
        args.highMark = highMark;
        args.lowMark = lowMark;
        args.up = IsUpBar(r);
        args.index = r;
        args.x = highPoint.x;
        args.highY = highPoint.y;
        args.lowY = lowPoint.y;
        args.body = bodyRect;
        if (chartKind == kChartPointFigure) {
            const int box = std::max(1, bodyRect.Height());
            int columnTop = ValueToPoint(0, ValueToOffset(top_)).y;
            while (columnTop + box <= highPoint.y) columnTop += box;
            const int boxes = (lowPoint.y - columnTop) / box;
            args.up = CompareBars(r > first ? &records[r - 1] : nullptr, rec) > 0;
            args.highY = columnTop - box / 2;
            args.lowY = (boxes + 1) * box + args.highY;
        }
        args.upPen = upPen.GetSafeHandle();
        args.downPen = downPen.GetSafeHandle();
        args.upBrush = upBrush.GetSafeHandle();
        args.downBrush = downBrush.GetSafeHandle();
        DrawBarByKind(args);
        }
        marks(r, highPoint.x, highPoint.y, lowPoint.y);
    }
}

void CQXLinear::MapSlotColumns(const BarSlot* slots, int count) {
    SlotColumns& c = slotColumns_;
    const size_t n = size_t(count);
    bool same = c.xBits.size() >= n && c.x0 == x0_ && c.xPerPixel == xPerPixel_ && c.plotLeft == plotLeft_;
    for (size_t k = 0; same && k < n; ++k) {
        uint32_t bits;
        std::memcpy(&bits, &slots[k].x, sizeof bits);
        same = bits == c.xBits[k];
    }
    if (same) return;
    c.xBits.resize(n);
    c.column.resize(n);
    c.usable.resize(n);
    c.x0 = x0_;
    c.xPerPixel = xPerPixel_;
    c.plotLeft = plotLeft_;
    for (size_t k = 0; k < n; ++k) {
        std::memcpy(&c.xBits[k], &slots[k].x, sizeof c.xBits[k]);
        c.usable[k] = AllFloatsValid(slots[k].x) ? 1 : 0;
        c.column[k] = PlotX(double(slots[k].x - float(plotLeft_)));
    }
    c.runEnd.resize(n);
    for (size_t k = n; k-- > 0;)
        c.runEnd[k] = k + 1 < n && c.usable[k + 1] && c.column[k + 1] == c.column[k] ? c.runEnd[k + 1] : int(k + 1);
}

void CQXLinear::DrawFormulaLine(uint32_t flags, const BarSlot* slots, int n,
                                const CLineProperty& line, int first, int count, int body,
                                const ColorProperty& main, const ColorProperty& second,
                                const ColorProperty& third, const ColorProperty& upBrushItem,
                                const ColorProperty& downBrushItem, int lineIndex, int sideStep) {
    if (!dc_ || !slots || !line.cells || (flags & kLineNotDrawn) || count < 1 || n < 1) return;
    ui::Pen mainPen = ItemPen(main), secondPen = ItemPen(second), thirdPen = ItemPen(third);
    ui::Brush upBrush(upBrushItem.colour), downBrush(downBrushItem.colour);
    const bool columns = flags & (kLineColumnsBySign | kLineColumnsByMove);
    ScopedSelect pen(dc_, columns ? secondPen.GetSafeHandle() : mainPen.GetSafeHandle());
    ScopedSelect brush(dc_, columns ? upBrush.GetSafeHandle() : 0);
    const int half = body / 2;
    const int zeroRow = ValueToOffset(0);
    const bool movingColumns = (flags & kLineColumnsByMove) && !(flags & kLineColumnsBySign);
    MapPlotRows();
    const int zeroY = PlotRowY(zeroRow);
    int prevRow = -1;
    bool havePrev = false;
    ui::Point prevPoint;
    bool prevPointValid = false;
    float prevX = 0;
    int lastX = 0;
    bool polylineStarted = false;
    ui::Rect lastRect(-1, -1, -1, -1);
    const int end = std::min(first + count, line.count);
    StickColumn sticks(dc_);
    // A plain line in a solid one-pixel pen draws nothing but its own strokes.
    const bool solidThinPen = !(main.penStyle > ui::PS_SOLID && main.penStyle <= ui::PS_INSIDEFRAME) &&
                              main.penWidth <= 1;
    // Many records share a pixel column when a long series is fitted into the plot. Of a plain
    // line only the first, lowest, highest and last point of a column show: a point that is
    // neither, with a next point in the same column, is passed over. The rows grow with the
    // values on a linear scale, so values inside the column's seen range stay inside its run.
    const bool plainLine = !(flags & (kLineCommands | kLineColumnsBySign | kLineColumnsByMove |
                                      kLine3DColumns | 8 | 1 | 0x10 | 0x20 | 0x40 | 0x8000)) &&
                           selectedLine_ != lineIndex && !(sideStep && lineIndex) && IsLinearScale();
    LineRun run(dc_, plainLine && solidThinPen ? mainPen.GetSafeHandle() : 0);
    bool columnSeen = false;
    int seenColumn = 0;
    double seenLow = 0, seenHigh = 0;
    // The pixel column of every usable slot, worked out once for the lines that share them.
    const int slotsUsed = std::max(0, std::min(n, end - first));
    if (plainLine) MapSlotColumns(slots, slotsUsed);
    const std::vector<int>& columnOfSlot = slotColumns_.column;
    const std::vector<uint8_t>& usableSlot = slotColumns_.usable;
    // A point of a plain line that its column's run already covers, with a next point in the
    // same column.
    auto covered = [&](int i, int slot, double value) {
        return value >= seenLow && value <= seenHigh && i + 1 < end && slot + 1 < slotsUsed &&
               columnOfSlot[size_t(slot)] == seenColumn && line.cells[i + 1].value() != kNoValueDouble &&
               usableSlot[size_t(slot) + 1] && columnOfSlot[size_t(slot) + 1] == seenColumn;
    };
    if (movingColumns && selectedLine_ != lineIndex && !(flags & kLineCommands) && IsLinearScale()) {
        DrawMovingColumns(slots, n, line, first, end, body, lineIndex, sideStep, zeroRow, zeroY,
                          secondPen.GetSafeHandle(), thirdPen.GetSafeHandle(), upBrush.GetSafeHandle(),
                          downBrush.GetSafeHandle(), &sticks);
        return;
    }
    for (int i = first; i < end; ++i) {
        if (plainLine && columnSeen && havePrev && prevPointValid) {
            // Runs of covered points (and of unusable slots) are passed over in one go.
            while (i - first + 1 < slotsUsed) {
                const double v = line.cells[i].value();
                if (v == kNoValueDouble) break;
                if (usableSlot[size_t(i - first)] && !covered(i, i - first, v)) break;
                ++i;
            }
            // Points inside the column with a next point in it only lengthen the column's run
            // to their rows: of a run of them, the run reaches the rows of the lowest and the
            // highest value (rows grow with the values), and the last is drawn as usual.
            if (run.Continues(prevPoint)) {
                int j = i;
                double low = seenLow, high = seenHigh;
                const int s0 = i - first;
                if (s0 + 1 < slotsUsed && usableSlot[size_t(s0)] && columnOfSlot[size_t(s0)] == seenColumn) {
                    // Up to the last slot whose next one is usable and in the same column.
                    const int stop = first + std::min(slotColumns_.runEnd[size_t(s0)], slotsUsed) - 1;
                    j = WidenToColumnValues(line.cells, j, stop, &low, &high);
                }
                if (j - i >= 2) {
                    // j - 1 is drawn as usual; the ones before it only reach their rows.
                    const float x = slots[j - 1 - first].x - float(plotLeft_);
                    run.Reach(ValueToPointF(x, float(ValueToOffset(low))).y);
                    run.Reach(ValueToPointF(x, float(ValueToOffset(high))).y);
                    seenLow = low;
                    seenHigh = high;
                    i = j - 1;
                }
            }
        }
        const int slot = i - first;
        if (slot >= n) break;
        const TavDrawData& cell = line.cells[i];
        const double value = cell.value();
        if (value == kNoValueDouble) {
            havePrev = false;
            columnSeen = false;
            continue;
        }
        if (!AllFloatsValid(slots[slot].x)) continue;
        if (plainLine && columnSeen && havePrev && prevPointValid && covered(i, slot, value)) continue;
        const float x = slots[slot].x - float(plotLeft_);
        const int row = ValueToOffset(value);
        ui::Rect rect(Trunc(x) - half, row, Trunc(x) - half + body, zeroRow);
        if (sideStep && lineIndex) rect.OffsetRect(lineIndex * sideStep, 0);
        rect.NormalizeRect();
        rect.bottom += 1;
        if (rect == lastRect) {
            prevRow = row;
            prevPointValid = false;
            prevX = x;
            havePrev = true;
            continue;
        }
        lastRect = rect;

        if (flags & kLineCommands) {
            FormulaCellBuffer* command = cell.buffer();
            ui::Point p = ValueToPointF(x, float(row)), q = p;
            bool skip = false, paneCommand = false;
            const int step = command ? int(uint16_t(command->a | (command->b << 8))) : 0;
            const int kind = command ? command->kind : 0;
            auto xOf = [&](int k) { return slots[k - first].x - float(plotLeft_); };
            switch (kind) {
                case 2: case 8:
                    if (i + step >= end || i + step - first >= n) {
                        skip = true;
                        break;
                    }
                    q = ValueToPointF(xOf(i + step), float(kind == 2 ? ValueToOffset(command->number)
                                                                      : row));
                    break;
                case 4:
                    if (!polylineStarted) {
                        command->a = 1;
                        polylineStarted = true;
                    }
                    break;
                case 5: q = ValueToPointF(x, float(ValueToOffset(command->number))); break;
                case 0: case 9: case 10: paneCommand = true; break;
                case 11: break;
                default:
                    q = p;
                    p = havePrev && i >= 1 ? ValueToPointF(prevX, float(prevRow)) : q;
                    prevRow = row;
            prevPointValid = false;
                    prevX = x;
                    havePrev = true;
                    break;
            }
            if (skip) continue;
            if (paneCommand) {
                if (DrawPaneCommand(main, slots, line.cells + first, end - first, &line)) break;
                continue;
            }
            DrawDrawingCommand(main, p, q, value, command, i, body, slots[slot].x);
            continue;
        }

        if (movingColumns && selectedLine_ != lineIndex) {
            // Columns coloured by the bar's move, as below, with the zero row's place kept and
            // the value's point worked out only where a flat column needs it.
            const bool rising = IsUpBar(i) != 0;
            const ui::HPEN pen = rising ? secondPen.GetSafeHandle() : thirdPen.GetSafeHandle();
            auto rowY = [&](int r) { return r == zeroRow ? zeroY : PlotRowY(r); };
            const int left = PlotX(double(float(rect.left)));
            const int right = rect.right == rect.left ? left : PlotX(double(float(rect.right)));
            ui::Rect r(left, rowY(rect.top), right, rowY(rect.bottom - 1));
            r.NormalizeRect();
            if (r.Width() == 0 && r.Height() > 1) {
                sticks.Add(r.left, r.top, r.bottom, pen);
                continue;
            }
            DrawColumnBox(&sticks, r, rowY(row), pen, rising ? upBrush.GetSafeHandle() : downBrush.GetSafeHandle());
            continue;
        }
        const ui::Point at(PlotX(double(x)), PlotRowY(row));
        // The zero row's point only where a column or stick needs it.
        ui::Point zero;
        if (flags & (kLineColumnsBySign | kLine3DColumns | 8 | 1))
            zero = ValueToPointF(x, float(zeroRow));
        if (columns) {
            bool rising;
            if ((flags & kLineColumnsByMove) && !(flags & kLineColumnsBySign))
                rising = IsUpBar(i) != 0;
            else if (!(flags & kLineColumnsByMove))
                rising = value >= 0;
            else
                rising = value >= 0 || IsUpBar(i) != 0;
            const ui::HPEN pen = rising ? secondPen.GetSafeHandle() : thirdPen.GetSafeHandle();
            if (!(flags & kLineColumnsByMove)) {
                // A stick from the value row to the zero row (the zero row itself left out).
                if (at.y < zero.y)
                    sticks.Add(at.x, at.y, zero.y - 1, pen);
                else if (at.y > zero.y)
                    sticks.Add(at.x, zero.y + 1, at.y, pen);
                continue;
            }
            const ui::Point a = ValueToPointF(float(rect.left), float(rect.top));
            const ui::Point b = ValueToPointF(float(rect.right), float(rect.bottom - 1));
            ui::Rect r(a.x, a.y, b.x, b.y);
            r.NormalizeRect();
            if (r.Width() == 0 && r.Height() > 1) {
                // A column without width is its outline's one line of rows.
                sticks.Add(r.left, r.top, r.bottom, pen);
                continue;
            }
            DrawColumnBox(&sticks, r, at.y, pen, rising ? upBrush.GetSafeHandle() : downBrush.GetSafeHandle());
        } else if (flags & kLine3DColumns) {
            ui::Rect r(at.x - half, std::min(at.y, zero.y), at.x - half + body, std::max(at.y, zero.y));
            if (r.Height() > 0 && r.Width() > 0) {
                Draw3DBar(r, main);
            } else if (r.Width() > 0) {
                dc_->MoveTo(r.left, r.top);
                dc_->LineTo(r.right, r.top);
            } else {
                DrawFrameRect(r.left, r.top, r.right, r.bottom);
                DrawFrameRect(r.left - 2, r.top - 2, r.right + 2, r.bottom + 2);
            }
        } else if (flags & 8) {
            dc_->MoveTo(at.x, at.y);
            dc_->LineTo(zero.x, zero.y);
            if (havePrev && i >= 1) {
                dc_->MoveTo(ValueToPointF(prevX, float(prevRow)));
                dc_->LineTo(at);
            }
            prevRow = row;
            prevPointValid = false;
            prevX = x;
            havePrev = true;
        } else if (flags & 1) {
            dc_->MoveTo(at.x, at.y);
            dc_->LineTo(zero.x, zero.y);
        } else {
            if (havePrev && i >= 1) {
                const ui::Point from = prevPointValid ? prevPoint : ValueToPointF(prevX, float(prevRow));
                if (flags & 0x10) {
                    DrawMarker(from.x, from.y, kMarkPlus, 4, {});
                } else if (flags & 0x20) {
                    DrawMarker(from.x, from.y, kMarkCircle, 3, {});
                } else if (flags & 0x40) {
                    DrawMarker(from.x, from.y, kMarkFilledCircle, 1, {});
                } else if ((flags & 0x8000) && from.y != at.y) {
                    dc_->MoveTo(from);
                    dc_->LineTo(at);
                    dc_->MoveTo(from.x, from.y - 1);
                    dc_->LineTo(at.x, at.y - 1);
                } else {
                    run.Segment(from, at);
                }
            }
            if (havePrev && i >= 1 && columnSeen && at.x == seenColumn) {
                seenLow = std::min(seenLow, value);
                seenHigh = std::max(seenHigh, value);
            } else {
                columnSeen = true;
                seenColumn = at.x;
                seenLow = seenHigh = value;
            }
            prevRow = row;
            prevPoint = at;
            prevPointValid = true;
            prevX = x;
            havePrev = true;
        }
        if (selectedLine_ == lineIndex) DrawSelectionMark(rect.left, row, &lastX, plotWidth_ / 10);
    }
    if (flags & 0x1000) {
        sticks.DrawClosed();
        ui::Pen zeroPen = ItemPen(main);
        ScopedSelect select(dc_, zeroPen.GetSafeHandle());
        const int y = ValueToPointF(0, float(zeroRow)).y;
        dc_->MoveTo(plotLeft_, y);
        dc_->LineTo(plotRight_, y);
    }
}

void CQXLinear::DrawMovingColumns(const BarSlot* slots, int n, const CLineProperty& line, int first, int end,
                                  int body, int lineIndex, int sideStep, int zeroRow, int zeroY, ui::HPEN risingPen,
                                  ui::HPEN fallingPen, ui::HBRUSH risingBrush, ui::HBRUSH fallingBrush,
                                  StickColumn* sticks) {
    // The formula line loop's columns coloured by the bar's move, with the mapping in locals,
    // the moves worked out ahead and the columns of a run of equal left edges converted once.
    const int half = body / 2;
    const LinearRows rows(this);
    const int last = std::min(end, first + n);
    if (last <= first) return;
    const uint8_t* up = UpBars(first, last - first);
    auto rowY = [&](int r) { return r == zeroRow ? zeroY : rows.Y(r); };
    ui::Rect lastRect(-1, -1, -1, -1);
    int leftOf = 0, left = 0, rightOf = 0, right = 0;
    bool leftKnown = false, rightKnown = false;
    for (int i = first; i < last; ++i) {
        const int slot = i - first;
        const double value = line.cells[i].value();
        if (value == kNoValueDouble) continue;
        if (!AllFloatsValid(slots[slot].x)) continue;
        const float x = slots[slot].x - float(plotLeft_);
        const int row = rows.Offset(value);
        ui::Rect rect(Trunc(x) - half, row, Trunc(x) - half + body, zeroRow);
        if (sideStep && lineIndex) rect.OffsetRect(lineIndex * sideStep, 0);
        rect.NormalizeRect();
        rect.bottom += 1;
        if (rect == lastRect) continue;
        lastRect = rect;
        const ui::HPEN pen = up[slot] ? risingPen : fallingPen;
        if (!leftKnown || rect.left != leftOf) {
            leftOf = rect.left;
            left = PlotX(double(float(rect.left)));
            leftKnown = true;
        }
        int r0 = left;
        if (rect.right != rect.left) {
            if (!rightKnown || rect.right != rightOf) {
                rightOf = rect.right;
                right = PlotX(double(float(rect.right)));
                rightKnown = true;
            }
            r0 = right;
        }
        ui::Rect r(left, rowY(rect.top), r0, rowY(rect.bottom - 1));
        r.NormalizeRect();
        if (r.Width() == 0 && r.Height() > 1) {
            sticks->Add(r.left, r.top, r.bottom, pen);
            continue;
        }
        DrawColumnBox(sticks, r, rowY(row), pen, up[slot] ? risingBrush : fallingBrush);
    }
}

void CQXLinear::DrawColumnBox(StickColumn* sticks, const ui::Rect& r, int lineY, ui::HPEN pen,
                              ui::HBRUSH brush) {
    sticks->Flush();
    dc_->SelectObject(pen);
    dc_->SelectObject(brush);
    if (r.Height() <= 1) {
        dc_->MoveTo(r.left, lineY - 1);
        dc_->LineTo(r.right, lineY - 1);
    } else if (r.Width() <= 1) {
        DrawFrameRect(r.left, r.top, r.right, r.bottom);
    } else {
        dc_->Rectangle(r);
    }
}

int CQXLinear::HitTestDayBars(uint32_t flags, const BarSlot* slots, int n,
                              const StockDay* records, int body, int x, int y) {
    if (!slots || !records || n <= 0) return -1;
    const int half = body / 2;
    for (int r = 0; r < n; ++r) {
        const StockDay& rec = records[r];
        if (!AllIntsValid(int64_t(rec.date), rec.open, rec.close)) continue;
        const float sx = slots[r].x - float(plotLeft_);
        ui::Rect rect(Trunc(sx) - half, ValueToOffset(rec.open), Trunc(sx) - half + body,
                      ValueToOffset(rec.close));
        const int answer = HitTest(flags | 0x80, ui::Point(x, y), rect, 0);
        if (answer == 2) return -1;
        if (answer == 1) {
            if (!(flags & 0x4000)) selectedLine_ = 241;
            return r;
        }
    }
    return -1;
}

int CQXLinear::HitTestFormulaLine(uint32_t flags, const BarSlot* slots, int n,
                                  const CLineProperty& line, int first, int count, int body,
                                  int x, int y, int lineIndex, const StockDay* records) {
    if (!slots || !line.cells || (flags & kLineNotDrawn) || count <= 0 || first < 0 ||
        first >= line.count)
        return -1;
    if ((flags & kLineHitBands) && !records) return -1;
    const ui::Point point(x, y);
    const int half = body / 2;
    const int zeroRow = ValueToOffset(0);
    const int end = std::min(first + count, line.count);
    int prevRow = -1;
    int prevX = 0;
    // 1: hit, 2: the scale leaves the element to nobody, 0: missed.
    auto test = [&](uint32_t testFlags, const ui::Rect& element) {
        return HitTest(testFlags, point, element, lineIndex);
    };
    auto hit = [&](int i) {
        if (!(flags & 0x4000)) selectedLine_ = int16_t(lineIndex);
        return i;
    };
    for (int i = first; i < end && i - first < n; ++i) {
        const double value = line.cells[i].value();
        if (value == kNoValueDouble) {
            prevRow = -1;
            continue;
        }
        const int sx = Trunc(slots[i - first].x - float(plotLeft_));
        const int row = ValueToOffset(value);
        int answer = 0;
        if (flags & kLineHitBands) {
            if (value != 0) {
                const StockDay& bar = records[i];
                answer = test(flags, ui::Rect(sx - half, ValueToOffset(bar.high),
                                              sx - half + body, ValueToOffset(bar.low)));
            }
        } else if (flags & (kLineColumnsByMove | kLine3DColumns)) {
            answer = test(flags | kLineColumnsByMove,
                          ui::Rect(sx - half, row, sx - half + body, std::max(0, zeroRow)));
        } else if ((flags & kLineSticksJoined) && !(flags & kLineColumnsBySign)) {
            answer = test(flags, ui::Rect(sx, row, sx, zeroRow));
            if (answer == 0 && prevRow >= 0 && i > first)
                answer = test(0, ui::Rect(prevX, prevRow, sx, row));
        } else if (flags & (kLineColumnsBySign | kLineSticks)) {
            answer = test(flags, ui::Rect(sx, row, sx, zeroRow));
        } else if (prevRow >= 0) {
            // A marker style offers only the point before, which the scale never takes.
            answer = (flags & kLineMarkerStyles) ? test(flags, ui::Rect(prevX, prevRow, -1, -1))
                                                 : test(flags, ui::Rect(prevX, prevRow, sx, row));
        }
        if (answer == 2) return -1;
        if (answer == 1) return hit(i);
        prevRow = row;
        prevX = sx;
    }
    return -1;
}
