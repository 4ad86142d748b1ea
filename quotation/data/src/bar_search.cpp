#include "qdata/bar_search.h"

namespace qdata {

namespace {

// Where the bisection between lo and hi (bars out of date order) changes direction.
int TurningPoint(const StockDay* bars, int lo, int hi) {
    for (int i = lo; i < hi; ++i) {
        if (bars[i + 1].date < bars[i].date) return i + 1;
    }
    return hi;
}

// Index of the bar with the date, or -(insertion point) - 1.
int Bisect(uint32_t date, const StockDay* bars, int count) {
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (bars[mid].date == date) return mid;
        if (bars[mid].date < date) lo = mid + 1;
        else hi = mid - 1;
    }
    // lo is where the date would go; bars around it out of order get the turning point.
    if (lo > 0 && lo < count && bars[lo - 1].date > bars[lo].date) lo = TurningPoint(bars, lo - 1, lo);
    return -lo - 1;
}

}  // namespace

int FindBarOnOrAfter(uint32_t date, const StockDay* bars, int count) {
    if (!bars || count <= 0) return -1;
    const int at = Bisect(date, bars, count);
    return at >= 0 ? at : -at - 1;
}

int FindBarByDate(uint32_t date, const StockDay* bars, int count, BarSearchMode mode) {
    if (!bars || count <= 0) return -1;
    const int at = Bisect(date, bars, count);
    if (at >= 0) return at;
    const int insert = -at - 1;
    if (insert >= count) return -1;
    if (insert == 0) {
        if (mode == BarSearchMode::kEarlier) return count == 1 ? -1 : 0;
        return count == 1 ? 0 : 1;
    }
    return mode == BarSearchMode::kEarlier ? insert - 1 : insert;
}

}  // namespace qdata
