// Moving-average built-ins: MA (simple), EMA (exponential), SMA (weight M of N) and DMA (a
// weight per bar). Each computes the whole series.
#include <algorithm>

#include "formula/builtin_support.h"
#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/system_fun.h"

using namespace builtins;

namespace {

// The running average of EMA and SMA: seeded with the first valid bar, which is not written;
// every later valid bar gets Y = (X * weight + Y * (n - weight)) / n... in the form each gives.
// `out` may be the input's own cells (each is read before it is written): then every cell is
// written, the ones without a result as no value.
template <bool over, class Step>
void RunningAverageInto(const TavDrawData* cells, TavDrawData* out, int count, Step step) {
    int i = 0;
    double y = 0.0;
    for (; i < count; ++i) {
        const double v = cells[i].value();
        if constexpr (over) OverwriteCell(out[i], kFormulaNoValue);
        if (IsValid(v)) {
            y = step(v, v);
            ++i;
            break;
        }
    }
    for (; i < count; ++i) {
        const double v = cells[i].value();
        if (!IsValid(v)) {
            if constexpr (over) OverwriteCell(out[i], kFormulaNoValue);
            continue;
        }
        y = step(y, v);
        if constexpr (over) {
            OverwriteCell(out[i], y);
        } else {
            out[i] = y;
        }
    }
}

template <class Step>
void RunningAverage(const TavDrawData* cells, TavDrawData* out, int count, Step step) {
    if (out == cells) {
        RunningAverageInto<true>(cells, out, count, step);
    } else {
        RunningAverageInto<false>(cells, out, count, step);
    }
}

// The result cells of EMA and SMA: the argument's own series when it has one (the average is
// written over it), else a new series; null when none could be made.
TavDrawData* AverageCells(EvaluatedArg* x, FormulaResultItem* item, int count) {
    if (TavDrawData* out = x->GiveCellsTo(item, count)) return out;
    return BeginSeries(item, count) ? item->cells : nullptr;
}

}  // namespace

TavDrawData CSystemFun::Fun_MA(CExpression* formula, FormulaNodeList* arguments,
                               FormulaResultItem* item, int32_t* status) {
    EvaluatedArg x, n;
    if (!EvaluateSeriesPair(formula, arguments, item, status, &x, &n)) return NoValue();
    const int count = std::max(x.Count(), n.Count());
    x.Spread(count);
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    const TavDrawData* cells = x.Cells();
    const int cellCount = x.Count();
    auto at = [&](int i) { return i >= 0 && i < cellCount ? cells[i].value() : kFormulaNoValue; };
    WindowSums sums(cells, cellCount);
    // A window that lacks a bar gives no value: a third of a sum is not an average.
    if (n.IsSeries()) {
        for (int i = n.FirstValidBar(count); i < count; ++i) {
            const double p = n.At(i);
            const int64_t length = IsValid(p) ? Trunc64(p) : 1;
            if (length <= 1) {
                out[i] = at(i);
                continue;
            }
            const int64_t first = static_cast<int64_t>(i) - length + 1;
            if (first < 0) continue;
            sums.MoveTo(static_cast<int>(first), i);
            if (sums.Missing() == 0) out[i] = sums.Sum() / static_cast<double>(length);
        }
        return SeriesWritten();
    }
    const double d = std::max(n.Number(), 1.0) - 1.0;
    const int64_t from = std::max<int64_t>(Trunc64(x.FirstValidBar(count) + d), 0);
    if (!(d > 0.0)) {
        for (int64_t i = from; i < count; ++i) {
            const double v = at(static_cast<int>(i));
            if (IsValid(v)) out[i] = v;
        }
        return SeriesWritten();
    }
    const double divisor = 1.0 + d;
    if (d < 2147483647.0 && d == static_cast<double>(static_cast<int64_t>(d))) {
        // A whole period: the window starts d bars back, as the truncation below gives it.
        const int64_t back = static_cast<int64_t>(d);
        if (back >= count) return SeriesWritten();
        const int start = static_cast<int>(std::max(from, back));
        // Inlined into the slide, so that the window's sums stay in registers.
        const auto emit = [&](int i, const WindowSums::State& window)
            __attribute__((always_inline)) {
            if (window.Missing() == 0) out[i] = window.Sum() / divisor;
        };
        // New cells, none with a buffer; the sums come from cells that hold no NaN.
        const auto emitSum = [&](int i, double sum) __attribute__((always_inline)) {
            out[i].SetComputedValue(sum / divisor);
        };
        sums.SlidePlain(static_cast<int>(back) + 1, start, count, emit, emitSum);
        return SeriesWritten();
    }
    for (int64_t i = from; i < count; ++i) {
        const int64_t first = Trunc64(static_cast<double>(i) - d);
        if (first < 0) continue;
        sums.MoveTo(static_cast<int>(first), static_cast<int>(i));
        if (sums.Missing() == 0) out[i] = sums.Sum() / divisor;
    }
    return SeriesWritten();
}

