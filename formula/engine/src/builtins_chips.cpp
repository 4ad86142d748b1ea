// The chip-distribution built-in WINNER: the share of the tradable shares whose estimated cost
// lies at or below the price of each bar. The estimate is a price histogram of the tradable
// shares that each bar partly replaces by its volume, spread evenly over its price range.
#include <algorithm>
#include <cmath>
#include <vector>

#include "formula/builtin_support.h"
#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/system_fun.h"

using namespace builtins;

namespace {

// Buckets per price unit for a price range d, and the bucket count.
void BucketScale(double d, double* f, double* k) {
    if (d < 10.0) {
        *f = 100.0;
    } else if (d < 20.0) {
        *f = 50.0;
    } else if (d < 40.0) {
        *f = 20.0;
    } else if (d < 100.0) {
        *f = 10.0;
    } else if (d < 1000.0) {
        *f = 1.0;
    } else {
        *f = 0.01;
    }
    *k = d * *f + 10.0;
}

}  // namespace

TavDrawData CSystemFun::Fun_WINNER(CExpression* formula, FormulaNodeList* arguments,
                                   FormulaResultItem* item, int32_t* status) {
    nodElement* xNode = ArgumentAt(arguments, 0);
    if (xNode == nullptr) {
        SetStatus(status, 0);
        return TavDrawData(0.0);
    }
    CQXDataSource* source = CSystemFun::GetDataSource(item, formula);
    if (source == nullptr) return NoValue();
    const int bars = BarCount(source);
    EvaluatedArg x;
    x.Evaluate(formula, xNode, item);
    x.Spread(bars);
    if (!BeginSeries(item, bars)) return NoValue();
    TavDrawData* out = item->cells;

    const TavDrawData* high = source->GetSeries(CQXDataSource::kSeriesHigh);
    const TavDrawData* low = source->GetSeries(CQXDataSource::kSeriesLow);
    const TavDrawData* volume = source->GetSeries(CQXDataSource::kSeriesVolume);
    if (high == nullptr || low == nullptr || volume == nullptr) return NoValue();
    const int count = std::min({bars, source->GetSeriesCount(CQXDataSource::kSeriesHigh),
                                source->GetSeriesCount(CQXDataSource::kSeriesLow),
                                source->GetSeriesCount(CQXDataSource::kSeriesVolume)});

    // The price range skips cells without value: one missing high must not pin the range at
    // its cap and cost the histogram its resolution.
    double hi = 0.0, lo = 90000000.0;
    for (int i = 0; i < count; ++i) {
        const double h = high[i].value();
        const double l = low[i].value();
        if (IsValid(h) && h > hi) hi = h;
        if (IsValid(l) && l < lo) lo = l;
    }
    hi = std::min(hi, 200000.0);
    lo = std::max(lo, 0.001);
    double f = 0.0, kReal = 0.0;
    BucketScale(hi - lo, &f, &kReal);
    const int64_t k = Trunc64(kReal);
    const float shares = static_cast<float>(source->GetCirculatingShares());
    if (k < 1 || !(shares > 0.0f) || shares == static_cast<float>(kInvalidNumber)) {
        return NoValue();
    }
    const int64_t base = Trunc64(lo * f);
    std::vector<float> buckets(static_cast<size_t>(k), 0.0f);
    auto bucketOf = [&](double price) {
        return std::clamp<int64_t>(Trunc64(price * f) - base, 0, k - 1);
    };

    bool seeded = false;
    for (int i = 0; i < count; ++i) {
        const double h = high[i].value();
        const double l = low[i].value();
        const double v = volume[i].value();
        if (IsValid(h) && IsValid(l) && IsValid(v) && v > 0.0 && h <= hi) {
            const int64_t n = Trunc64(f * (h - l) + 0.5);
            const float w0 = 1.0f - static_cast<float>(v) / shares;
            // The first bar that updates spreads the whole share count over its range (a
            // decay factor does not matter on the empty histogram).
            if (n > 0 && (!seeded || w0 < 1.0f)) {
                const int64_t s = std::max(Trunc64(l * f + 0.5), base) - base;
                const float amount = static_cast<float>(!seeded ? shares / n : v / n);
                seeded = true;
                const float keep = std::max(w0, 0.0f);
                for (float& b : buckets) b *= keep;
                for (int64_t j = std::max<int64_t>(s, 0); j < s + n && j < k; ++j) {
                    buckets[static_cast<size_t>(j)] += amount;
                }
                double sum = 0.0;
                for (float b : buckets) sum += b;
                if (sum > 0.0) {
                    const float scale = static_cast<float>(shares / sum);
                    for (float& b : buckets) b *= scale;
                }
            }
        }
        const double xi = x.At(i);
        if (!IsValid(xi)) continue;
        const float p = static_cast<float>(xi);
        if (p > hi) {
            out[i] = 1.0;
        } else if (p < lo) {
            out[i] = 0.0;
        } else {
            double below = 0.0;
            const int64_t top = bucketOf(p);
            for (int64_t j = 0; j <= top; ++j) below += buckets[static_cast<size_t>(j)];
            out[i] = std::min(below / shares, 1.0);
        }
    }
    return SeriesWritten();
}
