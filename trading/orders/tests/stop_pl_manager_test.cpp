/*
 * Checks how the stop manager turns a matched opening deal into closing orders: a take profit and
 * a stop loss in the local conditional list, or a pair of requests to the server. A test writes
 * settings to an ini file in a temporary folder, loads the manager, feeds it deals through
 * HandleOpenPosiMatch and reads the outcome from the list or the fake environment. Handled deal
 * numbers go to a second ini file, so another manager built on the same environment and list
 * behaves like a restarted program. The last test covers the text form of the per-instrument
 * settings.
 */
#include "trading/orders/stop_pl_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/path.h"
#include "base/profile.h"

namespace trading::orders {
namespace {

// Gives the list no quotation, product or trade state, so no market price reaches it from here
// while the tests count and read the records.
struct ListEnv : CondOrderEnv {
    std::optional<QuotationInfo> Quotation(const std::string&) override { return std::nullopt; }
    std::string TradeState(const std::string&) override { return {}; }
    std::optional<ProdCodeInfo> FindProd(const std::string&) override { return std::nullopt; }
    std::string ExchCodeName(const std::string& code) override { return code; }
    int SendOrder(const std::string&, const std::string&, const std::string&, const std::string&,
                  const std::string&) override {
        return 0;
    }
    void NotifyListWindows(int32_t, int) override {}
    bool PreOrderTipOn() override { return false; }
    void AddTradeTip(const std::string&, const std::string&) override {}
    void Log(const std::string&) override {}
};

// The manager's surroundings as plain fields: a test sets date, enabled, serverOk or position
// between deals and afterwards reads sent, shown and notified. The overrides read their fields at
// call time, so a change counts from the next call on.
struct StopEnv : StopPLEnv {
    std::string dir;
    std::string date = "20240102";
    bool enabled = true;
    bool serverOk = true;
    std::optional<DeferPosiInfo> position;
    std::vector<Req4074ServerPreOrder> sent;
    std::vector<std::string> shown;
    int notified = 0;
    bool Enabled() override { return enabled; }
    std::string UserIni() override { return dir + "user.ini"; }
    std::string UserDataIni() override { return dir + "userdata.ini"; }
    std::string ExchDate() override { return date; }
    std::optional<ProdCodeInfo> FindProd(const std::string& i) override {
        if (i == "Unknown") return std::nullopt;
        ProdCodeInfo p;
        p.prod_code = i;
        // With this tick a setting of 50 moves a price by 50 × 0.01 = 0.50; the expected trigger
        // prices below rest on it.
        p.tick = 0.01;
        return p;
    }
    bool FindDeferPosi(const std::string&, DeferPosiInfo& out) override {
        if (!position) return false;
        out = *position;
        return true;
    }
    bool SendServerPreOrder(Req4074ServerPreOrder& r, std::string& message) override {
        // Recorded before the answer is decided, so sent also holds the requests that serverOk
        // then refuses.
        sent.push_back(r);
        if (!serverOk) message = "条件单数量超限";
        return serverOk;
    }
    void ShowLater(const std::string& text) override { shown.push_back(text); }
    void NotifyServerList() override { ++notified; }
    void Log(const std::string&) override {}
};

class StopPLTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/stoppl_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        // The closing backslash is needed because UserIni and UserDataIni append a bare file name
        // to dir.
        env_.dir = base::WinPath(native_) + "\\";
    }
    void TearDown() override { base::DeleteTree(base::WinPath(native_)); }
    // Settings reach the manager through the file, so both keys are written before LoadAll. The
    // general text has four fields, each ended by ^: the base price (0 the deal's, 1 the
    // position's average), the order's price source, its ticks of adjustment, and 1 for server
    // mode. InstStopPL lists the ticks for take profit, stop loss and trailing, in that order.
    void Configure(const std::string& general, std::map<std::string, InstStopPL> inst) {
        base::ProfileFile f(env_.UserIni());
        f.WriteString("PreOrder", "StopPLSetting", general);
        f.WriteString("PreOrder", "InstSetting", FormatInstSettings(inst));
        mgr_.LoadAll();
    }
    DeferMatchInfo Match(const std::string& no, double price = 300.0) {
        DeferMatchInfo m;
        m.matchNo = no;
        m.instID = "Au(T+D)";
        m.price = price;
        m.volume = 2;
        return m;
    }
    std::vector<CondOrder> Records() { return list_.Snapshot(); }

    std::string native_;
    // Members are built in declaration order, so the two environments must stay above the list and
    // the manager that are constructed from them.
    StopEnv env_;
    ListEnv listEnv_;
    CondOrderList list_{listEnv_};
    CStopPLMgr mgr_{env_, list_};
};

