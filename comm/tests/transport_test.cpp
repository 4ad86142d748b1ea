// Sessions over real sockets: directly to the test quote server and through real proxies.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "base/base64.h"
#include "proxy_peers.h"
#include "quote_server/quote_server.h"
#include "wire_client.h"

using comm::Bytes;
using quote_server::LoginReply;
using quote_server::Push;
using quote_server::QuoteServer;
using quote_server::Scenario;
using wire_test::WireClient;

namespace {

// A literal passed here becomes a string_view that ends at its first zero byte, so binary data
// with zeros in it needs an explicit length instead.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }
// Parts are appended in the order given, which lets a test place stray bytes directly before or
// between frames.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// The generator is seeded with the same value on every call, so failures repeat and a shorter
// result is a prefix of a longer one. The cast keeps the low 8 bits of each output. Such data
// hardly compresses, which keeps large payloads large on the wire.
Bytes RandomBytes(size_t n) {
    std::mt19937 rng(42);
    Bytes b(n);
    for (auto& c : b) c = static_cast<uint8_t>(rng());
    return b;
}

// These are the values the server checks a login against. Tests that leave the client's user and
// password at the WireClient defaults rely on those defaults matching them, so change both
// together.
Scenario DefaultScenario() {
    Scenario s;
    s.check.user = "user";
    s.check.password = "abc123";
    s.check.serverKind = 0x0102;
    return s;
}

// Just the port is set; the rest stays at the WireClient defaults, and tests override single
// fields afterwards.
WireClient::Options Direct(uint16_t port) {
    WireClient::Options o;
    o.port = port;
    return o;
}

// The proxies in these tests listen on the loopback address, so only the port varies. Leaving out
// user and password gives empty strings, which is how a test asks for a session without proxy
// authentication.
ProxyParam Proxy(comm::ProxyType type, uint16_t port, std::string user = "", std::string password = "") {
    ProxyParam p;
    p.type = type;
    p.host = "127.0.0.1";
    p.port = port;
    p.user = std::move(user);
    p.password = std::move(password);
    return p;
}

class Transport : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so connection records start from zero and
    // record(0) is the first connection of that test. If Start fails, the fatal assertion keeps
    // the test body from running.
    void SetUp() override {
        server.SetScenario(DefaultScenario());
        ASSERT_TRUE(server.Start());
    }

    // Connects, waits for the outcome and, when online, checks an echo through the server.
    void ExpectSession(WireClient::Options options, const char* what) {
        // The fatal assertions below return from this helper alone, so a caller looping over cases
        // goes on to the next one; the trace tells which case a failure belongs to.
        SCOPED_TRACE(what);
        WireClient client(std::move(options));
        ASSERT_TRUE(client.Start());
        // Waiting for Closed as well ends the wait as soon as a session is refused, and the next
        // assertion then reports the refusal text rather than a timeout.
        ASSERT_TRUE(wire_test::RunUntil([&] { return client.Online() || client.Closed(); }))
            << "no outcome";
        ASSERT_TRUE(client.Online()) << testing_refusal(client);
        Bytes request(300, 'e');
        client.Send(request);
        ASSERT_TRUE(
            wire_test::RunUntil([&] { return !client.packets.empty() || client.Closed(); }));
        // With no pushes in the scenario, the echo must be the one packet received; a second one
        // would mean that the request was split or answered twice.
        ASSERT_EQ(client.packets.size(), 1u);
        EXPECT_EQ(client.packets[0], request);
    }

    // Builds the failure message for a session that did not come online. For example, a refusal
    // "x" after the peer hung up gives "refused: x (peer closed)".
    static std::string testing_refusal(const WireClient& c) {
        return "refused: " + c.refusal + (c.peerClosed ? " (peer closed)" : "");
    }

    QuoteServer server;
};

}  // namespace

