/*
 * Drives the proxy handshake and the HTTP tunnel helpers in memory, with no socket involved. A
 * negotiator's Start gives the first bytes for the proxy, and each Feed takes what the proxy
 * answered and returns a Step with an outcome, the next bytes to send, leftover data or a refusal
 * text. The tests compare these bytes exactly and cut answers at awkward places, because a stream
 * may deliver them in any pieces. The tunnel tests check payload encoding, request building with
 * its shared counter, and the reassembly of HTTP answers into packets.
 */
#include "comm/proxy_negotiation.h"

#include <gtest/gtest.h>

#include "base/base64.h"
#include "comm/http_tunnel.h"

using comm::Bytes;
using comm::ProxyNegotiator;
using Outcome = ProxyNegotiator::Outcome;

namespace {

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }
// The first argument is taken by value, so the append changes only this copy and calls can be
// nested.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::string S(const Bytes& b) { return std::string(b.begin(), b.end()); }

ProxyParam Proxy(comm::ProxyType type, std::string user = "", std::string password = "") {
    ProxyParam p;
    p.type = type;
    p.host = "127.0.0.1";
    p.port = 1080;
    p.user = std::move(user);
    p.password = std::move(password);
    return p;
}

// Expected start of a refusal text; the tests append the proxy's own answer to it, or compare only
// the beginning when that answer is binary.
const std::string kRefusedPrefix = std::string(kProxyRefusedText) + "原因：";

}  // namespace

TEST(Socks4, GrantAndRefusal) {
    ProxyNegotiator n;
    ProxyNegotiator::Step s = n.Start(Proxy(comm::ProxyType::kSocks4, "u"), "1.2.3.4", 80);
    EXPECT_EQ(s.outcome, Outcome::kWaiting);
    EXPECT_EQ(s.send.size(), 10u);
    // The reply may come cut; bytes behind it are the server's.
    EXPECT_EQ(n.Feed(Bytes{0, 90, 0}.data(), 3).outcome, Outcome::kWaiting);
    // A SOCKS4 reply has 8 bytes: 3 were fed above and 5 zero bytes complete it here, so "SV" must
    // come back as leftover instead of being lost with the handshake.
    Bytes rest = {0, 0, 0, 0, 0, 'S', 'V'};
    s = n.Feed(rest.data(), rest.size());
    EXPECT_EQ(s.outcome, Outcome::kGranted);
    EXPECT_EQ(s.leftover, B("SV"));

    ProxyNegotiator refused;
    refused.Start(Proxy(comm::ProxyType::kSocks4A), "1.2.3.4", 80);
    // Two bytes are enough to refuse: a code other than 90 decides at once, without waiting for
    // the remaining six.
    Bytes no = {0, 91};
    s = refused.Feed(no.data(), no.size());
    EXPECT_EQ(s.outcome, Outcome::kRefused);
    EXPECT_EQ(s.refusal, kRefusedPrefix);  // the answer read as text ends at its zero byte
}

TEST(Socks5, WithoutAuthentication) {
    ProxyNegotiator n;
    ProxyNegotiator::Step s = n.Start(Proxy(comm::ProxyType::kSocks5, "u"), "quote.example", 7000);
    // A user without a password does not count as credentials, so the greeting offers one method
    // only, 0 for no authentication.
    EXPECT_EQ(s.send, (Bytes{5, 1, 0}));
    Bytes method = {5, 0};
    s = n.Feed(method.data(), method.size());
    EXPECT_EQ(s.outcome, Outcome::kWaiting);
    // Address type 3 carries the name with its length, 13 for "quote.example", and the port
    // follows high byte first: 0x1B58 is 7000.
    EXPECT_EQ(s.send, Cat(Cat(Bytes{5, 1, 0, 3, 13}, B("quote.example")), Bytes{0x1B, 0x58}));
    // A reply with a name address, in two pieces.
    Bytes reply = Cat(Cat(Bytes{5, 0, 0, 3, 4}, B("host")), Bytes{0, 80, 'X'});
    // Six bytes end after the "h" of the name. The reply's length is known only from the length
    // byte: 5 + 4 + 2 = 11 bytes, which leaves the twelfth, "X", for the session.
    EXPECT_EQ(n.Feed(reply.data(), 6).outcome, Outcome::kWaiting);
    s = n.Feed(reply.data() + 6, reply.size() - 6);
    EXPECT_EQ(s.outcome, Outcome::kGranted);
    EXPECT_EQ(s.leftover, B("X"));
}

