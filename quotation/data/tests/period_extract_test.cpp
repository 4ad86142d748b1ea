/*
 * Tests two jobs: keeping lists of 24-byte records per market in files of the OTHER folder, and
 * merging stored bars into longer periods. WriteMassData sorts its input into the files by market
 * and ReadMassData returns the list of one; both need the market to be registered and go by its
 * trade date. ExtractPeriodBars takes multiplier and kind from a request body, adjusts day bars
 * for ex-rights events if a mode asks for it, and then merges. Registered markets and the
 * ex-rights map outlive a test, so the fixtures take them down again.
 */
#include "qdata/period_extract.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/finance_data.h"
#include "common/stock_manager.h"
#include "local_files_fixture.h"

namespace {

// The market word sits at offset 4 and decides which list the record goes to; the other bytes
// carry the fill, so records can be told apart.
std::string Record(uint16_t market, char fill) {
    std::string rec(24, fill);
    std::memcpy(rec.data() + 4, &market, 2);
    return rec;
}

// Registers the two markets whose trade date the mass data functions look up. The registry is not
// tied to the fixture, so TearDown removes both before the folder goes.
class MassDataTest : public DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        for (int16_t code : {int16_t{0x1100}, int16_t{0x1200}}) {
            auto bourse = std::make_unique<CQXBourseInfo>(code);
            bourse->image.tradeDate = 20240102;
            ASSERT_EQ(RegisterBourseInfo(bourse), 1);
        }
    }
    void TearDown() override {
        RemoveBourseInfo(0x1100);
        RemoveBourseInfo(0x1200);
        DataFolderTest::TearDown();
    }
};

}  // namespace

TEST_F(MassDataTest, PathsOfTheOtherFolder) {
    const std::string folder = GetDataRoot() + "国内股票-上证证券\\OTHER\\";
    EXPECT_EQ(GetOtherDataFilePath(0x1100, 0x0205), folder + "1100.GEN");
    // The low byte of the market does not matter for the folder: 0x1101 shares the one of 0x1100.
    // The name is the kind in hex without a leading zero.
    EXPECT_EQ(GetOtherDataFilePath(0x1101, 0x0901), folder + "901.MSS");
    // A kind without a file name of its own gives just the folder.
    EXPECT_EQ(GetOtherDataFilePath(0x1100, 0x0300), folder);
    // The market is widened as a signed 16-bit number, so 0x8100 with its top bit set prints as
    // FFFF8100.
    EXPECT_EQ(GetOtherDataFilePath(0x8100, 0x0205),
              GetDataRoot() + "外汇-基本汇率\\OTHER\\FFFF8100.GEN");
}

TEST_F(MassDataTest, EachCallReplacesTheListsOfItsMarketsOnly) {
    // The records of 0x1101 come in two runs with another market between them; the second run must
    // not replace the first within the same call.
    const std::string first = Record(0x1101, 'a') + Record(0x1201, 'b') + Record(0x1101, 'c');
    ASSERT_EQ(WriteMassData(first.data(), 3), 1);
    std::string out;
    ASSERT_EQ(ReadMassData(&out, 0x1101), 1);
    EXPECT_EQ(out, Record(0x1101, 'a') + Record(0x1101, 'c'));  // both runs kept
    // A later call replaces the whole list of 0x1101, but 0x1201 does not occur in it and keeps
    // its record.
    const std::string second = Record(0x1101, 'd');
    ASSERT_EQ(WriteMassData(second.data(), 1), 1);
    ASSERT_EQ(ReadMassData(&out, 0x1101), 1);
    EXPECT_EQ(out, second);
    ASSERT_EQ(ReadMassData(&out, 0x1201), 1);
    EXPECT_EQ(out, Record(0x1201, 'b'));

    const std::string file = ReadAll(GetOtherDataFilePath(0x1100, 0x0901));
    // The file opens with 20 bytes: the tag at 0, the trade date as a 64-bit number at 4, the
    // constant at 12 and four zero bytes. The records follow without a count, so their number
    // comes from the file length.
    std::string head(20, '\0');
    const int32_t tag = 20031005, constant = 2003;
    const int64_t date = 20240102;
    std::memcpy(head.data(), &tag, 4);
    std::memcpy(head.data() + 4, &date, 8);
    std::memcpy(head.data() + 12, &constant, 4);
    EXPECT_EQ(file, head + second);
}

