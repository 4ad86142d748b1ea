/*
 * Checks the conversion of a block definition ini and a data file of 12-byte units into one .blk
 * file per key. The tests write both inputs into a temporary program folder, run the conversion
 * directly through Convert() or on its own thread through StartBlockConvert(), and compare the
 * resulting bytes. Units() builds the input and Codes() derives the expected output from it, so
 * both rest on the same instrument codes. In a line such as A=10,3 the first number is the
 * starting unit and the second the count.
 */
#include "qdata/block_convert.h"

#include <base/file.h>
#include <base/path.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <ui/message_queue.h>
#include <ui/window.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "common/code_info.h"
#include "common/config_store.h"

namespace {

using qdata::BlockConvertParam;

// The program folder is a process-wide setting, so it is saved, pointed at a fresh temporary
// folder and put back after each test.
class BlockConvertTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/qdata_block_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        base::SetProgramFolder(native_);
        win_ = base::ProgramFolder();
        // Not created here; the conversion has to make the folder itself.
        dest_ = win_ + "out\\blocks\\";
    }
    void TearDown() override {
        base::SetProgramFolder(saved_);
        base::DeleteTree(base::WinPath(native_));
    }
    // Runs the thread function on the calling thread, so its result and files can be checked at
    // once. The inputs are replaced on each call, which lets one test convert twice.
    int Convert(const std::string& ini, const std::string& data) {
        EXPECT_TRUE(base::AtomicReplaceFile(win_ + "blk.ini", ini));
        EXPECT_TRUE(base::AtomicReplaceFile(win_ + "blk.dat", data));
        BlockConvertParam p;
        p.definitionPath = win_ + "blk.ini";
        p.dataPath = win_ + "blk.dat";
        p.destFolder = dest_;
        p.notify = [this] { ++notified_; };
        const int r = qdata::BlockConvertThread(&p);
        EXPECT_EQ(p.started.load(), 1);
        return r;
    }
    // The read's result is not checked, so a missing file looks like an empty one; tests that care
    // also ask PathExists.
    std::string Read(const std::string& name) {
        std::string bytes;
        base::ReadWholeFile(dest_ + name, &bytes);
        return bytes;
    }
    // Unit i holds the 8 bytes of code 600000+i and four filler bytes that must not reach the
    // output.
    static std::string Units(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            CodeInfo c(0x1101, std::to_string(600000 + i).c_str());
            s.append(reinterpret_cast<const char*>(&c), 8);
            s.append(4, 'z');
        }
        return s;
    }
    // Expected file for units from up to, but not including, to: a 4-byte tag and 8 bytes per
    // code. Codes(10, 13) has 4 + 3 * 8 = 28 bytes; an empty range still has the tag, unlike an
    // empty file.
    static std::string Codes(int from, int to) {
        std::string s;
        const int32_t tag = 888;
        s.append(reinterpret_cast<const char*>(&tag), 4);
        const std::string u = Units(to);
        for (int i = from; i < to; ++i) s += u.substr(i * 12, 8);
        return s;
    }
    int notified_ = 0;
    std::string native_, win_, saved_, dest_;
};

TEST_F(BlockConvertTest, EachKeyBecomesABlockFileOfItsRange) {
    const std::string ini =
        "[地区]\r\nA=10,3\r\nB=10\r\nC=10,3,4\r\nD\"x=0,2\r\nE=18,5\r\n..\\up=0,1\r\n"
        "[empty]\r\n";
    // With 20 units, A takes 10 to 12. B has one number and C three, so neither is a range and
    // their files stay empty.
    ASSERT_EQ(Convert(ini, Units(20)), 1);
    EXPECT_EQ(notified_, 1);
    EXPECT_EQ(Read("A.blk"), Codes(10, 13));
    EXPECT_TRUE(base::PathExists(dest_ + "B.blk"));
    EXPECT_EQ(Read("B.blk"), "");
    EXPECT_EQ(Read("C.blk"), "");
    EXPECT_EQ(Read("D'x.blk"), Codes(0, 2));
    EXPECT_EQ(Read("E.blk"), Codes(18, 20));  // clamped to the units there are
    EXPECT_FALSE(base::PathExists(win_ + "out\\up.blk"));

    std::string value;
    // The copied definition lists the block under its file's name, with the double quote turned
    // into a single one; the old spelling is gone.
    EXPECT_TRUE(ReadConfigString("地区", "D'x", &value, dest_ + "block.def"));
    EXPECT_EQ(value, "0,2");
    EXPECT_FALSE(ReadConfigString("地区", "D\"x", &value, dest_ + "block.def"));
}

