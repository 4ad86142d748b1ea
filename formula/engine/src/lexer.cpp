// Lexical rules of the formula language: character sets, token matchers at the parse position,
// blanks and comments, names, signs, and the normalisation of full-width text.
#include "formula/lexer.h"

#include <cstring>
#include <initializer_list>

#include "base/text.h"
#include "formula/errors.h"
#include "formula/expression.h"

// IndexInSet walks these sets in steps of two bytes, so a single-byte character in one of them
// would shift all entries behind it.
const std::string_view FullWidthPunctuation =
    "！＠＃＄％＾＆＊（）｜｛｝：；＇＂“”＜＞《》〈〉，．。／？－＋＝";
const std::string_view FullWidthOperatorChars = "（，＆｜！－＝＜＞《》〈〉";
// The order carries the value: index 0 to 9 is the digit itself, and the last two entries both
// stand for a decimal point.
const std::string_view FullWidthDigits = "０１２３４５６７８９．。";
// Ordered as the ASCII letters are, because the index is added to 'A'.
const std::string_view FullWidthLetters = "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ";
const std::string_view AsciiSymbols = " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

namespace {

constexpr std::string_view kFullBlank = "　";

// The index of the double-byte character at `p` in `set`, or -1.
int IndexInSet(std::string_view set, const unsigned char* p) {
    // Compares whole characters only, so a match cannot begin at a second byte. Both bytes at p
    // must be readable.
    for (size_t i = 0; i + 1 < set.size(); i += 2) {
        if (static_cast<unsigned char>(set[i]) == p[0] &&
            static_cast<unsigned char>(set[i + 1]) == p[1]) {
            return static_cast<int>(i / 2);
        }
    }
    return -1;
}

// Also checks the second byte, so a high byte followed by something that cannot belong to it
// counts as a single byte.
bool IsDoubleByteAt(std::string_view s, size_t pos) {
    return pos + 1 < s.size() && base::IsLeadByte(static_cast<unsigned char>(s[pos])) &&
           base::IsTrailByte(static_cast<unsigned char>(s[pos + 1]));
}

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsCharOfSet(std::string_view set, const unsigned char* p) { return IndexInSet(set, p) >= 0; }

bool IsPeriodName(std::string_view text) {
    for (const char* name : {"MIN1", "MIN5", "MIN15", "MIN30", "MIN60", "DAY", "WEEK", "MONTH"}) {
        if (base::EqualsNoCase(text, name)) return true;
    }
    return false;
}

// Returns 1 and shortens the character to one byte when it is a full-width digit or point;
// otherwise it stays as it is. Index 3 gives '0' + 3, which is "3", and index 10 or 11 gives ".".
int FullWidthDigitToAscii(std::string* ch) {
    if (!ch || ch->size() != 2) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(ch->data());
    int index = IndexInSet(FullWidthDigits, p);
    if (index < 0) return 0;
    *ch = index >= 10 ? std::string(".") : std::string(1, static_cast<char>('0' + index));
    return 1;
}

// The text is upper-cased even when the result is 0, and NormalizeNameText relies on this for
// ASCII letters.
int FullWidthLetterToAscii(std::string* ch) {
    if (!ch) return 0;
    *ch = base::ToUpperText(*ch);
    if (ch->size() != 2) return 0;
    int index = IndexInSet(FullWidthLetters, reinterpret_cast<const unsigned char*>(ch->data()));
    if (index < 0) return 0;
    *ch = std::string(1, static_cast<char>('A' + index));
    return 1;
}

namespace {

// Hands the text to fn one character at a time and joins what fn leaves, so a replacement may be
// shorter than the original. A high byte at the very end is passed on alone.
template <typename Fn>
std::string MapCharacters(std::string_view text, Fn fn) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t n = static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size() ? 2 : 1;
        std::string ch(text.substr(i, n));
        fn(&ch);
        out += ch;
        i += n;
    }
    return out;
}

}  // namespace

std::string NormalizeNumberText(std::string_view text) {
    return MapCharacters(text, [](std::string* ch) { FullWidthDigitToAscii(ch); });
}

std::string NormalizeNameText(std::string_view text) {
    // A converted letter is a single byte by the time the digit conversion sees it and passes
    // through that unchanged.
    return MapCharacters(text, [](std::string* ch) {
        FullWidthLetterToAscii(ch);
        FullWidthDigitToAscii(ch);
    });
}

