// Linear-regression built-ins: SLOPE (the slope of the least-squares line over a moving window)
// and FORCAST (that line's value at the current bar). The x of a bar is its bar index.
//
// A window that lacks a bar gives no value, and so does a zero denominator.
#include <algorithm>
#include <cmath>

#include "formula/builtin_support.h"
#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/system_fun.h"

using namespace builtins;

namespace {

// The regression of the bars first..i with the length n of the formulas (which differs from the
// number of bars only for a fractional constant period). The sums run over x - i, which keeps
// their digits for large bar indexes; the terms that depend on i itself vanish when n is the
// number of bars.
bool Regress(const EvaluatedArg& x, int first, int i, double n, bool forecast, double* out) {
    const int bars = i - first + 1;
    double sx = 0.0, sy = 0.0, sxy = 0.0, sxx = 0.0;
    for (int k = first; k <= i; ++k) {
        const double y = x.At(k);
        if (!IsValid(y)) return false;
        const double dx = static_cast<double>(k - i);
        sx += dx;
        sy += y;
        sxy += dx * y;
        sxx += dx * dx;
    }
    const double at = static_cast<double>(i);
    const double extra = n - static_cast<double>(bars);
    const double numerator = n * sxy - sx * sy + at * sy * extra;
    const double denominator =
        n * sxx - sx * sx + 2.0 * at * sx * extra + static_cast<double>(bars) * at * at * extra;
    if (denominator == 0.0 || !std::isfinite(denominator)) return false;
    const double b = numerator / denominator;
    double value = b;
    if (forecast) {
        // The line at bar i is b*i + a with a = Sy/n - b*Sx/n over the bar indexes; with
        // Sx = sx + bars*i that is Sy/n - b*sx/n + b*i*(n - bars)/n.
        value = sy / n - b * sx / n + b * at * (extra / n);
    }
    if (!std::isfinite(value)) return false;
    *out = value;
    return true;
}

TavDrawData Regression(bool forecast, CExpression* formula, FormulaNodeList* arguments,
                       FormulaResultItem* item, int32_t* status) {
    if (!HasArguments(arguments, status)) return NoValue();
    nodElement* xNode = ArgumentAt(arguments, 0);
    nodElement* nNode = ArgumentAt(arguments, 1);
    if (xNode == nullptr || nNode == nullptr) return NoValue();
    if (BarCount(CSystemFun::GetDataSource(item, formula)) <= 0) return NoValue();
    EvaluatedArg x, n;
    x.Evaluate(formula, xNode, item);
    n.Evaluate(formula, nNode, item);
    if (!x.IsSeries() && !n.IsSeries()) return NoValue();
    const int count = std::max(x.Count(), n.Count());
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    double value = 0.0;
    if (n.IsSeries()) {
        for (int i = n.FirstValidBar(count); i < count; ++i) {
            const double p = n.At(i);
            const int64_t length = IsValid(p) ? Trunc64(p) : 1;
            if (length < 2) continue;
            const int64_t first = static_cast<int64_t>(i) - length + 1;
            if (first < 0) continue;
            if (Regress(x, static_cast<int>(first), i, static_cast<double>(length), forecast,
                        &value)) {
                out[i] = value;
            }
        }
        return SeriesWritten();
    }
    const double d = std::max(n.Number(), 1.0) - 1.0;
    if (!(d > 0.0) || !IsValid(n.Number())) return SeriesWritten();
    for (int64_t i = Trunc64(x.FirstValidBar(count) + d); i < count; ++i) {
        const int64_t first = Trunc64(static_cast<double>(i) - d);
        if (first < 0) continue;
        if (Regress(x, static_cast<int>(first), static_cast<int>(i), d + 1.0, forecast, &value)) {
            out[i] = value;
        }
    }
    return SeriesWritten();
}

}  // namespace

TavDrawData CSystemFun::Fun_FORCAST(CExpression* formula, FormulaNodeList* arguments,
                                    FormulaResultItem* item, int32_t* status) {
    return Regression(true, formula, arguments, item, status);
}

TavDrawData CSystemFun::Fun_SLOPE(CExpression* formula, FormulaNodeList* arguments,
                                  FormulaResultItem* item, int32_t* status) {
    return Regression(false, formula, arguments, item, status);
}
