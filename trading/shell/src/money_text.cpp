/*
 * Formats number text as money with comma groups and two decimals, working on the digits as
 * characters so that no value passes through a floating-point type. FormatMoney is the way in:
 * plain numbers are split, cut or rounded, and grouped there. Exponent forms first go through
 * ScientificToFixed, which writes them out to two decimals, and then back into FormatMoney for the
 * commas. Both paths round with RoundDecimalText, whose carry is done by IncrementDigits. Text
 * that cannot be read as a number is returned unchanged.
 */
#include "trading/shell/money_text.h"

#include <cstdlib>

#include "trading/shell/shell_helpers.h"

namespace trading::shell {

namespace {

// Exponents beyond any double: larger ones would only spell out zeros without end.
constexpr long kMaxExponent = 400;

// True for empty text as well, so callers check for emptiness themselves.
bool AllDigits(const std::string& text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The digits as a number reads them: without leading zeros, "0" for none.
std::string Normalised(const std::string& digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : digits.substr(first);
}

std::string Grouped(const std::string& digits) {
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes in wherever a multiple of three digits remains: 1234567 gets one before 2
        // and one before 5.
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

// Adds one in the last place and returns the carry. 199 becomes 200 with 0; 99 becomes 00 with 1,
// the length unchanged. Empty digits return 1, passing the carry straight on.
int IncrementDigits(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return 0;
        }
        digits[i] = '0';
    }
    return 1;
}

std::string RoundDecimalText(const std::string& integer, const std::string& fraction, int digits) {
    const std::size_t keep = digits > 0 ? std::size_t(digits) : 0;
    std::string kept = fraction.substr(0, keep);
    kept.resize(keep, '0');
    bool up = false;
    if (keep < fraction.size()) {
        // Fours right after the cut are skipped and the next digit decides, so with two digits
        // kept 0.1245 becomes 0.13 while 0.1243 stays 0.12.
        std::size_t p = keep;
        while (fraction[p] == '4' && p + 1 < fraction.size()) ++p;
        up = fraction[p] > '4';
    }
    // The carry runs through the integer digits as text, so no integer part is out of range.
    std::string whole = Normalised(integer);
    // The order matters: whole is touched only when kept overflows. For 9.996, kept goes from 99
    // to 00, whole from 9 to 0, and the inserted 1 gives 10.00.
    if (up && IncrementDigits(kept) == 1 && IncrementDigits(whole) == 1) whole.insert(0, 1, '1');
    // The point is written even with no decimals kept, so a caller can always split at it.
    return kept.empty() ? whole + "." : whole + "." + kept;
}

// ePos is the index of the exponent letter. Anything malformed or too large comes back as it was,
// letter included, which is how FormatMoney recognises failure.
std::string ScientificToFixed(const std::string& text, std::size_t ePos) {
    if (ePos >= text.size()) return text;
    std::string mantissa = text.substr(0, ePos);
    const std::string exponent = text.substr(ePos + 1);
    std::string sign;
    if (!mantissa.empty() && mantissa[0] == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    const std::size_t dot = mantissa.find('.');
    std::string before = dot == std::string::npos ? mantissa : mantissa.substr(0, dot);
    std::string after = dot == std::string::npos ? std::string() : mantissa.substr(dot + 1);
    std::string power = exponent;
    if (!power.empty() && (power[0] == '+' || power[0] == '-')) power.erase(0, 1);
    if (before.size() + after.size() == 0 || !AllDigits(before) || !AllDigits(after) ||
        power.empty() || !AllDigits(power) || power.size() > 4)
        return text;
    // At most four digits get this far, so strtol cannot overflow.
    long n = std::strtol(power.c_str(), nullptr, 10);
    if (n > kMaxExponent) return text;
    if (exponent[0] == '-') n = -n;

    std::string integer;
    std::string fraction;
    if (n >= 0) {
        const std::size_t moved = std::size_t(n);
        // The point moves right: 1.2345E2 splits into 123 and 45, and 1.5E3 is filled up with
        // zeros to 1500.
        integer = before + after.substr(0, moved);
        if (after.size() < moved) integer.append(moved - after.size(), '0');
        fraction = after.size() > moved ? after.substr(moved) : std::string();
    } else {
        // The point moves left: integer digits pass into the fraction.
        const std::size_t moved = std::size_t(-n);
        // No integer digit is left, so zeros fill the gap after the point: 5E-3 gives the fraction
        // 005, which rounds to 0.01.
        if (moved >= before.size()) {
            fraction = std::string(moved - before.size(), '0') + before + after;
            integer = "0";
        } else {
            integer = before.substr(0, before.size() - moved);
            fraction = before.substr(before.size() - moved) + after;
        }
    }
    // Two decimals or fewer need padding only, not rounding.
    if (fraction.size() < 3) {
        fraction.resize(2, '0');
        return sign + Normalised(integer) + "." + fraction;
    }
    return sign + RoundDecimalText(integer, fraction, 2);
}

std::string FormatMoney(const std::string& number, bool round) {
    if (const std::size_t e = number.find('E'); e != std::string::npos) {
        const std::string fixed = ScientificToFixed(number, e);
        // Not an exponent-form number: nothing to write out, the text stays as it is.
        if (fixed.find('E') != std::string::npos) return fixed;
        // The text now has two decimals and no E, so this goes one level deep: 1.2345E4 becomes
        // 12345.00, then 12,345.00.
        return FormatMoney(fixed, false);
    }
    if (!IsNumberText(number)) return number;
    std::string text = number;
    std::string sign;
    // The sign is set aside because Grouped counts characters; left in, -123456 would get a comma
    // right after the minus.
    if (text[0] == '-') {
        sign = "-";
        text.erase(0, 1);
    }
    const std::size_t dot = text.find('.');
    std::string integer = dot == std::string::npos ? text : text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string("00") : text.substr(dot + 1);
    if (fraction.size() > 2) {
        if (round) {
            const std::string rounded = RoundDecimalText(integer, fraction, 2);
            const std::size_t point = rounded.find('.');
            integer = rounded.substr(0, point);
            fraction = rounded.substr(point + 1);
        } else {
            // Without rounding the extra decimals are cut off: 1.239 gives 1.23, where rounding
            // gives 1.24.
            fraction.resize(2);
        }
    }
    // Fills up short fractions, so 1.5 shows as 1.50.
    fraction.resize(2, '0');
    if (integer.empty()) return sign + "0." + fraction;
    return sign + Grouped(integer) + "." + fraction;
}

}  // namespace trading::shell
