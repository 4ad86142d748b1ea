/*
 * Rounds and formats decimal numbers, and splits separated lists, including those read from
 * profile files. The profile readers both rely on SplitStdStrings with a separator added at the
 * end and empty items skipped. Results are appended to the caller's vector, which is not cleared
 * first.
 */
#include "trading/common_helpers.h"

#include <cstdint>

#include "base/numbers.h"
#include "base/profile.h"
#include "base/text.h"

namespace trading {

// Scales to one digit more than wanted and lets that extra digit decide. For 2.25 with digits = 0,
// n is 22: nearest gives (22 + 5) / 10 = 2, rounding up gives (22 + 9) / 10 = 3. Negative values
// are rounded by magnitude, so rounding up moves them away from zero. The scaled value must fit
// into 64 bits.
double RoundDecimal(double value, int digits, bool roundUp) {
    if (digits < 0) return value;
    int64_t scale = 1;
    for (int i = 0; i <= digits; ++i) scale *= 10;
    int64_t n = static_cast<int64_t>(value * static_cast<double>(scale));
    const bool negative = n < 0;
    if (negative) n = -n;
    n = roundUp ? (n + 9) / 10 : (n + 5) / 10;
    if (negative) n = -n;
    return static_cast<double>(n) / static_cast<double>(scale / 10);
}

std::string DoubleToString(double value, bool round) {
    if (round) value += value > 0.0045 ? 0.005 : -0.005;
    if (value > -0.01 && value < 0.01) value = 0.0;
    return base::Format("%f", value);
}

// An item counts only when a separator follows it. Splitting "a,b" at a comma yields a and b with
// appendSeparator, but only a without it.
void SplitStdStrings(std::string_view text, std::string_view separator,
                     std::vector<std::string>& out, bool appendSeparator, bool skipEmpty) {
    if (separator.empty()) return;
    std::string rest(text);
    if (appendSeparator) rest += separator;
    size_t from = 0;
    for (;;) {
        const size_t at = base::FindText(rest, separator, from);
        if (at == std::string::npos) break;
        std::string part = rest.substr(from, at - from);
        if (!(skipEmpty && part.empty())) out.push_back(std::move(part));
        from = at + separator.size();
    }
}

void ReadProfileList(const std::string& file, const char* section, const char* key,
                     std::string_view separator, std::vector<std::string>& out, const char* def) {
    // Read whole: a cut at a fixed length would only lose the items behind it.
    const std::string value = base::ReadProfileText(section, key, def, file);
    SplitStdStrings(value, separator, out, true, true);
}

// Picks columns by position from the full list, in the order the user saved. With A, B, C stored
// and the indexes 2, 0, 7, the result is C, A; an index outside the list is dropped.
void ReadUserColumns(const std::string& file, const char* indexKey, bool byName,
                     std::vector<std::string>& out) {
    char buffer[2000];
    base::ReadProfileString("Info", byName ? "AllColumnNames" : "AllColumnIDs", "", buffer,
                            sizeof buffer, file);
    std::vector<std::string> all;
    SplitStdStrings(buffer, kListSeparator, all, true, true);
    // The buffer can be reused because the full list has already been copied into all.
    base::ReadProfileString("Info", indexKey, "", buffer, sizeof buffer, file);
    std::vector<std::string> chosen;
    SplitStdStrings(buffer, kListSeparator, chosen, true, true);
    for (const std::string& item : chosen) {
        const int index = base::AtoI(item);
        if (index >= 0 && static_cast<size_t>(index) < all.size()) out.push_back(all[index]);
    }
}

}  // namespace trading
