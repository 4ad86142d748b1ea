// Base64 (base/base64.h) in the two forms the tunnel uses: a text form that breaks lines every 72
// characters and an unbroken byte form.
#pragma once

#include <string>
#include <string_view>

#include "comm/wire_bytes.h"

class CBase64Coding {
  public:
    // Text form: CR LF after every 72 characters that more text follows. Always true.
    bool Encode(const comm::Bytes& in, std::string* out) const;
    // Byte form: no line breaks. Always true.
    bool EncodeBytes(const comm::Bytes& in, comm::Bytes* out) const;
    // Skips tab, CR, LF and blank, ends at "="; false (and an empty result) on any other
    // character outside the alphabet or on input that ends inside a group.
    bool Decode(std::string_view in, comm::Bytes* out) const;
    bool DecodeBytes(const comm::Bytes& in, comm::Bytes* out) const;
};
