/*
 * Checks the files that keep a bourse's tables on disk: writing them, reading them back, turning
 * down damaged ones, and dropping trend files of another day. The round-trip tests build a bourse
 * in memory, write it, free the process-wide tables and read again, so what they find afterwards
 * has come from disk. A file holds a 4-byte version, a 6272-byte image, a 4-byte count and then
 * the instrument records. Damage is made by changing or cutting a good file at fixed offsets, so a
 * change of layout means changing those offsets too.
 */
#include "common/init_file.h"

#include <base/file.h>
#include <base/path.h>
#include <gtest/gtest.h>
#include <testing/gbk_print.h>

#include <cstring>
#include <string>

#include "common/stock_manager.h"
#include "instrument_fixtures.h"

namespace {

using instrument_test::Build;
using instrument_test::MakeBlock;
using instrument_test::MakeType;
using instrument_test::ShanghaiBlock;

class InitFileTest : public instrument_test::InstrumentTest {
  protected:
    // The names passed in are the market number as a signed 16-bit decimal: 0x1100 is 4352.int and
    // 0xF000 is -4096.int.
    std::string InitPath(const char* name) const { return win_ + "InitDat\\" + name; }

    // A valid file of the Shanghai bourse as the writer makes it.
    std::string ShanghaiFile() {
        LoadSmallPinyinTable();
        EXPECT_EQ(Build(ShanghaiBlock()), 1);
        EXPECT_EQ(WriteInitFile(GetBourseInfo(0x1100)), 1);
        std::string bytes = ReadFile(InitPath("4352.int"));
        // The tables are dropped but the file stays in InitDat, so a caller can read it back at
        // once or write altered bytes over it.
        FreeAllBourses();
        return bytes;
    }
    // Overwrites four bytes in place and keeps the length. The caller must keep at + 4 within the
    // string; memcpy is used because the offset need not be aligned for an int32_t.
    static void Poke32(std::string& bytes, size_t at, int32_t v) {
        std::memcpy(bytes.data() + at, &v, 4);
    }
    static void Poke16(std::string& bytes, size_t at, int16_t v) {
        std::memcpy(bytes.data() + at, &v, 2);
    }
};

TEST_F(InitFileTest, WrittenFileHasTheStoredLayoutAndReadsBackIntoWorkingTables) {
    const std::string bytes = ShanghaiFile();
    // The sum is 6560 bytes. This is an ASSERT because the lines below read at fixed offsets and
    // would run past the end of a shorter file.
    ASSERT_EQ(bytes.size(), 4u + 6272 + 4 + 5 * 56);
    int32_t v;
    std::memcpy(&v, bytes.data(), 4);
    EXPECT_EQ(v, 1000);
    EXPECT_EQ(std::string(bytes.data() + 4, 4), "上海");
    std::memcpy(&v, bytes.data() + 6276, 4);
    EXPECT_EQ(v, 5);
    // Records start at 6280, after version, image and count, so position 2 begins at 6280 + 112 =
    // 6392. In ShanghaiBlock that is the first A share.
    const char* third = bytes.data() + 6280 + 2 * 56;
    EXPECT_EQ(std::string(third, 4), std::string(4, '\0'));  // no virtual table in the file
    EXPECT_EQ(std::string(third + 6, 6), "600000");
    EXPECT_EQ(std::string(third + 12, 8), "浦发银行");

    ReadInitDataFile("");
    CQXBourseInfo* sh = GetBourseInfo(0x1100);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(sh->GetStockCount(), 5);
    EXPECT_EQ(int32_t{sh->image.tradeDate}, 20240305);
    // Every position is in the code, name and pinyin maps, as after a server build.
    EXPECT_EQ(FindStockByCode("1a0001", 0, kFindByCode, false), sh->GetStockAt(0));
    EXPECT_EQ(LookupStock("白云机场", 0, kFindByName, false), sh->GetStockAt(3));
    // BYJC is made of the initials that the small pinyin table gives for 白, 云, 机 and 场.
    EXPECT_EQ(LookupStock("BYJC", 0, kFindByPinyin, false), sh->GetStockAt(3));
    EXPECT_EQ(sh->GetStockAt(2)->avgVolume, 500000);
    // Menu ids and the system lists follow the read.
    EXPECT_EQ(sh->image.commandIds[0], 26637);
    EXPECT_EQ(GetCommandIdOfMarket(0x1100, 0x40), 26707);
}

TEST_F(InitFileTest, FormerNameAndBlockBoursesRoundTrip) {
    CreateSpecialBourses();
    CQXBourseInfo* former = GetBourseInfo(0xF000);
    ASSERT_NE(former->PrepareInstruments(1), nullptr);
    former->GetStockAt(0)->codeInfo = CodeInfo(0x1101, "600001");
    CQXBourseInfo* blocks = GetBourseInfo(0x1400);
    ASSERT_NE(blocks->PrepareInstruments(1), nullptr);
    // AsBlock gives a const view, and the test has to fill the record through it, hence the cast.
    auto* block = const_cast<StockUserBlock*>(blocks->GetStockAt(0)->AsBlock());
    block->codeInfo = CodeInfo(0x1400, "B1");
    // Four characters of two bytes each; no terminator is copied.
    std::memcpy(block->blockName, "我的板块", 8);
    EXPECT_EQ(WriteInitFile(former), 1);
    EXPECT_EQ(WriteInitFile(blocks), 1);
    EXPECT_TRUE(base::File::Exists(InitPath("-4096.int")));
    // A block record takes 88 bytes in the file, against 56 for an ordinary instrument, so the
    // record size depends on the bourse.
    EXPECT_EQ(ReadFile(InitPath("5120.int")).size(), 6280u + 88);

    FreeAllBourses();
    ReadInitDataFile("");
    ASSERT_NE(GetBourseInfo(0xF000), nullptr);
    EXPECT_EQ(GetBourseInfo(0xF000)->GetStockAt(0)->GetCode(), "600001");
    ASSERT_NE(GetBourseInfo(0x1400), nullptr);
    EXPECT_GBK_EQ(GetBourseInfo(0x1400)->GetStockAt(0)->GetName(), "我的板块");
    EXPECT_NE(FindBlock("我的板块", kFindByName), nullptr);
}

TEST_F(InitFileTest, BourseWithoutArrayWritesAnEmptyListAndReadsAsOne) {
    auto bourse = std::make_unique<CQXBourseInfo>(0x1200);
    bourse->image.tradeDate = 20240101;
    // The result 0 does not mean that no file was made: the head, the image and the count are
    // still written, as the size on the next line shows.
    EXPECT_EQ(WriteInitFile(bourse.get()), 0);
    EXPECT_EQ(ReadFile(InitPath("4608.int")).size(), 4u + 6272 + 4);
    CQXBourseInfo other(0x1200);
    EXPECT_EQ(ReadInitFile(&other), 1);
    EXPECT_EQ(int32_t{other.image.tradeDate}, 20240101);
    EXPECT_EQ(other.GetStocks(), nullptr);
    EXPECT_EQ(WriteInitFile(nullptr), 0);
    EXPECT_EQ(ReadInitFile(nullptr), 0);
    EXPECT_EQ(WriteInitFileOfMarket(0x3100), 0);
}

TEST_F(InitFileTest, DamagedFilesAreRefusedOrCutToWholeRecords) {
    const std::string good = ShanghaiFile();
    std::string otherVersion = good;
    Poke32(otherVersion, 0, 999);
    std::string tooManyTypes = good;
    // The sub-type count lies 30 bytes into the image, which itself starts after the 4-byte
    // version. Both 61 and -1 must be turned down before the count is used.
    Poke16(tooManyTypes, 4 + 30, 61);
    std::string negativeTypes = good;
    Poke16(negativeTypes, 4 + 30, -1);
    std::string hugeCount = good;
    // This count times 56 does not fit in 32 bits, so the reader has to go by the bytes present:
    // 280 bytes of records give five instruments.
    Poke32(hugeCount, 6276, 0x7FFFFFFF);
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        int stocks;  // instruments afterwards (-1: the bourse is as it was)
        bool logged;
        // A 0 here means that nothing can be read back from the path, which sets the file of
        // another version apart from the damaged ones that stay as they were.
        size_t sizeAfter;  // the file's size afterwards
    } cases[] = {
        {"eight bytes", good.substr(0, 8), 0, -1, false, 8},
        {"other version", otherVersion, 0, -1, false, 0},
        {"image cut", good.substr(0, 3000), 0, -1, true, 3000},
        {"61 sub-types", tooManyTypes, 0, -1, true, good.size()},
        {"negative sub-types", negativeTypes, 0, -1, true, good.size()},
        {"half a record at the end", good.substr(0, good.size() - 28), 1, 4, true,
         good.size() - 28},
        {"count far beyond the records", hugeCount, 1, 5, true, good.size()},
    };
    // For the half record, 6532 - 6280 leaves 252 bytes: four whole records of 56 and 28 bytes
    // that are dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreeAllBourses();
        // The log is removed for each case, so that an entry from an earlier one cannot count for
        // this one.
        base::File::Remove(Setting() + "runlog.dat");
        auto bourse = std::make_unique<CQXBourseInfo>(0x1100);
        // Registration gets the unique_ptr itself, so the test keeps a raw pointer for the checks
        // that follow.
        CQXBourseInfo* raw = bourse.get();
        ASSERT_EQ(RegisterBourseInfo(bourse), 1);
        // A marker that no good file holds: if it is still 11 after a refused read, the image was
        // not touched.
        raw->image.tradeDate = 11;
        WriteFile(InitPath("4352.int"), c.bytes);
        EXPECT_EQ(ReadInitFile(raw), c.result);
        if (c.stocks == -1) {
            EXPECT_EQ(int32_t{raw->image.tradeDate}, 11);
            EXPECT_EQ(raw->GetStocks(), nullptr);
        } else {
            EXPECT_EQ(raw->GetStockCount(), c.stocks);
            EXPECT_EQ(raw->GetStockAt(c.stocks - 1)->GetCode(),
                      c.stocks == 4 ? "600004" : "600006");
        }
        EXPECT_EQ(!RunLog().empty(), c.logged) << testing_support::Readable(RunLog());
        EXPECT_EQ(ReadFile(InitPath("4352.int")).size(), c.sizeAfter);
    }
}

