// GBK text helpers and the conversions at the edges of the system.
#include "base/text.h"

#include <iconv.h>
#include <locale.h>

#include <cerrno>
#include <cstdio>

namespace base {

namespace {

constexpr size_t npos = std::string::npos;

unsigned char Byte(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

bool IsAsciiBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

unsigned char FoldLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// First character boundary at or after `from` (a `from` inside a character moves past it).
// A byte outside the lead range always ends a character, so the walk starts after the last one
// before `from` instead of at the beginning of the text.
size_t BoundaryAtOrAfter(std::string_view s, size_t from) {
    if (from >= s.size()) return from;
    size_t i = from;
    while (i > 0 && IsLeadByte(Byte(s, i - 1))) --i;
    while (i < from) i += CharLength(s, i);
    return i;
}

// True when the character at `i` (of length `len`) is one of the characters of `set`.
bool CharInSet(std::string_view s, size_t i, size_t len, std::string_view set) {
    for (size_t j = 0; j < set.size();) {
        size_t l = CharLength(set, j);
        if (l == len && set.compare(j, l, s.substr(i, len)) == 0) return true;
        j += l;
    }
    return false;
}

// Whether `needle` matches at character boundary `i` of `hay`, compared character by
// character (ASCII folded when `noCase`).
bool MatchesAt(std::string_view hay, size_t i, std::string_view needle, bool noCase) {
    size_t j = 0;
    while (j < needle.size()) {
        if (i >= hay.size()) return false;
        size_t lh = CharLength(hay, i);
        size_t ln = CharLength(needle, j);
        if (lh != ln) return false;
        if (lh == 1) {
            unsigned char a = Byte(hay, i), b = Byte(needle, j);
            if (noCase ? FoldLower(a) != FoldLower(b) : a != b) return false;
        } else if (hay.compare(i, 2, needle.substr(j, 2)) != 0) {
            return false;
        }
        i += lh;
        j += ln;
    }
    return true;
}

// Search from a known character boundary `i`.
size_t FindFromBoundary(std::string_view hay, std::string_view needle, size_t i, bool noCase) {
    if (needle.empty()) return i;
    for (; i < hay.size(); i += CharLength(hay, i)) {
        if (MatchesAt(hay, i, needle, noCase)) return i;
    }
    return npos;
}

size_t Find(std::string_view hay, std::string_view needle, size_t from, bool noCase) {
    if (from > hay.size()) return npos;
    return FindFromBoundary(hay, needle, BoundaryAtOrAfter(hay, from), noCase);
}

locale_t CLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Rewrites the Windows runtime's size prefixes into glibc's: a single 'l' before an integer
// conversion meant 32 bits, "I64" 64 bits and "I32"/"I" 32 bits. Everything else is kept.
std::string NormaliseFormat(const char* fmt) {
    std::string out;
    const char* p = fmt;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        out += *p++;
        if (*p == '%') {
            out += *p++;
            continue;
        }
        // Flags, width and precision.
        while (*p && std::string_view("-+ #0'123456789.*").find(*p) != std::string_view::npos) {
            out += *p++;
        }
        auto isInt = [](char c) {
            return c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X' || c == 'o';
        };
        if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            out += "ll";
            p += 3;
        } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
            p += 3;
        } else if (p[0] == 'I' && isInt(p[1])) {
            p += 1;
        } else if (p[0] == 'l' && p[1] == 'l') {
            out += "ll";
            p += 2;
        } else if (p[0] == 'l' && isInt(p[1])) {
            p += 1;
        }
    }
    return out;
}

enum class Input { kGbk, kUtf8, kUtf16Le };

// Bytes of the input character at `p` that a lossy conversion replaces by one '?'.
size_t SkipLength(Input kind, const char* p, size_t left) {
    auto byte = [p](size_t i) { return static_cast<unsigned char>(p[i]); };
    size_t len = 1;
    switch (kind) {
        case Input::kGbk:
            len = CharLength(std::string_view(p, left < 2 ? left : 2), 0);
            break;
        case Input::kUtf8: {
            unsigned char c = byte(0);
            size_t want = c >= 0xF0 && c <= 0xF7 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
            if (c >= 0xF8) want = 1;
            len = 1;
            while (len < want && len < left && (byte(len) & 0xC0) == 0x80) ++len;
            if (len < want) len = 1;  // broken sequence: one byte at a time
            break;
        }
        case Input::kUtf16Le:
            len = 2;
            if (left >= 4 && byte(1) >= 0xD8 && byte(1) <= 0xDB && byte(3) >= 0xDC &&
                byte(3) <= 0xDF) {
                len = 4;  // a surrogate pair is one character
            }
            break;
    }
    return len < left ? len : left;
}