TEST(Socks5, WithUserAndPassword) {
    ProxyNegotiator n;
    ProxyNegotiator::Step s = n.Start(Proxy(comm::ProxyType::kSocks5, "user", "pw"), "10.0.0.9", 443);
    EXPECT_EQ(s.send, (Bytes{5, 2, 2, 0}));
    // Method and auth status arriving together are both used.
    Bytes answers = {5, 2};
    s = n.Feed(answers.data(), answers.size());
    EXPECT_EQ(s.send, (Bytes{1, 4, 'u', 's', 'e', 'r', 2, 'p', 'w'}));
    Bytes ok = {1, 0};
    s = n.Feed(ok.data(), ok.size());
    // A dotted address goes out as type 1 with four raw bytes, not as a name; 0x01BB is port 443.
    EXPECT_EQ(s.send, (Bytes{5, 1, 0, 1, 10, 0, 0, 9, 1, 0xBB}));
    Bytes reply = {5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90};
    EXPECT_EQ(n.Feed(reply.data(), reply.size()).outcome, Outcome::kGranted);
}

TEST(Socks5, EveryFailureIsARefusal) {
    // The answers are fed one by one and only the last step is judged. A password in the case
    // makes the negotiator offer method 2, which the authentication case needs to get as far as
    // its status byte.
    struct Case {
        const char* what;
        std::string password;
        std::vector<Bytes> answers;
    };
    const Case cases[] = {
        {"no acceptable method", "", {{5, 0xFF}}},
        {"unknown method", "", {{5, 1}}},
        {"authentication refused", "pw", {{5, 2}, {1, 1}}},
        {"connect refused", "", {{5, 0}, {5, 5, 0, 1, 0, 0, 0, 0, 0, 0}}},
        {"reply of another version", "", {{5, 0}, {4, 0, 0, 1, 0, 0, 0, 0, 0, 0}}},
        {"unknown address type", "", {{5, 0}, {5, 0, 0, 9, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProxyNegotiator n;
        n.Start(Proxy(comm::ProxyType::kSocks5, "u", c.password), "1.2.3.4", 80);
        ProxyNegotiator::Step s;
        for (const Bytes& a : c.answers) s = n.Feed(a.data(), a.size());
        EXPECT_EQ(s.outcome, Outcome::kRefused);
        // rfind with position 0 can match only at the start, so this is a "starts with" test.
        EXPECT_EQ(s.refusal.rfind(kRefusedPrefix, 0), 0u);
    }
    // An unsupported type is refused by Start itself, before any byte could be exchanged.
    ProxyNegotiator unknown;
    EXPECT_EQ(unknown.Start(Proxy(static_cast<comm::ProxyType>(9)), "1.2.3.4", 80).outcome, Outcome::kRefused);
}

TEST(HttpConnect, RequestAndAnswers) {
    ProxyNegotiator n;
    ProxyNegotiator::Step s = n.Start(Proxy(comm::ProxyType::kHttpConnect, "u"), "quote.example", 7000);
    EXPECT_EQ(S(s.send),
              "CONNECT quote.example:7000 HTTP/1.0\r\nHost: quote.example:7000\r\n"
              "Proxy-Connection: Keep-Alive\r\n\r\n");
    // Judged once the head is complete, wherever the reads cut it.
    std::string granted = "HTTP/1.0 200 Connection established\r\nProxy-agent: x\r\n\r\n2010";
    EXPECT_EQ(n.Feed(B(granted.substr(0, 20)).data(), 20).outcome, Outcome::kWaiting);
    s = n.Feed(B(granted.substr(20)).data(), granted.size() - 20);
    EXPECT_EQ(s.outcome, Outcome::kGranted);
    EXPECT_EQ(s.leftover, B("2010"));

    // With a password the credentials go along in one unbroken header.
    ProxyParam auth = Proxy(comm::ProxyType::kHttpConnect, std::string(40, 'u'), std::string(30, 'p'));
    // Start is called on a negotiator that has already been granted, so it has to begin afresh.
    // The credentials are 40 + 1 + 30 = 71 bytes, which make 96 Base64 characters, more than the
    // 76 after which MIME encoders break a line.
    std::string text = S(n.Start(auth, "h", 1).send);
    std::string expected = "Proxy-Authorization: Basic " +
                           base::Base64Encode(std::string(40, 'u') + ":" + std::string(30, 'p')) +
                           "\r\n\r\n";
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
    // The first line end after "Basic " must be the one that closes the header, four characters
    // before the end of the request; a wrapped value would show one earlier.
    EXPECT_EQ(text.find("\r\n", text.find("Basic ")), text.size() - 4);

    struct Case {
        const char* what;
        std::string answer;
        uint16_t port;
        Outcome outcome;
    };
    const Case cases[] = {
        {"refused on 80: retry on 443", "HTTP/1.0 403 Forbidden\r\n\r\n", 80, Outcome::kRetryOn443},
        {"refused on 443: final", "HTTP/1.0 403 Forbidden\r\n\r\n", 443, Outcome::kRefused},
        {"text at the first byte", "Connection established\r\n\r\n", 443, Outcome::kRefused},
        {"granted", "HTTP/1.1 200 Connection established\r\n\r\n", 443, Outcome::kGranted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProxyNegotiator p;
        p.Start(Proxy(comm::ProxyType::kHttpConnect), "h", c.port);
        s = p.Feed(B(c.answer).data(), c.answer.size());
        EXPECT_EQ(s.outcome, c.outcome);
        // The refusal text is filled in for kRetryOn443 as well, not just for the final refusal.
        if (c.outcome != Outcome::kGranted) {
            EXPECT_EQ(s.refusal, kRefusedPrefix + c.answer);
        }
    }
}

TEST(HttpTunnel, EncodesAndBuildsRequests) {
    const uint8_t bytes[] = {0x00, 0x1F, 0x80, 0xFF, 0x7F};
    size_t length = 0;
    // Each byte gives two letters, and the expected texts fit a signed reading: remainder by 16,
    // then quotient, both added to 'A'. 0x1F is 31 and gives 15 and 1, "PB"; 0xFF is -1 and gives
    // -1 and 0, "@A". The reported length is one more than the six letters.
    EXPECT_EQ(EncodeTunnelPayload(bytes, 3, &length), "AAPBA9");
    EXPECT_EQ(length, 7u);
    std::string all = EncodeTunnelPayload(bytes, 5);
    EXPECT_EQ(all.substr(6), "@APH");
    EXPECT_EQ(comm::DecodeTunnelPayload(all), Bytes(bytes, bytes + 5));

    ProxyParam proxy = Proxy(comm::ProxyType::kHttpGet);
    proxy.host = "proxy.lan";
    proxy.port = 3128;
    std::string first, second;
    ASSERT_TRUE(BuildTunnelRequest(&first, "quote.example", 7000, bytes, 3, &proxy));
    ProxyParam other = proxy;  // another session shares the counter
    other.credentials.clear();
    ASSERT_TRUE(BuildTunnelRequest(&second, "quote.example", 7000, bytes, 3, &other));
    std::string prefix = "GET http://quote.example:7000/pobrk.dll?";
    ASSERT_EQ(first.rfind(prefix, 0), 0u);
    // The eight characters after the question mark are the request number. It is compared relative
    // to the first request because the counter may already have moved on.
    unsigned n1 = std::stoul(first.substr(prefix.size(), 8));
    unsigned n2 = std::stoul(second.substr(prefix.size(), 8));
    EXPECT_EQ(n2, n1 + 1);
    EXPECT_EQ(first.substr(prefix.size() + 8),
              "AAPBA9 HTTP/1.1\r\nHost: proxy.lan:3128\r\nProxy-Connection: Keep-Alive\r\n"
              "Proxy-Authorization: Basic Og==\r\n\r\n");
    // Building a request stores the encoded credentials in the caller's record; "Og==" is Base64
    // for the lone colon between an unset user and password.
    EXPECT_EQ(proxy.credentials, "Og==");

    ProxyParam text = proxy;
    text.type = comm::ProxyType::kHttpGetText;
    std::string plain;
    const uint8_t words[] = {'a', '=', '1', 0, 'x'};
    ASSERT_TRUE(BuildTunnelRequest(&plain, "h", 1, words, sizeof words, &text));
    // The text type puts the payload into the URL as it is, without number or encoding, and stops
    // at the zero byte: of five bytes only "a=1" is sent.
    EXPECT_EQ(plain.rfind("GET http://h:1/pobrk.dll?a=1 HTTP/1.1\r\n", 0), 0u);
    EXPECT_FALSE(BuildTunnelRequest(&plain, "h", 1, words, 1, nullptr));
}

TEST(HttpTunnel, ReassemblesAnswers) {
    auto answer = [](const std::string& payload, const char* proto = "HTTP/1.1") {
        // The payload follows eight bytes of packet header inside the body, and Content-Length
        // counts both: 20 for the 12 bytes of "first answer".
        std::string body = "2010" + std::string(4, '\0') + payload;
        return std::string(proto) + " 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    };
    comm::TunnelReassembler r;
    Bytes payload;
    std::string a = answer("first answer");
    // A body in two reads is delivered once, after the second.
    r.Feed(B(a.substr(0, a.size() - 5)).data(), a.size() - 5);
    EXPECT_EQ(r.progressTotal(), static_cast<int64_t>(a.size() - 5));
    EXPECT_FALSE(r.Next(&payload));
    // Until Next has looked at the head, the total is simply what was received. Afterwards it is
    // the payload's size, 20 - 8 = 12, even though the body is still incomplete.
    EXPECT_EQ(r.progressTotal(), 12);
    r.Feed(B(a.substr(a.size() - 5)).data(), 5);
    ASSERT_TRUE(r.Next(&payload));
    EXPECT_EQ(payload, B("first answer"));
    EXPECT_FALSE(r.Next(&payload));

    // Two answers in one read, the second in lower-case "http", then a body too short to hold a
    // packet, then one more.
    std::string two = answer("uno-1") + answer("dos-2", "http/1.1");
    r.Feed(B(two).data(), two.size());
    ASSERT_TRUE(r.Next(&payload));
    EXPECT_EQ(payload, B("uno-1"));
    ASSERT_TRUE(r.Next(&payload));
    EXPECT_EQ(payload, B("dos-2"));
    std::string tiny = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789";
    r.Feed(B(tiny).data(), tiny.size());
    EXPECT_FALSE(r.Next(&payload));
    // The unusable body has to leave the buffer too, or the next answer would be searched for
    // behind it.
    EXPECT_EQ(r.buffered(), 0u);
    std::string last = answer("last");
    r.Feed(B(last).data(), last.size());
    ASSERT_TRUE(r.Next(&payload));
    EXPECT_EQ(payload, B("last"));

    // External-host mode hands on the whole body; absurd lengths are dropped.
    comm::TunnelReassembler external(true);
    std::string e = answer("ext");
    external.Feed(B(e).data(), e.size());
    ASSERT_TRUE(external.Next(&payload));
    // The eight header bytes stay in front here: 8 + 3 = 11.
    EXPECT_EQ(payload.size(), 11u);
    std::string huge = "HTTP/1.1 200 OK\r\nContent-Length: 999999999999\r\n\r\n";
    external.Feed(B(huge).data(), huge.size());
    EXPECT_FALSE(external.Next(&payload));
    EXPECT_EQ(external.buffered(), 0u);
}
