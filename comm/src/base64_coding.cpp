#include "comm/base64_coding.h"

#include <openssl/evp.h>

using comm::Bytes;

namespace {

std::string EncodeUnbroken(const uint8_t* data, size_t length) {
    std::string out;
    if (length == 0) return out;
    out.resize(4 * ((length + 2) / 3) + 1);
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data,
                            static_cast<int>(length));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

bool IsAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

}  // namespace

bool CBase64Coding::Encode(const Bytes& in, std::string* out) const {
    std::string flat = EncodeUnbroken(in.data(), in.size());
    std::string text;
    text.reserve(flat.size() + flat.size() / 36 + 2);
    for (size_t i = 0; i < flat.size(); i += 72) {
        if (i > 0) text += "\r\n";
        text.append(flat, i, 72);
    }
    *out = std::move(text);
    return true;
}

bool CBase64Coding::EncodeBytes(const Bytes& in, Bytes* out) const {
    std::string flat = EncodeUnbroken(in.data(), in.size());
    *out = Bytes(flat.begin(), flat.end());
    return true;
}

bool CBase64Coding::Decode(std::string_view in, Bytes* out) const {
    out->clear();
    std::string clean;
    clean.reserve(in.size());
    size_t padding = 0;
    for (char c : in) {
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
        if (c == '=') {
            padding = 4 - clean.size() % 4;
            break;
        }
        if (!IsAlphabet(c)) return false;
        clean += c;
    }
    // "=" may only complete a group of two or three characters; without it the input must end
    // on a group boundary.
    if (padding == 0 ? clean.size() % 4 != 0 : (padding != 1 && padding != 2)) return false;
    if (clean.empty()) return true;
    clean.append(padding, '=');
    Bytes result(clean.size() / 4 * 3);
    int n = EVP_DecodeBlock(result.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                            static_cast<int>(clean.size()));
    if (n < 0 || static_cast<size_t>(n) < padding) return false;
    result.resize(static_cast<size_t>(n) - padding);
    *out = std::move(result);
    return true;
}

bool CBase64Coding::DecodeBytes(const Bytes& in, Bytes* out) const {
    return Decode(std::string_view(reinterpret_cast<const char*>(in.data()), in.size()), out);
}

std::string Base64Text(std::string_view in) {
    return EncodeUnbroken(reinterpret_cast<const uint8_t*>(in.data()), in.size());
}
