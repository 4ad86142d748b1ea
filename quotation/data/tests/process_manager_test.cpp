/*
 * Checks process listing, lookup by program path and forced ending against the live process table
 * of a Linux system. Each test makes its own manager, and InitPSAPI has to come before the other
 * calls, which refuse until then and again after FreePSAPI. The fixture copies a small system
 * program into a temporary folder, so that a child started from it has a path of its own and can
 * be found and ended without touching another process.
 */
#include "qdata/process_manager.h"

#include <base/path.h>
#include <base/process.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using qdata::ProcessEntry;
using qdata::ProcessManager;

TEST(ProcessManagerTest, NothingWorksBeforeInit) {
    ProcessManager pm;
    // The 7 is a marker: a refused call must leave the caller's count as it was.
    uint32_t count = 7;
    EXPECT_FALSE(pm.GetProcessList(nullptr, 0, &count));
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(pm.FindProcess("/bin/sh"), 0u);
    ASSERT_TRUE(pm.InitPSAPI());
    pm.FreePSAPI();
    EXPECT_FALSE(pm.GetProcessList(nullptr, 0, &count));
}

TEST(ProcessManagerTest, CountingCallAndCappedList) {
    ProcessManager pm;
    ASSERT_TRUE(pm.InitPSAPI());
    uint32_t number = 0;
    ASSERT_TRUE(pm.GetProcessList(nullptr, 0, &number));
    ASSERT_GT(number, 0u);
    EXPECT_FALSE(pm.GetProcessList(nullptr, 4, &number));  // no array but a capacity

    // A list never exceeds the capacity it is given, even when processes started since.
    std::vector<ProcessEntry> two(2);
    uint32_t filled = 99;
    ASSERT_TRUE(pm.GetProcessList(two.data(), 2, &filled));
    EXPECT_EQ(filled, std::min(number, 2u));

    // The 64 spare entries leave room for processes that start between the counting call and this
    // one; processes may also end, so filled is only bounded from above.
    std::vector<ProcessEntry> all(number + 64);
    ASSERT_TRUE(pm.GetProcessList(all.data(), static_cast<uint32_t>(all.size()), &filled));
    EXPECT_LE(filled, all.size());
    const uint32_t self = static_cast<uint32_t>(getpid());
    bool sawSelf = false;
    for (uint32_t i = 0; i < filled; ++i) {
        if (i > 0) {
            // Strictly ascending ids also rule out a process listed twice.
            EXPECT_LT(all[i - 1].id, all[i].id);
        }
        if (all[i].id != self) continue;
        sawSelf = true;
        const std::string path = all[i].path;
        EXPECT_FALSE(path.empty());
        EXPECT_EQ(path.find('/'), std::string::npos);  // Windows form
        EXPECT_EQ(std::string(all[i].name), base::PathFileName(path));
    }
    EXPECT_TRUE(sawSelf);
}

class ProcessManagerChildTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/qdata_pm_XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array and is read
        // only afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // A program of our own under a unique name: no other process runs it.
        program_ = folder_ + "/SleepCopy";
        std::filesystem::copy_file("/bin/sleep", program_);
    }
    void TearDown() override {
        if (child_ > 0) base::EndProcess(child_, 0);
        std::filesystem::remove_all(folder_);
    }
    std::string folder_;
    std::string program_;
    // Above 0 only while a started child is still to be ended. The test sets it back to -1 after
    // ForceExit, so TearDown does not end an id that may by then belong to another process.
    base::ProcessId child_ = -1;
};

TEST_F(ProcessManagerChildTest, FindsByPathWithoutCaseAndEndsIt) {
    ProcessManager pm;
    ASSERT_TRUE(pm.InitPSAPI());
    EXPECT_EQ(pm.FindProcess(program_), 0u);  // not running yet
    std::string error;
    child_ = base::StartProgramArgs({program_, "30"}, true, &error);
    ASSERT_GT(child_, 0) << error;
    std::string upper = base::WinPath(program_);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    uint32_t found = 0;
    // 200 tries 10 ms apart wait about two seconds, well within the child's 30-second sleep.
    for (int i = 0; i < 200 && found == 0; ++i) {  // until the child has exec'd
        found = pm.FindProcess(upper);
        if (found == 0) usleep(10000);
    }
    EXPECT_EQ(found, static_cast<uint32_t>(child_));
    EXPECT_EQ(pm.FindProcess(program_), static_cast<uint32_t>(child_));

    ASSERT_TRUE(pm.ForceExit(found));
    EXPECT_FALSE(base::IsProcessRunning(child_));
    EXPECT_EQ(pm.FindProcess(program_), 0u);
    EXPECT_FALSE(pm.ForceExit(found));  // gone
    child_ = -1;
}

TEST(ProcessManagerTest, NeverTheCallingProcessNorAnEmptyPath) {
    ProcessManager pm;
    ASSERT_TRUE(pm.InitPSAPI());
    char self[4096];
    // readlink writes no terminator, hence the byte held back for it.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    // Another copy of this test program may run in parallel; this one is never the answer.
    EXPECT_NE(pm.FindProcess(self), static_cast<uint32_t>(getpid()));
    EXPECT_NE(pm.FindProcess(base::WinPath(self)), static_cast<uint32_t>(getpid()));
    EXPECT_EQ(pm.FindProcess(""), 0u);  // entries without a path never match

    EXPECT_FALSE(pm.ForceExit(0));
    EXPECT_FALSE(pm.ForceExit(static_cast<uint32_t>(getpid())));
    EXPECT_FALSE(pm.ForceExit(0x80000000u));  // would be a negative id: a process group
    // As a signed id this is -1, which kill() takes as every process the caller may signal.
    EXPECT_FALSE(pm.ForceExit(0xFFFFFFFFu));
}

}  // namespace
