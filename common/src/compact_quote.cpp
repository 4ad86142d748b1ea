/*
 * Unpacks a variable-length quote record in which two bit masks tell which 4-byte numbers follow
 * the leading CodeInfo.
 */
#include "common/compact_quote.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint32_t kValueBits = (1u << kCompactValueCount) - 1;
constexpr uint32_t kExtraBits = (1u << kCompactExtraCount) - 1;

// Copies the bytes because packed numbers may start at an unaligned address.
int32_t ReadValue(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

const uint8_t* UnpackMaskedValues(const uint8_t* record, size_t bytesLeft, uint32_t valueMask,
                                  uint32_t extraMask, int32_t values[kCompactValueCount],
                                  int32_t extras[kCompactExtraCount], CodeInfo* key) {
    if (record == nullptr || values == nullptr || extras == nullptr) return nullptr;
    const size_t size = sizeof(CodeInfo) + 4u * std::popcount(valueMask & kValueBits) +
                        4u * std::popcount(extraMask & kExtraBits);
    // Tested before anything is copied, so a record cut short leaves all outputs untouched.
    if (size > bytesLeft) return nullptr;
    if (key != nullptr) std::memcpy(static_cast<void*>(key), record, sizeof(CodeInfo));
    const uint8_t* p = record + sizeof(CodeInfo);
    // Slots whose bit is clear keep the caller's value and use no bytes: mask 0b101 puts the first
    // number in values[0], the second in values[2].
    for (int i = 0; i < kCompactValueCount; ++i) {
        if (valueMask & (1u << i)) {
            values[i] = ReadValue(p);
            p += 4;
        }
    }
    for (int j = 0; j < kCompactExtraCount; ++j) {
        if (extraMask & (1u << j)) {
            extras[j] = ReadValue(p);
            p += 4;
        }
    }
    return p;
}

int GetMaskedValuesSize(uint32_t mask) { return 4 * std::popcount(mask); }
