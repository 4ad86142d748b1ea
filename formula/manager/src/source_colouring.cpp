// The formula source scanner of the colouring editor.
#include "formula_manager/source_colouring.h"

#include <cctype>

#include "base/text.h"

namespace {

// Splits formula source into styled runs for colouring and printing. ScanSource walks the text by
// bytes but reports positions in editor characters, where a line break or a two-byte character
// counts as one, so the byte index and the character count must move together. Words are looked up
// in two caller-supplied lists, functions before keywords, and a match in different letter case
// carries the listed spelling as a correction. The runs follow each other without gaps, which lets
// a reader walk them in step with the text.
bool IsWordStart(unsigned char c) { return std::isalpha(c) || c == '_'; }
bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_'; }

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// Bytes taken by the character at this position: 2 for CR LF, 2 for a byte from 0x80 up together
// with its follower, else 1. A high byte at the very end counts as 1, so a step from inside the
// text never passes its end.
size_t EditorCharBytes(std::string_view text, size_t at) {
    if (at >= text.size()) return 1;
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return 2;
    return c >= 0x80 && at + 1 < text.size() ? 2 : 1;
}

long CountEditorChars(std::string_view text, size_t from, size_t to) {
    long n = 0;
    for (size_t k = from; k < to && k < text.size(); ++n) k += EditorCharBytes(text, k);
    return n;
}

// Colours are COLORREF values with blue in the high byte, so 0xFF0000 is blue and 0x008000 green.
StyleLook LookOf(SourceStyle style) {
    switch (style) {
        case SourceStyle::kComment: return {0x008000, false};
        case SourceStyle::kNumber: return {0xFF00FF, false};
        case SourceStyle::kString: return {0xFF00FF, false};
        case SourceStyle::kFunction: return {0xFF0000, false};
        case SourceStyle::kKeyword: return {0x000000, true};
        case SourceStyle::kOther: break;
    }
    return {0x000000, false};
}

void SourceWordList::Add(std::string_view words) {
    for (const std::string& word : base::SplitText(std::string(words), ' ')) {
        if (word.empty()) continue;
        // Each word gets a space on both sides, so a search for " ma " cannot hit inside a longer
        // word such as "EMA".
        list_ += " " + word + " ";
    }
    // The lower-case copy has the same length as list_, so a position found in one is valid in the
    // other.
    lower_ = Lower(list_);
}

void SourceWordList::Clear() {
    list_.clear();
    lower_.clear();
}

// Searches without regard to case and returns the word as listed, or an empty string. With "AB CD"
// added, list_ is " AB  CD "; looking up "cd" matches at 4, and the two characters from 5 give
// "CD".
std::string SourceWordList::Find(std::string_view word) const {
    if (word.empty()) return {};
    const std::string wanted = " " + Lower(word) + " ";
    const size_t at = lower_.find(wanted);
    if (at == std::string::npos) return {};
    return list_.substr(at + 1, word.size());
}

// Looks for the marks of comments that may run across lines. Line comments and strings end at a
// line break, so they do not count here.
bool NeedsFullPass(std::string_view text) {
    return text.find('{') != std::string_view::npos || text.find('}') != std::string_view::npos ||
           text.find("/*") != std::string_view::npos;
}

std::vector<StyledRun> ScanSource(std::string_view text, const SourceWordList& functions,
                                  const SourceWordList& keywords) {
    std::vector<StyledRun> runs;
    size_t i = 0;
    long chars = 0;        // character position of byte i
    long otherStart = 0;   // start of the pending plain run
    auto charLength = [&](size_t from, size_t to) { return CountEditorChars(text, from, to); };
    // Closes the pending plain run, appends the styled one and moves both positions past it. For
    // "a=12" with no listed words, the number first flushes plain run 0 to 2, then adds number run
    // 2 to 4.
    auto emit = [&](size_t from, size_t to, SourceStyle style, std::string corrected = {}) {
        const long start = chars;
        if (start > otherStart) runs.push_back({otherStart, start, SourceStyle::kOther, {}});
        const long end = start + charLength(from, to);
        runs.push_back({start, end, style, std::move(corrected)});
        chars = end;
        otherStart = end;
        i = to;
    };
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '{') {
            size_t close = text.find('}', i);
            emit(i, close == std::string_view::npos ? text.size() : close + 1, SourceStyle::kComment);
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t close = text.find("*/", i + 2);
            emit(i, close == std::string_view::npos ? text.size() : close + 2, SourceStyle::kComment);
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            size_t eol = text.find('\r', i);
            const size_t nl = text.find('\n', i);
            // npos is the largest size_t, so this comparison also works when only one kind of line
            // break is present. The break itself stays outside the comment.
            if (nl < eol) eol = nl;
            emit(i, eol == std::string_view::npos ? text.size() : eol, SourceStyle::kComment);
        } else if (c == '"') {
            size_t end = i + 1;
            // Two-byte characters are stepped over whole. That step can pass the end of the text,
            // which is why the end is clamped below.
            while (end < text.size() && text[end] != '"' && text[end] != '\r' && text[end] != '\n')
                end += static_cast<unsigned char>(text[end]) >= 0x80 ? 2 : 1;
            if (end < text.size() && text[end] == '"') ++end;
            emit(i, std::min(end, text.size()), SourceStyle::kString);
        } else if (std::isdigit(c)) {
            size_t end = i;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
            if (end + 1 < text.size() && text[end] == '.' &&
                std::isdigit(static_cast<unsigned char>(text[end + 1]))) {
                ++end;
                while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                    ++end;
            }
            // The exponent is taken only if a digit follows, so "1.5e-3" is one number, while in
            // "3em" the number is just "3" and "em" is scanned as a word.
            if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
                size_t exp = end + 1;
                if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) ++exp;
                if (exp < text.size() && std::isdigit(static_cast<unsigned char>(text[exp]))) {
                    while (exp < text.size() && std::isdigit(static_cast<unsigned char>(text[exp])))
                        ++exp;
                    end = exp;
                }
            }
            emit(i, end, SourceStyle::kNumber);
        } else if (IsWordStart(c)) {
            size_t end = i;
            while (end < text.size() && IsWordChar(static_cast<unsigned char>(text[end]))) ++end;
            const std::string_view word = text.substr(i, end - i);
            if (std::string listed = functions.Find(word); !listed.empty()) {
                // The correction is filled only when the spelling differs: "ma" against a listed
                // "MA" carries "MA", while "MA" carries nothing.
                emit(i, end, SourceStyle::kFunction, listed != word ? listed : std::string());
            } else if (std::string key = keywords.Find(word); !key.empty()) {
                emit(i, end, SourceStyle::kKeyword, key != word ? key : std::string());
            } else {
                // An unlisted word joins the pending plain run, which the next emit or the end of
                // the scan closes.
                chars += long(end - i);
                i = end;
            }
        } else {
            i += EditorCharBytes(text, i);
            ++chars;
        }
        if (i > text.size()) i = text.size();
    }
    // Plain text after the last styled run has no emit to flush it, so it is added here.
    if (chars > otherStart) runs.push_back({otherStart, chars, SourceStyle::kOther, {}});
    return runs;
}
