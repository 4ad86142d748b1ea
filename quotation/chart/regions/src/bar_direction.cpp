// Bars merged by direction: runs of rising (or falling) closes become one bar each.
#include "regions/bar_history.h"

#include <algorithm>

namespace {

// Compares a close with the one before it. The first bar, a zero close and a bar that follows a
// zero close all give 0, so a missing close does not start a new run.
int Direction(const std::vector<StockDay>& bars, size_t i) {
    const int32_t close = bars[i].close;
    const int32_t previous = i > 0 && bars[i - 1].close != 0 ? bars[i - 1].close : close;
    if (close == 0) return 0;
    return close > previous ? 1 : close < previous ? -1 : 0;
}

}  // namespace

// A flat bar extends the current run, and the first rise or fall ends the opening segment. Closes
// 10, 11, 12, 11 therefore give three bars, closing at 10, 12 and 11.
std::vector<StockDay> MergeBarsByDirection(const std::vector<StockDay>& bars) {
    std::vector<StockDay> out;
    if (bars.empty()) return out;
    StockDay segment = bars[0];
    int lastDirection = 0;
    auto close = [&](const StockDay& last) {
        segment.date = last.date;
        segment.close = last.close;
        out.push_back(segment);
    };
    const StockDay* last = &bars[0];
    for (size_t i = 1; i < bars.size(); ++i) {
        const StockDay& bar = bars[i];
        const int direction = Direction(bars, i);
        if (direction != 0 && direction != lastDirection) {
            close(*last);
            segment = bar;
        } else {
            segment.high = std::max(segment.high, bar.high);
            segment.low = std::min(segment.low, bar.low);
            segment.amount += bar.amount;
            segment.volume += bar.volume;
        }
        if (direction != 0) lastDirection = direction;
        last = &bar;
    }
    close(*last);
    return out;
}

// Each price becomes the unit squared divided by the price, cut to an integer: with unit 100, 50
// turns into 200. Zero and negative prices pass unchanged.
void InvertPrices(std::vector<StockDay>* bars, int unit) {
    const double square = double(unit) * unit;
    auto invert = [square](int32_t price) { return price > 0 ? int32_t(square / price) : price; };
    for (StockDay& bar : *bars) {
        // Kept because bar.high is overwritten before bar.low is computed from it.
        const int32_t high = bar.high;
        bar.open = invert(bar.open);
        bar.close = invert(bar.close);
        // The lowest price becomes the highest.
        bar.high = invert(bar.low);
        bar.low = invert(high);
    }
}
