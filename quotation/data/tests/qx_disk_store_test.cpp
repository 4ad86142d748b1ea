// Received quote, trend, tick and order-book answers stored into a small data tree, read back as
// bytes and through the local store's own answers.
#include <base/path.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/app_directory.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "qdata/data_jobs.h"
#include "qdata/history_file.h"
#include "qdata/period_extract.h"
#include "qx_disk_fixture.h"

namespace qx_disk_test {
namespace {

// Answers built byte by byte are stored through WriteAnswer, and the tests check what reached the
// trend records, the 310-byte positions, the day files and the files rewritten whole. Answer gives
// a zeroed buffer with type and code set, Store hands it over with its exact size, and Record,
// Position and Day read the results back. Within a test the order of the stores matters, since
// later answers are merged with or measured against what earlier ones left. The last tests ask the
// local store for the same data again, and one of them does so while an install job runs on a
// second thread.
class StoreTest : public QxDiskTest {
  protected:
    static std::string Answer(uint16_t type, const CodeInfo& code, size_t size) {
        std::string a(size, '\0');
        Set<uint16_t>(a, 0, type);
        Set<CodeInfo>(a, 8, code);
        return a;
    }
    int Store(const std::string& a) {
        return disk_->WriteAnswer(a.data(), static_cast<int>(a.size()), 0);
    }
    static std::string RunLog() { return ReadAll(GetRunLogPath()); }
    // The instrument's trend record and, when asked, its 310-byte position record.
    static std::string Record(const CodeInfo& code, std::string* position = nullptr) {
        // An empty result stands for no trend file or no record, so comparing with an empty string
        // is how tests show that nothing was stored. The position is handed out in either case.
        std::string out;
        unsigned char record[310] = {};
        CQXBaseFile* file = TrendFile(code.marketType);
        if (file == nullptr || file->ReadTrendRecord(code, &out, record, 310) != 1) out.clear();
        if (position != nullptr) position->assign(reinterpret_cast<char*>(record), 310);
        return out;
    }
    static std::string Position(const CodeInfo& code) {
        unsigned char record[310] = {};
        // Listed instruments have a position before any trend is stored, so a failed read here is
        // a test failure and not an empty result.
        EXPECT_EQ(TrendFile(code.marketType)->ReadPosition(code, record, 310), 1);
        return std::string(reinterpret_cast<char*>(record), 310);
    }
    // The records of one stored day of a typed history file (and its day entry).
    static std::string Day(const CodeInfo& code, uint16_t kind, int32_t tag, int32_t date,
                           std::string* entry = nullptr) {
        CHisDataFile file(BuildDataFilePath(&code, kind, 0, "", nullptr), tag);
        // A file that does not load gives an empty string, as does a day without records, so
        // callers need not tell the two apart.
        if (file.Load() != 1) return {};
        std::string records;
        // The entry size comes from the file's own head and is therefore known only after Load.
        std::string copy(file.head().entrySize, '\0');
        file.ReadDay(&records, reinterpret_cast<unsigned char*>(copy.data()), date, -1, 0,
                     kTradeDate);
        if (entry != nullptr) *entry = copy;
        return records;
    }
    // The bytes climb from the given start and repeat after 50, so data moved by anything but a
    // multiple of 50 no longer compares equal.
    static std::string Bytes(size_t n, char first) {
        std::string s(n, '\0');
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(first + i % 50);
        return s;
    }
};

// 0x0301: n at 16, other-data at 20, real-time area at 44, points (8 bytes) from 208.
std::string TrendAnswer(const CodeInfo& code, int n, const std::string& other,
                        const std::string& realTime) {
    // The other-data block takes 24 bytes from 20 and the real-time area 164 bytes from 44, which
    // ends where the points begin. Empty arguments leave their area zero.
    std::string a(208 + 8 * n, '\0');
    Set<uint16_t>(a, 0, 0x0301);
    Set<CodeInfo>(a, 8, code);
    Set<uint16_t>(a, 16, static_cast<uint16_t>(n));
    a.replace(20, other.size(), other);
    a.replace(44, realTime.size(), realTime);
    for (int i = 0; i < n; ++i) {
        // The two values of a point differ by 1000 and grow with the index, so a swapped field or
        // a shifted point is noticed.
        Set<int32_t>(a, 208 + 8 * i, 1000 + i);
        Set<int32_t>(a, 212 + 8 * i, 2000 + i);
    }
    return a;
}

TEST_F(StoreTest, TrendAnswerKeepsStoredFieldsItDoesNotCarry) {
    // Three minutes exist beforehand. Field 0 is one the answer carries and must be replaced;
    // fields 12, 16 and 20 are not in it and must survive.
    SetTrendRecord(sh600000_, "", 3, [](int i, std::string& e) {
        Set<int32_t>(e, 0, 1);
        Set<int32_t>(e, 12, 100 + i);
        Set<int32_t>(e, 16, 200 + i);
        Set<int32_t>(e, 20, 300 + i);
    });
    const std::string other = Bytes(24, 'o');
    // 112 bytes of real-time record and 52 zero bytes fill the 164-byte area exactly.
    const std::string realTime = Bytes(112, 'A') + std::string(52, '\0');
    ASSERT_EQ(Store(TrendAnswer(sh600000_, 5, other, realTime)), 1);

    std::string position;
    const std::string record = Record(sh600000_, &position);
    // A trend record is 432 bytes of ticks followed by 36 bytes per minute, and it has grown from
    // three minutes to five.
    ASSERT_EQ(record.size(), 432u + 5 * 36);
    for (int i = 0; i < 5; ++i) {
        const size_t e = 432 + 36 * i;
        EXPECT_EQ(At<int32_t>(record, e + 0), 1000 + i);
        EXPECT_EQ(At<int32_t>(record, e + 4), 2000 + i);
        // Minutes 0 to 2 keep their old values, while 3 and 4 are new and start with zeros in the
        // fields the answer lacks.
        EXPECT_EQ(At<int32_t>(record, e + 12), i < 3 ? 100 + i : 0) << i;
        EXPECT_EQ(At<int32_t>(record, e + 16), i < 3 ? 200 + i : 0) << i;
        EXPECT_EQ(At<int32_t>(record, e + 20), i < 3 ? 300 + i : 0) << i;
    }
    // In the position the other-data block begins at 16 and the real-time record right behind it
    // at 40.
    EXPECT_EQ(position.substr(16, 24), other);
    EXPECT_EQ(position.substr(40, 112), realTime.substr(0, 112));
}

TEST_F(StoreTest, TrendAnswerKindsFillTheirOwnFields) {
    // 0x0303 (fields 12, 16), 0x060B (field 20) and the index trend 0x0704 (0, 4, 32) of one
    // instrument, one after the other.
    std::string strength = Answer(0x0303, sh600004_, 20 + 8 * 2);
    Set<uint16_t>(strength, 16, 2);
    for (int i = 0; i < 2; ++i)
        Set<int32_t>(strength, 20 + 8 * i, 10 + i), Set<int32_t>(strength, 24 + 8 * i, 20 + i);
    std::string interest = Answer(0x060B, sh600004_, 20 + 4 * 3);
    Set<uint16_t>(interest, 16, 3);
    for (int i = 0; i < 3; ++i) Set<int32_t>(interest, 20 + 4 * i, 30 + i);
    ASSERT_EQ(Store(strength), 1);
    ASSERT_EQ(Store(interest), 1);
    std::string record = Record(sh600004_);
    // The record has as many minutes as the longer answer, three, even though the first one
    // brought only two.
    ASSERT_EQ(record.size(), 432u + 3 * 36);
    EXPECT_EQ(At<int32_t>(record, 432 + 12), 10);
    // Minute 1 still holds 21 from the first answer, so the second one wrote field 20 without
    // touching its neighbours.
    EXPECT_EQ(At<int32_t>(record, 432 + 36 + 16), 21);
    EXPECT_EQ(At<int32_t>(record, 432 + 72 + 20), 32);
    // The third minute exists only through 0x060B, so the fields of 0x0303 are zero there.
    EXPECT_EQ(At<int32_t>(record, 432 + 72 + 12), 0);

    std::string index = Answer(0x0704, shIndex_, 100 + 12 * 2);
    const std::string indexRecord = Bytes(80, 'I');
    index.replace(16, 80, indexRecord);
    // The index trend has its 32-bit count at 96, behind an 80-byte record, and points of 12 bytes
    // from 100.
    Set<int32_t>(index, 96, 2);
    for (int i = 0; i < 2; ++i) {
        Set<int32_t>(index, 100 + 12 * i, 40 + i);
        Set<int32_t>(index, 104 + 12 * i, 50 + i);
        Set<int32_t>(index, 108 + 12 * i, 60 + i);
    }
    ASSERT_EQ(Store(index), 1);
    record = Record(shIndex_);
    ASSERT_EQ(record.size(), 432u + 2 * 36);
    EXPECT_EQ(At<int32_t>(record, 432 + 36 + 0), 41);
    EXPECT_EQ(At<int32_t>(record, 432 + 36 + 4), 51);
    // The third value of an index point goes to field 32, not to the field next to the other two.
    EXPECT_EQ(At<int32_t>(record, 432 + 36 + 32), 61);
    // The 80-byte index record goes to the same place in the position as the real-time record of a
    // share.
    EXPECT_EQ(Position(shIndex_).substr(40, 80), indexRecord);
}

TEST_F(StoreTest, TickStoreKeepsTheLastEighteenAndLeavesTheMinutes) {
    // Two minutes are stored first, so that the test can show the ticks leave the part from 432 on
    // alone.
    SetTrendRecord(sh600000_, "", 2, [](int i, std::string& e) { Set<int32_t>(e, 0, 7 + i); });
    const std::string before = Record(sh600000_);
    std::string ticks = Answer(0x0603, sh600000_, 20 + 24 * 20);
    Set<int32_t>(ticks, 16, 20);
    // Each tick is filled with a letter of its own, 'a' to 't', which tells exactly which ones
    // were kept.
    for (int i = 0; i < 20; ++i) ticks.replace(20 + 24 * i, 24, std::string(24, char('a' + i)));
    ASSERT_EQ(Store(ticks), 1);
    const std::string after = Record(sh600000_);
    ASSERT_EQ(after.size(), before.size());
    // Eighteen ticks of 24 bytes fill the 432 bytes, so of twenty the first two are dropped and
    // the copy starts at 20 + 48.
    EXPECT_EQ(after.substr(0, 432), ticks.substr(20 + 2 * 24, 432));
    EXPECT_EQ(after.substr(432), before.substr(432));

    // A count below 1 stores no ticks; a count beyond the answer stores nothing and logs.
    Set<int32_t>(ticks, 16, -3);
    EXPECT_EQ(Store(ticks), 0);
    // Twenty-one ticks need 20 + 21 * 24 = 524 bytes, and the answer has 500.
    Set<int32_t>(ticks, 16, 21);
    EXPECT_EQ(Store(ticks), 0);
    EXPECT_NE(RunLog().find("数据长度错误"), std::string::npos);
    EXPECT_EQ(Record(sh600000_), after);
}

TEST_F(StoreTest, MinuteSlotsFollowTheTradingMinutes) {
    struct Case {
        CodeInfo code;
        int16_t minutes;
        int slots;
        int16_t minutesAfter;
    };
    // A block has one slot more than the market's minutes, but at least 241 and at most 1441: 270
    // gives 271, 200 gives 241 and 1500 gives 1441. In the last case the market's own figure is
    // cut to 1440 too.
    const Case cases[] = {
        {sh600000_, 270, 271, 270}, {sh600004_, 200, 241, 200}, {sh600006_, 1500, 1441, 1440}};
    for (const Case& c : cases) {
        // The minutes must be set before the instrument's first store, because its block is laid
        // out then.
        GetMarketTypeInfo(c.code.marketType)->totalMinutes = c.minutes;
        std::string a = Answer(0x0303, c.code, 20 + 8);
        Set<uint16_t>(a, 16, 1);
        ASSERT_EQ(Store(a), 1);
        const NewStockPositionBase* entry = TrendFile(c.code.marketType)->FindEntry(c.code);
        ASSERT_NE(entry, nullptr);
        // The reserve covers the tick area and all slots, for 271 slots 432 + 36 * 271 = 10188
        // bytes.
        EXPECT_EQ(entry->reserve, 432 + 36 * c.slots) << c.minutes;
        EXPECT_EQ(GetMarketTypeInfo(c.code.marketType)->totalMinutes, c.minutesAfter);
    }
}

TEST_F(StoreTest, TrendWritesStayInsideTheBlockMadeForFewerMinutes) {
    // The block was made for 241 slots; the market now trades 600 minutes.
    std::string first = Answer(0x0303, sh600000_, 20 + 8);
    Set<uint16_t>(first, 16, 1);
    ASSERT_EQ(Store(first), 1);
    // The table changes only after the block exists, so the limit for writing has to come from the
    // block and not from the table.
    GetMarketTypeInfo(sh600000_.marketType)->totalMinutes = 600;
    std::string many = Answer(0x0303, sh600000_, 20 + 8 * 300);
    Set<uint16_t>(many, 16, 300);
    // Each value is its index plus one, so the last stored minute tells where the write stopped.
    for (int i = 0; i < 300; ++i) Set<int32_t>(many, 20 + 8 * i, i + 1);
    ASSERT_EQ(Store(many), 1);
    const std::string record = Record(sh600000_);
    ASSERT_EQ(record.size(), 432u + 36 * 241);
    // Slot 240 is the last one of the block and holds 241; points 241 to 299 are dropped.
    EXPECT_EQ(At<int32_t>(record, 432 + 36 * 240 + 12), 241);
    // The next instrument's block, behind this one, is untouched.
    std::string next = Answer(0x0303, sh600004_, 20 + 8);
    Set<uint16_t>(next, 16, 1);
    Set<int32_t>(next, 20, 77);
    ASSERT_EQ(Store(next), 1);
    // Unlimited, the 300 points would run 59 slots or 2124 bytes past the block, far enough to
    // reach the next instrument's field at 444.
    ASSERT_EQ(Store(many), 1);
    EXPECT_EQ(At<int32_t>(Record(sh600004_), 432 + 12), 77);
}

TEST_F(StoreTest, QuoteRecordsGoIntoThePositionsUntilABadCode) {
    // 0x0201: code, other-data block, real-time record (112 bytes for these shares).
    std::string a = Answer(0x0201, CodeInfo(), 20 + 3 * (32 + 112));
    Set<int16_t>(a, 16, 3);
    // The middle record has a code that is no plain name, and it ends the walk: the first record
    // is kept, the third is not looked at.
    const CodeInfo codes[3] = {sh600000_, CodeInfo(0x1101, "..\\x"), sh600004_};
    for (int i = 0; i < 3; ++i) {
        const size_t r = 20 + i * (32 + 112);
        Set<CodeInfo>(a, r, codes[i]);
        // Within a record the code takes 8 bytes, the other-data block 24 and the real-time record
        // 112, together 144.
        a.replace(r + 8, 24, Bytes(24, char('a' + i)));
        a.replace(r + 32, 112, Bytes(112, char('A' + i)));
    }
    const std::string untouched = Position(sh600004_);
    // The result is 1 although the walk ended early, since one record was stored.
    ASSERT_EQ(Store(a), 1);
    EXPECT_EQ(Position(sh600000_).substr(16, 24), Bytes(24, 'a'));
    EXPECT_EQ(Position(sh600000_).substr(40, 112), Bytes(112, 'A'));
    EXPECT_EQ(Position(sh600004_), untouched);
}

TEST_F(StoreTest, SortedReportKeepsTheOtherDataOfTheRecordThatEndsIt) {
    // A listed instrument of a market without real-time records ends the list of 0x0203, but
    // its other-data block is kept.
    const CodeInfo other(0x3101, "X1");
    AddBourse(MakeBlock("其他", 0x3100, kTradeDate, {MakeType("其他", 0x3101, 1, 0)},
                        {{"其他一", 0x3101, "X1", 100, 0}}));
    // The added market needs its trend file opened, or there would be no position for the
    // instrument to be written to and read from.
    ASSERT_EQ(CQXDisk::OpenMarketTrendFile(GetMarketBourseInfo(0x3100), true), 1);
    std::string a = Answer(0x0203, CodeInfo(), 20 + 2 * (32 + 112) + 32);
    Set<int16_t>(a, 16, 3);
    size_t r = 20;
    for (const CodeInfo& code : {sh600000_, other, sh600004_}) {
        Set<CodeInfo>(a, r, code);
        a.replace(r + 8, 24, Bytes(24, 'q'));
        a.replace(r + 32, 112, Bytes(112, 'Q'));
        r += 32 + 112;
        // The buffer grows before the next pass writes into it: the third record starts at 308 and
        // needs 452 bytes, while the answer began with 340.
        if (r + 144 > a.size()) a.resize(r + 144, '\0');
    }
    const std::string untouched = Position(sh600004_);
    ASSERT_EQ(Store(a), 1);
    EXPECT_EQ(Position(sh600000_).substr(40, 112), Bytes(112, 'Q'));
    EXPECT_EQ(Position(other).substr(16, 24), Bytes(24, 'q'));
    // The real-time part stays zero, because this market has no such record and the bytes behind
    // the other-data block are not taken.
    EXPECT_EQ(Position(other).substr(40, 112), std::string(112, '\0'));
    EXPECT_EQ(Position(sh600004_), untouched);

    // 0x0201 stops at the same record without keeping anything of it.
    SetPosition(other, {0, 0, 0, 0, 0, 0}, "");
    Set<uint16_t>(a, 0, 0x0201);
    // Still 1, as the share in front of the ending record is stored again.
    ASSERT_EQ(Store(a), 1);
    EXPECT_EQ(Position(other).substr(16, 24), std::string(24, '\0'));
}

TEST_F(StoreTest, FieldTableUpdatesOnlyTheFieldsItCarries) {
    // Every field starts with a number of its own, so an update that lands one field off changes a
    // value checked below.
    SetPosition(sh600000_, {1, 2, 3, 4, 5, 6}, RealTime({10, 11, 12, 13, 14, 15, 16, 17}));
    // Mask 1 bits 0 and 6, mask 2 bit 0: 8 + 4 + 4 + 4 bytes per record.
    std::string a = Answer(0x0202, CodeInfo(), 28 + 20);
    // Bit n of the first mask stands for the 4-byte real-time field n, so 0x41 means offsets 0 and
    // 24 of that record. The second mask does the same for the other-data block, bit 0 being
    // position offset 16.
    Set<uint32_t>(a, 16, 0x41);
    Set<uint32_t>(a, 20, 0x1);
    Set<int32_t>(a, 24, 20);
    Set<CodeInfo>(a, 28, sh600000_);
    // The values follow the code without gaps, in the order of the set bits, first mask before
    // second.
    Set<int32_t>(a, 36, 500);
    Set<int32_t>(a, 40, 600);
    Set<int32_t>(a, 44, 700);
    ASSERT_EQ(Store(a), 1);
    const std::string p = Position(sh600000_);
    EXPECT_EQ(At<int32_t>(p, 40 + 0), 500);
    // Field 1 lies between the two updated ones and keeps its 11.
    EXPECT_EQ(At<int32_t>(p, 40 + 4), 11);
    EXPECT_EQ(At<int32_t>(p, 40 + 24), 600);
    EXPECT_EQ(At<int32_t>(p, 40 + 28), 17);
    EXPECT_EQ(At<int32_t>(p, 16), 700);
    EXPECT_EQ(At<int32_t>(p, 20), 2);

    // A data length of 10,001, or one beyond the answer, stores nothing.
    Set<int32_t>(a, 36, 900);
    Set<int32_t>(a, 24, 10001);
    // The buffer really holds the 10001 bytes, so this refusal comes from the limit on the data
    // length and not from a short answer.
    a.resize(28 + 10001);
    EXPECT_EQ(Store(a), 0);
    a.resize(28 + 20);
    // Here the length is within the limit, but 40 bytes are announced and only 20 are there.
    Set<int32_t>(a, 24, 40);
    EXPECT_EQ(Store(a), 0);
    EXPECT_NE(RunLog().find("数据长度错误"), std::string::npos);
    EXPECT_EQ(At<int32_t>(Position(sh600000_), 40), 500);
}

TEST_F(StoreTest, OrderBookOfTodayIsNeverReplacedByAShorterDay) {
    // An order-book answer has its date at 20, its 32-bit count at 24 and records of 96 bytes from
    // 28. The fill letter tells later which answer a stored day came from.
    auto book = [&](int32_t date, int n, char fill) {
        std::string a = Answer(0x0602, sh600000_, 28 + 96 * n);
        Set<int32_t>(a, 20, date);
        Set<int32_t>(a, 24, n);
        a.replace(28, 96 * n, std::string(96 * n, fill));
        return a;
    };
    ASSERT_EQ(Store(book(0, 3, 'x')), 1);  // date 0: today
    EXPECT_EQ(Day(sh600000_, 0x0602, kHisTagOrderBook, kTradeDate), std::string(288, 'x'));
    // Two records against three stored for today: the answer is refused and the 'x' records stay.
    EXPECT_EQ(Store(book(kTradeDate, 2, 'y')), 0);
    EXPECT_EQ(Day(sh600000_, 0x0602, kHisTagOrderBook, kTradeDate), std::string(288, 'x'));
    // A longer answer replaces today's records as a whole, so none of the 'x' bytes remain in the
    // 384.
    ASSERT_EQ(Store(book(kTradeDate, 4, 'z')), 1);
    EXPECT_EQ(Day(sh600000_, 0x0602, kHisTagOrderBook, kTradeDate), std::string(384, 'z'));
    ASSERT_EQ(Store(book(20240304, 2, 'w')), 1);
    EXPECT_EQ(Day(sh600000_, 0x0602, kHisTagOrderBook, 20240304), std::string(192, 'w'));
    EXPECT_EQ(Day(sh600000_, 0x0602, kHisTagOrderBook, kTradeDate), std::string(384, 'z'));
    // A past day rewritten longer than its block leaves the day stored behind it whole.
    ASSERT_EQ(Store(book(20240301, 1, 'a')), 1);
    ASSERT_EQ(Store(book(20240302, 2, 'b')), 1);
    // Five records need 480 bytes where the day's first block had 96, so writing in place would
    // run into the day of 'b' records.
    ASSERT_EQ(Store(book(20240301, 5, 'c')), 1);
    EXPECT_EQ(Day(sh600000_, 0x0602, kHisTagOrderBook, 20240301), std::string(480, 'c'));
    EXPECT_EQ(Day(sh600000_, 0x0602, kHisTagOrderBook, 20240302), std::string(192, 'b'));
}

TEST_F(StoreTest, FinanceAndEightyOneFilesAreRewrittenWhole) {
    // Seven extra bytes follow the two announced records. The stored file has 320 bytes, so the
    // count decides what is written and not the answer's size.
    std::string finance = Answer(0x0802, sh600000_, 20 + 2 * 160 + 7);
    Set<uint16_t>(finance, 16, 2);
    finance.replace(20, 320, Bytes(320, 'f'));
    ASSERT_EQ(Store(finance), 1);
    EXPECT_EQ(ReadAll(BuildDataFilePath(&sh600000_, 0x0802, 0, "", nullptr)), Bytes(320, 'f'));

    // Mask 0x3 (two 16-byte columns), two records, file number 5.
    std::string e81 = Answer(0x0205, CodeInfo(0x1100, ""), 24 + 2 * 2 * 16 + 9);
    Set<int16_t>(e81, 16, 0x3);
    Set<int16_t>(e81, 18, 2);
    Set<int16_t>(e81, 22, 5);
    e81.replace(24, 64, Bytes(64, 'g'));
    ASSERT_EQ(Store(e81), 1);
    const std::string path = GetOtherDataFilePath(0x1100, 0x0205) + "5";
    // Unlike the finance file, this one keeps the answer's head, so 24 + 64 = 88 bytes are stored.
    EXPECT_EQ(ReadAll(path), e81.substr(0, 88));

    // Three records announced, two there: the stored file stays as it was.
    Set<int16_t>(e81, 18, 3);
    // Three records need 24 + 96 = 120 bytes, and 88 are passed.
    EXPECT_EQ(Store(e81.substr(0, 88)), 0);
    // The count in e81 is 3 by now, so the expected bytes are put together with the original 2.
    // The length is given to the string because its second byte is zero.
    EXPECT_EQ(ReadAll(path), e81.substr(0, 18) + std::string("\x02\x00", 2) + e81.substr(20, 68));

    // A file that cannot be written is reported.
    Set<int16_t>(e81, 18, 2);
    Set<int16_t>(e81, 22, 6);
    // A folder takes the name that the file with number 6 would need, which makes opening that
    // file fail.
    ASSERT_TRUE(base::MakePath(GetOtherDataFilePath(0x1100, 0x0205) + "6\\x"));
    EXPECT_EQ(Store(e81), 0);
    EXPECT_NE(RunLog().find("打开81文件失败"), std::string::npos);
}

TEST_F(StoreTest, TicksOfTodayGoIntoTheTickFile) {
    // 0x0305: other-data at 16, real-time area at 40, tick count at 204, ticks from 208.
    std::string a = Answer(0x0305, sh600000_, 208 + 3 * 24);
    a.replace(16, 24, Bytes(24, 'o'));
    a.replace(40, 112, Bytes(112, 'R'));
    Set<uint16_t>(a, 204, 3);
    a.replace(208, 72, Bytes(72, 't'));
    ASSERT_EQ(Store(a), 1);
    // The 24-byte ticks are stored as a day of their own, while the same answer also updates both
    // parts of the position.
    EXPECT_EQ(Day(sh600000_, 0x0305, kHisTagTicks, kTradeDate), Bytes(72, 't'));
    EXPECT_EQ(Position(sh600000_).substr(16, 24), Bytes(24, 'o'));
    EXPECT_EQ(Position(sh600000_).substr(40, 112), Bytes(112, 'R'));

    std::string detail = Answer(0x0605, shIndex_, 20 + 2 * 16);
    Set<uint16_t>(detail, 16, 2);
    detail.replace(20, 32, Bytes(32, 'd'));
    ASSERT_EQ(Store(detail), 1);
    // The detail records of 0x0605 are found under the path for kind 0x0305, and the tag passed to
    // Day names them as index detail.
    EXPECT_EQ(Day(shIndex_, 0x0305, kHisTagIndexDetail, kTradeDate), Bytes(32, 'd'));
}

TEST_F(StoreTest, MalformedAnswersStoreNothing) {
    // Two bytes are too few for the head with type and code, which is logged as a head error and
    // not as a length error.
    EXPECT_EQ(disk_->WriteAnswer("\x01\x03", 2, 0), 0);
    EXPECT_NE(RunLog().find("实时数据保存:数据头错误"), std::string::npos);

    // Counts beyond the answer: trend points, ticks, trend-day points.
    std::string trend = TrendAnswer(sh600000_, 5, Bytes(24, 'o'), Bytes(112, 'r'));
    // One byte is missing from the last of five points, enough to refuse the answer including the
    // four whole ones.
    trend.resize(trend.size() - 1);
    std::string ticks = Answer(0x0305, sh600000_, 208 + 24);
    // Two ticks need 208 + 48 = 256 bytes and 232 are there. The day answer below is short in the
    // same way, needing 232 bytes and having 212.
    Set<uint16_t>(ticks, 204, 2);
    std::string day = Answer(0x0304, sh600000_, 192 + 20);
    Set<int32_t>(day, 16, kTradeDate);
    Set<uint16_t>(day, 188, 2);
    const std::string before = Position(sh600000_);
    for (const std::string& a : {trend, ticks, day}) EXPECT_EQ(Store(a), 0);
    EXPECT_EQ(Record(sh600000_), "");
    // The other-data and real-time parts of the refused answers were complete, yet the position
    // has not taken them over either.
    EXPECT_EQ(Position(sh600000_), before);
    EXPECT_EQ(Day(sh600000_, 0x0305, kHisTagTicks, kTradeDate), "");
    EXPECT_EQ(Day(sh600000_, 0x0304, kHisTagTrend, kTradeDate), "");

    // An instrument the tables do not list is dropped; so are save controls that disagree.
    EXPECT_EQ(Store(TrendAnswer(CodeInfo(0x1101, "699999"), 1, "", "")), 0);
    const std::string good = TrendAnswer(sh600000_, 1, "", "");
    // A save control is accepted only as 0x0C11 with both sizes equal. The first call gives 10 as
    // the second size, the next one uses 0x0C12, and the same data passes once both conditions
    // hold.
    EXPECT_EQ(disk_->OnSaveAnswer(0x0C11, good.data(), static_cast<int>(good.size()), 10), 0);
    EXPECT_EQ(disk_->OnSaveAnswer(0x0C12, good.data(), static_cast<int>(good.size()),
                                  static_cast<int>(good.size())),
              0);
    EXPECT_EQ(Record(sh600000_), "");
    EXPECT_EQ(disk_->OnSaveAnswer(0x0C11, good.data(), static_cast<int>(good.size()),
                                  static_cast<int>(good.size())),
              1);
    EXPECT_EQ(Record(sh600000_).size(), 432u + 36);

    // History bars are the download window's to keep: a bar answer is not stored here.
    std::string bars = Answer(0x0402, sh600000_, 20 + 32 * 3);
    // The count of three matches the size, so the refusal is due to the type alone.
    Set<uint32_t>(bars, 16, 3);
    EXPECT_EQ(Store(bars), 0);
    EXPECT_EQ(ReadAll(BuildDataFilePath(&sh600000_, kKindDayBars, 0, "", nullptr)), "");
}

// Every kind of answer whose counts run one byte past its end stores nothing at all, not even
// the records that fit, and says so in the run log. The answers lie in buffers of their exact
// size, so a read past the end is caught by the sanitizers.
TEST_F(StoreTest, AnswersOneByteShortOfTheirCountsStoreNothing) {
    // Each record is 8 + 24 + 112 = 144 bytes, complete and for a listed share, so only the
    // missing last byte can be the reason for refusing the list.
    auto realTimeList = [](uint16_t type, const std::vector<CodeInfo>& codes) {
        std::string a = Answer(type, codes[0], 20);
        Set<uint16_t>(a, 16, static_cast<uint16_t>(codes.size()));
        for (const CodeInfo& c : codes) a += CodeBytes(c) + Bytes(24, 'o') + Bytes(112, 'r');
        return a;
    };
    // Builds an answer that exactly fits its count. The count goes in as 32 or 16 bits depending
    // on wide, and the records start at first.
    auto counted = [this](uint16_t type, size_t countAt, uint32_t count, size_t first,
                          size_t recordSize, bool wide) {
        std::string a = Answer(type, sh600000_, first + count * recordSize);
        if (wide) {
            Set<uint32_t>(a, countAt, count);
        } else {
            Set<uint16_t>(a, countAt, static_cast<uint16_t>(count));
        }
        a.replace(first, count * recordSize, Bytes(count * recordSize, 'd'));
        return a;
    };
    std::string fieldTable = Answer(0x0202, sh600000_, 28 + 2 * 12);
    Set<uint32_t>(fieldTable, 16, 1);  // one field: records of code + 4 bytes
    Set<int32_t>(fieldTable, 24, 2 * 12);
    Set<CodeInfo>(fieldTable, 28, sh600000_);
    Set<CodeInfo>(fieldTable, 40, sh600004_);
    std::string eightyOne = Answer(0x0205, CodeInfo(0x1100, ""), 24 + 2 * 16);
    Set<uint16_t>(eightyOne, 16, 1);
    // Mask 1 means one column, so the two records take 16 bytes each behind the 24-byte head.
    Set<uint16_t>(eightyOne, 18, 2);
    Set<uint16_t>(eightyOne, 22, 7);
    std::string orderBook = counted(0x0602, 24, 2, 28, 96, true);
    // The trading date is set so that the check for an empty day below looks at the day this
    // answer would have filled.
    Set<int32_t>(orderBook, 20, kTradeDate);
    std::string indexTrend = counted(0x0703, 96, 2, 100, 8, true);
    std::string commentary = Answer(0x0A08, sh600000_, 20);
    Set<uint16_t>(commentary, 18, 2);
    for (int i = 0; i < 2; ++i) {
        std::string item(76, '\0');
        Set<int32_t>(item, 0, 1);
        Set<int32_t>(item, 4, i + 1);
        item.replace(8, 5, "title");
        // Each commentary item is a 76-byte head and three bytes of text, so the cut falls into
        // the text of the second one.
        Set<uint16_t>(item, 74, 3);
        commentary += item + "abc";
    }
    std::string information = Answer(0x0501, sh600000_, 420 + 4);
    const std::string key = "%s分时资讯路径;资讯商;上证分时;infopath.ini";
    information.replace(32, key.size(), key);
    information.replace(224, 5, "i.txt");
    Set<int32_t>(information, 416, 4);
    // The delivered file shares the information answer's bytes, and only the type decides which
    // folder it would go to.
    std::string delivered = information;
    Set<uint16_t>(delivered, 0, 0x0505);

    const std::string answers[] = {
        realTimeList(0x0201, {sh600000_, sh600004_}),
        realTimeList(0x0203, {sh600000_, sh600004_}),
        fieldTable,
        eightyOne,
        counted(0x0303, 16, 2, 20, 8, false),
        counted(0x060B, 16, 2, 20, 4, false),
        counted(0x0603, 16, 2, 20, 24, true),
        indexTrend,
        counted(0x0601, 16, 2, 20, 24, false),
        counted(0x0605, 16, 2, 20, 16, false),
        orderBook,
        counted(0x0802, 16, 2, 20, 160, false),
        counted(0x0901, 144, 2, 148, 24, true),
        commentary,
        information,
        delivered,
    };
    const std::string position = Position(sh600000_);
    for (const std::string& whole : answers) {
        const uint16_t type = At<uint16_t>(whole, 0);
        // The last byte is dropped while copying and not by resizing, so no spare capacity lies
        // behind the data.
        const std::vector<char> cut(whole.begin(), whole.end() - 1);  // allocated to its size
        const size_t size = cut.size();
        EXPECT_EQ(disk_->WriteAnswer(cut.data(), static_cast<int>(size), 0), 0) << std::hex << type;
        char line[64];
        // The line names type and length, so each answer has to leave its own entry and cannot
        // pass on that of another.
        std::snprintf(line, sizeof line, "数据长度错误,类型%04X,长度%zu", type, size);
        EXPECT_NE(RunLog().find(line), std::string::npos) << line;
    }
    // In both quote lists the first record was whole and belonged to this share, so an unchanged
    // position shows that lengths are checked before anything is written.
    EXPECT_EQ(Position(sh600000_), position);
    EXPECT_EQ(Record(sh600000_), "");
    EXPECT_EQ(Day(sh600000_, 0x0305, kHisTagTicks, kTradeDate), "");
    EXPECT_EQ(Day(sh600000_, 0x0602, kHisTagOrderBook, kTradeDate), "");
    EXPECT_EQ(ReadAll(BuildDataFilePath(&sh600000_, 0x0802, 0, "", nullptr)), "");
    EXPECT_EQ(ReadAll(GetOtherDataFilePath(0x1100, 0x0205) + "7"), "");
    EXPECT_EQ(ReadAll(GetAppSubDirectory(kSubDirInfoData) + "资讯商\\上证分时\\i.txt"), "");
    EXPECT_EQ(ReadAll(GetAppSubDirectory(kSubDirDownloadDataTemp) + "i.txt"), "");
}

// --- stored answers read back through the local store's own answers ---------------------------

TEST_F(StoreTest, StoredTrendDayReadsBackAsReceived) {
    std::string a = Answer(0x0304, sh600000_, 192 + 20 * 4);
    Set<int32_t>(a, 16, kTradeDate);
    // The 168 bytes from 20 to 188 lie between the date and the count; the points of 20 bytes
    // start at 192.
    a.replace(20, 168, Bytes(168, 'i'));
    Set<uint16_t>(a, 188, 4);
    a.replace(192, 80, Bytes(80, 'p'));
    ASSERT_EQ(Store(a), 1);

    std::string body;
    body += CodeBytes(sh600000_);
    // The request names the day by its date, followed by a zero word.
    Put32(body, kTradeDate);
    Put32(body, 0);
    const auto answers = Ask(Request(0x0304, sh600000_, 2, body));
    ASSERT_EQ(answers.size(), 1u);
    // The comparison starts behind the first 16 bytes, where the reply has a head of its own.
    EXPECT_EQ(answers[0].substr(16), a.substr(16));
}

TEST_F(StoreTest, StoredTicksReadBackAsReceived) {
    std::string a = Answer(0x0601, sh600004_, 20 + 24 * 5);
    Set<uint16_t>(a, 16, 5);
    a.replace(20, 120, Bytes(120, 'k'));
    ASSERT_EQ(Store(a), 1);
    const auto answers = Ask(Request(0x0601, sh600004_, 1, CodeBytes(sh600004_)));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].substr(16), a.substr(16));
}

