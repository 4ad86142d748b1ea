/*
 * Builds small static data files in memory, loads them with HKStaticData and checks the lot sizes
 * and records found by code. A file is a 16-byte head, an index of 16-byte entries with code,
 * offset and size, and then the record bodies. Loading comes first; afterwards lot sizes are
 * answered from a cache that SetLotSize and ReadRecord both change. When loading fails, the object
 * stays usable with a lot size of 1 and the reason goes to the run log.
 */
#include "common/hk_static.h"

#include <gtest/gtest.h>
#include <testing/gbk_print.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/broker_table.h"
#include "common/init_file.h"
#include "instrument_fixtures.h"

namespace {

using instrument_test::Put32;

// Describes one record to be written. The lot size takes bytes 124 to 127, so it exists only in
// records of at least 128 bytes.
struct Record {
    std::string code;
    int32_t size;             // bytes of the record
    int32_t lotSize;          // at byte 124 when it fits
    int32_t offsetShift = 0;  // moves the index offset (to point past the end)
};

// A statedCount of -1 means the real number of records, so a test for a negative count must use
// another value, such as -2.
std::string HKFile(const std::vector<Record>& records, int32_t magic = 12344321,
                   int32_t statedCount = -1) {
    std::string head;
    Put32(head, static_cast<uint32_t>(magic));
    Put32(head, 20240305);
    Put32(head, 4000);
    Put32(head, static_cast<uint32_t>(statedCount == -1 ? records.size() : statedCount));
    std::string index;
    std::string body;
    // Bodies start after the head and the index. With four records that is 16 + 64 = 80, and each
    // offset then grows by the size of the record before it.
    int32_t offset = static_cast<int32_t>(16 + 16 * records.size());
    for (const Record& r : records) {
        CodeInfo key(0x2101, r.code.c_str());
        index.append(reinterpret_cast<const char*>(&key), 8);
        Put32(index, static_cast<uint32_t>(offset + r.offsetShift));
        Put32(index, static_cast<uint32_t>(r.size));
        // The filler is not zero, so a lot size read from the wrong place gives a huge number
        // instead of passing for an empty one.
        std::string rec(static_cast<size_t>(r.size), 'r');
        if (r.size >= 128) std::memcpy(rec.data() + 124, &r.lotSize, 4);
        body += rec;
        offset += r.size;
    }
    return head + index + body;
}

class HKStaticTest : public instrument_test::InstrumentTest {
  protected:
    std::string Path() { return Setting() + "hkstatic.dat"; }
};

TEST_F(HKStaticTest, LotSizesFromRecordsOfTheFile) {
    WriteFile(Path(), HKFile({{"00001", 128, 500},
                              {"00002", 200, 1000},
                              {"00003", 100, 0},              // too short to hold a lot size
                              {"00004", 128, 2000, 5000}}));  // points past the end
    // The offsets are 80, 208, 408 and 508 in a file of 636 bytes. The shift turns the last one
    // into 5508, far past the end.
    HKStaticData data;
    ASSERT_EQ(data.Load(nullptr), 1);
    EXPECT_EQ(data.Load(nullptr), 3);  // already loaded: the entries
    CodeInfo a(0x2101, "00001"), b(0x2101, "00002"), c(0x2101, "00003"), d(0x2101, "00004"),
        none(0x2101, "09999");
    EXPECT_EQ(data.GetLotSize(&a), 500);
    EXPECT_EQ(data.GetLotSize(&b), 1000);
    EXPECT_EQ(data.GetLotSize(&c), 1);
    EXPECT_EQ(data.GetLotSize(&d), 1);
    EXPECT_EQ(data.ReadRecord(&d), nullptr);
    EXPECT_EQ(data.GetLotSize(&none), 1);
    EXPECT_EQ(data.GetLotSize(nullptr), 1);
    // A code that the file lacks can still be given a lot size, and it then replaces the default
    // of 1.
    EXPECT_EQ(data.SetLotSize(&none, 400), 1);
    EXPECT_EQ(data.GetLotSize(&none), 400);
    EXPECT_EQ(data.SetLotSize(&a, 7), 1);
    EXPECT_EQ(data.GetLotSize(&a), 7);

    // The value 7 set above lives in the cache, while the record still says 500, so reading the
    // record brings 500 back.
    int32_t size = 0;
    const char* first = data.ReadRecord(&a, &size);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(size, 128);
    EXPECT_EQ(data.GetLotSize(&a), 500);  // a read refreshes the cache
    const char* other = data.ReadRecord(&b);
    EXPECT_NE(other, first);
    const char* again = data.ReadRecord(&b);
    EXPECT_EQ(again, other);  // same size, same buffer
}

TEST_F(HKStaticTest, DamagedFilesFailWithTheirReportAndLeaveLotSizesAtOne) {
    // This file is 16 + 16 + 128 = 160 bytes. Cutting it at 10 bytes breaks the head, and cutting
    // it at 26 leaves 10 of the 16 index bytes.
    const std::string good = HKFile({{"00001", 128, 500}});
    struct Case {
        const char* what;
        std::string bytes;  // empty: no file
        const char* report;
    } cases[] = {
        {"missing", "", "打开港股静态文件失败"},
        {"short head", good.substr(0, 10), "读港股静态文件头失败"},
        {"wrong magic", HKFile({{"00001", 128, 500}}, 12345), "非法的港股静态文件"},
        {"count beyond the file", HKFile({{"00001", 128, 500}}, 12344321, 100000000),
         "读港股静态文件记录索引失败"},
        {"negative count", HKFile({{"00001", 128, 500}}, 12344321, -2),
         "读港股静态文件记录索引失败"},
        {"index cut", good.substr(0, 16 + 10), "读港股静态文件记录索引失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        base::File::Remove(Path());
        // The log is removed for each case, otherwise a report left by an earlier case could
        // satisfy the search below.
        base::File::Remove(Setting() + "runlog.dat");
        if (!std::string(c.bytes).empty()) WriteFile(Path(), c.bytes);
        HKStaticData data;
        EXPECT_EQ(data.Load(nullptr), -1);
        EXPECT_FALSE(data.IsLoaded());
        EXPECT_NE(RunLog().find(c.report), std::string::npos)
            << testing_support::Readable(RunLog());
        // Lookups after a failed load must not rely on an index or an open file, yet setting a lot
        // size still works.
        CodeInfo a(0x2101, "00001");
        EXPECT_EQ(data.GetLotSize(&a), 1);
        EXPECT_EQ(data.ReadRecord(&a), nullptr);
        EXPECT_EQ(data.SetLotSize(&a, 300), 1);
        EXPECT_EQ(data.GetLotSize(&a), 300);
    }
}

TEST_F(HKStaticTest, AnotherPathCanBeGiven) {
    const std::string path = win_ + "elsewhere.dat";
    // With 130 bytes the lot size stays at byte 124; it is not simply the last four bytes of the
    // record.
    WriteFile(path, HKFile({{"00005", 130, 250}}));
    HKStaticData data;
    ASSERT_EQ(data.Load(path.c_str()), 1);
    CodeInfo e(0x2101, "00005");
    EXPECT_EQ(data.GetLotSize(&e), 250);
}

}  // namespace
