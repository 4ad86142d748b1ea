// GBK text helpers. Every std::string inside the suite holds GBK bytes; these helpers walk
// characters (a lead byte 0x81-0xFE followed by a trail byte), so a trail 0x5C is never a
// backslash and a search never matches across a character boundary.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace base {

inline bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
inline bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Length in bytes (1 or 2) of the character starting at `pos`. A lead byte at the very end
// or followed by a non-trail byte counts as one byte.
size_t CharLength(std::string_view s, size_t pos);

// Searches that step over whole characters. Return std::string::npos when not found.
size_t FindText(std::string_view hay, std::string_view needle, size_t from = 0);
size_t FindChar(std::string_view hay, char c, size_t from = 0);
size_t ReverseFindChar(std::string_view hay, char c);
size_t FindOneOf(std::string_view hay, std::string_view chars, size_t from = 0);
size_t FindNoCase(std::string_view hay, std::string_view needle, size_t from = 0);
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
// strtok-like: pieces between runs of delimiter characters, empty pieces dropped.
std::vector<std::string> Tokenize(std::string_view s, std::string_view delims);
// Pieces between single delimiter characters, empty pieces kept ("a,,b" -> a, "", b).
std::vector<std::string> SplitText(std::string_view s, char delim);

// Largest n <= maxBytes that does not split a double-byte character.
size_t CharBoundary(std::string_view s, size_t maxBytes);
std::string TruncateText(std::string_view s, size_t maxBytes);

// Trims ASCII blanks (space, tab, CR, LF, VT, FF).
std::string TrimText(std::string_view s);
std::string TrimLeftText(std::string_view s);
std::string TrimRightText(std::string_view s);
// Also trims the full-width blank A1 A1.
std::string TrimTextWide(std::string_view s);

// ASCII-only case folding: trail bytes are never folded.
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
// Upper/lower-case ASCII and the full-width Latin letters (A3 E1..A3 FA <-> A3 C1..A3 DA);
// other double-byte characters are left alone.
std::string ToUpperText(std::string_view s);
std::string ToLowerText(std::string_view s);
// Byte-wise ordering of the MBCS runtime (a double-byte character compares as one unit).
int CompareMbcs(std::string_view a, std::string_view b);
bool IsSpaceChar(unsigned char c);
bool IsAlphaChar(unsigned char c);

// Conversions at the edges (file names, Qt, terminal). Return false on undecodable input
// and leave *out empty.
bool GbkToUtf8(std::string_view gbk, std::string* utf8);
bool Utf8ToGbk(std::string_view utf8, std::string* gbk);
// UTF-16LE bytes (archive strings) to GBK; characters without a GBK form become '?'.
bool Utf16LeToGbk(std::string_view utf16le, std::string* gbk);
// Lossy forms for display and logs: undecodable bytes become '?'.
std::string Utf8FromGbk(std::string_view gbk);
std::string GbkFromUtf8(std::string_view utf8);

// printf into std::string. A single 'l' before d, i, u, x, X or o reads a 32-bit argument, as
// the Windows runtime's "%ld" did; "%lld" and "%I64d" read 64 bits. The argument texts are
// never used as a format.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* fmt, va_list args);
// Same, for formats that are built at run time (the 'l' rule matters there).
std::string FormatDynamic(const char* fmt, ...);

}  // namespace base
