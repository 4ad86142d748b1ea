// Condition, comparison and arithmetic built-ins that work bar by bar. Unlike the window
// built-ins they honour single-bar mode.
#include <algorithm>
#include <cmath>

#include "formula/builtin_support.h"
#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/system_fun.h"

using namespace builtins;

namespace {

// Arguments present and a data source (IF, ABS, MAX and MIN do not need bars).
bool HaveSourceAndNodes(CExpression* formula, FormulaNodeList* arguments, FormulaResultItem* item,
                        int32_t* status, int nodes) {
    // Only this check is handed status. A missing source or node just makes the result false,
    // which the callers turn into no value.
    if (!HasArguments(arguments, status)) return false;
    if (CSystemFun::GetDataSource(item, formula) == nullptr) return false;
    for (int i = 0; i < nodes; ++i) {
        if (ArgumentAt(arguments, i) == nullptr) return false;
    }
    return true;
}

// The names give the close relative to the open, so kDown means the close lies below the open.
enum class OpenClose { kDown, kEqual, kUp };

// Both prices must hold a value, as nothing here tests for a missing one. The comparisons are
// exact, without a tolerance: an open of 10.00 and a close of 10.01 is already kUp.
bool Compare(OpenClose test, double open, double close) {
    switch (test) {
        case OpenClose::kDown:
            return open > close;
        case OpenClose::kEqual:
            return close == open;
        case OpenClose::kUp:
            return close > open;
    }
    // Reached only for a value outside the enumeration; it keeps every path returning.
    return false;
}

// Shared body of ISDOWN, ISEQUAL and ISUP. It reads the open and close straight from the data
// source and evaluates no argument. Single-bar mode answers with a number, otherwise the result is
// a series of 1 and 0 in the item's cells.
TavDrawData OpenCloseTest(OpenClose test, CExpression* formula, FormulaResultItem* item) {
    CQXDataSource* source = CSystemFun::GetDataSource(item, formula);
    if (source == nullptr) return NoValue();
    const TavDrawData* open = source->GetSeries(CQXDataSource::kSeriesOpen);
    const TavDrawData* close = source->GetSeries(CQXDataSource::kSeriesClose);
    // The shortest of the three lengths bounds both loops and the single-bar index, so neither
    // price array is read past its end.
    const int count =
        std::min({BarCount(source), source->GetSeriesCount(CQXDataSource::kSeriesOpen),
                  source->GetSeriesCount(CQXDataSource::kSeriesClose)});
    if (open == nullptr || close == nullptr || count <= 0) return NoValue();
    if (IsSingleBar(item)) {
        const int i = item->index;
        // The index comes from the caller's item and may lie outside the bars both series have, so
        // it is tested before either array is read.
        if (i < 0 || i >= count) return NoValue();
        if (!IsValid(open[i].value()) || !IsValid(close[i].value())) return NoValue();
        return TavDrawData(Compare(test, open[i].value(), close[i].value()) ? 1.0 : 0.0);
    }
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    for (int i = 0; i < count; ++i) {
        const double o = open[i].value();
        const double c = close[i].value();
        // A bar lacking either price is skipped and keeps the state BeginSeries gave it, without a
        // value. It does not become 0, which would read as a failed test.
        if (IsValid(o) && IsValid(c)) out[i] = Compare(test, o, c) ? 1.0 : 0.0;
    }
    return SeriesWritten();
}

// Shared body of MAX and MIN, which differ only in pick. A result needs both operands: if one is
// missing at a bar, the bar has no value and the other operand does not stand in for it.
template <class Pick>
TavDrawData Extreme(CExpression* formula, FormulaNodeList* arguments, FormulaResultItem* item,
                    int32_t* status, Pick pick) {
    if (!HaveSourceAndNodes(formula, arguments, item, status, 2)) return NoValue();
    nodElement* aNode = ArgumentAt(arguments, 0);
    nodElement* bNode = ArgumentAt(arguments, 1);
    auto pair = [&](double x, double y) {
        return IsValid(x) && IsValid(y) ? TavDrawData(pick(x, y)) : NoValue();
    };
    // Single-bar mode needs the two numbers at the index only; evaluating whole series first
    // would change nothing but the cost.
    if (IsSingleBar(item)) {
        const double x = EvaluateInCaller(formula, aNode, item);
        const double y = EvaluateInCaller(formula, bNode, item);
        return pair(x, y);
    }
    EvaluatedArg a, b;
    a.Evaluate(formula, aNode, item);
    b.Evaluate(formula, bNode, item);
    // Two plain numbers give one number, and the item's cells are not used.
    if (!a.IsSeries() && !b.IsSeries()) return pair(a.Number(), b.Number());
    // The longer operand sets the length of the result; At(i) supplies the other operand for each
    // bar, also when that is a plain number.
    const int count = std::max(a.Count(), b.Count());
    // Written over an argument's own series when one has all the bars.
    if (TavDrawData* out = a.GiveCellsTo(item, count)) {
        // From here the first operand is read through out, because its cells now belong to the
        // item. Each x must be read before its cell is overwritten.
        for (int i = 0; i < count; ++i) {
            const double x = out[i].value();
            const double y = b.At(i);
            // These cells still hold the argument's old values, so a missing result has to be
            // written explicitly. Skipping the bar, as the loop over fresh cells below does, would
            // leave the operand itself as the answer.
            OverwriteCell(out[i], IsValid(x) && IsValid(y) ? pick(x, y) : kFormulaNoValue);
        }
        return SeriesWritten();
    }
    // The same with the roles swapped. The operands still go to pick in their original order.
    if (TavDrawData* out = b.GiveCellsTo(item, count)) {
        for (int i = 0; i < count; ++i) {
            const double x = a.At(i);
            const double y = out[i].value();
            OverwriteCell(out[i], IsValid(x) && IsValid(y) ? pick(x, y) : kFormulaNoValue);
        }
        return SeriesWritten();
    }
    // Neither operand could hand over its cells, so the result gets fresh ones and bars without a
    // result can simply be skipped.
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    for (int i = 0; i < count; ++i) {
        const double x = a.At(i);
        const double y = b.At(i);
        if (IsValid(x) && IsValid(y)) out[i] = pick(x, y);
    }
    return SeriesWritten();
}

}  // namespace

