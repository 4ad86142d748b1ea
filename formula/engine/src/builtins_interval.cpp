// Interval-statistics built-ins: they summarise the last N bars of the data source into one
// number (open and close of the interval, extremes, volume and amount, first and last date,
// change, amplitude, turnover, strength and the volume-ratio average). The report grids call
// them with N written into the first argument node; in a formula only a number written as the
// first argument gives N.
#include <algorithm>
#include <cmath>

#include "formula/builtin_support.h"
#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/node.h"
#include "formula/system_fun.h"

using namespace builtins;

namespace {

// Boils the last N bars of the price, volume and date series down to one number per call. The
// built-ins that compute something first have OpenInterval fill an Interval with the data source,
// its bar count and N, then pass it to Open, Close, Extreme or Total, or walk a series themselves.
// N arrives unchecked, so zero, negative and overlong lengths are handled where it is used, and
// not all alike: the opening price has no value for an N beyond the bar count, while sums and
// extremes take the bars there are.
constexpr int32_t kDateStatus = -30000;

// The data source: the formula's substitute source, else the one every built-in uses, so that
// the functions also work in a plain formula.
CQXDataSource* IntervalSource(CExpression* formula, FormulaResultItem* item) {
    if (formula != nullptr) {
        if (CQXDataSource* substitute = formula->GetSubstituteSource()) return substitute;
    }
    return CSystemFun::GetDataSource(item, formula);
}

// N: the number stored in the first argument node (not evaluated), else the default.
int64_t IntervalLength(const FormulaNodeList* arguments, int64_t fallback) {
    // Only a missing node gives the fallback. A node that is present counts with its stored
    // number, whatever the sign or size, so users of N must cope with 0, negative lengths and
    // lengths above the bar count.
    const nodElement* node = ArgumentAt(arguments, 0);
    if (node == nullptr) return fallback;
    return Trunc64(node->GetNumber());
}

// The series of an interval: its cells and the bar count.
struct Interval {
    CQXDataSource* source = nullptr;
    int count = 0;
    int64_t n = 0;

    const TavDrawData* Series(int16_t id, int* available) const {
        // A series may hold fewer cells than the source has bars, so readers must stay below
        // available, which is 0 for a missing series. With 100 bars and 98 cells, index 97 is the
        // last one allowed.
        const TavDrawData* cells = source->GetSeries(id);
        *available = cells != nullptr ? std::min(count, source->GetSeriesCount(id)) : 0;
        return cells;
    }
};

// Must succeed before the interval is used, since Series does not test the source again. Without a
// first argument N is the whole bar count; strength asks for 5 bars instead.
bool OpenInterval(CExpression* formula, FormulaNodeList* arguments, FormulaResultItem* item,
                  bool strength, Interval* interval) {
    interval->source = IntervalSource(formula, item);
    if (interval->source == nullptr) return false;
    interval->count = BarCount(interval->source);
    interval->n = IntervalLength(arguments, strength ? 5 : interval->count);
    return true;
}

// Counts back from the bar count, not from the cells available, so a short series does not shift
// the opening bar: 100 bars and N = 20 give index 80. N = 0 gives index 100 and N = 120 gives -20;
// both end without value instead of being clamped.
double Open(const Interval& interval) {
    int available = 0;
    const TavDrawData* open = interval.Series(CQXDataSource::kSeriesOpen, &available);
    const int64_t at = interval.count - interval.n;
    if (open == nullptr || at < 0 || at >= available) return kFormulaNoValue;
    return open[at].value();
}

// N plays no part here: the interval ends at the last available cell. That cell is returned as it
// is, even when invalid, so callers that calculate with it test it first.
double Close(const Interval& interval) {
    int available = 0;
    const TavDrawData* close = interval.Series(CQXDataSource::kSeriesClose, &available);
    if (close == nullptr || available < 1) return kFormulaNoValue;
    return close[available - 1].value();
}

// The highest (lowest) valid cell of the last min(N, count) bars.
double Extreme(const Interval& interval, int16_t id, bool highest) {
    int available = 0;
    const TavDrawData* cells = interval.Series(id, &available);
    if (cells == nullptr || interval.n <= 0) return kFormulaNoValue;
    const int64_t bars = std::min<int64_t>(interval.n, available);
    double m = kFormulaNoValue;
    for (int64_t k = 0; k < bars; ++k) {
        const double v = cells[available - 1 - k].value();
        if (!IsValid(v)) continue;
        // The first valid cell replaces the no-value start whatever its size, so no start constant
        // can win over real data.
        if (!IsValid(m) || (highest ? v > m : v < m)) m = v;
    }
    return m;
}

// The sum of the valid cells of the last N bars.
double Total(const Interval& interval, int16_t id) {
    int available = 0;
    const TavDrawData* cells = interval.Series(id, &available);
    if (cells == nullptr) return kFormulaNoValue;
    double sum = 0.0;
    // Clamping to 0 makes an overlong N sum the whole series. With an N of 0 or less the loop does
    // not run and the sum stays 0, where Extreme would give no value.
    for (int64_t k = std::max<int64_t>(0, available - interval.n); k < available; ++k) {
        const double v = cells[k].value();
        if (IsValid(v)) sum += v;
    }
    return sum;
}

TavDrawData Number(double v) { return TavDrawData(v); }

}  // namespace

