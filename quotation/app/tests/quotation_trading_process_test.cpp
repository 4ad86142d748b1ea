// "交易委托" from a Quotation set up as `scripts/run.sh quotation` sets it up: the program folder
// holds the trading client beside the quotation client, the test trading server runs with the
// exchange simulator, and F12 in the main frame starts the trading client docked; its scripted
// session logs in, tells the frame its window, and leaves again.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(QuotationTradingProcessTest, F12StartsTheTradingClientOfTheRunSetup) {
    const std::string quotation = QUOTATION_PATH;
    // The probe build of the program sits in the build's tests/ folder.
    const std::string build = quotation.substr(0, quotation.rfind("/tests/"));
    const std::string root = ::testing::TempDir() + "quotation-trade-" + std::to_string(::getpid());
    const std::string folder = root + "/quotation";
    const std::string report = root + "/trade.txt";
    ASSERT_EQ(Shell("rm -rf '" + root + "' && mkdir -p '" + folder + "'"), 0);
    // The trading program the folder names, in its folder: the run setup's link to Korvane,
    // started by a wrapper that runs its scripted session with the arguments Quotation passes
    // (the start mode and the frame). No process name is given, so that no other copy of
    // Korvane on this machine is ended at the start.
    std::ofstream(folder + "/korvane-scripted.sh")
        << "#!/bin/sh\nexec \"$(dirname \"$0\")/Korvane\" --test-script C001 demo123 '' \"$@\"\n";
    ASSERT_EQ(Shell("chmod +x '" + folder + "/korvane-scripted.sh'"), 0);
    std::ofstream(folder + "/iconfig.ini") << "[ICONFIG]\r\nORDER=korvane-scripted.sh\r\n";

    const std::string command = "SUITE_BUILD_DIR='" + build + "' SUITE_RUN_ROOT='" + root +
                                "' SUITE_QUOTATION_PROGRAM='" + quotation +
                                "' timeout 150 '" SUITE_SOURCE_DIR "/scripts/run.sh' quotation -- "
                                "--test-trade '" + report + "' 2>/dev/null";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) output += buf;
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;

    // The trading client came up in the folder of the run setup, logged in to the test trading
    // server and reported its window; the frame kept it (without an X display beside itself)
    // until the client left.
    const std::string lines = ReadText(report);
    EXPECT_NE(lines.find("pressed F12\ntrading-window logged-in docked "), std::string::npos)
        << lines << output;
    EXPECT_NE(lines.find("trading-window left\ndone\n"), std::string::npos) << lines << output;
    EXPECT_NE(output.find("test trading server on 127.0.0.1:"), std::string::npos) << output;
    EXPECT_FALSE(ReadText(report + ".png").empty());
    // The run setup's own choice of program, had the folder none.
    EXPECT_TRUE(ReadText(folder + "/Korvane").size() > 0) << "the link to the built Korvane";
    Shell("cp '" + report + ".png' '" SHELL_PICTURE_DIR "/trade_from_quotation.png'");
    Shell("rm -rf '" + root + "'");
}

}  // namespace
