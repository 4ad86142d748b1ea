/*
 * Checks sorting and searching in arrays of raw fixed-size records, and the byte block of
 * financial statements that rests on them. A view describes an array by record size, key offset,
 * key type and index range, and one comparison serves both the sort and the search. The statement
 * block is filled by Append, must be sorted by report date before it is searched, and then answers
 * by single date or by range. The last tests cover the key that remembers what was loaded, and the
 * translation of field names to ids.
 */
#include "formula/sorted_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "data_host_double.h"

namespace {

// A statement record of the store: code, report date, values[n] = base + n.
std::vector<uint8_t> MakeStatement(const char* code, uint32_t date, float base = 0.0f) {
    // The record starts as zeros, so a code shorter than six characters ends with a zero byte.
    std::vector<uint8_t> record(kStatementSize, 0);
    // At most six bytes are copied and no terminator; a full code fills its place completely.
    std::memcpy(record.data(), code, std::min<size_t>(std::strlen(code), 6));
    std::memcpy(record.data() + kStatementDateOffset, &date, sizeof date);
    for (int n = 0; n < kStatementValueCount; ++n) {
        const float v = base + static_cast<float>(n);
        std::memcpy(record.data() + kStatementValueOffset + 4 * n, &v, sizeof v);
    }
    return record;
}

// An ASSERT may stand only in a function that returns void, and a failure leaves this helper, not
// the test that called it.
void AppendStatement(HostByteBuffer* block, const char* code, uint32_t date, float base = 0.0f) {
    const std::vector<uint8_t> record = MakeStatement(code, date, base);
    ASSERT_TRUE(block->Append(record.data(), static_cast<int>(record.size())));
}

}  // namespace

// Negative key types choose a number format: -8 double, -7 float, -6 and -5 unsigned and signed 16
// bits, -4 and -2 unsigned 32 bits, -3 and -1 signed 32 bits. The same bytes can thus order either
// way: 0xFFFF is 65535 and sorts after 1 as unsigned, but is -1 as signed. The types 0 and -9 make
// any two keys equal.
TEST(CompareRecordKey, ComparesByKeyType) {
    const double d1 = 1.5, d2 = 2.5;
    const float f1 = -1.0f, f2 = 1.0f;
    const uint16_t u1 = 0xFFFF, u2 = 1;
    const int16_t s1 = -1, s2 = 1;
    const uint32_t w1 = 0x80000000u, w2 = 1;
    const struct {
        const void* a;
        const void* b;
        int type;
        int expected;
    } cases[] = {
        {&d1, &d2, -8, -1}, {&d2, &d1, -8, 1},  {&d1, &d1, -8, 0},
        {&f1, &f2, -7, -1}, {&u1, &u2, -6, 1},  {&s1, &s2, -5, -1},
        {&w1, &w2, -4, 1},  {&w1, &w2, -2, 1},   // unsigned: 0x80000000 is large
        {&w1, &w2, -3, -1}, {&w1, &w2, -1, -1},  // signed: it is negative
        {&d1, &d2, 0, 0},   {&d1, &d2, -9, 0},   // all keys equal
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareRecordKey(c.a, c.b, c.type), c.expected) << "type " << c.type;
    }
}

// A positive key type is the length of a text key. Bytes after a zero do not count, and neither
// does a difference beyond the length, so ABCDEF and ABCDEG are equal at length 5.
TEST(CompareRecordKey, TextsEndAtTheFirstZeroByte) {
    EXPECT_EQ(CompareRecordKey("AB\0XYZ", "AB\0QRS", 6), 0);
    EXPECT_EQ(CompareRecordKey("ABCDEF", "ABCDEG", 6), -1);
    EXPECT_EQ(CompareRecordKey("\xB0\xA1", "AB", 2), 1);  // bytes compare unsigned
    EXPECT_EQ(CompareRecordKey("ABCDEF", "ABCDEG", 5), 0);
}

