// Cross, logic and arithmetic built-ins: CROSS, NOT, REVERSE, SGN, MOD, POW, LN, LOG, FILTER
// and REFX.
#include <algorithm>
#include <cmath>

#include "formula/builtin_support.h"
#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/system_fun.h"

using namespace builtins;

namespace {

// Every function here but MOD needs a data source with bars.
bool HaveBars(CExpression* formula, FormulaResultItem* item) {
    return BarCount(CSystemFun::GetDataSource(item, formula)) > 0;
}

// The argument list, bars, and the nodes of the first `nodes` arguments.
bool Prepare(CExpression* formula, FormulaNodeList* arguments, FormulaResultItem* item,
             int32_t* status, int nodes) {
    // Once this returns true, callers may use the nodes below `nodes` without testing them for
    // null again. Only the first check is handed status.
    if (!HasArguments(arguments, status)) return false;
    if (!HaveBars(formula, item)) return false;
    for (int i = 0; i < nodes; ++i) {
        if (ArgumentAt(arguments, i) == nullptr) return false;
    }
    return true;
}

// A finite result, or no value (never an infinity or NaN in a cell).
double Finite(double v) { return std::isfinite(v) ? v : kFormulaNoValue; }

// Shared body of NOT, REVERSE and SGN. function sees valid values only, and its result is stored
// unchecked, so it must return a finite number for each of them.
template <class Function>
TavDrawData EachCell(CExpression* formula, FormulaNodeList* arguments, FormulaResultItem* item,
                     int32_t* status, Function function) {
    if (!Prepare(formula, arguments, item, status, 1)) return NoValue();
    EvaluatedArg x;
    x.Evaluate(formula, ArgumentAt(arguments, 0), item);
    // Only a series is accepted; a plain number gives no value, unlike in Logarithm.
    if (!x.IsSeries()) return NoValue();
    const int count = x.Count();
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    const TavDrawData* cells = x.Cells();
    for (int i = 0; i < count; ++i) {
        const double v = cells[i].value();
        // Missing cells are skipped, so a gap in the input stays a gap in the result.
        if (IsValid(v)) out[i] = function(v);
    }
    return SeriesWritten();
}

// LN and LOG: a series or a number; values that are not above 0 give no value.
template <class Function>
TavDrawData Logarithm(CExpression* formula, FormulaNodeList* arguments, FormulaResultItem* item,
                      int32_t* status, Function function) {
    if (!Prepare(formula, arguments, item, status, 1)) return NoValue();
    EvaluatedArg x;
    x.Evaluate(formula, ArgumentAt(arguments, 0), item);
    if (!x.IsSeries()) {
        const double v = x.Number();
        // The test for v > 0.0 comes before the call: the logarithm of 0 is minus infinity and
        // that of a negative number is NaN. Finite guards what remains.
        return IsValid(v) && v > 0.0 ? TavDrawData(Finite(function(v))) : NoValue();
    }
    const int count = x.Count();
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    const TavDrawData* cells = x.Cells();
    for (int i = 0; i < count; ++i) {
        const double v = cells[i].value();
        if (IsValid(v) && v > 0.0) out[i] = Finite(function(v));
    }
    return SeriesWritten();
}

// The remainder of the whole parts (sign of the dividend); no value for a missing operand, a
// divisor whose whole part is 0 or an operand outside the 32-bit range.
double Remainder(double a, double b) {
    // NaN needs its own test. Each range comparison below is false for it, so it would otherwise
    // reach the integer conversion, which is undefined for NaN.
    if (!IsValid(a) || !IsValid(b) || std::isnan(a) || std::isnan(b)) return kFormulaNoValue;
    // Both operands lose their fraction before the division: 7.9 and 3.2 give 7 % 3 = 1, and -7
    // and 3 give -1.
    const double ta = std::trunc(a);
    const double tb = std::trunc(b);
    if (ta < -2147483648.0 || ta > 2147483647.0 || tb < -2147483648.0 || tb > 2147483647.0) {
        return kFormulaNoValue;
    }
    // The 64-bit type also keeps the case -2147483648 % -1 defined, which would overflow in 32
    // bits; here it gives 0.
    const int64_t x = static_cast<int64_t>(ta);
    const int64_t y = static_cast<int64_t>(tb);
    // This catches fractions too: a divisor of 0.5 has the whole part 0, and an integer division
    // by 0 is undefined.
    if (y == 0) return kFormulaNoValue;
    return static_cast<double>(x % y);
}

// x to a whole power by repeated squaring; a negative power gives the reciprocal.
double IntegerPower(double x, int64_t n) {
    const bool negative = n < 0;
    // Adding 1 before the negation and again afterwards gives the magnitude without overflow even
    // for the lowest int64_t, whose negation does not fit. For n = -3 this is 2 + 1 = 3.
    uint64_t e = negative ? static_cast<uint64_t>(-(n + 1)) + 1 : static_cast<uint64_t>(n);
    double result = 1.0;
    double base = x;
    // Each bit of e decides whether the current square goes into the result. For x = 2 and n = 5,
    // the lowest bit gives result 2, base then grows to 4 and 16, and the last bit gives 2 * 16 =
    // 32. A power of 0 skips the loop and leaves 1.
    while (e != 0) {
        if (e & 1) result *= base;
        e >>= 1;
        // No squaring after the last bit, as its result would not be used.
        if (e != 0) base *= base;
    }
    // For x = 0 and a negative power this is an infinity; the caller passes the result through
    // Finite, which turns it into no value.
    return negative ? 1.0 / result : result;
}

}  // namespace

