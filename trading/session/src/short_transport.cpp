/*
 * Carries one request and one reply over a TCP connection and converts both between packets and
 * the form each server expects. CTcpShortComm opens the socket, directly or through a proxy, and
 * moves packets that start with a length field. CTcpShortProcess runs the exchange and leaves the
 * conversion to SendReq and RecvRsp: RSA for the authentication server, Triple DES or gzip for the
 * others. In these two steps a negative result is a failure, 0 means "treat it as plain", and a
 * positive one means the work is done. The connection must be open before SendPacket is called.
 */
#include "trading/short_transport.h"

#include <cstdlib>
#include <cstring>

#include "base/path.h"
#include "base/text.h"
#include "net/socket_error.h"
#include "trading/crypto.h"
#include "trading/proxy_tunnel.h"
#include "trading/session_context.h"

namespace trading {
namespace {

// Replies of the risk server inflate into a buffer of this size first.
constexpr size_t kRiskInflateStart = 131072;
// The flag byte of a Triple DES request body.
constexpr char kDesBodyFlag = '2';

// A null section and a missing key both read as empty text, so callers need only one test for "not
// set".
std::string ReadSetting(CConfig* section, const char* key) {
    std::string value;
    if (section) section->GetProperty(key, value);
    return value;
}

}  // namespace

// ---- CTcpShortComm ------------------------------------------------------------------------

int CTcpShortComm::Init(CConfig* section) {
    if (!section) return -1;
    std::string ip = ReadSetting(section, "ip");
    std::string port = ReadSetting(section, "port");
    // A missing or unreadable port becomes 0 here; Init still succeeds, and Connect is the one to
    // reject the address.
    SetIp(ip, std::atoi(port.c_str()));
    return 0;
}

// Only stores the address. A connection that is already open stays where it is; the next Connect
// uses the new values.
void CTcpShortComm::SetIp(const std::string& host, int port) {
    std::lock_guard<std::mutex> lock(mutex_);
    host_ = host;
    port_ = port;
}

void CTcpShortComm::SetProxy(ProxyType type, const std::string& host, int port,
                             const std::string& user, const std::string& password) {
    std::lock_guard<std::mutex> lock(mutex_);
    proxy_ = ProxySettings{type, host, port, user, password};
}

std::string CTcpShortComm::host() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return host_;
}

int CTcpShortComm::port() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return port_;
}

// Returns 0 with the socket open, kShortConnectFailed when the TCP connection fails, and
// kShortFailed for a bad address or a failed proxy tunnel. The settings are copied under the lock,
// so it is not held during the slow network calls.
int CTcpShortComm::Connect(int timeoutSeconds) {
    std::string host;
    int port;
    ProxySettings proxy;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        host = host_;
        port = port_;
        proxy = proxy_;
    }
    if (host.empty() || port <= 0 || port > 65535) {
        VORN_LOG(VORN_LOG_ERROR, "short connection without an address [%s:%d]", host.c_str(), port);
        return kShortFailed;
    }
    // With a proxy the socket goes to the proxy's address, and the real target is only named
    // inside the tunnel handshake.
    bool viaProxy = IsTunnelProxy(proxy.type);
    std::string connectHost = viaProxy ? proxy.host : host;
    int connectPort = viaProxy ? proxy.port : port;
    // The port is checked before the cast to 16 bits, where 65536 would turn into 0.
    if (connectPort <= 0 || connectPort > 65535 ||
        !socket_.Connect(connectHost, static_cast<uint16_t>(connectPort), timeoutSeconds)) {
        // The error code is read before Close, since closing the socket could replace it.
        VORN_LOG(VORN_LOG_ERROR, "connect to %s:%d failed (%d)", connectHost.c_str(), connectPort,
                 net::LastSocketError());
        socket_.Close();
        return kShortConnectFailed;
    }
    if (!viaProxy) return 0;

    ProxyTunnel tunnel(proxy.type, host, port, proxy.user, proxy.password);
    std::string out;
    ProxyTunnel::Step step = tunnel.Begin(&out);
    // Both states end in a receive: kSend first writes what the tunnel prepared, kNeedMore only
    // waits for the rest of an answer. A break leaves step short of kDone, so the test after the
    // loop treats it as a failure.
    while (step == ProxyTunnel::Step::kSend || step == ProxyTunnel::Step::kNeedMore) {
        if (step == ProxyTunnel::Step::kSend &&
            !socket_.SendAll(out.data(), out.size(), timeoutSeconds)) {
            break;
        }
        char buf[512];
        int n = socket_.Receive(buf, sizeof buf, timeoutSeconds);
        if (n <= 0) break;
        step = tunnel.Feed(std::string_view(buf, static_cast<size_t>(n)), &out);
    }
    // Bytes after the proxy's answer would already belong to the server's stream. ReceivePacket
    // reads from the socket and would miss them, so a tunnel with leftovers is not used.
    if (step == ProxyTunnel::Step::kDone && tunnel.leftover().empty()) return 0;
    VORN_LOG(VORN_LOG_ERROR, "proxy tunnel to %s:%d failed: %s", host.c_str(), port,
             tunnel.error().empty() ? "no answer" : tunnel.error().c_str());
    socket_.Close();
    return kShortFailed;
}

