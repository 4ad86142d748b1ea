// What the built-in functions share: reading their argument lists, evaluating arguments into
// result items of their own, writing a series result, and the window sums of the moving
// averages and statistics. Also the two records that other modules hand to or read from the
// built-ins: the member array of the block built-ins and the bar distance of a DRAWLINE cell.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "formula/markers.h"
#include "formula/shared_records.h"

class CExpression;
class CQXDataSource;
struct CommRealTimeDataEmpty;
struct nodElement;

// The block report hands the BK_ built-ins the quote records of a block's members as this
// array, held in the call-record slot of a first argument node of kind 172 that does not own
// its call record (no kNodeOwnsObjectRef). The records stay the report's.
using BlockMemberArray = std::vector<const CommRealTimeDataEmpty*>;

// The whole bar distance from a DRAWLINE start to its end point. The first byte of the
// attachment keeps only its low 8 bits; the full distance travels as the number of the
// attachment's one cell. 0 when the line has no end point.
int64_t DrawLineDistance(const FormulaCellAttachment* attachment);

// The calendar time (local, standard time, 64-bit seconds) of a bar date number: yyyymmdd, a
// minute date (year - 1990) x 10^8 + mmddhhmm or mmddhhmm of the current year; -1 when the day,
// month, hour or minute is out of range.
int64_t FormulaDateToTime(int64_t date);

namespace builtins {

inline bool IsValid(double v) { return v != kFormulaNoValue; }
// A condition holds when it has a value and is not 0.
inline bool IsMet(double v) { return v != kFormulaNoValue && v != 0.0; }

// Toward zero, limited to the 64-bit range (NaN gives 0).
inline int64_t Trunc64(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return static_cast<int64_t>(9.2e18);
    if (v <= -9.2e18) return static_cast<int64_t>(-9.2e18);
    return static_cast<int64_t>(v);
}
// Toward zero, limited to the int range (NaN gives 0).
inline int TruncInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

inline void SetStatus(int32_t* status, int32_t value) {
    if (status != nullptr) *status = value;
}

inline TavDrawData NoValue() { return TavDrawData(kFormulaNoValue); }
inline TavDrawData SeriesWritten() { return TavDrawData(kFormulaSeriesWritten); }

inline bool IsSingleBar(const FormulaResultItem* item) {
    return item != nullptr && item->TestStyle(FormulaResultItem::kSingleBar) != 0;
}

// The number of arguments (0 without a list).
int ArgumentCount(const FormulaNodeList* arguments);
// True when the list holds at least one argument; otherwise the status becomes 0.
bool HasArguments(const FormulaNodeList* arguments, int32_t* status);
// The argument node at `index`, null outside the list.
nodElement* ArgumentAt(const FormulaNodeList* arguments, int index);
// The text of a text literal argument ('...'); false for any other node.
bool GetTextLiteral(const nodElement* node, std::string* text);

// The index of the first cell that holds a value; `count` when none does.
int FirstValid(const TavDrawData* cells, int count);

// The bar count of a data source, 0 without one.
int BarCount(const CQXDataSource* source);

// The evaluator's own temporaries hand their cell arrays back here instead of to the host, and
// new series take one of the same count from here before asking the host: a chart recalculates
// the same series over and over, and every new host array is a large block that is fresh memory
// to write. At most two arrays per thread are kept, each freed later through the hook that goes
// with the allocator it came from.
// Releases the item's cells (as ReleaseCells), keeping its own array for reuse.
void RecycleCells(FormulaResultItem* item);
// A kept array of exactly `count` cells, every cell without value and without attachment, made
// by the current allocator; null when there is none.
TavDrawData* ReuseCells(int count);

// An argument evaluated into a result item of its own (taking the caller's source and context);
// released with the object.
class EvaluatedArg {
  public:
    EvaluatedArg() = default;
    ~EvaluatedArg() { RecycleCells(&item_); }
    EvaluatedArg(const EvaluatedArg&) = delete;
    EvaluatedArg& operator=(const EvaluatedArg&) = delete;

    // Evaluates `node`; without a formula or a node the argument is a constant without value.
    void Evaluate(CExpression* formula, nodElement* node, const FormulaResultItem* caller);

