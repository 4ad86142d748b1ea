// Byte helpers shared by the answer builders of the local store. Every read goes through a
// bounds check against the request's own length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/code_info.h"

namespace qx_disk_detail {

template <typename T>
inline T Get(const char* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

template <typename T>
inline void Put(char* p, size_t offset, T v) {
    std::memcpy(p + offset, &v, sizeof v);
}

// True when `size` bytes at `offset` lie inside `length`.
inline bool Fits(size_t length, size_t offset, size_t size) {
    return offset <= length && size <= length - offset;
}

inline CodeInfo CodeAt(const char* p, size_t offset) { return Get<CodeInfo>(p, offset); }

// The length of one real-time record of the key's market: 80 index, 112 other stock, 108 Hong
// Kong; 112 for the listed gold contracts and the markets 0x63xx and 0x51xx of the futures and
// gold classes, else 164; 24 foreign exchange; 0 for any other class.
int RealTimeRecordSize(const CodeInfo& code);

inline constexpr size_t kOtherDataSize = 24;
inline constexpr size_t kRealTimeAreaSize = 164;
inline constexpr size_t kMinuteEntrySize = 36;
inline constexpr size_t kTickSize = 24;
// A record of the quote table answers (0x0201, 0x0203) takes at most this much; the answers are
// sized 20 + 296 x (count + 1).
inline constexpr size_t kQuoteRecordSlot = 296;

}  // namespace qx_disk_detail
