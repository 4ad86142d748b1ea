/*
 * Checks the byte layout and update rules of a trend file by writing through CQXTrendFile and
 * comparing the raw bytes afterwards. A file is a 16-byte header, one 318-byte entry per
 * instrument (8 bytes of code, 310 of position area), then the data blocks the entries point to.
 * Open in the fixture gives the tests a common way in; map_ is filled by opening and belongs to
 * the fixture, so several tests clear it before they reopen.
 */
#include "qdata/trend_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/run_log.h"
#include "local_files_fixture.h"

namespace {

// The count is the word at offset 12. Open passes 0 there; the built file carries the real number.
std::string Header(int32_t date, int32_t count = 0) {
    std::string h(16, '\0');
    const int32_t words[4] = {12344321, date, 4000, count};
    std::memcpy(h.data(), words, 16);
    return h;
}

// Copied bytewise because offsets need not be aligned: the second entry's position area starts at
// 16 + 318 + 8 = 342, which is no multiple of 4.
int32_t WordAt(const std::string& bytes, size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

class TrendFileTest : public DataFolderTest {
  protected:
    // Opens the file at path_ with `list` and the trading date; returns OpenHistoryBaseFile's
    // result.
    int Open(CQXTrendFile& file, const std::vector<CodeInfo>& list, int32_t date,
             bool rebuild = false) {
        // Attached before the list is opened, because opening is what fills the map.
        file.SetPositionMap(&map_);
        file.OpenTrendFile(path_, false);
        std::string h = Header(date);
        return file.OpenHistoryBaseFile(reinterpret_cast<unsigned char*>(h.data()), list, rebuild);
    }
    std::string path_ = "";
    TrendPositionMap map_;
    const CodeInfo gold1_{0x6101, "AU9999"};
    const CodeInfo gold2_{0x6102, "AU9999"};  // same code, other market of the bourse
    const CodeInfo silver_{0x6101, "AG9999"};
    void SetUp() override {
        DataFolderTest::SetUp();
        path_ = win_ + "24832.fen";
    }
};

}  // namespace

TEST_F(TrendFileTest, BuildsTheEntryAreaAndKeysByTheFullCode) {
    CQXTrendFile file;
    // gold1_ and gold2_ share the code text, gold1_ and silver_ the market. A key made from either
    // half alone would merge two of the three entries.
    ASSERT_EQ(Open(file, {gold1_, gold2_, silver_}, 20240102), 1);
    file.Close();
    const std::string bytes = ReadAll(path_);
    ASSERT_EQ(bytes.size(), 16u + 3 * 318);
    EXPECT_EQ(bytes.substr(0, 16), Header(20240102, 3));
    for (int i = 0; i < 3; ++i) {
        // Entries start at 16, 334 and 652, their position areas 8 bytes later at 24, 342 and 660.
        const size_t entry = 16 + i * 318;
        EXPECT_EQ(WordAt(bytes, entry + 8), 0);
        EXPECT_EQ(WordAt(bytes, entry + 12), static_cast<int32_t>(entry + 8));  // own offset
        EXPECT_EQ(bytes.substr(entry + 16, 310 - 8), std::string(302, '\0'));
    }
    EXPECT_EQ(bytes.substr(16 + 318, 8), std::string(reinterpret_cast<const char*>(&gold2_), 8));
    EXPECT_EQ(map_.size(), 3u);
    EXPECT_NE(file.FindEntry(gold1_), file.FindEntry(gold2_));
    EXPECT_EQ(file.FindEntry(CodeInfo(0x6101, "XX")), nullptr);
}

TEST_F(TrendFileTest, BlockWritesKeepTheOtherRegionAndNeverPassTheReserve) {
    // A 432-byte head and room for three 36-byte points: 540 bytes.
    const int reserve = 432 + 36 * 3;
    std::string first(reserve, 'a');
    {
        CQXTrendFile file;
        ASSERT_EQ(Open(file, {gold1_, gold2_}, 20240102), 1);
        ASSERT_EQ(file.WriteTrendRecord(gold1_, first.data(), 432 + 36, reserve), 1);
        ASSERT_EQ(file.WriteTrendRecord(gold2_, first.data(), 432, reserve), 1);
        const std::string head(432, 'h');
        ASSERT_EQ(file.WriteTrendRecord(gold1_, head.data(), 432, reserve), 1);
        // The head part of this write is 'p' as well, yet the read below expects 'h' there: a
        // write longer than 432 bytes changes only the points behind the head.
        std::string points(432 + 36 * 2, 'p');
        ASSERT_EQ(
            file.WriteTrendRecord(gold1_, points.data(), static_cast<int>(points.size()), reserve),
            1);
        std::string out;
        ASSERT_EQ(file.ReadTrendRecord(gold1_, &out, nullptr, 0), 1);
        EXPECT_EQ(out, std::string(432, 'h') + std::string(72, 'p'));
    }
    const std::string before = ReadAll(path_);
    const size_t blocks = 16 + 2 * 318;
    // The blocks start at 652 and each takes its full 540 bytes, so the file has 1732 bytes
    // although gold2_ wrote only 432.
    ASSERT_EQ(before.size(), blocks + 2 * reserve);
    // Within the position area, the word at 8 is the block's place in the file and the word at 12
    // the number of bytes in use.
    EXPECT_EQ(WordAt(before, 16 + 8 + 8), static_cast<int32_t>(blocks));
    EXPECT_EQ(WordAt(before, 16 + 8 + 12), 432 + 72);
    EXPECT_EQ(before.substr(blocks + 504, 36), std::string(36, '\0'));  // zero-filled reserve

    // Reopened, the reserve is the distance to the next block: a longer write is refused.
    CQXTrendFile file;
    ASSERT_EQ(Open(file, {gold1_, gold2_}, 20240102), 1);
    // 576 bytes against a distance of 540; the larger reserve passed by the caller does not help.
    std::string tooLong(reserve + 36, 'x');
    EXPECT_EQ(file.WriteTrendRecord(gold1_, tooLong.data(), reserve + 36, reserve + 36), 0);
    file.Close();
    EXPECT_EQ(ReadAll(path_), before);
}

TEST_F(TrendFileTest, ReopenKeepsTheDayRebuildsOnChange) {
    std::string block(432, 't');
    {
        CQXTrendFile file;
        ASSERT_EQ(Open(file, {gold1_}, 20240102), 1);
        ASSERT_EQ(file.WriteTrendRecord(gold1_, block.data(), 432, 468), 1);
    }
    const size_t dayLength = ReadAll(path_).size();
    {
        // With the map emptied, the entry has to come from the file again.
        map_.clear();
        CQXTrendFile file;
        ASSERT_EQ(Open(file, {gold1_}, 20240102), 1);
        std::string out;
        EXPECT_EQ(file.ReadTrendRecord(gold1_, &out, nullptr, 0), 1);
        EXPECT_EQ(out, block);
    }
    EXPECT_EQ(ReadAll(path_).size(), dayLength);
    {
        map_.clear();
        CQXTrendFile file;
        // Another trading date drops the stored block, which leaves 16 + 318 = 334 bytes.
        ASSERT_EQ(Open(file, {gold1_}, 20240103), 1);
        std::string out;
        EXPECT_EQ(file.ReadTrendRecord(gold1_, &out, nullptr, 0), 0);
    }
    EXPECT_EQ(ReadAll(path_).size(), 16u + 318);
}

TEST_F(TrendFileTest, MoreThanTenThousandInstrumentsAreNotRebuiltAtEveryOpen) {
    std::vector<CodeInfo> list;
    // One more than the 10000 entries a file takes. If the stored 10000 were compared with the
    // 10001 asked for, the list would look changed at every open and the blocks would be lost;
    // reading list[5] back rules that out.
    for (int i = 0; i < 10001; ++i) list.emplace_back(0x6101, std::to_string(i).c_str());
    std::string block(432, 'k');
    {
        CQXTrendFile file;
        ASSERT_EQ(Open(file, list, 20240102), 1);
        EXPECT_EQ(map_.size(), 10000u);
        ASSERT_EQ(file.WriteTrendRecord(list[5], block.data(), 432, 432), 1);
    }
    map_.clear();
    CQXTrendFile file;
    ASSERT_EQ(Open(file, list, 20240102), 1);
    std::string out;
    EXPECT_EQ(file.ReadTrendRecord(list[5], &out, nullptr, 0), 1);
    int count = 0;
    EXPECT_EQ(file.GetIndexEntries(&count).size(), 10000u * 318);
    EXPECT_EQ(count, 10000);
}

TEST_F(TrendFileTest, DamagedFilesAreRebuiltWithARunLogLine) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The entry's own offset is right (16 + 8 = 24), but its block offset 9999 lies beyond the
    // 334-byte file.
    std::string badOffset = Header(20240102, 1) + std::string(318, '\0');
    const int32_t own = 24, data = 9999;
    std::memcpy(badOffset.data() + 16 + 8 + 4, &own, 4);
    std::memcpy(badOffset.data() + 16 + 8 + 8, &data, 4);
    const Case cases[] = {
        {"short entry area", Header(20240102, 1) + std::string(100, '\0')},
        {"block past the end", badOffset},
        {"tiny", std::string(10, 'x')},
    };
    for (const Case& c : cases) {
        map_.clear();
        WriteAll(path_, c.bytes);
        // Removed so that a log line found below belongs to this case.
        base::File::Remove(GetRunLogPath());
        CQXTrendFile file;
        ASSERT_EQ(Open(file, {gold1_}, 20240102), 1) << c.name;
        std::string out;
        EXPECT_EQ(file.ReadTrendRecord(gold1_, &out, nullptr, 0), 0) << c.name;
        file.Close();
        EXPECT_EQ(ReadAll(path_).size(), 16u + 318) << c.name;
        // The 10-byte file is rebuilt too, but no log line is demanded for it.
        if (c.bytes.size() > 16) {
            EXPECT_NE(ReadAll(GetRunLogPath()).find("RUVuraDar"), std::string::npos) << c.name;
        }
    }
}

TEST_F(TrendFileTest, PositionPartsAreAddressedInsideTheArea) {
    CQXTrendFile file;
    ASSERT_EQ(Open(file, {gold1_}, 20240102), 1);
    const std::string part(112, 'q');
    // Part offsets count from byte 16 of the position area: 24 lands on bytes 40 to 151. Offset
    // 200 would end at 16 + 200 + 112 = 328, past the 310 bytes, and is refused.
    ASSERT_EQ(file.WritePositionPart(gold1_, part.data(), 24, 112), 1);
    EXPECT_EQ(file.WritePositionPart(gold1_, part.data(), 200, 112), 0);
    EXPECT_EQ(file.WritePositionPart(gold1_, part.data(), -1, 4), 0);
    unsigned char record[310];
    ASSERT_EQ(file.ReadPosition(gold1_, record, 310), 1);
    EXPECT_EQ(file.ReadPosition(gold1_, record, 311), 0);
    for (int i = 0; i < 310; ++i) {
        EXPECT_EQ(record[i] == 'q', i >= 40 && i < 152) << i;
    }
    EXPECT_EQ(GetMarketIndex(0x5112), 0x12);
    EXPECT_EQ(GetMarketIndex(0x6112), 2);
}
