// Module version stamps read from files on disk: single files, lists over a pattern, and the
// deliverables of the built program folder.
#include "common/ui/version_stamp.h"

#include <base/file.h>
#include <base/path.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../tests/temp_program_folder.h"

namespace {

// Writes small files with stamp records into a temporary folder and reads them back one by one or
// as lists over a pattern. A record is the marker, then description and version, each with a zero
// byte before it and one at the end. A ModuleStamp has to go through InitModuleStamp before it is
// read into. The last two tests leave the temporary folder and look at this test program and at
// the folder named by SUITE_BIN_DIR.
class VersionStampTest : public TempProgramFolderTest {
  protected:
    // Returns the path so that a call can stand inside the read it feeds. A failed write is
    // recorded but does not stop the test, because ASSERT_ macros need a function that returns
    // void.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = native_ + "/" + name;
        EXPECT_TRUE(base::AtomicReplaceFile(path, bytes));
        return path;
    }
    // The zero bytes are built as one-character strings, since appending the literal "\0" would
    // add nothing.
    static std::string Stamp(const std::string& description, const std::string& version) {
        return ModuleStampMarker() + std::string(1, '\0') + description + std::string(1, '\0') +
               version + std::string(1, '\0');
    }
    static ModuleStamp Fresh() {
        ModuleStamp s;
        InitModuleStamp(&s);
        return s;
    }
};

TEST_F(VersionStampTest, MarkerIsFiftyOneCharacters) {
    // The cut marker in EdgeCasesOfOneFile relies on this length: its 50 characters are one short.
    EXPECT_EQ(ModuleStampMarker().size(), 51u);
}

TEST_F(VersionStampTest, ReadsDescriptionAndVersionAfterTheFirstMarker) {
    // The length 11 keeps the two zero bytes after the junk, which a plain literal would lose.
    // Zeros ahead of the marker must not end the search, and the second record must not replace
    // the first.
    const std::string path =
        Write("Quotation", std::string("\x7f" "ELF junk\0\0", 11) + Stamp("客户端主程序", "E014.00.02.08") +
                               Stamp("second", "X9"));
    ModuleStamp s = Fresh();
    ASSERT_TRUE(ReadModuleStamp(path, s));
    EXPECT_STREQ(s.description, "客户端主程序");
    EXPECT_STREQ(s.version, "E014.00.02.08");
}

TEST_F(VersionStampTest, EdgeCasesOfOneFile) {
    // Marker with nothing after it: stamped, empty texts.
    ModuleStamp bare = Fresh();
    // The file ends right after the marker, which counts as two empty texts and not as a failure.
    EXPECT_TRUE(ReadModuleStamp(Write("bare", "abc" + ModuleStampMarker()), bare));
    EXPECT_STREQ(bare.description, "");
    EXPECT_STREQ(bare.version, "");
    // Over-long texts are cut to the fields.
    ModuleStamp longer = Fresh();
    EXPECT_TRUE(ReadModuleStamp(Write("long", Stamp(std::string(100, 'd'), std::string(30, 'v'))),
                                longer));
    // 100 characters become 63 and 30 become 15, and both results still end in a zero byte.
    EXPECT_EQ(std::string(longer.description), std::string(63, 'd'));
    EXPECT_EQ(std::string(longer.version), std::string(15, 'v'));
    // A marker cut short, an empty file, a missing file and a record without marker.
    ModuleStamp s = Fresh();
    EXPECT_FALSE(ReadModuleStamp(Write("cut", ModuleStampMarker().substr(0, 50)), s));
    EXPECT_FALSE(ReadModuleStamp(Write("empty", ""), s));
    EXPECT_FALSE(ReadModuleStamp(native_ + "/missing", s));
    // All zero but never passed to InitModuleStamp: the read is refused although the file carries
    // a complete stamp.
    ModuleStamp none{};
    EXPECT_FALSE(ReadModuleStamp(Write("ok", Stamp("d", "v")), none));
}

TEST_F(VersionStampTest, ListsSkipUnstampedFilesAndKeepNameOrder) {
    // Written before a.so, so the order of the results does not come from the order of creation.
    Write("b.so", Stamp("通讯管理动态库", "L1"));
    Write("a.so", Stamp("公式管理动态库", "D014.00.01.65"));
    Write("c.so", "no stamp here");
    std::vector<std::string> lines;
    // The answer 1 says that the pattern matched; it is not a count, as two lines are listed.
    EXPECT_EQ(ListModuleStamps(native_ + "/*.so", lines, StampListMode::kDescribed), 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"公式管理动态库(a.so)\tD014.00.01.65",
                                               "通讯管理动态库(b.so)\tL1"}));
    // The list is appended to: the entry already there stays in front.
    std::vector<std::string> versions{"kept"};
    EXPECT_EQ(ListModuleStamps(native_ + "/*.so", versions, StampListMode::kVersionOnly), 1);
    EXPECT_EQ(versions, (std::vector<std::string>{"kept", "D014.00.01.65", "L1"}));
    std::vector<std::unique_ptr<ModuleVersionItem>> items;
    EXPECT_EQ(ListModuleVersions(native_ + "/*.so", items), 1);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->fileName, "a.so");
    // Items follow the same name order and also leave out c.so, so index 1 is b.so.
    EXPECT_STREQ(items[1]->version, "L1");
}

TEST_F(VersionStampTest, PatternWithoutMatchAnswersZeroAndLeavesTheArrays) {
    std::vector<std::string> lines{"x"};
    // Here 0 means that no file matched, and the old entry must survive.
    EXPECT_EQ(ListModuleStamps(native_ + "/*.dll", lines, StampListMode::kDescribed), 0);
    EXPECT_EQ(lines.size(), 1u);
    std::vector<std::unique_ptr<ModuleVersionItem>> items;
    EXPECT_EQ(ListModuleVersions(native_ + "/*.dll", items), 0);
    EXPECT_TRUE(items.empty());
}

// The readers themselves never carry the plain marker: a module that holds them but no stamp
// (this test program) reads as unstamped.
TEST(BuiltModuleStamps, TheReadersCarryNoMarker) {
    ModuleStamp s;
    InitModuleStamp(&s);
    // On Linux this path names the running program, so the reader searches the very file it was
    // linked into.
    EXPECT_FALSE(ReadModuleStamp(base::WinPath("/proc/self/exe"), s));
}

TEST(BuiltModuleStamps, DeliverablesInTheProgramFolderAreStamped) {
    const char* bin = std::getenv("SUITE_BIN_DIR");
    // Stops the test when the variable is not set, since building a string from a null pointer
    // below is undefined.
    ASSERT_NE(bin, nullptr);
    std::vector<std::string> lines;
    // The pattern has no extension, so it takes in programs as well as libraries.
    ASSERT_EQ(ListModuleStamps(std::string(bin) + "/*", lines, StampListMode::kDescribed), 1);
    // Looks for a whole line, description, file name and version together. Other stamped files in
    // the folder and the order of the lines do not matter.
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("通讯管理动态库(libLinvora.so)\tL014.00.01.36"));
    EXPECT_TRUE(has("升级程序(Renvale)\tU014.00.00.12"));
    EXPECT_TRUE(has("交易客户端主程序(Korvane)\tT014.00.00.01"));
    EXPECT_TRUE(has("公式管理动态库(libZelcor.so)\tD014.00.01.65"));
}

}  // namespace
