// Turning-point and stop-and-reverse built-ins: PEAKBARS (bars since a turning point of a
// percentage zigzag), SAR (the parabolic stop-and-reverse line) and SARTURN (the bars at which
// that line starts a trend).
#include <algorithm>
#include <vector>

#include "formula/builtin_support.h"
#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/system_fun.h"

using namespace builtins;

namespace {

// One turning point: its bar and price.
struct ValueFoot {
    int32_t bar;
    float price;
};

// The turning points of a percentage zigzag over the prices. Bars without a price, and prices
// of 0 that the relative moves would divide by, take no part.
std::vector<ValueFoot> ZigzagPoints(const TavDrawData* prices, int count, float percent) {
    std::vector<ValueFoot> points;
    const int start = FirstValid(prices, count);
    if (start >= count) return points;
    // A fraction held as float, so the relative moves below are compared with the float nearest
    // to, say, 0.1 for 10 percent.
    const float a = percent / 100.0f;
    float hi = static_cast<float>(prices[start].value());
    float lo = hi;
    int hiBar = start, loBar = start;
    int state = 0;  // 0 undecided, 1 after a recorded high, 2 after a recorded low
    int lastBar = start;
    // The first priced bar opens the list whatever follows, and it is recorded a second time when
    // it also proves to be the first high or low. Prices 100 and 80 at 10 percent do this, since
    // (100 - 80) / 80 = 0.25.
    points.push_back({start, hi});
    if (prices[start].value() != 0.0) {
        for (int i = start + 1; i < count; ++i) {
            const double x = prices[i].value();
            if (!IsValid(x) || x == 0.0) continue;
            lastBar = i;
            // A high is recorded only once the price has fallen far enough below it, measured
            // against the current price and not the high. At 10 percent a high of 120 is not yet
            // recorded at 110 (10 / 110 = 0.091) but is at 105 (15 / 105 = 0.143). The state keeps
            // two highs in a row from being recorded.
            if ((hi - x) / x > a && hi > x && (state == 0 || state == 2)) {
                points.push_back({hiBar, hi});
                // Both extremes restart at the reversing bar, so the new leg is measured from here
                // and the old low no longer counts.
                hi = lo = static_cast<float>(x);
                hiBar = loBar = i;
                state = 1;
            }
            // The mirror case: a low is recorded when the rise from it, divided by the current
            // price, exceeds the limit.
            if ((x - lo) / x > a && lo < x && (state == 0 || state == 1)) {
                points.push_back({loBar, lo});
                hi = lo = static_cast<float>(x);
                hiBar = loBar = i;
                state = 2;
            }
            if (x > hi) {
                hi = static_cast<float>(x);
                hiBar = i;
            }
            if (x < lo) {
                lo = static_cast<float>(x);
                loBar = i;
            }
        }
    } else {
        // With a first price of 0 no reversal is sought. The zigzag is then a single leg from the
        // first to the last bar that has a price.
        for (int i = count - 1; i > start; --i) {
            if (IsValid(prices[i].value())) {
                lastBar = i;
                break;
            }
        }
    }
    // The last priced bar closes the list although no reversal has confirmed it. The test prevents
    // a second entry when the start is the only bar that takes part.
    if (points.back().bar < lastBar) {
        points.push_back({lastBar, static_cast<float>(prices[lastBar].value())});
    }
    return points;
}

int16_t PriceSeriesOf(double kind) {
    switch (Trunc64(kind)) {
        case 0:
            return CQXDataSource::kSeriesOpen;
        case 1:
            return CQXDataSource::kSeriesHigh;
        case 2:
            return CQXDataSource::kSeriesLow;
        case 3:
            return CQXDataSource::kSeriesClose;
        default:
            // 0 means no such series; Fun_PEAKBARS tests for it before it asks the source.
            return 0;
    }
}

// The state of one SAR run, shared by SAR and SARTURN.
class SarRun {
  public:
    SarRun(const TavDrawData* high, const TavDrawData* low, const TavDrawData* close, int count,
           int n)
        : high_(high), low_(low), close_(close), count_(count), n_(n) {}

