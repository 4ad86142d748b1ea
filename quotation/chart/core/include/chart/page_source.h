// The 80-byte page source of a chart page: what the page shows (page code, period and mode,
// the instrument code, a name and up to twelve market words), kept by views and frames and
// stored in page files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/code_info.h"

namespace base {
class Archive;
}

#pragma pack(push, 1)
struct StockSourceItem {
    uint32_t pageCode = 0;  // first word
    uint32_t mode = 0;      // low byte the period kind, bits 16-23 the mode, bits 8-11 the kind
    uint8_t reserved[6] = {};
    CodeInfo code;          // market word at 14, code text at 16
    char name[34] = {};     // a block or market name, NUL-padded
    int16_t markets[12] = {};

    bool operator==(const StockSourceItem& other) const {
        return std::memcmp(this, &other, sizeof *this) == 0;
    }
};
#pragma pack(pop)
static_assert(sizeof(StockSourceItem) == 80);
static_assert(offsetof(StockSourceItem, code) == 14);
static_assert(offsetof(StockSourceItem, markets) == 56);

// The archive form: the 80 bytes as they stand.
void SerializeSource(base::Archive& ar, StockSourceItem& source);