// The condition selects per bar between two values, and the chosen one is passed on as it is, even
// when it is missing. Only the condition is tested, so a gap in the branch that is not taken does
// no harm.
TavDrawData CSystemFun::Fun_IF(CExpression* formula, FormulaNodeList* arguments,
                               FormulaResultItem* item, int32_t* status) {
    if (!HaveSourceAndNodes(formula, arguments, item, status, 3)) return NoValue();
    nodElement* cNode = ArgumentAt(arguments, 0);
    nodElement* aNode = ArgumentAt(arguments, 1);
    nodElement* bNode = ArgumentAt(arguments, 2);
    // Single-bar mode: the three numbers at the index (all three are evaluated).
    if (IsSingleBar(item)) {
        const double condition = EvaluateInCaller(formula, cNode, item);
        const double yes = EvaluateInCaller(formula, aNode, item);
        const double no = EvaluateInCaller(formula, bNode, item);
        // A condition without a value does not count as met and therefore selects the third
        // argument, just as 0 does.
        return TavDrawData(IsMet(condition) ? yes : no);
    }
    EvaluatedArg c, a, b;
    c.Evaluate(formula, cNode, item);
    a.Evaluate(formula, aNode, item);
    b.Evaluate(formula, bNode, item);
    // A series in any of the three places makes the result a series; only three plain numbers give
    // a number.
    if (!c.IsSeries() && !a.IsSeries() && !b.IsSeries()) {
        return TavDrawData(IsMet(c.Number()) ? a.Number() : b.Number());
    }
    const int count = std::max({c.Count(), a.Count(), b.Count()});
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    // With the condition 1, 0, missing, the number 5 as second argument and the series 7, 8, 9 as
    // third, the cells become 5, 8, 9.
    for (int i = 0; i < count; ++i) out[i] = IsMet(c.At(i)) ? a.At(i) : b.At(i);
    return SeriesWritten();
}

// The argument list and status are unnamed because the three open/close tests take their input
// from the data source alone.
TavDrawData CSystemFun::Fun_ISDOWN(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                   int32_t*) {
    return OpenCloseTest(OpenClose::kDown, formula, item);
}
TavDrawData CSystemFun::Fun_ISEQUAL(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                    int32_t*) {
    return OpenCloseTest(OpenClose::kEqual, formula, item);
}
TavDrawData CSystemFun::Fun_ISUP(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                 int32_t*) {
    return OpenCloseTest(OpenClose::kUp, formula, item);
}

TavDrawData CSystemFun::Fun_ABS(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    if (!HaveSourceAndNodes(formula, arguments, item, status, 1)) return NoValue();
    nodElement* node = ArgumentAt(arguments, 0);
    if (IsSingleBar(item)) {
        const double v = EvaluateInCaller(formula, node, item);
        return IsValid(v) ? TavDrawData(std::fabs(v)) : NoValue();
    }
    EvaluatedArg x;
    x.Evaluate(formula, node, item);
    // Outside single-bar mode a plain number gives no value; from here on x is a series.
    if (!IsValid(x.Number()) || !x.IsSeries()) return NoValue();
    const int count = x.Count();
    if (TavDrawData* out = x.GiveCellsTo(item, count)) {
        for (int i = 0; i < count; ++i) {
            const double v = out[i].value();
            // As in Extreme, the reused cell holds the old input, so the missing case is written
            // too.
            OverwriteCell(out[i], IsValid(v) ? std::fabs(v) : kFormulaNoValue);
        }
        return SeriesWritten();
    }
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    const TavDrawData* cells = x.Cells();
    for (int i = 0; i < count; ++i) {
        const double v = cells[i].value();
        if (IsValid(v)) out[i] = std::fabs(v);
    }
    return SeriesWritten();
}

// The lambda returns a double by value. std::max itself returns a reference to one of the lambda's
// parameters, which would not outlive the call.
TavDrawData CSystemFun::Fun_MAX(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    return Extreme(formula, arguments, item, status,
                   [](double x, double y) { return std::max(x, y); });
}

TavDrawData CSystemFun::Fun_MIN(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    return Extreme(formula, arguments, item, status,
                   [](double x, double y) { return std::min(x, y); });
}