// Marks with 1 the bars where the first argument rises from below the second to above it. At least
// one argument must be a series. Two series are compared bar by bar, and a number acts as a fixed
// level.
TavDrawData CSystemFun::Fun_CROSS(CExpression* formula, FormulaNodeList* arguments,
                                  FormulaResultItem* item, int32_t* status) {
    if (!Prepare(formula, arguments, item, status, 2)) return NoValue();
    EvaluatedArg a, b;
    a.Evaluate(formula, ArgumentAt(arguments, 0), item);
    b.Evaluate(formula, ArgumentAt(arguments, 1), item);
    if (!a.IsSeries() && !b.IsSeries()) return NoValue();
    const int count = std::max(a.Count(), b.Count());
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    if (a.IsSeries() && b.IsSeries()) {
        // The test looks at the previous bar as well, so it starts one bar after both series have
        // begun. Starting at 1 or later also keeps i - 1 from going below 0.
        const int from = 1 + std::max(a.FirstValidBar(count), b.FirstValidBar(count));
        for (int i = from; i < count; ++i) {
            const double a0 = a.At(i - 1), b0 = b.At(i - 1), a1 = a.At(i), b1 = b.At(i);
            // A gap in any of the four values leaves the bar without a value; the comparison does
            // not reach back over it.
            if (!IsValid(a0) || !IsValid(b0) || !IsValid(a1) || !IsValid(b1)) continue;
            // Both comparisons are strict. A first series of 1, 2, 3 against a constant series of
            // 2 gives 0 at both later bars, since the middle bar is neither above nor below.
            out[i] = (a0 < b0 && a1 > b1) ? 1.0 : 0.0;
        }
        return SeriesWritten();
    }
    const bool numberFirst = !a.IsSeries();
    const EvaluatedArg& series = numberFirst ? b : a;
    const double c = numberFirst ? a.Number() : b.Number();
    // A level without value is crossed nowhere: every bar stays without value.
    if (!IsValid(c)) return SeriesWritten();
    for (int i = 1 + series.FirstValidBar(count); i < count; ++i) {
        const double s0 = series.At(i - 1), s1 = series.At(i);
        if (!IsValid(s0) || !IsValid(s1)) continue;
        // With the number first the direction is mirrored: the level 10 rises above the series
        // when the series falls, for example from 11 to 9. With the series first, a rise from 9 to
        // 11 counts.
        const bool crossed = numberFirst ? (s0 > c && s1 < c) : (s0 < c && s1 > c);
        out[i] = crossed ? 1.0 : 0.0;
    }
    return SeriesWritten();
}

// Only an exact 0 becomes 1. A missing value is not taken as false; it stays missing.
TavDrawData CSystemFun::Fun_NOT(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    return EachCell(formula, arguments, item, status,
                    [](double v) { return v == 0.0 ? 1.0 : 0.0; });
}

// Subtracting from 0.0 keeps a zero positive, where a plain negation would give -0.0.
TavDrawData CSystemFun::Fun_REVERSE(CExpression* formula, FormulaNodeList* arguments,
                                    FormulaResultItem* item, int32_t* status) {
    return EachCell(formula, arguments, item, status, [](double v) { return 0.0 - v; });
}

TavDrawData CSystemFun::Fun_SGN(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    return EachCell(formula, arguments, item, status,
                    [](double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); });
}

// Natural logarithm; the handling of numbers, gaps and values not above 0 is that of Logarithm.
TavDrawData CSystemFun::Fun_LN(CExpression* formula, FormulaNodeList* arguments,
                               FormulaResultItem* item, int32_t* status) {
    return Logarithm(formula, arguments, item, status, [](double v) { return std::log(v); });
}

TavDrawData CSystemFun::Fun_LOG(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    // The base-10 logarithm in double precision: LOG(100) is 2.
    return Logarithm(formula, arguments, item, status, [](double v) { return std::log10(v); });
}

