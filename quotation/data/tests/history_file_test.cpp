/*
 * Exercises CHisDataFile, which keeps the records of several days in one file: a 28-byte head, an
 * index of 16-byte entries, then the blocks of the days. The tests call Load first, go on with
 * WriteDay and ReadDay, and partly close the object to compare the raw bytes on disk. An index
 * entry holds a day's date, block offset, record count and block capacity. The cases check that
 * these stay in step with the blocks when days are added, grown, replaced or damaged.
 */
#include "qdata/history_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "local_files_fixture.h"

namespace {

// n tick records of 24 bytes, each filled with its own byte.
std::string Ticks(int n, char first) {
    // The fill byte goes up by one per record, so a comparison shows which records came back and
    // in what order.
    std::string out;
    for (int i = 0; i < n; ++i) out += std::string(24, static_cast<char>(first + i));
    return out;
}

// Copies with memcpy because the offset need not be aligned for an int32_t. The caller keeps
// offset + 4 within the string.
int32_t WordAt(const std::string& bytes, size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

class HistoryFileTest : public DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // win_ is filled by the base SetUp, so that call has to come first.
        path_ = win_ + "600000.tik";
    }
    std::string path_;
};

}  // namespace

TEST_F(HistoryFileTest, NewFileGetsAHeadAndItsFirstDayBehindTheIndex) {
    CHisDataFile file(path_, kHisTagTicks);
    ASSERT_EQ(file.Load(), 1);
    std::string out;
    EXPECT_EQ(file.ReadDay(&out, nullptr, -1, -1, 0, 20240102), 0);
    const std::string day = Ticks(3, 'a');
    ASSERT_EQ(file.WriteDay(day.data(), 3, nullptr, 20240102), 1);
    file.Close();
    const std::string bytes = ReadAll(path_);
    // The head takes 28 bytes and the index 250 entries of 16, so the first block starts at 28 +
    // 4000 = 4028; three records of 24 bytes add 72.
    ASSERT_EQ(bytes.size(), 4028u + 72);
    EXPECT_EQ(WordAt(bytes, 0), kHisTagTicks);
    EXPECT_EQ(WordAt(bytes, 12), 2003);
    EXPECT_EQ(WordAt(bytes, 16), 1);
    // Two 16-bit numbers share this word: the record size 24 in the low half and the entry size 16
    // in the high half.
    EXPECT_EQ(WordAt(bytes, 20), 24 | 16 << 16);
    EXPECT_EQ(WordAt(bytes, 24), 250);
    EXPECT_EQ(WordAt(bytes, 28 + 4), 20240102);
    EXPECT_EQ(WordAt(bytes, 28 + 8), 4028);
    // Record count in the low half, capacity in the high half; a new block gets just the capacity
    // of its first write.
    EXPECT_EQ(WordAt(bytes, 28 + 12), 3 | 3 << 16);
    EXPECT_EQ(bytes.substr(4028), day);
}

TEST_F(HistoryFileTest, ReadsDaysBySelectorAndRecordsFromTheNewest) {
    CHisDataFile file(path_, kHisTagTicks);
    ASSERT_EQ(file.Load(), 1);
    ASSERT_EQ(file.WriteDay(Ticks(25, 'A').data(), 25, nullptr, 20240103), 1);
    ASSERT_EQ(file.WriteDay(Ticks(2, 'a').data(), 2, nullptr, 20240102), 1);  // sorted in
    std::string out;
    unsigned char entry[16];
    // Selector 0 takes the day of the reference date; start 0 with count 10 takes its newest ten
    // records, returned in stored order.
    ASSERT_EQ(file.ReadDay(&out, entry, 0, 0, 10, 20240103), 1);
    EXPECT_EQ(out, Ticks(25, 'A').substr(15 * 24));  // records 16 to 25
    // A positive selector is itself the date, and start -1 asks for the whole day.
    ASSERT_EQ(file.ReadDay(&out, nullptr, 20240102, -1, 0, 0), 1);
    EXPECT_EQ(out, Ticks(2, 'a'));
    // Days back: a later reference date counts the last day as the first one back.
    ASSERT_EQ(file.ReadDay(nullptr, entry, -1, -1, 0, 20240104), 1);
    EXPECT_EQ(WordAt(std::string(reinterpret_cast<char*>(entry), 16), 4), 20240103);
    ASSERT_EQ(file.ReadDay(nullptr, entry, -1, -1, 0, 20240103), 1);
    EXPECT_EQ(WordAt(std::string(reinterpret_cast<char*>(entry), 16), 4), 20240102);
    EXPECT_EQ(file.ReadDay(nullptr, entry, -3, -1, 0, 20240103), 0);
    // A request may count back any number of days: the farthest finds none.
    EXPECT_EQ(file.ReadDay(&out, entry, INT32_MIN, 0, 2, 20240104), 0);
    EXPECT_EQ(file.ReadDay(&out, entry, INT32_MIN, 0, 2, 20240103), 0);
    EXPECT_EQ(file.ReadDay(&out, nullptr, 20240105, -1, 0, 0), 0);
    // Skipping the newest 20 of 25 records would leave five, so the window slides back to the
    // oldest ten, 10 * 24 = 240 bytes.
    ASSERT_EQ(file.ReadDay(&out, nullptr, 20240103, 20, 10, 0), 1);  // start + count past
    EXPECT_EQ(out, Ticks(25, 'A').substr(0, 240));
}

