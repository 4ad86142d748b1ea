// Value texts, the no-value text and small display names.
#include "chart/text_format.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/text.h"

namespace {

// The leading space fills the sign column, so this text lines up with signed numbers.
const std::string& NoValueText() {
    static const std::string text = " －";
    return text;
}

// The sign tells how the value compares with the reference, not with zero: 95 against 100 gets a
// minus. One character always comes back, which keeps columns aligned.
char SignColumn(double value, double reference, uint8_t flags) {
    if (value > reference) return (flags & kValueNoPlus) ? ' ' : '+';
    if (value < reference) return (flags & kValueNoMinus) ? ' ' : '-';
    return ' ';
}

std::string EmptyText(uint8_t flags) {
    return (flags & kValueBlankEmpty) ? std::string(" ") : NoValueText();
}

// Digits of the quotient after the sign column, by decimals; `integral` is the quotient
// truncated, `quotient` the exact one.
// (The same digits as the formats "%0<n>ld" and "%.<n>lf" built for each call.)
void AppendDigits(std::string* text, int64_t integral, double quotient, int16_t decimals) {
    char buffer[352];
    // Negative decimals mean a zero-padded whole number of that width: -3 turns 7 into 007.
    // Otherwise the quotient is rounded to the given decimals.
    const int n = decimals < 0
                      ? std::snprintf(buffer, sizeof buffer, "%0*lld", -decimals,
                                      static_cast<long long>(integral))
                      : std::snprintf(buffer, sizeof buffer, "%.*f", decimals, quotient);
    // snprintf returns the length it wanted, not what it wrote, so the count is capped at the
    // buffer without its terminator.
    if (n > 0) text->append(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

}  // namespace

// The value is a scaled integer: 1234 with reference 1200, unit 100 and 2 decimals gives +12.34.
// The digits come from the magnitude, so a minus can only come from the sign column.
std::string FormatValueText(int32_t value, int32_t reference, int32_t unit, int16_t decimals,
                            uint8_t flags) {
    // A zero unit counts as 1, while a negative one yields the empty text.
    if (unit == 0) unit = 1;
    if (value == 0 || unit < 1) return EmptyText(flags);
    std::string text(1, SignColumn(value, reference, flags));
    // 64 bits: the magnitude of the smallest int32 does not fit in 32.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(value));
    const int64_t integral = magnitude / unit;
    const double quotient = static_cast<double>(magnitude) / unit;
    if (decimals == 0) {
        // A quotient below 1 shows as empty, sign included, so 70 with unit 100 does not round up
        // to 1.
        if (integral == 0)
            text = EmptyText(flags);
        else
            AppendDigits(&text, integral, quotient, 0);
    } else {
        AppendDigits(&text, integral, quotient, decimals);
    }
    if (flags & kValuePercent) text += '%';
    return text;
}

// With 0 decimals this passes -1 and prints the truncated whole part: 1270 with unit 100 gives 12,
// where FormatValueText rounds to 13. A quotient below 1 prints as 0 here.
std::string FormatValueTextF(double value, int32_t reference, int32_t unit, int16_t decimals,
                             uint8_t flags) {
    if (unit == 0) unit = 1;
    if (value == 0 || unit < 1) return EmptyText(flags);
    std::string text(1, SignColumn(value, reference, flags));
    const double quotient = std::fabs(value) / unit;
    // Converted whatever the decimals are, so the quotient must fit in 64 bits.
    const int64_t integral = static_cast<int64_t>(quotient);
    if (decimals == 0)
        AppendDigits(&text, integral, quotient, -1);
    else
        AppendDigits(&text, integral, quotient, decimals);
    if (flags & kValuePercent) text += '%';
    return text;
}

std::string GetNoValueText() { return NoValueText(); }

// Days count from 1 for Sunday to 7 for Saturday; other numbers give an empty string.
std::string GetWeekdayText(int weekday) {
    static const char* const kDays[] = {"日", "一", "二", "三", "四", "五", "六"};
    if (weekday < 1 || weekday > 7) return std::string();
    return kDays[weekday - 1];
}

// Replaces the code in place on an exact, case-sensitive match. A code not in the table stays as
// it is, and so serves as its own display name.
void GetContractDisplayName(std::string* code) {
    struct Name {
        const char* code;
        const char* display;
    };
    static const Name kNames[] = {
        {"AU9999", "Au99.99"}, {"AU9995", "Au99.95"}, {"PT9995", "Pt99.95"},
        {"AUT5", "Au(T+5)"},   {"AU50", "Au50g"},     {"AUTD", "Au(T+D)"},
        {"AG999", "Ag99.9"},   {"AGTD", "Ag(T+D)"},   {"AU100", "Au100g"},
        {"AUTN1", "Au(T+N1)"}, {"AUTN2", "Au(T+N2)"}, {"AG9999", "Ag99.99"},
    };
    if (!code) return;
    for (const Name& name : kNames) {
        if (*code == name.code) {
            *code = name.display;
            return;
        }
    }
}

// The previous contents of parts are replaced, not extended. A null parts gives 0, the same as a
// text without tokens.
int SplitTextToArray(std::string_view text, std::string_view delimiters,
                     std::vector<std::string>* parts) {
    if (!parts) return 0;
    *parts = base::Tokenize(text, delimiters);
    return static_cast<int>(parts->size());
}
