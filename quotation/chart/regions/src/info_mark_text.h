// The information marks of the intraday regions: the items of a minute as the numbered lines of
// the data tip, and the strip at the top of the price plot that the marks are clicked in.
#pragma once

#include <string>

#include "figures/linear_scale.h"

namespace info_marks {

inline constexpr int kMarkStrip = 17;

// "1、title" lines joined by CR LF; `Marks` holds records with a `title` text.
template <typename Marks>
std::string NumberedTitles(const Marks& marks) {
    std::string text;
    int n = 0;
    for (const auto& mark : marks) {
        if (!text.empty()) text += "\r\n";
        text += std::to_string(++n) + "、" + mark.title;
    }
    return text;
}

inline bool InStrip(const CQXLinear* scale, int x, int y) {
    if (!scale) return false;
    const ui::Rect plot = scale->GetScaleRect();
    return x >= plot.left && x < plot.right && y >= plot.top && y < plot.top + kMarkStrip;
}

}  // namespace info_marks