    bool IsSeries() const { return item_.cells != nullptr && item_.count > 0; }
    int Count() const { return IsSeries() ? item_.count : 0; }
    double Number() const { return number_; }
    const TavDrawData* Cells() const { return IsSeries() ? item_.cells : nullptr; }
    // The value at bar i: the series cell (no value outside it) or the constant.
    double At(int i) const {
        if (!IsSeries()) return number_;
        return i >= 0 && i < item_.count ? item_.cells[i].value() : kFormulaNoValue;
    }
    // The first bar with a value: of the series, or 0 for a constant with a value and `count`
    // for one without.
    int FirstValidBar(int count) const;
    // A constant becomes a series of `count` cells holding it (nothing for a series).
    void Spread(int count);
    FormulaResultItem* Item() { return &item_; }
    // Hands the argument's own series to `item` when it holds exactly `count` cells, so that an
    // element-wise built-in writes its result over it instead of into a new series; the
    // argument is left without a series. Null (nothing changed) for borrowed cells or another
    // count. The caller writes every cell, with OverwriteCell.
    TavDrawData* GiveCellsTo(FormulaResultItem* item, int count);

  private:
    FormulaResultItem item_;
    double number_ = kFormulaNoValue;
};

// Sets a cell that is written over (see GiveCellsTo) as a cell of a new series: the number and
// no attachment.
[[gnu::always_inline]] inline void OverwriteCell(TavDrawData& cell, double v) {
    if (cell.attachment() != nullptr) cell.ReleaseBuffer();
    cell = v;
}

// Evaluates `node` in the caller's own item and gives only its number (no value without a
// formula or node).
double EvaluateInCaller(CExpression* formula, nodElement* node, FormulaResultItem* caller);

// The common start of the two-argument series built-ins: an argument list (else the status
// becomes 0), a data source with bars, a formula and both argument nodes; then both arguments
// evaluated into items of their own, at least one of them a series. False means no value.
bool EvaluateSeriesPair(CExpression* formula, FormulaNodeList* arguments, FormulaResultItem* item,
                        int32_t* status, EvaluatedArg* first, EvaluatedArg* second);

// Makes the caller's item hold `count` cells of its own, all without value, ready for a series
// result (borrowed cells are let go first, never written). False when no cells could be made.
bool BeginSeries(FormulaResultItem* item, int count);

// Sum and shifted sum of squares of a moving window over cells, kept incrementally. The values
// are shifted by the first value met when the sums are rebuilt, so that the variance formulas
// do not lose their digits to large prices. The rounding of the running sums grows with the
// largest term they took in; when that could show against what the window holds now (a window
// that let go of large values and holds small ones), or after many steps, the sums are rebuilt
// from the cells.
class WindowSums {
  public:
    // The window and its sums.
    struct State {
        int first = 0;
        int last = -1;
        int missing = 0;
        int steps = 0;
        double shift = 0.0;
        double shiftedSum = 0.0;
        double shiftedSquares = 0.0;
        double scale = 0.0;  // the largest |x - shift| taken in since the rebuild

        int Length() const { return last - first + 1; }
        // Cells of the window without value.
        int Missing() const { return missing; }
        // The sum of the valid cells.
        double Sum() const { return shiftedSum + shift * (Length() - missing); }
        // Sum and sum of squares of (x - Shift()) over the valid cells.
        double ShiftedSum() const { return shiftedSum; }
        double ShiftedSquares() const { return shiftedSquares; }
        double Shift() const { return shift; }
    };

    WindowSums(const TavDrawData* cells, int count) : cells_(cells), count_(count) {}

    // Moves the window to the bars first..last (inclusive). Inlined into the per-bar loops of
    // the built-ins, so that the sums stay in registers.
    [[gnu::always_inline]] void MoveTo(int first, int last) {
        State& s = state_;
        // The common step of a moving window, one bar on: the slide below, without its loops.
        if (first == s.first + 1 && last == s.last + 1 && s.last >= s.first &&
            s.steps < std::max(s.Length(), 4096)) {
            Remove(s, s.first);
            Add(s, last);
            s.steps += 2;
            s.first = first;
            s.last = last;
            if (NeedsRebuild(s)) s = Rebuilt(first, last);
            return;
        }
        const bool slide = s.last >= s.first && first >= s.first && first <= s.last + 1 &&
                           last >= s.last && s.steps < std::max(s.Length(), 4096);
        if (!slide) {
            s = Rebuilt(first, last);
            return;
        }
        for (int i = s.first; i < first; ++i) Remove(s, i);
        for (int i = s.last + 1; i <= last; ++i) Add(s, i);
        s.steps += (first - s.first) + (last - s.last);
        s.first = first;
        s.last = last;
        if (NeedsRebuild(s)) s = Rebuilt(first, last);
    }

