// The colours of overlaid instruments, on the K-line and the intraday trend alike: the default
// indicator lines after the first ones, overlay 1 first.
#pragma once

#include "chart/public_data.h"

// Null when the settings have no line for the overlay number (counted from 1).
inline const ColorProperty* OverlayColourOf(int number) {
    constexpr int kFirstOverlayColourLine = 7;
    CPublicData* settings = GetPublicData();
    if (!settings || number < 1) return nullptr;
    return settings->GetIndicatorLineColor(kFirstOverlayColourLine + number - 1);
}