TEST_F(Transport, DirectLoginPushesAndKeepAlive) {
    Scenario s = DefaultScenario();
    s.reply = LoginReply::kAcceptHeartbeat;
    Bytes big = RandomBytes(1 << 20);
    Bytes text(20000, 'k');
    // Three pushes carry four frames: "first", an empty one, 1 MiB of random bytes and an envelope
    // around 20000 equal bytes. The stray bytes before and between frames must be skipped without
    // producing a packet, the empty frame must still count as one, and the envelope must arrive
    // expanded.
    s.pushes = {
        Push{Cat({B("xyz2"), quote_server::Frame(B("first"))}), {3, 5, 7}},
        Push{Cat({quote_server::Frame({}), B("22 junk 201"), quote_server::Frame(big)}),
             {9, 70000}},
        Push{quote_server::Frame(quote_server::PackEnvelope(text)), {}},
    };
    server.SetScenario(s);

    WireClient client(Direct(server.port()));
    ASSERT_TRUE(client.Start());
    ASSERT_TRUE(wire_test::RunUntil([&] { return client.packets.size() >= 4 || client.Closed(); }));
    EXPECT_TRUE(client.heartbeat);
    ASSERT_EQ(client.packets.size(), 4u);
    EXPECT_EQ(client.packets[0], B("first"));
    EXPECT_TRUE(client.packets[1].empty());
    EXPECT_EQ(client.packets[2], big);
    EXPECT_EQ(client.packets[3], text);

    // The record is a copy taken at this moment, so it has to be fetched again further down to see
    // the messages sent later.
    quote_server::ConnectionRecord record = server.record(0);
    EXPECT_TRUE(record.login.ok) << record.login.failure;
    EXPECT_EQ(record.login.user, "user");

    // The heartbeat is answered; a compressible request travels packed.
    client.Send(comm::MakeKeepAlivePacket(true));
    Bytes request(2000, 'r');
    client.Send(request);
    // The heartbeat answer is counted among the packets too: 4 pushes + 1 answer + 1 echo = 6.
    ASSERT_TRUE(wire_test::RunUntil([&] { return client.packets.size() >= 6 || client.Closed(); }));
    EXPECT_EQ(client.heartbeatAnswers, 1);
    EXPECT_EQ(client.packets.back(), request);
    record = server.record(0);
    // The three messages are the login, the heartbeat and the request, so index 2 is the request.
    // Its 2000 equal bytes must take fewer than 200 on the wire.
    ASSERT_EQ(record.messages.size(), 3u);
    EXPECT_TRUE(record.messages[2].wasEnvelope);
    EXPECT_LT(record.messages[2].wire.size(), 200u);
}

