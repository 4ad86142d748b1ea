/*
 * Checks in-place sorting, binary search and key comparison of fixed-size records that are reached
 * through a raw byte descriptor. RandomRows makes repeatable rows, Describe points a descriptor at
 * them, and after the call ExpectOrdered looks at neighbouring keys while ExpectSameRows looks for
 * damaged or lost rows. ExpectOrdered relies on CompareRecordKeys, so the fixed expectations in
 * the last test underpin the sorting tests. A descriptor borrows the vector's storage, so the
 * vector must not reallocate while it is in use.
 */
#include "common/record_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

#pragma pack(push, 1)
// The fields add up to 6+8+4+2+2+4+4+4 = 34 bytes. Having no padding lets whole rows be compared
// with memcmp.
struct Row {
    char code[6];
    double d;
    float f;
    uint16_t u16;
    int16_t i16;
    uint32_t u32;
    int32_t i32;
    int32_t serial;  // position before sorting, to check that rows move whole
};
#pragma pack(pop)
static_assert(sizeof(Row) == 34);

// The type is one of the kKey constants or, for text, the width in bytes, such as 6.
struct KeyDesc {
    const char* name;
    int16_t offset;
    int16_t type;
};
// Tests pick entry 6 by position, so a new key belongs at the end.
const KeyDesc kKeys[] = {
    {"double", offsetof(Row, d), kKeyDouble}, {"float", offsetof(Row, f), kKeyFloat},
    {"u16", offsetof(Row, u16), kKeyUInt16},  {"i16", offsetof(Row, i16), kKeyInt16},
    {"u32", offsetof(Row, u32), kKeyUInt32},  {"u32b", offsetof(Row, u32), kKeyUInt32Alt},
    {"i32", offsetof(Row, i32), kKeyInt32},   {"i32b", offsetof(Row, i32), kKeyInt32Alt},
    {"text", offsetof(Row, code), 6},
};

// The same arguments give the same rows again. One draw x fills the key fields of a row, so x = -5
// gives code "00005" without its sign, u16 65531 and i32 -5. A spread of 0 makes x 0 in each row
// and so the keys equal.
std::vector<Row> RandomRows(size_t n, unsigned seed, int spread) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> v(-spread, spread);
    std::vector<Row> rows(n);
    for (size_t i = 0; i < n; ++i) {
        Row& r = rows[i];
        std::memset(&r, 0, sizeof r);
        const int x = v(rng);
        char code[16];
        std::snprintf(code, sizeof code, "%05d", (x < 0 ? -x : x) % 100000);
        // The memset above leaves the sixth byte zero, which ends the five digits.
        std::memcpy(r.code, code, 5);
        r.d = x / 7.0;
        r.f = static_cast<float>(x) / 3.0f;
        r.u16 = static_cast<uint16_t>(x);
        r.i16 = static_cast<int16_t>(x);
        r.u32 = static_cast<uint32_t>(x);
        r.i32 = x;
        r.serial = static_cast<int32_t>(i);
    }
    return rows;
}

// The last index is inclusive, and -2 stands for the final row: 20 rows give last = 19.
RecordSortDesc Describe(std::vector<Row>& rows, const KeyDesc& k, int first = 0, int last = -2) {
    RecordSortDesc d;
    d.records = reinterpret_cast<uint8_t*>(rows.data());
    d.recordSize = sizeof(Row);
    d.keyOffset = k.offset;
    d.keyType = k.type;
    d.first = first;
    d.last = last == -2 ? static_cast<int32_t>(rows.size()) - 1 : last;
    return d;
}

// Equal neighbours pass in both directions. A failed ASSERT leaves only this helper, so the
// calling test goes on.
void ExpectOrdered(const std::vector<Row>& rows, const KeyDesc& k, bool ascending) {
    for (size_t i = 1; i < rows.size(); ++i) {
        const auto* a = reinterpret_cast<const uint8_t*>(&rows[i - 1]) + k.offset;
        const auto* b = reinterpret_cast<const uint8_t*>(&rows[i]) + k.offset;
        const int c = CompareRecordKeys(a, b, k.type);
        ASSERT_TRUE(ascending ? c <= 0 : c >= 0) << k.name << " at " << i;
    }
}