    // For every bar i of from..to-1, moves a fresh window of `length` bars to end at i (as
    // MoveTo(i - length + 1, i) does) and calls emit(i, state). The windows lie inside the
    // cells (length >= 1, from - length + 1 >= 0, to <= the cell count). The same sums as bar
    // by bar with MoveTo, with the window kept in registers between the bars.
    template <class Emit>
    [[gnu::always_inline]] void Slide(int length, int from, int to, Emit emit) {
        if (from >= to) return;
        const State s = Rebuilt(from - length + 1, from);
        emit(from, s);
        SlideOn(s, length, from + 1, to, emit);
    }

    // As Slide, with emitSum(i, Sum()) for the windows that lie in a stretch of cells which
    // all hold plain numbers (FormulaValueCell::AllPlainNumbers): there the same operations in
    // the same order, so the same sums, without the per-cell tests. From the first stretch
    // that does not, the windows go on as Slide's, through emit.
    template <class Emit, class EmitSum>
    [[gnu::always_inline]] void SlidePlain(int length, int from, int to, Emit emit,
                                           EmitSum emitSum) {
        if (from >= to) return;
        if (!FormulaValueCell::AllPlainNumbers(cells_ + (from - length + 1), length,
                                               kFormulaNoValue)) {
            Slide(length, from, to, emit);
            return;
        }
        State s = Rebuilt(from - length + 1, from);
        const double lengthNumber = length;
        // Sum() adds shift * (Length() - Missing()), which only a rebuild changes.
        double base = s.shift * lengthNumber;
        emitSum(from, s.shiftedSum + base);
        double shift = s.shift;
        double sum = s.shiftedSum;
        double squares = s.shiftedSquares;
        double scale = s.scale;
        // The steps limit lets a window make this many two-step moves after a rebuild (steps
        // < the limit before each); the next bar rebuilds it.
        const int movesPerRebuild = (std::max(length, 4096) + 1) / 2;
        int rebuiltAt = from;
        // steps * length of the rebuild test: whole numbers far below 2^53, so kept exactly by
        // adding.
        double stepsLength = 0.0;
        const double stepLength = 2.0 * lengthNumber;
        // Checked a stretch at a time, while it is in the cache.
        constexpr int kStretch = 4096;
        int i = from + 1;
        while (i < to) {
            const int stretchEnd = std::min(to, i + kStretch);
            if (!FormulaValueCell::AllPlainNumbers(cells_ + i, stretchEnd - i, kFormulaNoValue)) {
                s.first = i - length;
                s.last = i - 1;
                s.missing = 0;
                s.steps = 2 * (i - 1 - rebuiltAt);
                s.shift = shift;
                s.shiftedSum = sum;
                s.shiftedSquares = squares;
                s.scale = scale;
                SlideOn(s, length, i, to, emit);
                return;
            }
            while (i < stretchEnd) {
                const int end = std::min(stretchEnd, rebuiltAt + movesPerRebuild + 1);
                for (; i < end; ++i) {
                    const double gone = cells_[i - length].PlainValue() - shift;
                    const double x = cells_[i].PlainValue() - shift;
                    sum -= gone;
                    squares -= gone * gone;
                    sum += x;
                    squares += x * x;
                    scale = std::max(scale, std::fabs(x));
                    stepsLength += stepLength;
                    if (stepsLength * scale * scale > 1e3 * squares) [[unlikely]] {
                        break;
                    }
                    emitSum(i, sum + base);
                }
                if (i >= stretchEnd) break;
                // The rounding bound was passed at bar i, or bar i is the first past the steps
                // limit.
                s = Rebuilt(i - length + 1, i);
                shift = s.shift;
                sum = s.shiftedSum;
                squares = s.shiftedSquares;
                scale = s.scale;
                rebuiltAt = i;
                stepsLength = 0.0;
                base = shift * lengthNumber;
                emitSum(i, sum + base);
                ++i;
            }
        }
        s.first = to - length;
        s.last = to - 1;
        s.missing = 0;
        s.steps = 2 * (to - 1 - rebuiltAt);
        s.shift = shift;
        s.shiftedSum = sum;
        s.shiftedSquares = squares;
        s.scale = scale;
        state_ = s;
    }

