// The page-information block of a K-line region: what a page remembers of the region when the
// cell shows another kind for a while (the intraday trend after F5), so that the K-line comes
// back with its period and its indicators. The block's bytes: the saved byte, the period id, a
// 32-byte period name, the zoom level, the pane count, and per pane the figure count followed by
// one 36-byte entry per figure (a 32-byte indicator name and the formula type).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "regions/bar_history.h"

inline constexpr size_t kPageInfoNameBytes = 32;
inline constexpr size_t kPageInfoFigureBytes = kPageInfoNameBytes + 4;

struct PageInfoFigure {
    std::string name;
    int32_t type = 0;
    bool operator==(const PageInfoFigure&) const = default;
};

struct TechPageInfo {
    uint8_t savedByte = 0;
    int32_t period = kPeriodDayBars;
    std::string periodName;
    int32_t zoomLevel = -1;
    std::vector<std::vector<PageInfoFigure>> panes;

    bool operator==(const TechPageInfo&) const = default;
    // The indicator names of every pane, top to bottom.
    std::vector<std::vector<std::string>> PaneNames() const;
};

// Names longer than the block's 32 bytes are cut at a whole character.
std::string EncodeTechPageInfo(const TechPageInfo& info);
// False, with *out untouched, for bytes that are no whole block (short, counts beyond the bytes
// left, bytes after the last pane).
bool DecodeTechPageInfo(std::string_view bytes, TechPageInfo* out);
