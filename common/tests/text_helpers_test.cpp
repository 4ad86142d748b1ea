/*
 * Checks helpers for text and small files: splitting and cleaning strings, coding bytes as
 * letters, finding online entries in an ini file, keeping a stamp for a data file, and chains of
 * value nodes. The text functions run over tables of cases. The file tests get a fresh program
 * folder from their fixture, so nothing one of them writes reaches the next. Texts are
 * double-byte, so a byte equal to a delimiter may be half of a character.
 */
#include "common/text_helpers.h"

#include <base/file.h>
#include <base/profile.h>
#include <gtest/gtest.h>
#include <testing/gbk_print.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/value_chain.h"
#include "temp_program_folder.h"

namespace {

using Fields = std::vector<std::string>;

TEST(SplitStringTest, FieldsBetweenDelimiters) {
    // The delimiters form a set, and empty fields are dropped: ",a;b," split at comma and
    // semicolon gives just a and b.
    struct Case {
        const char* text;
        const char* delims;
        Fields fields;
    } cases[] = {
        {"a,,b", ",", {"a", "b"}},
        {",a;b,", ",;", {"a", "b"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"abc", ",", {"abc"}},
        {"中文,英文", ",", {"中文", "英文"}},
        // 0x5C as a trail byte of a double-byte character is not a delimiter.
        {"\x81\x5C"
         "a\\b",
         "\\",
         {"\x81\x5C"
          "a",
          "b"}},
    };
    for (const Case& c : cases) {
        // The old entry must be gone afterwards, since the function replaces the list instead of
        // adding to it.
        Fields out = {"old"};
        EXPECT_EQ(SplitString(c.text, c.delims, &out), static_cast<int>(c.fields.size()));
        EXPECT_EQ(out, c.fields) << testing_support::Readable(c.text);
    }
}

TEST(CleanFileTitleTest, CutsTheTitleAtTheFirstForbiddenCharacter) {
    // Folder and extension survive the cut. In D:a:b.txt the drive's colon is passed over and the
    // second colon cuts the title, which leaves D:a and the extension .txt.
    struct Case {
        const char* path;
        const char* cleaned;
    } cases[] = {
        {"D:\\data\\ab?c.txt", "D:\\data\\ab.txt"},
        {"D:\\data\\abc.txt", "D:\\data\\abc.txt"},
        {"ab*c\"d.txt", "ab.txt"},
        {"\\x\\a<b>c|d", "\\x\\a"},
        {"D:a:b.txt", "D:a.txt"},
        {"/tmp/x/ab?c.d.txt", "/tmp/x/ab.txt"},  // the extension is the last dot's
        {"\\x\\.hidden", "\\x\\.hidden"},
        {"中文?名.dat", "中文.dat"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        EXPECT_TRUE(CleanFileTitle(&path));
        EXPECT_GBK_EQ(path, c.cleaned);
    }
}

TEST(EncodeMarkedRecordTest, SignedLetterPairsBehindTheMarker) {
    // Behind the eight marker characters each signed byte gives two letters: the remainder by 16,
    // then the quotient, each added to 'A'. 0x41 is 65, so 1 and 4 give BE. 0x80 is -128, so 0 and
    // -8 give A9. 0xFF is -1, so -1 and 0 give @A.
    EXPECT_EQ(EncodeMarkedRecord("\x41", 1), "?A?A?A?ABE");
    EXPECT_EQ(EncodeMarkedRecord(nullptr, 0), "?A?A?A?A");
    const unsigned char bytes[] = {0x00, 0x7F, 0x80, 0xFF};
    const std::string text = EncodeMarkedRecord(bytes, sizeof bytes);
    EXPECT_EQ(text, "?A?A?A?AAAPHA9@A");
    // The profile reader restores the bytes.
    EXPECT_EQ(base::DecodeProfileBinary(text.substr(8)), std::string("\x00\x7F\x80\xFF", 4));
}

class InfoTreeTest : public TempProgramFolderTest {
  protected:
    void WriteInfoTree(const std::string& text) {
        // The fresh program folder has no Setting folder yet. A failed ASSERT returns from this
        // helper only; the test goes on, marked as failed.
        ASSERT_TRUE(base::MakeFolder(win_ + "Setting\\"));
        ASSERT_TRUE(base::AtomicReplaceFile(win_ + "Setting\\InfoTree.ini", text));
    }
};

TEST_F(InfoTreeTest, OnlineEntriesFromMatchingSections) {
    WriteInfoTree(
        "[资讯]\r\nx=1\r\n"
        "[网上个股资料]\r\n公司概况=a\r\n财务数据=b\r\n"
        "[更多网上个股资料2]\r\n新闻=c\r\n");
    // Both matching names contain 网上个股资料, and they come back in file order; 资讯 doesn't match.
    Fields sections;
    EXPECT_EQ(LoadInfoTreeIni(&sections), 2);
    EXPECT_EQ(sections, (Fields{"网上个股资料", "更多网上个股资料2"}));
    Fields keys;
    // The empty section name adds no key, so the total is two keys from the first section and one
    // from the second.
    EXPECT_EQ(LoadInfoTreeKeys({"", "网上个股资料", "更多网上个股资料2"}, &keys), 3);
    EXPECT_EQ(keys, (Fields{"公司概况", "财务数据", "新闻"}));
    EXPECT_TRUE(HasOnlineStockInfo());
}

TEST_F(InfoTreeTest, NoKeysOrNoFileMeansNoOnlineInfo) {
    EXPECT_FALSE(HasOnlineStockInfo());
    // The matching section has no keys, and the key under 其他 doesn't count.
    WriteInfoTree("[网上个股资料]\r\n[其他]\r\nk=v\r\n");
    EXPECT_FALSE(HasOnlineStockInfo());
}

using FileStampTest = TempProgramFolderTest;

TEST_F(FileStampTest, StampRoundTripAndRemovalWhenTheDataFileIsGone) {
    const std::string folder = win_ + "InfoData\\";
    ASSERT_TRUE(base::MakeFolder(folder));
    ASSERT_TRUE(base::File::CreateNew(folder + "a.dat"));
    uint8_t stamp[16];
    for (int i = 0; i < 16; ++i) stamp[i] = static_cast<uint8_t>(0xF8 + i);  // signed bytes too
    EXPECT_FALSE(WriteFileStamp(nullptr, folder, "a.dat", "DownLoadCfg.cfg"));
    ASSERT_TRUE(WriteFileStamp(stamp, folder, "a.dat", "DownLoadCfg.cfg"));

    uint8_t back[16] = {};
    EXPECT_FALSE(ReadFileStamp(nullptr, folder, "a.dat", "DownLoadCfg.cfg"));
    ASSERT_TRUE(ReadFileStamp(back, folder, "a.dat", "DownLoadCfg.cfg"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 16),
              std::string(reinterpret_cast<char*>(stamp), 16));

    base::ProfileFile index(folder + "DownLoadCfg.cfg");
    ASSERT_TRUE(base::File::Remove(folder + "a.dat"));
    // This read also removes the section from the index, so a stale stamp can't be taken for that
    // of a later file with the same name.
    EXPECT_FALSE(ReadFileStamp(back, folder, "a.dat", "DownLoadCfg.cfg"));
    EXPECT_TRUE(index.SectionNames().empty());
}

TEST_F(FileStampTest, ShortOrMissingStampIsRefused) {
    const std::string folder = win_;
    ASSERT_TRUE(base::File::CreateNew(folder + "b.dat"));
    uint8_t back[16];
    std::memset(back, 0x55, sizeof back);
    EXPECT_FALSE(ReadFileStamp(back, folder, "b.dat", "idx.cfg"));  // no index file
    base::ProfileFile index(folder + "idx.cfg");
    // The section is the data file's full path and the key is 1. Four letters make only two bytes
    // of the sixteen needed, so the read fails and leaves the buffer at 0x55.
    ASSERT_TRUE(index.WriteString(folder + "b.dat", "1", "ABAB"));
    EXPECT_FALSE(ReadFileStamp(back, folder, "b.dat", "idx.cfg"));
    EXPECT_EQ(back[0], 0x55);
}

TEST(ValueChainTest, ChainsOfFourNodes) {
    // A new chain is a head with three nodes behind it. GetNth counts from the node after the
    // head, so index 2 is the fourth node and 3 is past the end.
    ChainArray chains;
    ChainNode* head = chains.NewChain();
    ASSERT_EQ(chains.GetSize(), 1);
    EXPECT_EQ(head->value, 0);
    ASSERT_NE(head->GetNth(0), nullptr);
    EXPECT_EQ(head->GetNth(0), head->next);
    ASSERT_NE(head->GetNth(2), nullptr);  // the fourth node
    EXPECT_EQ(head->GetNth(2)->next, nullptr);
    EXPECT_EQ(head->GetNth(3), nullptr);
    head->GetNth(2)->value = 42;
    chains.NewChain();
    EXPECT_EQ(chains.GetSize(), 2);
    chains.DeleteAll();
    EXPECT_EQ(chains.GetSize(), 0);
}

TEST(ValueChainTest, LongChainIsDeletedWithoutRecursion) {
    auto* head = new ChainNode;
    // With the head this makes 1,000,001 nodes. A destructor that called itself for the next node
    // would need a stack frame for each of them.
    head->Append(1000000);
    EXPECT_NE(head->GetNth(999999), nullptr);  // the last of the million new nodes
    EXPECT_EQ(head->GetNth(1000000), nullptr);
    delete head;
}

}  // namespace
