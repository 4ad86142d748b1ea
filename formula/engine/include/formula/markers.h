// The numbers that every formula result and cell uses as markers.
#pragma once

#include <cstdint>

// A result or cell without a value.
inline constexpr double kFormulaNoValue = 2147483647.0;
// Returned by an evaluation step that wrote its result as a series into the result item.
inline constexpr double kFormulaSeriesWritten = 1610612735.0;
// An integer field of a record that is not set.
inline constexpr int32_t kFormulaNoNumber = INT32_MIN;

inline bool IsFormulaNoValue(double v) { return v == kFormulaNoValue; }