// MOD makes its own checks because it needs a data source but not bars in it, so Prepare would be
// too strict. It is also the one function here with a single-bar mode.
TavDrawData CSystemFun::Fun_MOD(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    if (!HasArguments(arguments, status)) return NoValue();
    nodElement* aNode = ArgumentAt(arguments, 0);
    nodElement* bNode = ArgumentAt(arguments, 1);
    if (aNode == nullptr || bNode == nullptr) return NoValue();
    if (CSystemFun::GetDataSource(item, formula) == nullptr) return NoValue();
    if (IsSingleBar(item)) {
        const double a = EvaluateInCaller(formula, aNode, item);
        const double b = EvaluateInCaller(formula, bNode, item);
        // Remainder reports failure as kFormulaNoValue, so the result can be wrapped without
        // another test.
        return TavDrawData(Remainder(a, b));
    }
    EvaluatedArg a, b;
    a.Evaluate(formula, aNode, item);
    b.Evaluate(formula, bNode, item);
    if (!a.IsSeries() && !b.IsSeries()) return TavDrawData(Remainder(a.Number(), b.Number()));
    const int count = std::max(a.Count(), b.Count());
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    // Every cell is written, since Remainder itself returns the no-value marker for bars it cannot
    // answer.
    for (int i = 0; i < count; ++i) out[i] = Remainder(a.At(i), b.At(i));
    return SeriesWritten();
}

TavDrawData CSystemFun::Fun_POW(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    if (!Prepare(formula, arguments, item, status, 2)) return NoValue();
    // The power is evaluated once, as a single number, and holds for the whole series. Its
    // fraction is dropped, so 2.9 acts as 2.
    const int64_t n = Trunc64(EvaluateInCaller(formula, ArgumentAt(arguments, 1), item));
    EvaluatedArg x;
    x.Evaluate(formula, ArgumentAt(arguments, 0), item);
    if (!x.IsSeries()) {
        const double v = x.Number();
        if (!IsValid(v)) return NoValue();
        return TavDrawData(Finite(IntegerPower(v, n)));
    }
    const int count = x.Count();
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    const TavDrawData* cells = x.Cells();
    // n is already whole, so std::pow also has a real result for negative values: -2 to the power
    // 3 is -8. Overflow, and 0 to a negative power, end as no value through Finite.
    const double power = static_cast<double>(n);
    for (int i = 0; i < count; ++i) {
        const double v = cells[i].value();
        if (IsValid(v)) out[i] = Finite(std::pow(v, power));
    }
    return SeriesWritten();
}

// Lets a signal through and suppresses those that follow it within the period. The index moves
// inside the loop body, because a signal consumes several bars at once.
TavDrawData CSystemFun::Fun_FILTER(CExpression* formula, FormulaNodeList* arguments,
                                   FormulaResultItem* item, int32_t* status) {
    if (!Prepare(formula, arguments, item, status, 2)) return NoValue();
    EvaluatedArg x, n;
    x.Evaluate(formula, ArgumentAt(arguments, 0), item);
    n.Evaluate(formula, ArgumentAt(arguments, 1), item);
    if (!x.IsSeries() && !n.IsSeries()) return NoValue();
    const int count = std::max(x.Count(), n.Count());
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    // One rule for a period given per bar and a constant one: after a signal the N following
    // bars are cleared (for a whole N), so the two forms agree.
    int i = n.IsSeries() ? n.FirstValidBar(count) : 0;
    while (i < count) {
        const double p = n.At(i);
        const double v = x.At(i);
        // q is N - 1 and becomes 0 for a missing period or one up to 1, which means that nothing
        // is filtered.
        const double q = IsValid(p) ? std::max(p, 1.0) - 1.0 : 0.0;
        if (!(q > 0.0)) {
            // Without filtering the value of x is copied as it is, so it need not be 0 or 1 and
            // may be missing.
            out[i] = v;
            ++i;
            continue;
        }
        if (!IsMet(v)) {
            // With filtering on, a missing x counts as no signal and gives 0, not a gap.
            out[i] = 0.0;
            ++i;
            continue;
        }
        out[i] = 1.0;
        ++i;
        // The period read at the signal bar applies to the whole run; signals and periods inside
        // it are not looked at. With N = 3, q is 2 and k takes 0, 1 and 2, so six signals in a row
        // give 1, 0, 0, 0, 1, 0.
        for (double k = 0.0; k < q + 1.0 && i < count; k += 1.0, ++i) out[i] = 0.0;
    }
    return SeriesWritten();
}

// The counterpart of REF that looks ahead: with N = 2, bar 3 takes the value of bar 5 and the last
// two bars stay without a value. x must be a series, while N may be a number or a series.
TavDrawData CSystemFun::Fun_REFX(CExpression* formula, FormulaNodeList* arguments,
                                 FormulaResultItem* item, int32_t* status) {
    if (!Prepare(formula, arguments, item, status, 2)) return NoValue();
    EvaluatedArg x, n;
    x.Evaluate(formula, ArgumentAt(arguments, 0), item);
    n.Evaluate(formula, ArgumentAt(arguments, 1), item);
    if (!x.IsSeries()) return NoValue();
    const int count = std::max(x.Count(), n.Count());
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    for (int i = 0; i < count; ++i) {
        const double p = n.At(i);
        if (!IsValid(p)) continue;
        // The fraction is dropped after the addition, not from N alone: bar 3 with N = -0.5 gives
        // 2.5 and so bar 2.
        const int64_t k = Trunc64(static_cast<double>(i) + p);
        // The upper bound is the length of x and not count, since a longer period series can make
        // the result longer than x.
        if (k >= 0 && k < x.Count()) out[i] = x.At(static_cast<int>(k));
    }
    return SeriesWritten();
}
