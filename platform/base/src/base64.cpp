/*
 * Encodes bytes as Base64 and decodes them again, with OpenSSL doing the conversion of whole
 * four-character groups. The decoders differ in how they prepare the text: strict and lenient
 * input is first copied without blanks and padded to whole groups, while exact input is passed on
 * as it stands. OpenSSL counts padding as zero bytes, so each path cuts those bytes off
 * afterwards. Refused text gives no value, which is distinct from the empty string that empty
 * input decodes to.
 */
#include "base/base64.h"

#include <openssl/evp.h>

namespace base {
namespace {

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

bool IsAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// OpenSSL's decoding of whole groups, with the padding counted as zero bytes; nothing when it
// refuses the text.
std::optional<std::string> DecodeBlock(std::string_view groups) {
    // Four characters yield three bytes, so this is the full size before padding is taken off.
    std::string out(groups.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(groups.data()),
                                  static_cast<int>(groups.size()));
    if (n < 0) return std::nullopt;
    out.resize(static_cast<size_t>(n));
    return out;
}

// Whole groups whose padding ends the text.
std::optional<std::string> DecodeGroups(std::string_view groups) {
    if (groups.empty()) return std::string();
    std::optional<std::string> out = DecodeBlock(groups);
    if (!out) return std::nullopt;
    size_t padding = 0;
    if (groups.ends_with("==")) {
        padding = 2;
    } else if (groups.ends_with("=")) {
        padding = 1;
    }
    if (out->size() < padding) return std::nullopt;
    out->resize(out->size() - padding);
    return out;
}

std::optional<std::string> DecodeStrict(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    size_t padding = 0;
    for (char c : text) {
        if (IsBlank(c)) continue;
        if (c == '=') {
            // The padding is computed from the characters collected, not counted in the text:
            // "YWI=" has 3, so 1 is missing. No characters give 4 and a single one gives 3, and
            // both are refused below.
            padding = 4 - clean.size() % 4;
            break;
        }
        if (!IsAlphabet(c)) return std::nullopt;
        clean += c;
    }
    // "=" may only complete a group of two or three characters; without it the input must end
    // on a group boundary.
    if (padding == 0 ? clean.size() % 4 != 0 : (padding != 1 && padding != 2)) return std::nullopt;
    clean.append(padding, '=');
    return DecodeGroups(clean);
}

std::optional<std::string> DecodeLenient(std::string_view text) {
    std::string clean;
    // Up to three "=" may be added below. Characters outside the alphabet are left for OpenSSL to
    // judge.
    clean.reserve(text.size() + 3);
    for (char c : text) {
        if (!IsBlank(c)) clean.push_back(c);
    }
    if (clean.empty()) return std::string();
    while (clean.size() % 4 != 0) clean.push_back('=');
    std::optional<std::string> out = DecodeBlock(clean);
    if (!out) return std::nullopt;
    // Each of the last two characters that is "=" was counted as a zero byte.
    size_t pad = 0;
    if (clean[clean.size() - 1] == '=') ++pad;
    if (clean[clean.size() - 2] == '=') ++pad;
    out->resize(out->size() >= pad ? out->size() - pad : 0);
    return out;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    if (bytes.empty()) return out;
    // The extra byte is for the terminating NUL that EVP_EncodeBlock writes but does not count: 4
    // input bytes need 8 + 1, and the string is then cut to 8.
    out.resize(4 * ((bytes.size() + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

std::string Base64EncodeLines(std::string_view bytes, size_t width) {
    const std::string flat = Base64Encode(bytes);
    if (width == 0) return flat;
    std::string text;
    text.reserve(flat.size() + 2 * (flat.size() / width + 1));
    for (size_t i = 0; i < flat.size(); i += width) {
        // Line breaks go between lines only, so the text does not end with one. 100 bytes make 136
        // characters, which at width 76 gives lines of 76 and 60.
        if (i > 0) text += "\r\n";
        text.append(flat, i, width);
    }
    return text;
}

std::optional<std::string> Base64Decode(std::string_view text, Base64Input input) {
    switch (input) {
        case Base64Input::kStrict:
            return DecodeStrict(text);
        case Base64Input::kLenient:
            return DecodeLenient(text);
        case Base64Input::kExact:
            // Blanks are not skipped in this mode, so a line break in the text makes it fail.
            if (text.size() % 4 != 0) return std::nullopt;
            return DecodeGroups(text);
    }
    return std::nullopt;
}

}  // namespace base
