// The base figure: plot rectangle, conversions, hit tests, ranges of records and value arrays,
// and its title.
#include "figures/minute_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "figures/linear_scale.h"

namespace {

// One value shared by all figures: PosToIndex writes it and LastSlotPosition hands it out, so read
// it straight after the PosToIndex call it belongs to.
int g_lastSlotPosition = 0;

// Casting a double outside the int range is undefined in C++, so large values saturate at the int
// limits, while NaN and infinity become 0.
int Trunc(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

}  // namespace

// Clamping comes first, so an infinite value ends on the screen limit instead of the 0 that Trunc
// gives it.
int ClampScreen(double v) { return Trunc(std::clamp(v, -double(kScreenLimit), double(kScreenLimit))); }

namespace {

IndicatorLineInfo DefaultCaption() {
    IndicatorLineInfo caption;
    if (ColorProperty* bg = GetPublicData()->GetColorItem(kColorBackground)) caption.colour = *bg;
    // Flipping the low 24 bits gives the caption the opposite of the background: 0x000000 becomes
    // 0xFFFFFF. The top byte stays as it was.
    caption.colour.colour ^= 0x00FFFFFF;
    return caption;
}

}  // namespace

int CQXMinuteFigure::LastSlotPosition() { return g_lastSlotPosition; }

// This constructor creates no scale_, which is why Draw and GetAxisRect test it before use.
CQXMinuteFigure::CQXMinuteFigure() : high_(kNoValueDouble), low_(kNoValueDouble) {}

CQXMinuteFigure::CQXMinuteFigure(const ui::Rect& rect, const ui::Rect& margins)
    : CQXDrawObj(rect), margins_(margins), scale_(std::make_unique<CQXLinear>(this)),
      caption_(DefaultCaption()) {
    AddStyle(0x8);
    SetPlotFromRect(rect);
}

CQXMinuteFigure::~CQXMinuteFigure() = default;

void CQXMinuteFigure::SetPlotFromRect(const ui::Rect& rect) {
    plot_ = ui::Rect(rect.left + margins_.left, rect.top + margins_.top, rect.right - margins_.right,
                     rect.bottom - margins_.bottom);
    // A right edge pushed below 0 collapses the plot to zero width at column 0. With right at 50
    // and a right margin of 60 the edge would be -10, so left and right both become 0.
    if (plot_.right < 0) plot_.left = plot_.right = 0;
    if (plot_.bottom < 0) plot_.top = plot_.bottom = 0;
}

int CQXMinuteFigure::SetFigureRect(const ui::Rect& rect, CQXView* view, int mode) {
    // A null rectangle means "keep the position": the scale is recalculated, and mode 2 also asks
    // the view for a repaint.
    if (rect.IsRectNull()) {
        RecalAxisScalePos();
        if (mode == 2 && view) view->InvalidateObject(this);
        return 1;
    }
    // The qualified call goes to the base version and bypasses the MoveRect override below, which
    // would also recalculate the scale.
    const int moved = CQXDrawObj::MoveRect(rect, view);
    if (moved) SetPlotFromRect(rect);
    return moved;
}

int CQXMinuteFigure::MoveRect(const ui::Rect& rect, CQXView* view) {
    const int moved = CQXDrawObj::MoveRect(rect, view);
    if (moved) SetPlotFromRect(rect);
    // Runs even when the base reports no move, so calling MoveRect with the same rectangle still
    // refreshes the scale.
    RecalAxisScalePos();
    return moved;
}

void CQXMinuteFigure::SetDataCount(int count) {
    dataCount_ = count;
    RecalAxisScalePos();
}

void CQXMinuteFigure::SetDivisionHeight(int height) {
    divisionHeight_ = height;
    RecalAxisScalePos();
}

void CQXMinuteFigure::SetDivision(int count, int fixed) {
    fixedDivision_ = fixed;
    divisionCount_ = count;
    // A count of 0 keeps the previous height and avoids dividing by zero. The division is
    // whole-numbered: a plot 205 high in 4 divisions gives 51.
    if (count != 0) divisionHeight_ = (plot_.bottom - plot_.top) / count;
    RecalAxisScalePos();
}

float CQXMinuteFigure::GetXValue(int index) const {
    if (index < 0 || index >= dataCount_ || size_t(index) >= slots_.size()) return -1.0f;
    return slots_[size_t(index)].x;
}

int CQXMinuteFigure::GetXCoord(int index) const {
    // An index equal to visibleCount_ is accepted here, unlike in a normal slot lookup, as long as
    // xGrid_ has an entry for it.
    if (index < 0 || index > visibleCount_ || size_t(index) >= xGrid_.size()) return -1;
    return int(xGrid_[size_t(index)]);
}

void CQXMinuteFigure::DrawLineObjects(ui::DC* dc, const ui::Rect& clip) {
    for (auto& line : lines_)
        if (line) line->Draw(dc, clip);
}

// Exact mode returns the slot whose strip contains the point, or -1. The other mode ignores y and
// divides by an even step, so its result can be negative or lie past the last record.
int CQXMinuteFigure::HitTestValue(int x, int y, int exact) {
    if (exact) {
        if (dataCount_ <= 0) return -1;
        ui::Rect r = plot_;
        for (int i = 0; i < dataCount_ && size_t(i) < slots_.size(); ++i) {
            // The strip of slot i runs from the previous slot's x to one pixel past its own. With
            // slots at 10, 20 and 30, x = 15 misses the first strip and falls in the second,
            // giving 1.
            r.right = Trunc(slots_[size_t(i)].x + 1.0);
            if (r.PtInRect(ui::Point(x, y))) return i;
            r.left = Trunc(slots_[size_t(i)].x);
        }
        return -1;
    }
    if (slots_.empty() || dataCount_ <= 1) return -1;
    // There is one gap fewer than there are records: a plot 202 wide with 101 records has a step
    // of 200 / 100 = 2.
    const double step = double(plot_.right - plot_.left - 2) / (dataCount_ - 1);
    if (step <= 0) return -1;
    const double d = x - slots_[0].x;
    // Truncation goes towards zero, so positions left of the first slot need the extra -1 or they
    // would count as record 0. With a step of 2, d = -1 gives -1 and d = -3 gives -2.
    return d >= 0 ? Trunc(d / step) : Trunc(d / step - 1);
}

CDoublePoint CQXMinuteFigure::PointToValue(int x, int y) {
    CDoublePoint p;
    p.x = HitTestValue(x, y, 0);
    ui::Rect r;
    GetAxisRect(&r);
    const int h = r.bottom - r.top;
    // An axis without height has no rows to interpolate over, so y is 0 while x keeps the index
    // already found.
    if (h < 1) {
        p.y = 0;
        return p;
    }
    const FormulaValueCell span = high_.value() - low_.value();
    // The bottom row is the low value and the top row the high one. For a range of 10 to 20 on
    // rows 100 to 300, row 250 gives 10 + 10 * 0.25 = 12.5.
    p.y = low_.value() + span.value() * (double(r.bottom - y) / h);
    return p;
}

ui::Point CQXMinuteFigure::ValueToPoint(const CDoublePoint& p) {
    // A flat range cannot be scaled, and the division by span below depends on this exit.
    if (high_.value() == low_.value()) return ui::Point(-1, -1);
    const double span = high_.value() - low_.value();
    const int offset = Trunc(span) == 0 ? 0 : Trunc((p.y - low_.value()) * (plot_.bottom - plot_.top) / span);
    ui::Point out;
    // Points of far values stay far off the plot without overflowing what is done with them.
    out.y = ClampScreen(double(plot_.bottom) - offset);
    if (!slots_.empty() && dataCount_ > 1) {
        const double step = double(plot_.right - plot_.left - 2) / (dataCount_ - 1);
        // The half step is added before truncation: position 3 with a step of 2 lands 7 pixels
        // right of the first slot.
        out.x = ClampScreen(slots_[0].x + double(Trunc(p.x * step + step * 0.5)));
    } else {
        out.x = -1;
    }
    return out;
}

void CQXMinuteFigure::GetRangeRect(int first, int last, ui::Rect* out) const {
    if (!out) return;
    // A positive last is exclusive, so 2 and 5 cover slots 2 to 4. An end that has no slot leaves
    // that side on the plot's edge.
    if (last > 0) --last;
    const int lo = std::min(first, last), hi = std::max(first, last);
    *out = plot_;
    if (lo >= 0 && size_t(lo) < slots_.size())
        out->left = std::max(plot_.left, Trunc(slots_[size_t(lo)].x - 1.0));
    if (hi >= 0 && size_t(hi) < slots_.size())
        out->right = std::min(plot_.right, Trunc(slots_[size_t(hi)].x + 1.0));
}

void CQXMinuteFigure::SetTitleText(std::string_view text) {
    char number[16];
    // The cast limits the kind to 0 to 255, so the number has at most three digits and fits the
    // buffer.
    std::snprintf(number, sizeof number, "%i", int(uint8_t(GetKind())));
    titleText_ = std::string(text) + number;
}

int CQXMinuteFigure::CanShowTitle() const {
    CQXView* view = GetOwnView();
    if (!view || view->TestViewFlag(1024) || caption_.name.empty()) return 0;
    return 1;
}

void CQXMinuteFigure::GetAxisRect(ui::Rect* out) const {
    if (out) *out = scale_ ? scale_->GetScaleRect() : plot_;
}

ui::Rect CQXMinuteFigure::GetAxisRect() const {
    ui::Rect r;
    GetAxisRect(&r);
    return r;
}

int CQXMinuteFigure::PosToIndex(const BarSlot* slots, float width, const int* x) const {
    if (!slots || width == 0 || visibleCount_ <= 0 || !x) return -1;
    const float X = float(*x);
    // The guess starts early and the loop below searches forward from it. With slots at 10, 15,
    // 20, 25 and 30, a width of 5 and x = 30, it is 2.8, cut to 2, and the search ends at slot 4.
    int i = Trunc((X - slots[0].x - 1) / width - 1);
    // The raw guess is stored before it is corrected, so it can be negative, and it stays in place
    // when the guess lies past the visible slots.
    g_lastSlotPosition = i;
    if (i < 0) i = 0;
    if (i >= visibleCount_) return -1;
    for (; i < visibleCount_; ++i) {
        if (slots[i].x >= X - width * 0.5f && slots[i].x <= X + width * 0.5f) {
            g_lastSlotPosition = i;
            // Returns the record index stored in the slot, which need not equal the slot's
            // position i; the position goes to g_lastSlotPosition.
            return slots[i].index;
        }
    }
    g_lastSlotPosition = visibleCount_;
    return -1;
}

int CQXMinuteFigure::GetDragBounds(ui::Rect* rect, int, int) {
    if (!rect) return 0;
    *rect = GetAxisRect();
    if (CQXView* view = GetOwnView()) view->LogicalToDeviceRect(rect);
    return 1;
}

int CQXMinuteFigure::GetPointInfoText(int, std::string* text) {
    if (text) text->clear();
    return 0;
}

int CQXMinuteFigure::GetHandleCursor(int handle) const {
    if (handle == kHitDrawing && current_) return current_->GetHandleCursor(currentHandle_);
    return 0;
}

void CQXMinuteFigure::Draw(ui::DC* dc, const ui::Rect&) {
    if (!CanShowTitle() || !scale_) return;
    // BeginDraw and EndDraw bracket the title, since the scale draws on the device context it is
    // given here.
    scale_->BeginDraw(dc);
    TitleRequest request;
    request.figure = this;
    request.indicator = &caption_;
    titleEndX_ = scale_->DrawIndicatorTitle(request);
    scale_->EndDraw();
}

void CQXMinuteFigure::InvalidateObject(CQXBase* object, CQXView* view) {
    if (object && view) view->InvalidateObject(object);
}

void CQXMinuteFigure::DeselectLineOutside(int x, int y) {
    // The point is tested as a rectangle one pixel wide and high, the same test IsOnCurrentLine
    // uses.
    if (current_ && !current_->Intersects(ui::Rect(x, y, x + 1, y + 1))) current_ = nullptr;
}

bool CQXMinuteFigure::IsOnCurrentLine(int x, int y) const {
    return current_ && current_->Intersects(ui::Rect(x, y, x + 1, y + 1));
}

bool CQXMinuteFigure::TitleContains(std::string_view text) const {
    return titleText_.find(text) != std::string::npos;
}

void CQXMinuteFigure::SetPriceFormat(int unit, int decimals, int limit) {
    priceUnit_ = unit;
    decimals_ = decimals;
    if (limit) {
        // A configured maximum of 0 counts as 3, so 5 decimals with the limit on become 3.
        const int cap = GetPublicData()->maxPriceDecimals ? GetPublicData()->maxPriceDecimals : 3;
        decimals_ = std::min(decimals_, cap);
    }
}

namespace {
int64_t DayField(const StockDay& r, int kind) {
    switch (kind) {
        case 1: return r.open;
        case 2: return r.high;
        case 3: return r.low;
        case 4: return r.close;
        case 5: return r.volume;
        case 6: return r.amount;
        default: return kNoValueInt;
    }
}
}  // namespace

// Scans from up to but not including to. Kind 2 restarts the maximum and kind 3 the minimum;
// otherwise the caller's values are the starting point, so ranges can be carried across calls.
void CQXMinuteFigure::GetDayFieldRange(int kind, const StockDay* records, int from, int to,
                                       int* maxIndex, int* minIndex, int* max, int* min) {
    if (!records || !max || !min) return;
    if (kind == 2) *max = kEmptyMaxInt;
    if (kind == 3) *min = kNoValueInt;
    for (int i = from; i < to; ++i) {
        const StockDay& r = records[i];
        // Records with a zero or invalid date are left out of the range.
        if (!AllIntsValid(int64_t(int32_t(r.date))) || r.date == 0) continue;
        const int64_t v = DayField(r, kind);
        if (v == kNoValueInt) continue;
        // Both comparisons run, because the first value may be maximum and minimum at once. They
        // are strict, so the earliest of equal values keeps its index.
        if (v > *max) {
            *max = int(v);
            if (maxIndex) *maxIndex = i;
        }
        if (v < *min) {
            *min = int(v);
            if (minIndex) *minIndex = i;
        }
    }
}

void CQXMinuteFigure::SumDayField(int kind, const StockDay* records, int from, int to,
                                  int64_t* sum) {
    if (!sum) return;
    *sum = kEmptyMaxInt;
    if (!records) return;
    // The end is included here, unlike in GetDayFieldRange.
    for (int i = from; i <= to; ++i) {
        const int64_t v = DayField(records[i], kind);
        if (v == kNoValueInt) continue;
        // The marker stays in *sum until a real value turns up, so a caller can tell "nothing to
        // add" from a total of 0.
        if (*sum == kEmptyMaxInt) *sum = 0;
        *sum += v;
    }
}

int CQXMinuteFigure::HalfDivisionValue(int span, double* out) const {
    // A span of 100 in 4 divisions gives 12.5. Without divisions *out keeps the caller's value.
    if (divisionCount_ > 0 && out) *out = double(span) / divisionCount_ * 0.5;
    return span;
}

// ---- what a user drawing asks of the figure ----

LineDataPoint CQXMinuteFigure::ScreenToDataPoint(ui::Point p) {
    const CDoublePoint d = PointToValue(p.x, p.y);
    return LineDataPoint{d.x, d.y};
}

ui::Point CQXMinuteFigure::DataPointToScreen(const LineDataPoint& d) {
    return ValueToPoint(CDoublePoint{d.position, d.value});
}

void CQXMinuteFigure::GetValueRange(double* high, double* low) const {
    if (high) *high = high_.value();
    if (low) *low = low_.value();
}

void CQXMinuteFigure::Repaint(const ui::Rect& area) {
    invalid_ = area;
    if (CQXView* view = GetOwnView()) view->InvalidateObject(this);
}

// ---- minute times and value arrays ----

uint32_t PackMinuteTime(int year, int month, int day, int hour, int minute) {
    if (year < 1) return 0;
    // From 2000 on the year counts from 1990, so 2024 becomes 34.
    const int yy = year / 100 > 19 ? year % 100 + 10 : (year % 100) % 10;
    // yy mmddhhmm in 64-bit arithmetic: good up to 2032 in an unsigned word.
    const uint64_t packed = uint64_t(yy) * 100000000ull + uint64_t(month) * 1000000ull +
                            uint64_t(day) * 10000ull + uint64_t(hour) * 100ull + uint64_t(minute);
    return uint32_t(packed);
}

uint32_t UnpackMinuteDate(uint32_t packed) {
    // Dropping the hour and minute leaves yymmdd. For 15 March 2024, 10:30, the packed 3403151030
    // gives 340315, and adding 19900000 gives 20240315.
    return packed / 10000 + (packed / 1000000000 != 0 ? 19900000u : 19000000u);
}

bool IsBadDayRecord(const StockDay& r) {
    // One missing price is enough to reject the day; volume and amount play no part.
    return !(r.date != 0 && r.open > 0 && r.high > 0 && r.low > 0 && r.close > 0);
}

int GetIntRange(const int32_t* values, int from, int to, int startMax, int* min) {
    int max = startMax;
    if (!values) return max;
    for (int i = from; i < to; ++i) {
        const int v = values[i];
        // No-value entries are skipped, as they would otherwise distort the range. If nothing
        // valid is found, startMax is returned and *min stays as it was.
        if (v == kNoValueInt) continue;
        if (v > max) max = v;
        if (min && v < *min) *min = v;
    }
    return max;
}

int GetIntRangeFast(const int32_t* values, int from, int to, int startMax, double* min) {
    // The clamp keeps the conversion to int defined when the starting minimum lies outside the int
    // range.
    int lo = min ? int(std::clamp(*min, -2147483648.0, 2147483647.0)) : kNoValueInt;
    const int max = GetIntRange(values, from, to, startMax, &lo);
    if (min && lo < *min) *min = lo;
    return max;
}

FormulaValueCell GetCellRange(const FormulaValueCell* cells, int from, int to, double startMax,
                              double* min) {
    double max = startMax;
    if (!cells) return max;
    for (int i = from; i < to; ++i) {
        const double v = cells[i].value();
        if (v == kNoValueDouble || std::isnan(v)) continue;
        if (v > max) max = v;
        if (min && v < *min) *min = v;
    }
    return max;
}

// A nonzero start asks for the largest distance from base, at least start; zero asks for the
// largest value, at least 0, minus base. For values 3 and 12 with base 10, start 1 gives 7 and
// start 0 gives 2.
int MaxDeviation(const int32_t* values, int from, int to, int base, int start) {
    if (!values) return 0;
    if (start != 0) {
        int64_t best = start;
        // The difference is taken in 64 bits, since two ints far apart would overflow.
        for (int i = from; i < to; ++i) best = std::max<int64_t>(best, std::llabs(int64_t(values[i]) - base));
        return int(best);
    }
    int64_t largest = 0;
    for (int i = from; i < to; ++i) largest = std::max<int64_t>(largest, values[i]);
    return int(largest - base);
}
