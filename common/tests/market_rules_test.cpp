/*
 * Checks the rules that turn a market, a code or a table entry into price units, decimals, lot
 * sizes, index types and points on the minute axis. The fixture builds a Shanghai and a forex
 * bourse, whose sub-type entries are set up so that different rules decide the answer. Where a
 * market has no bourse, or the argument is null, the tests fix the fallback value, since callers
 * get no other sign of it. The time tests go both ways between minute index and clock time, and
 * add bourses of their own where other hours are needed.
 */
#include "common/market_rules.h"

#include <base/clock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/stock_manager.h"
#include "instrument_fixtures.h"

namespace {

using instrument_test::Build;
using instrument_test::MakeBlock;
using instrument_test::MakeType;

class MarketRulesTest : public instrument_test::InstrumentTest {
  protected:
    void SetUp() override {
        // The base must run first: it empties the tables, and would throw away bourses built
        // before it.
        InstrumentTest::SetUp();
        // Shanghai: 0x1100 indices (unit 0), 0x1101 A shares (unit 100), 0x1102 B shares
        // (entry decimals 3).
        ASSERT_EQ(
            Build(MakeBlock("上海", 0x1100, 20240305,
                            {MakeType("指数", 0x1100, 1, 0, 0), MakeType("A股", 0x1101, 2, 1, 100),
                             MakeType("B股", 0x1102, 1, 3, 1000, 3)},
                            {{"上证指数", 0x1100, "1A0001", 300000},
                             {"A", 0x1101, "600000", 1050},
                             {"B", 0x1101, "500001", 1000},
                             {"C", 0x1102, "900901", 1000}})),
            1);
        // Forex: 0x8101 without decimals, 0x8102 with decimals 3; unit 10000.
        ASSERT_EQ(Build(MakeBlock(
                      "外汇", 0x8100, 20240305,
                      {MakeType("其他", 0x8100, 0, 0, 10000), MakeType("直盘", 0x8101, 2, 0, 10000),
                       MakeType("交叉", 0x8102, 1, 2, 10000, 3)},
                      {{"EURUSD", 0x8101, "EURUSD", 10800},
                       {"USDJPY", 0x8101, "USDJPY", 1500000000},
                       {"EURJPY", 0x8102, "EURJPY", 1600000000}})),
                  1);
    }
};

TEST_F(MarketRulesTest, PriceUnits) {
    CodeInfo share(0x1101, "600000");
    EXPECT_EQ(GetStockPriceUnit(&share), 100);
    // A unit of 0 comes back as 1, as do an unknown market and a null stock, so the result can be
    // used as a divisor.
    EXPECT_EQ(GetMarketPriceUnit(0x1100), 1);  // entry unit 0
    EXPECT_EQ(GetMarketPriceUnit(0x3101), 1);  // no bourse
    EXPECT_EQ(GetStockPriceUnit(nullptr), 1);
    EXPECT_EQ(GetMarketPriceUnit(0x8101), 10000);
}

// The sources of the decimals have an order. EURJPY shows it: 1600000000 / 10000 is 160000, which
// by magnitude would give 0 like USDJPY, but the 3 of its entry is taken first. 600000 and 500001
// share a sub-type with no decimals of its own, so there the code makes the difference between 2
// and 3.
TEST_F(MarketRulesTest, Decimals) {
    struct Case {
        uint16_t market;
        const char* code;
        int decimals;
    } cases[] = {
        {0x1101, "600000", 2},                         // category rule for sub-type 1
        {0x1101, "500001", 3},                         // code prefix
        {0x1101, "580001", 3}, {0x1102, "900901", 3},  // entry decimals
        {0x8101, "EURUSD", 4},                         // 10800 / 10000 = 1: one digit
        {0x8101, "USDJPY", 0},                         // 150000: five or more digits
        {0x8102, "EURJPY", 3},                         // entry decimals win over the magnitude
        {0x8101, "XXXYYY", 4},                         // in no table: the category rule
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CodeInfo key(c.market, c.code);
        EXPECT_EQ(GetStockDecimals(&key), c.decimals);
        // 580001 and XXXYYY are in no table, so they have no record to check and are answered from
        // the key alone.
        if (const StockUserInfo* record = FindStock(&key, false)) {
            EXPECT_EQ(GetRecordDecimals(record), c.decimals);
        }
    }
    EXPECT_EQ(GetStockDecimals(nullptr), 2);
    EXPECT_EQ(GetRecordDecimals(nullptr), 2);

    // These answers come from the market number alone: no bourse 0x1200 is built here, yet its
    // sub-types give 2, 3 or 4.
    struct ByMarket {
        uint16_t market;
        int decimals;
    } categories[] = {{0x1204, 4}, {0x1208, 4}, {0x1209, 3}, {0x1201, 2}, {0x4101, 0},
                      {0x5401, 3}, {0x5402, 4}, {0x5403, 4}, {0x5900, 3}, {0x5902, 3},
                      {0x5101, 2}, {0x8301, 4}, {0x2101, 3}, {0x6101, 2}, {0x7101, 2}};
    for (const ByMarket& c : categories) {
        SCOPED_TRACE(c.market);
        EXPECT_EQ(GetMarketDecimals(c.market), c.decimals);
    }
    CodeInfo bond(0x1201, "131801");
    EXPECT_EQ(GetCodePrefixDecimals(&bond), 3);
    CodeInfo share(0x1201, "000001");
    // -1 says that the prefix decides nothing, which differs from an answer of 0 decimals.
    EXPECT_EQ(GetCodePrefixDecimals(&share), -1);
}

TEST_F(MarketRulesTest, LotSizes) {
    EXPECT_EQ(GetMarketHandSize(0x1101, 0), 100);
    // A lot size other than 0 passed in replaces the market's own 100 for this share.
    EXPECT_EQ(GetMarketHandSize(0x1101, 200), 200);
    EXPECT_EQ(GetMarketHandSize(0x1100, 0), 1);  // index sub-type
    EXPECT_EQ(GetMarketHandSize(0x1103, 0), 1);
    EXPECT_EQ(GetMarketHandSize(0x4101, 0), 1);
    EXPECT_EQ(GetMarketHandSize(0x8101, 0), 1);
    EXPECT_EQ(GetMarketHandSize(0x1101, 0x10000), 100);  // taken as 16 bits: 0
    CodeInfo fund(0x110A, "500001"), hk(0x2101, "00001"), share(0x1101, "600000");
    // The fund and the 0x2101 stock give 1 even though 500 is passed in, unlike the A share.
    EXPECT_EQ(GetStockHandSize(&fund, 500), 1);
    EXPECT_EQ(GetStockHandSize(&hk, 500), 1);
    EXPECT_EQ(GetStockHandSize(&share, 0), 100);
    EXPECT_EQ(GetStockHandSize(nullptr, 0), 1);

    // The lot-size field of the server's real-time record, by category.
    char record[120] = {};
    // Three different values, so each result tells which offset was read: 104 for the share, 76
    // for the index, 52 for the future.
    const int32_t lots[3] = {500, 300, 20};
    std::memcpy(record + 104, &lots[0], 4);
    std::memcpy(record + 76, &lots[1], 4);
    std::memcpy(record + 52, &lots[2], 4);
    CodeInfo index(0x1100, "1A0001"), future(0x4101, "IF01");
    EXPECT_EQ(GetQuoteHandSize(&share, record, sizeof record), 500);
    EXPECT_EQ(GetQuoteHandSize(&index, record, sizeof record), 300);
    EXPECT_EQ(GetQuoteHandSize(&future, record, sizeof record), 20);
    EXPECT_EQ(GetQuoteHandSize(&hk, record, sizeof record), 1);
    EXPECT_EQ(GetQuoteHandSize(&fund, record, sizeof record), 1);
    // A record too short for its field gives the market's own lot size.
    EXPECT_EQ(GetQuoteHandSize(&share, record, 100), 100);
    EXPECT_EQ(GetQuoteHandSize(&share, nullptr, 0), 100);
}

// Codes are matched with case, so au9999 gets the default 1. AG9999 and AG999 begin alike but give
// 15 and 1000, so a match on the shorter text alone would be wrong for the longer.
TEST_F(MarketRulesTest, GoldContractUnits) {
    struct Case {
        const char* code;
        int unit;
    } cases[] = {{"AU100G", 100}, {"AU9999", 100}, {"AU50", 50},     {"AG9999", 15},
                 {"AG999", 1000}, {"AGTD", 1000},  {"AUTN12", 1000}, {"PGC30G", 1000},
                 {"au9999", 1},   {"XYZ", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CodeInfo key(0x6101, c.code);
        EXPECT_EQ(GetGoldContractUnit(&key), c.unit);
    }
    CodeInfo outside(0x6201, "AU9999");
    EXPECT_EQ(GetGoldContractUnit(&outside), 1);
}

TEST_F(MarketRulesTest, IndexTypes) {
    EXPECT_EQ(IndexCodeToType("2a01"), 27);
    EXPECT_EQ(IndexCodeToType("1A0001  "), 18);
    EXPECT_EQ(IndexCodeToType("2C01"), 25);
    EXPECT_EQ(IndexCodeToType("1A0004"), -1);
    // The same code gives 18 in the index sub-type and 96 as a share, so the market is looked at
    // before the code; an unlisted index gives 40.
    CodeInfo index(0x1100, "1A0001"), other(0x1100, "1A0009"), share(0x1101, "1A0001");
    EXPECT_EQ(GetStockIndexType(&index), 18);
    EXPECT_EQ(GetIndexType(&other), 40);
    EXPECT_EQ(GetStockIndexType(&share), 96);
    EXPECT_EQ(GetStockIndexType(nullptr), 96);

    // The two directions are not inverses: code 2A01 gives type 27 above, while it is type 31 that
    // gives 2A01 here. The code comes back filled with spaces to six characters.
    const IndexCode sz = IndexTypeToCode(31);
    EXPECT_EQ(sz.code, "2A01  ");
    EXPECT_EQ(sz.market, 0x1200);
    EXPECT_EQ(IndexTypeToCode(34).code, "1A0001");
    EXPECT_EQ(IndexTypeToCode(35).market, -1);
    EXPECT_TRUE(IndexTypeToCode(35).code.empty());

    ASSERT_NE(FindIndexStock(17), nullptr);
    // Type 17 leads to 1A0001, as type 34 does above, so several types may share one index.
    EXPECT_EQ(FindIndexStock(17)->GetCode(), "1A0001");
    EXPECT_EQ(FindIndexStock(35), nullptr);
}

TEST_F(MarketRulesTest, MinuteAxisOfADayOfTwoSessions) {
    const MarketTypeInfo* entry = GetMarketTypeInfo(0x1101);
    ASSERT_NE(entry, nullptr);
    // Starts at a value other than 0 to show that the first call writes it.
    int flag = 7;
    struct Case {
        // Index 120 is 13:00 and not 11:30: the break takes no minutes on the axis, and the first
        // session ends with index 119 at 11:29. Indices past the end stay at 15:00.
        int index, time;
    } toTime[] = {{0, 570}, {119, 689}, {120, 780}, {240, 900}, {500, 900}};
    for (const Case& c : toTime) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(SessionMinuteToTime(c.index, &flag, entry), c.time);
        EXPECT_EQ(flag, 0);
    }
    EXPECT_EQ(SessionMinuteToTime(5, nullptr, nullptr), 0);
    // Time goes in as hour and minute digits, so 1300 is 13:00, or 780 minutes, and gives 120. A
    // time in the break, such as 1200, gives 0, the same as the opening or an unknown market.
    EXPECT_EQ(TimeToMinuteIndex(0x1101, 1300), 120);
    EXPECT_EQ(TimeToMinuteIndex(0x1101, 930), 0);
    EXPECT_EQ(TimeToMinuteIndex(0x1101, 1500), 240);
    EXPECT_EQ(TimeToMinuteIndex(0x1101, 1200), 0);
    EXPECT_EQ(TimeToMinuteIndex(0x3101, 1000), 0);
    EXPECT_EQ(MinuteIndexToTime(0x1101, 130, nullptr), 790);
    EXPECT_EQ(MinuteIndexToTime(0x1101, 500, nullptr), 900);  // capped at the second close
    // One more than the 240 trading minutes, as both the opening and the close have a point.
    EXPECT_EQ(GetTrendPointCount(0x1101), 241);
    EXPECT_EQ(GetTrendPointCount(0), 0);
    EXPECT_EQ(GetElapsedMinutes(0x3101), 0);
    ASSERT_NE(GetTradingSessions(0x1101), nullptr);
    EXPECT_EQ(GetTradingSessions(0x3101), nullptr);
}

TEST_F(MarketRulesTest, NightSessionAcrossMidnight) {
    MarketTypeInfo night = MakeType("夜盘", 0x5101, 1, 0);
    night.sessions[0] = {1260, 1440};
    night.sessions[1] = {0, 150};
    // 21:00 to 24:00 is 180 minutes and 0:00 to 2:30 is 150, together 330.
    night.totalMinutes = 330;
    ASSERT_EQ(Build(MakeBlock("期货", 0x5100, 20240305, {night}, {{"AU", 0x5101, "AU01"}})), 1);
    int flag = 0;
    // 190 is 10 minutes into the second session, so the time is 0:10 and the flag becomes 1 for
    // the day after midnight. Index 100 below is still 1260 + 100 = 1360, or 22:40, on the first
    // day.
    EXPECT_EQ(MinuteIndexToTime(0x5101, 190, &flag), 10);
    EXPECT_EQ(flag, 1);
    // The call before left 1 here, which would otherwise carry over into the next check.
    flag = 0;
    EXPECT_EQ(MinuteIndexToTime(0x5101, 100, &flag), 1360);
    EXPECT_EQ(flag, 0);
    // 2500 wraps to 0:41.
    EXPECT_EQ(TimeToMinuteIndex(0x5101, 2500), 180 + 41);

    // A single session: an index past its close stays at the close.
    MarketTypeInfo one = MakeType("单", 0x4101, 1, 0);
    one.sessions[1] = {-1, -1};
    ASSERT_EQ(Build(MakeBlock("期货", 0x4100, 20240305, {one}, {{"X", 0x4101, "X"}})), 1);
    // 570 + 200 would be 770, beyond the close at 690. totalMinutes is still 240 here, so it is
    // the session's end that sets the limit.
    EXPECT_EQ(MinuteIndexToTime(0x4101, 200, nullptr), 690);
}

TEST_F(MarketRulesTest, MinuteIndexToMomentOnTheTradingDate) {
    // Packs local time into one decimal number, so 2024-03-05 09:30 reads 202403050930. The LL is
    // needed because the year part alone exceeds 32 bits.
    auto moment = [](int64_t t) {
        base::LocalTime lt;
        base::LocalTimeOf(t, &lt);
        return lt.year * 100000000LL + lt.month * 1000000 + lt.day * 10000 + lt.hour * 100 +
               lt.minute;
    };
    int64_t t = 0;
    // With snap, 235 moves from 14:55 to the close at 15:00. 241 fails with 0 instead of being
    // held at the close, as SessionMinuteToTime does with 500.
    struct Case {
        int index;
        bool snap;
        int result;
        int64_t when;
    } cases[] = {
        {0, false, 1, 202403050930},   {119, false, 1, 202403051129},
        {120, false, 1, 202403051300}, {239, false, 1, 202403051459},
        {240, false, 1, 202403051500},  // the end of the day is the last close
        {235, true, 1, 202403051500},  {241, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        t = 0;
        EXPECT_EQ(MinuteToTimeValue(&t, 0x1101, c.index, c.snap), c.result);
        if (c.result) {
            EXPECT_EQ(moment(t), c.when);
        }
    }
    EXPECT_EQ(MinuteToTimeValue(&t, 0x3101, 0, false), 0);
}

TEST_F(MarketRulesTest, SafeTimeRepairsBadFields) {
    base::TestClock clock(1709597350LL * 1000);  // 2024-03-05
    // Year, month, day and hour are out of range. The year becomes the clock's 2024, but month,
    // day and hour become 1, 1 and 0 and not the clock's values; the valid minute 5 is kept.
    const int64_t t = MakeSafeTime(2050, 13, 0, 24, 5, 0, -1);
    base::LocalTime lt;
    ASSERT_TRUE(base::LocalTimeOf(t, &lt));
    EXPECT_EQ(lt.year, 2024);
    EXPECT_EQ(lt.month, 1);
    EXPECT_EQ(lt.day, 1);
    EXPECT_EQ(lt.hour, 0);
    EXPECT_EQ(lt.minute, 5);
    // Fields in range pass through unchanged, so the result equals the plain conversion.
    EXPECT_EQ(MakeSafeTime(2024, 3, 5, 9, 30, 0, -1), *base::MakeLocalTime(2024, 3, 5, 9, 30, 0));
}

}  // namespace
