/*
 * Checks the block files on disk and the index that lists them: which names are accepted, how a
 * member list is replaced, how a rename carries both file and index key, and what damaged bytes
 * read as. Each test writes its starting blocks and index entries through the fixture, calls the
 * store, then reads the result back. The order inside a test matters, because later calls work on
 * the files that earlier ones left behind.
 */
#include "dialogs/block_store.h"

#include "block_dialogs_fixture.h"

namespace blocktest {
namespace {

using BlockStoreTest = BlockDialogsTest;

TEST(BlockNames, NamesThatLeaveTheFolderOrBreakTheIndexAreRefused) {
    struct Case {
        const char* name;
        bool accepted;
    };
    // One dot inside a name passes, while two in a row are refused wherever they stand. Control
    // bytes and the characters = [ ] ; are refused along with the path characters.
    const Case cases[] = {
        {"自选板块", true},   {"我的 金属", true}, {"a.b", true},     {"", false},        {"..\\x", false},
        {"a/b", false},       {"c:d", false},      {"a..b", false},   {"k=v", false},     {"[sec]", false},
        {"a;b", false},       {"a\rb", false},     {"a\nb", false},   {"\x01x", false},
        // A trail byte 0x5C inside a double-byte character is no backslash.
        {"\xD5\x5C", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsAcceptableBlockName(c.name), c.accepted) << c.name;
}

TEST_F(BlockStoreTest, ReplacingMembersKeepsUnknownCodesAndWritesEachKeyOnce) {
    const CodeInfo unknown(0x5201, "XX01");
    WriteBlock("金属", {Key(0), unknown, Key(1)});
    // Stock(2) is passed twice and Key(0) not at all. The file becomes Key(2), Key(1) in the order
    // given, and the unknown code moves from the middle to the end.
    ASSERT_TRUE(ReplaceBlockMembers("金属", {Stock(2), Stock(1), Stock(2)}));
    const std::vector<CodeInfo> expected = {Key(2), Key(1), unknown};
    EXPECT_EQ(Members("金属"), expected);
    // An empty new list still keeps what the tables do not know.
    ASSERT_TRUE(ReplaceBlockMembers("金属", {}));
    EXPECT_EQ(Members("金属"), std::vector<CodeInfo>{unknown});
    EXPECT_FALSE(ReplaceBlockMembers("..\\金属", {Stock(0)}));
}

TEST_F(BlockStoreTest, RenameMovesTheFileAndTheIndexKeyOrChangesNothing) {
    WriteBlock("甲", {Key(0)});
    WriteIndex("UsrDefblock.def", kUserCategory, {"甲"});
    // The same block stands under two sections, so the rename has to replace the key in both.
    WriteIndex("UsrDefblock.def", "贵金属", {"甲"});
    std::string error;
    EXPECT_EQ(RenameBlock("甲", "乙", GetUserBlockDefPath(), &error), BlockRenameResult::kRenamed);
    EXPECT_FALSE(BlockFileExists("甲"));
    EXPECT_EQ(Members("乙"), std::vector<CodeInfo>{Key(0)});
    // The index is opened only after the rename, so the checks see what was written to it.
    base::ProfileFile index(GetUserBlockDefPath());
    EXPECT_TRUE(index.Find(kUserCategory, "乙"));
    EXPECT_TRUE(index.Find("贵金属", "乙"));
    EXPECT_FALSE(index.Find(kUserCategory, "甲"));

    // A block of the new name elsewhere is never overwritten, and the index keeps the old name.
    WriteBlock("丙", {Key(1)});
    EXPECT_EQ(RenameBlock("乙", "丙", GetUserBlockDefPath(), &error), BlockRenameResult::kFileFailed);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Members("丙"), std::vector<CodeInfo>{Key(1)});
    EXPECT_TRUE(base::ProfileFile(GetUserBlockDefPath()).Find(kUserCategory, "乙"));
    // A missing file fails the same way.
    EXPECT_EQ(RenameBlock("无", "新", GetUserBlockDefPath(), &error), BlockRenameResult::kFileFailed);
    // A bad new name gives kRefused, a result of its own, apart from the kFileFailed of a taken
    // name or a missing file.
    EXPECT_EQ(RenameBlock("乙", "a/b", GetUserBlockDefPath(), &error), BlockRenameResult::kRefused);
}

TEST_F(BlockStoreTest, DamagedBlockFilesReadAsEmptyOrUnreadable) {
    std::vector<CodeInfo> keys;
    // One byte, ten letters and an empty file. The return value of ReadBlockMembers is left open
    // here: the file may count as unreadable or as empty, as long as no key comes out.
    for (const std::string& bytes : {std::string("\x01", 1), std::string("abcdefghij"), std::string()}) {
        base::AtomicReplaceFile(BlockFilePath("坏"), bytes);
        ReadBlockMembers("坏", &keys);
        EXPECT_TRUE(keys.empty());
        EXPECT_EQ(GetPublicData()->FillListFromBlockFile(nullptr, "坏", false, CodeInfo(), nullptr, nullptr), 0);
    }
    // A trailing partial key is dropped.
    WriteBlock("坏", {Key(0)});
    std::string bytes;
    base::ReadWholeFile(BlockFilePath("坏"), &bytes);
    // Three more bytes do not make up a whole key, so the read still succeeds and returns just the
    // complete one.
    base::AtomicReplaceFile(BlockFilePath("坏"), bytes + "xyz");
    ASSERT_TRUE(ReadBlockMembers("坏", &keys));
    EXPECT_EQ(keys, std::vector<CodeInfo>{Key(0)});
}

}  // namespace
}  // namespace blocktest