TEST_F(StoreTest, StoredOrderBookAndIndexDetailReadBackAsReceived) {
    // 0x0602: start and count at 16 and 18, date at 20, 32-bit count at 24, 96-byte records.
    std::string book = Answer(0x0602, sh600004_, 28 + 96 * 3);
    Set<uint16_t>(book, 18, 3);
    // A past date is used, so the date in the request has to select the day.
    Set<int32_t>(book, 20, kTradeDate - 1);
    Set<int32_t>(book, 24, 3);
    book.replace(28, 288, Bytes(288, 'b'));
    ASSERT_EQ(Store(book), 1);
    std::string body = CodeBytes(sh600004_);
    // Start 0 and count 3 ask for the whole book, which lets the reply match the stored answer
    // down to its start and count fields.
    Put16(body, 0);
    Put16(body, 3);
    Put32(body, static_cast<uint32_t>(kTradeDate - 1));
    auto answers = Ask(Request(0x0602, sh600004_, 2, body));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(SameBytes(answers[0].substr(16), book.substr(16)));

    // 0x0605: count at 16, 16-byte records from 20, kept for the trading day.
    std::string detail = Answer(0x0605, sh600004_, 20 + 16 * 5);
    Set<uint16_t>(detail, 16, 5);
    detail.replace(20, 80, Bytes(80, 'x'));
    ASSERT_EQ(Store(detail), 1);
    answers = Ask(Request(0x0605, sh600004_, 1, CodeBytes(sh600004_)));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(SameBytes(answers[0].substr(16), detail.substr(16)));
}

