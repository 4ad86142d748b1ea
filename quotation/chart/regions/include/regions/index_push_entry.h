// A market index's entry in a 0x0A01 push: the fields every market-index region reads, and the
// lookup of the region's entry, which a region takes only when all the fields it reads arrived.
#pragma once

#include <cstddef>
#include <cstdint>

class CQXBase;
struct CommData;

struct IndexPushFields {
    int minute = 0;
    int32_t price = 0;
    uint32_t cumulative = 0;  // the day's volume so far
    int32_t high = 0;
    int32_t low = 0;
};

// The region's entry in the push when its first `size` bytes were received (each region reads
// its own fields up to there), with the common fields read into *fields; null otherwise.
const uint8_t* FindIndexPushEntry(const CQXBase& region, const CommData& push, size_t size,
                                  IndexPushFields* fields);
