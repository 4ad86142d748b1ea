/*
 * Runs CDataMerger over small day files in a temporary program folder and compares the merged file
 * byte for byte with blocks built here. A test starts from the two sources laid down by SetUp, may
 * add or replace some through Source, then calls Run and reads the result through Output.
 * SourceRecord makes the input, while Merged and Block make the expected bytes from the same
 * dates. The program folder is process-wide, so it is saved before a test and put back after it.
 */
#include "qdata/day_merger.h"

#include <base/file.h>
#include <base/path.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "qdata/day_importer.h"

namespace {

using qdata::CDataMerger;
using qdata::MergeParams;

const char* const kNoTarget =
    "^_^ 请您告诉我您要将结果输出到何处?\r\n\r\n或者您指定的日期为无效日期\r\n\r\n";

// Appends the raw memory of v in the host's byte order, so T has to be trivially copyable.
template <typename T>
void Put(std::string* s, T v) {
    s->append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A 40-byte source record: date, then words date%1000*10+k, the eighth word 0x12345678.
std::string SourceRecord(uint32_t date) {
    // For 20100131 the remainder is 131, so the words are 1311 to 1316. The date takes 4 bytes,
    // the words 24, the constant 4 and the zeros 8.
    std::string s;
    Put(&s, date);
    for (int k = 1; k < 7; ++k) Put<int32_t>(&s, static_cast<int32_t>(date % 1000 * 10 + k));
    Put<uint32_t>(&s, 0x12345678u);
    s.append(8, '\0');
    return s;
}

// Keeps the date, the six words and the first two bytes of the eighth word: 4 + 24 + 2 = 30. The
// last ten bytes of a source record do not reach the output.
std::string Merged(uint32_t date) { return SourceRecord(date).substr(0, 30); }

// The length field before the records is in bytes, not records: two merged records give 60.
std::string Block(uint16_t market, const char* code, const std::string& records) {
    std::string s;
    Put<uint32_t>(&s, 0xFFFFFFFFu);
    Put(&s, CodeInfo(market, code));
    s.append(12, '\0');
    Put<uint32_t>(&s, static_cast<uint32_t>(records.size()));
    return s + records;
}

class DayMergerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        char pattern[] = "/tmp/qdata_merger_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        base::SetProgramFolder(native_);
        win_ = base::ProgramFolder();
        root_ = win_ + "src\\";
        out_ = win_ + "out.dfx";
        Source("shase\\day\\600000.day", {20100130, 20100131, 20100201});
        Source("sznse\\day\\000001.day", {20100131});
    }
    void TearDown() override {
        base::SetProgramFolder(saved_);
        base::DeleteTree(base::WinPath(native_));
    }
    void Source(const std::string& name, const std::vector<uint32_t>& dates) {
        std::string bytes;
        for (uint32_t d : dates) bytes += SourceRecord(d);
        const std::string path = root_ + name;
        ASSERT_TRUE(base::MakePath(base::PathFolder(path)));
        ASSERT_TRUE(base::AtomicReplaceFile(path, bytes));
    }
    std::string Output() {
        std::string bytes;
        base::ReadWholeFile(out_, &bytes);
        return bytes;
    }
    // second is a day count when small (1, 3) and an end date when it is written as one
    // (20100201); 0 takes the dates from the data.
    std::string Run(int32_t start, int32_t second, int mode = 0,
                    const std::vector<CodeInfo>& selected = {}) {
        MergeParams p;
        p.startDate = start;
        p.countOrEnd = second;
        p.outputPath = out_;
        p.mode = mode;
        return merger_.GenerateMergedFile(p, root_, selected);
    }
    CDataMerger merger_;
    std::string native_, win_, saved_, root_, out_;
};

