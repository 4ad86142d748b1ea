// The syntax colouring of formula source: the runs of comments, strings, numbers, function
// names and keywords in a GBK text, in character positions (a double-byte character counts
// once), and the word lists they are looked up in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/types.h"

enum class SourceStyle : uint8_t { kOther, kComment, kNumber, kString, kFunction, kKeyword };

struct StyleLook {
    ui::COLORREF colour;
    bool bold;
};
StyleLook LookOf(SourceStyle style);

struct StyledRun {
    long start = 0;  // characters
    long end = 0;
    SourceStyle style = SourceStyle::kOther;
    std::string correctedWord;  // a function name in its listed case, when it differs
};

// A word list: each word kept as " word " so that a look-up finds whole words only.
class SourceWordList {
  public:
    void Add(std::string_view words);  // blank-separated
    void Clear();
    bool Empty() const { return list_.empty(); }
    // The word as listed (its letter case), or empty when it is not listed.
    std::string Find(std::string_view word) const;

  private:
    std::string list_;
    std::string lower_;
};

// The editor's character count of bytes [from, to) of a GBK text: a double-byte character and a
// line break ("\r\n") each count once.
long CountEditorChars(std::string_view text, size_t from, size_t to);
// Byte length of the character at `at` in the editor's counting.
size_t EditorCharBytes(std::string_view text, size_t at);

// Whether a range needs the whole text coloured (a brace or block comment may span lines).
bool NeedsFullPass(std::string_view text);
// The runs of a text (every character belongs to exactly one run, in order).
std::vector<StyledRun> ScanSource(std::string_view text, const SourceWordList& functions,
                                  const SourceWordList& keywords);