TEST_F(MassDataTest, OtherDayTornTailAndUnknownMarket) {
    const std::string rec = Record(0x1101, 'a');
    ASSERT_EQ(WriteMassData(rec.data(), 1), 1);
    const std::string path = GetOtherDataFilePath(0x1100, 0x0901);
    // Four extra bytes are no whole 24-byte record, so reading has to leave them out.
    WriteAll(path, ReadAll(path) + "torn");
    std::string out;
    ASSERT_EQ(ReadMassData(&out, 0x1100), 1);
    EXPECT_EQ(out, rec);
    GetBourseInfo(0x1100)->image.tradeDate = 20240103;
    EXPECT_EQ(ReadMassData(&out, 0x1100), 0);  // a new day starts an empty list
    // The read itself cut the file back to its 20-byte head, so asking for data on a new day
    // discards the old list.
    EXPECT_EQ(ReadAll(path).size(), 20u);
    // This market was not registered, so there is no trade date to go by, and reading and writing
    // both return 0.
    EXPECT_EQ(ReadMassData(&out, 0x6100), 0);
    EXPECT_EQ(WriteMassData(Record(0x6101, 'x').data(), 1), 0);
}

namespace {

// Derives the prices from one number so that results can be worked out by hand: open is price,
// high 10 above, low 10 below and close 1 above. Amount is 100 and volume 10.
StoredStockDay Bar(uint32_t date, int32_t price, int32_t flags = 0, int32_t extra = 0) {
    return StoredStockDay{date, price, price + 10, price - 10, price + 1, 100, 10, 7, flags, extra};
}

// The same 20-byte request as for saving, with the code at 12 left zero; the ex-rights fixture
// fills it in where an instrument is needed.
std::string Body(uint16_t multiplier, uint16_t kind) {
    std::string body(20, '\0');
    std::memcpy(body.data(), &multiplier, 2);
    std::memcpy(body.data() + 10, &kind, 2);
    return body;
}

std::vector<uint32_t> Dates(const std::vector<StoredStockDay>& bars) {
    std::vector<uint32_t> out;
    for (const auto& b : bars) out.push_back(b.date);
    return out;
}

// Passes no mode, so these bars are merged without any ex-rights adjustment.
std::vector<StoredStockDay> Extract(const std::vector<StoredStockDay>& bars, uint16_t m,
                                    uint16_t kind, uint32_t flags = 0) {
    const std::string body = Body(m, kind);
    return ExtractPeriodBars(bars.data(), static_cast<int>(bars.size()), body.data(), body.size(),
                             flags, nullptr);
}

}  // namespace

TEST(ExtractPeriodBars, DayGroupsMergeAndSum) {
    const std::vector<StoredStockDay> days = {Bar(20240102, 100), Bar(20240103, 200, 0x80, 5),
                                              Bar(20240104, 50, 0x10080, 6)};
    // The first two days become one bar: open 100 from the first, close 201 and the date from the
    // second, high 210 and low 90 as the extremes, amount and volume added up. The third day has
    // no partner.
    const auto pairs = Extract(days, 2, 16);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].date, 20240103u);
    EXPECT_EQ(pairs[0].open, 100);
    EXPECT_EQ(pairs[0].high, 210);
    EXPECT_EQ(pairs[0].low, 90);
    EXPECT_EQ(pairs[0].close, 201);
    EXPECT_EQ(pairs[0].amount, 200);
    EXPECT_EQ(pairs[0].volume, 20u);
    EXPECT_EQ(pairs[0].field32, 0x80);
    EXPECT_EQ(pairs[0].field36, 5);
    EXPECT_EQ(pairs[1].date, 20240104u);  // the odd one alone, unchanged
    EXPECT_EQ(pairs[1].field32, 0x10080);
    EXPECT_EQ(Extract(days, 2, 224).size(), 0u);
    // With flag 0x4000 the multiplier has no effect and the three days come back unmerged.
    EXPECT_EQ(Extract(days, 2, 16, 0x4000).size(), 3u);
    // A one-byte body is too short to hold multiplier and kind, so nothing is returned.
    EXPECT_EQ(ExtractPeriodBars(days.data(), 3, "x", 1, 0, nullptr).size(), 0u);
}

TEST(ExtractPeriodBars, SumsStopAtTheLimitsOfTheirFields) {
    std::vector<StoredStockDay> days = {Bar(20240102, 100), Bar(20240103, 100),
                                        Bar(20240104, 100), Bar(20240105, 100)};
    // The pair adds up to 4000000000, above INT32_MAX, and the volumes to 8000000000, above
    // UINT32_MAX. Wrapping around would give plausible but wrong bars, so the sums stop at the
    // limit.
    days[0].amount = days[1].amount = 2000000000;
    days[2].amount = days[3].amount = -2000000000;
    days[0].volume = days[1].volume = 4000000000u;
    days[2].volume = days[3].volume = 1;
    const auto pairs = Extract(days, 2, 16);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].amount, INT32_MAX);
    EXPECT_EQ(pairs[0].volume, UINT32_MAX);
    EXPECT_EQ(pairs[1].amount, INT32_MIN);
    EXPECT_EQ(pairs[1].volume, 2u);
}

