/*
 * Checks the import of day bars from .dad files through CFXJFile and .dfx files through CDfxFile.
 * The helpers build such files byte by byte, and the tests write them into a temporary program
 * folder. OpenSource() must come first: it checks the file and indexes its blocks, which
 * ReadInstrumentBars() and ReadRawRecords() then find by market and code. Damage inside a file
 * does not fail the opening; it ends the index, keeps the blocks before it and leaves a line in
 * the run log.
 */
#include "qdata/day_importer.h"

#include <base/file.h>
#include <base/path.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

namespace {

using qdata::CDfxFile;
using qdata::CFXJFile;

// 2024-03-05 00:00 and 2024-03-06 09:30 in Asia/Shanghai.
constexpr int64_t kMar5 = 1709568000;
// Midnight of 5 March in Shanghai is still 4 March, 16:00, in UTC, so the dates expected below
// come out right only in Shanghai time. The 09:30 here shows that the time of day is dropped.
constexpr int64_t kMar6 = 1709568000 + 86400 + 9 * 3600 + 1800;

template <typename T>
void Put(std::string* s, T v) {
    // Appends the value's bytes in memory order and without padding, so the helpers fix the file
    // layout by the types they pass.
    s->append(reinterpret_cast<const char*>(&v), sizeof v);
}

// 32 bytes: the marker, the code filled with blanks to 8 characters, and 20 bytes of zeros.
void DadHead(std::string* s, const char* code) {
    Put<uint32_t>(s, 0xFFFFFFFFu);
    std::string text(code);
    text.resize(8, ' ');
    s->append(text);
    s->append(20, '\0');
}

// 36 bytes: an 8-byte time, four prices, volume, amount and 4 spare bytes. The prices are price,
// +1, +2 and +3, so a swapped field shows up in the bars.
void DadRecord(std::string* s, int64_t time, float price, float volume, float amount) {
    Put(s, time);
    for (int i = 0; i < 4; ++i) Put(s, price + static_cast<float>(i));
    Put(s, volume);
    Put(s, amount);
    s->append(4, '\0');
}

// 28 bytes. The last word is the length of the records in bytes, not their number.
void DfxHead(std::string* s, uint16_t market, const char* code, uint32_t length) {
    Put<uint32_t>(s, 0xFFFFFFFFu);
    Put(s, CodeInfo(market, code));
    s->append(12, '\0');
    Put(s, length);
}

// 30 bytes: the date, six numbers from base+1 to base+6 and a 16-bit word. The distinct numbers
// show which field each one ends up in.
void DfxRecord(std::string* s, int32_t date, int32_t base) {
    Put(s, date);
    for (int i = 1; i < 7; ++i) Put(s, base + i);
    Put<uint16_t>(s, 0x80);
}

// 20 bytes: type, time and two further numbers; the first block follows directly.
std::string DfxFileHead() {
    std::string s;
    Put<uint32_t>(&s, qdata::kDfxFileType);
    Put<int64_t>(&s, kMar5);
    Put<int32_t>(&s, 2);
    Put<int32_t>(&s, 4000);
    return s;
}

class DayImporterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        char pattern[] = "/tmp/qdata_importer_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        // The importer writes its log below the program folder, so each test gets a folder, and
        // with it a log, of its own.
        base::SetProgramFolder(native_);
        win_ = base::ProgramFolder();
    }
    void TearDown() override {
        base::SetProgramFolder(saved_);
        base::DeleteTree(base::WinPath(native_));
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = win_ + name;
        EXPECT_TRUE(base::AtomicReplaceFile(path, bytes));
        return path;
    }
    // Empty when no log has been written, which one test relies on to show that nothing was
    // reported.
    std::string RunLog() {
        std::string bytes;
        base::ReadWholeFile(win_ + "Setting\\runlog.dat", &bytes);
        return bytes;
    }
    std::string native_, win_, saved_;
};

