// Counting, summing and reference built-ins: they look back over the bars of a series and always
// answer with a whole series or with no value.
#include <algorithm>
#include <vector>

#include "formula/builtin_support.h"
#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/system_fun.h"

using namespace builtins;

namespace {

// The one series argument of BARSCOUNT, BARSLAST and BARSSINCE; false means no value.
bool EvaluateSeriesOne(CExpression* formula, FormulaNodeList* arguments, FormulaResultItem* item,
                       int32_t* status, EvaluatedArg* x) {
    // Evaluation comes last, so an argument is not evaluated when there are no bars or no node.
    // The result stays in the caller's x, which the three callers then walk from bar 0 with a
    // running counter.
    if (!HasArguments(arguments, status)) return false;
    if (BarCount(CSystemFun::GetDataSource(item, formula)) <= 0 || formula == nullptr) return false;
    nodElement* node = ArgumentAt(arguments, 0);
    if (node == nullptr) return false;
    x->Evaluate(formula, node, item);
    return IsValid(x->Number()) && x->IsSeries();
}

// The windows of COUNT and SUM. visit(i, first, growing) is called for every bar that gets a
// window: the bars first..i; `growing` marks the window that always starts at bar 0.
template <class Visit>
void ForEachCountWindow(const EvaluatedArg& x, const EvaluatedArg& n, int count, Visit visit) {
    // A period given per bar is read at the bar where the window ends, so neighbouring windows can
    // differ in length and the start can move backwards. Bars before the first valid period get no
    // window.
    if (n.IsSeries()) {
        for (int i = n.FirstValidBar(count); i < count; ++i) {
            const double p = n.At(i);
            // A missing period or one below 1 asks for everything so far, the bars 0..i.
            if (!IsValid(p) || Trunc64(p) < 1) {
                visit(i, 0, true);
                continue;
            }
            // The series form spans N + 1 bars, i - N .. i.
            const int64_t first = i - Trunc64(p);
            // The window would begin before bar 0. It is not shortened: the bar gets no visit and
            // so no value. At bar 5 a period of 3 gives the bars 2..5, at bar 2 it gives nothing.
            if (first < 0) continue;
            visit(i, static_cast<int>(first), false);
        }
        return;
    }
    // d is the distance from the first to the last bar of a constant window, so N = 3 gives d = 2
    // and three bars. Any constant up to 1 gives d = 0, which selects the growing window below.
    const double d = std::max(n.Number(), 1.0) - 1.0;
    // The first full window begins at the first valid bar of x: if that is bar 2 and N = 3, the
    // visits start at bar 4 with the bars 2..4.
    const int64_t from = Trunc64(x.FirstValidBar(count) + d);
    for (int64_t i = std::max<int64_t>(from, 0); i < count; ++i) {
        if (!(d > 0.0)) {
            visit(static_cast<int>(i), 0, true);
            continue;
        }
        // The fraction is dropped after the subtraction, so N = 3.5 at bar 5 gives 5 - 2.5 = 2.5
        // and the window 2..5.
        const int64_t first = Trunc64(static_cast<double>(i) - d);
        if (first < 0) continue;
        visit(static_cast<int>(i), static_cast<int>(first), false);
    }
}

}  // namespace

// Numbers the bars that hold a value, and 0 is a value too. The input missing, 4, 0, missing, 7
// gives none, 1, 2, none, 3.
TavDrawData CSystemFun::Fun_BARSCOUNT(CExpression* formula, FormulaNodeList* arguments,
                                      FormulaResultItem* item, int32_t* status) {
    EvaluatedArg x;
    if (!EvaluateSeriesOne(formula, arguments, item, status, &x)) return NoValue();
    const int count = x.Count();
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    int counter = 0;
    for (int i = 0; i < count; ++i) {
        if (IsValid(x.At(i))) out[i] = ++counter;
    }
    return SeriesWritten();
}

