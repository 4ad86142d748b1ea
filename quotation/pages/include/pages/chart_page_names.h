// The names of the saved pages that stand for a chart command of an instrument's market (the
// trend page of gold is "黄金分时" in the plain naming style), chosen by the naming style of
// the window style.
#pragma once

#include <cstdint>
#include <string>

#include "formula/shared_records.h"

inline constexpr int32_t kNamingStyleLarge = 4;  // "...图"
inline constexpr int32_t kNamingStylePage = 2;   // "...页"
inline constexpr int32_t kNamingStyleNone = 1;   // no named pages

// `styleFlags` are the window style's naming bits (4, 2, 1); empty when there is no page of
// that name: an index, a command without one, or the style that names none.
std::string PageNameForCommand(const CodeInfo* code, int command, int32_t styleFlags, bool isIndex);
