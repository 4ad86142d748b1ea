/*
 * Checks the errno translation, the parsing and formatting of IPv4 addresses, and name lookup.
 * Addresses travel as a uint32_t in network order through an out parameter, and the failure cases
 * start it at a known value to show that it is left alone.
 */
#include "net/address.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "net/socket_error.h"

namespace net {
namespace {

TEST(SocketErrorTest, ErrnoBecomesTheWinsockNumber) {
    // Literal numbers rather than the constants, so a wrong constant fails here as well.
    const struct {
        int err;
        int wsa;
    } rows[] = {
        {0, 0},
        {EINTR, 10004},
        {EACCES, 10013},
        {EINVAL, 10022},
        {EMFILE, 10024},
        {EAGAIN, 10035},
        {EWOULDBLOCK, 10035},
        {EINPROGRESS, 10036},
        {ENOTSOCK, 10038},
        {EADDRINUSE, 10048},
        {EADDRNOTAVAIL, 10049},
        {ENETDOWN, 10050},
        {ENETUNREACH, 10051},
        {ECONNABORTED, 10053},
        {ECONNRESET, 10054},
        {EPIPE, 10054},
        {ENOBUFS, 10055},
        {ENOTCONN, 10057},
        {ESHUTDOWN, 10058},
        {ETIMEDOUT, 10060},
        {ECONNREFUSED, 10061},
        {EHOSTUNREACH, 10065},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SocketErrorFromErrno(row.err), row.wsa) << "errno " << row.err;
    }
}

TEST(AddressTest, DottedQuadsParseStrictlyInNetworkOrder) {
    uint32_t a = 0;
    ASSERT_TRUE(ParseIpv4("192.168.1.20", &a));
    unsigned char bytes[4];
    // Looking at the bytes in memory makes the check independent of the host's byte order.
    std::memcpy(bytes, &a, 4);
    EXPECT_EQ(bytes[0], 192);
    EXPECT_EQ(bytes[1], 168);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3], 20);
    EXPECT_EQ(FormatIpv4(a), "192.168.1.20");

    ASSERT_TRUE(ParseIpv4("0.0.0.0", &a));
    EXPECT_EQ(FormatIpv4(a), "0.0.0.0");
    ASSERT_TRUE(ParseIpv4("255.255.255.255", &a));
    // All ones read the same in either byte order, so comparing the integer is enough.
    EXPECT_EQ(a, 0xFFFFFFFFu);

    const char* bad[] = {"",        "1.2.3",  "1.2.3.4.5", "256.1.1.1",  "1.2.3.4 ",  " 1.2.3.4",
                         "a.b.c.d", "1..2.3", "-1.2.3.4",  "0x7f.0.0.1", "localhost", "1.2.3.4x"};
    for (const char* text : bad) {
        uint32_t untouched = 0x12345678;
        EXPECT_FALSE(ParseIpv4(text, &untouched)) << text;
        EXPECT_EQ(untouched, 0x12345678u) << text;
    }
    // Seven characters and a NUL make the length 8; a parser that stops at the NUL would wrongly
    // accept it.
    EXPECT_FALSE(ParseIpv4(std::string_view("1.2.3.4\0", 8), &a));
}

TEST(AddressTest, ResolvesNamesAndDottedQuads) {
    uint32_t a = 0;
    EXPECT_EQ(ResolveIpv4("localhost", &a), 0);
    EXPECT_EQ(FormatIpv4(a), "127.0.0.1");
    EXPECT_EQ(ResolveIpv4("10.1.2.3", &a), 0);
    EXPECT_EQ(FormatIpv4(a), "10.1.2.3");
    EXPECT_EQ(LastSocketError(), 0);
}

TEST(AddressTest, AnUnknownHostIsAFailureNeverAnAddress) {
    for (const char* host : {"no-such-host.invalid", "", "bad host name"}) {
        uint32_t a = 0x01020304;
        EXPECT_EQ(ResolveIpv4(host, &a), kWsaHostNotFound) << host;
        EXPECT_EQ(a, 0x01020304u) << host;
        // The literal pins the value behind kWsaHostNotFound.
        EXPECT_EQ(LastSocketError(), 11001);
    }
}

}  // namespace
}  // namespace net
