// Compact real-time records: the 8-byte key, then one 4-byte value per set bit of the value mask
// (bits 0 to 27, lowest first) and of the extra mask (bits 0 to 5). The masks come from the
// packet that carries the records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/code_info.h"

inline constexpr int kCompactValueCount = 28;
inline constexpr int kCompactExtraCount = 6;

// Decodes one record of the `bytesLeft` bytes at `record`: each set bit takes the next 4 bytes
// unchanged into its slot (slot 5, the amount, holds a float's bits); slots of clear bits keep
// their values. Returns the position just behind the record, or null (nothing written) when
// the record or an output is missing or the record does not fit in the bytes left.
const uint8_t* UnpackMaskedValues(const uint8_t* record, size_t bytesLeft, uint32_t valueMask,
                                  uint32_t extraMask, int32_t values[kCompactValueCount],
                                  int32_t extras[kCompactExtraCount], CodeInfo* key = nullptr);

// Bytes one mask's values take: 4 for every set bit of the 32-bit mask.
int GetMaskedValuesSize(uint32_t mask);
