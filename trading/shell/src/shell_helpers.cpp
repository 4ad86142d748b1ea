/*
 * Small stateless checks and conversions for text, numbers, dates and times, plus a random digit
 * generator and a process launcher. The character tests work on single bytes and accept ASCII
 * ranges, so they do not depend on the locale. The formatters return input they do not recognise
 * unchanged, while the date parser reports failure as 0.
 */
#include "trading/shell/shell_helpers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "base/process.h"

namespace trading::shell {

// Empty text passes, so callers that need at least one digit must check the length themselves.
bool IsAllDigits(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The first and last characters fix the direction, then every neighbour must differ by exactly
// that step. "1234" and "4321" pass; "1232" expects +1 and fails at the final 2; "11" expects -1
// and fails.
bool IsSequentialChars(const std::string& text) {
    if (text.size() < 2) return false;
    const int step =
        static_cast<unsigned char>(text.front()) < static_cast<unsigned char>(text.back()) ? 1 : -1;
    for (size_t i = 1; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) - static_cast<unsigned char>(text[i - 1]) != step)
            return false;
    }
    return true;
}

bool HasRepeatedChars(const std::string& text, int count) {
    if (static_cast<int>(text.size()) < count) return false;
    int run = 1;
    for (size_t i = 1; i < text.size(); ++i) {
        run = text[i] == text[i - 1] ? run + 1 : 1;
        if (run >= count) return true;
    }
    // The loop compares neighbours and so never runs for one character; this covers a count of 1
    // or less, which any non-empty text meets.
    return count <= 1 && !text.empty();
}

bool HasDigit(const std::string& text) {
    for (char c : text)
        if (c >= '0' && c <= '9') return true;
    return false;
}

bool HasLetter(const std::string& text) {
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return false;
}

bool IsValidEmail(const std::string& text) {
    int ats = 0;
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '@';
        if (!ok) return false;
        if (c == '@') ++ats;
    }
    // Testing the count first also protects front() and back(), because empty text has no @ and
    // stops there.
    return ats == 1 && text.front() != '@' && text.back() != '@';
}

int RoundToInt(double value) { return static_cast<int>(value + 0.5); }

// Values under one millionth count as zero, so a rounding residue such as 0.0000005 is treated as
// non-positive.
bool IsNonPositive(double value) { return value - 0.0 < 0.000001; }

int CompareValues(double a, double b) {
    const double d = a - b;
    if (std::fabs(d) <= 0.000001) return 0;
    return d > 0.001 ? 1 : -1;
}

// A minus is accepted just in first place with something after it, and a dot just once: "-1.5"
// passes, "1-5", "-" and "1.2.3" fail.
bool IsNumberText(const std::string& text) {
    if (text.empty()) return false;
    bool dot = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '-' && i == 0 && text.size() > 1) continue;
        if (c == '.' && !dot) {
            dot = true;
            continue;
        }
        return false;
    }
    return true;
}

std::string FormatDateText(const std::string& date) {
    // The length check keeps the substr calls in range. "20240305" becomes "2024-03-05".
    if (date.size() != 8) return date;
    return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

std::string FormatTimeText(const std::string& time) {
    if (time.size() != 6) return time;
    return time.substr(0, 2) + ":" + time.substr(2, 2) + ":" + time.substr(4, 2);
}

std::string CurrentTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::time_t DateTextToTime(const std::string& date) {
    if (date.size() != 8 || !IsAllDigits(date)) return 0;
    const int year = std::atoi(date.substr(0, 4).c_str());
    const int month = std::atoi(date.substr(4, 2).c_str());
    const int day = std::atoi(date.substr(6, 2).c_str());
    if (year < 1970 || year > 3000 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    // A negative value lets mktime work out whether daylight saving applies on that local date.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // A day beyond the month's end rolls over: such a date does not exist.
    if (t == -1 || tm.tm_mday != day || tm.tm_mon != month - 1) return 0;
    return t;
}

std::string BuySellText(const std::string& direction) {
    if (direction == "b") return "买";
    if (direction == "s") return "卖";
    return direction;
}

std::string RandomDigits(unsigned short count) {
    // One generator per thread, seeded on first use, avoids locking. Leading zeros can occur, so
    // the result is text of exactly count digits.
    static thread_local std::mt19937 gen{std::random_device{}()};
    std::string out;
    for (unsigned short i = 0; i < count; ++i) out.push_back(static_cast<char>('0' + gen() % 10));
    return out;
}

bool RunProcess(const std::string& commandLine) {
    base::StartProgram(commandLine, true);
    return true;
}

}  // namespace trading::shell