// Works on copies, so ordering by serial leaves the caller's rows alone. Serials are unique, which
// gives both sides one definite order.
void ExpectSameRows(std::vector<Row> before, std::vector<Row> after) {
    auto bySerial = [](const Row& a, const Row& b) { return a.serial < b.serial; };
    std::sort(before.begin(), before.end(), bySerial);
    std::sort(after.begin(), after.end(), bySerial);
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(std::memcmp(before.data(), after.data(), before.size() * sizeof(Row)), 0);
}

TEST(RecordSortTest, EveryKeyTypeBothDirections) {
    for (size_t n :
         {size_t{2}, size_t{3}, size_t{9}, size_t{10}, size_t{11}, size_t{257}, size_t{5000}}) {
        for (const KeyDesc& k : kKeys) {
            for (bool ascending : {true, false}) {
                SCOPED_TRACE(::testing::Message() << k.name << " n=" << n << " asc=" << ascending);
                // Only 601 values are possible, so 5000 rows are certain to contain equal keys.
                const std::vector<Row> original = RandomRows(n, static_cast<unsigned>(n), 300);
                std::vector<Row> rows = original;
                const RecordSortDesc d = Describe(rows, k);
                ascending ? SortRecordsAscending(&d) : SortRecordsDescending(&d);
                ExpectOrdered(rows, k, ascending);
                ExpectSameRows(original, rows);
            }
        }
    }
}

TEST(RecordSortTest, PresortedAndReversedInputs) {
    const KeyDesc& k = kKeys[6];  // i32
    for (bool ascending : {true, false}) {
        for (bool reversed : {false, true}) {
            // Only i32 is replaced, with 0 to 4999 or 5000 down to 1, so this input has no
            // duplicate keys.
            std::vector<Row> rows = RandomRows(5000, 1, 0);
            for (int i = 0; i < 5000; ++i) rows[i].i32 = reversed ? 5000 - i : i;
            const RecordSortDesc d = Describe(rows, k);
            ascending ? SortRecordsAscending(&d) : SortRecordsDescending(&d);
            ExpectOrdered(rows, k, ascending);
        }
    }
}

TEST(RecordSortTest, SortsOnlyTheGivenRange) {
    std::vector<Row> rows = RandomRows(50, 3, 1000);
    const std::vector<Row> original = rows;
    // Indices 10 to 39 cover 30 rows and leave ten on each side to reveal a write outside the
    // range.
    const RecordSortDesc d = Describe(rows, kKeys[6], 10, 39);
    SortRecordsAscending(&d);
    EXPECT_EQ(std::memcmp(rows.data(), original.data(), 10 * sizeof(Row)), 0);
    EXPECT_EQ(std::memcmp(&rows[40], &original[40], 10 * sizeof(Row)), 0);
    std::vector<Row> middle(rows.begin() + 10, rows.begin() + 40);
    ExpectOrdered(middle, kKeys[6], true);
}

TEST(RecordSortTest, DegenerateDescriptorsChangeNothing) {
    std::vector<Row> rows = RandomRows(20, 4, 1000);
    const std::vector<Row> original = rows;
    // In cases[3] the key would end at byte 32 + 4 = 36 of a 34-byte record, and in cases[4] the
    // text width of 100 exceeds the record as well.
    RecordSortDesc cases[5];
    cases[0] = Describe(rows, kKeys[6], 5, 5);  // one record
    cases[1] = Describe(rows, kKeys[6], 8, 3);  // last below first
    cases[2] = Describe(rows, kKeys[6]);
    cases[2].recordSize = 0;
    cases[3] = Describe(rows, kKeys[6]);
    cases[3].keyOffset = sizeof(Row) - 2;  // a 4-byte key that leaves the record
    cases[4] = Describe(rows, {"text", 0, 100});
    for (const RecordSortDesc& d : cases) {
        SortRecordsAscending(&d);
        SortRecordsDescending(&d);
        EXPECT_EQ(std::memcmp(rows.data(), original.data(), rows.size() * sizeof(Row)), 0);
        const int32_t key = original[5].i32;
        // In cases[0] the range is row 5 alone and the key is that row's own value, so -1 cannot
        // be expected there.
        if (d.recordSize > 0 && d.keyType == kKeyInt32 && d.keyOffset == offsetof(Row, i32) &&
            d.first <= d.last) {
            continue;  // the one-record range is searchable
        }
        EXPECT_EQ(BinarySearchRecords(&d, &key, true), -1);
    }
    SortRecordsAscending(nullptr);
    EXPECT_EQ(BinarySearchRecords(nullptr, &rows, true), -1);
}