void CTcpShortComm::DisConnect() { socket_.Close(); }

// Gives the number of bytes or -1, with nothing in between, because SendAll reports only success
// or failure for the whole block.
int CTcpShortComm::SendData(std::string_view bytes, int timeoutSeconds) {
    if (!socket_.IsOpen() || !socket_.SendAll(bytes.data(), bytes.size(), timeoutSeconds))
        return -1;
    return static_cast<int>(bytes.size());
}

// Reads the length field first, then exactly that many bytes. The packet keeps its field, so
// "00000005" gives 13 bytes and the byte at index 8 is the first of the body. On failure the
// packet stays empty, because it is assigned only after everything has arrived.
int CTcpShortComm::ReceivePacket(std::string* packet, int timeoutSeconds) {
    packet->clear();
    char field[kLengthFieldWidth];
    if (!socket_.ReceiveAll(field, sizeof field, timeoutSeconds)) return -1;
    size_t length = 0;
    // The limit is tested before the buffer is allocated, so a garbled length cannot ask for a
    // huge block.
    if (!ParseLengthField(std::string_view(field, sizeof field), &length) ||
        length > kMaxPacketLength) {
        // The field has no terminating zero; the precision in the format stops the log from
        // reading past it.
        VORN_LOG(VORN_LOG_ERROR, "reply with a bad length field [%.8s]", field);
        return -1;
    }
    std::string bytes(kLengthFieldWidth + length, '\0');
    std::memcpy(bytes.data(), field, sizeof field);
    // A length of zero is a valid packet that consists of the field alone, so nothing more is
    // read.
    if (length > 0 &&
        !socket_.ReceiveAll(bytes.data() + kLengthFieldWidth, length, timeoutSeconds)) {
        return -1;
    }
    *packet = std::move(bytes);
    return 0;
}

// ---- CTcpShortProcess ---------------------------------------------------------------------

int CTcpShortProcess::Init(CConfig*) { return 0; }

// SendPacket takes 0 from SendReq as "nothing sent yet" and would send the plain packet. A
// successful send of zero bytes is therefore reported as 1.
int CTcpShortProcess::SendWire(std::string_view bytes) {
    if (!comm_) return -1;
    int n = comm_->SendData(bytes, timeout_);
    if (n < 0) return -1;
    return n == 0 ? 1 : n;
}

// The result tells where the exchange stopped: -1 while sending, -2 while waiting for the reply,
// -3 when RecvRsp rejected it, -4 when a plain reply did not decode.
int CTcpShortProcess::SendPacket(CPacket& request, CPacket& response, int timeoutSeconds) {
    if (!comm_) return -1;
    // Kept in the object because SendReq has no timeout parameter and SendWire needs the value.
    timeout_ = timeoutSeconds;
    int sent = SendReq(request);
    if (sent < 0) return -1;
    if (sent == 0) {
        std::string plain = request.Encode();
        if (plain.empty() || comm_->SendData(plain, timeoutSeconds) < 0) return -1;
    }
    std::string reply;
    if (comm_->ReceivePacket(&reply, timeoutSeconds) != 0) return -2;
    int decoded = RecvRsp(reply, response);
    if (decoded < 0) return -3;
    if (decoded == 0 && response.Decode(reply) != 0) {
        VORN_LOG(VORN_LOG_ERROR, "plain reply of %zu bytes does not decode", reply.size());
        return -4;
    }
    return 0;
}