TEST_F(HistoryFileTest, GrowingDayMovesToTheEndAndLaterDaysMoveDown) {
    CHisDataFile file(path_, kHisTagTicks);
    ASSERT_EQ(file.Load(), 1);
    ASSERT_EQ(file.WriteDay(Ticks(2, 'a').data(), 2, nullptr, 20240102), 1);
    ASSERT_EQ(file.WriteDay(Ticks(2, 'k').data(), 2, nullptr, 20240103), 1);
    ASSERT_EQ(file.WriteDay(Ticks(1, 'x').data(), 1, nullptr, 20240102), 1);  // keeps its place
    // Three records exceed the capacity of two, so the old block is closed up: 20240103 slides
    // down to 4028 and 20240102 goes behind it at 4028 + 48.
    ASSERT_EQ(file.WriteDay(Ticks(3, 'p').data(), 3, nullptr, 20240102), 1);  // grows
    std::string out;
    unsigned char entry[16];
    ASSERT_EQ(file.ReadDay(&out, entry, 20240103, -1, 0, 0), 1);
    EXPECT_EQ(out, Ticks(2, 'k'));
    EXPECT_EQ(WordAt(std::string(reinterpret_cast<char*>(entry), 16), 8), 4028);
    ASSERT_EQ(file.ReadDay(&out, entry, 20240102, -1, 0, 0), 1);
    EXPECT_EQ(out, Ticks(3, 'p'));
    EXPECT_EQ(WordAt(std::string(reinterpret_cast<char*>(entry), 16), 8), 4028 + 48);
    file.Close();
    EXPECT_EQ(ReadAll(path_).size(), 4028u + 48 + 72);
}

TEST_F(HistoryFileTest, TakenOverEntryNeverOverwritesTheNextDay) {
    CHisDataFile file(win_ + "small.dat", kHisTagSmall);  // 12 entries of 16-byte records
    ASSERT_EQ(file.Load(), 1);
    const std::string big(16 * 5, 'b');
    ASSERT_EQ(file.WriteDay(big.data(), 5, nullptr, 20240101), 1);
    // Together with day 1 these fill the twelve entries, so the next new date has to displace one.
    for (int d = 2; d <= 12; ++d) {
        const std::string rec(16, static_cast<char>('a' + d));
        ASSERT_EQ(file.WriteDay(rec.data(), 1, nullptr, 20240100 + d), 1);
    }
    // Day 13 takes over the oldest entry (capacity 5) at the file end with a block of 1.
    ASSERT_EQ(file.WriteDay(std::string(16, 'N').data(), 1, nullptr, 20240113), 1);
    const std::string day14(16, 'F');
    ASSERT_EQ(file.WriteDay(day14.data(), 1, nullptr, 20240114), 1);
    // Rewriting day 13 with 4 records must not run into day 14's block.
    ASSERT_EQ(file.WriteDay(std::string(64, 'M').data(), 4, nullptr, 20240113), 1);
    std::string out;
    ASSERT_EQ(file.ReadDay(&out, nullptr, 20240114, -1, 0, 0), 1);
    EXPECT_EQ(out, day14);
    ASSERT_EQ(file.ReadDay(&out, nullptr, 20240113, -1, 0, 0), 1);
    EXPECT_EQ(out, std::string(64, 'M'));
    EXPECT_EQ(file.ReadDay(&out, nullptr, 20240101, -1, 0, 0), 0);
}

TEST_F(HistoryFileTest, IncompatibleHeadsAreStartedAfreshDamagedDaysAreRefused) {
    {
        // The object lives in its own block so that it is gone before the next one opens the same
        // path.
        CHisDataFile file(path_, kHisTagTicks);
        ASSERT_EQ(file.Load(), 1);
        ASSERT_EQ(file.WriteDay(Ticks(2, 'a').data(), 2, nullptr, 20240102), 1);
    }
    {
        CHisDataFile other(path_, kHisTagOrderBook);  // another kind: emptied
        ASSERT_EQ(other.Load(), 1);
        const int32_t days = other.head().dayCount;  // packed field: copy before binding
        EXPECT_EQ(days, 0);
    }
    // Just the head is left; the index takes up room in the file once a day is written.
    EXPECT_EQ(ReadAll(path_).size(), 28u);
    {
        CHisDataFile file(path_, kHisTagTicks);
        ASSERT_EQ(file.Load(), 1);
        ASSERT_EQ(file.WriteDay(Ticks(2, 'a').data(), 2, nullptr, 20240102), 1);
    }
    // A file cut inside the day's block: the head survives, the day is refused.
    std::string bytes = ReadAll(path_);
    // The file shrinks from 4076 to 4066 bytes, so 38 of the block's 48 bytes remain.
    WriteAll(path_, bytes.substr(0, bytes.size() - 10));
    CHisDataFile file(path_, kHisTagTicks);
    ASSERT_EQ(file.Load(), 1);
    std::string out;
    EXPECT_EQ(file.ReadDay(&out, nullptr, 20240102, -1, 0, 0), 0);
    file.Close();
    // Refusing the day must leave the file as it was found.
    EXPECT_EQ(ReadAll(path_), bytes.substr(0, bytes.size() - 10));

    CHisDataFile unknown(win_ + "x.mss", 20031005);
    // Load returns 1 for this tag too, so its result does not tell whether days can be stored;
    // WriteDay answers that with 0.
    EXPECT_EQ(unknown.Load(), 1);
    EXPECT_EQ(unknown.WriteDay(bytes.data(), 1, nullptr, 20240102), 0);
}
