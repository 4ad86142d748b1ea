// The cookie login's answer: its entries read, the login's verdict, and the masked copy that the
// communication log writes.
#include <cstddef>
#include <cstdint>

#include "comm/login_packets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CookieReply reply = ParseCookieReply(data, size);
    CookieReplyAllowsLogin(reply);
    MaskSecretsForLog(data, size);
    return 0;
}
