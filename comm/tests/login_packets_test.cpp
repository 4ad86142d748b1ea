/*
 * Checks the byte layout of the login packets, the reading of cookie replies and login settings,
 * and the masking of packets for the log. The layout tests compare fields at fixed offsets, so
 * moving a field by one byte fails them. The masking test builds its packets with the same
 * functions, passes them through MaskSecretsForLog and searches the result for the names and
 * passwords that went in. Helpers cut out or search raw bytes, because the packets contain zeros.
 */
#include "comm/login_packets.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/path.h"
#include "base/profile.h"
#include "comm/des_cipher.h"
#include "comm/frame_parser.h"
#include "comm/http_tunnel.h"

using comm::Bytes;

namespace {

std::string Text(const Bytes& b, size_t from, size_t n) {
    return std::string(b.begin() + from, b.begin() + from + n);
}

// An empty needle is found at the start of any non-empty packet, so an empty secret would fail the
// masking test instead of passing unnoticed.
bool Contains(const Bytes& hay, std::string_view needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

}  // namespace

TEST(LoginPackets, LoginRecordLayout) {
    std::string user64(64, 'u');
    LoginPacket p = MakeLoginRecord(0x0110, 0x1000 | 0x0008, user64, "abc123", "quimbersolt");
    ASSERT_EQ(p.bytes.size(), 148u);
    const Bytes& b = p.bytes;
    EXPECT_EQ(comm::GetU16(&b[0]), 0x0110);
    EXPECT_EQ(comm::GetU16(&b[2]), 0);
    EXPECT_EQ(comm::GetU32(&b[4]), 3u);
    EXPECT_EQ(comm::GetU16(&b[16]), 16);
    // Of the two flag bits passed in, only 0x0008 shows up in this field; 0x1000 does not.
    EXPECT_EQ(comm::GetU16(&b[18]), 0x0008);
    EXPECT_EQ(Text(b, 20, 64), user64);  // fills the field, no terminator
    // The token is 32 hexadecimal digits, that is 16 bytes or two DES blocks, for a six-character
    // password. The fixed value catches a change in the cipher, the key word handling or the
    // letter case.
    EXPECT_EQ(Text(b, 84, 32), "B042742B59F2C921BFF949D3D5A2EA54");
    // The token ends at 84 + 32 = 116; the remaining 32 bytes of the record stay zero.
    EXPECT_TRUE(std::all_of(b.begin() + 116, b.end(), [](uint8_t c) { return c == 0; }));

    // Without 0x1000, and with type 0x0102, the 0x0008 passed in does not reach the field at 18.
    LoginPacket plain = MakeLoginRecord(0x0102, 0x0008, "张三", "abc123", "quimbersolt");
    EXPECT_EQ(comm::GetU16(&plain.bytes[18]), 0);
    // Two bytes for each of the two characters and the terminator make the five compared.
    EXPECT_EQ(Text(plain.bytes, 20, 5), std::string("张三") + '\0');
}

TEST(LoginPackets, ShortQueryAndCookiePackets) {
    LoginPacket s = MakeShortLoginRecord("user", "0123456789abcdefXX");
    ASSERT_EQ(s.bytes.size(), 48u);
    EXPECT_EQ(comm::GetU16(&s.bytes[0]), 0x0A00);
    EXPECT_EQ(Text(s.bytes, 16, 5), std::string("user") + '\0');
    // The password stands in clear and is cut to 16 characters; the "XX" is lost.
    EXPECT_EQ(Text(s.bytes, 32, 16), "0123456789abcdef");

    LoginPacket q = MakeQueryLoginPacket(std::string(24, 'S'), std::string(32, 'F'));
    ASSERT_EQ(q.bytes.size(), 6u + 111u);
    EXPECT_EQ(comm::GetU16(&q.bytes[0]), 1974);
    EXPECT_EQ(comm::GetU32(&q.bytes[2]), 111u);
    // The length at 2 counts the text without the 6 bytes before it. The 24 serial characters are
    // followed by 8 spaces, 32 in all.
    EXPECT_EQ(Text(q.bytes, 6, 111), "ball=5&w=0&ww=0&srv=1001&lg=TRUE&SN=" + std::string(24, 'S') +
                                         "        &User=1&PW=" + std::string(32, 'F'));

    // The zero inside the cookie shows that its size is used, not a terminator.
    const uint8_t cookie[10] = {'c', 'o', 'o', 'k', 'i', 'e', 0, 1, 2, 3};
    LoginPacket c = MakeCookieLoginPacket(cookie, sizeof cookie);
    ASSERT_EQ(c.bytes.size(), 73u);
    EXPECT_EQ(comm::GetU16(&c.bytes[0]), 7611);
    // The length leaves out the first 8 bytes: 73 - 8 = 65.
    EXPECT_EQ(comm::GetU32(&c.bytes[4]), 65u);
    EXPECT_EQ(comm::GetU16(&c.bytes[8]), 64001);
    EXPECT_EQ(Text(c.bytes, 32, 23), "dobuavi=94060\n[cookie]{");
    // The text of 23 bytes from 32 ends at 55. There the cookie's size stands as four binary
    // bytes, then "}" at 59 and the cookie itself from 60.
    EXPECT_EQ(comm::GetU32(&c.bytes[55]), 10u);
    EXPECT_EQ(c.bytes[59], '}');
    EXPECT_EQ(0, memcmp(&c.bytes[60], cookie, 10));
    // Without a cookie there is no packet at all, rather than one with an empty value.
    EXPECT_TRUE(MakeCookieLoginPacket(cookie, 0).bytes.empty());
}

TEST(LoginPackets, CookieReplies) {
    struct Case {
        const char* what;
        std::string text;
        bool login;
    };
    // In the bracket form a 4-byte length, low byte first, gives the size of the value after "}".
    // The length is built with an explicit size of 4 because its zeros would end a plain literal.
    std::string bracketZero = std::string("[errno]{") + std::string("\x01\x00\x00\x00", 4) + "}0";
    // The length claims 9 bytes but only one follows.
    std::string bracketCut = std::string("[errno]{") + std::string("\x09\x00\x00\x00", 4) + "}0";
    const Case cases[] = {
        {"errno=0", "errno=0\n", true},
        {"errno=5", "errno=5\n", false},
        {"bracket form", bracketZero, true},
        {"first value counts", "a=1\nerrno=0\nerrno=3\n", true},
        {"no errno", "a=1\n", false},
        {"empty value", "errno=\n", false},
        {"no line feed", "errno=0", false},
        {"bracket length beyond the text", bracketCut, false},
        {"bad entry ends the parse", "junk\nerrno=0\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CookieReply reply =
            ParseCookieReply(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size());
        EXPECT_EQ(CookieReplyAllowsLogin(reply), c.login);
    }
    // The length 2 takes exactly "v2", so "x=y" begins right after it without a line feed. Values
    // of a repeated name are kept in order.
    std::string both = "k=v1\n[k]{" + std::string("\x02\x00\x00\x00", 4) + "}v2x=y\n";
    CookieReply reply =
        ParseCookieReply(reinterpret_cast<const uint8_t*>(both.data()), both.size());
    EXPECT_EQ(reply.values["k"], (std::vector<std::string>{"v1", "v2"}));
    EXPECT_EQ(reply.values["x"], (std::vector<std::string>{"y"}));
}

TEST(LoginPackets, SettingsComeFromTheProfile) {
    std::string dir = testing::TempDir() + "login_settings/";
    base::MakeFolder(dir);
    std::string path = dir + "Communication.ini";
    // A file left by an earlier run would hide the defaults.
    std::remove(path.c_str());
    LoginSettings defaults = ReadLoginSettings(path);
    EXPECT_EQ(defaults.keyWord, "quimbersolt");
    EXPECT_TRUE(defaults.querySerial.empty());
    EXPECT_TRUE(defaults.queryPassword.empty());
    base::ProfileFile file(path);
    ASSERT_TRUE(file.WriteString(kLoginSettingsSection, kLoginKeyWordKey, "otherword"));
    ASSERT_TRUE(file.WriteString(kLoginSettingsSection, kQuerySerialKey, "SERIAL"));
    // The file has changed since the first call, so the settings must be read afresh.
    LoginSettings read = ReadLoginSettings(path);
    EXPECT_EQ(read.keyWord, "otherword");
    EXPECT_EQ(read.querySerial, "SERIAL");
}

TEST(LoginPackets, LogCopiesHideSecrets) {
    LoginPacket login = MakeLoginRecord(0x0102, 0, "someuser", "abc123", "quimbersolt");
    std::string token = DesEncryptString("abc123", "quimbersolt");
    Bytes framed = comm::BuildFrame(login.bytes.data(), login.bytes.size());
    const uint8_t cookie[] = "COOKIEVALUE";
    ProxyParam proxy;
    proxy.type = comm::ProxyType::kHttpGet;
    proxy.host = "proxy";
    proxy.port = 8080;
    proxy.user = "puser";
    proxy.password = "ppass";
    std::string tunnel;
    // The proxy is passed by pointer, and its credentials, not set above, are used as a secret in
    // the table below; the request has to be built first.
    ASSERT_TRUE(BuildTunnelRequest(&tunnel, "server", 7000, login.bytes.data(), login.bytes.size(),
                                   &proxy));
    // Inside the tunnel request the login record travels in encoded form, so this form is what
    // must not appear in the log.
    std::string letters = EncodeTunnelPayload(login.bytes.data(), login.bytes.size());
    // Version 1, then the user name and the password, each after its length byte.
    Bytes socks5Auth = {1, 5, 'p', 'u', 's', 'e', 'r', 5, 'p', 'p', 'a', 's', 's'};

    struct Case {
        const char* what;
        Bytes packet;
        std::vector<std::string> secrets;
        std::vector<std::string> kept;
    };
    std::vector<Case> cases = {
        {"login record", login.bytes, {"someuser", token}, {}},
        {"framed login record", framed, {"someuser", token}, {"2010"}},
        {"short login",
         MakeShortLoginRecord("someuser", "clearpw").bytes,
         {"someuser", "clearpw"},
         {}},
        {"query login",
         MakeQueryLoginPacket("SERIALSERIAL", "ABCDEF0123").bytes,
         {"SERIALSERIAL", "ABCDEF0123"},
         {}},
        {"cookie packet",
         MakeCookieLoginPacket(cookie, sizeof cookie - 1).bytes,
         {"COOKIEVALUE"},
         {}},
        {"tunnel login",
         comm::ToBytes(tunnel),
         {letters, proxy.credentials},
         {"GET http://server:7000/pobrk.dll?", "Basic "}},
        {"socks5 user and password", socks5Auth, {"puser", "ppass"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes masked = MaskSecretsForLog(c.packet.data(), c.packet.size());
        // Masking overwrites bytes without removing them, so lengths and offsets in the log still
        // match the packet sent.
        EXPECT_EQ(masked.size(), c.packet.size());
        for (const auto& s : c.secrets) EXPECT_FALSE(Contains(masked, s)) << s;
        for (const auto& s : c.kept) EXPECT_TRUE(Contains(masked, s)) << s;
    }
    // Ordinary packets are logged as they are.
    Bytes request(200, 'r');
    comm::PutU16(request.data(), 0x0201);
    EXPECT_EQ(MaskSecretsForLog(request.data(), request.size()), request);
}