    // Walks the bars; sar(i, value) gets every computed SAR, start(i, up) every bar that tries
    // to start a trend, before the check that may flip its direction.
    template <class OnSar, class OnStart>
    void Run(OnSar sar, OnStart start) {
        // The trend state is local, so every call walks the bars afresh from the same starting
        // conditions.
        bool first = true, up = true, trend = false;
        double af = kStep, ep = 0.0, last = 0.0;
        // Starting at n_ gives the first window, i - n_ to i - 1, its full length.
        for (int i = n_; i < count_; ++i) {
            if (!IsValid(close_[i].value())) continue;
            const double h = high_[i].value();
            const double l = low_[i].value();
            if (first) {
                // The opening direction is chosen once, on the first bar with a close: up if its
                // high beats the highs of the n_ bars before it.
                up = h > Highest(i - n_, i - 1);
                first = false;
            }
            double value;
            if (trend) {
                af = std::min(af, kLimit);
                // The line moves by the fraction af towards the extreme, using last, af and ep as
                // the previous bar left them. With last = 10, ep = 12 and af = 0.02 the value is
                // 10.04.
                value = last + af * (ep - last);
                if (up) {
                    // The low has fallen below the line, so the trend ends. This bar still reports
                    // the crossed value, and the next bar with a close tries to start the opposite
                    // trend.
                    if (value > l) {
                        up = false;
                        trend = false;
                    } else {
                        // The step takes effect on the next bar, where the limit is applied before
                        // use; between bars af may therefore exceed kLimit.
                        if (h > Highest(i - n_, i - 1)) af += kStep;
                        // The extreme covers the last n_ bars and not the whole trend, so it can
                        // come down when an old high leaves the window.
                        ep = Highest(i - n_ + 1, i);
                    }
                } else {
                    if (value < h) {
                        up = true;
                        trend = false;
                    } else {
                        if (l < Lowest(i - n_, i - 1)) af += kStep;
                        ep = Lowest(i - n_ + 1, i);
                    }
                }
            } else {
                start(i, up);
                if (up) {
                    value = Lowest(i - n_, i - 1);
                    // A start that the bar's own low already breaks only flips the direction. With
                    // trend still false, the next bar calls start again, so starts can follow one
                    // another bar by bar.
                    if (value > l) {
                        up = false;
                    } else {
                        ep = Highest(i - n_ + 1, i);
                        af = kStep;
                        trend = true;
                    }
                } else {
                    value = Highest(i - n_, i - 1);
                    if (value < h) {
                        up = true;
                    } else {
                        ep = Lowest(i - n_ + 1, i);
                        af = kStep;
                        trend = true;
                    }
                }
            }
            // A skipped bar leaves no SAR of its own: the next bar goes on from this one.
            last = value;
            sar(i, value);
        }
    }

  private:
    static constexpr double kStep = 0.02;
    static constexpr double kLimit = 0.2;

    double Highest(int from, int to) const {
        // Stays the result when the window has no valid high, which lets any greater real high
        // replace it.
        double m = -2147483648.0;
        for (int k = std::max(from, 0); k <= to; ++k) {
            const double v = high_[k].value();
            if (IsValid(v) && v > m) m = v;
        }
        return m;
    }
    double Lowest(int from, int to) const {
        // A window without a valid low returns kFormulaNoValue itself.
        double m = kFormulaNoValue;
        for (int k = std::max(from, 0); k <= to; ++k) {
            const double v = low_[k].value();
            if (IsValid(v) && v < m) m = v;
        }
        return m;
    }

    const TavDrawData* high_;
    const TavDrawData* low_;
    const TavDrawData* close_;
    int count_;
    int n_;
};

// The common start of SAR and SARTURN: fewer than three arguments give 0.0 with status 0.
bool PrepareSar(CExpression* formula, FormulaNodeList* arguments, FormulaResultItem* item,
                int32_t* status, TavDrawData* early, CQXDataSource** source, int* n) {
    *early = NoValue();
    if (ArgumentCount(arguments) < 3) {
        SetStatus(status, 0);
        *early = TavDrawData(0.0);
        return false;
    }
    *source = CSystemFun::GetDataSource(item, formula);
    if (*source == nullptr) return false;
    EvaluatedArg period, s, m;
    period.Evaluate(formula, ArgumentAt(arguments, 0), item);
    s.Evaluate(formula, ArgumentAt(arguments, 1), item);
    m.Evaluate(formula, ArgumentAt(arguments, 2), item);
    const int64_t bars = Trunc64(period.Number());
    if (bars < 1 || BarCount(*source) < 1) return false;
    // A period longer than the bars leaves every bar without value.
    *n = static_cast<int>(std::min<int64_t>(bars, BarCount(*source)));
    return true;
}

TavDrawData SarBuiltin(bool turns, CExpression* formula, FormulaNodeList* arguments,
                       FormulaResultItem* item, int32_t* status) {
    TavDrawData early;
    CQXDataSource* source = nullptr;
    int n = 0;
    if (!PrepareSar(formula, arguments, item, status, &early, &source, &n)) return early;
    const TavDrawData* high = source->GetSeries(CQXDataSource::kSeriesHigh);
    const TavDrawData* low = source->GetSeries(CQXDataSource::kSeriesLow);
    const TavDrawData* close = source->GetSeries(CQXDataSource::kSeriesClose);
    // The walk ends with the shortest of the three series, while the result below is sized to all
    // bars of the source.
    const int count =
        std::min({BarCount(source), source->GetSeriesCount(CQXDataSource::kSeriesHigh),
                  source->GetSeriesCount(CQXDataSource::kSeriesLow),
                  source->GetSeriesCount(CQXDataSource::kSeriesClose)});
    if (high == nullptr || low == nullptr || close == nullptr || count <= 0) return NoValue();
    if (!BeginSeries(item, BarCount(source))) return NoValue();
    TavDrawData* out = item->cells;
    SarRun run(high, low, close, count, n);
    if (turns) {
        // Both built-ins make the same walk and differ only in the callback that writes. Here only
        // bars that try to start a trend get a cell, 1 for up and 0 for down.
        run.Run([](int, double) {}, [&](int i, bool up) { out[i] = up ? 1.0 : 0.0; });
    } else {
        run.Run([&](int i, double value) { out[i] = value; }, [](int, bool) {});
    }
    return SeriesWritten();
}

}  // namespace

