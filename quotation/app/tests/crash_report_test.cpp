/*
 * Checks that a fatal signal, raised in a forked child, adds a dated line to the run log and still
 * ends the process by that signal.
 */
#include "app/crash_report.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <ctime>
#include <string>

#include "base/file.h"
#include "common/run_log.h"
#include "shell_fixture.h"

namespace {

using CrashReportTest = shelltest::ShellTest;

TEST_F(CrashReportTest, AFatalSignalLeavesALineInTheRunLogAndEndsTheProcessByThatSignal) {
    // Forked, so the child writes into this test's program folder.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The "fast" style forks without running the test binary again, so the child keeps the
    // fixture's folder; the flag is global and is put back below.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (int signal : {SIGSEGV, SIGABRT}) {
        EXPECT_EXIT(
            {
                quotation::InstallCrashReport();
                ::raise(signal);
            },
            ::testing::KilledBySignal(signal), "")
            << signal;
    }
    GTEST_FLAG_SET(death_test_style, style);
    std::string log;
    ASSERT_TRUE(base::ReadWholeFile(GetRunLogPath(), &log));
    const std::string segv = "\t程序异常终止 (信号 " + std::to_string(SIGSEGV) + ")\r\n";
    const std::string abrt = "\t程序异常终止 (信号 " + std::to_string(SIGABRT) + ")\r\n";
    // An assertion, since the last check uses this position.
    ASSERT_NE(log.find(segv), std::string::npos) << log;
    EXPECT_NE(log.find(abrt), std::string::npos) << log;
    // The line begins with the local date and time, as the log's other lines.
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%Y-%m-%d ", std::localtime(&now));
    EXPECT_EQ(log.rfind(today, 0), 0u) << log;
    // SIGSEGV is raised first, so its text follows the first line's 19-character time stamp and is
    // found at 19.
    EXPECT_EQ(log.find(segv), std::string("yyyy-mm-dd hh:mm:ss").size());
}

}  // namespace
