// The local store's answers from trend records, typed history files, bar files, "81" files,
// finance files and mass data, and the bar reads of the rest of the client.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/comm_manager.h"
#include "common/info_provider.h"
#include "common/run_log.h"
#include "qdata/history_file.h"
#include "qdata/local_files.h"
#include "qdata/period_extract.h"
#include "qdata/qx_disk.h"
#include "qx_disk_fixture.h"

namespace qx_disk_test {
namespace {

// An answer repeats the first 16 bytes of its request with the flags in byte 3 cleared. The count
// at offset 16 is left out, because its width and meaning differ between request types.
std::string HeadOf(const std::string& request) {
    std::string h = request.substr(0, 16);
    h[3] = 0;
    return h;
}

// Minute entry i: 32-bit fields 0, 4, 12, 16, 20, 32 and 16-bit 24, 26, 28 numbered by i.
void Minute(int i, std::string& e) {
    // Each value names its entry and its field: entry 2 holds 2004 at offset 4 and 224 at offset
    // 24. A value copied from the wrong place thus shows where it came from.
    for (size_t f : {0u, 4u, 12u, 16u, 20u, 32u})
        Set<int32_t>(e, f, 1000 * i + static_cast<int>(f));
    for (size_t f : {24u, 26u, 28u}) Set<int16_t>(e, f, static_cast<int16_t>(100 * i + f));
    e[8] = 'x';  // never carried
}

// Each 24-byte tick is filled with one letter, the next tick with the next letter, so a wrong
// order or cut is visible in the bytes.
std::string Ticks(int n, char base) {
    std::string t;
    for (int i = 0; i < n; ++i) t += std::string(24, static_cast<char>(base + i));
    return t;
}

// The 24 body bytes are the 3 units of 8 given as the request's count. The body starts at offset
// 20 of the request, so the bar count at body offset 8 is at 28 when a test changes it in the
// finished request.
std::string BarRequest(uint16_t type, const CodeInfo& code, uint16_t kind, uint16_t count,
                       uint16_t period = 1, uint16_t skip = 0) {
    std::string body(24, '\0');
    Set<uint16_t>(body, 0, period);
    Set<uint16_t>(body, 2, skip);
    Set<uint16_t>(body, 8, count);
    Set<uint16_t>(body, 10, kind);
    std::memcpy(body.data() + 12, &code, 8);
    return Request(type, code, 3, body);
}

// Prices, amount and volume grow with the index, so no two bars are equal. The date is a plain
// number raised by step and may pass the end of a month.
std::vector<StoredStockDay> Bars(int n, uint32_t firstDate, uint32_t step = 1) {
    std::vector<StoredStockDay> bars(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        StoredStockDay& b = bars[static_cast<size_t>(i)];
        b.date = firstDate + step * static_cast<uint32_t>(i);
        b.open = 100 + i;
        b.high = 200 + i;
        b.low = 50 + i;
        b.close = 150 + i;
        b.amount = 1000 + i;
        b.volume = 10 + static_cast<uint32_t>(i);
        b.field28 = 7;
        b.field32 = 0x5555;  // not carried in history answers
        b.field36 = 0x6666;
    }
    return bars;
}

class FilesTest : public QxDiskTest {
  protected:
    // A bar file is nothing but 40-byte records, without a head. The path comes from the same
    // function that the store's files are named by, so the read finds what is written here.
    void WriteBars(const CodeInfo& code, uint16_t kind, const std::vector<StoredStockDay>& bars,
                   uint16_t period = 1) {
        const std::string path = BuildDataFilePath(&code, kind, 0, "", &period);
        ASSERT_FALSE(path.empty());
        WriteAll(path, std::string(reinterpret_cast<const char*>(bars.data()),
                                   bars.size() * sizeof(StoredStockDay)));
    }
    // Goes through the history file class, because these files hold several days under a type tag.
    // The number of records follows from the byte length, so records must be a whole multiple of
    // recordSize. A failed assertion leaves only this helper, not the calling test.
    static void WriteDay(const CodeInfo& code, uint16_t kind, int32_t tag, int32_t date,
                         const std::string& records, size_t recordSize,
                         const unsigned char* entry = nullptr) {
        CHisDataFile file(BuildDataFilePath(&code, kind, 0, "", nullptr), tag);
        ASSERT_EQ(file.Load(), 1);
        ASSERT_EQ(file.WriteDay(records.data(), static_cast<int>(records.size() / recordSize),
                                entry, date),
                  1);
        file.Close();
    }
};

TEST_F(FilesTest, TrendAnswersFromTheTrendRecord) {
    SetPosition(gold_, {1, 2, 3, 4, 5, 6}, RealTime({9, 8, 7, 6}, 164));
    SetTrendRecord(gold_, Ticks(18, 'a'), 3, Minute);
    // The same six numbers as given to SetPosition, laid out as the 24 bytes that precede the
    // real-time part in the answer.
    std::string other(24, '\0');
    for (int i = 0; i < 6; ++i) Set<int32_t>(other, 4 * i, i + 1);

    const std::string trend = Request(0x0301, gold_, 1, CodeBytes(gold_));
    auto answers = Ask(trend);
    ASSERT_EQ(answers.size(), 1u);
    std::string expected = HeadOf(trend);
    Put16(expected, 3);
    Put16(expected, 0);
    expected += other + RealTime({9, 8, 7, 6}, 164);
    // Of each minute entry this answer carries only the fields at 0 and 4, 8 bytes a minute.
    for (int i = 0; i < 3; ++i) {
        Put32(expected, static_cast<uint32_t>(1000 * i));
        Put32(expected, static_cast<uint32_t>(1000 * i + 4));
    }
    EXPECT_TRUE(SameBytes(answers[0], expected));

    // A fixed part of 20 is the head, a 16-bit count and padding. A fixed part of 100 is the head,
    // the first 80 bytes of the real-time data and a 32-bit count. Type 0x0704 with three fields a
    // minute thus makes 100 + 12 * 3 = 136 bytes.
    struct Case {
        uint16_t type;
        size_t length;
        std::vector<size_t> fields32;  // per minute, in order, after the fixed part
        size_t fixed;
    } cases[] = {
        {0x0303, 20 + 8 * 3, {12, 16}, 20},          {0x060B, 20 + 4 * 3, {20}, 20},
        {0x0703, 100 + 8 * 3, {0, 4}, 100},          {0x0704, 100 + 12 * 3, {0, 4, 32}, 100},
        {0x0706, 100 + 16 * 3, {0, 4, 12, 16}, 100},
    };
    for (const Case& c : cases) {
        const std::string r = Request(c.type, gold_, 1, CodeBytes(gold_));
        answers = Ask(r);
        ASSERT_EQ(answers.size(), 1u) << std::hex << c.type;
        const std::string& a = answers[0];
        ASSERT_EQ(a.size(), c.length) << std::hex << c.type;
        EXPECT_EQ(a.substr(0, 16), HeadOf(r));
        if (c.fixed == 20) {
            EXPECT_EQ(At<uint16_t>(a, 16), 3u);
        } else {
            EXPECT_EQ(a.substr(16, 80), RealTime({9, 8, 7, 6}, 164).substr(0, 80));
            EXPECT_EQ(At<uint32_t>(a, 96), 3u);
        }
        // Walks the answer without gaps, so a missing or extra field shifts the values after it
        // and fails the comparison.
        size_t at = c.fixed;
        for (int i = 0; i < 3; ++i) {
            for (size_t f : c.fields32) {
                EXPECT_EQ(At<int32_t>(a, at), 1000 * i + static_cast<int>(f)) << std::hex << c.type;
                at += 4;
            }
        }
    }
    // The leading indicator: fields 0 and 4 and the 16-bit 24, 26, 28 in a 16-byte slot.
    answers = Ask(Request(0x0702, gold_, 1, CodeBytes(gold_)));
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0].size(), 100u + 16u * 3u);
    // The slot of the third minute, i = 2, starts at 132. Its field 4 is 2004, field 24 is 2 * 100
    // + 24 = 224, and the last two bytes of the slot stay 0.
    const size_t slot = 100 + 16 * 2;
    EXPECT_EQ(At<int32_t>(answers[0], slot + 4), 2004);
    EXPECT_EQ(At<int16_t>(answers[0], slot + 8), 224);
    EXPECT_EQ(At<int16_t>(answers[0], slot + 12), 228);
    EXPECT_EQ(At<int16_t>(answers[0], slot + 14), 0);