TEST(RecordSortTest, EqualKeysAreAllowedToMove) {
    // Every key equal: the result holds the same rows, in some order.
    std::vector<Row> rows = RandomRows(40, 5, 0);
    const std::vector<Row> original = rows;
    const RecordSortDesc d = Describe(rows, kKeys[6]);
    SortRecordsAscending(&d);
    ExpectSameRows(original, rows);
}

TEST(RecordSearchTest, FindsKeysInTheMatchingOrder) {
    std::vector<Row> rows = RandomRows(1000, 6, 100000);
    for (int i = 0; i < 1000; ++i) rows[i].i32 = i * 3;
    const RecordSortDesc d = Describe(rows, kKeys[6]);
    // Row i holds 3 * i, already ascending, so 1500 must be found at position 500 without a sort.
    for (int target : {0, 3, 1500, 2997}) {
        EXPECT_EQ(BinarySearchRecords(&d, &target, true), target / 3) << target;
    }
    for (int missing : {-1, 1, 2998, 5000}) EXPECT_EQ(BinarySearchRecords(&d, &missing, true), -1);

    // The sort works in place, so d stays valid. Key 300 moves from position 100 to 999 - 100 =
    // 899.
    SortRecordsDescending(&d);
    const int key = 300;
    EXPECT_EQ(BinarySearchRecords(&d, &key, false), 1000 - 1 - 100);
    EXPECT_EQ(BinarySearchRecords(&d, &key, true), -1);  // wrong direction misses
    EXPECT_EQ(BinarySearchRecords(&d, nullptr, false), -1);
}

TEST(RecordKeyTest, CompareRecordKeys) {
    struct Case {
        const char* left;
        const char* right;
        int width;
        int expected;
    } texts[] = {
        {"AB\0\0\0\0", "ABC\0\0\0", 6, 0},  // a text equals a longer one it begins
        {"ABC\0\0\0", "AB\0\0\0\0", 6, 0},
        {"ABD\0\0\0", "ABC\0\0\0", 6, 1},
        {"\0\0\0\0\0\0", "ABC\0\0\0", 6, -1},      // empty: compared over the whole width
        {"\xB0\xA1\0\0\0\0", "AB\0\0\0\0", 6, 1},  // unsigned bytes
        {"ABCDEF", "ABCDEG", 6, -1},
        {"ABCDEF", "ABCDEG", 5, 0},
    };
    for (const Case& c : texts) {
        // The text width is passed as the key type, and results are exactly -1, 0 or 1.
        EXPECT_EQ(CompareRecordKeys(c.left, c.right, c.width), c.expected)
            << c.left << " " << c.right;
    }
    const int32_t a = -5, b = 3;
    EXPECT_EQ(CompareRecordKeys(&a, &b, kKeyInt32), -1);
    EXPECT_EQ(CompareRecordKeys(&a, &b, kKeyUInt32), 1);  // 0xFFFFFFFB above 3
    const int16_t c = -1, e = 1;
    EXPECT_EQ(CompareRecordKeys(&c, &e, kKeyInt16), -1);
    // The bytes of -1 read as unsigned give 65535, which is above 1.
    EXPECT_EQ(CompareRecordKeys(&c, &e, kKeyUInt16), 1);
    // Types 0 and -9 compare as equal, whatever the values are.
    EXPECT_EQ(CompareRecordKeys(&a, &b, 0), 0);
    EXPECT_EQ(CompareRecordKeys(&a, &b, -9), 0);
}

}  // namespace
