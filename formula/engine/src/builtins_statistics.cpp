// Window statistics built-ins: AVEDEV, DEVSQ, STD, STDP, VAR and the population variance VARP,
// each over the last N bars of a series.
//
// A window that lacks a bar gives no value (a statistic of fewer bars than its divisor claims is
// wrong), a window is computed whatever its values sum to, and a zero divisor gives no value.
#include <algorithm>
#include <cmath>

#include "formula/builtin_support.h"
#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/system_fun.h"

using namespace builtins;

namespace {

enum class Statistic { kAveDev, kDevSq, kStd, kStdP, kVar, kVarP };

// One instance per statistic, so that the per-bar loop carries no choice of formula.
template <Statistic kind>
TavDrawData WindowStatistic(CExpression* formula, FormulaNodeList* arguments,
                            FormulaResultItem* item, int32_t* status) {
    if (!HasArguments(arguments, status)) return NoValue();
    nodElement* xNode = ArgumentAt(arguments, 0);
    nodElement* nNode = ArgumentAt(arguments, 1);
    if (xNode == nullptr || nNode == nullptr || formula == nullptr) return NoValue();
    const int64_t n = Trunc64(EvaluateInCaller(formula, nNode, item));
    if (n <= 0) return NoValue();
    if (BarCount(CSystemFun::GetDataSource(item, formula)) <= 0) return NoValue();
    EvaluatedArg x;
    x.Evaluate(formula, xNode, item);
    if (!IsValid(x.Number()) || !x.IsSeries()) return NoValue();
    const int count = x.Count();
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    const TavDrawData* cells = x.Cells();
    if (n > count) return SeriesWritten();
    const int length = static_cast<int>(n);
    const double dn = static_cast<double>(n);
    const double sampleDivisor = dn * (dn - 1.0);
    if ((kind == Statistic::kStd || kind == Statistic::kVar) && sampleDivisor == 0.0) {
        return SeriesWritten();
    }
    WindowSums sums(cells, count);
    sums.Slide(length, length - 1, count, [&](int i, const WindowSums::State& window) {
        if (window.Missing() != 0) return;
        const double s = window.ShiftedSum();
        const double q = window.ShiftedSquares();
        // n*Q - S*S is the same for shifted values and cannot be below 0 but by rounding.
        const double spread = std::max(dn * q - s * s, 0.0);
        switch (kind) {
            case Statistic::kAveDev: {
                const double mean = window.Sum() / dn;
                double deviation = 0.0;
                for (int k = i - length + 1; k <= i; ++k) {
                    deviation += std::fabs(cells[k].value() - mean);
                }
                out[i] = deviation / dn;
                break;
            }
            case Statistic::kDevSq:
                out[i] = std::max(q - s * s / dn, 0.0);
                break;
            case Statistic::kStd:
                out[i] = std::sqrt(spread / sampleDivisor);
                break;
            case Statistic::kStdP:
                out[i] = std::sqrt(spread / (dn * dn));
                break;
            case Statistic::kVar:
                out[i] = spread / sampleDivisor;
                break;
            case Statistic::kVarP:
                out[i] = spread / (dn * dn);
                break;
        }
    });
    return SeriesWritten();
}

}  // namespace

TavDrawData CSystemFun::Fun_AVEDEV(CExpression* formula, FormulaNodeList* arguments,
                                   FormulaResultItem* item, int32_t* status) {
    return WindowStatistic<Statistic::kAveDev>(formula, arguments, item, status);
}
TavDrawData CSystemFun::Fun_DEVSQ(CExpression* formula, FormulaNodeList* arguments,
                                  FormulaResultItem* item, int32_t* status) {
    return WindowStatistic<Statistic::kDevSq>(formula, arguments, item, status);
}
TavDrawData CSystemFun::Fun_STD(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    return WindowStatistic<Statistic::kStd>(formula, arguments, item, status);
}
TavDrawData CSystemFun::Fun_STDP(CExpression* formula, FormulaNodeList* arguments,
                                 FormulaResultItem* item, int32_t* status) {
    return WindowStatistic<Statistic::kStdP>(formula, arguments, item, status);
}
TavDrawData CSystemFun::Fun_VAR(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    return WindowStatistic<Statistic::kVar>(formula, arguments, item, status);
}
TavDrawData CSystemFun::Fun_VARP(CExpression* formula, FormulaNodeList* arguments,
                                 FormulaResultItem* item, int32_t* status) {
    return WindowStatistic<Statistic::kVarP>(formula, arguments, item, status);
}
