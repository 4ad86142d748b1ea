// Small helpers of the trading client's windows: text rules of passwords and e-mail addresses,
// date and time texts, number checks, and starting a program.
#pragma once

#include <ctime>
#include <string>

namespace trading::shell {

// Password and address rules.
bool IsAllDigits(const std::string& text);  // true for the empty text
// Each character one above the one before (or, when the first is not below the last, one
// below); false below two characters.
bool IsSequentialChars(const std::string& text);
// `count` equal characters in a row.
bool HasRepeatedChars(const std::string& text, int count);
bool HasDigit(const std::string& text);
bool HasLetter(const std::string& text);
bool IsValidEmail(const std::string& text);

// Numbers.
int RoundToInt(double value);
bool IsNonPositive(double value);
int CompareValues(double a, double b);
bool IsNumberText(const std::string& text);

// Dates and times.
std::string FormatDateText(const std::string& date);  // YYYYMMDD -> YYYY-MM-DD
std::string FormatTimeText(const std::string& time);  // HHMMSS -> HH:MM:SS
std::string CurrentTimeText();
// Local midnight of a YYYYMMDD text; 0 for another length and for an impossible date.
std::time_t DateTextToTime(const std::string& date);
std::string BuySellText(const std::string& direction);

// `count` random decimal digits.
std::string RandomDigits(unsigned short count);

// Starts a program of the command line (its first word the program file, Windows form); true.
bool RunProcess(const std::string& commandLine);

}  // namespace trading::shell