    // Without a trend record, or for a market without instruments, nothing.
    EXPECT_TRUE(Ask(Request(0x0301, silver_, 1, CodeBytes(silver_))).empty());
    EXPECT_TRUE(Ask(Request(0x0301, gold_, 1, CodeBytes(CodeInfo(0x6701, "AU9999")))).empty());
}

TEST_F(FilesTest, LastTicksFromTheTickHead) {
    SetTrendRecord(gold_, Ticks(18, 'a'), 2, Minute);
    // The record holds 18 ticks, so a request for 30 gets 18. The count is signed: -32768 travels
    // as 0x8000, which read as unsigned would ask for 32768 ticks and get all 18 instead of none.
    struct Case {
        int16_t count;
        size_t ticks;
    } cases[] = {{30, 18}, {5, 5}, {1, 1}, {0, 0}, {-1, 0}, {-32768, 0}};
    for (const Case& c : cases) {
        std::string body = CodeBytes(gold_);
        Put16(body, static_cast<uint16_t>(c.count));
        const std::string r = Request(0x0603, gold_, 1, body);
        const auto answers = Ask(r);
        if (c.ticks == 0) {
            EXPECT_TRUE(answers.empty()) << c.count;
            continue;
        }
        ASSERT_EQ(answers.size(), 1u) << c.count;
        std::string expected = HeadOf(r);
        Put16(expected, static_cast<uint16_t>(c.ticks));
        Put16(expected, 0);
        // A smaller count keeps the front of the stored ticks: 5 gives 'a' to 'e'.
        expected += Ticks(static_cast<int>(c.ticks), 'a');
        EXPECT_EQ(answers[0], expected) << c.count;
    }
}

