// Character sets and text normalisation of the formula language. Authors type with Chinese
// input methods, so every operator, digit, letter and punctuation mark has a full-width (GBK
// double-byte) form that reads like its ASCII one. The scanning operations themselves work on a
// formula's source at its parse position (CExpression).
#pragma once

#include <string>
#include <string_view>

extern const std::string_view FullWidthPunctuation;
extern const std::string_view FullWidthOperatorChars;
extern const std::string_view FullWidthDigits;
extern const std::string_view FullWidthLetters;
extern const std::string_view AsciiSymbols;

// True when the two bytes at `p` (of which at least two exist) form a character of `set`.
bool IsCharOfSet(std::string_view set, const unsigned char* p);

// MIN1, MIN5, MIN15, MIN30, MIN60, DAY, WEEK, MONTH without regard to case.
bool IsPeriodName(std::string_view text);

// One-character texts, converted in place; 1 when converted.
int FullWidthDigitToAscii(std::string* ch);
int FullWidthLetterToAscii(std::string* ch);
std::string NormalizeNumberText(std::string_view text);
std::string NormalizeNameText(std::string_view text);
// NormalizeNameText, blanks trimmed at both ends, upper-cased.
std::string NormalizeIdentifier(std::string_view text);
// Upper-cases ASCII and full-width Latin letters.
std::string UpperName(std::string_view text);
// Appends ";" to a text of at least two bytes that ends in neither ";" nor the full-width one.
std::string CompleteStatementEnd(std::string_view text);
std::string AppendChar(std::string_view text, char c);
