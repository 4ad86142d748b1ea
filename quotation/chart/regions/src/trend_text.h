// Texts of the intraday trend region's values.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A value in price units as a decimal text ("-1.50"); decimals below 1 give a whole number.
inline std::string FixedText(int64_t value, int unit, int decimals) {
    char text[48];
    if (unit < 1) unit = 1;
    if (decimals < 1)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value / unit));
    else
        std::snprintf(text, sizeof text, "%.*f", decimals, double(value) / unit);
    return text;
}
