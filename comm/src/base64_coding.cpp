/*
 * Turns byte buffers into Base64 text and back. Encode breaks its text into lines, EncodeBytes
 * gives one unbroken run, and both decoders go through the strict path in Decode.
 */
#include "comm/base64_coding.h"

#include "base/base64.h"

using comm::Bytes;

namespace {

constexpr size_t kTextLineWidth = 72;

// Borrows the vector's storage, so the view must not outlive the vector or a resize.
std::string_view View(const Bytes& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

bool CBase64Coding::Encode(const Bytes& in, std::string* out) const {
    *out = base::Base64EncodeLines(View(in), kTextLineWidth);
    return true;
}

bool CBase64Coding::EncodeBytes(const Bytes& in, Bytes* out) const {
    const std::string flat = base::Base64Encode(View(in));
    *out = Bytes(flat.begin(), flat.end());
    return true;
}

bool CBase64Coding::Decode(std::string_view in, Bytes* out) const {
    // Emptied first, so refused input leaves no old bytes behind.
    out->clear();
    const std::optional<std::string> bytes = base::Base64Decode(in, base::Base64Input::kStrict);
    if (!bytes) return false;
    out->assign(bytes->begin(), bytes->end());
    return true;
}

bool CBase64Coding::DecodeBytes(const Bytes& in, Bytes* out) const { return Decode(View(in), out); }
