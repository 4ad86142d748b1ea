// The instrument key's checks that every walk of quote answers, pushes and local files leans
// on: whether a code is well formed, how long one real-time quote record of its market is, and
// whether a market type names a stock index. The record lengths must match the quote server's
// records exactly, since packets of mixed instruments are walked record after record.
#pragma once

#include <cstdint>

#include "common/code_info.h"

// Stocks, futures, gold and foreign exchange with a code of letters and digits (a NUL allowed
// from the fourth character on); Hong Kong and every other class are refused.
bool IsValidCode(const CodeInfo& code);
// base + the length of one real-time block of the code's market; 0 for a market class with no
// such block and for a null code, whatever the base.
int GetRealTimeSize(const CodeInfo* code, int base);
// Class 0x1000 with exchange bits and the kind index 0 or 14.
bool IsIndexType(uint16_t market);

// The quote answers' walkers take their record lengths from here.
void InstallRealTimeSizes();