// Runs one iconv conversion. With `lossy`, an undecodable input character or one without a
// form in the target becomes '?' instead of failing.
// Opening a converter costs far more than a short conversion, and every text handed to the
// window toolkit goes through here: each thread keeps its converters open.
class ConverterCache {
  public:
    ~ConverterCache() {
        for (auto& e : entries_) iconv_close(e.cd);
    }
    iconv_t Get(const char* to, const char* from) {
        for (auto& e : entries_) {
            if (e.to == to && e.from == from) {
                iconv(e.cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
                return e.cd;
            }
        }
        iconv_t cd = iconv_open(to, from);
        if (cd != reinterpret_cast<iconv_t>(-1)) entries_.push_back({to, from, cd});
        return cd;
    }

  private:
    struct Entry {
        std::string to, from;
        iconv_t cd;
    };
    std::vector<Entry> entries_;
};

bool Convert(const char* to, const char* from, Input kind, std::string_view in, std::string* out,
             bool lossy) {
    out->clear();
    thread_local ConverterCache cache;
    iconv_t cd = cache.Get(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string result;
    result.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = result.data() + used;
        size_t dstLeft = result.size() - used;
        size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        used = result.size() - dstLeft;
        if (rc != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            result.resize(result.size() * 2);
            continue;
        }
        // EILSEQ: undecodable or no form in the target; EINVAL: cut at the end.
        if (!lossy) {
            ok = false;
            break;
        }
        if (errno != EILSEQ && errno != EINVAL) {
            ok = false;
            break;
        }
        size_t skip = SkipLength(kind, src, srcLeft);
        src += skip;
        srcLeft -= skip;
        if (result.size() - used < 1) result.resize(result.size() * 2);
        result[used++] = '?';
    }
    if (ok) {
        // Flush any shift state (none for these encodings, but harmless).
        char* dst = result.data() + used;
        size_t dstLeft = result.size() - used;
        iconv(cd, nullptr, nullptr, &dst, &dstLeft);
        used = result.size() - dstLeft;
    }
    if (!ok) return false;
    result.resize(used);
    *out = std::move(result);
    return true;
}

}  // namespace

bool GbkToUtf8(std::string_view gbk, std::string* utf8) {
    return Convert("UTF-8", "GBK", Input::kGbk, gbk, utf8, false);
}

bool Utf8ToGbk(std::string_view utf8, std::string* gbk) {
    return Convert("GBK", "UTF-8", Input::kUtf8, utf8, gbk, false);
}

bool Utf16LeToGbk(std::string_view utf16le, std::string* gbk) {
    if (utf16le.size() % 2 != 0) {
        gbk->clear();
        return false;
    }
    return Convert("GBK", "UTF-16LE", Input::kUtf16Le, utf16le, gbk, true);
}

std::string Utf8FromGbk(std::string_view gbk) {
    std::string out;
    Convert("UTF-8", "GBK", Input::kGbk, gbk, &out, true);
    return out;
}

std::string GbkFromUtf8(std::string_view utf8) {
    std::string out;
    Convert("GBK", "UTF-8", Input::kUtf8, utf8, &out, true);
    return out;
}

size_t CharLength(std::string_view s, size_t pos) {
    if (pos >= s.size()) return 0;
    if (IsLeadByte(Byte(s, pos)) && pos + 1 < s.size() && IsTrailByte(Byte(s, pos + 1))) return 2;
    return 1;
}

size_t FindText(std::string_view hay, std::string_view needle, size_t from) {
    return Find(hay, needle, from, false);
}

size_t FindNoCase(std::string_view hay, std::string_view needle, size_t from) {
    return Find(hay, needle, from, true);
}

size_t FindChar(std::string_view hay, char c, size_t from) {
    if (from > hay.size()) return npos;
    for (size_t i = BoundaryAtOrAfter(hay, from); i < hay.size(); i += CharLength(hay, i)) {
        if (hay[i] == c && CharLength(hay, i) == 1) return i;
    }
    return npos;
}

size_t ReverseFindChar(std::string_view hay, char c) {
    size_t found = npos;
    for (size_t i = 0; i < hay.size(); i += CharLength(hay, i)) {
        if (hay[i] == c && CharLength(hay, i) == 1) found = i;
    }
    return found;
}

size_t FindOneOf(std::string_view hay, std::string_view chars, size_t from) {
    if (from > hay.size()) return npos;
    for (size_t i = BoundaryAtOrAfter(hay, from); i < hay.size();) {
        size_t len = CharLength(hay, i);
        if (CharInSet(hay, i, len, chars)) return i;
        i += len;
    }
    return npos;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(s);
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t hit = FindFromBoundary(s, from, pos, false);
        if (hit == npos) break;
        out.append(s.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(s.substr(pos));
    return out;
}

std::vector<std::string> Tokenize(std::string_view s, std::string_view delims) {
    std::vector<std::string> pieces;
    size_t start = npos;
    for (size_t i = 0; i < s.size();) {
        size_t len = CharLength(s, i);
        if (CharInSet(s, i, len, delims)) {
            if (start != npos) pieces.emplace_back(s.substr(start, i - start));
            start = npos;
        } else if (start == npos) {
            start = i;
        }
        i += len;
    }
    if (start != npos) pieces.emplace_back(s.substr(start));
    return pieces;
}

std::vector<std::string> SplitText(std::string_view s, char delim) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i < s.size();) {
        size_t len = CharLength(s, i);
        if (len == 1 && s[i] == delim) {
            pieces.emplace_back(s.substr(start, i - start));
            start = i + 1;
        }
        i += len;
    }
    pieces.emplace_back(s.substr(start));
    return pieces;
}

