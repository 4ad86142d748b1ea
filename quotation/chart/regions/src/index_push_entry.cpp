/*
 * Finds one index's entry in a pushed block and copies its minute, prices and running volume out,
 * handing back a pointer into the caller's own buffer.
 */
#include "regions/index_push_entry.h"

#include "chart/chart_object.h"
#include "wire_fields.h"

namespace {

using regions_wire::Load;

// Offsets from the entry's start.
constexpr size_t kMinute = 8, kHigh = 36, kLow = 40, kPrice = 44, kVolume = 48;
constexpr size_t kCommonEnd = 52;

}  // namespace

const uint8_t* FindIndexPushEntry(const CQXBase& region, const CommData& push, size_t size,
                                  IndexPushFields* fields) {
    const uint8_t* entry = nullptr;
    if (!push.data || region.FindStockRealTime(push, &entry, region.GetStock(), nullptr) < 0 || !entry)
        return nullptr;
    // A smaller size is raised to 52, the end of the last field read below, so a caller passing 0
    // still has the whole fixed part checked against push.length.
    if (size < kCommonEnd) size = kCommonEnd;
    if (size_t(entry - push.data) + size > size_t(push.length)) return nullptr;
    if (fields) {
        fields->minute = Load<uint16_t>(entry + kMinute);
        fields->price = Load<int32_t>(entry + kPrice);
        fields->cumulative = Load<uint32_t>(entry + kVolume);
        fields->high = Load<int32_t>(entry + kHigh);
        fields->low = Load<int32_t>(entry + kLow);
    }
    return entry;
}
