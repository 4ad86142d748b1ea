// Pieces of the updater called directly: the log size rule, names from the settings, the
// program folder cut.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/path.h"
#include "renvale_app.h"

namespace renvale {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RenvaleLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = ::testing::TempDir() + "renvale-log-XXXXXX";
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        InitProgramDirectory(base::WinPath(dir_) + "\\Renvale");
        log_ = dir_ + "/log.txt";
    }
    void TearDown() override { fs::remove_all(dir_); }

    void MakeLog(size_t size) {
        std::ofstream out(log_, std::ios::binary);
        std::string block(size, 'x');
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }

    std::string dir_;
    std::string log_;
};

// Local time, zero-padded, a tab, the message and CRLF; a second line goes after the first.
TEST_F(RenvaleLogTest, LineFormatAndAppend) {
    if (std::string_view(getenv("TZ") ? getenv("TZ") : "") != "Asia/Shanghai")
        GTEST_SKIP() << "needs TZ=Asia/Shanghai";
    base::TestClock clock(1709600822000);  // 2024-03-05 09:07:02 in Shanghai
    CRenvaleApp app;
    app.WriteLog("Renvale启动");
    clock.Advance(1000);
    app.WriteLog("FileExist=0");
    EXPECT_EQ(ReadAll(log_),
              "2024-03-05 09:07:02\tRenvale启动\r\n2024-03-05 09:07:03\tFileExist=0\r\n");
}

// A log of exactly 10 MB is kept and appended to; one byte more and it is emptied first.
TEST_F(RenvaleLogTest, EmptiedOnlyPastTenMegabytes) {
    const size_t kLimit = 10485760;
    for (size_t size : {kLimit, kLimit + 1}) {
        SCOPED_TRACE(size);
        MakeLog(size);
        CRenvaleApp app;
        app.WriteLog("Renvale启动");
        std::string log = ReadAll(log_);
        const size_t lineLength = std::string("2024-01-01 00:00:00\tRenvale启动\r\n").size();
        if (size == kLimit) {
            ASSERT_EQ(log.size(), kLimit + lineLength);
            EXPECT_EQ(log.find_first_not_of('x'), kLimit);
        } else {
            EXPECT_EQ(log.size(), lineLength);
        }
        EXPECT_TRUE(log.ends_with("\tRenvale启动\r\n"));
    }
}

TEST_F(RenvaleLogTest, UnopenableLogIsDroppedQuietly) {
    fs::create_directory(log_);  // a folder where the file should be
    CRenvaleApp app;
    app.WriteLog("Renvale启动");
    EXPECT_TRUE(fs::is_directory(log_));
}

TEST(RenvaleNames, ProgramDirectoryIsCutAfterLastBackslash) {
    struct Case {
        std::string module;
        std::string folder;
    };
    const Case cases[] = {
        {"\\opt\\suite\\Renvale", "\\opt\\suite\\"},
        {"Renvale", ""},
        // 0x5C as the trail byte of a double-byte character is no backslash.
        {"\\opt\\\x95\x5CRenvale", "\\opt\\"},
    };
    for (const Case& c : cases) {
        InitProgramDirectory(c.module);
        EXPECT_EQ(ProgramDirectory(), c.folder) << c.module;
    }
}

TEST(RenvaleNames, PlainFileNames) {
    struct Case {
        const char* name;
        bool plain;
    };
    const Case cases[] = {
        {"Update.exe", true},
        {"升级程序", true},
        {"\x95\x5C.exe", true},
        {"..update", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../Ostrel", false},
        {"..\\Ostrel", false},
        {"/usr/bin/Ostrel", false},
        {"\\usr\\Ostrel", false},
        {"sub/Ostrel", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
}

}  // namespace
}  // namespace renvale
