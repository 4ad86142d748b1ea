/*
 * Draws how much volume traded at each price as horizontal bars, sells to the right of a centre
 * line and buys to the left, with a cursor that shows one level's figures in the header. Decoded
 * ticks go to AddTicks, which sums them into levels_, kept in falling price order, and recomputes
 * the scale limits. Draw then derives the steps and runs its parts in a fixed order, because the
 * price scale fills rowPrices_ for the bars and the bars fill levelPositions_ for the cursor.
 * Mouse and keys choose an index into levels_ and ask for a repaint.
 */
#include "forms/price_volume_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "common/market_rules.h"
#include "figures/form_records.h"
#include "figures/graphics.h"
#include "forms/futures_form.h"
#include "qdata/qx_disk.h"
#include "ui/keys.h"

namespace chart_forms {

namespace {

constexpr uint16_t kTickListAnswer = 0x0601;
constexpr uint16_t kPastTickAnswer = 0x0604;
constexpr size_t kTickListCountAt = 16;
constexpr size_t kTickListAt = 20;
constexpr size_t kTickPushItemHead = 12;  // code and 32-bit count
constexpr uint16_t kHongKongClass = 0x2000;
constexpr int kWheelStep = 120;
constexpr int kDefaultRowHeight = 18, kDefaultColumnWidth = 36;
constexpr int kMinPlotWidth = 72, kMinPlotHeight = 54;
constexpr int kScaleOverhang = 9;
// Room is added for this many levels at a time, so that new prices do not reallocate the list one
// by one.
constexpr size_t kLevelGrowth = 100;

template <typename T>
T At(const uint8_t* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

// Adds a half and truncates, so 2.5 gives 3. The clamp comes before the cast because converting a
// double outside the int32_t range is undefined.
int32_t Rnd(double x) { return int32_t(std::clamp(std::trunc(x + 0.5), -2147483648.0, 2147483647.0)); }

ui::COLORREF Colour(int16_t item) { return GetPublicData()->GetColor(item); }

}  // namespace

// Decodes at most count ticks, and no more than fit whole in length, so a count larger than the
// data is cut down and a partial tick at the end is left out.
std::vector<SpreadTick> DecodeSpreadTicks(const uint8_t* p, size_t length, int64_t count) {
    std::vector<SpreadTick> ticks;
    if (!p || count <= 0) return ticks;
    const size_t n = std::min<size_t>(size_t(count), length / kSpreadTickSize);
    ticks.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* t = p + i * kSpreadTickSize;
        ticks.push_back({At<int32_t>(t, 0), At<int32_t>(t, 4), At<int32_t>(t, 8), At<int32_t>(t, 12),
                         At<int32_t>(t, 16)});
    }
    return ticks;
}

// Walks the items of a tick push until it meets the instrument's code. An item is a code, a 32-bit
// count and that many ticks, so its count is needed to find the next one. No value means the
// instrument was not found or the data broke off; an empty list means it was found without ticks.
std::optional<std::vector<SpreadTick>> FindPushedTicks(const uint8_t* p, size_t length, const CodeInfo& code) {
    if (!p || length < kTickListAt) return std::nullopt;
    const int16_t items = At<int16_t>(p, kTickListCountAt);
    size_t at = kTickListAt;
    for (int i = 0; i < items && at + kTickPushItemHead <= length; ++i) {
        const CodeInfo c = At<CodeInfo>(p, at);
        const int64_t count = At<int32_t>(p, at + kCodeSize);
        const size_t body = at + kTickPushItemHead;
        // A negative count would move the position backwards or wrap when converted to size_t.
        if (count < 0) return std::nullopt;
        if (c == code) return DecodeSpreadTicks(p + body, length - body, count);
        // Another instrument's ticks must lie wholly inside the answer before they are stepped
        // over. Dividing the remaining length avoids an overflow in count times size.
        if (uint64_t(count) > (length - body) / kSpreadTickSize) return std::nullopt;
        at = body + size_t(count) * kSpreadTickSize;
    }
    return std::nullopt;
}

// Turns a quote record into a single tick, with the last price, the record's volume and the first
// bid and ask, so that AddTicks can handle quote pushes and tick lists alike.
std::optional<SpreadTick> TickOfPushRecord(const uint8_t* record, size_t length, const CodeInfo& code) {
    FormQuote q;
    // The book's best prices by layout: 24 and 64 in the stock layout, 84 and 124 in the futures
    // layout, whose 24 and 64 hold the previous settlement and the long positions closed.
    if (!DecodeFormQuote(record, length, code, &q)) return std::nullopt;
    if (CQXDisk::RealTimeRecordSize(code) < 20) return std::nullopt;
    SpreadTick t;
    t.price = q.last;
    t.volume = int32_t(q.volume);
    t.bid = q.bids[0].price;
    t.ask = q.asks[0].price;
    return t;
}

// Finds the index of the entry nearest to target, where n is the last index and the list holds at
// least n + 1 values. A tie goes to the lower value: for 105, both {100, 110} and {110, 100} yield
// the position of 100. Outside the range a rising list gives its nearer end, while a falling list
// gives its last index below the range and nothing above it.
std::optional<int> FindNearestLevel(int n, const std::vector<int32_t>& list, int32_t target, bool ascending) {
    if (n <= 0 || list.size() < size_t(n) + 1) return std::nullopt;
    for (int i = 0; i < n; ++i) {
        const int32_t a = list[size_t(i)], b = list[size_t(i) + 1];
        const int32_t lower = std::min(a, b), upper = std::max(a, b);
        if (lower <= target && target <= upper) {
            // Differences are taken in 64 bits, since two int32_t values can lie further apart
            // than an int32_t holds.
            const int64_t da = std::llabs(int64_t(target) - a), db = std::llabs(int64_t(target) - b);
            if (da == db) return a <= b ? i : i + 1;
            return da < db ? i : i + 1;
        }
    }
    if (!ascending) {
        if (target < list[size_t(n)]) return n;
        return std::nullopt;
    }
    // A rising list: a target below the first value belongs to it, above the last to the last.
    if (target < list[0]) return 0;
    return n;
}

// Works in whole numbers, so powers of ten are exact. An n of zero or less gives 1.
int64_t IntPower(int64_t x, int n) {
    int64_t r = 1;
    for (int i = 0; i < n; ++i) r *= x;
    return r;
}

CDrawSpread::CDrawSpread(const ui::Rect& rect, int left, int top, int right, int bottom)
    : margins_{left, top, right, bottom} {
    rect_ = rect;
    PlacePlot();
    if (!GetPublicData()->TestStyleFlag(1)) RemoveStyle(0x0400);
    SetHelpKey("[个股-右小图价]");
}

// Takes the margins off the rectangle. Margins wider or higher than the rectangle would give a
// negative size, which is collapsed to zero so that BuildGrid finds no rows or columns.
void CDrawSpread::PlacePlot() {
    plot_ = ui::Rect(rect_.left + margins_[0], rect_.top + margins_[1], rect_.right - margins_[2],
                     rect_.bottom - margins_[3]);
    if (plot_.Width() < 0) plot_.left = plot_.right = 0;
    if (plot_.Height() < 0) plot_.top = plot_.bottom = 0;
}

// Keeps a copy of the instrument and the figures derived from it. Unit and lot are held at 1 or
// more because prices and volumes are divided by them. A null instrument leaves the old one in
// place.
void CDrawSpread::SetStock(const StockUserInfo* instrument) {
    if (!instrument) return;
    CQXDrawObj::SetStock(instrument);
    instrument_.CopyFrom(instrument);
    const CodeInfo& code = instrument_.codeInfo;
    unit_ = std::max(1, GetStockPriceUnit(&code));
    decimals_ = GetStockDecimals(&code);
    lot_ = std::max(1, GetStockHandSize(&code, 0));
    if ((code.marketType & 0xF000) == kHongKongClass)
        RemoveStyle(0x0400);
    else
        AddStyle(0x0400);
}

// Drops the levels together with the cursor and positions that index them. The running total
// lastCumulative_ is left alone; AddTicks resets it when a full list arrives.
void CDrawSpread::ClearLevels() {
    levels_.clear();
    levelPositions_.clear();
    lastLevel_ = 0;
    cursorOn_ = false;
    cursorLevel_ = 0;
    largestVolume_ = largestDistance_ = 0;
}

// Returns the index of the price, or the place where it must be inserted to keep the falling
// order. With levels 110, 105 and 100, a price of 103 gives 2 and not found, so it goes in before
// 100.
int CDrawSpread::FindLevel(int32_t price, bool* found) const {
    // The levels fall in price.
    auto it = std::lower_bound(levels_.begin(), levels_.end(), price,
                               [](const SpreadLevel& l, int32_t p) { return l.price > p; });
    *found = it != levels_.end() && it->price == price;
    return int(it - levels_.begin());
}

// Adds a batch to the levels and recomputes the limits of both scales. A full list starts from
// nothing, while additions continue from the last running total. A reference of 0 means the
// instrument's previous close.
void CDrawSpread::AddTicks(const SpreadBatch& batch, CQXView* view, int32_t reference) {
    if (batch.ticks.empty() || !GetBaseMainFrame(view)) return;
    unit_ = std::max(1, GetStockPriceUnit(&instrument_.codeInfo));
    decimals_ = GetStockDecimals(&instrument_.codeInfo);
    reference_ = reference ? reference : instrument_.prevClose;
    if (batch.kind == SpreadBatchKind::FullList) {
        // A full list counts from the start, so its first tick must be measured from zero.
        lastCumulative_ = 0;
        ClearLevels();
    }
    const bool ownVolumes = (instrument_.codeInfo.marketType & 0xF000) == kHongKongClass;
    for (const SpreadTick& t : batch.ticks) {
        // A tick without volume must not reach the end of the loop: it would set the running total
        // to 0, and the next tick would count everything traded so far once more.
        if (t.volume == 0) continue;
        // Outside the kHongKongClass a tick carries a running total, and the trade is the
        // difference from the tick before: 500 followed by 530 adds 30. Within that class the
        // volume is taken as it stands.
        const int64_t v = ownVolumes ? int64_t(t.volume) : int64_t(t.volume) - lastCumulative_;
        if (v > 0) {
            bool found = false;
            const int at = FindLevel(t.price, &found);
            if (!found) {
                if (levels_.size() == levels_.capacity()) levels_.reserve(levels_.size() + kLevelGrowth);
                levels_.insert(levels_.begin() + at, SpreadLevel{t.price, 0, 0});
            }
            SpreadLevel& l = levels_[size_t(at)];
            // A trade at the bid counts as a sell and one at the ask as a buy. In between the
            // nearer price decides, and at equal distance the volume is halved, so 30 adds 15 to
            // both sides. The bid is tested first, so a trade where bid and ask are equal is a
            // sell.
            if (t.price == t.bid) {
                l.sellVolume += v;
            } else if (t.price == t.ask) {
                l.buyVolume += v;
            } else {
                const int64_t toBid = std::llabs(int64_t(t.price) - t.bid);
                const int64_t toAsk = std::llabs(int64_t(t.price) - t.ask);
                if (toBid == toAsk) {
                    l.sellVolume += v / 2;
                    l.buyVolume += v / 2;
                } else if (toBid < toAsk) {
                    l.sellVolume += v;
                } else {
                    l.buyVolume += v;
                }
            }
        }
        // Also moved on when the difference was not positive, so a total that falls becomes the
        // new base.
        lastCumulative_ = t.volume;
    }
    if (levels_.empty()) return;
    const int h = rows_ / 2;
    // The least half height of the price scale, one price tick for each row above the reference.
    // With a unit of 1000, two decimals and h = 5 the tick is 10 and m is 50. This keeps the scale
    // from going flat when trades took place at the reference alone.
    const int64_t m = decimals_ >= 1
                          ? int64_t(Rnd(double(unit_) / double(IntPower(10, decimals_)) * h + reference_)) - reference_
                          : h;
    // Recomputed over the full set of levels, since a batch may have raised a level that was
    // already there.
    largestVolume_ = 0;
    int64_t distance = 0;
    for (const SpreadLevel& l : levels_) {
        largestVolume_ = std::max({largestVolume_, l.buyVolume, l.sellVolume});
        distance = std::max<int64_t>(distance, std::llabs(int64_t(l.price) - reference_));
    }
    largestDistance_ = std::max(m, distance);
    BuildGrid();
    Repaint();
}

void CDrawSpread::Repaint() {
    invalid_ = rect_;
    if (CQXView* view = GetOwnView()) view->InvalidateObject(this);
}

void CDrawSpread::SetCursorLevel(int index) {
    cursorLevel_ = index;
    Repaint();
}

int CDrawSpread::MoveRect(const ui::Rect& rect, CQXView*) {
    rect_ = rect;
    PlacePlot();
    invalid_ = rect_;
    BuildGrid();
    return 1;
}

// Places the grid lines, one more than there are rows or columns. A fixed count sets the cell
// size, otherwise the cell size sets the count. Row lines run from the bottom up, so index 0 is
// the lowest price. With no row or column the lists stay empty, and Draw tests for that.
void CDrawSpread::BuildGrid() {
    rowLines_.clear();
    columnLines_.clear();
    const int width = plot_.Width(), height = plot_.Height();
    if (columnsFixed_) {
        if (columns_ > 0) columnWidth_ = width / columns_;
    } else {
        columns_ = columnWidth_ > 0 ? width / columnWidth_ : 0;
    }
    if (rowsFixed_) {
        if (rows_ > 0) rowHeight_ = height / rows_;
    } else {
        rows_ = rowHeight_ > 0 ? height / rowHeight_ : 0;
    }
    if (columns_ <= 0 || rows_ <= 0) return;
    // Lines are placed from a fractional step, so rounding does not add up: 100 pixels in 3
    // columns give 0, 33 and 67, and the last line is set to the edge itself.
    const float dx = float(width) / float(columns_), dy = float(height) / float(rows_);
    for (int i = 0; i < columns_; ++i) columnLines_.push_back(plot_.left + int(float(i) * dx + 0.5f));
    columnLines_.push_back(plot_.right);
    for (int i = 0; i < rows_; ++i) rowLines_.push_back(plot_.bottom - int(float(i) * dy + 0.5f));
    rowLines_.push_back(plot_.top);
}

// Raises an odd count by one so that a grid line falls exactly in the middle, where the reference
// price and zero volume lie. A height of 130 gives 7 rows of 18, which become 8 rows of 16. An
// even count goes back to the default cell size.
void CDrawSpread::MakeDivisionsEven() {
    if (rows_ % 2) {
        rows_ += 1;
        rowsFixed_ = true;
    } else {
        rowsFixed_ = false;
        rowHeight_ = kDefaultRowHeight;
    }
    if (columns_ % 2) {
        columns_ += 1;
        columnsFixed_ = true;
    } else {
        columnsFixed_ = false;
        columnWidth_ = kDefaultColumnWidth;
    }
    BuildGrid();
}

// Grows the plot to the right and downwards, and moves the outer edges with it so that the margins
// keep their size.
void CDrawSpread::EnsureMinimumSize() {
    if (plot_.Width() < kMinPlotWidth) {
        plot_.right = plot_.left + kMinPlotWidth;
        rect_.right = plot_.right + margins_[2];
    }
    if (plot_.Height() < kMinPlotHeight) {
        plot_.bottom = plot_.top + kMinPlotHeight;
        rect_.bottom = plot_.bottom + margins_[3];
    }
}

// Writes a price with the instrument's decimals. For p = 12345, unit 1000 and two decimals the
// whole part is 12 and the remainder 345 is divided by 1000 / 100, giving 12.34. A unit smaller
// than the scale multiplies instead: 123 with unit 10 gives 12.30. A negative whole part gives an
// empty text, which DrawPriceScale leaves out.
std::string CDrawSpread::PriceText(int32_t p) const {
    const int32_t U = std::max(1, unit_);
    if (decimals_ < 1) return p < 0 ? std::string() : base::Format("%ld", long(p / U));
    const int64_t whole = p / U;
    if (whole < 0) return std::string();
    int64_t fraction = std::llabs(int64_t(p)) % U;
    const int64_t scale = IntPower(10, decimals_);
    fraction = U < scale ? fraction * (scale / U) : fraction / std::max<int64_t>(1, U / scale);
    return base::Format("%01ld.%0*ld", long(whole), decimals_, long(fraction));
}

// Sets up the grid, the price and volume steps and the bar thickness, then draws the parts.
// Without levels it marks the object kSpreadEmpty and stops, though an embedded panel has by then
// painted its background.
void CDrawSpread::Draw(ui::DC* dc, const ui::Rect& clip) {
    if (!dc) return;
    if (TestStyle(kSpreadEmbedded)) {
        EnsureMinimumSize();
        dc->FillSolidRect(rect_, Colour(4));
    }
    if (levels_.empty()) {
        AddStyle(kSpreadEmpty);
        return;
    }
    RemoveStyle(kSpreadEmpty);
    ui::Rect meet;
    if (!meet.IntersectRect(clip, rect_)) return;
    if (TestStyle(kSpreadFramed)) {
        EnsureMinimumSize();
        dc->FillSolidRect(rect_, Colour(4));
        ui::Pen frame(ui::PS_SOLID, 2, Colour(21));
        ScopedSelect pen(dc, frame.GetSafeHandle());
        ScopedSelect brush(dc, ui::GetStockObject(ui::NULL_BRUSH));
        dc->Rectangle(rect_);
    }
    // MakeDivisionsEven may have fixed a count in an earlier draw, so the division starts again
    // from the default cell size.
    rowHeight_ = kDefaultRowHeight;
    columnWidth_ = kDefaultColumnWidth;
    rowsFixed_ = columnsFixed_ = false;
    BuildGrid();
    if (rows_ <= 0 || columns_ <= 0 || rowLines_.empty() || columnLines_.empty()) return;
    MakeDivisionsEven();
    if (rowLines_.empty() || columnLines_.empty()) return;
    invalid_ = rect_;
    const int64_t U = std::max(1, unit_);
    // The rows together span the largest distance above and below the reference, but one row
    // covers at least a price tick. A distance of 40 over 8 rows gives a step of 10, and around a
    // reference of 1000 the scale runs from 960 to 1040.
    priceStep_ = 2.0 * double(largestDistance_) / rows_;
    const double tick = double(U) / double(IntPower(10, decimals_));
    if (tick > priceStep_) priceStep_ = tick;
    topPrice_ = Rnd(reference_ + (rows_ / 2) * priceStep_);
    bottomPrice_ = Rnd(reference_ - (rows_ / 2) * priceStep_);
    // The thickness grows with the height and is raised to the next of the listed widths: 600 /
    // 140 = 4 becomes 5. Values above 7 stay as they are.
    int thickness = std::max(1, plot_.Height() / 140);
    for (int choice : {1, 2, 3, 5, 7})
        if (thickness <= choice) {
            thickness = choice;
            break;
        }
    barThickness_ = thickness;
    volumeStep_ = 2.0 * double(largestVolume_) / columns_;
    // The order matters: the price scale fills rowPrices_, which DrawBars needs to place the
    // levels, and DrawBars fills levelPositions_, which DrawCursorLine reads.
    DrawGrid(dc);
    DrawPriceScale(dc, clip);
    DrawVolumeScale(dc);
    DrawBars(dc);
    DrawCursorLine(dc);
    DrawInfoHeader(dc, clip);
}

void CDrawSpread::DrawGrid(ui::DC* dc) {
    ui::Pen solid(ui::PS_SOLID, lineWidth_, Colour(17));
    ui::Pen dotted(ui::PS_DOT, 1, Colour(17));
    ScopedSelect pen(dc, solid.GetSafeHandle());
    auto horizontal = [&](int y) {
        dc->MoveTo(plot_.left, y);
        dc->LineTo(plot_.right, y);
    };
    for (int y : rowLines_) horizontal(y);
    horizontal(plot_.top - kScaleOverhang);
    horizontal(plot_.bottom + kScaleOverhang);
    // Draw has made the column count even, so this is the middle line. It is drawn three times
    // side by side to stand out as the zero line; odd columns elsewhere are dotted.
    const int centre = (columns_ + 1) / 2;
    for (int i = 0; i <= columns_; ++i) {
        const bool full = i % 2 == 0 || i == centre;
        ScopedSelect p(dc, full ? solid.GetSafeHandle() : dotted.GetSafeHandle());
        const int x = columnLines_[size_t(i)];
        for (int dx : i == centre ? std::vector<int>{-lineWidth_, 0, lineWidth_} : std::vector<int>{0}) {
            dc->MoveTo(x + dx, plot_.top - kScaleOverhang);
            dc->LineTo(x + dx, plot_.bottom + kScaleOverhang);
        }
    }
}

void CDrawSpread::DrawPriceScale(ui::DC* dc, const ui::Rect& clip) {
    // Filled before the clip test, because the bars need the row prices even when the scale itself
    // is outside the area being repainted.
    rowPrices_.assign(size_t(rows_) + 1, 0);
    const double start = reference_ - rows_ * priceStep_ * 0.5;
    for (int i = 0; i <= rows_; ++i) rowPrices_[size_t(i)] = Rnd(start + i * priceStep_);
    ui::Rect side(rect_.left, rect_.top, plot_.left, rect_.bottom), meet;
    if (!meet.IntersectRect(side, clip) || reference_ <= 0) return;
    ScopedSelect font(dc, GetPublicData()->GetFont(2010));
    dc->SetBkMode(ui::TRANSPARENT);
    const int centre = (rows_ + 1) / 2;
    const int gap = decimals_ >= 1 ? 3 : 2;
    for (int i = 0; i <= rows_; ++i) {
        const std::string text = PriceText(rowPrices_[size_t(i)]);
        if (text.empty()) continue;
        // Rows count from the bottom, so an index under the centre is a price below the reference.
        dc->SetTextColor(Colour(i < centre ? 10 : i == centre ? 11 : 9));
        ui::Rect r(rect_.left, rowLines_[size_t(i)] - 8, plot_.left - gap, rowLines_[size_t(i)] + 8);
        dc->DrawText(text, &r, ui::DT_RIGHT | ui::DT_VCENTER | ui::DT_SINGLELINE);
    }
}

void CDrawSpread::DrawVolumeScale(ui::DC* dc) {
    ScopedSelect font(dc, GetPublicData()->GetFont(2010));
    dc->SetBkMode(ui::TRANSPARENT);
    const int centre = (columns_ + 1) / 2;
    for (int i = 0; i <= columns_; i += 2) {
        // Volume is zero at the centre and grows to both sides. With 8 columns and a largest
        // volume of 400 the step is 100, and columns 0, 2, 4, 6 and 8 show 400, 200, 0, 200 and
        // 400, before the division into lots.
        const double v = i == 0 || i == columns_ ? double(largestVolume_) / lot_
                                                 : std::fabs(i * volumeStep_ - double(largestVolume_)) / lot_;
        const std::string text = base::Format("%ld", long(std::floor(v + 0.5)));
        dc->SetTextColor(i == centre ? ui::RGB(255, 255, 255) : Colour(8));
        const int x = columnLines_[size_t(i)];
        ui::Rect r(x - 30, plot_.bottom + 13 - 8, x + 30, plot_.bottom + 13 + 8);
        dc->DrawText(text, &r, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    }
}

// Turns a price and a volume into the end point of a bar, using the row lines, row prices and
// steps set earlier in Draw. False depends on the scale alone and not on the level, so either the
// whole set of levels can be placed or none.
bool CDrawSpread::ValueToBar(int32_t price, int64_t volume, int side, int* x, int* y) const {
    // A flat scale or no volume places nothing: both divide below.
    if (topPrice_ == bottomPrice_ || largestVolume_ <= 0 || priceStep_ <= 0 || rowPrices_.size() < 2) return false;
    const int n = int(rowPrices_.size()) - 1;
    int row;
    if (price <= rowPrices_.front())
        row = 0;
    else if (price >= rowPrices_.back())
        row = n;
    else
        row = FindNearestLevel(n, rowPrices_, price, true).value_or(0);
    const double d = double(rowPrices_[size_t(row)]) - price;
    int yy;
    // Shifts from the nearest row line by the share of a step that the price lies away from it.
    // With lines at 100 and 118, a step of 10 and a price 5 under the row, y is 100 + 9 = 109. Row
    // 0 has no line below it to measure with, so a price off that row goes midway to row 1.
    if (row > 0)
        yy = rowLines_[size_t(row)] + Rnd((rowLines_[size_t(row) - 1] - rowLines_[size_t(row)]) * d / priceStep_);
    else
        yy = d != 0 ? (rowLines_[0] + rowLines_[1]) / 2 : rowLines_[0];
    if (yy <= plot_.top) yy = plot_.top + lineWidth_;
    if (yy >= plot_.bottom) yy = plot_.bottom - lineWidth_;
    // The largest volume fills half the plot width. In a plot 400 wide with a largest volume of
    // 1000, a volume of 500 gives a length of 100.
    const int length = int(double(plot_.Width()) * double(volume) / (2.0 * double(largestVolume_)));
    const int centre = columnLines_[size_t((columns_ + 1) / 2)];
    *x = side == 2 ? centre - length - 2 : centre + length + 2;
    *y = yy;
    return true;
}

// Draws the sell and buy bars of the levels and records where they lie. Entries are pushed in the
// order of levels_, so one index serves both lists.
void CDrawSpread::DrawBars(ui::DC* dc) {
    levelPositions_.clear();
    const int centre = columnLines_[size_t((columns_ + 1) / 2)];
    auto bar = [&](int from, int to, int y, ui::COLORREF colour) {
        ui::Rect r(std::min(from, to), y - barThickness_ / 2, std::max(from, to), y - barThickness_ / 2 + barThickness_);
        // A small volume can round to no width at all; one pixel keeps it visible.
        if (r.Width() < 1) r.right = r.left + 1;
        if (r.Height() < 1) r.bottom = r.top + 1;
        dc->FillSolidRect(r, colour);
        ui::Pen edge(ui::PS_SOLID, 1, colour);
        ScopedSelect pen(dc, edge.GetSafeHandle());
        dc->MoveTo(r.left, r.top);
        dc->LineTo(r.right, r.top);
    };
    for (const SpreadLevel& l : levels_) {
        int x = 0, y = 0;
        // Called even when nothing was sold, because it supplies the y that the cursor uses for
        // this level.
        if (!ValueToBar(l.price, l.sellVolume, 1, &x, &y)) continue;
        if (l.sellVolume != 0) bar(centre + 2, x - 2, y, Colour(10));
        if (l.buyVolume != 0 && ValueToBar(l.price, l.buyVolume, 2, &x, &y)) bar(x + 2, centre - 2, y, Colour(9));
        levelPositions_.push_back({y, l.price});
    }
    lastLevel_ = int(levels_.size()) - 1;
}

void CDrawSpread::DrawCursorLine(ui::DC* dc) {
    if (!cursorOn_ || levelPositions_.empty()) return;
    // New data may have shortened the list since the cursor was placed, so the index is brought
    // back into range before use.
    cursorLevel_ = std::clamp(cursorLevel_, 0, std::min(lastLevel_, int(levelPositions_.size()) - 1));
    const int y = levelPositions_[size_t(cursorLevel_)].first;
    ui::Pen line(ui::PS_SOLID, 1, Colour(55));
    ScopedSelect pen(dc, line.GetSafeHandle());
    const int old = dc->SetROP2(ui::R2_XORPEN);
    dc->MoveTo(plot_.left + 1, y);
    dc->LineTo(plot_.right - 1, y);
    dc->SetROP2(old);
}

void CDrawSpread::DrawInfoHeader(ui::DC* dc, const ui::Rect& clip) {
    ui::Rect band(rect_.left, rect_.top, rect_.right, plot_.top), meet;
    if (!meet.IntersectRect(band, clip)) return;
    const bool framed = TestStyle(kSpreadFramed) && !TestStyle(kSpreadEmbedded);
    const int left = framed ? plot_.left : rect_.left + 10, right = framed ? plot_.right : rect_.right;
    const int cell = (right - left) / 3;
    const char* const labels[3] = {framed ? "价位:" : "价:", framed ? "买量:" : "买:", framed ? "卖量:" : "卖:"};
    dc->SetBkMode(ui::TRANSPARENT);
    {
        ScopedSelect font(dc, GetPublicData()->GetFont(2003));
        dc->SetTextColor(Colour(5));
        for (int i = 0; i < 3; ++i) {
            ui::Rect r(left + i * cell, rect_.top, left + (i + 1) * cell, plot_.top - kScaleOverhang);
            dc->DrawText(labels[i], &r, ui::DT_LEFT | ui::DT_VCENTER | ui::DT_SINGLELINE);
        }
    }
    // The labels stay without a cursor; the figures need a chosen level.
    if (!cursorOn_ || levels_.empty()) return;
    const SpreadLevel& l = levels_[size_t(std::clamp(cursorLevel_, 0, int(levels_.size()) - 1))];
    ScopedSelect font(dc, GetPublicData()->GetFont(2010));
    // Both prices are compared in hundredths after whole-number division, so small differences
    // count as equal: with unit 1000, 10012 and 10010 both give 1001. The product is formed in 64
    // bits to avoid overflow.
    const int64_t mine = int64_t(100) * l.price / unit_, ref = int64_t(100) * reference_ / unit_;
    const std::string values[3] = {PriceText(l.price), base::Format("%ld", long(l.buyVolume / lot_)),
                                   base::Format("%ld", long(l.sellVolume / lot_))};
    const ui::COLORREF colours[3] = {Colour(mine > ref ? 9 : mine < ref ? 10 : 11), Colour(9), Colour(10)};
    for (int i = 0; i < 3; ++i) {
        dc->SetTextColor(colours[i]);
        ui::Rect r(left + i * cell, rect_.top, left + (i + 1) * cell - 4, plot_.top - kScaleOverhang);
        dc->DrawText(values[i], &r, ui::DT_RIGHT | ui::DT_VCENTER | ui::DT_SINGLELINE);
    }
}

// Moves the cursor to the level nearest to the price at the clicked height. A click above the
// highest level leaves the cursor unchanged. The result is 0 even when a level was chosen.
int CDrawSpread::HitTest(int x, int y, CQXView*, int select) {
    if (!select || !rect_.PtInRect(ui::Point(x, y))) return 0;
    // A flat plot or scale gives no price to look up.
    if (plot_.Height() <= 0 || topPrice_ == bottomPrice_ || levels_.empty()) return 0;
    // Reads the price linearly between the scale ends: on a scale from 960 to 1040 and 200 pixels
    // high, a click 50 above the bottom gives 960 + 0.25 * 80 = 980.
    const int32_t price = int32_t(bottomPrice_ + double(plot_.bottom - y) / plot_.Height() * (double(topPrice_) - bottomPrice_));
    std::vector<int32_t> prices;
    prices.reserve(levels_.size());
    for (const SpreadLevel& l : levels_) prices.push_back(l.price);
    const int n = int(prices.size()) - 1;
    std::optional<int> found;
    // FindNearestLevel needs two entries at least. A single level follows the same rule as a
    // falling list: a price at or below it is a hit, one above it is not.
    if (n == 0)
        found = price <= prices[0] ? std::optional<int>(0) : std::nullopt;
    else
        found = FindNearestLevel(n, prices, price, false);
    if (found) {
        cursorOn_ = true;
        SetCursorLevel(*found);
    }
    return 0;
}

// Moves the cursor through the levels and wraps at both ends. While it is hidden, Up shows it on
// the lowest price and Down on the highest, provided there are at least two levels. Escape is
// handled only while the cursor is on, but Up and Down count as handled in either case.
int CDrawSpread::OnViewKeyDown(unsigned key, unsigned, unsigned, CQXView*) {
    int handled = 0;
    int index = cursorLevel_;
    switch (int(key)) {
        case ui::VK_ESCAPE:
            handled = cursorOn_ ? 1 : 0;
            cursorOn_ = false;
            break;
        case ui::VK_END:
        case ui::VK_HOME:
            if (cursorOn_) {
                index = int(key) == ui::VK_END ? lastLevel_ : 0;
                handled = 1;
            }
            break;
        case ui::VK_UP:
            if (cursorOn_)
                index = index <= 0 ? lastLevel_ : index - 1;
            else if (lastLevel_ > 0) {
                cursorOn_ = true;
                index = lastLevel_;
            }
            handled = 1;
            break;
        case ui::VK_DOWN:
            if (cursorOn_)
                index = index >= lastLevel_ ? 0 : index + 1;
            else if (lastLevel_ > 0) {
                cursorOn_ = true;
                index = 0;
            }
            handled = 1;
            break;
        default:
            break;
    }
    SetCursorLevel(index);
    return handled;
}

// A full 120 of delta is one arrow key, so the wheel also shows a hidden cursor and wraps at the
// ends. What remains below 120 is dropped.
int CDrawSpread::OnMouseWheel(unsigned, short delta, ui::Point point) {
    if (!rect_.PtInRect(point)) return 0;
    CQXView* view = GetOwnView();
    for (int turn = delta; turn >= kWheelStep; turn -= kWheelStep) OnViewKeyDown(ui::VK_UP, 0, 0, view);
    for (int turn = delta; turn <= -kWheelStep; turn += kWheelStep) OnViewKeyDown(ui::VK_DOWN, 0, 0, view);
    return 1;
}

// Builds the request for the tick list, or for past ticks when kSpreadTrendBound is set. An
// instrument already given by the caller is left in place, but the request still names the panel's
// own one.
RequestPacket CDrawSpread::MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length, int,
                                             std::vector<StockUserInfo*>*, std::vector<RequestPacket>*,
                                             std::vector<int16_t>*) {
    StockUserInfo* own = GetStock();
    if (instrument && !*instrument) *instrument = own;
    if (length) *length = 0;
    if (!own) return nullptr;
    QuoteRequest request;
    request.head.index = uint8_t(kind);
    request.head.key = GetRequesterKey();
    request.head.code = own->codeInfo;
    request.head.count = 1;
    request.code = own->codeInfo;
    if (!TestStyle(kSpreadTrendBound)) {
        request.head.type = kTickListAnswer;
        RequestPacket packet(new uint8_t[sizeof request]);
        std::memcpy(packet.get(), &request, sizeof request);
        if (length) *length = int16_t(sizeof request);
        return packet;
    }
    // The old levels are dropped as soon as past ticks are asked for, so they are not taken for
    // the new ones while the answer is on its way.
    ClearLevels();
    constexpr size_t kPastTickRequestSize = 44;
    request.head.type = kPastTickAnswer;
    request.head.count = 3;
    // The buffer is zeroed because it can be longer than the request copied into it, and unset
    // bytes would otherwise be sent.
    RequestPacket packet(new uint8_t[kPastTickRequestSize]());
    std::memcpy(packet.get(), &request, sizeof request);
    const uint16_t all = 0xFFFF, from = 0;
    std::memcpy(packet.get() + 28, &all, 2);
    std::memcpy(packet.get() + 30, &from, 2);
    // The day is that of the page's trend; 0 asks for the current one.
    const int32_t day = 0;
    std::memcpy(packet.get() + 32, &day, 4);
    if (length) *length = int16_t(kPastTickRequestSize);
    return packet;
}

// Sorts answers three ways: quote pushes and tick pushes add to the levels, while a list that was
// asked for replaces them. A panel bound to a trend ignores both kinds of push, as they would mix
// later trades into the list it shows.
void CDrawSpread::OnCommData(const CommData* answer, CQXView* view) {
    if (!answer || !answer->data || answer->length < int32_t(kRequestHeadSize) || !IsCurrentAnswer(answer))
        return;
    const uint8_t* a = answer->data;
    const size_t length = size_t(answer->length);
    const uint16_t type = At<uint16_t>(a, 0);
    const bool trendBound = TestStyle(kSpreadTrendBound);
    const CodeInfo& code = instrument_.codeInfo;
    if (type == kPushRealTimeType) {
        // AddTicks takes volumes of the kHongKongClass as single trades, so quote records are not
        // passed on for it.
        if (trendBound || (code.marketType & 0xF000) == kHongKongClass) return;
        const int64_t found = FindFormItem(a, length, code);
        if (found < 0) return;
        const size_t at = size_t(found) + kFormItemHeadSize;
        const std::optional<SpreadTick> tick = TickOfPushRecord(a + at, length - at, code);
        if (tick) AddTicks({SpreadBatchKind::Additions, {*tick}}, view, 0);
        return;
    }
    if (IsTickPushAnswer(answer)) {
        if (trendBound) return;
        if (auto ticks = FindPushedTicks(a, length, code))
            AddTicks({SpreadBatchKind::Additions, std::move(*ticks)}, view, 0);
        return;
    }
    if (!IsAnswerForStock(*answer, nullptr) || !GetBaseMainFrame(view)) return;
    // A panel bound to a trend accepts past ticks alone; otherwise both list types are taken.
    if (type != kPastTickAnswer && (trendBound || type != kTickListAnswer)) return;
    const int32_t reference = trendBound ? SharedTrendReferencePrice() : 0;
    // Needed although AddTicks clears for a full list, because it returns before that when the
    // list is empty and the old levels would remain.
    ClearLevels();
    // The head's count is the list's 16-bit count; ticks past the answer's end are not there.
    const int64_t count = At<uint16_t>(a, kTickListCountAt);
    AddTicks({SpreadBatchKind::FullList, DecodeSpreadTicks(a + kTickListAt, length - kTickListAt, count)}, view,
             reference);
}

}  // namespace chart_forms
