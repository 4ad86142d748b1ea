// A reply of the transaction, query or risk server as the short connections decode it: plain,
// gzip or Triple DES with either key, through the shared reply decoder or the risk server's own
// rules. The first byte chooses the form; for the gzip and Triple DES forms the rest is the
// packet inside, which the target packs as the server would (so that the decoding after the
// inflation or decryption is reached), or, for the raw forms, the reply's bytes as they are.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "fuzz/fuzz_input.h"
#include "trading/crypto.h"
#include "trading/packet.h"
#include "trading/session_context.h"
#include "trading/session_env.h"
#include "trading/short_transport.h"
#include "trading/utility.h"

namespace {

using namespace trading;

constexpr char kSessionId[] = "SID00042";
constexpr char kKeyA[] = "AAAAAAAAbbbbbbbbCCCCCCCC";
constexpr char kKeyB[] = "ddddddddEEEEEEEEffffffff";
constexpr char kRequestKey[] = "0123456789abcdefghijklmn";
constexpr char kReplyKey[] = "nmlkjihgfedcba9876543210";
constexpr char kIv[] = "12345678";

class Environment : public SessionEnvironment {
  public:
    std::string ConfigIniPath() const override { return {}; }
    std::string SessionId() const override { return kSessionId; }
    std::string AccountId() const override { return "1001000001"; }
    ProxySettings Proxy() const override { return {}; }
    void SetPushTargetThroughProxy(const std::string&, int) override {}
    std::pair<std::string, int> PushTargetThroughProxy() const override { return {}; }
    bool PrintPackets() const override { return false; }
};

CProcessInterfaceB4C* gRisk = nullptr;

std::string Gzip(std::string_view plain) {
    z_stream z{};
    std::string out(compressBound(plain.size()) + 32, '\0');
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string Reply(char flag, std::string_view body) {
    std::string reply = FormatLengthField(1 + body.size());
    reply += flag;
    reply += body;
    return reply;
}

std::string Encrypted(const char* key, std::string_view plain, bool withSessionId) {
    std::string cipher;
    TripleDesEncrypt(key, kIv, plain, &cipher);
    return withSessionId ? kSessionId + cipher : cipher;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static Environment environment;
    InstallSessionEnvironment(&environment);
    CurrentSession().shortReceiver().Configure(ReplyKeys{kKeyA, kKeyB, kIv});
    static CConfigImpl section;
    section.SetProperty("SessionID", kSessionId);
    section.SetProperty("3DesKey", kRequestKey);
    section.SetProperty("3DesIV", kIv);
    section.SetProperty("ReplyKey", kReplyKey);
    gRisk = new CProcessInterfaceB4C();
    gRisk->Init(&section);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const uint8_t form = input.Take<uint8_t>() % 10;
    const std::string rest = input.TakeRestAsString();
    // The packet inside a packed reply, behind its own length field.
    const std::string inner = FormatLengthField(rest.size()) + rest;
    const bool risk = form % 2 == 1;
    std::string reply;
    switch (form / 2) {
        case 0:
            reply = rest;
            break;
        case 1:
            reply = Reply('\x01', Gzip(inner));
            break;
        case 2:
            reply = Reply('\x02', Encrypted(risk ? kReplyKey : kKeyA, inner, true));
            break;
        case 3:
            reply = Reply('\x03', Encrypted(risk ? kRequestKey : kKeyB, inner, true));
            break;
        default:
            // A packed reply whose packed part is the fuzzer's own bytes.
            reply = Reply(static_cast<char>(1 + rest.size() % 3), rest);
            break;
    }
    CTradePacket response;
    if (risk) {
        gRisk->RecvRsp(reply, response);
    } else {
        CurrentSession().shortReceiver().HandleReply(reply, response);
    }
    response.GetRspCode();
    response.GetCmdID();
    return 0;
}