TEST_F(InitFileTest, FolderReadSkipsNamesThatAreNoBourse) {
    const std::string good = ShanghaiFile();
    WriteFile(InitPath("4352.int"), good);
    WriteFile(InitPath("abc.int"), good);
    WriteFile(InitPath("65536.int"), good);  // low 16 bits 0
    // 4608 is 0x1200, a usable market number, so it is being a folder that must keep this name
    // out.
    base::MakeFolder(InitPath("4608.int"));
    WriteFile(InitPath("4353.txt"), good);
    ReadInitDataFile("");
    EXPECT_NE(GetBourseInfo(0x1100), nullptr);
    EXPECT_EQ(GetBourseInfo(0x1200), nullptr);
    // The skipped files hold good bytes, so one taken by mistake could show up as a further bourse
    // in this count.
    int bourses = 0;
    ForEachBourse([&](CQXBourseInfo&) { ++bourses; });
    EXPECT_EQ(bourses, 1);
}

TEST_F(InitFileTest, WriterThatCannotReplaceTheFileReportsAndReturnsZero) {
    ASSERT_EQ(Build(ShanghaiBlock()), 1);
    ASSERT_TRUE(base::MakePath(InitPath("4352.int\\")));  // a folder where the file goes
    EXPECT_EQ(WriteInitFile(GetBourseInfo(0x1100)), 0);
    // The folder is still there, so the writer did not clear the path to make room for its file.
    EXPECT_TRUE(base::IsFolder(InitPath("4352.int")));
    EXPECT_FALSE(RunLog().empty());
}

