// Base64 (RFC 4648, standard alphabet, "=" padding) for the whole tree: unbroken text for HTTP
// headers and stored values, text broken into lines, and the decoders the readers need. The
// codec underneath is OpenSSL's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace base {

std::string Base64Encode(std::string_view bytes);
// The same text with CR LF after every `width` characters that more text follows.
std::string Base64EncodeLines(std::string_view bytes, size_t width);

// How a decoder reads its input.
enum class Base64Input {
    // Tab, CR, LF and blank are skipped and the text ends at the first "="; any other character
    // outside the alphabet, or a text that ends inside a group, is an error.
    kStrict,
    // Tab, CR, LF and blank are skipped and missing padding is supplied; a text OpenSSL does not
    // decode is an error.
    kLenient,
    // Groups of four only, nothing skipped (stored values written by Base64Encode).
    kExact,
};

// The bytes, or nothing for invalid input.
std::optional<std::string> Base64Decode(std::string_view text, Base64Input input);

}  // namespace base