TEST_F(StoreTest, StoredTrendReadsBackAsReceived) {
    const std::string realTime = Bytes(112, 'A') + std::string(52, '\0');
    // Other-data, real-time area and points are kept in two places, position and trend record, and
    // the reply must join them again in the received layout.
    const std::string a = TrendAnswer(sh600006_, 4, Bytes(24, 'o'), realTime);
    ASSERT_EQ(Store(a), 1);
    const auto answers = Ask(Request(0x0301, sh600006_, 1, CodeBytes(sh600006_)));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].substr(16), a.substr(16));
}

// The install jobs run on the page frame's worker while the user-interface thread goes on storing
// and answering: each side keeps its own buffers, so neither sees the other's bytes.
TEST_F(StoreTest, DataJobOnTheWorkerAndStoringAnswersShareNoBuffer) {
    // A ".dad" file (block marker, 8-character code, 20 bytes; 36-byte records).
    std::string dad;
    // Appends the raw bytes of a value, so the type of the argument fixes the width: a plain 0
    // adds four bytes, the time stamp eight.
    auto put = [&dad](const auto& v) { dad.append(reinterpret_cast<const char*>(&v), sizeof v); };
    for (const char* code : {"SH600000", "SH600004"}) {
        put(0xFFFFFFFFu);
        dad += std::string(code) + std::string(20, '\0');
        for (int day = 0; day < 200; ++day) {
            put(int64_t{1709568000} + 86400 * day);  // from 2024-03-05 00:00 in Asia/Shanghai
            // The four prices are 2, 3, 4 and 5. With the 8-byte time before them and three 4-byte
            // values after, a record comes to 36 bytes.
            for (int i = 0; i < 4; ++i) put(2.0f + static_cast<float>(i));
            put(10.0f), put(5000.0f), put(0);
        }
    }
    const std::string source = win_ + "import.dad";
    WriteAll(source, dad);

    // Written by the worker and read by the loop below without a lock, hence atomic.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int run = 0; run < 10; ++run) {
            // Each run gets a fresh request, so nothing a job may leave in it carries over to the
            // next one.
            DataInstallRequest job;
            job.flags = static_cast<uint16_t>(kJobInstall | kJobFormatFirst | kJobRunning);
            job.sourcePath = source;
            disk_->RunDataJob(&job);
        }
        done = true;
    });
    std::string last;
    // The loop lasts as long as the worker does, and at least 20 rounds, so a quick worker does
    // not cut the storing short.
    for (int i = 0; !done || i < 20; ++i) {
        const std::string realTime = Bytes(112, static_cast<char>('A' + i % 20));
        // Both the fill letter and the number of points change from round to round. At most 240
        // points are sent, which fits the smallest block of 241 slots.
        last = TrendAnswer(sh600006_, 1 + i % 240, Bytes(24, 'o'), realTime + std::string(52, 0));
        ASSERT_EQ(Store(last), 1);
        const auto answers = Ask(Request(0x0301, sh600006_, 1, CodeBytes(sh600006_)));
        ASSERT_EQ(answers.size(), 1u);
        // Each reply is compared at once with what was just stored, so a foreign or stale byte is
        // caught in the round where it appears.
        ASSERT_EQ(answers[0].substr(16), last.substr(16));
    }
    // The bar files are read only after the worker has ended, when no job can be rewriting them.
    worker.join();

    for (const CodeInfo& code : {sh600000_, sh600004_}) {
        const std::string bars = ReadAll(BuildDataFilePath(&code, kKindDayBars, 0, "", nullptr));
        // Ten installs of the same source leave 200 bars and not 2000, so a later run replaces the
        // bars of an earlier one.
        ASSERT_EQ(bars.size(), 200u * sizeof(StoredStockDay));
        EXPECT_EQ(At<uint32_t>(bars, 0), 20240305u);
        // The source has 2.0 as the open and the file 2000, so the price is stored in thousandths
        // here.
        EXPECT_EQ(At<int32_t>(bars, 4), 2000);  // the open in the market's unit
    }
}

}  // namespace
}  // namespace qx_disk_test