TEST_F(FilesTest, SideValuesAreAnsweredEmpty) {
    const auto answers = Ask(Request(0x0606, CodeInfo(0x1701, "zz"), 0));
    // The code "zz" has no data in this test, yet an answer comes: the head and 52 zero bytes.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].size(), 68u);
    EXPECT_EQ(answers[0].substr(16), std::string(52, '\0'));
}

TEST_F(FilesTest, TickAnswersFromTheTickFile) {
    // Two days in one file, with capital and small letters to tell them apart. The request without
    // a date must pick the day of kTradeDate.
    WriteDay(gold_, 0x0305, kHisTagTicks, kTradeDate, Ticks(5, 'A'), 24);
    WriteDay(gold_, 0x0305, kHisTagTicks, 20240304, Ticks(3, 'a'), 24);

    const std::string today = Request(0x0601, gold_, 1, CodeBytes(gold_));
    auto answers = Ask(today);
    ASSERT_EQ(answers.size(), 1u);
    std::string expected = HeadOf(today);
    Put32(expected, 5);
    EXPECT_TRUE(SameBytes(answers[0], expected + Ticks(5, 'A')));

    // A past day, two ticks ending one before the newest.
    std::string body = CodeBytes(gold_);
    Put16(body, 1);
    // With ticks a, b and c stored, skipping 1 and taking 2 gives a and b, the first 48 bytes.
    Put16(body, 2);
    Put32(body, 20240304);
    const std::string past = Request(0x0604, gold_, 2, body);
    answers = Ask(past);
    ASSERT_EQ(answers.size(), 1u);
    expected = HeadOf(past);
    Put32(expected, 2);
    EXPECT_TRUE(SameBytes(answers[0], expected + Ticks(3, 'a').substr(0, 48)));
    // The date takes bytes 32 to 35 of the request, so a length of 34 cuts it in half.
    EXPECT_TRUE(Ask(past.substr(0, 34)).empty());  // the date does not fit

    // The tick chart: position, then the ticks.
    SetPosition(gold_, {4}, RealTime({0, 0, 0, 0, 0}, 164));
    const std::string chart = Request(0x0305, gold_, 1, CodeBytes(gold_));
    answers = Ask(chart);
    ASSERT_EQ(answers.size(), 1u);
    const std::string& a = answers[0];
    // The ticks start at 208: 16 bytes of head, 24 of position values, 164 of real-time data and
    // the 4-byte tick count at 204.
    ASSERT_EQ(a.size(), 208u + 5u * 24u);
    EXPECT_EQ(a.substr(0, 16), HeadOf(chart));
    EXPECT_EQ(At<int32_t>(a, 16), 4);
    EXPECT_EQ(At<uint32_t>(a, 204), 5u);
    EXPECT_EQ(a.substr(208), Ticks(5, 'A'));

    // Without ticks the chart is answered only when the position shows trading.
    EXPECT_TRUE(Ask(Request(0x0305, silver_, 1, CodeBytes(silver_))).empty());
    // The 5000 in the fourth real-time value is what shows trading here. The chart then comes with
    // its fixed 208 bytes and no ticks, while the plain tick request below still gets nothing.
    SetPosition(silver_, {}, RealTime({0, 0, 0, 5000}, 164));
    answers = Ask(Request(0x0305, silver_, 1, CodeBytes(silver_)));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].size(), 208u);
    EXPECT_TRUE(Ask(Request(0x0601, silver_, 1, CodeBytes(silver_))).empty());
}

