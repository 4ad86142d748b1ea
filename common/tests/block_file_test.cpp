/*
 * Checks the two readers of block files, ReadBlockFile and LoadBlockFile, against files written
 * byte by byte into a temporary program folder. The fixture registers two bourses with three
 * stocks, so that keys in a file can resolve to real records. Helpers build both layouts: the
 * current one, a 4-byte 888 before 8-byte keys, and the old one, a 4-byte 165 before 12-byte
 * entries. A test writes a block, calls a reader and checks the count, the stocks and, where
 * conversion matters, the bytes left on disk. The last test covers the GlobalBlock buffer on its
 * own.
 */
#include "common/block_file.h"

#include <base/file.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "temp_program_folder.h"

namespace {

// The key is the object's own memory, so the written bytes follow the layout of CodeInfo: market
// and code in 8 bytes, as three keys make 24 further down.
std::string Key(uint16_t market, const char* code) {
    const CodeInfo key(market, code);
    return std::string(reinterpret_cast<const char*>(&key), sizeof key);
}

std::string CurrentBlock(std::initializer_list<std::string> keys, const std::string& tail = "") {
    // The length 4 is needed: without it the string would end at the first NUL and hold two bytes.
    // Low byte first, 0x78 + 3 * 256 = 120 + 768 = 888.
    std::string bytes("\x78\x03\0\0", 4);  // 888
    for (const std::string& k : keys) bytes += k;
    return bytes + tail;
}

std::string OldBlock(std::initializer_list<const char*> codes) {
    std::string bytes("\xA5\0\0\0", 4);  // 165
    for (const char* c : codes) {
        // The code takes the bytes 2 to 7 of the 12. The others are 0x7F, not zero, so a reader
        // that takes a neighbouring byte into the code gives a wrong code.
        std::string entry(12, '\x7F');
        std::memcpy(&entry[2], c, 6);
        bytes += entry;
    }
    return bytes;
}

class BlockFileTest : public TempProgramFolderTest {
  protected:
    void SetUp() override {
        TempProgramFolderTest::SetUp();
        AddBourse(0x1100, {{0x1101, "600000"}, {0x1101, "600036"}});
        AddBourse(0x1200, {{0x1201, "000002"}});
    }
    void TearDown() override {
        // Registration goes through a free function, not a member, so bourses left here would
        // still be registered when the next test starts.
        FreeAllBourses();
        TempProgramFolderTest::TearDown();
    }
    void AddBourse(int16_t code, std::vector<std::pair<uint16_t, const char*>> stocks) {
        auto bourse = std::make_unique<CQXBourseInfo>(code);
        StockArray* array = bourse->PrepareInstruments(static_cast<int>(stocks.size()));
        // A failing ASSERT returns from AddBourse alone; the test that called it goes on.
        ASSERT_NE(array, nullptr);
        for (size_t i = 0; i < stocks.size(); ++i) {
            (*array)[i]->codeInfo = CodeInfo(stocks[i].first, stocks[i].second);
            bourse->AddToMaps(stocks[i].second, stocks[i].second, "", static_cast<int>(i));
        }
        bourse->SetStockCount(static_cast<int>(stocks.size()));
        ASSERT_EQ(RegisterBourseInfo(bourse), 1);
    }
    std::string BlockPath(const char* name) const { return win_ + "Block\\" + name + ".blk"; }
    void WriteBlock(const char* name, const std::string& bytes) {
        // The folder is made here and not in SetUp, because BlankNameTouchesNoDisk expects it to
        // be absent.
        ASSERT_TRUE(base::MakeFolder(win_ + "Block\\"));
        ASSERT_TRUE(base::AtomicReplaceFile(BlockPath(name), bytes));
    }
    std::string ReadBack(const char* name) const {
        std::string bytes;
        base::ReadWholeFile(BlockPath(name), &bytes);
        return bytes;
    }
};

TEST_F(BlockFileTest, ReadBlockFileHandsBackTheRawKeys) {
    const std::string keys = Key(0x1101, "600000") + Key(0x1201, "000002") + Key(0x4301, "CU0805");
    // Behind the 4-byte number lie 3 * 8 + 5 = 29 bytes, which hold three whole keys.
    WriteBlock("自选", CurrentBlock({}, keys + "12345"));  // 5 trailing bytes are ignored
    GlobalBlock holder;
    // The file is named without blanks, so the reader has to trim the name. It does not resolve
    // keys: 0x4301 has no bourse here and still counts.
    EXPECT_EQ(ReadBlockFile(&holder, "  自选 "), 3);
    ASSERT_EQ(holder.size(), 24u);
    EXPECT_EQ(std::memcmp(holder.data(), keys.data(), 24), 0);
}

TEST_F(BlockFileTest, BothReadersGiveZeroForEmptyMissingOrDamagedBlocks) {
    WriteBlock("empty", CurrentBlock({}));
    WriteBlock("short", std::string("\x78\x03", 2));
    // No byte here is NUL, so no length is needed. With one key the file has 4 + 8 = 12 bytes, the
    // size checked after both readers have run.
    WriteBlock("alien", std::string("\x01\x02\x03\x04") + Key(0x1101, "600000"));
    struct Case {
        const char* name;
    } cases[] = {{"empty"}, {"short"}, {"alien"}, {"missing"}, {"   "}, {""}, {nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        GlobalBlock holder;
        EXPECT_EQ(ReadBlockFile(&holder, c.name), 0);
        std::vector<StockUserInfo*> stocks;
        EXPECT_EQ(LoadBlockFile(&stocks, c.name), 0);
        EXPECT_TRUE(stocks.empty());
    }
    EXPECT_EQ(ReadBack("alien").size(), 12u);  // a foreign file is left as it is
    // The log gathers what both readers wrote over all the cases, so this proves that damage is
    // reported but not by which case.
    std::string log;
    base::ReadWholeFile(win_ + "Setting\\runlog.dat", &log);
    EXPECT_NE(log.find("板块格式不对"), std::string::npos);
}

TEST_F(BlockFileTest, BlankNameTouchesNoDisk) {
    GlobalBlock holder;
    EXPECT_EQ(ReadBlockFile(&holder, " \t "), 0);
    EXPECT_EQ(LoadBlockFile(nullptr, " "), 0);
    EXPECT_FALSE(base::PathExists(win_ + "Block\\"));
}

TEST_F(BlockFileTest, LoadBlockFileResolvesKeysAndCountsUnknownOnesAsTheDefault) {
    WriteBlock("b",
               CurrentBlock({Key(0x1101, "600036"), Key(0x4301, "CU0805"), Key(0x1201, "000002")}));
    std::vector<StockUserInfo*> stocks;
    // The count is that of the keys in the file, not of the stocks found. The array keeps one
    // entry per key, in file order, so positions still match the file.
    ASSERT_EQ(LoadBlockFile(&stocks, "b"), 3);
    ASSERT_EQ(stocks.size(), 3u);
    EXPECT_EQ(stocks[0]->GetCode(), "600036");
    EXPECT_EQ(stocks[1], GetDefaultStock());  // no market knows CU0805
    EXPECT_EQ(stocks[2]->GetCode(), "000002");
    EXPECT_EQ(LoadBlockFile(nullptr, "b"), 3);  // without an array the count stays
}

TEST_F(BlockFileTest, OldLayoutIsConvertedAndKeepsUnknownCodes) {
    // Old entries carry no market, so the conversion has to find it from the code: 600000 is
    // registered under 0x1101, 000002 under 0x1201.
    WriteBlock("old", OldBlock({"600000", "000002", "XYZ123"}));
    std::vector<StockUserInfo*> stocks;
    // Loading also rewrites the file, which the checks below read back.
    EXPECT_EQ(LoadBlockFile(&stocks, "old"), 3);
    ASSERT_EQ(stocks.size(), 3u);
    EXPECT_EQ(stocks[0]->codeInfo.marketType, 0x1101);
    EXPECT_EQ(stocks[1]->codeInfo.marketType, 0x1201);
    EXPECT_EQ(stocks[2], GetDefaultStock());
    // The file now holds the current layout; the unknown code keeps market 0 and its text.
    EXPECT_EQ(ReadBack("old"),
              CurrentBlock({Key(0x1101, "600000"), Key(0x1201, "000002"), Key(0, "XYZ123")}));
    // Converting again changes nothing.
    EXPECT_EQ(LoadBlockFile(nullptr, "old"), 3);
    // The old file had 4 + 3 * 12 = 40 bytes, the converted one has 28.
    EXPECT_EQ(ReadBack("old").size(), 4u + 3 * 8);
    GlobalBlock holder;
    EXPECT_EQ(ReadBlockFile(&holder, "old"), 3);
}

TEST_F(BlockFileTest, OldLayoutWithTwoEntriesBecomesTwentyBytes) {
    WriteBlock("two", OldBlock({"600000", "600036"}) + "xyz");  // a partial entry is dropped
    // The 27 bytes behind the number hold two entries of 12 and a rest of 3. Two keys then make 4
    // + 2 * 8 = 20 bytes.
    EXPECT_EQ(LoadBlockFile(nullptr, "two"), 2);
    EXPECT_EQ(ReadBack("two"), CurrentBlock({Key(0x1101, "600000"), Key(0x1101, "600036")}));
}

TEST(GlobalBlockTest, AllocAndRelease) {
    GlobalBlock block;
    EXPECT_EQ(block.Alloc(0), nullptr);
    EXPECT_EQ(block.Alloc(-5), nullptr);
    auto* p = static_cast<unsigned char*>(block.Alloc(16));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(block.size(), 16u);
    // Callers may rely on the new memory being zeroed.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
    block.Release();
    EXPECT_EQ(block.data(), nullptr);
    EXPECT_EQ(block.size(), 0u);
}

}  // namespace