TEST_F(DayMergerTest, OneDateWritesOneBlockPerFileWithThatDate) {
    std::vector<std::vector<int>> progress;
    merger_.SetNotifyWindow([&](int stage, int total, int value) -> const std::atomic<int>* {
        progress.push_back({stage, total, value});
        return nullptr;
    });
    const std::string msg = Run(20100131, 1);
    EXPECT_EQ(progress, (std::vector<std::vector<int>>{{0, 2, 0}, {5, 2, 1}, {5, 2, 2}}));
    EXPECT_EQ(msg, "^_^ 数据生成成功!\r\n\r\n^_^ 结果文件:" + out_ + "!\r\n\r\n");
    const std::string bytes = Output();
    ASSERT_GE(bytes.size(), 20u);
    uint32_t type;
    int32_t count, tail;
    std::memcpy(&type, bytes.data(), 4);
    std::memcpy(&count, bytes.data() + 12, 4);
    std::memcpy(&tail, bytes.data() + 16, 4);
    EXPECT_EQ(type, 12344321u);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(tail, 4000);
    std::string expected =
        Block(0x1100, "600000", Merged(20100131)) + Block(0x1200, "000001", Merged(20100131));
    // A marker followed by zero, where a code would stand, closes the list of blocks.
    Put<uint32_t>(&expected, 0xFFFFFFFFu);
    Put<uint32_t>(&expected, 0);
    EXPECT_EQ(bytes.substr(20), expected);

    // The importer reads the result back.
    qdata::CDfxFile dfx;
    ASSERT_EQ(dfx.OpenSource(out_, nullptr), 1);
    auto bars = dfx.ReadInstrumentBars(CodeInfo(0x1200, "000001"), 1);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].date, 20100131u);
    // 131 * 10 + 6: the sixth word after the date is read back as the volume.
    EXPECT_EQ(bars[0].volume, 1316u);
}

TEST_F(DayMergerTest, FileWithoutTheDateGivesNoBlockButCountsInTheHead) {
    Run(20100130, 1);
    const std::string bytes = Output();
    int32_t count;
    std::memcpy(&count, bytes.data() + 12, 4);
    // 000001 has no record for 20100130, yet the head still counts both source files.
    EXPECT_EQ(count, 2);
    std::string expected = Block(0x1100, "600000", Merged(20100130));
    Put<uint32_t>(&expected, 0xFFFFFFFFu);
    Put<uint32_t>(&expected, 0);
    EXPECT_EQ(bytes.substr(20), expected);
}

TEST_F(DayMergerTest, DayCountAndEndDateRunAcrossMonthEnds) {
    // Three days from 20100130 and an inclusive end of 20100201 give the same list; weekend days
    // stay in it.
    for (int32_t second : {3, 20100201}) {
        SCOPED_TRACE(second);
        EXPECT_EQ(Run(20100130, second), "^_^ 数据生成成功,结果文件:" + out_ + "\r\n\r\n");
        EXPECT_EQ(merger_.Dates(), (std::vector<int32_t>{20100130, 20100131, 20100201}));
        const std::string bytes = Output();
        const std::string first =
            Block(0x1100, "600000", Merged(20100130) + Merged(20100131) + Merged(20100201));
        EXPECT_EQ(bytes.substr(20, first.size()), first);
    }
}

TEST_F(DayMergerTest, DatesFromTheDataOfTheFirstFile) {
    Run(20000101, 0);
    EXPECT_EQ(merger_.Dates(), (std::vector<int32_t>{20100130, 20100131, 20100201}));
    // One date in the data: that date is merged.
    Source("shase\\day\\600000.day", {20100131});
    EXPECT_EQ(Run(20000101, 0), "^_^ 数据生成成功!\r\n\r\n^_^ 结果文件:" + out_ + "!\r\n\r\n");
}