TEST_F(FilesTest, OrderBookAndIndexDetail) {
    std::string book;
    // Four records of 96 bytes, filled with p, q, r and s.
    for (int i = 0; i < 4; ++i) book += std::string(96, static_cast<char>('p' + i));
    WriteDay(gold_, 0x0602, kHisTagOrderBook, 20240301, book, 96);
    std::string body = CodeBytes(gold_);
    Put16(body, 0);
    Put16(body, 3);
    Put32(body, 20240301);
    const std::string r = Request(0x0602, gold_, 2, body);
    auto answers = Ask(r);
    ASSERT_EQ(answers.size(), 1u);
    std::string expected = HeadOf(r);
    // This answer repeats skip, count and date from the request before its own number of records.
    // With skip 0 and count 3 the newest three come, so the first record, p, is left out.
    Put16(expected, 0);
    Put16(expected, 3);
    Put32(expected, 20240301);
    Put32(expected, 3);
    EXPECT_TRUE(SameBytes(answers[0], expected + book.substr(96)));

    // Index detail lies in the ".tik" file of an index; a tick file is left alone by the read.
    std::string detail(16 * 3, 'd');
    WriteDay(shIndex_, 0x0305, kHisTagIndexDetail, kTradeDate, detail, 16);
    const std::string d = Request(0x0605, shIndex_, 1, CodeBytes(shIndex_));
    answers = Ask(d);
    ASSERT_EQ(answers.size(), 1u);
    expected = HeadOf(d);
    Put16(expected, 3);
    Put16(expected, 0);
    EXPECT_TRUE(SameBytes(answers[0], expected + detail));

    // Ticks and index detail use the same kind of path, 0x0305, and differ by the tag in the file.
    // Reading one as the other must give no answer and must not change a byte of the file.
    WriteDay(gold_, 0x0305, kHisTagTicks, kTradeDate, Ticks(2, 'A'), 24);
    const std::string tickPath = BuildDataFilePath(&gold_, 0x0305, 0, "", nullptr);
    const std::string before = ReadAll(tickPath);
    EXPECT_TRUE(Ask(Request(0x0605, gold_, 1, CodeBytes(gold_))).empty());
    EXPECT_EQ(ReadAll(tickPath), before);
}