TavDrawData CSystemFun::Fun_BETWEENOPEN(CExpression* formula, FormulaNodeList* arguments,
                                        FormulaResultItem* item, int32_t*) {
    Interval interval;
    if (!OpenInterval(formula, arguments, item, false, &interval)) return NoValue();
    return Number(Open(interval));
}

TavDrawData CSystemFun::Fun_BETWEENCLOSE(CExpression* formula, FormulaNodeList* arguments,
                                         FormulaResultItem* item, int32_t*) {
    Interval interval;
    if (!OpenInterval(formula, arguments, item, false, &interval)) return NoValue();
    return Number(Close(interval));
}

TavDrawData CSystemFun::Fun_BETWEENHIGH(CExpression* formula, FormulaNodeList* arguments,
                                        FormulaResultItem* item, int32_t*) {
    Interval interval;
    if (!OpenInterval(formula, arguments, item, false, &interval)) return NoValue();
    return Number(Extreme(interval, CQXDataSource::kSeriesHigh, true));
}

TavDrawData CSystemFun::Fun_BETWEENLOW(CExpression* formula, FormulaNodeList* arguments,
                                       FormulaResultItem* item, int32_t*) {
    Interval interval;
    if (!OpenInterval(formula, arguments, item, false, &interval)) return NoValue();
    return Number(Extreme(interval, CQXDataSource::kSeriesLow, false));
}

TavDrawData CSystemFun::Fun_BETWEENVOL(CExpression* formula, FormulaNodeList* arguments,
                                       FormulaResultItem* item, int32_t*) {
    Interval interval;
    if (!OpenInterval(formula, arguments, item, false, &interval)) return NoValue();
    return Number(Total(interval, CQXDataSource::kSeriesVolume));
}

TavDrawData CSystemFun::Fun_BETWEENAMOUNT(CExpression* formula, FormulaNodeList* arguments,
                                          FormulaResultItem* item, int32_t*) {
    Interval interval;
    if (!OpenInterval(formula, arguments, item, false, &interval)) return NoValue();
    return Number(Total(interval, CQXDataSource::kSeriesAmount));
}