// ---- authentication server ----------------------------------------------------------------

int CProcessInterfaceB1C::Init(CConfig* section) {
    CTcpShortProcess::Init(section);
    std::string folder = base::ProgramFolder();
    std::string key = ReadSetting(section, "private_key");
    std::string cert = ReadSetting(section, "public_key");
    clientKey_ = folder + (key.empty() ? "client.pfx" : key);
    serverCert_ = folder + (cert.empty() ? "server.crt" : cert);
    // The key file's password comes from the settings only.
    password_ = ReadSetting(section, "private_pwd");
    return 0;
}

// The packet's own length field is left out of the encryption and replaced by one that counts the
// cipher text. If 100 bytes encrypt to 128, the wire starts with "00000128".
int CProcessInterfaceB1C::SendReq(CPacket& request) {
    std::string encoded = request.Encode();
    if (encoded.size() < kLengthFieldWidth) return -1;
    std::string cipher;
    if (RsaEncryptWithCert(&cipher, std::string_view(encoded).substr(kLengthFieldWidth),
                           serverCert_) != 0) {
        VORN_LOG(VORN_LOG_ERROR, "RSA encryption with %s failed", serverCert_.c_str());
        return -1;
    }
    std::string len = FormatLengthField(cipher.size());
    if (len.empty()) return -1;
    return SendWire(len + cipher);
}

// ReceivePacket delivers at least the length field, so cutting it off stays within the text even
// for an empty body.
int CProcessInterfaceB1C::RecvRsp(const std::string& reply, CPacket& response) {
    std::string plain;
    int rc = RsaDecryptWithPkcs12(&plain, std::string_view(reply).substr(kLengthFieldWidth),
                                  clientKey_, password_);
    if (rc == kRsaNoKey) {
        VORN_LOG(VORN_LOG_ERROR, "client key %s cannot be read", clientKey_.c_str());
        return -1;
    }
    if (rc == kRsaBadBlock) {
        // A reply that does not decrypt is no reply: the next server is tried.
        VORN_LOG(VORN_LOG_ERROR, "authentication reply does not decrypt");
        return -1;
    }
    // The decoder expects a length field in front, and the received one counts the cipher text, so
    // a new one is made for the plain text.
    std::string len = FormatLengthField(plain.size());
    if (len.empty() || response.Decode(len + plain) != 0) {
        VORN_LOG(VORN_LOG_ERROR, "authentication reply does not decode");
        return -1;
    }
    return 1;
}

// ---- transaction, query and risk servers --------------------------------------------------

int CProcessInterfaceB2C::Init(CConfig* section) {
    CTcpShortProcess::Init(section);
    std::string value;
    if (section && section->GetProperty("SessionID", value) == 0) sessionId_ = value;
    if (section && section->GetProperty("3DesKey", value) == 0) key_ = value;
    if (section && section->GetProperty("3DesIV", value) == 0) iv_ = value;
    return 0;
}

// Encrypts the complete encoded packet, its length field included, unlike the RSA variant, and
// puts a second length field in front.
int CProcessInterfaceB2C::SendReq(CPacket& request) {
    std::string encoded = request.Encode();
    if (encoded.empty()) return -1;
    std::string cipher;
    if (!TripleDesEncrypt(key_, iv_, encoded, &cipher)) {
        VORN_LOG(VORN_LOG_ERROR, "3DES key (24 characters) or IV (8 characters) not set");
        return -1;
    }
    // Counts everything after the length field. A session id of 10 characters and 48 bytes of
    // cipher text give 1 + 10 + 48 = 59, sent as "00000059".
    size_t total = 1 + sessionId_.size() + cipher.size();
    std::string len = FormatLengthField(total);
    if (len.empty()) return -1;
    std::string wire = len;  // "%08d%d%s": length, the body flag 2, the session id
    wire += kDesBodyFlag;
    wire += sessionId_;
    wire += cipher;
    return SendWire(wire);
}

// Replies are decoded by the session's shared receiver with the keys configured there; key_ and
// iv_ serve the request side.
int CProcessInterfaceB2C::RecvRsp(const std::string& reply, CPacket& response) {
    return CurrentSession().shortReceiver().HandleReply(reply, response);
}

