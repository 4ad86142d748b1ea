// The client's small shared functions, and the HTTPS download against a local server with a
// certificate of its own (which the download must refuse).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "base/file.h"
#include "base/path.h"
#include "shell_ui_fixture.h"
#include "trading/shell/trading_utilities.h"

using namespace trading::shell;

// Fixed tables and number formats, checked mostly at the values where a simpler version would
// differ.
TEST(TradingUtilities, CodeMappingsAndNumbers) {
    EXPECT_EQ(OffsetFlagKind("2"), 6);
    EXPECT_EQ(OffsetFlagKind("3"), 4);
    // A flag outside the table gives 0, so callers can tell it from a known one.
    EXPECT_EQ(OffsetFlagKind("9"), 0);
    EXPECT_EQ(BuySellIndex("b"), 1);
    EXPECT_EQ(BuySellIndex("s"), 2);
    // The letters are case sensitive: a capital B is unknown and gives 0.
    EXPECT_EQ(BuySellIndex("B"), 0);
    // Halves go up, not away from zero: -1.5 becomes -1 while 1.5 becomes 2.
    EXPECT_EQ(RoundDiv10(-15), -1);
    EXPECT_EQ(RoundDiv10(15), 2);
    EXPECT_EQ(RoundDiv10(20000000005LL), 2000000001);  // computed in 64 bits
    EXPECT_TRUE(IsMarketOrderInstr("4"));
    EXPECT_FALSE(IsMarketOrderInstr("2"));
    EXPECT_EQ(FormatMoney("1234567.891"), "1,234,567.89");
    // The zero before the point is kept, and the decimals are filled up to two.
    EXPECT_EQ(FormatMoney("-0.5"), "-0.50");
    EXPECT_EQ(FormatMoney("999"), "999.00");
    EXPECT_EQ(FormatAmount(12345.678), "12,345.68");
}

TEST(TradingUtilities, FileNamesAndDates) {
    EXPECT_EQ(TextBeforeDot(".log"), "");
    // Without a dot the result is empty, not the whole name, so a caller cannot use it to strip an
    // optional extension.
    EXPECT_EQ(TextBeforeDot("noext"), "");
    EXPECT_EQ(BaseNameOfPath("C:\\Korvane\\log\\A001\\20261225.log"), "20261225");
    // The same holds for a path without a folder: the result is empty and not the name itself.
    EXPECT_EQ(FileNameOfPath("nofolder.txt"), "");
    // Month 13 is refused, so the digits are checked by range as well as by count.
    EXPECT_FALSE(IsDateText("20261325"));
    EXPECT_TRUE(IsDateText("20260231"));  // no calendar check
    EXPECT_FALSE(IsDateText("2026123"));
}

TEST(TradingUtilities, AddressesAndUrls) {
    // Each group may be at most 255.
    EXPECT_FALSE(IsIPv4Text("10.0.256.1"));
    // Five groups pass, so this check alone does not prove that a text is a usable address.
    EXPECT_TRUE(IsIPv4Text("1.2.3.4.5"));
    EXPECT_FALSE(IsIPv4Text("1..3.4"));
    std::string ip;
    EXPECT_TRUE(ExtractIPv4("HTTP/1.1 200 OK\r\n\r\n您的IP是：[203.0.113.7] 来自上海", ip));
    EXPECT_EQ(ip, "203.0.113.7");
    // An address at the very start has nothing before its digits: not found, and said so.
    EXPECT_FALSE(ExtractIPv4("203.0.113.7", ip));
    EXPECT_FALSE(ExtractIPv4("no address here.", ip));
    UrlParts u;
    ASSERT_TRUE(ParseUrl("http://ip.example.com:8080/where/am/i?x=1 extra", false, u));
    EXPECT_EQ(u.host, "ip.example.com");
    EXPECT_EQ(u.port, 8080);
    // The path keeps its query and ends at the first space, so the trailing word is dropped.
    EXPECT_EQ(u.path, "/where/am/i?x=1");
    ASSERT_TRUE(ParseUrl("http://ip.example.com/ip", false, u));
    EXPECT_EQ(u.port, 80);  // plain HTTP without a port
    ASSERT_TRUE(ParseUrl("https://tips.example.com/tips.txt", true, u));
    EXPECT_EQ(u.port, 443);
    EXPECT_FALSE(ParseUrl("ftp://x/y", true, u));
}

class TradingUtilitiesFiles : public shelltest::ShellUiTest {};

TEST_F(TradingUtilitiesFiles, ReadTextAndListFiles) {
    const std::string file = dir_ + "Tips.txt";
    ASSERT_TRUE(base::AtomicReplaceFile(file, "第一行\n第二行"));
    // Every line comes back ended by \r\n, including the last, which had no line end in the file.
    EXPECT_EQ(ReadTextFile(file), "第一行\r\n第二行\r\n");
    // A missing file reads as empty text, so callers that care about the difference need
    // FileExists.
    EXPECT_EQ(ReadTextFile(dir_ + "missing.txt"), "");
    EXPECT_TRUE(FileExists(file));
    ASSERT_TRUE(base::MakePath(dir_ + "log\\A001\\old"));
    ASSERT_TRUE(base::AtomicReplaceFile(dir_ + "log\\A001\\20261224.log", "x"));
    ASSERT_TRUE(base::AtomicReplaceFile(dir_ + "log\\A001\\old\\20261101.log", "y"));
    std::vector<std::string> files;
    ListFilesRecursive(files, dir_ + "log");
    // The subfolder is searched but not listed itself, and the files of a folder come before those
    // of its subfolder.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(BaseNameOfPath(files[0]), "20261224");
    EXPECT_EQ(BaseNameOfPath(files[1]), "20261101");
}

TEST_F(TradingUtilitiesFiles, DownloadRefusesAServerItCannotVerify) {
    // A TLS server with a self-signed certificate on loopback: the download must fail and leave
    // no file behind.
    const std::string key = native_ + "/key.pem", cert = native_ + "/cert.pem";
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 "
                             "-keyout " + key + " -out " + cert + " >/dev/null 2>&1";
    // The test needs the openssl program to make its certificate, so it is skipped where that is
    // absent.
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no openssl command";
    // The port comes from the process number so that test runs side by side seldom meet: process
    // 54321 gets 20000 + 14321 = 34321.
    const int port = 20000 + (getpid() % 20000);
    // The server runs in the background and is stopped after 10 seconds, so nothing has to shut it
    // down when the test ends.
    const std::string serve = "timeout 10 openssl s_server -quiet -accept " + std::to_string(port) +
                              " -cert " + cert + " -key " + key + " -www >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(serve.c_str()), 0);
    // The shell returns as soon as the server is started, so it gets a little time here to begin
    // listening.
    ui::test::PumpUntilIdle(800);
    const std::string target = dir_ + "tips_download.txt";
    EXPECT_FALSE(DownloadToFile("https://127.0.0.1:" + std::to_string(port) + "/", target));
    EXPECT_FALSE(FileExists(target));
}