TEST_F(StopPLTest, LongOpeningMakesTakeProfitAndStopLoss) {
    Configure("0^1^2^0^", {{"Au(T+D)", InstStopPL{50, 30, 0}}});
    mgr_.HandleOpenPosiMatch(Match("M1"), true);
    const auto r = Records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, kCondTakeProfit);
    EXPECT_EQ(r[0].exchCode, "4043");
    // 300 + 50 × 0.01. A long position gains as the price rises, so its take profit fires at or
    // above this price and the stop loss, 300 - 30 × 0.01, at or below.
    EXPECT_DOUBLE_EQ(r[0].triggerPrice, 300.50);
    EXPECT_EQ(r[0].compare, kCmpGreaterEqual);
    EXPECT_EQ(r[0].params->priceSource, kPriceBid1);
    // The setting holds a plain 2 and the side gives the sign: the closing sell goes 2 ticks under
    // the best bid, a closing buy 2 ticks over the best ask, which makes a fill likelier.
    EXPECT_EQ(r[0].params->adjustTicks, -2);
    EXPECT_EQ(r[0].lots, 2);
    EXPECT_EQ(r[1].kind, kCondStopLoss);
    EXPECT_DOUBLE_EQ(r[1].triggerPrice, 299.70);
    EXPECT_EQ(r[1].compare, kCmpLessEqual);
    ASSERT_NE(r[1].Loss(), nullptr);
    // The stop loss carries its prices as whole numbers, 299.70 as 29970. A trailing distance of 0
    // leaves the trailing price at 0, and the trigger then comes from the fixed stop.
    EXPECT_EQ(r[1].Loss()->fixedStopPrice, 29970u);
    EXPECT_EQ(r[1].Loss()->trailingStopPrice, 0u);
    EXPECT_EQ(r[1].Loss()->referencePrice, 30000u);
}

TEST_F(StopPLTest, TrailingAndShortSidesAndTheTighterStop) {
    Configure("0^1^2^0^", {{"Au(T+D)", InstStopPL{50, 30, 20}}});
    mgr_.HandleOpenPosiMatch(Match("M1"), true);
    auto r = Records();
    ASSERT_EQ(r.size(), 2u);
    // The fixed stop is 299.70 and the trailing one 300 - 20 × 0.01 = 299.80; the trigger takes
    // the one nearer to the base price, while both stay in the record.
    EXPECT_DOUBLE_EQ(r[1].triggerPrice, 299.80);
    EXPECT_EQ(r[1].Loss()->fixedStopPrice, 29970u);
    EXPECT_EQ(r[1].Loss()->trailingStopPrice, 29980u);
    mgr_.HandleOpenPosiMatch(Match("M2"), false);
    r = Records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[2].exchCode, "4044");
    // For a short position the signs turn round: take profit at 300 - 0.50, and of the stops
    // 300.30 and 300.20 the lower one is nearer and wins.
    EXPECT_DOUBLE_EQ(r[2].triggerPrice, 299.50);
    EXPECT_EQ(r[2].compare, kCmpLessEqual);
    EXPECT_EQ(r[2].params->priceSource, kPriceAsk1);
    EXPECT_EQ(r[2].params->adjustTicks, 2);
    EXPECT_DOUBLE_EQ(r[3].triggerPrice, 300.20);
    EXPECT_EQ(r[3].compare, kCmpGreaterEqual);
}

TEST_F(StopPLTest, ADealIsHandledOncePerTradingDay) {
    Configure("0^0^0^0^", {{"Au(T+D)", InstStopPL{50, 30, 0}}});
    mgr_.HandleOpenPosiMatch(Match("M1"), true);
    mgr_.HandleOpenPosiMatch(Match("M1"), true);
    EXPECT_EQ(Records().size(), 2u);
    // A restart on the same day remembers it; the next day forgets.
    CStopPLMgr again(env_, list_);
    // The handled numbers come from the user data file at this point; without the load the new
    // manager would not know M1 and would add a second pair.
    again.LoadAll();
    again.HandleOpenPosiMatch(Match("M1"), true);
    EXPECT_EQ(Records().size(), 2u);
    // The date must change before the next manager loads, because loading compares the stored day
    // with the current one. M1 then counts as new and the list grows from 2 to 4.
    env_.date = "20240103";
    CStopPLMgr nextDay(env_, list_);
    nextDay.LoadAll();
    EXPECT_EQ(base::ProfileFile(env_.UserDataIni()).GetString("Info", "HandledMatchNo"), "");
    nextDay.HandleOpenPosiMatch(Match("M1"), true);
    EXPECT_EQ(Records().size(), 4u);
}

TEST_F(StopPLTest, ManyHandledDealsAreReadBackWhole) {
    Configure("0^0^0^0^", {{"Au(T+D)", InstStopPL{50, 0, 0}}});
    // Each deal adds one take profit, as the other distances are 0. The 600 numbers of seven
    // characters make over 4200 characters of stored text, so a read through a short buffer would
    // lose the last ones, M100599 among them.
    for (int i = 0; i < 600; ++i) mgr_.HandleOpenPosiMatch(Match("M" + std::to_string(100000 + i)), true);
    CStopPLMgr again(env_, list_);
    again.LoadAll();
    const size_t before = Records().size();
    again.HandleOpenPosiMatch(Match("M100599"), true);  // late in a busy day
    EXPECT_EQ(Records().size(), before);
}

