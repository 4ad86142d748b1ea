// Text helpers of the formula library: numbers without superfluous zeros, token splitting and
// cutting a GBK text to a width without breaking a double-byte character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// "1.500" -> "1.5", "2.00" -> "2", "05.0" -> "05", "05" -> "5"; "10" and "100" stay.
std::string TrimNumberText(std::string_view text);
// Empties `tokens` and fills it with the runs of characters that hold no delimiter (runs of
// delimiters count as one; none lead or trail). Returns the number of tokens.
int TokenizeString(std::string_view text, std::string_view delimiters,
                   std::vector<std::string>* tokens);
// The tokens in order, each followed by `separator` (the last one too).
std::string JoinTokens(std::string_view text, std::string_view delimiters,
                       std::string_view separator = {});
// The text up to its first NUL as units (a double-byte character, or a printable ASCII
// character; control characters are dropped). The head takes units while fewer than *width
// bytes were taken, so a double-byte unit may end one byte beyond; *width becomes the head's
// length. `rest`, when given, receives the units after the head.
std::string SplitAtWidth(std::string_view text, int* width, std::string* rest = nullptr);