int CProcessInterfaceB4C::Init(CConfig* section) {
    CProcessInterfaceB2C::Init(section);
    std::string value;
    if (section && section->GetProperty("ReplyKey", value) == 0) replyKey_ = value;
    return 0;
}

// The risk server has its own decoder because flag 2 uses a reply key from its own section. A flag
// other than 1, 2 or 3 returns 0, and SendPacket then decodes the reply as plain.
int CProcessInterfaceB4C::RecvRsp(const std::string& reply, CPacket& response) {
    if (reply.size() < 9) return -1;
    unsigned char flag = static_cast<unsigned char>(reply[8]);
    std::string plain;
    // The flag is compared as a raw byte: value 1, not the character "1", which would be 49.
    // Requests, by contrast, carry the character "2".
    if (flag == 1) {
        if (GzipInflate(std::string_view(reply).substr(9), kRiskInflateStart, kMaxInflatedReply,
                        &plain) != 0) {
            VORN_LOG(VORN_LOG_ERROR, "risk reply does not inflate");
            return -1;
        }
    } else if (flag == 2 || flag == 3) {
        // Cipher text starts after the length field, the flag and the session id: with 10
        // characters of session id at 8 + 1 + 10 = 19. A reply of exactly that size passes with an
        // empty cipher text.
        size_t skip = 9 + sessionId_.size();
        if (reply.size() < skip) return -1;
        const std::string& key = flag == 2 ? replyKey_ : key_;
        if (!TripleDesDecrypt(key, iv_, std::string_view(reply).substr(skip), &plain)) {
            VORN_LOG(VORN_LOG_ERROR, "risk reply: 3DES reply key or IV not set");
            return -1;
        }
    } else {
        return 0;
    }
    if (plain.size() > 21) plain[21] = '2';  // marks the packet as a reply for the decoder
    if (response.Decode(plain) != 0) {
        VORN_LOG(VORN_LOG_ERROR, "risk reply does not decode");
        return -1;
    }
    return 1;
}

// ---- reply decoder ------------------------------------------------------------------------

void CSufRecvHandler::Configure(const ReplyKeys& keys) {
    std::lock_guard<std::mutex> lock(mutex_);
    keys_ = keys;
}

std::string CSufRecvHandler::GetKeyA() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_.keyA;
}

std::string CSufRecvHandler::GetKeyB() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_.keyB;
}

std::string CSufRecvHandler::GetIv() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_.iv;
}

// The byte after the length field selects the form: 1 gzip, 2 Triple DES with key A, 3 with key B.
// Returns 1 when decoded and -1 on failure, including replies too short to hold the flag; 0 leaves
// the decoding to the caller.
int CSufRecvHandler::HandleReply(std::string_view reply, CPacket& response) {
    if (reply.size() < 9) return -1;
    switch (static_cast<unsigned char>(reply[8])) {
        case 1:
            return Inflate(reply, response);
        case 2:
            return Decrypt(reply, response, GetKeyA());
        case 3:
            return Decrypt(reply, response, GetKeyB());
        default:
            return 0;  // a plain packet
    }
}

int CSufRecvHandler::Inflate(std::string_view reply, CPacket& response) {
    std::string plain;
    // The starting buffer is twenty times the packet size, so 1000 bytes begin with 20000.
    // kMaxInflatedReply limits the result.
    if (GzipInflate(reply.substr(9), 20 * reply.size(), kMaxInflatedReply, &plain) != 0) {
        VORN_LOG(VORN_LOG_ERROR, "reply does not inflate");
        return -1;
    }
    if (response.Decode(plain) != 0) {
        VORN_LOG(VORN_LOG_ERROR, "inflated reply does not decode");
        return -1;
    }
    return 1;
}

int CSufRecvHandler::Decrypt(std::string_view reply, CPacket& response, const std::string& key) {
    // The session id in front of the cipher text is skipped by length and not compared.
    size_t skip = 9 + GetSessionId().size();
    if (reply.size() < skip) return -1;
    std::string plain;
    if (!TripleDesDecrypt(key, GetIv(), reply.substr(skip), &plain)) {
        VORN_LOG(VORN_LOG_ERROR, "3DES reply key or IV not set");
        return -1;
    }
    if (response.Decode(plain) != 0) {
        VORN_LOG(VORN_LOG_ERROR, "decrypted reply does not decode");
        return -1;
    }
    return 1;
}

}  // namespace trading
