// Highest and lowest value built-ins: HHV and LLV give the extreme of the last N bars, HHVBARS
// and LLVBARS the number of bars since it (equal extremes keep the earliest).
#include <algorithm>
#include <vector>

#include "formula/builtin_support.h"
#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/system_fun.h"

using namespace builtins;

namespace {

constexpr double kMaximumStart = -2147483648.0;
constexpr double kMinimumStart = 2147483647.0;
// Constant periods up to this many bars scan their window instead of keeping a queue.
constexpr double kDirectScanPeriod = 16.0;

// Whether v takes part and beats m: only a strictly higher (lower) value moves the extreme, so
// the running extreme never reaches its start value by a cell.
template <bool kHighest>
bool Beats(double v, double m) {
    if (!IsValid(v)) return false;
    return kHighest ? v > m : v < m;
}

template <bool kHighest>
bool IsCandidate(double v) {
    return Beats<kHighest>(v, kHighest ? kMaximumStart : kMinimumStart);
}

// Branch-free forms of the tests above, for the block scan whose data-driven branches would
// mispredict at every other bar. Better gives `a` when it is strictly more extreme than `b`,
// else `b`; Candidate gives v when it takes part, else the start value, which never beats a
// running extreme (that never leaves the start value's side).
template <bool kHighest>
[[gnu::always_inline]] inline double Better(double a, double b) {
    return kHighest ? (a > b ? a : b) : (a < b ? a : b);
}
template <bool kHighest>
[[gnu::always_inline]] inline double Candidate(double v) {
    constexpr double kStart = kHighest ? kMaximumStart : kMinimumStart;
    return IsCandidate<kHighest>(v) ? v : kStart;
}

// The window start of bar i: `shortWindows` (HHV, LLV) start at 0 while i < P; the BARS forms
// give a negative start there, and the bar is skipped.
int64_t WindowStart(double p, int i, bool shortWindows) {
    if (p <= 0.0) return 0;
    if (shortWindows && static_cast<double>(i) < p) return 0;
    return Trunc64(static_cast<double>(i) - p + 1.0);
}

// HHV and LLV of a whole period of at most kDirectScanPeriod bars, from bar `from` on. The bars
// fall into blocks of `period`: a window is the tail of one block and the head of the next, and
// the running extreme of each block's head and of the previous block's tail (from the back,
// where an equal value keeps the earlier bar) give the window's extreme in a few steps a bar.
// The earlier part wins a tie, so the value is the one the plain scan finds.
template <bool kHighest>
void BlockExtremes(const TavDrawData* cells, int count, int period, int from, TavDrawData* out) {
    constexpr double kStart = kHighest ? kMaximumStart : kMinimumStart;
    // The bars before the first full window look back to bar 0.
    const int firstFull = std::max(from, period - 1);
    for (int i = from; i < std::min(firstFull, count); ++i) {
        double m = kStart;
        for (int k = 0; k <= i; ++k) {
            const double v = cells[k].value();
            if (Beats<kHighest>(v, m)) m = v;
        }
        if (m != kStart) out[i] = m;
    }
    double tail[static_cast<int>(kDirectScanPeriod) + 1];
    double head = kStart;
    int offset = 0;  // the bar's place in its block
    for (int l = 0; l < count; ++l, ++offset) {
        if (offset == period) offset = 0;
        if (offset == 0) {
            if (l >= period) {
                double m = kStart;
                // From the back, an equal value takes the later bar's place: the running
                // extreme stays only when strictly more extreme (this tells -0.0 from 0.0).
                for (int k = period - 1; k >= 0; --k) {
                    m = Better<kHighest>(m, Candidate<kHighest>(cells[l - period + k].value()));
                    tail[k] = m;
                }
            }
            head = kStart;
        }
        head = Better<kHighest>(Candidate<kHighest>(cells[l].value()), head);
        if (l < firstFull) continue;
        double m = head;
        if (offset != period - 1) m = Better<kHighest>(head, tail[offset + 1]);
        if (m != kStart) out[l] = m;
    }
}

template <bool kHighest>
TavDrawData ExtremeBuiltin(bool bars, CExpression* formula, FormulaNodeList* arguments,
                           FormulaResultItem* item, int32_t* status) {
    EvaluatedArg x, n;
    if (!EvaluateSeriesPair(formula, arguments, item, status, &x, &n)) return NoValue();
    const int count = std::max(x.Count(), n.Count());
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    const bool shortWindows = !bars;

    if (n.IsSeries()) {
        for (int i = 0; i < count; ++i) {
            const double p = n.At(i);
            if (!IsValid(p)) continue;
            const int64_t first = WindowStart(p, i, shortWindows);
            if (first < 0) continue;
            double m = kHighest ? kMaximumStart : kMinimumStart;
            int at = -1;
            for (int64_t k = first; k <= i; ++k) {
                const double v = x.At(static_cast<int>(k));
                if (Beats<kHighest>(v, m)) {
                    m = v;
                    at = static_cast<int>(k);
                }
            }
            if (at < 0) continue;
            out[i] = bars ? static_cast<double>(i - at) : m;
        }
        return SeriesWritten();
    }

    // A constant period: the window start only moves forward, so the candidates for the extreme
    // are kept in a queue of falling (rising) values with the earliest of equal values first.
    const double p = n.Number();
    if (!IsValid(p)) return SeriesWritten();
    const TavDrawData* cells = x.Cells();
    const int cellCount = x.Count();
    if (!bars && p >= 1.0 && p <= kDirectScanPeriod &&
        p == static_cast<double>(static_cast<int>(p))) {
        BlockExtremes<kHighest>(cells, cellCount, static_cast<int>(p), x.FirstValidBar(count), out);
        return SeriesWritten();
    }
    if (p > 0.0 && p <= kDirectScanPeriod) {
        // A short window is scanned at every bar: the same extreme (the earliest of equal
        // values) without the queue's unpredictable branches.
        for (int i = x.FirstValidBar(count); i < count; ++i) {
            const int64_t first = WindowStart(p, i, shortWindows);
            if (first < 0) continue;
            const int last = std::min(i, cellCount - 1);
            double m = kHighest ? kMaximumStart : kMinimumStart;
            int at = -1;
            for (int k = static_cast<int>(first); k <= last; ++k) {
                const double v = cells[k].value();
                if (Beats<kHighest>(v, m)) {
                    m = v;
                    at = k;
                }
            }
            if (at < 0) continue;
            out[i] = bars ? static_cast<double>(i - at) : m;
        }
        return SeriesWritten();
    }
    std::vector<int> queue;  // bars; [head, queue.size()) is the live part
    queue.reserve(static_cast<size_t>(std::min(cellCount, 1 << 16)));
    size_t head = 0;
    int next = 0;  // the next bar to enter the queue
    for (int i = x.FirstValidBar(count); i < count; ++i) {
        const int64_t first = WindowStart(p, i, shortWindows);
        if (first < 0) continue;
        for (; next <= i && next < cellCount; ++next) {
            const double v = cells[next].value();
            if (!IsCandidate<kHighest>(v)) continue;
            while (queue.size() > head && Beats<kHighest>(v, cells[queue.back()].value())) {
                queue.pop_back();
            }
            queue.push_back(next);
        }
        while (queue.size() > head && queue[head] < first) ++head;
        if (queue.size() == head) continue;
        const int at = queue[head];
        out[i] = bars ? static_cast<double>(i - at) : cells[at].value();
    }
    return SeriesWritten();
}

}  // namespace

TavDrawData CSystemFun::Fun_HHV(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    return ExtremeBuiltin<true>(false, formula, arguments, item, status);
}
TavDrawData CSystemFun::Fun_LLV(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    return ExtremeBuiltin<false>(false, formula, arguments, item, status);
}
TavDrawData CSystemFun::Fun_HHVBARS(CExpression* formula, FormulaNodeList* arguments,
                                    FormulaResultItem* item, int32_t* status) {
    return ExtremeBuiltin<true>(true, formula, arguments, item, status);
}
TavDrawData CSystemFun::Fun_LLVBARS(CExpression* formula, FormulaNodeList* arguments,
                                    FormulaResultItem* item, int32_t* status) {
    return ExtremeBuiltin<false>(true, formula, arguments, item, status);
}