TEST(ExtractPeriodBars, MonthsWeeksAndMinuteSlots) {
    // A year apart is another month.
    const auto months = Extract({Bar(20230315, 1), Bar(20240310, 2), Bar(20240311, 3)}, 30, 16);
    EXPECT_EQ(Dates(months), (std::vector<uint32_t>{20230315, 20240311}));
    // Friday and Saturday, then Monday; a Sunday alone.
    const auto weeks = Extract(
        {Bar(20240105, 1), Bar(20240106, 2), Bar(20240108, 3), Bar(20240121, 4), Bar(20240122, 5)},
        7, 16);
    // Weeks run from Monday, so Sunday the 21st does not join Monday the 22nd.
    EXPECT_EQ(Dates(weeks), (std::vector<uint32_t>{20240106, 20240108, 20240121, 20240122}));
    // Ten-minute bars from five-minute bars; minute dates pass INT32_MAX.
    const uint32_t day = 2401020000u;
    std::vector<StoredStockDay> fives;
    for (int hhmm : {930, 935, 940, 945, 950, 1300, 1305, 1700})
        fives.push_back(Bar(day + hhmm, 1));
    // 935 and 940 merge, as do 945 and 950, while 930 stays alone as the opening bar. 1300 joins
    // 1305, and the result is dated 1305 because that is the last bar present.
    const auto tens = Extract(fives, 2, 48);
    EXPECT_EQ(Dates(tens),
              (std::vector<uint32_t>{day + 930, day + 940, day + 950, day + 1305, day + 1700}));
}

namespace {

// Puts one event for AU9999 on 20240104 into the shared ex-rights map, which TearDown frees again
// so that other tests start without it.
class ExRightsExtractTest : public DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // An empty ex-rights file gives an empty event map to put the event into.
        WriteAll(GetStandardExRightsPath(), std::string(12, '\0'));
        // Loading has to come before FindExRightsData, which hands out a list from the map built
        // here.
        LoadExRightsFile("");
        auto event = std::make_shared<ChuQuanData>();
        event->flag = 1;
        event->date = 20240104;
        event->factor = 2.0f;  // one bonus share per share
        event->bonusRatio = 1.0f;
        std::shared_ptr<ExRightsArray> events = FindExRightsData(&code_);
        ASSERT_NE(events, nullptr);
        // The list is shared with the map, so the added event is seen by later lookups of the same
        // code.
        events->push_back(event);
    }
    void TearDown() override {
        FreeExRightsMap(true);
        DataFolderTest::TearDown();
    }
    std::vector<StoredStockDay> Run(const std::vector<StoredStockDay>& bars, uint16_t m,
                                    uint16_t kind, int mode) {
        std::string body = Body(m, kind);
        // The adjustment finds its events by the code in the request, so it has to be in place
        // before the call.
        std::memcpy(body.data() + 12, &code_, sizeof code_);
        return ExtractPeriodBars(bars.data(), static_cast<int>(bars.size()), body.data(),
                                 body.size(), 0, nullptr, mode);
    }
    CodeInfo code_{0x6101, "AU9999"};
};

}  // namespace

TEST_F(ExRightsExtractTest, DayBarsAreAdjustedBeforeTheyMerge) {
    const std::vector<StoredStockDay> days = {Bar(20240102, 2000), Bar(20240103, 4000),
                                              Bar(20240104, 1000), Bar(20240105, 1100)};
    // Forward: the bars before the event at half their price, double their volume.
    const auto plain = Run(days, 1, 16, 1);
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(plain[0].close, 1000);  // (2001) / 2 rounded
    EXPECT_EQ(plain[0].volume, 20u);
    EXPECT_EQ(plain[2].close, 1001);  // on and after the event: unchanged
    EXPECT_EQ(plain[2].volume, 10u);
    EXPECT_EQ(days[0].close, 2001);  // the caller's bars stay as they are

    // The high of the first pair is (4000 + 10) / 2 = 2005 and its volume 2 * 10 * 2 = 40.
    // Adjusting comes first because a merged bar no longer shows which of its days lie before the
    // event.
    const auto pairs = Run(days, 2, 16, kExRightsForward);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].open, 1000);
    EXPECT_EQ(pairs[0].high, 2005);
    EXPECT_EQ(pairs[0].volume, 40u);
    EXPECT_EQ(pairs[1].open, 1000);

    // Without a mode, for minute bars and for an instrument without events nothing changes.
    EXPECT_EQ(Run(days, 1, 16, 0)[0].close, 2001);
    const uint32_t day = 2401020000u;
    EXPECT_EQ(Run({Bar(day + 931, 2000)}, 1, 192, 1)[0].close, 2001);
    // The event was stored under the former code, so this instrument has none.
    code_ = CodeInfo(0x6101, "AG9999");
    EXPECT_EQ(Run(days, 1, 16, 1)[0].close, 2001);
}