TEST(SortAndFindRecords, SortsAnyRangeAndFindsEveryKey) {
    // The key sits between two other fields, so a wrong key offset would compare the tag or the
    // padding instead.
    struct Record {
        uint32_t tag;
        uint32_t key;
        uint32_t pad;
    };
    // The fixed seed gives the same keys on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const int n : {0, 1, 2, 3, 10, 257}) {
        std::vector<Record> records(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Doubling makes the keys even, so the odd key searched for at the end is certain to
            // be missing. Duplicates can occur.
            records[static_cast<size_t>(i)] = {static_cast<uint32_t>(i),
                                               static_cast<uint32_t>(random() % 100000) * 2, 0};
        }
        RecordArrayView view;
        view.records = reinterpret_cast<uint8_t*>(records.data());
        view.recordSize = sizeof(Record);
        view.keyOffset = offsetof(Record, key);
        view.keyType = -4;
        view.first = 0;
        // The last index is inclusive. For an empty array it becomes -1, which sort and search
        // must take as nothing to do.
        view.last = n - 1;
        SortRecords(&view);
        for (int i = 1; i < n; ++i) {
            ASSERT_LE(records[static_cast<size_t>(i - 1)].key, records[static_cast<size_t>(i)].key);
        }
        for (int i = 0; i < n; ++i) {
            const uint32_t key = records[static_cast<size_t>(i)].key;
            const int at = FindRecord(&view, &key, true);
            ASSERT_GE(at, 0);
            // The key is compared and not the index, because with duplicates the search may land
            // on another record with the same key.
            EXPECT_EQ(records[static_cast<size_t>(at)].key, key);
        }
        const uint32_t odd = 3;  // every key is even
        EXPECT_EQ(FindRecord(&view, &odd, true), -1);
    }
}

TEST(SortAndFindRecords, MissingOrBadViewsDoNothing) {
    uint32_t keys[3] = {3, 1, 2};
    RecordArrayView view;
    view.records = reinterpret_cast<uint8_t*>(keys);
    view.recordSize = 4;
    // Two bytes of offset plus a four-byte key make six, more than the record size of four.
    view.keyOffset = 2;  // the key would leave the record
    view.keyType = -4;
    view.first = 0;
    view.last = 2;
    SortRecords(&view);
    // The first element is enough to show that nothing moved, since a sort would have put 1 in
    // front.
    EXPECT_EQ(keys[0], 3u);
    EXPECT_EQ(FindRecord(&view, &keys[0], true), -1);
    view.keyOffset = 0;
    view.first = -1;  // a range that begins before the array
    SortRecords(&view);
    EXPECT_EQ(keys[0], 3u);
    EXPECT_EQ(FindRecord(&view, &keys[0], true), -1);
    EXPECT_EQ(FindRecord(nullptr, &keys[0], true), -1);
    // The view is valid again, so the missing key is the sole reason for the -1.
    view.first = 0;
    EXPECT_EQ(FindRecord(&view, nullptr, true), -1);
    SortRecords(nullptr);
}

class StatementBlock : public ::testing::Test {
  protected:
    void SetUp() override {
        // Stored out of order: the sort puts them in date order.
        AppendStatement(&block_, "600000", 20230930, 300);
        AppendStatement(&block_, "600000", 20230331, 100);
        AppendStatement(&block_, "600000", 20230630, 200);
        // The searches below depend on this order; Append itself just adds at the end.
        block_.SortStatements();
    }
    HostByteBuffer block_;
};

TEST_F(StatementBlock, SortsByReportDate) {
    ASSERT_EQ(block_.GetStatementCount(), 3);
    EXPECT_EQ(HostByteBuffer::StatementDate(block_.GetStatement(0)), 20230331u);
    EXPECT_EQ(HostByteBuffer::StatementDate(block_.GetStatement(1)), 20230630u);
    EXPECT_EQ(HostByteBuffer::StatementDate(block_.GetStatement(2)), 20230930u);
    EXPECT_EQ(block_.GetStatement(3), nullptr);
    EXPECT_EQ(block_.GetStatement(-1), nullptr);
}

