/*
 * Checks the bytes a proxy handshake sends and how it judges the answers, with byte buffers in
 * place of a proxy. Start takes a ProxyRequest and gives the opening bytes; Feed then takes the
 * proxy's answer and gives an outcome, a refusal reason and the bytes left over. The SOCKS4
 * request and the SOCKS5 credentials come from free functions and are checked directly.
 */
#include "net/proxy_negotiator.h"

#include <gtest/gtest.h>

#include "base/base64.h"

namespace net {
namespace {

ProxyBytes B(std::string_view s) { return ProxyBytes(s.begin(), s.end()); }
// The first argument is taken by value and extended, so the caller's bytes stay as they were.
ProxyBytes Cat(ProxyBytes a, const ProxyBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::string S(const ProxyBytes& b) { return std::string(b.begin(), b.end()); }

TEST(ProxyNegotiatorTest, Socks4RequestsByAddressAndByName) {
    // Port 7709 is 0x1E1D, high byte first; the address follows, then the user id with its closing
    // NUL.
    EXPECT_EQ(Socks4Request(ProxyProtocol::kSocks4, "bob", "10.1.2.3", 7709),
              (ProxyBytes{4, 1, 0x1E, 0x1D, 10, 1, 2, 3, 'b', 'o', 'b', 0}));
    EXPECT_EQ(
        Socks4Request(ProxyProtocol::kSocks4, "bob", "quote.example", 80),
        Cat(ProxyBytes{4, 1, 0, 80, 0, 0, 0, 1, 'b', 'o', 'b', 0}, Cat(B("quote.example"), {0})));
    // Digits and three dots that are no address go by name as well.
    EXPECT_EQ(Socks4Request(ProxyProtocol::kSocks4, "", "999.1.1.1", 80),
              Cat(ProxyBytes{4, 1, 0, 80, 0, 0, 0, 1, 0}, Cat(B("999.1.1.1"), {0})));
    // 4A resolves here, sends an empty user id and nothing more (no padding).
    EXPECT_EQ(Socks4Request(ProxyProtocol::kSocks4A, "bob", "127.0.0.1", 80),
              (ProxyBytes{4, 1, 0, 80, 127, 0, 0, 1, 0}));
    // The name resolves here, so the bytes equal those for 127.0.0.1.
    EXPECT_EQ(Socks4Request(ProxyProtocol::kSocks4A, "bob", "localhost", 80),
              (ProxyBytes{4, 1, 0, 80, 127, 0, 0, 1, 0}));
    // When the lookup fails the name is sent instead, and the user id is still empty although bob
    // was passed.
    EXPECT_EQ(Socks4Request(ProxyProtocol::kSocks4A, "bob", "no-such-host.invalid", 80),
              Cat(ProxyBytes{4, 1, 0, 80, 0, 0, 0, 1, 0}, Cat(B("no-such-host.invalid"), {0})));
}

TEST(ProxyNegotiatorTest, Socks5CredentialsAreLimitedTo255Bytes) {
    const std::string user(300, 'u');
    const ProxyBytes auth = Socks5AuthRequest(user, "pw");
    // Version, user length, 255 user bytes, password length and two password bytes: 260 in all.
    ASSERT_EQ(auth.size(), 1u + 1 + 255 + 1 + 2);
    EXPECT_EQ(auth[1], 255);
    // The cut user name takes indexes 2 to 256, so the password length sits at 257.
    EXPECT_EQ(auth[257], 2);
}

// Builds a CONNECT request whose user and password are set even when credentials is false, so the
// cases without credentials show that the flag decides.
ProxyRequest Http(HttpConnectForm form, bool credentials, uint16_t port = 7000) {
    ProxyRequest r;
    r.protocol = ProxyProtocol::kHttpConnect;
    r.targetHost = "quote.example";
    r.targetPort = port;
    r.user = "tu";
    r.password = "tp";
    r.credentials = credentials;
    r.httpForm = form;
    return r;
}

TEST(ProxyNegotiatorTest, HttpConnectRequestForms) {
    const std::string head10 =
        "CONNECT quote.example:7000 HTTP/1.0\r\nHost: quote.example:7000\r\n"
        "Proxy-Connection: Keep-Alive\r\n";
    const std::string head11 =
        "CONNECT quote.example:7000 HTTP/1.1\r\nHost: quote.example:7000\r\n";
    // Carries its own line end; the extra one in the cases below is the blank line that ends the
    // head.
    const std::string basic = "Basic " + base::Base64Encode("tu:tp") + "\r\n";
    struct Case {
        HttpConnectForm form;
        bool credentials;
        std::string text;
    };
    const Case cases[] = {
        {HttpConnectForm::kKeepAlive10, false, head10 + "\r\n"},
        {HttpConnectForm::kKeepAlive10, true, head10 + "Proxy-Authorization: " + basic + "\r\n"},
        {HttpConnectForm::kPlain11, false, head11 + "\r\n"},
        {HttpConnectForm::kPlain11, true,
         head11 + "Authorization: " + basic + "Proxy-Authorization: " + basic + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ProxyNegotiator n;
        EXPECT_EQ(S(n.Start(Http(c.form, c.credentials)).send), c.text);
    }
}

TEST(ProxyNegotiatorTest, HttpAnswersAreJudgedByTheirForm) {
    using Outcome = ProxyNegotiator::Outcome;
    struct Case {
        const char* what;
        HttpConnectForm form;
        std::string answer;
        Outcome outcome;
        ProxyRefusal refusal;
    };
    // One byte over the limit and without a blank line, so the head is still unfinished: the 1.0
    // form waits for more while the 1.1 form gives up.
    const std::string longHead(kShortHttpAnswer + 1, 'x');
    const Case cases[] = {
        {"1.0: established", HttpConnectForm::kKeepAlive10,
         "HTTP/1.0 200 Connection established\r\n\r\nSV", Outcome::kGranted, ProxyRefusal::kNone},
        {"1.0: a 200 without the text", HttpConnectForm::kKeepAlive10, "HTTP/1.1 200 OK\r\n\r\n",
         Outcome::kRefused, ProxyRefusal::kRefused},
        {"1.0: a long head waits", HttpConnectForm::kKeepAlive10, longHead, Outcome::kWaiting,
         ProxyRefusal::kNone},
        {"1.1: status 200", HttpConnectForm::kPlain11, "HTTP/1.1 200 OK\r\n\r\nSV",
         Outcome::kGranted, ProxyRefusal::kNone},
        {"1.1: status 407", HttpConnectForm::kPlain11,
         "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", Outcome::kRefused,
         ProxyRefusal::kRefused},
        {"1.1: not HTTP", HttpConnectForm::kPlain11, "SSH-2.0 200\r\n\r\n", Outcome::kRefused,
         ProxyRefusal::kRefused},
        {"1.1: a long head is refused", HttpConnectForm::kPlain11, longHead, Outcome::kRefused,
         ProxyRefusal::kAnswerTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProxyNegotiator n;
        // Start sets the form that Feed judges by, so it comes first; its bytes are covered by the
        // test above.
        n.Start(Http(c.form, false));
        const ProxyNegotiator::Step s =
            n.Feed(reinterpret_cast<const uint8_t*>(c.answer.data()), c.answer.size());
        EXPECT_EQ(s.outcome, c.outcome);
        EXPECT_EQ(s.refusal, c.refusal);
        if (c.outcome == Outcome::kGranted) {
            // Bytes behind the blank line already belong to the tunnelled connection and must
            // reach the caller.
            EXPECT_EQ(S(s.leftover), "SV");
        }
        if (c.outcome == Outcome::kRefused) {
            EXPECT_EQ(S(s.answer), c.answer);
        }
    }
}

TEST(ProxyNegotiatorTest, Socks5RefusesAMethodItDidNotOffer) {
    struct Case {
        const char* what;
        bool credentials;
        ProxyBytes answer;
        ProxyRefusal refusal;
    };
    // An answer is the version and the chosen method: 2 is user/password, 0xFF means none was
    // accepted.
    const Case cases[] = {
        {"user/password not offered", false, {5, 2}, ProxyRefusal::kNoAcceptableMethod},
        {"no acceptable method", true, {5, 0xFF}, ProxyRefusal::kNoAcceptableMethod},
        {"another version", false, {4, 0}, ProxyRefusal::kNotSocks5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProxyNegotiator n;
        ProxyRequest r;
        r.protocol = ProxyProtocol::kSocks5;
        r.targetHost = "1.2.3.4";
        r.targetPort = 80;
        r.credentials = c.credentials;
        n.Start(r);
        const ProxyNegotiator::Step s = n.Feed(c.answer.data(), c.answer.size());
        EXPECT_EQ(s.outcome, ProxyNegotiator::Outcome::kRefused);
        EXPECT_EQ(s.refusal, c.refusal);
    }
}

}  // namespace
}  // namespace net