TEST_F(DayMergerTest, DatesFromTheDataGrowWithEachFileAndLongFilesReadOnce) {
    // Every word of the first file is a date, in file order, repeats once; a later file adds
    // its own dates, and its block follows the order of the list.
    std::vector<uint32_t> many;
    // Steps of 3 give 20100133 and other numbers that are no calendar dates; they are taken as
    // they stand. The second 1500 records repeat the first.
    for (uint32_t i = 0; i < 3000; ++i) many.push_back(20100130 + i % 1500 * 3);
    Source("shase\\day\\600000.day", many);
    Source("sznse\\day\\000001.day", {20100131, 20100130, 20100131});
    Run(20000101, 0);
    // 1500 from the first file plus 20100131 from the second, whose 20100130 is already listed.
    ASSERT_EQ(merger_.Dates().size(), 1501u);
    EXPECT_EQ(merger_.Dates()[1], 20100133);
    EXPECT_EQ(merger_.Dates().back(), 20100131);
    const std::string bytes = Output();
    std::string first;
    for (uint32_t i = 0; i < 1500; ++i) first += Merged(20100130 + i * 3);
    const std::string firstBlock = Block(0x1100, "600000", first);
    ASSERT_GE(bytes.size(), 20 + firstBlock.size());
    EXPECT_EQ(bytes.substr(20, firstBlock.size()), firstBlock);
    EXPECT_EQ(bytes.substr(20 + firstBlock.size()),
              Block(0x1200, "000001", Merged(20100130) + Merged(20100131)) +
                  std::string("\xFF\xFF\xFF\xFF\0\0\0\0", 8));
}

TEST_F(DayMergerTest, BadTargetsAndCancelLeaveTheOldFileAlone) {
    ASSERT_TRUE(base::AtomicReplaceFile(out_, "old"));
    EXPECT_EQ(Run(20991231, 1), kNoTarget);  // later than today: no date
    EXPECT_EQ(Output(), "old");

    // A flag holding 0 means stop. The merger reaches it through the pointer the callback returns;
    // a null return, as in the first test, lets the run finish.
    std::atomic<int> keep{0};
    merger_.SetNotifyWindow([&](int, int, int) -> const std::atomic<int>* { return &keep; });
    EXPECT_EQ(Run(20100131, 1), "O_O 用户终止生成" + out_ + "\r\n\r\n");
    EXPECT_EQ(Output(), "old");

    // Without this the flag, still 0, would end the next runs as cancelled.
    merger_.SetNotifyWindow(nullptr);
    EXPECT_EQ(Run(20050101, 1), ":-( 没有找到任何数据,生成 " + out_ + " 失败!\r\n\r\n");
    EXPECT_EQ(Output(), "old");

    const std::string blocked = out_;
    // Run takes its target from out_, so the member is changed for this one call and then put
    // back.
    out_ = win_ + "nofolder\\out.dfx";
    EXPECT_EQ(Run(20100131, 1), ":-( 操作文件:" + out_ + "失败\r\n\r\n");
    out_ = blocked;

    MergeParams p;
    p.startDate = 20100131;
    p.countOrEnd = 1;
    EXPECT_EQ(merger_.GenerateMergedFile(p, root_, {}), kNoTarget);
}

TEST_F(DayMergerTest, SelectedInstrumentsAndMinuteRecords) {
    // A start date of 20100105 selects 1050930 and 1051000, whose leading 105 is the month and
    // day; 1061000 belongs to the next day.
    Source("shase\\min\\600000.day", {1050930, 1051000, 1061000});
    Source("shase\\min\\600001.day", {1050930});
    // Just the first entry finds a source: 0x1101 leads to the shase file, and its block carries
    // 0x1100. The second is no usable code, and the third asks for 600001 under 0x1201 while that
    // file lies in shase.
    std::vector<CodeInfo> selected{CodeInfo(0x1101, "600000"), CodeInfo(0x1100, "..\\x"),
                                   CodeInfo(0x1201, "600001")};
    Run(20100105, 1, 1, selected);
    EXPECT_EQ(merger_.Sources().size(), 1u);
    std::string expected = Block(0x1100, "600000", Merged(1050930) + Merged(1051000));
    Put<uint32_t>(&expected, 0xFFFFFFFFu);
    Put<uint32_t>(&expected, 0);
    EXPECT_EQ(Output().substr(20), expected);
}

}  // namespace
