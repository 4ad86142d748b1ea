// Number and list helpers shared by the whole trading client.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trading {

// GBK "∧": the item terminator of list texts kept in profile files.
inline constexpr std::string_view kListSeparator = "\xA1\xC4";

// Rounds to `digits` decimals looking at exactly one digit beyond them: half away from zero,
// or with `roundUp` away from zero whenever that digit is not 0. Negative digits: unchanged.
double RoundDecimal(double value, int digits, bool roundUp = false);
// "%f" of the value; with `round` 0.005 is added (above 0.0045) or subtracted first; values
// strictly between -0.01 and 0.01 print as zero.
std::string DoubleToString(double value, bool round);
// Appends the parts of `text` that end with `separator` (the text after the last one is
// dropped, unless `appendSeparator` first closes the text); `skipEmpty` drops empty parts.
void SplitStdStrings(std::string_view text, std::string_view separator,
                     std::vector<std::string>& out, bool appendSeparator, bool skipEmpty);
// The items of a list text kept in a profile file (`def` when the file, section or key is
// missing), split at `separator` with the text closed by one and empty items dropped.
void ReadProfileList(const std::string& file, const char* section, const char* key,
                     std::string_view separator, std::vector<std::string>& out,
                     const char* def = "");
// The chosen columns of a column-set file: the entries of "AllColumnNames" (byName) or
// "AllColumnIDs" of section "Info" at the indices listed under `indexKey`, in that order.
void ReadUserColumns(const std::string& file, const char* indexKey, bool byName,
                     std::vector<std::string>& out);

}  // namespace trading
