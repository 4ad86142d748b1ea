// The quotation records the right-side forms read out of quote answers (0x0201) and common
// pushes (0x0A01): per item the 8-byte code, the 24-byte extra record and the market's real-time
// record, whose length the data store knows by market. Every decoder reads only the bytes it is
// given and answers false when they are too few.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/code_info.h"
#include "figures/stock_form.h"

inline constexpr size_t kFormItemCodeSize = 8;
inline constexpr size_t kFormExtraSize = 24;
inline constexpr size_t kFormItemHeadSize = kFormItemCodeSize + kFormExtraSize;

// The real-time record of the code's market: the stock layout (108 and 112 bytes) and the
// futures layout (164 bytes) carry an order book, the foreign-exchange layout (24 bytes) only
// the bid and the ask; other layouts give false.
bool DecodeFormQuote(const uint8_t* record, size_t length, const CodeInfo& code, FormQuote* out);
bool DecodeFormExtra(const uint8_t* extra, size_t length, FormExtra* out);

// One item of a quote answer or push starting at `item` with `length` bytes left: the code and
// both records. False when the code is not valid or the item runs past the bytes.
bool DecodeFormItem(const uint8_t* item, size_t length, CodeInfo* code, FormQuote* quote,
                    FormExtra* extra);

// The offset of the item of `code` among the items of a quote answer or push (count at 16,
// items from 20), each sized by its own code's record; -1 when none is there whole. The walk
// stops at an invalid code or an item that runs past the bytes.
int64_t FindFormItem(const uint8_t* answer, size_t length, const CodeInfo& code);