TEST_F(InitFileTest, TrendFileOfAnotherDayIsDeleted) {
    ASSERT_EQ(Build(ShanghaiBlock()), 1);
    const CQXBourseInfo* sh = GetBourseInfo(0x1100);
    const std::string path = win_ + "FenshiDat\\4352.fen";
    EXPECT_EQ(GetTrendFilePath(*sh, "fen"), path);
    auto header = [](int32_t date) {
        DataFileHeader h;
        h.tradeDate = date;
        return std::string(reinterpret_cast<const char*>(&h), sizeof h) + "data";
    };

    WriteFile(path, header(20240305));
    // The result is 1 whether the file is kept or deleted, so the tests look at the file itself.
    // The date it is compared with is the bourse's 20240305, the default of ShanghaiBlock.
    EXPECT_EQ(CheckTrendFileDate(sh), 1);
    EXPECT_TRUE(base::File::Exists(path));

    WriteFile(path, header(20240304));
    EXPECT_EQ(CheckTrendFileDate(sh), 1);
    EXPECT_FALSE(base::File::Exists(path));

    WriteFile(path, std::string(10, 'x'));  // too short for a head: date 0
    EXPECT_EQ(CheckTrendFileDate(sh), 1);
    EXPECT_FALSE(base::File::Exists(path));

    // A file that the data store holds open is left alone.
    WriteFile(path, header(1));
    {
        // Date 1 differs from the bourse's date, so the open handle is what keeps the file. The
        // inner scope closes it before the last call below.
        base::File held;
        ASSERT_TRUE(held.Open(path, base::File::modeRead | base::File::shareDenyNone));
        EXPECT_EQ(CheckTrendFileDate(sh), 1);
        EXPECT_TRUE(base::File::Exists(path));
    }
    EXPECT_EQ(CheckTrendFileDate(nullptr), 1);
    EXPECT_EQ(CheckTrendFileDate(sh), 1);  // missing now or deleted: fine either way
}

}  // namespace