TEST_F(Transport, DirectRefusalsAndBrokenAnswers) {
    // A valid packed login answer is damaged in one place. XOR with 0xFF inverts all eight bits,
    // so the byte is sure to differ from the original whatever its value was.
    Bytes unexpandable = quote_server::PackEnvelope(quote_server::LoginAnswer(0x0102, false));
    unexpandable[14] ^= 0xFF;
    struct Case {
        const char* what;
        LoginReply reply;
        std::string text;
        std::string password;
        std::string expected;
    };
    // The last row keeps the accepting reply: there the refusal has to come from the server's
    // check of the password, not from a scripted answer. In the first two rows the server's text
    // must reach the client unchanged.
    const Case cases[] = {
        {"refused with a text", LoginReply::kRefuse, "用户名或密码错误", "abc123",
         "用户名或密码错误"},
        {"0x0104", LoginReply::kRefuse0104, "服务器正忙", "abc123", "服务器正忙"},
        {"unexpandable envelope", LoginReply::kBroken, "", "abc123", kBadLoginAnswerText},
        {"wrong password", LoginReply::kAccept, "", "wrong", "login check failed: token"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s = DefaultScenario();
        s.reply = c.reply;
        s.refuseText = c.text;
        s.brokenAnswer = unexpandable;
        // One server handles all the cases, so the scenario must be replaced before the next
        // client connects.
        server.SetScenario(s);
        WireClient::Options o = Direct(server.port());
        o.password = c.password;
        WireClient client(o);
        ASSERT_TRUE(client.Start());
        ASSERT_TRUE(wire_test::RunUntil([&] { return client.Online() || client.Closed(); }));
        // A refusal is expected to end in Closed, with its reason kept in refusal.
        EXPECT_TRUE(client.Closed());
        EXPECT_EQ(client.refusal, c.expected);
    }
}

TEST_F(Transport, ShortLoginDropAndUnreachableServer) {
    Scenario s = DefaultScenario();
    s.dropAfterLogin = true;
    server.SetScenario(s);
    WireClient::Options o = Direct(server.port());
    o.login = WireClient::Login::kShort;
    WireClient client(o);
    ASSERT_TRUE(client.Start());
    // Only Closed is awaited, because the server drops the connection after the login. The record
    // then shows that the short login itself was good and that the drop was not a refusal.
    ASSERT_TRUE(wire_test::RunUntil([&] { return client.Closed(); }));
    EXPECT_TRUE(client.peerClosed);
    EXPECT_TRUE(server.record(0).login.shortLogin);
    EXPECT_TRUE(server.record(0).login.ok) << server.record(0).login.failure;

    // Start succeeds even with no server on the port: the failed connection shows up later,
    // through Closed and the refusal text.
    WireClient nobody(Direct(wire_test::FreePort()));
    ASSERT_TRUE(nobody.Start());
    ASSERT_TRUE(wire_test::RunUntil([&] { return nobody.Closed(); }));
    EXPECT_EQ(nobody.refusal, kSiteConnectFailedText);
}

TEST_F(Transport, CookieLoginAndLargeRequests) {
    Scenario s = DefaultScenario();
    s.expectedCookie = B("host-cookie");
    // The explicit length 4 keeps the three zero bytes; without it the string would end after the
    // first byte. The client must come online with this reply.
    s.cookieReplyText = "a=1\n[errno]{" + std::string("\x01\0\0\0", 4) + "}0";
    server.SetScenario(s);
    WireClient::Options o = Direct(server.port());
    o.login = WireClient::Login::kCookie;
    o.cookie = B("host-cookie");
    WireClient client(o);
    ASSERT_TRUE(client.Start());
    ASSERT_TRUE(wire_test::RunUntil([&] { return client.Online() || client.Closed(); }));
    ASSERT_TRUE(client.Online()) << client.refusal;
    EXPECT_TRUE(server.record(0).cookieOk);
    EXPECT_TRUE(server.record(0).login.ok) << server.record(0).login.failure;

    // More than the socket takes at once: written in chunks across write events.
    Bytes big = RandomBytes(3 << 20);
    client.Send(big);
    // Both the sending of 3 MiB and its echo have to finish within this wait, hence the larger
    // limit than elsewhere.
    ASSERT_TRUE(
        wire_test::RunUntil([&] { return !client.packets.empty() || client.Closed(); }, 20000));
    ASSERT_EQ(client.packets.size(), 1u);
    EXPECT_TRUE(client.packets[0] == big);

    // The expected cookie stays as it was and the client still sends the right one, so this
    // refusal comes from the reply text alone.
    s.cookieReplyText = "errno=5\n";
    server.SetScenario(s);
    WireClient refused(o);
    ASSERT_TRUE(refused.Start());
    ASSERT_TRUE(wire_test::RunUntil([&] { return refused.Online() || refused.Closed(); }));
    EXPECT_EQ(refused.refusal, "cookie refused");
}

TEST_F(Transport, ThroughDante) {
    if (!wire_test::ProxyProcess::Installed(wire_test::kDante)) {
        GTEST_SKIP() << "danted is not installed (Debian package dante-server)";
    }
    wire_test::ProxyProcess dante;
    std::string error;
    ASSERT_TRUE(wire_test::StartDante(&dante, &error)) << error;
    struct Case {
        const char* what;
        comm::ProxyType type;
        const char* server;
    };
    // The type names mislead here. With kSocks4A the client resolves the name itself and sends an
    // address, which Dante can serve; it is kSocks4 that passes a name on to the proxy, as
    // Socks4ByNameThroughA4APeer shows. That is why kSocks4 is given an address in this table.
    const Case cases[] = {
        {"SOCKS4 to an address", comm::ProxyType::kSocks4, "127.0.0.1"},
        {"type 5, resolved here", comm::ProxyType::kSocks4A, "localhost"},
        {"SOCKS5 without authentication", comm::ProxyType::kSocks5, "127.0.0.1"},
        {"SOCKS5 to a name", comm::ProxyType::kSocks5, "localhost"},
    };
    for (const Case& c : cases) {
        WireClient::Options o = Direct(server.port());
        o.server = c.server;
        // The user name is set for the SOCKS5 rows too, with an empty password, and must not get
        // in the way of a session without authentication.
        o.proxy = Proxy(c.type, dante.port(), "someone");
        ExpectSession(o, c.what);
    }
}

TEST_F(Transport, ThroughMicrosocksWithUserAndPassword) {
    if (!wire_test::ProxyProcess::Installed(wire_test::kMicrosocks)) {
        GTEST_SKIP() << "microsocks is not installed (Debian package microsocks)";
    }
    wire_test::ProxyProcess withAuth, open;
    std::string error;
    ASSERT_TRUE(wire_test::StartMicrosocks(&withAuth, "proxyuser", "proxypass", &error)) << error;
    ASSERT_TRUE(wire_test::StartMicrosocks(&open, "", "", &error)) << error;

    WireClient::Options o = Direct(server.port());
    o.proxy = Proxy(comm::ProxyType::kSocks5, withAuth.port(), "proxyuser", "proxypass");
    ExpectSession(o, "user and password");
    // Offering authentication to a proxy that wants none goes straight on.
    o.proxy = Proxy(comm::ProxyType::kSocks5, open.port(), "proxyuser", "proxypass");
    ExpectSession(o, "authentication offered, none chosen");
    o.proxy = Proxy(comm::ProxyType::kSocks5, open.port());
    ExpectSession(o, "no authentication");

    o.proxy = Proxy(comm::ProxyType::kSocks5, withAuth.port(), "proxyuser", "wrong");
    WireClient refused(o);
    ASSERT_TRUE(refused.Start());
    ASSERT_TRUE(wire_test::RunUntil([&] { return refused.Online() || refused.Closed(); }));
    EXPECT_TRUE(refused.Closed());
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins with the given prefix. The rest of the refusal text is left open.
    EXPECT_EQ(refused.refusal.rfind(kProxyRefusedText, 0), 0u);
    // The three good sessions each reached the quote server; the one with the wrong password must
    // stop at the proxy and add no fourth connection.
    EXPECT_EQ(server.connectionCount(), 3u);
}

TEST_F(Transport, ThroughTinyproxy) {
    if (!wire_test::ProxyProcess::Installed(wire_test::kTinyproxy)) {
        GTEST_SKIP() << "tinyproxy is not installed (Debian package tinyproxy)";
    }
    wire_test::ProxyProcess tiny;
    std::string error;
    ASSERT_TRUE(wire_test::StartTinyproxy(&tiny, "puser", "ppass", &error)) << error;

    WireClient::Options o = Direct(server.port());
    o.proxy = Proxy(comm::ProxyType::kHttpConnect, tiny.port(), "puser", "ppass");
    ExpectSession(o, "CONNECT with Basic authorisation");

    // A wrong password is refused, retried on 443 and refused for good.
    o.proxy = Proxy(comm::ProxyType::kHttpConnect, tiny.port(), "puser", "wrong");
    WireClient refused(o);
    ASSERT_TRUE(refused.Start());
    ASSERT_TRUE(wire_test::RunUntil([&] { return refused.Online() || refused.Closed(); }));
    EXPECT_TRUE(refused.Closed());
    EXPECT_EQ(refused.attempts, 2);
    // After the fixed text comes the proxy's own status line, matched as far as "HTTP/1." so that
    // the minor version and the status may vary.
    EXPECT_EQ(refused.refusal.rfind(std::string(kProxyRefusedText) + "原因：HTTP/1.", 0), 0u);

    // The GET tunnel: the login goes out as one request, its answer comes back as one HTTP body.
    o.proxy = Proxy(comm::ProxyType::kHttpGet, tiny.port(), "puser", "ppass");
    WireClient tunnel(o);
    ASSERT_TRUE(tunnel.Start());
    ASSERT_TRUE(wire_test::RunUntil([&] { return tunnel.Online() || tunnel.Closed(); }));
    EXPECT_TRUE(tunnel.Online()) << tunnel.refusal;
    // The server keeps its records apart from the client's state, so the test waits until the
    // newest one shows a login. The CONNECT session above already took an earlier record, hence
    // the last index rather than 0.
    ASSERT_TRUE(server.WaitFor([](const auto& r) { return !r.empty() && r.back().login.seen; }));
    quote_server::ConnectionRecord record = server.record(server.connectionCount() - 1);
    EXPECT_TRUE(record.login.ok) << record.login.failure;
    ASSERT_FALSE(record.messages.empty());
    EXPECT_EQ(record.messages[0].kind, quote_server::Message::Kind::kTunnel);
    // tinyproxy serves one request per client connection and then closes it.
    ASSERT_TRUE(wire_test::RunUntil([&] { return tunnel.Closed(); }));
    EXPECT_TRUE(tunnel.peerClosed);
}

// The tunnel over one lasting connection, with the test server as its own proxy (it takes the
// absolute GET form): the login, requests in both directions, packed payloads and the text form.
TEST_F(Transport, TunnelOverOneConnection) {
    // The same port serves twice: as the target named in the request and, below, as the proxy that
    // the socket connects to.
    WireClient::Options o = Direct(server.port());
    o.server = "quote.example";  // only named in the requests; the socket goes to the proxy
    o.proxy = Proxy(comm::ProxyType::kHttpGet, server.port(), "tu", "tp");
    WireClient client(o);
    ASSERT_TRUE(client.Start());
    ASSERT_TRUE(wire_test::RunUntil([&] { return client.Online() || client.Closed(); }));
    ASSERT_TRUE(client.Online()) << client.refusal;
    Bytes small(100, 's'), packed(5000, 'p');
    client.Send(small);
    client.Send(packed);
    client.Send(comm::MakeKeepAlivePacket(true));
    // Two echoes and the heartbeat answer make three packets. The echoes must come back in the
    // order of sending.
    ASSERT_TRUE(wire_test::RunUntil([&] { return client.packets.size() >= 3 || client.Closed(); }));
    ASSERT_EQ(client.packets.size(), 3u);
    EXPECT_EQ(client.packets[0], small);
    EXPECT_EQ(client.packets[1], packed);
    EXPECT_EQ(client.heartbeatAnswers, 1);

    quote_server::ConnectionRecord record = server.record(0);
    // The login comes first, then the small request, the packed one and the heartbeat. Index 1 is
    // therefore the plain request examined below, and index 2 the 5000 equal bytes that must have
    // travelled as an envelope.
    ASSERT_EQ(record.messages.size(), 4u);
    EXPECT_TRUE(record.login.ok) << record.login.failure;
    EXPECT_TRUE(record.messages[2].wasEnvelope);
    const std::string& line = record.messages[1].requestLine;
    EXPECT_EQ(
        line.rfind("GET http://quote.example:" + std::to_string(server.port()) + "/pobrk.dll?", 0),
        0u);
    std::string head(record.messages[1].wire.begin(), record.messages[1].wire.end());
    // Basic credentials are user and password joined by a colon and encoded in Base64. The line
    // breaks on both sides make sure that a whole header line is matched, not part of another.
    EXPECT_NE(head.find("\r\nProxy-Authorization: Basic " + base::Base64Encode("tu:tp") + "\r\n"),
              std::string::npos);

    // The text form in external-host mode: no login, whole bodies back.
    o.proxy = Proxy(comm::ProxyType::kHttpGetText, server.port());
    o.externalHost = true;
    o.login = WireClient::Login::kNone;
    // This echo script must be in place before the text client connects. It answers every message
    // with its payload inside a frame until reading fails or runs out of time.
    server.SetScript([](quote_server::Connection& c) {
        quote_server::Message m;
        while (c.ReadMessage(&m, 2000)) c.SendFrame(m.payload);
    });
    WireClient text(o);
    ASSERT_TRUE(text.Start());
    ASSERT_TRUE(wire_test::RunUntil([&] { return text.Online() || text.Closed(); }));
    text.Send(B("code=600000&kind=1"));
    ASSERT_TRUE(wire_test::RunUntil([&] { return !text.packets.empty() || text.Closed(); }));
    ASSERT_EQ(text.packets.size(), 1u);
    // The text form hands over the HTTP body as it came, so the frame added by the script is still
    // around the echoed text. In the session above the client had removed it.
    EXPECT_EQ(text.packets[0], quote_server::Frame(B("code=600000&kind=1")));
}

// Dante speaks no 4A: the name form of type 0 goes through a SOCKS4A peer of our own.
TEST_F(Transport, Socks4ByNameThroughA4APeer) {
    // The peer's handler holds a reference to this vector, so it is declared first and thus
    // destroyed after the peer.
    std::vector<std::string> requests;
    wire_test::ScriptedProxy peer(server.port(), [&](int fd, int) {
        // The request has 8 fixed bytes, then the user and the name, each ended by a zero byte.
        // ReadUntil returns the terminator as well, so the joined pieces equal the bytes sent.
        std::string head = wire_test::ScriptedProxy::ReadUntil(fd, "", 8);
        std::string user = wire_test::ScriptedProxy::ReadUntil(fd, std::string(1, '\0'));
        std::string name = wire_test::ScriptedProxy::ReadUntil(fd, std::string(1, '\0'));
        requests.push_back(head + user + name);
        // In SOCKS4A an address of 0.0.0.x with x not zero announces that a host name follows the
        // user. The address occupies bytes 4 to 7, after version, command and port.
        bool ok = head.size() == 8 && head.compare(4, 4, std::string("\0\0\0\1", 4)) == 0 &&
                  name == std::string("localhost") + '\0';
        // SOCKS4 answers with 90 for granted and 91 for rejected. The value returned by the
        // handler must agree with it, since it decides whether the peer relays the connection.
        char reply[8] = {0, static_cast<char>(ok ? 90 : 91), 0, 0, 0, 0, 0, 0};
        ::send(fd, reply, sizeof reply, MSG_NOSIGNAL);
        return ok;
    });
    // Nothing needs to listen on 7002: the port appears only in the request, while the peer relays
    // to the port given to its constructor.
    WireClient::Options o = Direct(7002);
    o.server = "localhost";
    o.proxy = Proxy(comm::ProxyType::kSocks4, peer.port(), "someone");
    WireClient client(o);
    ASSERT_TRUE(client.Start());
    ASSERT_TRUE(wire_test::RunUntil([&] { return client.Online() || client.Closed(); }));
    EXPECT_TRUE(client.Online()) << client.refusal;
    // The session runs through the peer, so a drop at the server has to travel through it to the
    // client. The result of the wait is ignored; a timeout here does not fail the test.
    server.DropAll();
    wire_test::RunUntil([&] { return client.Closed(); });
    ASSERT_EQ(requests.size(), 1u);
    // Port 7002 is 0x1B5A, high byte first. The length is 8 fixed bytes + 8 for "someone" and its
    // zero + 10 for "localhost" and its zero = 26, and it must be given because the text contains
    // zeros.
    EXPECT_EQ(requests[0], std::string("\4\1\x1B\x5A\0\0\0\1someone\0localhost\0", 26));
}

// An HTTP proxy of our own that refuses the first CONNECT and grants one to port 443, relaying
// that connection to the quote server.
TEST_F(Transport, HttpProxyRetriesOn443) {
    std::vector<std::string> requests;
    // The index counts connections from 0. The first gets the 403 and returns false, so nothing is
    // relayed; the second gets the 200 and is joined to the quote server.
    wire_test::ScriptedProxy peer(server.port(), [&](int fd, int index) {
        requests.push_back(wire_test::ScriptedProxy::ReadUntil(fd, "\r\n\r\n"));
        std::string answer = index == 0 ? "HTTP/1.0 403 Forbidden\r\n\r\n"
                                        : "HTTP/1.0 200 Connection established\r\n\r\n";
        ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        return index > 0;
    });
    WireClient::Options o = Direct(7001);
    o.proxy = Proxy(comm::ProxyType::kHttpConnect, peer.port());
    WireClient client(o);
    ASSERT_TRUE(client.Start());
    // A refusal that will be retried must not show as Closed, or this wait could end before the
    // second attempt.
    ASSERT_TRUE(wire_test::RunUntil([&] { return client.Online() || client.Closed(); }));
    EXPECT_TRUE(client.Online()) << client.refusal;
    EXPECT_EQ(client.attempts, 2);
    server.DropAll();
    wire_test::RunUntil([&] { return client.Closed(); });
    ASSERT_EQ(requests.size(), 2u);
    // The port changes from 7001 to 443 in both the request line and the Host header, while the
    // host stays the same.
    EXPECT_EQ(requests[0].rfind("CONNECT 127.0.0.1:7001 HTTP/1.0\r\nHost: 127.0.0.1:7001\r\n", 0),
              0u);
    EXPECT_EQ(requests[1].rfind("CONNECT 127.0.0.1:443 HTTP/1.0\r\nHost: 127.0.0.1:443\r\n", 0),
              0u);
}
