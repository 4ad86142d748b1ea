/*
 * Runs the log writer against a real temporary folder and reads back the bytes it wrote. A test
 * configures a log with a Windows path, queues lines before or after Start, and waits for the
 * writer or ends it before opening the file, because writing happens apart from the caller. A test
 * clock sets the day where file names or ages are compared. The checks cover stamps, access
 * rights, order at the end, masking, line length and the removal of old files.
 */
#include "trading/log_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/clock.h"
#include "base/path.h"
#include "session_test_support.h"
#include "testing/gbk_print.h"

namespace trading {
namespace {

class LogWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep parallel runs and other tests out of this folder.
        root_ = ::testing::TempDir() + "trading-log-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        session_test::Run("rm -rf '" + root_ + "'");
        session_test::Run("mkdir -p '" + root_ + "'");
        // This folder is not created here: Configure has to make it, except where a test does so
        // first.
        folder_ = root_ + "log/10000001/";
    }
    void TearDown() override { session_test::Run("rm -rf '" + root_ + "'"); }
    // The trailing slash is cut before the conversion and a backslash added after it, so the path
    // ends in exactly one separator.
    std::string WinFolder() const {
        return base::WinPath(folder_.substr(0, folder_.size() - 1)) + "\\";
    }
    static int64_t Ms(int y, int mo, int d, int h, int mi, int s) {
        return *base::MakeLocalTime(y, mo, d, h, mi, s) * 1000;
    }

    std::string root_;
    std::string folder_;
};

TEST_F(LogWriterTest, LinesAreStampedAndGoToTheFileOfTheDayTheyAreWritten) {
    base::TestClock clock(Ms(2024, 1, 2, 23, 59, 59));
    CLogBaseEx log;
    log.Configure(WinFolder(), 1, "", 0);  // makes the parent "log" and the folder
    struct stat st;
    ASSERT_EQ(::stat(folder_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    log.WriteTitled("8001", "x");
    // The source name and the numbers before the format do not show in the expected line, only the
    // formatted text.
    log.Log("file.cpp", 12, 3, 0, "%s=%d", "count", 5);
    log.Start();
    // The lines of the first day must be in the file before the clock moves on, or they would go
    // to the next day's file.
    ASSERT_TRUE(log.WaitUntilWritten(5000));
    // Queued before midnight, written after: the next day's file and time.
    CLogBaseEx late;
    late.Configure(WinFolder(), 1, "", 0);
    late.Write("queued at 23:59:59");
    clock.SetWallMs(Ms(2024, 1, 3, 0, 0, 1));
    late.Start();
    ASSERT_TRUE(late.WaitUntilWritten(5000));

    std::string day1 = session_test::ReadFileBytes(folder_ + "20240102.log");
    EXPECT_EQ(day1, "2024-01-02 23:59:59 8001 x\r\n2024-01-02 23:59:59 count=5\r\n");
    std::string day2 = session_test::ReadFileBytes(folder_ + "20240103.log");
    EXPECT_EQ(day2, "2024-01-03 00:00:01 queued at 23:59:59\r\n");
    ASSERT_EQ(::stat((folder_ + "20240103.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The end of the process stops the writer while others still log: nothing is lost, in order.
TEST_F(LogWriterTest, LinesAfterTheWriterEndedAreWrittenAtOnce) {
    CLogBaseEx log;
    log.Configure(WinFolder(), 1, "", 0);
    log.Start();
    for (int i = 0; i < 200; ++i) log.Write("queued " + std::to_string(i));
    // No wait follows, so EndThread must have flushed the queue, and the next Write must reach the
    // file before it returns.
    log.EndThread();
    log.Write("after the end");
    std::string native;
    ASSERT_TRUE(base::NativePath(log.CurrentFilePath(), &native));
    const std::string text = session_test::ReadFileBytes(native);
    size_t at = 0;
    for (int i = 0; i < 200; ++i) {
        // Searching on from the last hit makes a lost or misplaced line fail. The line end keeps
        // "queued 1" from matching "queued 10".
        at = text.find(" queued " + std::to_string(i) + "\r\n", at);
        ASSERT_NE(at, std::string::npos) << i;
    }
    EXPECT_NE(text.find(" after the end\r\n", at), std::string::npos);
}

TEST_F(LogWriterTest, SecretsAreMaskedAndLongLogLinesCut) {
    CLogBaseEx log;
    log.Configure(WinFolder(), 1, "", 0);
    log.Start();
    log.Write("8006 user_id=1#user_pwd=e10adc3949ba59ab#session_key=K#rsp=ok");
    // The mask stops at a space or comma as well as at '#', and its six stars do not depend on the
    // length of the value.
    log.Write("密码 fund_pwd=12 ,session_id=S1");
    std::string big(5000, 'a');
    log.Log("f", 1, 0, 0, "%s", big.c_str());
    ASSERT_TRUE(log.WaitUntilWritten(5000));
    std::string native;
    ASSERT_TRUE(base::NativePath(log.CurrentFilePath(), &native));
    std::string text = session_test::ReadFileBytes(native);
    EXPECT_NE(text.find("8006 user_id=1#user_pwd=******#session_key=******#rsp=ok\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("密码 fund_pwd=****** ,session_id=******\r\n"), std::string::npos)
        << testing_support::Readable(text);
    EXPECT_EQ(text.find("e10adc"), std::string::npos);
    // Of the 5000 characters exactly 4094 remain; the next check rules out a longer run.
    EXPECT_NE(text.find(" " + std::string(4094, 'a') + "\r\n"), std::string::npos);
    EXPECT_EQ(text.find(std::string(4095, 'a')), std::string::npos);
}

TEST_F(LogWriterTest, StartPurgesFilesOlderThanTheDaysToKeep) {
    session_test::Run("mkdir -p '" + folder_ + "old'");
    // Only names that start with a real date can age. The others have no date, seven digits, a
    // year before 1900, a day that does not exist, or a date still to come.
    for (const char* name : {"20240101.log", "20240102.log", "old/20231201.txt", "notes.txt",
                             "2024010.log", "18991231.log", "20240231.log", "20250101.log"}) {
        session_test::WriteFileBytes(folder_ + name, "x");
    }
    session_test::WriteFileBytes(root_ + "legacy_log.txt", "old");
    // 31 days and some hours after 2024-01-01, 30 and some after 2024-01-02.
    base::TestClock clock(Ms(2024, 2, 1, 10, 0, 0));
    CMyLogEx log;
    // Age counts in whole days: at 31 days a file goes, at 30 days and some hours it stays.
    log.Configure(WinFolder(), 1, "", 30);
    log.SetOldLogFile(base::WinPath(root_ + "legacy_log.txt"));
    log.Start();
    // The checks below rely on the purge being done by the time this line is written.
    log.Write("go");
    ASSERT_TRUE(log.WaitUntilWritten(5000));
    auto exists = [&](const std::string& name) {
        return ::access((folder_ + name).c_str(), F_OK) == 0;
    };
    EXPECT_FALSE(exists("20240101.log"));
    EXPECT_TRUE(exists("20240102.log"));
    EXPECT_FALSE(exists("old/20231201.txt"));  // sub-folders too
    for (const char* kept :
         {"notes.txt", "2024010.log", "18991231.log", "20240231.log", "20250101.log"}) {
        EXPECT_TRUE(exists(kept)) << kept;
    }
    EXPECT_NE(::access((root_ + "legacy_log.txt").c_str(), F_OK), 0);
}

}  // namespace
}  // namespace trading