std::string NormalizeIdentifier(std::string_view text) {
    return base::ToUpperText(base::TrimText(NormalizeNameText(text)));
}

std::string UpperName(std::string_view text) { return base::ToUpperText(text); }

std::string CompleteStatementEnd(std::string_view text) {
    std::string out(text);
    // Text of fewer than two bytes comes back without a semicolon, which also keeps the two-byte
    // comparison below in range.
    if (text.size() < 2) return out;
    if (text.back() == ';' || text.substr(text.size() - 2) == "；") return out;
    out += ';';
    return out;
}

std::string AppendChar(std::string_view text, char c) {
    std::string out(text);
    out.push_back(c);
    return out;
}

// ---- scanning operations of CExpression

unsigned char CExpression::ByteAt(int pos) const {
    // Positions outside the source read as 0, so the rules can look at pos_ + 1 without a range
    // check of their own.
    if (pos < 0 || pos >= SourceLength()) return 0;
    return static_cast<unsigned char>(source_[pos]);
}

namespace {

// 1 for `ascii` at *pos, 2 for one of `forms` (moving *pos onto its second byte), else 0.
int MatchForms(const std::string& s, int* pos, char ascii,
               std::initializer_list<std::string_view> forms) {
    if (!pos || *pos < 0 || *pos >= static_cast<int>(s.size())) return 0;
    const auto c = static_cast<unsigned char>(s[*pos]);
    if (c == static_cast<unsigned char>(ascii)) return 1;
    // A full-width form needs two bytes, so a high byte in last place matches nothing.
    if (c < 0x80 || *pos + 1 >= static_cast<int>(s.size())) return 0;
    for (std::string_view form : forms) {
        if (s.compare(*pos, 2, form) == 0) {
            ++*pos;
            return 2;
        }
    }
    return 0;
}

}  // namespace

int CExpression::MatchPlus(int* pos) const { return MatchForms(source_, pos, '+', {"＋"}); }
int CExpression::MatchMinus(int* pos) const { return MatchForms(source_, pos, '-', {"－"}); }
int CExpression::MatchTimes(int* pos) const { return MatchForms(source_, pos, '*', {"＊"}); }
int CExpression::MatchDivide(int* pos) const { return MatchForms(source_, pos, '/', {"／"}); }
int CExpression::MatchNot(int* pos) const { return MatchForms(source_, pos, '!', {"！"}); }
int CExpression::MatchOpen(int* pos) const { return MatchForms(source_, pos, '(', {"（"}); }
int CExpression::MatchClose(int* pos) const { return MatchForms(source_, pos, ')', {"）"}); }
int CExpression::MatchBar(int* pos) const { return MatchForms(source_, pos, '|', {"｜"}); }
int CExpression::MatchSemicolon(int* pos) const { return MatchForms(source_, pos, ';', {"；"}); }
int CExpression::MatchComma(int* pos) const { return MatchForms(source_, pos, ',', {"，"}); }
int CExpression::MatchColon(int* pos) const { return MatchForms(source_, pos, ':', {"："}); }
int CExpression::MatchGreater(int* pos) const {
    return MatchForms(source_, pos, '>', {"＞", "》", "〉"});
}
int CExpression::MatchLess(int* pos) const {
    return MatchForms(source_, pos, '<', {"＜", "《", "〈"});
}
int CExpression::MatchEquals(int* pos) const { return MatchForms(source_, pos, '=', {"＝"}); }
int CExpression::MatchDot(int* pos) const { return MatchForms(source_, pos, '.', {"．", "。"}); }
int CExpression::MatchDollar(int* pos) const { return MatchForms(source_, pos, '$', {"＄"}); }
int CExpression::MatchHash(int* pos) const { return MatchForms(source_, pos, '#', {"＃"}); }
int CExpression::MatchDoubleQuote(int* pos) const {
    return MatchForms(source_, pos, '"', {"＂", "“", "”"});
}
int CExpression::MatchSingleQuote(int* pos) const {
    return MatchForms(source_, pos, '\'', {"＇", "‘", "’"});
}