// The arguments are the date, the first index, the end index, whether the nearest statement will
// do, and whether an exact search is binary. With -1 for both indexes the whole block is searched.
// Nearest takes the first statement on or after the date, or the last one if none is that late:
// 20230701 gives index 2, the September statement. An exact search gives -1 instead.
TEST_F(StatementBlock, FindsStatementsByDate) {
    const struct {
        uint32_t date;
        bool nearest;
        bool exactBinary;
        int expected;
    } cases[] = {
        {20230630, true, false, 1},  {20230701, true, false, 2},  // the first one after it
        {20240315, true, false, 2},                               // beyond all: the last one
        {20220101, true, false, 0},                               // before all: the first one
        {20230630, false, true, 1},  {20230701, false, true, -1},
        {20230930, false, false, 2}, {20230701, false, false, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(block_.FindStatement(c.date, -1, -1, c.nearest, c.exactBinary), c.expected)
            << c.date << " nearest " << c.nearest << " binary " << c.exactBinary;
    }
    // A range that ends before the statement of the date.
    EXPECT_EQ(block_.FindStatement(20230930, 0, 2, false, false), -1);
    // The end index is exclusive, so the range 0 to 2 holds March and June. September is beyond
    // both, and nearest falls back to the last one inside the range, index 1.
    EXPECT_EQ(block_.FindStatement(20230930, 0, 2, true, false), 1);
    // An empty block has no nearest statement either.
    EXPECT_EQ(HostByteBuffer().FindStatement(20230630, -1, -1, true, false), -1);
}

// The result is a half-open range, from first up to but not including end. For 20230630 to
// 20231231 the last date resolves to index 2, which becomes the end, so just the June statement is
// inside. Dates in reverse order still yield one statement. A single date that is not there gives
// first -1 with end 0, so first has to be tested before walking the range.
TEST_F(StatementBlock, FindsDateRanges) {
    const struct {
        int32_t first, last;
        int expectedFirst, expectedEnd;
    } cases[] = {
        {-1, -1, 2, 3},              // the latest statement only
        {20230630, 20230630, 1, 2},  // exactly that statement
        {20230701, 20230701, -1, 0},
        {20230630, 20231231, 1, 2},  // the end is the nearest statement of the last date
        {0, 0, 0, 3},                // every statement
        {20230701, 20230101, 2, 3},
    };
    for (const auto& c : cases) {
        // 99 is not a possible result here, so an output left unwritten would be noticed.
        int first = 99;
        int end = 99;
        block_.FindStatementRange(c.first, c.last, &first, &end);
        EXPECT_EQ(first, c.expectedFirst) << c.first << "-" << c.last;
        EXPECT_EQ(end, c.expectedEnd) << c.first << "-" << c.last;
    }
}

TEST_F(StatementBlock, NeedsStatementsOfAnotherCodeOrWithoutRealDates) {
    EXPECT_FALSE(block_.NeedsStatements("600000"));
    // An empty code asks for nothing, so the block is good enough.
    EXPECT_FALSE(block_.NeedsStatements(""));
    EXPECT_FALSE(block_.NeedsStatements("6000001"));  // only six characters count
    EXPECT_TRUE(block_.NeedsStatements("600001"));
    EXPECT_TRUE(HostByteBuffer().NeedsStatements("600000"));

    HostByteBuffer undated;
    // A statement with date 0 is a placeholder: the code matches, but the block still counts as
    // lacking statements.
    AppendStatement(&undated, "600000", 0);
    EXPECT_TRUE(undated.NeedsStatements("600000"));
}

TEST_F(StatementBlock, ReadsFieldsById) {
    const uint8_t* june = block_.GetStatement(1);
    EXPECT_EQ(GetStatementFieldValue(june, 50000).value(), 200.0);
    // The id minus 50000 is the position of the value, and the June values start at 200, so id
    // 50117 gives 200 + 117 = 317. The next id, 50118, is the report date itself. Ids outside
    // these and a null statement give the invalid number.
    EXPECT_EQ(GetStatementFieldValue(june, 50117).value(), 317.0);
    EXPECT_EQ(GetStatementFieldValue(june, 50118).value(), 20230630.0);
    EXPECT_EQ(GetStatementFieldValue(june, 50119).value(), kInvalidNumber);
    EXPECT_EQ(GetStatementFieldValue(june, 49999).value(), kInvalidNumber);
    EXPECT_EQ(GetStatementFieldValue(nullptr, 50000).value(), kInvalidNumber);
}

TEST(StatementBlockMemo, ComparesTheSecondNumberAndTheText) {
    HostByteBuffer block;
    // A fresh block matches no key.
    EXPECT_FALSE(block.IsLoadedKey(1, 2, "list"));
    block.SetLoadedKey(20230101, 20231231, "list");
    EXPECT_TRUE(block.IsLoadedKey(20230101, 20231231, "list"));
    EXPECT_TRUE(block.IsLoadedKey(19990101, 20231231, "list"));  // the first is not compared
    EXPECT_FALSE(block.IsLoadedKey(20230101, 20231230, "list"));
    EXPECT_FALSE(block.IsLoadedKey(20230101, 20231231, "List"));
    const std::string longName(40, 'x');
    // The stored text is cut to 31 characters, but the text asked for is not. So 31 letters match,
    // and the full 40 that were stored do not.
    block.SetLoadedKey(1, 2, longName);
    EXPECT_TRUE(block.IsLoadedKey(1, 2, std::string(31, 'x')));
    EXPECT_FALSE(block.IsLoadedKey(1, 2, longName));
}

TEST(StatementBlock2, IgnoresARemainderAndAllocatesThroughTheHost) {
    // The same steps run without and with the host's hooks, so both ways of allocating must behave
    // alike.
    for (const bool hooks : {false, true}) {
        // The scope is declared before the block and therefore destroyed after it, so the hooks
        // are still in place when the block frees its memory.
        std::unique_ptr<SharedHooksScope> scope;
        if (hooks) scope = std::make_unique<SharedHooksScope>();
        HostByteBuffer block;
        AppendStatement(&block, "600000", 20230331);
        const uint8_t tail[10] = {};
        // Ten bytes are less than a record, so they add to the size but not to the statement
        // count, which is rounded down.
        ASSERT_TRUE(block.Append(tail, sizeof tail));
        EXPECT_EQ(block.size(), kStatementSize + 10);
        EXPECT_EQ(block.GetStatementCount(), 1);
        // A null source or a length of zero counts as success and changes nothing.
        EXPECT_TRUE(block.Append(nullptr, 5));
        EXPECT_TRUE(block.Append(tail, 0));
        EXPECT_EQ(block.size(), kStatementSize + 10);
        block.Resize(block.size());  // the same size zeroes the bytes
        EXPECT_EQ(HostByteBuffer::StatementDate(block.GetStatement(0)), 0u);
        block.Resize(0);
        EXPECT_FALSE(block.HasData());
        EXPECT_EQ(block.GetStatementCount(), 0);
    }
}

// A name of up to three digits is taken as a number and added to 50000, with or without a map: 12
// gives 50012, while 1000 is refused. Other names need the map, after spaces are trimmed and
// letters made upper case, so " eps " finds EPS.
TEST(StatementFieldId, NamesAndNumbers) {
    StatementFieldMap map;
    map["净利润"] = {50029, 7};
    map["EPS"] = {50032, 0};
    const struct {
        const char* name;
        bool withMap;
        int expected;
    } cases[] = {
        {"12", false, 50012},    {"1000", false, -1},    {"", false, -1},     {" 7 ", false, 50007},
        {"999", false, 50999},   {"-1", false, -1},      {"abc", false, -1},  {"净利润", false, -1},
        {"净利润", true, 50029}, {" eps ", true, 50032}, {"12", true, 50012},
    };
    for (const auto& c : cases) {
        SetStatementFieldMap(c.withMap ? &map : nullptr);
        EXPECT_EQ(GetStatementFieldId(c.name), c.expected) << c.name;
    }
    SetStatementFieldMap(&map);
    // Both members start at 1 so that each write can be seen. A plain number has no extra, and the
    // 7 left by the lookup before must be overwritten with 0.
    StatementFieldEntry entry{1, 1};
    EXPECT_EQ(GetStatementFieldId("净利润", &entry), 50029);
    EXPECT_EQ(entry.id, 50029);
    EXPECT_EQ(entry.extra, 7);
    EXPECT_EQ(GetStatementFieldId("5", &entry), 50005);
    EXPECT_EQ(entry.id, 50005);
    EXPECT_EQ(entry.extra, 0);
    // The map is a local, so the global pointer to it is removed before it goes out of scope.
    SetStatementFieldMap(nullptr);
}