TEST_F(FilesTest, TrendDayFromTheTrendDayFile) {
    // The day's entry has the date at 16 and the number of points at 188. The bytes between hold
    // their own offset, so a shifted copy is noticed.
    unsigned char entry[192] = {};
    const int32_t date = 20240304;
    std::memcpy(entry + 16, &date, 4);
    for (int i = 20; i < 188; ++i) entry[i] = static_cast<unsigned char>(i);
    const int32_t points = 4;
    std::memcpy(entry + 188, &points, 4);
    std::string data;
    for (int i = 0; i < 4; ++i) data += std::string(20, static_cast<char>('0' + i));
    WriteDay(gold_, 0x0304, kHisTagTrend, date, data, 20, entry);

    std::string body = CodeBytes(gold_);
    Put32(body, static_cast<uint32_t>(date));
    Put32(body, 0);
    const std::string r = Request(0x0304, gold_, 2, body);
    const auto answers = Ask(r);
    ASSERT_EQ(answers.size(), 1u);
    std::string expected = HeadOf(r);
    // The answer carries entry bytes 16 to 187: the date and the 168 bytes after it. The number of
    // points follows as 16 bits with padding, then the 20-byte points.
    expected += std::string(reinterpret_cast<const char*>(entry + 16), 172);
    Put16(expected, 4);
    Put16(expected, 0);
    EXPECT_TRUE(SameBytes(answers[0], expected + data));
    // The current date has no day; a missing file is not made by the read.
    Set<int32_t>(body, 8, 0);
    EXPECT_TRUE(Ask(Request(0x0304, gold_, 2, body)).empty());
    const std::string silverPath = BuildDataFilePath(&silver_, 0x0304, 0, "", nullptr);
    EXPECT_TRUE(
        Ask(Request(0x0304, silver_, 2, CodeBytes(silver_) + std::string(8, '\0'))).empty());
    EXPECT_EQ(GetFileLength(silverPath), 0);
}

TEST_F(FilesTest, HistoryAnswerCarriesThe32ByteRecords) {
    const auto bars = Bars(3, 20240101);
    WriteBars(sh600000_, kKindDayBars, bars);
    const std::string r = BarRequest(0x0401, sh600000_, kKindDayBars, 100);
    auto answers = Ask(r);
    ASSERT_EQ(answers.size(), 1u);
    std::string expected = HeadOf(r);
    // A request of type 0x0401 is answered under type 0x0402, so the copied head needs this
    // change.
    Set<uint16_t>(expected, 0, 0x0402);
    Put32(expected, 3);
    for (const StoredStockDay& b : bars) {
        // Only the first 32 of the 40 stored bytes are sent, which drops field32 and field36.
        expected += std::string(reinterpret_cast<const char*>(&b), 32);
    }
    EXPECT_TRUE(SameBytes(answers[0], expected));

    EXPECT_TRUE(Ask(BarRequest(0x0402, sh600000_, kKindDayBars, 0)).empty());  // no bar count
    EXPECT_TRUE(Ask(BarRequest(0x0402, sh600000_, kKindDayBars, 10, 1, 1)).empty());  // skip
    EXPECT_TRUE(Ask(BarRequest(0x0402, sh600004_, kKindDayBars, 10)).empty());        // no file
    // The code becomes part of the file path, and one made of ".." and a backslash would lead out
    // of the folder; it gets no answer.
    EXPECT_TRUE(Ask(BarRequest(0x0402, CodeInfo(0x1101, "..\\"), kKindDayBars, 10)).empty());

    // While a server connection is up, history comes from the server, not from the local files.
    CCommDataManager& manager = GetCommDataManager();
    // The request that was just answered is sent again with the status up and then down, so that
    // the status alone decides the outcome.
    ASSERT_TRUE(manager.CreateConnection(0, window_.GetSafeHwnd(), 0, nullptr));
    SetConnectedStatus(0, 1);
    EXPECT_TRUE(Ask(r).empty());
    SetConnectedStatus(0, 0);
    EXPECT_EQ(Ask(r).size(), 1u);
    // The connection and its status do not belong to the fixture. Left in place, they could
    // silence the history requests of later tests.
    manager.CloseAllConnections();
    SetConnectedStatus(-1, 0);
}

TEST_F(FilesTest, ADayOfMinuteBarsIsReadBack) {
    // 240 one-minute bars of 2024-03-05, minute date numbers (they pass INT32_MAX).
    const uint32_t first = 2403050931u;
    // The first date, 2403050931, is above 2147483647 and would turn negative in a signed 32-bit
    // number. The following dates are plain steps of 1 up to 2403051170, not clock times.
    std::vector<StoredStockDay> bars = Bars(240, first);
    WriteBars(gold_, kKindMinuteBars, bars);
    const std::string r = BarRequest(0x0402, gold_, kKindMinuteBars, 240);
    const auto read = disk_->ReadBarFile(r.data(), r.size(), r.data() + 20, 24, 1, 0);
    ASSERT_EQ(read.size(), 240u);
    EXPECT_EQ(std::memcmp(read.data(), bars.data(), 240 * sizeof(StoredStockDay)), 0);
    // The last date is checked on its own, because the end of the day is what a wrong count or a
    // signed comparison would lose.
    EXPECT_EQ(read.back().date, first + 239);

    const auto answers = Ask(r);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0].size(), 20u + 32u * 240u);
    EXPECT_EQ(At<uint32_t>(answers[0], 16), 240u);
    EXPECT_EQ(At<uint32_t>(answers[0], 20 + 32 * 239), first + 239);
}