size_t CharBoundary(std::string_view s, size_t maxBytes) {
    if (maxBytes >= s.size()) return s.size();
    size_t i = 0;
    for (;;) {
        size_t len = CharLength(s, i);
        if (i + len > maxBytes) return i;
        i += len;
    }
}

std::string TruncateText(std::string_view s, size_t maxBytes) {
    return std::string(s.substr(0, CharBoundary(s, maxBytes)));
}

// Blanks are ASCII and never trail bytes (those are 0x40 or above), so byte-wise trimming
// cannot cut a character.
std::string TrimLeftText(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && IsAsciiBlank(Byte(s, b))) ++b;
    return std::string(s.substr(b));
}

std::string TrimRightText(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && IsAsciiBlank(Byte(s, e - 1))) --e;
    return std::string(s.substr(0, e));
}

std::string TrimText(std::string_view s) { return TrimLeftText(TrimRightText(s)); }

std::string TrimTextWide(std::string_view s) {
    auto blankAt = [&](size_t i, size_t len) {
        return (len == 1 && IsAsciiBlank(Byte(s, i))) ||
               (len == 2 && Byte(s, i) == 0xA1 && Byte(s, i + 1) == 0xA1);
    };
    size_t begin = npos, end = 0;
    for (size_t i = 0; i < s.size();) {
        size_t len = CharLength(s, i);
        if (!blankAt(i, len)) {
            if (begin == npos) begin = i;
            end = i + len;
        }
        i += len;
    }
    if (begin == npos) return std::string();
    return std::string(s.substr(begin, end - begin));
}

// Up to the first difference both texts have the same bytes (ASCII letters folded), hence the
// same character boundaries; only single-byte characters are folded, never trail bytes.
int CompareNoCase(std::string_view a, std::string_view b) {
    size_t i = 0;
    while (i < a.size() && i < b.size()) {
        size_t len = CharLength(a, i);
        for (size_t k = 0; k < len && i + k < b.size(); ++k) {
            unsigned char ca = Byte(a, i + k), cb = Byte(b, i + k);
            if (len == 1 && CharLength(b, i) == 1) {
                ca = FoldLower(ca);
                cb = FoldLower(cb);
            }
            if (ca != cb) return ca < cb ? -1 : 1;
        }
        i += len;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

namespace {

std::string MapCase(std::string_view s, bool upper) {
    std::string out(s);
    for (size_t i = 0; i < out.size();) {
        size_t len = CharLength(out, i);
        unsigned char c = Byte(out, i);
        if (len == 1) {
            if (upper && c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 32);
            if (!upper && c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
        } else if (c == 0xA3) {
            unsigned char t = Byte(out, i + 1);
            if (upper && t >= 0xE1 && t <= 0xFA) out[i + 1] = static_cast<char>(t - 0x20);
            if (!upper && t >= 0xC1 && t <= 0xDA) out[i + 1] = static_cast<char>(t + 0x20);
        }
        i += len;
    }
    return out;
}

}  // namespace

std::string ToUpperText(std::string_view s) { return MapCase(s, true); }
std::string ToLowerText(std::string_view s) { return MapCase(s, false); }

int CompareMbcs(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        size_t la = CharLength(a, i), lb = CharLength(b, j);
        unsigned ca = la == 2 ? (Byte(a, i) << 8 | Byte(a, i + 1)) : Byte(a, i);
        unsigned cb = lb == 2 ? (Byte(b, j) << 8 | Byte(b, j + 1)) : Byte(b, j);
        if (ca != cb) return ca < cb ? -1 : 1;
        i += la;
        j += lb;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool IsSpaceChar(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
bool IsAlphaChar(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string FormatV(const char* fmt, va_list args) {
    if (fmt == nullptr) return std::string();
    std::string format = NormaliseFormat(fmt);
    // Numbers print with '.' whatever locale Qt or the environment set; per thread, so other
    // threads are not disturbed.
    locale_t previous = uselocale(CLocale());
    char small[256];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format.c_str(), copy);
    va_end(copy);
    std::string out;
    if (n > 0 && static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format.c_str(), args);
        out.resize(static_cast<size_t>(n));
    }
    uselocale(previous);
    return out;
}

std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = FormatV(fmt, args);
    va_end(args);
    return out;
}

std::string FormatDynamic(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = FormatV(fmt, args);
    va_end(args);
    return out;
}

}  // namespace base
