// The server lists' whole-file rewrites: what moves, what stays byte for byte, and one
// replacement of the file.
#include "comm/ui/server_list_file.h"

#include <base/file.h>
#include <base/path.h>
#include <base/profile.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../../../common/tests/temp_program_folder.h"

namespace commui {
namespace {

TEST(ServerListFile, MoveSectionsToEnd) {
    struct Case {
        const char* bytes;
        std::vector<std::string> order;
        const char* expected;
    };
    const Case cases[] = {
        // Listed sections go behind the others in list order; comments, lines before the first
        // section and unlisted sections stay as they were.
        {"; head\r\n[a]\r\na=1\r\n[x]\r\nk=v\r\n[b]\r\nb=2\r\n", {"b", "a"},
         "; head\r\n[x]\r\nk=v\r\n[b]\r\nb=2\r\n[a]\r\na=1\r\n"},
        // Names compare without case; a second section of one name is folded into the first.
        {"[A]\r\na=1\r\n[x]\r\n[a]\r\na=2\r\n", {"a"}, "[x]\r\n[A]\r\na=1\r\n"},
        // A name without a section is skipped; a last line without its end still ends a line.
        {"[x]\r\nk=v\r\n[a]\r\na=1", {"gone", "a", "x"}, "[a]\r\na=1\r\n[x]\r\nk=v\r\n"},
        {"", {"a"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MoveSectionsToEnd(c.bytes, c.order), c.expected) << c.bytes;
}

TEST(ServerListFile, ReplaceSection) {
    const std::vector<std::pair<std::string, std::string>> entries = {{"快站", "1.2.3.4:99"},
                                                                      {"慢站", "5.6.7.8:1\r\n[x]"}};
    EXPECT_EQ(ReplaceSection("[h]\r\nold=1\r\n[o]\r\nk=v\r\n[H]\r\nold=2\r\n", "h", entries),
              "[h]\r\n快站=1.2.3.4:99\r\n慢站=5.6.7.8:1\r\n[o]\r\nk=v\r\n");
    EXPECT_EQ(ReplaceSection("[o]\r\nk=v", "h", {}), "[o]\r\nk=v\r\n[h]\r\n");
}

using ServerListRewrite = TempProgramFolderTest;

TEST_F(ServerListRewrite, ReplacesTheFileOnce) {
    const std::string file = win_ + "list.ini";
    ASSERT_TRUE(base::WriteProfileString("a", "k", "1", file));
    ASSERT_TRUE(base::WriteProfileString("b", "k", "2", file));
    std::string native;
    ASSERT_TRUE(base::NativePath(file, &native));
    struct stat before{}, after{};
    ASSERT_EQ(stat(native.c_str(), &before), 0);
    int calls = 0;
    ASSERT_TRUE(RewriteProfileFile(file, [&](std::string_view bytes) {
        ++calls;
        return MoveSectionsToEnd(bytes, {"a"});
    }));
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(stat(native.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed over the old one
    std::string bytes;
    ASSERT_TRUE(base::ReadWholeFile(file, &bytes));
    EXPECT_EQ(bytes, "[b]\r\nk=2\r\n[a]\r\nk=1\r\n");
}

}  // namespace
}  // namespace commui
