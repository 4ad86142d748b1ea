// Searching bars sorted by date.
#pragma once

#include <cstdint>

#include "common/finance_data.h"

namespace qdata {

// The bar with the date; else the first later one; `count` when every bar is earlier; -1 for
// no bars.
int FindBarOnOrAfter(uint32_t date, const StockDay* bars, int count);

enum class BarSearchMode { kEarlier = 0, kLater = 1 };
// The bar with the date; -1 for no bars. Otherwise kEarlier: the nearest earlier bar, 0 before
// the first bar (-1 with only one bar), -1 after the last; kLater: the next later bar, 1 before
// the first bar (0 with only one bar), -1 after the last.
int FindBarByDate(uint32_t date, const StockDay* bars, int count, BarSearchMode mode);

}  // namespace qdata