TEST_F(FilesTest, BarReadModesAndLimits) {
    WriteBars(sh600000_, kKindDayBars, Bars(50, 20240101));
    // A skip of 10 with a count of 100 asks for more than the 50 bars in the file.
    std::string r = BarRequest(0x0402, sh600000_, kKindDayBars, 100, 1, 10);
    // Mode 0: the most recent count + skip, the last skip dropped.
    auto read = disk_->ReadBarFile(r.data(), r.size(), r.data() + 20, 24, 0, 0);
    // 100 + 10 covers the whole file, and dropping the last 10 of its 50 bars leaves 40, starting
    // with the first.
    ASSERT_EQ(read.size(), 40u);
    EXPECT_EQ(read.front().date, 20240101u);
    Set<uint16_t>(r, 28, 5);
    read = disk_->ReadBarFile(r.data(), r.size(), r.data() + 20, 24, 0, 0);
    // 5 + 10 takes the bars with index 35 to 49, and dropping the last 10 leaves 35 to 39.
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read.front().date, 20240101u + 35);
    // Mode 2 gives nothing. Mode 1, on the next line, ignores count and skip and returns all 50
    // bars.
    EXPECT_TRUE(disk_->ReadBarFile(r.data(), r.size(), r.data() + 20, 24, 2, 0).empty());
    EXPECT_EQ(disk_->ReadBarFile(r.data(), r.size(), r.data() + 20, 24, 1, 0).size(), 50u);
    // A request without a body of 20 bytes by its count.
    std::string shortCount = r;
    // The count at offset 16 is in units of 8 bytes: 2 announces 16 bytes of body, less than the
    // 20 needed, although the bytes themselves are present.
    Set<uint16_t>(shortCount, 16, 2);
    EXPECT_TRUE(
        disk_->ReadBarFile(shortCount.data(), shortCount.size(), r.data() + 20, 24, 1, 0).empty());

    // Day bars of the whole file through ReadDayBars (code at offset 20 of the request).
    const std::string codeOnly = Request(0, sh600000_, 1, CodeBytes(sh600000_));
    EXPECT_EQ(disk_->ReadDayBars(codeOnly.data(), codeOnly.size()).size(), 50u);
    // The code takes bytes 20 to 27, so 24 bytes hold only half of it.
    EXPECT_TRUE(disk_->ReadDayBars(codeOnly.data(), 24).empty());

    // Oversized files are emptied; files that are not whole records are left alone.
    const std::string path = BuildDataFilePath(&sh600004_, kKindDayBars, 0, "", nullptr);
    // 400040 bytes are 10001 whole records of 40, so it is the size and not the shape that makes
    // the read empty this file.
    WriteAll(path, std::string(400040, 'x'));
    const std::string r4 = BarRequest(0x0402, sh600004_, kKindDayBars, 10);
    EXPECT_TRUE(disk_->ReadBarFile(r4.data(), r4.size(), r4.data() + 20, 24, 1, 0).empty());
    EXPECT_EQ(GetFileLength(path), 0);
    // 399999 is not a multiple of 40. The read returns nothing here too, but must not touch the
    // file.
    WriteAll(path, std::string(399999, 'x'));
    EXPECT_TRUE(disk_->ReadBarFile(r4.data(), r4.size(), r4.data() + 20, 24, 1, 0).empty());
    EXPECT_EQ(GetFileLength(path), 399999);
}