TavDrawData CSystemFun::Fun_EMA(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    if (!HasArguments(arguments, status)) return NoValue();
    nodElement* xNode = ArgumentAt(arguments, 0);
    nodElement* nNode = ArgumentAt(arguments, 1);
    if (xNode == nullptr || nNode == nullptr || formula == nullptr) return NoValue();
    if (BarCount(CSystemFun::GetDataSource(item, formula)) <= 0) return NoValue();
    const int64_t n = Trunc64(EvaluateInCaller(formula, nNode, item));
    if (n <= 0) return NoValue();
    EvaluatedArg x;
    x.Evaluate(formula, xNode, item);
    if (!IsValid(x.Number()) || !x.IsSeries()) return NoValue();
    const int count = x.Count();
    const TavDrawData* cells = x.Cells();
    TavDrawData* out = AverageCells(&x, item, count);
    if (out == nullptr) return NoValue();
    const double keep = static_cast<double>(n - 1);
    const double divisor = static_cast<double>(n + 1);
    RunningAverage(cells, out, count,
                   [=](double y, double v) { return (y * keep + 2.0 * v) / divisor; });
    return SeriesWritten();
}

TavDrawData CSystemFun::Fun_SMA(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    if (!HasArguments(arguments, status)) return NoValue();
    nodElement* xNode = ArgumentAt(arguments, 0);
    nodElement* nNode = ArgumentAt(arguments, 1);
    nodElement* mNode = ArgumentAt(arguments, 2);
    if (xNode == nullptr || nNode == nullptr || mNode == nullptr || formula == nullptr) {
        return NoValue();
    }
    if (BarCount(CSystemFun::GetDataSource(item, formula)) <= 0) return NoValue();
    const int64_t n = Trunc64(EvaluateInCaller(formula, nNode, item));
    const int64_t m = Trunc64(EvaluateInCaller(formula, mNode, item));
    if (n <= 0 || m <= 0 || n < m) return NoValue();
    EvaluatedArg x;
    x.Evaluate(formula, xNode, item);
    if (!IsValid(x.Number()) || !x.IsSeries()) return NoValue();
    const int count = x.Count();
    const TavDrawData* cells = x.Cells();
    TavDrawData* out = AverageCells(&x, item, count);
    if (out == nullptr) return NoValue();
    const double weight = static_cast<double>(m);
    const double keep = static_cast<double>(n - m);
    const double divisor = static_cast<double>(n);
    RunningAverage(cells, out, count,
                   [=](double y, double v) { return (v * weight + y * keep) / divisor; });
    return SeriesWritten();
}

TavDrawData CSystemFun::Fun_DMA(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    EvaluatedArg x, a;
    if (!EvaluateSeriesPair(formula, arguments, item, status, &x, &a)) return NoValue();
    const int count = std::max(x.Count(), a.Count());
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    bool start = true;
    double y = 0.0;
    for (int i = 0; i < count; ++i) {
        const double v = x.At(i);
        // A weight without value (a series cell or the constant) leaves the bar without value.
        const double w = a.At(i);
        if (!IsValid(v) || !IsValid(w)) continue;
        if (start) {
            y = v;
            start = false;
        }
        y = v * w + y * (1.0 - w);
        out[i] = y;
    }
    return SeriesWritten();
}