// Takes the position by value and returns the length, so callers add the result instead of
// stepping on from a moved position.
int CExpression::MatchBlank(int pos) const {
    if (ByteAt(pos) == ' ') return 1;
    if (ByteAt(pos) >= 0x80 && pos + 1 < SourceLength() &&
        source_.compare(pos, 2, kFullBlank) == 0) {
        return 2;
    }
    return 0;
}

int CExpression::MatchNumberChar(int pos) const {
    const unsigned char c = ByteAt(pos);
    if (c == '.') return 1;
    if (c >= 0x80 && pos + 1 < SourceLength() &&
        IsCharOfSet(FullWidthDigits, reinterpret_cast<const unsigned char*>(&source_[pos]))) {
        return 2;
    }
    return 0;
}

// Any double-byte character outside the punctuation set can start a name, full-width digits
// included; ParsePrimary therefore tests for numbers first.
int CExpression::IsNameStart(int pos) const {
    if (ByteAt(pos) < 0x80 || !IsDoubleByteAt(source_, pos)) return 0;
    return IsCharOfSet(FullWidthPunctuation, reinterpret_cast<const unsigned char*>(&source_[pos]))
               ? 0
               : 1;
}

// Looks backwards at the pair that ends at *pos: 2 means full-width punctuation or blank, 1
// another high byte, 0 an ASCII byte or a null pointer. With moveBack the position goes to the
// first byte of a pair that gave 2.
int CExpression::MatchNameEnd(int* pos, bool moveBack) const {
    if (!pos || ByteAt(*pos) < 0x80) return 0;
    const int first = *pos - 1;
    if (first < 0) return 1;
    const auto* p = reinterpret_cast<const unsigned char*>(&source_[first]);
    if (IsCharOfSet(FullWidthPunctuation, p) || source_.compare(first, 2, kFullBlank) == 0) {
        if (moveBack) *pos = first;
        return 2;
    }
    return 1;
}

bool CExpression::AtSourceEnd() const {
    // The last byte already counts as the end, since the test needs two bytes. With the two NULs
    // that Parse makes sure of, no character of the formula is lost by this.
    if (pos_ < 0 || pos_ + 1 >= SourceLength()) return true;
    return source_[pos_] == '\0' && source_[pos_ + 1] == '\0';
}

// Skips any run of ASCII blanks and comments. What happened shows in pos_ and the error list; the
// result is 0 on each way out.
int CExpression::SkipComments() {
    for (;;) {
        while (!AtSourceEnd()) {
            const unsigned char c = ByteAt(pos_);
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
            ++pos_;
        }
        if (AtSourceEnd()) return 0;
        const int start = pos_;
        const unsigned char c = ByteAt(pos_);
        bool block;
        if (c == '/' && ByteAt(pos_ + 1) == '*') {
            block = true;
            pos_ += 2;
        } else if (c == '/' && ByteAt(pos_ + 1) == '/') {
            block = false;
            pos_ += 2;
        } else if (c == '{') {
            block = true;
            pos_ += 1;
        } else {
            return 0;
        }
        // Walk whole characters, so that a trail byte 0x7D is never taken for a closing brace.
        bool closed = false;
        while (!AtSourceEnd()) {
            const unsigned char b = ByteAt(pos_);
            if (block) {
                if (b == '}') {
                    pos_ += 1;
                    closed = true;
                    break;
                }
                if (b == '*' && ByteAt(pos_ + 1) == '/') {
                    pos_ += 2;
                    closed = true;
                    break;
                }
            } else if (b == '\r' || b == '\n') {
                pos_ += 1;
                closed = true;
                break;
            }
            pos_ += IsDoubleByteAt(source_, pos_) ? 2 : 1;
        }
        if (!closed) {
            if (pos_ > SourceLength()) pos_ = SourceLength();
            // The range runs from the opening mark to the end of the source. Parse looks for this
            // code to add its error about a missing expression.
            AddError(kErrComment, start, pos_);
            return 0;
        }
    }
}

// Repeats until a round moves nothing, because comments and full-width blanks may alternate. An
// open comment ends it through ParseFailed.
void CExpression::SkipBlanks() {
    for (;;) {
        const int before = pos_;
        SkipComments();
        while (!AtSourceEnd()) {
            const unsigned char c = ByteAt(pos_);
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++pos_;
            } else if (MatchBlank(pos_) == 2) {
                pos_ += 2;
            } else {
                break;
            }
        }
        // A comment may follow a full-width blank.
        if (pos_ == before || AtSourceEnd() || ParseFailed()) return;
    }
}

