/*
 * These text helpers shorten written numbers, split text into tokens, join tokens again and cut
 * text at a byte width. The functions share no state; results come back by value or through
 * pointers, and a null pointer just drops that result.
 */
#include "formula/formula_text.h"

#include <algorithm>

#include "common/text_helpers.h"

std::string TrimNumberText(std::string_view text) {
    std::string out(text);
    // With a point, 1.500 becomes 1.5 and 10.00 becomes 10; without one, zeros at the end count,
    // so 100 stays.
    if (out.find('.') != std::string::npos) {
        while (!out.empty() && out.back() == '0') out.pop_back();
        if (!out.empty() && out.back() == '.') out.pop_back();
    } else if (out.size() == 2 && out[0] == '0') {
        out.erase(0, 1);
    }
    return out;
}

int TokenizeString(std::string_view text, std::string_view delimiters,
                   std::vector<std::string>* tokens) {
    if (tokens == nullptr) return 0;
    return SplitString(text, delimiters, tokens);
}

std::string JoinTokens(std::string_view text, std::string_view delimiters,
                       std::string_view separator) {
    std::vector<std::string> tokens;
    SplitString(text, delimiters, &tokens);
    std::string out;
    for (const std::string& token : tokens) {
        out += token;
        out += separator;
    }
    return out;
}

std::string SplitAtWidth(std::string_view text, int* width, std::string* rest) {
    const int limit = width != nullptr ? *width : 0;
    std::string head;
    std::string tail;
    const size_t end = std::min(text.find('\0'), text.size());
    size_t i = 0;
    while (i < end) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::string_view unit;
        if (c >= 0x80) {
            // A lead byte without its second byte (at the end) is not a character.
            if (i + 1 >= end) break;
            unit = text.substr(i, 2);
            i += 2;
        } else {
            ++i;
            if (c < 0x20 || c == 0x7F) continue;  // tabs, line breaks and other control bytes
            unit = text.substr(i - 1, 1);
        }
        // Once a character is in the tail, the later ones follow it, which keeps their order. The
        // head is tested before adding, so with limit 3 a head of 2 bytes still takes a two-byte
        // character and ends at 4.
        if (tail.empty() && static_cast<int>(head.size()) < limit) {
            head += unit;
        } else {
            tail += unit;
        }
    }
    if (width != nullptr) *width = static_cast<int>(head.size());
    if (rest != nullptr) *rest = std::move(tail);
    return head;
}