TEST_F(FilesTest, EightyOneFiles) {
    // The last of the four body fields is appended to this base as a number, so 3 reads the file
    // ending in "3".
    const std::string base = GetOtherDataFilePath(0x1100, 0x0205);
    std::string file(24, '\0');
    for (int i = 0; i < 24; ++i) file[static_cast<size_t>(i)] = static_cast<char>(0x40 + i);
    WriteAll(base + "3", file);
    std::string body;
    Put16(body, 0x1100);
    Put16(body, 1);
    Put16(body, 1);
    Put16(body, 3);
    const std::string r = Request(0x0205, sh600000_, 1, body);
    auto answers = Ask(r);
    ASSERT_EQ(answers.size(), 1u);
    // The first 16 bytes of the file are its own head and are not sent. Of the 24 bytes the last 8
    // follow the request's head.
    EXPECT_EQ(answers[0], HeadOf(r) + file.substr(16));

    // 30 bytes leave 14 after the file's head, which is refused as a length.
    WriteAll(base + "4", std::string(30, 'x'));
    Set<uint16_t>(body, 6, 4);
    EXPECT_TRUE(Ask(Request(0x0205, sh600000_, 1, body)).empty());
    // An empty result looks the same for a bad length and a missing file, so the run log is
    // searched for the reason.
    EXPECT_NE(ReadAll(GetRunLogPath()).find("81文件长度不合法:" + base + "4失败"),
              std::string::npos);
    Set<uint16_t>(body, 6, 5);
    EXPECT_TRUE(Ask(Request(0x0205, sh600000_, 1, body)).empty());
    EXPECT_NE(ReadAll(GetRunLogPath()).find("打开81文件:" + base + "5失败"), std::string::npos);
    // File "3" exists and was answered above, so only the 0 in the second field can be the cause
    // of the refusal.
    Set<uint16_t>(body, 2, 0);  // a field of 0
    Set<uint16_t>(body, 6, 3);
    EXPECT_TRUE(Ask(Request(0x0205, sh600000_, 1, body)).empty());
}

TEST_F(FilesTest, FinanceRecordsAndMassData) {
    const std::string path = BuildDataFilePath(&sh600000_, 0x0802, 0, "", nullptr);
    // 324 bytes hold two records of 160 and a rest of 4. The rest is ignored and the count is 2.
    WriteAll(path, std::string(160 * 2, 'f') + "tail");
    const std::string r = Request(0x0802, sh600000_, 0);
    auto answers = Ask(r);
    ASSERT_EQ(answers.size(), 1u);
    std::string expected = HeadOf(r);
    Put16(expected, 2);
    Put16(expected, 0);
    EXPECT_TRUE(SameBytes(answers[0], expected + std::string(320, 'f')));
    EXPECT_TRUE(Ask(Request(0x0802, sh600004_, 0)).empty());

    std::string records;
    for (uint16_t market : {uint16_t{0x1101}, uint16_t{0x1101}}) {
        std::string rec(24, 'm');
        // The market is at offset 4 of each 24-byte record; the request below names the same
        // market.
        std::memcpy(rec.data() + 4, &market, 2);
        records += rec;
    }
    ASSERT_EQ(WriteMassData(records.data(), 2), 1);
    std::string body(128, '\0');
    for (int i = 0; i < 128; ++i) body[static_cast<size_t>(i)] = static_cast<char>(i);
    // The body becomes 4 zero bytes, the 128 numbered bytes, a 32-bit 1 at 132 and one market at
    // 136. Zeros fill it up to 144, the 18 units of 8 announced in the request.
    body = std::string(4, '\0') + body;
    Put32(body, 1);
    Put16(body, 0x1101);
    body.resize(144, '\0');
    const std::string m = Request(0x0901, sh600000_, 18, body);
    answers = Ask(m);
    ASSERT_EQ(answers.size(), 1u);
    // The 128 numbered bytes come back unchanged behind the head, followed by the number of
    // records found.
    expected = HeadOf(m) + body.substr(4, 128);
    Put32(expected, 2);
    EXPECT_TRUE(SameBytes(answers[0], expected + records));
}

