// Reading the little-endian fields of answers and pushes, and the layout of an instrument's
// entry in a 0x0A01 push: its code, its extra record (minute index, seconds, ...) and its quote
// record (int32 fields: open, high, low, last, cumulative volume, cumulative amount ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chart/chart_object.h"
#include "common/code_info.h"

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

// A request of `size` bytes with its head: type, sequence byte, requester key, the instrument,
// `slots` 8-byte slots, the first holding the instrument again.
inline RequestPacket MakeRequestHead(size_t size, uint16_t type, int sequence, uint32_t key,
                                     const CodeInfo& code, int16_t slots) {
    RequestPacket p(new uint8_t[size]());
    Store<uint16_t>(p.get(), type);
    p[2] = uint8_t(sequence);
    Store<uint32_t>(p.get() + 4, key);
    std::memcpy(p.get() + 8, &code, sizeof code);
    Store<int16_t>(p.get() + 16, slots);
    std::memcpy(p.get() + 20, &code, sizeof code);
    return p;
}

inline constexpr size_t kPushEntryMinute = 8;
inline constexpr size_t kPushEntrySecond = 10;
inline constexpr size_t kPushEntryQuote = 32;

}  // namespace regions_wire