TavDrawData CSystemFun::Fun_BETWEENBEGINDATE(CExpression* formula, FormulaNodeList* arguments,
                                             FormulaResultItem* item, int32_t* status) {
    // Set before anything can fail, so the caller gets this status even when no date comes back.
    SetStatus(status, kDateStatus);
    Interval interval;
    if (!OpenInterval(formula, arguments, item, false, &interval)) return NoValue();
    int available = 0;
    const TavDrawData* dates = interval.Series(CQXDataSource::kSeriesDate, &available);
    if (dates == nullptr || available < 1 || interval.n <= 0) return NoValue();
    // An N longer than the series falls back to the first date, whereas Open has no value then:
    // with 50 dates, N = 20 reads index 30 and N = 80 reads index 0.
    const int64_t at = std::max<int64_t>(0, available - interval.n);
    return Number(dates[at].value());
}

TavDrawData CSystemFun::Fun_BETWEENENDDATE(CExpression* formula, FormulaNodeList* arguments,
                                           FormulaResultItem* item, int32_t* status) {
    SetStatus(status, kDateStatus);
    Interval interval;
    if (!OpenInterval(formula, arguments, item, false, &interval)) return NoValue();
    int available = 0;
    const TavDrawData* dates = interval.Series(CQXDataSource::kSeriesDate, &available);
    if (dates == nullptr || available < 1) return NoValue();
    return Number(dates[available - 1].value());
}

TavDrawData CSystemFun::Fun_ZHANGDIEFUDU(CExpression* formula, FormulaNodeList* arguments,
                                         FormulaResultItem* item, int32_t*) {
    Interval interval;
    if (!OpenInterval(formula, arguments, item, false, &interval)) return NoValue();
    const double open = Open(interval);
    const double close = Close(interval);
    // The opening price is the divisor, so one within 0.0001 of zero gives no result. An open of
    // 10 and a close of 11 give 10 percent.
    if (!IsValid(open) || !IsValid(close) || std::fabs(open) <= 0.0001) return NoValue();
    return Number((close - open) * 100.0 / open);
}

TavDrawData CSystemFun::Fun_ZHENGDANGFUDU(CExpression* formula, FormulaNodeList* arguments,
                                          FormulaResultItem* item, int32_t*) {
    Interval interval;
    if (!OpenInterval(formula, arguments, item, false, &interval)) return NoValue();
    const double high = Extreme(interval, CQXDataSource::kSeriesHigh, true);
    const double low = Extreme(interval, CQXDataSource::kSeriesLow, false);
    if (!IsValid(high) || !IsValid(low) || std::fabs(low) <= 0.0001) return NoValue();
    // The range is measured against the low, not the opening price: a high of 12 and a low of 10
    // give 20.
    return Number((high - low) / low * 100.0);
}

TavDrawData CSystemFun::Fun_HUANSHOULV(CExpression* formula, FormulaNodeList* arguments,
                                       FormulaResultItem* item, int32_t*) {
    Interval interval;
    if (!OpenInterval(formula, arguments, item, false, &interval)) return NoValue();
    const double shares = interval.source->GetCirculatingShares();
    // The volume is divided by the share count below, so both kInvalidNumber and a count near zero
    // must stop here.
    if (shares == kInvalidNumber || std::fabs(shares) <= 0.0001) return NoValue();
    const double volume = Total(interval, CQXDataSource::kSeriesVolume);
    if (!IsValid(volume)) return NoValue();
    return Number(volume * 100.0 / shares);
}

TavDrawData CSystemFun::Fun_BETWEENSHICHANGBILI(CExpression* formula, FormulaNodeList* arguments,
                                                FormulaResultItem* item, int32_t*) {
    Interval interval;
    if (!OpenInterval(formula, arguments, item, false, &interval)) return NoValue();
    const double shares = interval.source->GetCirculatingShares();
    if (shares == kInvalidNumber || !IsValid(shares)) return NoValue();
    const double volume = Total(interval, CQXDataSource::kSeriesVolume);
    if (!IsValid(volume) || std::fabs(shares) <= 0.0001) return NoValue();
    return Number(volume * 100.0 / shares);
}