TEST_F(DayImporterTest, DadBlocksAfterLeadingBytesAreIndexedAndConverted) {
    // Four bytes before the first marker, so the reader has to search for the marker instead of
    // expecting it at offset 0.
    std::string s = "JUNK";
    DadHead(&s, "SH600000");
    DadRecord(&s, kMar5, 2.3f, 1234.9f, 56789.6f);
    DadRecord(&s, kMar6, 12.34f, 10.0f, 20.0f);
    // Found below as code 001 in market 0x1200: the prefix may be in lower case, and a short
    // number is filled up with zeros.
    DadHead(&s, "sz1");  // last block ends at the end of the file
    DadRecord(&s, kMar5, 5.0f, 1.0f, 2.0f);
    CFXJFile f;
    ASSERT_EQ(f.OpenSource(Write("a.DAD", s), nullptr), 1);
    EXPECT_EQ(f.BlockCount(), 2u);

    // A stock's sub-type in the caller's key still finds the block of its bourse.
    auto bars = f.ReadInstrumentBars(CodeInfo(0x1101, "600000"), 1000);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].date, 20240305u);
    EXPECT_EQ(bars[0].open, 2300);  // the float nearest 2.3 is rounded, not truncated to 2299
    EXPECT_EQ(bars[0].high, 3300);
    EXPECT_EQ(bars[0].close, 5300);
    // Volume and amount are cut, not rounded: 1234.9 gives 1234 and 56789.6 gives 56789.
    EXPECT_EQ(bars[0].volume, 1234u);
    EXPECT_EQ(bars[0].amount, 56789);
    EXPECT_EQ(bars[0].price28, 0);
    EXPECT_EQ(bars[1].date, 20240306u);
    EXPECT_EQ(bars[1].open, 12340);

    // An index keeps the amount word as it stands.
    auto index = f.ReadInstrumentBars(CodeInfo(0x1100, "600000"), 0);
    ASSERT_EQ(index.size(), 2u);
    // With a factor of 0 the price 2.3 comes out as 2, as it would with a factor of 1, and not as
    // 0.
    EXPECT_EQ(index[0].open, 2);
    float amount = 56789.6f;
    int32_t word;
    std::memcpy(&word, &amount, 4);
    // Copies the float's four bytes into an integer, since the bar is expected to hold that bit
    // pattern and not the number 56789.
    EXPECT_EQ(index[0].amount, word);

    auto sz = f.ReadInstrumentBars(CodeInfo(0x1200, "001"), 1);
    ASSERT_EQ(sz.size(), 1u);
    EXPECT_EQ(sz[0].close, 8);
    EXPECT_TRUE(f.ReadInstrumentBars(CodeInfo(0x1100, "000001"), 1).empty());

    const std::string raw = f.ReadRawRecords(CodeInfo(0x1100, "600000"));
    // Two records of 32 bytes, although each takes 36 in the file.
    ASSERT_EQ(raw.size(), 64u);
    int32_t date;
    std::memcpy(&date, raw.data(), 4);
    // The 8-byte time has been replaced by a date number in the first word.
    EXPECT_EQ(date, 20240305);
    EXPECT_EQ(raw[28], 0);
    // Past the 4 leading bytes, the 32-byte head and the 8-byte time come four prices and the
    // volume, 20 bytes that stand unchanged at offset 8 of the raw record.
    EXPECT_EQ(raw.substr(8, 20), s.substr(4 + 32 + 8, 20));
}

TEST_F(DayImporterTest, DadBlockOfMoreThan32KilobytesIsReadWhole) {
    // 1,000 records of 36 bytes: a 16-bit block length would wrap after 910.
    std::string s;
    DadHead(&s, "SH600000");
    for (int i = 0; i < 1000; ++i) DadRecord(&s, kMar5 + 86400 * i, 1.0f, 1.0f, 1.0f);
    DadHead(&s, "SH600004");
    DadRecord(&s, kMar6, 3.0f, 1.0f, 1.0f);
    CFXJFile f;
    ASSERT_EQ(f.OpenSource(Write("long.dad", s), nullptr), 1);
    EXPECT_EQ(f.BlockCount(), 2u);
    const auto bars = f.ReadInstrumentBars(CodeInfo(0x1101, "600000"), 1);
    ASSERT_EQ(bars.size(), 1000u);
    EXPECT_EQ(bars.back().open, 1);
    // The following block is found with its own price, so the long block ended exactly where it
    // should.
    const auto next = f.ReadInstrumentBars(CodeInfo(0x1101, "600004"), 1);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].open, 3);
}

