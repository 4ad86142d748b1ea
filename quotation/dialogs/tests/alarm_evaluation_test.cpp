/*
 * Feeds hand-built quote records to the alarm evaluation and compares the exact reason texts, the
 * references it moves and the records it keeps. Reason() puts a single record through
 * EvaluateAlarm; the last two tests send whole packets through EvaluateAnswer, which also walks
 * the records and stores the hits. All tests start from the gold entry watched in SetUp, with a
 * previous close of 560.00 and break prices of 588 and 532. Evaluation changes that entry, so the
 * order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include "alarm_fixture.h"
#include "dialogs/alarm_settings.h"

namespace {

using namespace alarmtest;

class AlarmEvaluation : public AlarmTest {
  protected:
    void SetUp() override {
        AlarmTest::SetUp();
        // Comes after the base set-up, because Watch needs filled market tables: Init derives the
        // break prices and references from the previous close.
        settings = std::make_unique<HqAlarmSetting>();
        Watch(kGold);
    }
    void TearDown() override {
        settings.reset();
        AlarmTest::TearDown();
    }
    // The returned pointer stays valid when more instruments are added, since the vector holds
    // owning pointers and only those move. The result of Init is ignored, so the code must be in
    // the tables.
    HqAlarmStockPriData* Watch(const CodeInfo& code) {
        auto stock = std::make_unique<HqAlarmStockPriData>();
        stock->Init(code);
        settings->Stocks().push_back(std::move(stock));
        return settings->Stocks().back().get();
    }
    // The reason of one record alone (empty: no hit).
    std::string Reason(const Quote& q) {
        HqAlarmData out;
        const std::string r = q.Bytes();
        return settings->EvaluateAlarm(Data(r), r.size(), &out) ? out.reason : std::string();
    }
    // Only the kinds of the mask; break prices far out of the way.
    void Only(uint32_t mask) {
        // The mask does not switch off the break prices, so they have to be moved away before one
        // kind can be tested alone.
        settings->kindMask = mask;
        HqAlarmStockPriData* gold = settings->FindAlarmStock(kGold);
        gold->upperBreak = 1e9;
        gold->lowerBreak = -1e9;
    }
    std::unique_ptr<HqAlarmSetting> settings;
};

TEST_F(AlarmEvaluation, EachKindFiresOnlyPastItsThreshold) {
    struct Case {
        const char* what;
        uint32_t mask;
        std::function<void(Quote&)> set;
        const char* reason;
    };
    // From a close of 56000, 5 % up is 58800 and 5 % down is 53200; the hits lie one hundredth
    // beyond. The books give 700 - 199 = 501 lots against 500, and (301 - 100) / 401 = 50.1 %
    // against 50 %. The big trade is 900 * 560.00 = 504000, or 50.4 ten-thousands.
    const std::vector<Case> cases = {
        {"rise above 5%", kAlarmRise, [](Quote& q) { q.last = 58801; }, "涨幅预警"},
        {"rise of exactly 5%", kAlarmRise, [](Quote& q) { q.last = 58800; }, ""},
        {"fall below 5%", kAlarmFall, [](Quote& q) { q.last = 53199; }, "跌幅预警"},
        {"a fall is no rise", kAlarmRise, [](Quote& q) { q.last = 50000; }, ""},
        {"order difference above 500 lots", kAlarmOrderDifference,
         [](Quote& q) { q.bidVolumes[0] = 700; q.askVolumes[4] = 199; }, "委差预警"},
        {"order difference of 500 lots", kAlarmOrderDifference,
         [](Quote& q) { q.bidVolumes[0] = 700; q.askVolumes[4] = 200; }, ""},
        {"order ratio above 50%", kAlarmOrderRatio, [](Quote& q) { q.bidVolumes[1] = 301; q.askVolumes[1] = 100; },
         "委比预警"},
        {"a big trade over 50 ten-thousands", kAlarmBigTradeLimit,
         [](Quote& q) { q.tradeVolume = 900; q.last = 56000; }, "大笔限值预警"},
        {"the trade's share of the day", kAlarmBigTradeShare,
         [](Quote& q) { q.tradeVolume = 2; q.totalVolume = 1000; }, "大笔份额预警"},
        {"volume ratio", kAlarmVolumeRatio, [](Quote& q) { q.totalVolume = 200000; q.minute = 269; }, "量比预警"},
        {"halted with every value zero", kAlarmHalted,
         [](Quote& q) { q.open = q.low = q.last = 0; q.totalVolume = 0; q.amount = 0; }, "停板预警"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one gold entry; no mask here holds the new-high or new-low kind, whose
        // outcome would depend on the rows before.
        Only(c.mask);
        Quote q;
        q.code = kGold;
        c.set(q);
        EXPECT_EQ(Reason(q), c.reason);
    }
}

TEST_F(AlarmEvaluation, BreakPricesAndReferencesMoveWithThePrices) {
    settings->kindMask = kAlarmRise | kAlarmNewHigh | kAlarmNewLow;
    HqAlarmStockPriData* gold = settings->FindAlarmStock(kGold);
    Quote q;
    q.code = kGold;
    q.last = 58900;  // 589.00: above the upper break price 588, 5.18 % up, a new high
    EXPECT_EQ(Reason(q), "冲破上破价预警|涨幅预警|创新高预警");
    EXPECT_EQ(gold->highReference, 58900);
    EXPECT_EQ(gold->lastVolume, 1000);
    EXPECT_EQ(Reason(q), "冲破上破价预警|涨幅预警") << "the same price is no new high";
    q.last = 53100;
    EXPECT_EQ(Reason(q), "冲破下破价预警|创新低预警");
    EXPECT_EQ(gold->lowReference, 53100);
    // Exactly 5 % up, equal to the break price and below the high reference of 58900, so no
    // condition is met.
    q.last = 58800;
    gold->upperBreak = 588.0;
    EXPECT_EQ(Reason(q), "") << "a price equal to a break price is no hit";
}

TEST_F(AlarmEvaluation, HaltedQuotesWithTheKindOffAreEvaluatedLikeAnyOther) {
    settings->kindMask = kDefaultAlarmKinds;
    Quote q;
    q.code = kGold;
    q.open = q.low = q.last = 0;
    q.totalVolume = 0;
    q.amount = 0;
    // The price 0 is taken as a real one: below 532, down 100 % and a new low, which leaves the
    // reference at 0.
    EXPECT_EQ(Reason(q), "冲破下破价预警|跌幅预警|创新低预警");
    EXPECT_EQ(settings->FindAlarmStock(kGold)->lowReference, 0);
}

TEST_F(AlarmEvaluation, APreviousCloseOfZeroFiresNoChangeAlarm) {
    // The watched entry keeps what Init took from the old tables, but the tables now give a close
    // of 0, by which no percentage can be formed.
    FreeAllBourses();
    RegisterGoldMarket({{kGold, "黄金9999", 0, 18000}});
    Only(kAlarmRise | kAlarmFall);
    Quote q;
    q.code = kGold;
    q.last = 56100;
    EXPECT_EQ(Reason(q), "");
    q.last = 0;
    EXPECT_EQ(Reason(q), "");
}

TEST_F(AlarmEvaluation, TheHitCarriesPriceLotsAndTheTimeOfItsMinute) {
    // With the rise alone, both passes give the same reason. With new highs on, the second pass
    // would lose that text and be kept as another record.
    Only(kAlarmRise);
    Quote q;
    q.code = kGold;
    q.last = 60000;
    q.minute = 95;  // the 96th minute of 9:00-11:30
    // 30 traded at 10 a lot make the 3 lots expected below.
    q.tradeVolume = 30;
    q.lot = 10;
    const std::string packet = Packet(0x0A03, {q.Bytes()});
    ASSERT_EQ(settings->EvaluateAnswer(Data(packet), packet.size()), 1);
    ASSERT_EQ(settings->Records().size(), 1u);
    const HqAlarmData& hit = *settings->Records()[0];
    EXPECT_EQ(hit.code, kGold);
    EXPECT_DOUBLE_EQ(hit.price, 600.0);
    EXPECT_EQ(hit.lots, 3);
    EXPECT_EQ(hit.GetTimeText(), "10:35");
    EXPECT_EQ(settings->EvaluateAnswer(Data(packet), packet.size()), 0) << "the same hit is kept once";
}

TEST_F(AlarmEvaluation, TheWalkStopsAtCodesItCannotMeasureAndAtTheEndOfThePacket) {
    Only(kAlarmRise);
    Watch(kSilver);
    Quote gold;
    gold.code = kGold;
    gold.last = 60000;
    Quote silver;
    silver.code = kSilver;
    silver.last = 800000;
    Quote hongKong;
    hongKong.code = CodeInfo(0x2101, "00005");
    // Watched, but not in the tables: it must not borrow another instrument's close.
    auto unknown = std::make_unique<HqAlarmStockPriData>();
    // Set by hand, as Init fails for a code that is not in the tables.
    unknown->code = kUnknown;
    settings->Stocks().push_back(std::move(unknown));
    Quote other;
    other.code = kDeferred;  // 164-byte records, not watched
    other.block = 164;
    struct Case {
        const char* what;
        std::string packet;
        size_t hits;
    };
    // A record takes 32 + 112 = 144 bytes, or 196 with the longer block, so gold is found behind
    // another record only if the step fits that record. The Hong Kong record ends the walk and
    // hides the gold behind it. The cut leaves silver 100 of its 144 bytes, too few to be
    // evaluated.
    const std::vector<Case> cases = {
        {"a Hong Kong record first", Packet(0x0201, {hongKong.Bytes(), gold.Bytes()}), 0},
        {"an instrument not watched is stepped over", Packet(0x0201, {other.Bytes(), gold.Bytes()}), 1},
        {"a count beyond the records", Packet(0x0201, {gold.Bytes(), silver.Bytes()}, 60), 2},
        {"the last record cut", Packet(0x0201, {gold.Bytes(), silver.Bytes()}).substr(0, 20 + 144 + 100), 1},
        {"an unknown code is skipped", Packet(0x0201, {[] { Quote u; u.code = kUnknown; u.block = 164; u.last = 1; return u.Bytes(); }(), gold.Bytes()}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Otherwise gold would be dropped as a repeat of the row before and the count would be
        // wrong.
        settings->ClearAlarmRecords();
        settings->EvaluateAnswer(Data(c.packet), c.packet.size());
        EXPECT_EQ(settings->Records().size(), c.hits);
    }
}

}  // namespace