TavDrawData CSystemFun::Fun_QIANGDU(CExpression* formula, FormulaNodeList* arguments,
                                    FormulaResultItem* item, int32_t*) {
    Interval interval;
    if (!OpenInterval(formula, arguments, item, true, &interval)) return NoValue();
    int available = 0;
    const TavDrawData* close = interval.Series(CQXDataSource::kSeriesClose, &available);
    if (close == nullptr) return NoValue();
    double rises = 0.0, falls = 0.0, previous = 0.0;
    bool havePrevious = false;
    // The first valid close only sets the base, so N bars give at most N - 1 changes: four for the
    // default of 5.
    for (int64_t k = std::max<int64_t>(0, available - interval.n); k < available; ++k) {
        const double c = close[k].value();
        // An invalid close leaves previous alone, so the next change spans the gap.
        if (!IsValid(c)) continue;
        if (havePrevious) {
            const double d = c - previous;
            if (d > 0.0) {
                rises += d;
            } else {
                // falls stays zero or negative, which makes rises - falls the total movement and
                // rises + falls the net one.
                falls += d;
            }
        }
        previous = c;
        havePrevious = true;
    }
    // Without movement there is nothing to divide by; this covers flat prices and fewer than two
    // valid closes. Closes of 10, 12, 11 and 14 give rises 5 and falls -1, so 4 / 6 * 100, about
    // 66.7. The result runs from -100 (only falls) to 100 (only rises).
    if (std::fabs(rises - falls) < 0.0001) return NoValue();
    return Number((rises + falls) / (rises - falls) * 100.0);
}

TavDrawData CSystemFun::Fun_LIANGBIFUDU(CExpression* formula, FormulaNodeList* arguments,
                                        FormulaResultItem* item, int32_t*) {
    Interval interval;
    if (!OpenInterval(formula, arguments, item, false, &interval)) return NoValue();
    int available = 0;
    const TavDrawData* volume = interval.Series(CQXDataSource::kSeriesVolume, &available);
    const int count = interval.count;
    // The mean volume of the five bars ending at a; 0 for the first bars.
    auto average5 = [&](int64_t a) -> double {
        // Index 5 is the first one averaged (bars 1 to 5), and the 0 before it makes ratio give 0
        // too. The earliest bar with a ratio is therefore bar 6.
        if (a <= 4) return 0.0;
        if (volume == nullptr || count <= 5 || a >= count || a >= available) {
            return kFormulaNoValue;
        }
        // A bar without volume leaves the average without value, as in the moving averages.
        double sum = 0.0;
        for (int64_t k = a - 4; k <= a; ++k) {
            if (!IsValid(volume[k].value())) return kFormulaNoValue;
            sum += volume[k].value();
        }
        return sum / 5.0;
    };
    auto ratio = [&](int64_t i) -> double {
        // The average ends at the bar before i, so a bar's own volume does not dampen its ratio:
        // 600 after a mean of 300 gives 2.
        const double m = average5(i - 1);
        if (!IsValid(m)) return 0.0;
        if (m > 0.0 && std::fabs(m) > 0.0001 && volume != nullptr && i >= 0 && i < available &&
            IsValid(volume[i].value())) {
            return volume[i].value() / m;
        }
        return 0.0;
    };
    const int64_t k = std::min<int64_t>(interval.n, count);
    if (k <= 0) return NoValue();
    double sum = 0.0;
    int counted = 0;
    for (int64_t j = 0; j < k; ++j) {
        const double r = ratio(count - 1 - j);
        // 0 stands for no ratio, and a bar with zero volume gives it as well. Such bars enter
        // neither the sum nor the divisor: ratios of 2, 0 and 1 average to 1.5.
        if (r == 0.0) continue;
        sum += r;
        ++counted;
    }
    if (counted == 0) return NoValue();
    return Number(sum / counted);
}

TavDrawData CSystemFun::Fun_CENTERPRICE(CExpression* formula, FormulaNodeList*,
                                        FormulaResultItem* item, int32_t*) {
    IntervalSource(formula, item);
    return NoValue();
}
