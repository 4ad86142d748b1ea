// Reading the little-endian fields of answers and pushes, and the layout of an instrument's
// entry in a 0x0A01 push: its code, its extra record (minute index, seconds, ...) and its quote
// record (int32 fields: open, high, low, last, cumulative volume, cumulative amount ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace regions_wire {

// The wire and the records are little-endian, as is every platform the suite runs on.
template <typename T>
T Load(const uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}
template <typename T>
void Store(uint8_t* p, T value) {
    std::memcpy(p, &value, sizeof value);
}

inline constexpr size_t kPushEntryMinute = 8;
inline constexpr size_t kPushEntrySecond = 10;
inline constexpr size_t kPushEntryQuote = 32;

}  // namespace regions_wire