// Start plus count must not overflow 64 bits. Up asks for 5 plus the largest value and gets units
// 5 to 7. Back's start and count add up to 0, so its file holds just the tag.
TEST_F(BlockConvertTest, RangesPastTheNumbersLimitsKeepTheUnitsThereAre) {
    const std::string ini =
        "[r]\r\nUp=5,9223372036854775807\r\nDown=-9223372036854775808,-1\r\n"
        "Huge=99999999999999999999,1\r\nBack=-9223372036854775807,9223372036854775807\r\n";
    ASSERT_EQ(Convert(ini, Units(8)), 1);
    EXPECT_EQ(Read("Up.blk"), Codes(5, 8));
    EXPECT_EQ(Read("Down.blk"), Codes(0, 0));
    EXPECT_EQ(Read("Huge.blk"), Codes(0, 0));
    EXPECT_EQ(Read("Back.blk"), Codes(0, 0));
}

TEST_F(BlockConvertTest, DataFileOfPartialUnitsConvertsNothing) {
    // 1000 is no multiple of 12, so the data is refused as a whole. The definition copy exists by
    // then, but no block is written and nobody is notified.
    EXPECT_EQ(Convert("[s]\r\nA=0,1\r\n", std::string(1000, '\0')), 0);
    EXPECT_EQ(notified_, 0);
    EXPECT_TRUE(base::PathExists(dest_ + "block.def"));
    EXPECT_FALSE(base::PathExists(dest_ + "A.blk"));
    // A definition without sections fails too, although its data file is valid.
    EXPECT_EQ(Convert("", Units(2)), 0);
}

// The window that the conversion thread tells of its end.
class DoneWindow : public ui::Window {
  public:
    const ui::UINT message = ui::RegisterWindowMessage("DOWNLOAD_QX_MESSAGE");
    int done = 0;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        // Counts just the message with parameters 2 and 0; everything still goes on to the base
        // class.
        if (m == message && w == 2 && l == 0) ++done;
        return ui::Window::WindowProc(m, w, l);
    }
};

TEST_F(BlockConvertTest, StartedOnAThreadOfItsOwnItTellsTheWindow) {
    ASSERT_TRUE(base::AtomicReplaceFile(win_ + "sysblock.ini", "[s]\r\nA=1,2\r\n"));
    ASSERT_TRUE(base::AtomicReplaceFile(win_ + "sysblock.dat", Units(4)));
    DoneWindow window;
    ASSERT_TRUE(window.CreateMessageOnly());
    // The paths are the starter's temporaries: the thread has its own copies once it runs.
    ASSERT_TRUE(qdata::StartBlockConvert(std::string(win_ + "sysblock.ini"),
                                         std::string(win_ + "sysblock.dat"), std::string(dest_),
                                         window.m_hWnd, window.message));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The window belongs to this thread, so its messages are handled while this loop runs; done
    // therefore needs no lock. The deadline keeps a lost message from hanging the test.
    while (window.done == 0 && std::chrono::steady_clock::now() < deadline) {
        ui::MSG msg;
        while (ui::PeekMessage(&msg, 0, 0, 0, ui::PM_REMOVE)) ui::DispatchMessage(&msg);
    }
    EXPECT_EQ(window.done, 1);
    EXPECT_EQ(Read("A.blk"), Codes(1, 3));
    window.DestroyWindow();

    // Without a window it converts all the same.
    base::DeleteTree(dest_);
    // The output was removed first, so a matching A.blk can only come from this second run.
    ASSERT_TRUE(
        qdata::StartBlockConvert(win_ + "sysblock.ini", win_ + "sysblock.dat", dest_, 0, 0));
    // No message will come, so the file is polled for up to 1000 times 10 ms. Comparing the full
    // content also passes over a file that is not complete yet.
    for (int i = 0; i < 1000 && Read("A.blk") != Codes(1, 3); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Read("A.blk"), Codes(1, 3));
}

}  // namespace