TEST_F(FilesTest, UserInformationFileIsSentWholeAlsoWithFlagZero) {
    WriteAll(GetInfoUserDirectory() + "note.txt", "hello");
    std::string body(400, '\0');
    const std::string key = "key;text";
    const std::string title = "title";
    const std::string path = "..\\..\\note.txt";  // only its cleaned file name counts
    // The body has the key at 16 with 128 bytes, the title at 144 with 64 bytes and the path from
    // 208. In the whole request each offset is 20 higher.
    std::memcpy(body.data() + 16, key.data(), key.size());
    std::memcpy(body.data() + 144, title.data(), title.size());
    std::memcpy(body.data() + 208, path.data(), path.size());
    const std::string r = Request(0x0504, sh600000_, 50, body);
    const auto answers = Ask(r, 0);
    ASSERT_EQ(answers.size(), 1u);
    std::string expected =
        HeadOf(r) + std::string(16, '\0') + body.substr(16, 128) + body.substr(144, 64);
    // Head, 16 zeros, key and title make 224 bytes, and zeros fill up to 416. There the length 5
    // is stored, which does not count the zero byte sent after the text.
    expected.resize(416, '\0');
    Put32(expected, 5);
    expected += "hello";
    expected += '\0';
    EXPECT_TRUE(SameBytes(answers[0], expected));

    // The full request is 20 + 400 = 420 bytes, so this one is a single byte short.
    EXPECT_TRUE(Ask(r.substr(0, 419)).empty());  // shorter than its body
    std::string missing = r;
    // Offset 228 is the path, 20 + 208. Nine bytes are replaced and the rest of the old path
    // stays, so the name reads "other.txte.txt", which was never written.
    std::memcpy(missing.data() + 228, "other.txt", 9);
    EXPECT_TRUE(Ask(missing).empty());
    // The report information of a provider is never answered locally.
    std::string report = Request(0x0501, sh600000_, 50, body);
    // Offset 36 is the key, 20 + 16. The path still names the existing note.txt, so it is the key
    // that keeps the answer away.
    std::memcpy(report.data() + 36, "%s报表资讯路径;p;k;infopath.ini", 29);
    EXPECT_TRUE(Ask(report).empty());
}

}  // namespace
}  // namespace qx_disk_test

namespace qx_disk_test {
namespace {

// What the store keeps of a server's answer comes back as the same answer from the local files.
TEST_F(FilesTest, StoredAnswersAreAnsweredBackUnchanged) {
    const std::string request = Request(0x0301, gold_, 1, CodeBytes(gold_));
    std::string answer = HeadOf(request);
    Put16(answer, 3);
    Put16(answer, 0);
    std::string other(24, '\0');
    for (int i = 0; i < 6; ++i) Set<int32_t>(other, 4 * i, 10 + i);
    // Together 164 bytes of real-time data, as in the trend answers above, with the last 52 set to
    // 0.
    answer += other + RealTime({1, 2, 3, 4, 5}, 112) + std::string(52, '\0');
    for (int i = 0; i < 3; ++i) {
        Put32(answer, static_cast<uint32_t>(4500 + i));
        Put32(answer, static_cast<uint32_t>(70 + i));
    }
    // The store gets nothing but the answer itself, so type and code have to come from its head.
    // No position or trend record is set beforehand in this test.
    ASSERT_EQ(disk_->WriteAnswer(answer.data(), static_cast<int>(answer.size()), 0), 1);
    const auto answers = Ask(request);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(SameBytes(answers[0], answer));

    // In an answer the count is the number of records: 2 records of 160 bytes make the 320 that
    // follow.
    std::string finance = Request(0x0802, sh600004_, 2) + std::string(320, 'q');
    finance[3] = 0;  // answers carry flags 0
    ASSERT_EQ(disk_->WriteAnswer(finance.data(), static_cast<int>(finance.size()), 0), 1);
    const auto back = Ask(Request(0x0802, sh600004_, 0));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(SameBytes(back[0], finance));

    // Neither the request nor the answer holds a date. The ticks must be stored under the same day
    // that the undated request reads, or nothing would come back.
    const std::string tickRequest = Request(0x0601, silver_, 1, CodeBytes(silver_));
    std::string ticks = HeadOf(tickRequest);
    Put32(ticks, 4);
    ticks += Ticks(4, 'k');
    ASSERT_EQ(disk_->WriteAnswer(ticks.data(), static_cast<int>(ticks.size()), 0), 1);
    const auto tickBack = Ask(tickRequest);
    ASSERT_EQ(tickBack.size(), 1u);
    EXPECT_TRUE(SameBytes(tickBack[0], ticks));
}

}  // namespace
}  // namespace qx_disk_test