// The market is part of an instrument's key. The different prices and bar counts show which block
// an answer came from.
TEST_F(DayImporterTest, OneCodeInTwoMarketsStaysTwoInstruments) {
    std::string s;
    DadHead(&s, "SH000001");
    DadRecord(&s, kMar5, 1.0f, 1.0f, 1.0f);
    DadHead(&s, "SZ000001");
    DadRecord(&s, kMar5, 7.0f, 1.0f, 1.0f);
    DadRecord(&s, kMar6, 7.0f, 1.0f, 1.0f);
    DadHead(&s, "SH000001");  // a repeated instrument: the first block wins
    DadRecord(&s, kMar5, 9.0f, 1.0f, 1.0f);
    CFXJFile f;
    ASSERT_EQ(f.OpenSource(Write("b.dad", s), nullptr), 1);
    auto sh = f.ReadInstrumentBars(CodeInfo(0x1100, "000001"), 1);
    auto sz = f.ReadInstrumentBars(CodeInfo(0x1200, "000001"), 1);
    // One bar at price 1: the repeated block with price 9 neither replaces the first one nor adds
    // to it.
    ASSERT_EQ(sh.size(), 1u);
    ASSERT_EQ(sz.size(), 2u);
    EXPECT_EQ(sh[0].open, 1);
    EXPECT_EQ(sz[0].open, 7);
}

TEST_F(DayImporterTest, DamagedOrForeignBlockEndsTheIndexWithALogLine) {
    struct Case {
        const char* name;
        bool truncate;       // cut the last record of the second block short
        const char* second;  // code text of the second block
    } cases[] = {{"foreign.dad", false, "HK0001"},
                 {"unsafe.dad", false, "SH..\\x"},
                 {"short.dad", true, "SZ000002"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string s;
        DadHead(&s, "SH600001");
        DadRecord(&s, kMar5, 1.0f, 1.0f, 1.0f);
        DadHead(&s, c.second);
        DadRecord(&s, kMar5, 1.0f, 1.0f, 1.0f);
        // Leaves 33 of the last record's 36 bytes, so the second block no longer holds whole
        // records.
        if (c.truncate) s.resize(s.size() - 3);
        CFXJFile f;
        ASSERT_EQ(f.OpenSource(Write(c.name, s), nullptr), 1);
        EXPECT_EQ(f.BlockCount(), 1u);
        EXPECT_EQ(f.ReadInstrumentBars(CodeInfo(0x1100, "600001"), 1).size(), 1u);
        // The log grows over the three cases, so each uses its own file name and looks for that.
        EXPECT_NE(RunLog().find(c.name), std::string::npos);
    }
}

TEST_F(DayImporterTest, DadRecordsWithTimesOutsideTheCalendarAreDropped) {
    std::string s;
    DadHead(&s, "SH600000");
    DadRecord(&s, kMar5, 1.0f, 1.0f, 1.0f);
    // Such a record is dropped on its own: the good one after the three bad ones is still read,
    // leaving two of five.
    DadRecord(&s, int64_t{0x7FFFFFFFFFFFFFF0}, 2.0f, 1.0f, 1.0f);  // a year past int
    DadRecord(&s, int64_t{-0x7FFFFFFFFFFFFFF0}, 3.0f, 1.0f, 1.0f);
    DadRecord(&s, int64_t{1} << 40, 4.0f, 1.0f, 1.0f);  // the year 34,000 and more
    DadRecord(&s, kMar6, 5.0f, 1.0f, 1.0f);
    CFXJFile f;
    ASSERT_EQ(f.OpenSource(Write("time.dad", s), nullptr), 1);
    const auto bars = f.ReadInstrumentBars(CodeInfo(0x1101, "600000"), 1);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].date, 20240305u);
    EXPECT_EQ(bars[1].date, 20240306u);
    EXPECT_EQ(bars[1].open, 5);
}

TEST_F(DayImporterTest, DfxBlockWithARefusedLengthEndsTheIndex) {
    // A length word above INT32_MAX moves the reader nowhere; with a marker where the records
    // would start the block still looked whole, and the index took it for ever.
    std::string s = DfxFileHead();
    DfxHead(&s, 0x1100, "600000", 30);
    DfxRecord(&s, 20240305, 100);
    // The length is one more than INT32_MAX. The marker that follows stands where the records
    // would begin, which makes the block look finished.
    DfxHead(&s, 0x1100, "600004", 0x80000000u);
    Put<uint32_t>(&s, 0xFFFFFFFFu);
    s.append(40, '\0');
    CDfxFile f;
    ASSERT_EQ(f.OpenSource(Write("loop.dfx", s), nullptr), 1);
    EXPECT_EQ(f.BlockCount(), 1u);
    EXPECT_EQ(f.ReadInstrumentBars(CodeInfo(0x1100, "600000"), 1).size(), 1u);
    EXPECT_NE(RunLog().find("loop.dfx"), std::string::npos);
}

