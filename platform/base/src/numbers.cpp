// Number parsing in the C locale. Integers are parsed by hand (no locale is involved); decimal
// numbers are checked for their plain decimal form here and converted by strtod_l with a "C"
// locale object, so neither setlocale nor a thread's locale can change the result.
#include "base/numbers.h"

#include <locale.h>

#include <cstdlib>
#include <limits>

namespace base {

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

locale_t CLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

struct ParsedInt {
    bool negative = false;
    bool overflow = false;  // magnitude above `limit`
    uint64_t magnitude = 0;
    size_t end = 0;  // 0 when no digits were found
};

// strtol's grammar: blanks, a sign, an optional 0x for radix 16 (and radix 0 choosing 8, 10 or
// 16), digits. The magnitude saturates at `limit`.
ParsedInt ParseInt(std::string_view s, int radix, uint64_t limit) {
    ParsedInt r;
    if (radix != 0 && (radix < 2 || radix > 36)) return r;
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) r.negative = s[i++] == '-';
    auto hexPrefix = [&] {
        return i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
               i + 2 < s.size() && DigitValue(s[i + 2]) < 16;
    };
    if (radix == 0) {
        if (hexPrefix()) {
            radix = 16;
            i += 2;
        } else if (i < s.size() && s[i] == '0') {
            radix = 8;
        } else {
            radix = 10;
        }
    } else if (radix == 16 && hexPrefix()) {
        i += 2;
    }
    size_t start = i;
    for (; i < s.size() && DigitValue(s[i]) < radix; ++i) {
        if (r.overflow) continue;
        uint64_t next = r.magnitude * static_cast<uint64_t>(radix) + DigitValue(s[i]);
        if (r.magnitude > limit / static_cast<uint64_t>(radix) || next > limit) {
            r.overflow = true;
            r.magnitude = limit;
        } else {
            r.magnitude = next;
        }
    }
    if (i == start) return ParsedInt{};
    r.end = i;
    return r;
}

// A signed result saturated to [min, max] of the target type.
template <typename T>
T SignedResult(std::string_view s, int radix, size_t* consumed) {
    constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<T>::max());
    ParsedInt p = ParseInt(s, radix, kMax + 1);
    if (consumed) *consumed = p.end;
    if (p.negative) {
        if (p.magnitude > kMax) return std::numeric_limits<T>::min();
        return static_cast<T>(-static_cast<T>(p.magnitude));
    }
    return p.magnitude > kMax ? std::numeric_limits<T>::max() : static_cast<T>(p.magnitude);
}

}  // namespace

int32_t AtoI(std::string_view s) { return SignedResult<int32_t>(s, 10, nullptr); }
int64_t AtoI64(std::string_view s) { return SignedResult<int64_t>(s, 10, nullptr); }

int32_t StrToL(std::string_view s, int radix, size_t* consumed) {
    return SignedResult<int32_t>(s, radix, consumed);
}

uint32_t StrToUL(std::string_view s, int radix, size_t* consumed) {
    constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
    ParsedInt p = ParseInt(s, radix, kMax);
    if (consumed) *consumed = p.end;
    if (p.overflow) return std::numeric_limits<uint32_t>::max();
    uint32_t v = static_cast<uint32_t>(p.magnitude);
    return p.negative ? 0u - v : v;
}

double StrToD(std::string_view s, size_t* consumed) {
    // Only the plain decimal form: [blanks][sign]digits[.digits][e[sign]digits]. Hexadecimal
    // floats, "inf" and "nan" give 0 with nothing consumed, as the Windows runtime did.
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) {
        if (consumed) *consumed = 0;
        return 0.0;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j])) ++j;
            i = j;
        }
    }
    std::string text(s.substr(start, i - start));
    if (consumed) *consumed = i;
    return strtod_l(text.c_str(), nullptr, CLocale());
}

double AtoF(std::string_view s) { return StrToD(s, nullptr); }

}  // namespace base
