// Value texts with a sign column ("+" above the reference, "-" below, a blank otherwise), the
// text of an absent value, weekday and contract display names, and text splitting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Flag bits of FormatValueText.
enum ValueTextFlags : uint8_t {
    kValueNoPlus = 0x1,     // a blank in place of "+"
    kValueNoMinus = 0x2,    // a blank in place of "-"
    kValuePercent = 0x4,    // "%" after the number
    kValueBlankEmpty = 0x8, // a single blank in place of the no-value text
};

// The text of `value` / `unit` with `decimals` decimals (negative: an integer zero-padded to
// that many digits) after the sign column. A zero value or a unit below 1 (0 counts as 1) gives
// the no-value text.
std::string FormatValueText(int32_t value, int32_t reference, int32_t unit, int16_t decimals,
                            uint8_t flags);
// The same for a floating value; with no decimals the quotient is truncated, 0 included.
std::string FormatValueTextF(double value, int32_t reference, int32_t unit, int16_t decimals,
                             uint8_t flags);

// " －": a blank and the full-width minus.
std::string GetNoValueText();

// "日", "一" ... "六" for 1 to 7; "" otherwise.
std::string GetWeekdayText(int weekday);
// The display name of the exchange's gold and silver contracts ("AU9999" -> "Au99.99"); other
// codes stay as they are.
void GetContractDisplayName(std::string* code);
// Empties `parts` and appends every non-empty piece between delimiter characters.
int SplitTextToArray(std::string_view text, std::string_view delimiters,
                     std::vector<std::string>* parts);
