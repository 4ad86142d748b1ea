// The display name of a market, which is also its folder name in the local data tree.
#pragma once

#include <cstddef>
#include <cstdint>

// Clears `buffer` (size bytes), copies the name of the market's exchange (market & 0xFF00) into
// it, at most size - 1 bytes, and returns it. A market without a name gives its whole word in
// lower-case hexadecimal ("%hx"). Every name fits a 128-byte buffer.
char* MarketDirName(uint16_t market, char* buffer, size_t size);