// The bar with a value other than 0 counts itself as 1, and each later 0 adds one. Before the
// first such bar the result is 0, not missing: 0, 1, 0, 0, 1 gives 0, 1, 2, 3, 1.
TavDrawData CSystemFun::Fun_BARSLAST(CExpression* formula, FormulaNodeList* arguments,
                                     FormulaResultItem* item, int32_t* status) {
    EvaluatedArg x;
    if (!EvaluateSeriesOne(formula, arguments, item, status, &x)) return NoValue();
    const int count = x.Count();
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    int counter = 0;
    bool seen = false;
    for (int i = 0; i < count; ++i) {
        const double v = x.At(i);
        // A gap neither advances the counter nor gets a result; counting resumes after it where it
        // stopped.
        if (!IsValid(v)) continue;
        if (v != 0.0) {
            counter = 1;
            seen = true;
        } else if (seen) {
            ++counter;
        }
        out[i] = counter;
    }
    return SeriesWritten();
}

// Counts from the first value other than 0, which itself gets 0. Later ones do not restart the
// count: 0, 1, 0, 1 gives none, 0, 1, 2.
TavDrawData CSystemFun::Fun_BARSSINCE(CExpression* formula, FormulaNodeList* arguments,
                                      FormulaResultItem* item, int32_t* status) {
    EvaluatedArg x;
    if (!EvaluateSeriesOne(formula, arguments, item, status, &x)) return NoValue();
    const int count = x.Count();
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    // -1 means that no such bar has been found yet; while it stands, bars stay without a value.
    int since = -1;
    for (int i = 0; i < count; ++i) {
        const double v = x.At(i);
        if (!IsValid(v)) continue;
        if (since >= 0) {
            ++since;
        } else if (v != 0.0) {
            since = 0;
        }
        if (since >= 0) out[i] = since;
    }
    return SeriesWritten();
}

// Each signal marks its own bar and the N - 1 bars before it with 1. The order of the walk
// matters: a later signal may turn an earlier 0 into 1, while a 0 touches its own bar only and
// cannot erase a mark. With N = 2, the input 0, 0, 1, 0 gives 0, 1, 1, 0.
TavDrawData CSystemFun::Fun_BACKSET(CExpression* formula, FormulaNodeList* arguments,
                                    FormulaResultItem* item, int32_t* status) {
    EvaluatedArg x, n;
    if (!EvaluateSeriesPair(formula, arguments, item, status, &x, &n)) return NoValue();
    const int count = std::max(x.Count(), n.Count());
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    for (int i = 0; i < count; ++i) {
        const double v = x.At(i);
        const double p = n.At(i);
        if (!IsValid(v) || !IsValid(p)) continue;
        if (v == 0.0) {
            out[i] = 0.0;
            continue;
        }
        const int64_t first = static_cast<int64_t>(i) - Trunc64(p) + 1;
        // A signal whose range would begin before bar 0 marks nothing, not even its own bar.
        if (first < 0) continue;
        for (int64_t j = first; j <= i; ++j) {
            // Bars where x has no value are left without one inside a marked range as well.
            if (IsValid(x.At(static_cast<int>(j)))) out[j] = 1.0;
        }
    }
    return SeriesWritten();
}

TavDrawData CSystemFun::Fun_COUNT(CExpression* formula, FormulaNodeList* arguments,
                                  FormulaResultItem* item, int32_t* status) {
    EvaluatedArg x, n;
    if (!EvaluateSeriesPair(formula, arguments, item, status, &x, &n)) return NoValue();
    const int count = std::max(x.Count(), n.Count());
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    // met[i] = bars before i whose X holds a value other than 0.
    std::vector<int> met(static_cast<size_t>(count) + 1, 0);
    for (int i = 0; i < count; ++i) met[i + 1] = met[i] + (IsMet(x.At(i)) ? 1 : 0);
    // The difference of two prefix counts gives the hits of a window without walking it. For x =
    // 1, 0, 1, 1 met is 0, 1, 1, 2, 3, and the window 1..3 has met[4] - met[1] = 2 hits.
    ForEachCountWindow(x, n, count, [&](int i, int first, bool) {
        const int hits = met[i + 1] - met[first];
        // A window without a hit leaves the bar without a value, not at 0.
        if (hits >= 1) out[i] = hits;
    });
    return SeriesWritten();
}