// Digits are accepted from the second character on. The name is returned as written, and without a
// name the result is empty and pos_ stays.
std::string CExpression::ReadName() {
    const int start = pos_;
    const unsigned char first = ByteAt(pos_);
    if (!IsAsciiLetter(first) && !IsNameStart(pos_)) return std::string();
    while (pos_ < SourceLength()) {
        const unsigned char c = ByteAt(pos_);
        if (IsAsciiLetter(c) || IsAsciiDigit(c)) {
            ++pos_;
        } else if (c >= 0x80 && IsDoubleByteAt(source_, pos_) &&
                   !IsCharOfSet(FullWidthPunctuation,
                                reinterpret_cast<const unsigned char*>(&source_[pos_])) &&
                   source_.compare(pos_, 2, kFullBlank) != 0) {
            pos_ += 2;
        } else {
            break;
        }
    }
    return source_.substr(start, pos_ - start);
}

namespace {

bool IsLogicalWord(const std::string& name, const char* word, const char* chinese) {
    // Full-width letters are converted first, so the word is recognised in either width and any
    // case.
    const std::string normal = NormalizeNameText(name);
    return base::EqualsNoCase(normal, word) || normal == chinese;
}

}  // namespace

bool CExpression::MatchAnd() {
    if (ByteAt(pos_) == '&' && ByteAt(pos_ + 1) == '&') {
        pos_ += 2;
        return true;
    }
    const int start = pos_;
    // Reads the whole name before comparing, so ANDY is not taken for AND followed by Y; the
    // position is then put back for the next rule.
    const std::string name = ReadName();
    if (!name.empty() && IsLogicalWord(name, "and", "并且")) return true;
    pos_ = start;
    return false;
}

// The two bars may differ in width. A single bar is left alone, because it may close an absolute
// value.
bool CExpression::MatchOr() {
    int p = pos_;
    const int first = MatchBar(&p);
    if (first) {
        int q = p + 1;
        const int second = MatchBar(&q);
        if (second) {
            pos_ = q + 1;
            return true;
        }
    }
    const int start = pos_;
    const std::string name = ReadName();
    if (!name.empty() && IsLogicalWord(name, "or", "或")) return true;
    pos_ = start;
    return false;
}

// Returns the length of the minus at the parse position if it is a sign, else 0. In "(-1" the
// parenthesis before it makes it a sign; in "A-1" the letter makes it a subtraction.
int CExpression::IsUnaryMinus() const {
    int p = pos_;
    const int length = MatchMinus(&p);
    if (!length) return 0;
    if (pos_ == 0) return length;
    // The character before the minus, skipping blanks; walk from the start so that a trail
    // byte is never read as an ASCII operator.
    int last = -1;
    int lastLength = 0;
    for (int i = 0; i < pos_;) {
        const int n = IsDoubleByteAt(source_, i) ? 2 : 1;
        if (source_[i] != ' ') {
            last = i;
            lastLength = n;
        }
        i += n;
    }
    if (last < 0) return length;
    if (lastLength == 1) {
        // strchr also finds the terminating NUL of its list, so a NUL in the source has to be
        // excluded separately.
        return std::strchr("(,&|!-=><", source_[last]) && source_[last] != '\0' ? length : 0;
    }
    return IsCharOfSet(FullWidthOperatorChars,
                       reinterpret_cast<const unsigned char*>(&source_[last]))
               ? length
               : 0;
}

// Walks back from the parse position to the nearest separator and returns the position behind it,
// or 0 if there is none. A slash and a line break count as separators too.
int CExpression::FindStatementStart() const {
    for (int p = std::min(pos_, SourceLength()) - 1; p >= 0; --p) {
        const char c = source_[p];
        if (c == ';' || c == ',' || c == '\r' || c == '\n' || c == '/') return p + 1;
        // Here p is on the second byte of a full-width separator, so p + 1 is right for both
        // widths.
        if (p >= 1 &&
            (source_.compare(p - 1, 2, "；") == 0 || source_.compare(p - 1, 2, "，") == 0)) {
            return p + 1;
        }
    }
    return 0;
}