TEST_F(DayImporterTest, OpenRefusesWrongFilesAndHonoursTheKeepRunningFlag) {
    std::string s;
    DadHead(&s, "SH600000");
    DadRecord(&s, kMar5, 1.0f, 1.0f, 1.0f);
    CFXJFile dad;
    EXPECT_EQ(dad.OpenSource(win_ + "missing.dad", nullptr), 0);
    // The content is valid; the .txt ending alone makes the opening fail.
    EXPECT_EQ(dad.OpenSource(Write("x.txt", s), nullptr), 0);
    EXPECT_FALSE(dad.IsOpen());
    // An empty path is accepted and returns 1, unlike the path of a missing file.
    EXPECT_EQ(dad.OpenSource("", nullptr), 1);
    // Despite the variable's name, 0 is the value that tells the reader to end. The opening still
    // succeeds, but no block is indexed; a null pointer means there is no such flag.
    std::atomic<int> stop{0};
    ASSERT_EQ(dad.OpenSource(Write("c.dad", s), &stop), 1);
    EXPECT_EQ(dad.BlockCount(), 0u);

    CDfxFile dfx;
    // One byte short of the 20-byte head.
    EXPECT_EQ(dfx.OpenSource(Write("short.dfx", DfxFileHead().substr(0, 19)), nullptr), 0);
    std::string wrong = DfxFileHead();
    wrong[0] = 2;
    EXPECT_EQ(dfx.OpenSource(Write("wrong.dfx", wrong), nullptr), 0);
    // A well-formed .dad content under a .dfx name is refused, because the head's type does not
    // match.
    EXPECT_EQ(dfx.OpenSource(Write("dad.dfx", s), nullptr), 0);
    EXPECT_FALSE(dfx.IsOpen());
}

TEST_F(DayImporterTest, DfxBlocksReadBackIncludingLongOnes) {
    std::string s = DfxFileHead();
    DfxHead(&s, 0x1100, "600000", 60);
    DfxRecord(&s, 20240305, 100);
    DfxRecord(&s, 20240306, 200);
    // More than 32,767 bytes of records: the whole 32-bit length counts.
    const int kLong = 1200;
    // 1200 records of 30 bytes make 36,000 bytes, more than a signed 16-bit length can hold.
    DfxHead(&s, 0x1200, "000001", kLong * 30);
    // Plain counting soon leaves the calendar, up to 20001300, yet 1,200 bars are expected back:
    // unlike .dad times, these dates are not a reason to drop a record.
    for (int i = 0; i < kLong; ++i) DfxRecord(&s, 20000101 + i, i);
    // The same code in the other bourse is an instrument of its own.
    DfxHead(&s, 0x1200, "600000", 30);
    DfxRecord(&s, 20240305, 900);
    // The closing marker and a zero word are 8 bytes, less than a block head, and count as the
    // regular end.
    Put<uint32_t>(&s, 0xFFFFFFFFu);
    Put<uint32_t>(&s, 0);
    CDfxFile f;
    ASSERT_EQ(f.OpenSource(Write("m.DFX", s), nullptr), 1);
    EXPECT_EQ(f.BlockCount(), 3u);
    EXPECT_EQ(RunLog(), "");  // the trailer is no damaged block

    auto bars = f.ReadInstrumentBars(CodeInfo(0x1100, "600000"), 1000);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[1].date, 20240306u);
    // For base 200 the first number is the open, the fifth the amount and the sixth the volume.
    EXPECT_EQ(bars[1].open, 201);
    EXPECT_EQ(bars[1].amount, 205);
    EXPECT_EQ(bars[1].volume, 206u);
    // Set to the largest int, where bars from a .dad file have 0. The 0x80 at the end of the
    // record does not reach the bar's flags either.
    EXPECT_EQ(bars[1].price28, 2147483647);
    EXPECT_EQ(bars[1].flags, 0);
    EXPECT_EQ(f.ReadInstrumentBars(CodeInfo(0x1200, "000001"), 1).size(),
              static_cast<size_t>(kLong));
    const auto other = f.ReadInstrumentBars(CodeInfo(0x1200, "600000"), 1);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].open, 901);

    const std::string raw = f.ReadRawRecords(CodeInfo(0x1100, "600000"));
    ASSERT_EQ(raw.size(), 64u);
    // Each 30-byte record is copied unchanged, from offset 20 + 28 for the first, and filled with
    // two zeros to 32 bytes.
    EXPECT_EQ(raw.substr(0, 30), s.substr(20 + 28, 30));
    EXPECT_EQ(raw.substr(30, 2), std::string(2, '\0'));
}

}  // namespace