TavDrawData CSystemFun::Fun_PEAKBARS(CExpression* formula, FormulaNodeList* arguments,
                                     FormulaResultItem* item, int32_t* status) {
    if (ArgumentCount(arguments) < 3) {
        SetStatus(status, 0);
        return TavDrawData(0.0);
    }
    CQXDataSource* source = CSystemFun::GetDataSource(item, formula);
    if (source == nullptr) return NoValue();
    const int bars = BarCount(source);
    EvaluatedArg k, n, m;
    k.Evaluate(formula, ArgumentAt(arguments, 0), item);
    n.Evaluate(formula, ArgumentAt(arguments, 1), item);
    m.Evaluate(formula, ArgumentAt(arguments, 2), item);
    if (!BeginSeries(item, bars)) return NoValue();
    TavDrawData* out = item->cells;
    // The three arguments are read at the first bar only, so one that varies by bar acts as a
    // constant.
    const int16_t id = PriceSeriesOf(k.At(0));
    const TavDrawData* prices = id != 0 ? source->GetSeries(id) : nullptr;
    if (prices == nullptr) return NoValue();
    const int count = std::min(bars, source->GetSeriesCount(id));
    const double percent = n.At(0);
    const double which = m.At(0);
    // The bound of 1 keeps the index mth - 1 below from going negative.
    if (!IsValid(percent) || !IsValid(which) || which < 1.0) return NoValue();
    const std::vector<ValueFoot> points = ZigzagPoints(prices, count, static_cast<float>(percent));
    if (points.empty()) return NoValue();

    std::vector<ValueFoot> selected;
    for (size_t j = 1; j < points.size(); ++j) {
        // Keeps the points from which the zigzag rises. The strict comparison also drops the first
        // of two equal entries for the start bar.
        if (points[j - 1].price < points[j].price) selected.push_back(points[j - 1]);
    }
    if (!selected.empty() && selected.back().bar < points.back().bar) {
        // The end of the zigzag is added as a closing mark, so the stretch after the last kept
        // point has an upper bound.
        selected.push_back(points.back());
    }
    const int64_t mth = Trunc64(which);
    if (mth > static_cast<int64_t>(selected.size())) return NoValue();
    // Computed as a signed int because a single entry gives -1, and the loop then does not run.
    const int last = static_cast<int>(selected.size()) - 2;
    for (int64_t s = mth - 1; s <= last; ++s) {
        // The bars after entry s count from the entry mth - 1 places before it. With selected bars
        // 3, 10 and 20 and mth = 1, bars 4 to 10 get 1 to 7 and bars 11 to 20 get 1 to 10; with
        // mth = 2 only bars 11 to 20 are written, counting from bar 3 and so getting 8 to 17.
        const int32_t reference = selected[static_cast<size_t>(s - mth + 1)].bar;
        const int32_t to = selected[static_cast<size_t>(s + 1)].bar;
        for (int32_t l = selected[static_cast<size_t>(s)].bar + 1; l <= to && l < count; ++l) {
            out[l] = static_cast<double>(l - reference);
        }
    }
    return SeriesWritten();
}

TavDrawData CSystemFun::Fun_SAR(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    return SarBuiltin(false, formula, arguments, item, status);
}

TavDrawData CSystemFun::Fun_SARTURN(CExpression* formula, FormulaNodeList* arguments,
                                    FormulaResultItem* item, int32_t* status) {
    return SarBuiltin(true, formula, arguments, item, status);
}
