/*
 * Checks how the run log stamps and appends lines, when it empties an oversized file, and how
 * error reports are worded before they go into it. The fixture works in a program folder of its
 * own and holds the clock at a fixed time, so expected contents can be written out byte for byte.
 * Time moves only where a test advances the clock. The report formatters are also tested as plain
 * functions, without folder or clock.
 */
#include "common/run_log.h"

#include <base/clock.h>
#include <base/file.h>
#include <gtest/gtest.h>
#include <testing/gbk_print.h>

#include <string>
#include <thread>
#include <vector>

#include "common/app_directory.h"
#include "temp_program_folder.h"

namespace {

// 2024-03-05 08:09:10 in Asia/Shanghai.
constexpr int64_t kWallMs = 1709597350LL * 1000;

class RunLogTest : public TempProgramFolderTest {
  protected:
    std::string LogPath() const { return win_ + "Setting\\runlog.dat"; }
    std::string ReadLog() const {
        std::string bytes;
        base::ReadWholeFile(LogPath(), &bytes);
        return bytes;
    }
    // The folder has to exist before the file can be created. Setting the length is enough,
    // because the size rule does not depend on the contents.
    void MakeLogOfSize(int64_t size) {
        ASSERT_TRUE(base::MakeFolder(win_ + "Setting\\"));
        base::File f;
        ASSERT_TRUE(f.Open(LogPath(), base::File::modeCreate | base::File::modeReadWrite));
        f.SetLength(size);
        f.Close();
    }
    base::TestClock clock_{kWallMs};
};

TEST_F(RunLogTest, AppendsStampedLinesWithTextAsItStands) {
    AppendRunLogLine("first 100% %s %d");
    // 61000 ms is one minute and one second, so the stamp goes from 08:09:10 to 08:10:11.
    clock_.Advance(61000);
    AppendRunLogLine("中文");
    EXPECT_GBK_EQ(ReadLog(),
                  "2024-03-05 08:09:10\tfirst 100% %s %d\r\n"
                  "2024-03-05 08:10:11\t中文\r\n");
    EXPECT_EQ(GetRunLogPath(), LogPath());
}

// The size is judged before the new line is added. A log of 10 * 1024 * 1024 = 10485760 bytes is
// kept and grows by the 23-byte line to 10485783, while one byte more empties it first.
TEST_F(RunLogTest, SizeRuleKeepsExactlyTenMegabytesAndEmptiesAnythingLarger) {
    const std::string line = "2024-03-05 08:09:10\tx\r\n";
    struct Case {
        int64_t size;
        int64_t expected;
    } cases[] = {
        {10485759, 10485759 + static_cast<int64_t>(line.size())},
        {10485760, 10485760 + static_cast<int64_t>(line.size())},
        {10485761, static_cast<int64_t>(line.size())},
        {20000000, static_cast<int64_t>(line.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        MakeLogOfSize(c.size);
        AppendRunLogLine("x");
        base::FileStatus st;
        ASSERT_TRUE(base::File::GetStatus(LogPath(), &st));
        EXPECT_EQ(static_cast<int64_t>(st.size), c.expected);
        if (c.expected == static_cast<int64_t>(line.size())) {
            EXPECT_EQ(ReadLog(), line);
        }
    }
}

TEST_F(RunLogTest, UnopenableLogLosesTheLineQuietly) {
    // A folder where the log file should be cannot be opened as a file.
    ASSERT_TRUE(base::MakePath(LogPath()));
    AppendRunLogLine("lost");
    EXPECT_TRUE(base::IsFolder(LogPath()));
}

TEST_F(RunLogTest, ConcurrentAppendsGiveWholeLines) {
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The number is captured by value because the loop changes t while threads run. Being one
        // digit, it keeps the lines equally long.
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) AppendRunLogLine("thread " + std::to_string(t));
        });
    }
    for (auto& th : threads) th.join();
    const std::string log = ReadLog();
    const std::string stamp = "2024-03-05 08:09:10\tthread ";
    size_t pos = 0;
    int count = 0;
    while (pos < log.size()) {
        size_t end = log.find("\r\n", pos);
        // Without this stop, a missing line end would make end + 2 wrap round to 1 and the loop
        // would read on from there.
        ASSERT_NE(end, std::string::npos);
        std::string one = log.substr(pos, end - pos);
        ASSERT_EQ(one.size(), stamp.size() + 1) << one;
        ASSERT_EQ(one.compare(0, stamp.size(), stamp), 0) << one;
        pos = end + 2;
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

// Directories are cut off after either kind of slash and a single ".\" is put in front, so the
// three spellings give one report.
TEST(ErrorReportTest, FormatsModuleFileLineAndDescription) {
    struct Case {
        const char* sourceFile;
        const char* expected;
    } cases[] = {
        {"/work/main/common/src/stock_manager.cpp",
         "模块：DAZodiv  文件：.\\stock_manager.cpp 行：42 \r\n\t\t\t描述：读港股静态文件头失败"},
        {".\\stock_manager.cpp",
         "模块：DAZodiv  文件：.\\stock_manager.cpp 行：42 \r\n\t\t\t描述：读港股静态文件头失败"},
        {"stock_manager.cpp",
         "模块：DAZodiv  文件：.\\stock_manager.cpp 行：42 \r\n\t\t\t描述：读港股静态文件头失败"},
    };
    for (const Case& c : cases) {
        EXPECT_GBK_EQ(FormatErrorReport("DAZodiv", c.sourceFile, 42, "读港股静态文件头失败"),
                      c.expected);
    }
}

TEST(ErrorReportTest, FileExceptionDescription) {
    base::FileError e;
    e.cause = base::kFileNotFound;
    e.osError = 2;
    e.fileName = "Setting\\a.dat";
    EXPECT_EQ(FileErrorText(e), "File:Setting\\a.dat, cause:2, Oserror:2");
}

// The report goes in as one text with a line break inside, so only its first line is stamped.
TEST_F(RunLogTest, ErrorReportSpansTwoLogLines) {
    AppendErrorReport("Pellum", __FILE__, 7, "MemoryException");
    EXPECT_GBK_EQ(ReadLog(),
                  "2024-03-05 08:09:10\t模块：Pellum  文件：.\\run_log_test.cpp 行：7 \r\n"
                  "\t\t\t描述：MemoryException\r\n");
}

}  // namespace