    int Length() const { return state_.Length(); }
    int Missing() const { return state_.Missing(); }
    double Sum() const { return state_.Sum(); }
    double ShiftedSum() const { return state_.ShiftedSum(); }
    double ShiftedSquares() const { return state_.ShiftedSquares(); }
    double Shift() const { return state_.Shift(); }

  private:
    // Slide's bars from..to-1 after a window `s` that ends at bar from - 1.
    template <class Emit>
    [[gnu::always_inline]] void SlideOn(State s, int length, int from, int to, Emit emit) {
        const int stepsLimit = std::max(length, 4096);
        // The step count and the length as the rebuild test converts them, kept converted.
        const double lengthNumber = length;
        double steps = s.steps;
        for (int i = from; i < to; ++i) {
            const int first = i - length + 1;
            if (s.steps < stepsLimit) {
                RemoveInside(s, s.first);
                AddInside(s, i);
                s.steps += 2;
                steps += 2.0;
                s.first = first;
                s.last = i;
                if (steps * lengthNumber * s.scale * s.scale > 1e3 * s.shiftedSquares) {
                    s = Rebuilt(first, i);
                    steps = 0.0;
                }
            } else {
                s = Rebuilt(first, i);
                steps = 0.0;
            }
            emit(i, static_cast<const State&>(s));
        }
        state_ = s;
    }
    // The rounding so far, about steps * length * scale^2 * 2^-52, must stay below 1e-13 of the
    // squares the window holds (these bound its sum as well).
    [[gnu::always_inline]] static bool NeedsRebuild(const State& s) {
        return static_cast<double>(s.steps) * s.Length() * s.scale * s.scale >
               1e3 * s.shiftedSquares;
    }
    // Runs often (the rounding bound above is tight for long, quiet windows): the bars outside
    // the cells are counted as missing up front and the rest summed in order, as Add does.
    // Returned by value so that the sliding loops keep their state out of memory.
    State Rebuilt(int first, int last) const {
        State s;
        s.first = first;
        s.last = last;
        const int lo = std::max(first, 0);
        const int hi = std::min(last, count_ - 1);
        int missing = last >= first ? last - first + 1 : 0;
        if (lo <= hi) missing -= hi - lo + 1;
        for (int i = lo; i <= hi; ++i) {
            if (IsValid(cells_[i].value())) {
                s.shift = cells_[i].value();
                break;
            }
        }
        const double shift = s.shift;
        double sum = 0.0;
        double squares = 0.0;
        double scale = 0.0;
        for (int i = lo; i <= hi; ++i) {
            const double v = cells_[i].value();
            if (!IsValid(v)) {
                ++missing;
                continue;
            }
            const double x = v - shift;
            sum += x;
            squares += x * x;
            scale = std::max(scale, std::fabs(x));
        }
        s.missing = missing;
        s.shiftedSum = sum;
        s.shiftedSquares = squares;
        s.scale = scale;
        return s;
    }
    [[gnu::always_inline]] double At(int i) const {
        return i >= 0 && i < count_ ? cells_[i].value() : kFormulaNoValue;
    }
    [[gnu::always_inline]] static void AddValue(State& s, double v) {
        if (!IsValid(v)) {
            ++s.missing;
            return;
        }
        const double x = v - s.shift;
        s.shiftedSum += x;
        s.shiftedSquares += x * x;
        s.scale = std::max(s.scale, std::fabs(x));
    }
    [[gnu::always_inline]] static void RemoveValue(State& s, double v) {
        if (!IsValid(v)) {
            --s.missing;
            return;
        }
        const double x = v - s.shift;
        s.shiftedSum -= x;
        s.shiftedSquares -= x * x;
    }
    [[gnu::always_inline]] void Add(State& s, int i) const { AddValue(s, At(i)); }
    [[gnu::always_inline]] void Remove(State& s, int i) const { RemoveValue(s, At(i)); }
    // For bars known to lie inside the cells.
    [[gnu::always_inline]] void AddInside(State& s, int i) const { AddValue(s, cells_[i].value()); }
    [[gnu::always_inline]] void RemoveInside(State& s, int i) const {
        RemoveValue(s, cells_[i].value());
    }

    const TavDrawData* cells_;
    int count_;
    State state_;
};

}  // namespace builtins
