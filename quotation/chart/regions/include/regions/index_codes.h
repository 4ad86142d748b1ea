// Market indices among the instruments: which market words are indices, and the codes of the
// quote server's two leading indices under which they are also listed.
#pragma once

#include <cstdint>

struct CodeInfo;
class StockUserInfo;

// True for the market words of the market indices (stock class, a bourse, index sub-type 0 or
// 14); index codes open the index pages.
bool IsIndexCode(uint16_t market);

// Copies the key of `source` into `target` and, for an index, writes the listed code of the two
// leading indices ("1A0001" -> "000001", "2A01" -> "399001", letters of any case). True when it
// translated; false without a source or target (nothing written) or for any other code.
bool TranslateIndexCode(const CodeInfo* source, CodeInfo* target);

// The composite index of a market word's exchange: the Shanghai composite for the 0x11xx markets,
// the Shenzhen one for any other; null when the instrument tables hold neither.
StockUserInfo* FindCompositeIndexOf(uint16_t market);