TEST_F(StopPLTest, MissingPiecesMakeNothingButCountAsHandled) {
    Configure("1^0^0^0^", {{"Au(T+D)", InstStopPL{0, 0, 15}}});
    // The average-price base without a position.
    mgr_.HandleOpenPosiMatch(Match("M1"), true);
    EXPECT_TRUE(Records().empty());
    env_.position = DeferPosiInfo{};
    // Differs from the deal price of 300 on purpose: 301 - 15 × 0.01 = 300.85 below can come from
    // the average price alone, as the deal price would give 299.85.
    env_.position->longSide.posi_avg_price = 301.0;
    // The position exists now, yet M1 still makes nothing: the first attempt marked it as handled
    // although it produced no order.
    mgr_.HandleOpenPosiMatch(Match("M1"), true);
    EXPECT_TRUE(Records().empty());
    // Trailing alone: one stop loss of its ticks.
    mgr_.HandleOpenPosiMatch(Match("M2"), true);
    const auto r = Records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, kCondStopLoss);
    EXPECT_DOUBLE_EQ(r[0].triggerPrice, 300.85);
    env_.enabled = false;
    mgr_.HandleOpenPosiMatch(Match("M3"), true);
    EXPECT_EQ(Records().size(), 1u);
}

TEST_F(StopPLTest, ServerModeSendsThePairAndReportsFailuresLater) {
    Configure("0^1^2^1^", {{"Au(T+D)", InstStopPL{50, 30, 20}}, {"Ag(T+D)", InstStopPL{0, 0, 15}}});
    EXPECT_TRUE(mgr_.IsServerMode());
    mgr_.HandleOpenPosiMatch(Match("M1"), true);
    EXPECT_TRUE(Records().empty());
    ASSERT_EQ(env_.sent.size(), 2u);
    EXPECT_EQ(env_.sent[0].delegate_type, "2");
    EXPECT_EQ(env_.sent[0].trigger_condition, "0");
    // The server gets signed tick distances, +50 and -30, instead of finished trigger prices. The
    // trailing 20 adds no third request.
    EXPECT_EQ(env_.sent[0].base_adjust_step, 50);
    EXPECT_EQ(env_.sent[0].entr_adjust_step, -2);
    EXPECT_EQ(env_.sent[0].exch_type, "4043");
    EXPECT_EQ(env_.sent[0].src_match_no, "M1");
    EXPECT_EQ(env_.sent[1].delegate_type, "1");
    EXPECT_EQ(env_.sent[1].base_adjust_step, -30);
    // One notice for the pair, not one for each request.
    EXPECT_EQ(env_.notified, 1);
    // Trailing alone sends nothing to the server.
    DeferMatchInfo silver = Match("M2");
    silver.instID = "Ag(T+D)";
    mgr_.HandleOpenPosiMatch(silver, true);
    EXPECT_EQ(env_.sent.size(), 2u);
    env_.serverOk = false;
    mgr_.HandleOpenPosiMatch(Match("M3"), true);
    // Both halves are tried even though the first is refused, and each refusal queues its own
    // message. The list notice stays at 1 because nothing was accepted.
    EXPECT_EQ(env_.shown, (std::vector<std::string>{"条件单数量超限", "条件单数量超限"}));
    EXPECT_EQ(env_.notified, 1);
}

}  // namespace
}  // namespace trading::orders

namespace trading::orders {
namespace {

// The text is a header of column names, then ∧, then the rows; names and rows end in ｜ and the
// cells of a row in ˇ. Stop loss is stored before take profit, the reverse of the order in
// InstStopPL, so {50, 30, 0} is written as 30, 50, 0.
TEST(InstSettingsText, TheStoredFormReadsBack) {
    EXPECT_EQ(FormatInstSettings({}), "InsID｜StopLossAjust｜StopProfitAjust｜DysAjust｜∧");
    EXPECT_TRUE(ParseInstSettings(FormatInstSettings({})).empty());
    const std::string one = FormatInstSettings({{"Au(T+D)", InstStopPL{50, 30, 0}}});
    EXPECT_EQ(one, "InsID｜StopLossAjust｜StopProfitAjust｜DysAjust｜∧Au(T+D)ˇ30ˇ50ˇ0ˇ｜∧");
    const auto back = ParseInstSettings(
        "InsID｜StopLossAjust｜StopProfitAjust｜DysAjust｜∧Au(T+D)ˇ30ˇ50ˇ0ˇ｜Ag(T+D)ˇ1ˇ2ˇ3ˇ｜∧");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.at("Au(T+D)").stopLoss, 30);
    EXPECT_EQ(back.at("Au(T+D)").stopProfit, 50);
    EXPECT_EQ(back.at("Ag(T+D)").trailing, 3);
    // Columns are found by the header's names; broken texts give what they hold.
    EXPECT_EQ(ParseInstSettings("DysAjust｜InsID｜∧7ˇAu(T+D)ˇ｜∧").at("Au(T+D)").trailing, 7);
    EXPECT_TRUE(ParseInstSettings("garbage").empty());
    // A row whose instrument cell is blank is dropped, since the instrument is the key of the map.
    EXPECT_TRUE(ParseInstSettings("InsID｜∧ˇ｜∧").empty());
}

}  // namespace
}  // namespace trading::orders
