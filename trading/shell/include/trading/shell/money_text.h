// Money texts of the trading client's windows: "," between thousands and exactly two decimals,
// cut or rounded by the decimal digits of the text itself (never through a double), and the
// exponent form written out in plain digits first.
#pragma once

#include <cstddef>
#include <string>

namespace trading::shell {

// Money text of a number text. With `round` further decimals round by RoundDecimalText, else
// they are cut. A text that is not a number is answered unchanged.
std::string FormatMoney(const std::string& number, bool round = false);
// An amount is never given as a count of decimals: the flag above is the rounding switch.
std::string FormatMoney(const std::string& number, int decimals) = delete;

// Integer part, ".", and the first `digits` digits of `fraction`, rounded by the digit after
// them (a run of "4"s that is followed by a digit above "4" rounds up too).
std::string RoundDecimalText(const std::string& integer, const std::string& fraction, int digits);
// Adds one to the decimal number the digits spell, in place and at the same length; 1 when
// every digit was "9" (all now "0"), else 0.
int IncrementDigits(std::string& digits);
// Plain decimal text of an exponent-form number ("9.876543E+003" -> "9876.54"), rounded to two
// decimals; `ePos` is the position of the "E". A text that is not in exponent form is answered
// unchanged.
std::string ScientificToFixed(const std::string& text, std::size_t ePos);

}  // namespace trading::shell
