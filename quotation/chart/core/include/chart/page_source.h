// The page source of a chart page (what the page shows: page code, period and mode word, the
// instrument code, a name and up to twelve market words) in its 80-byte stored form: the first
// word at 0, the second at 4, the market word at 14, the code text at 16, the name at 22 and the
// market words at 56.
#pragma once

#include <cstring>

#include "formula/shared_records.h"

namespace base {
class Archive;
}

inline constexpr size_t kStoredSourceSize = 80;

// Byte for byte the same source.
inline bool SameSource(const StockSourceItem& a, const StockSourceItem& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void EncodeSource(const StockSourceItem& source, char out[kStoredSourceSize]);
StockSourceItem DecodeSource(const char in[kStoredSourceSize]);
// The archive form: the 80 stored bytes.
void SerializeSource(base::Archive& ar, StockSourceItem& source);
