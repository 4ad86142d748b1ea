// Period extraction: bars of a period that has no file, merged from the stored base bars. And
// the market's files in its OTHER\ folder: the general data file ("%X.GEN") and the big-order
// list of the current trading day (901.MSS: a 20-byte head and 24-byte records).
#pragma once

#include <base/file.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qdata/local_files.h"

struct MarketTypeInfo;

// Merges `source` (count bars, oldest first) into bars of the period of the bar request `body`
// (multiplier at 0, period kind 16/48/192 at 10; at least 12 bytes). A multiplier of 1 or bit
// 0x4000 of `loginFlags` (the server option word: the server serves period bars) gives a plain
// copy; kind 224 gives nothing.
// `market` (may be null) gives the trading sessions of minute bars. Each call returns its own
// result, so callers on two threads never share one.
// A non-zero `exRightsMode` adjusts day-based bars (kind 16) for the ex-rights events of the
// body's instrument (`CodeInfo` at 12) before they are merged: 1 or kExRightsForward forward,
// kExRightsBackward backward. The source itself stays as it is.
std::vector<StoredStockDay> ExtractPeriodBars(const StoredStockDay* source, int count,
                                              const char* body, size_t bodySize,
                                              uint32_t loginFlags, const MarketTypeInfo* market,
                                              int exRightsMode = 0);

inline constexpr int32_t kMassDataTag = 20031005;
inline constexpr size_t kMassDataHeadSize = 20;
inline constexpr size_t kMassRecordSize = 24;

// Data root + market folder + "\OTHER\" (created) and, by kind, "%X.GEN" of the market word
// (0x0205) or "901.MSS" (0x0901); any other kind: the folder alone.
std::string GetOtherDataFilePath(uint16_t market, uint16_t kind);
// Opens the market's mass data file; a head of another day (or `reset`) empties it and writes a
// fresh head. 0 without a bourse for the market or when the file cannot be opened.
int OpenMassDataFile(base::File* file, uint16_t market, bool reset);
// The whole 24-byte records behind the head; 1 when there are any.
int ReadMassData(std::string* buffer, uint16_t market);
// Replaces the stored list of every market the records carry (market word at record offset 4).
int WriteMassData(const void* records, int16_t count);