TavDrawData CSystemFun::Fun_SUM(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    EvaluatedArg x, n;
    if (!EvaluateSeriesPair(formula, arguments, item, status, &x, &n)) return NoValue();
    const int count = std::max(x.Count(), n.Count());
    // WindowSums works on the cell array directly and not through At, so x must be spread over all
    // bars before Cells() is taken.
    x.Spread(count);
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    WindowSums sums(x.Cells(), x.Count());
    ForEachCountWindow(x, n, count, [&](int i, int first, bool growing) {
        // The window has to be moved first, because Length, Missing and Sum all describe its
        // current position.
        sums.MoveTo(first, i);
        const int valid = sums.Length() - sums.Missing();
        // A running total adds what has a value; a moving sum needs every bar of its window.
        if (growing ? valid > 0 : sums.Missing() == 0) out[i] = sums.Sum();
    });
    return SeriesWritten();
}

TavDrawData CSystemFun::Fun_REF(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    EvaluatedArg x, n;
    if (!EvaluateSeriesPair(formula, arguments, item, status, &x, &n)) return NoValue();
    const int count = std::max(x.Count(), n.Count());
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    // A constant period without a value refers to no bar, so the whole series stays without
    // values.
    if (!n.IsSeries() && !IsValid(n.Number())) return SeriesWritten();
    for (int i = 0; i < count; ++i) {
        const double p = n.At(i);
        if (!IsValid(p)) continue;
        const int64_t k = static_cast<int64_t>(i) - Trunc64(p);
        // With N = 2, bar 5 takes the value of bar 3. The lower bound leaves the first N bars
        // without a value; the upper one matters for a negative N, which reads ahead.
        if (k >= 0 && k < count) out[i] = x.At(static_cast<int>(k));
    }
    return SeriesWritten();
}

// For each bar it walks back, adding x until the sum reaches A, and answers with the number of
// valid bars added. For x = 3, 1, 4, 2 and A = 6, bar 3 adds 2 and 4 and gets 2.
TavDrawData CSystemFun::Fun_SUMBARS(CExpression* formula, FormulaNodeList* arguments,
                                    FormulaResultItem* item, int32_t* status) {
    EvaluatedArg x, a;
    if (!EvaluateSeriesPair(formula, arguments, item, status, &x, &a)) return NoValue();
    const int count = std::max(x.Count(), a.Count());
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    // With no negative value the walk back only grows its sum: a bar whose whole history stays
    // below A cannot reach it, which saves walking back to bar 0 for it.
    bool noNegative = true;
    // total[i + 1] is the sum of the bars 0..i with gaps taken as 0. This pass must finish first,
    // as noNegative has to hold for the whole series before the shortcut may be used.
    std::vector<double> total(static_cast<size_t>(count) + 1, 0.0);
    for (int i = 0; i < count; ++i) {
        const double v = x.At(i);
        const double add = IsValid(v) ? v : 0.0;
        if (add < 0.0) noNegative = false;
        total[i + 1] = total[i] + add;
    }
    const int from = a.IsSeries() ? 0 : x.FirstValidBar(count);
    for (int i = from; i < count; ++i) {
        const double limit = a.At(i);
        if (!IsValid(limit)) continue;
        // total adds from the front and the walk from the back, so their rounding can differ
        // slightly. The small margin sends borderline bars through the walk, which decides.
        if (noNegative && limit > 0.0 && total[i + 1] < limit * (1.0 - 1e-12)) continue;
        double sum = 0.0;
        int counter = 0;
        for (int j = i; j >= 0; --j) {
            const double v = x.At(j);
            if (IsValid(v)) {
                ++counter;
                sum += v;
            }
            // Tested after each step, also on a gap. If even bar 0 does not bring the sum up to
            // the limit, the bar stays without a value.
            if (limit <= sum) {
                out[i] = counter;
                break;
            }
        }
    }
    return SeriesWritten();
}
