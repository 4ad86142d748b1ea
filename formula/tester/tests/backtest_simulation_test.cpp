// The simulation and the statistics against a hand computation: five trades of one instrument
// with fees, lots, an add to the position, every exit rule and a forced close at the end.
#include <gtest/gtest.h>

#include <cstring>

#include "formula/backtest_request.h"
#include "formula/expression.h"
#include "formula_tester/backtest_engine.h"
#include "tester_test_support.h"

namespace {

using tester_test::FixtureBar;

// Closes and signals of the fixture (bar i on 2024-01-(i+2)); high and low are close ± 0.20.
//   T1  bar 0 buy 5000 @ 10.00, bar 1 add 4700 @ 10.50, bar 2 sell signal @ 11.00
//   T2  bar 3 buy 5000 @ 10.00, bar 5 profit target @ 11.20 (1.2 / 11.2 > 10 %)
//   T3  bar 6 buy 4100 @ 12.00, bar 8 loss stop @ 11.40 (-0.6 / 11.4 < -5 %)
//   T4  bar 9 buy 4500 @ 11.00, bar 13 close after 4 bars @ 10.90
//   T5  bar 14 buy 5000 @ 10.00, bar 16 forced close at the end of the data @ 10.40
std::vector<StockDay> FiveTrades() {
    const double closes[] = {10.00, 10.50, 11.00, 10.00, 11.10, 11.20, 12.00, 11.50, 11.40,
                             11.00, 11.05, 11.10, 10.95, 10.90, 10.00, 10.20, 10.40};
    const int signals[] = {1, 1, 2, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
    std::vector<StockDay> bars;
    for (int i = 0; i < 17; ++i) bars.push_back(FixtureBar(20240102 + i, closes[i], signals[i]));
    return bars;
}

class SimulationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tester_test::ResetSharedTables();
        saved_ = GetBacktestValues();
        BacktestValues& v = GetBacktestValues();
        v.feeRate = 0.002;
        v.beginDate = 20240101;
        v.endDate = 20240131;
        engine_ = std::make_unique<CExchCalcMain>();
        engine_->SetHost(&host_);
        system_ = tester_test::AddSignalSystem();
        TExchExp exp;
        exp.formula = system_;
        engine_->SetHead(&exp);
        TExchBuy buy;
        buy.periodLength = 30;
        buy.lineName = kEnterLongLine;
        buy.condition = {kBuySystem, kExitLongLine, ""};
        buy.initialMode = kBuyFixedAmount;
        buy.initialAmount = 50000;
        buy.addMode = kAddSame;
        engine_->SetHead(&buy);
        TExchSell sell;
        sell.closeAfterOn = 1;
        sell.periods = 4;
        sell.profitTargetOn = 1;
        sell.targetPercent = 10;
        sell.lossStopOn = 1;
        sell.lossPercent = 5;
        engine_->SetHead(&sell);
        SetInstruments({&au_});
        host_.AddInstrument(&au_, FiveTrades());
    }
    void TearDown() override {
        engine_->ModelSection().instruments.clear();  // some tests' instruments are their own
        engine_.reset();
        GetBacktestValues() = saved_;
    }
    void SetInstruments(std::vector<StockUserInfo*> list, int single = 1) {
        TExchModel model;
        model.capital = 100000;
        model.singleInstrument = single;
        model.instruments = std::move(list);
        engine_->SetHead(&model);
    }
    void ExcludeForcedCloses() {
        TExchBuy buy = engine_->GetBuy();
        buy.excludeForcedClose = 1;
        engine_->SetHead(&buy);
    }
    int RunOnce() {
        engine_->ClearData();
        engine_->ResetRunValues();
        EXPECT_NE(engine_->CreateRunEntry(-1, nullptr, nullptr), nullptr);
        return engine_->GetModel().IsSingleInstrument() ? engine_->CalcSingleStocks(0, 1)
                                                        : engine_->CalcWholeMarket(0, 1);
    }
    const TDealFlowStock& Flow(int i = 0) { return *(*engine_->FindFlows(-1))[size_t(i)]; }

    tester_test::ProgramFolder folder_;
    tester_test::FixtureHost host_;
    StockUserInfo au_ = tester_test::MakeStock(0x6101, "AU9999", "黄金9999");
    BacktestValues saved_;
    std::unique_ptr<CExchCalcMain> engine_;
    CExpression* system_ = nullptr;
};

TEST_F(SimulationTest, DealsOfTheFiveTrades) {
    ASSERT_EQ(RunOnce(), 0);
    const TDealFlowStock& flow = Flow();
    struct Deal {
        int kind;
        int date;
        double price;
        int shares;
        double profit;
        int bars;
    } expected[] = {
        {kDealBuy, 20240102, 10.00, 5000, 0, 2},
        {kDealBuy, 20240103, 10.50, 4700, 0, 1},
        // 106700 x 0.998 - (50000 + 49350) x 1.002; bars: the mean of the two buys' 2 and 1
        {kExitSellSignal, 20240104, 11.00, 9700, 6937.9, 1},
        {kDealBuy, 20240105, 10.00, 5000, 0, 2},
        {kExitProfitTarget, 20240107, 11.20, 5000, 5788.0, 2},  // 55888 - 50100
        {kDealBuy, 20240108, 12.00, 4100, 0, 2},
        {kExitLossStop, 20240110, 11.40, 4100, -2651.88, 2},  // 46646.52 - 49298.4
        {kDealBuy, 20240111, 11.00, 4500, 0, 4},
        {kExitAfterBars, 20240115, 10.90, 4500, -647.1, 4},  // 48951.9 - 49599
        {kDealBuy, 20240116, 10.00, 5000, 0, 2},
        {kExitEndOfData, 20240118, 10.40, 5000, 1796.0, 2},  // 51896 - 50100
    };
    ASSERT_EQ(flow.items.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TDealFlowItem& item = *flow.items[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(item.kind, expected[i].kind);
        EXPECT_EQ(item.date, expected[i].date);
        EXPECT_NEAR(item.price, expected[i].price, 1e-9);
        EXPECT_EQ(item.shares, expected[i].shares);
        EXPECT_NEAR(item.profit, expected[i].profit, 1e-6);
        EXPECT_EQ(item.bars, expected[i].bars);
    }
    EXPECT_NEAR(flow.cash, 111222.92, 1e-6);
    EXPECT_EQ(flow.sharesHeld, 0);
    EXPECT_EQ(flow.text, "黄金9999");
    EXPECT_EQ(flow.signals, 10);  // 6 buy signals, 4 exit signals (the forced close is none)
    EXPECT_EQ(flow.buySignals, 6);
    EXPECT_EQ(flow.upAfter5, 3);   // after bars 0, 1 and 3
    EXPECT_EQ(flow.upAfter10, 3);
    EXPECT_EQ(flow.upAfter20, 0);
    EXPECT_EQ(flow.upAfterN, 3);   // 4 bars after bars 0, 1 and 3
    EXPECT_EQ(flow.targetHits, 1);  // only bar 3: 1.5 / 11.5 > 10 %
    EXPECT_NEAR(flow.bestFloating, 7000, 1e-6);   // T2 at bar 5: 5000 x (11.40 - 10)
    EXPECT_NEAR(flow.worstFloating, -3280, 1e-6);  // T3 at bar 8: 4100 x (11.20 - 12)
    EXPECT_NEAR(flow.firstClose, 10.0, 1e-9);
    EXPECT_NEAR(flow.lastClose, 10.4, 1e-9);
    EXPECT_EQ(flow.barCount, 17);
    EXPECT_EQ(host_.unitAsked, std::vector<uint16_t>{0x6101});
}

TEST_F(SimulationTest, StatisticsWithForcedCloses) {
    ASSERT_EQ(RunOnce(), 0);
    const TCaclOneStockResult& r = *engine_->FindSummary(-1)->list.at(0);
    const double years = double(17.0f / 250.0f);
    const double effective = 1.002 * 99350;  // the largest position: T1's two buys
    EXPECT_EQ(r.GetCode(), "AU9999");
    EXPECT_EQ(r.trades, 5);
    EXPECT_EQ(r.winningTrades, 3);
    EXPECT_EQ(r.losingTrades, 2);
    EXPECT_NEAR(r.grossProfit, 14521.9, 1e-6);
    EXPECT_NEAR(r.grossLoss, -3298.98, 1e-6);
    EXPECT_NEAR(r.netProfit, 11222.92, 1e-6);
    EXPECT_NEAR(r.largestProfit, 6937.9, 1e-6);
    EXPECT_NEAR(r.largestLoss, -2651.88, 1e-6);
    EXPECT_EQ(r.mostWinsInRow, 2);  // W W L L W
    EXPECT_EQ(r.mostLossesInRow, 2);
    EXPECT_NEAR(r.winRate, 60, 1e-9);
    EXPECT_NEAR(r.effectiveInvestment, effective, 1e-6);
    EXPECT_NEAR(r.netProfitRate, 11222.92 * 100 / effective, 1e-9);
    EXPECT_NEAR(r.tradesPerYear, 5 / years, 1e-9);
    EXPECT_NEAR(r.annualReturn, 11222.92 * 100 / effective / years, 1e-6);
    EXPECT_NEAR(r.effectiveAnnualReturn, 11222.92 * 100 / (years * effective), 1e-6);
    EXPECT_NEAR(r.averageBars, 11.0 / 5, 1e-9);
    EXPECT_NEAR(r.averageBarsWinners, 5.0 / 3, 1e-9);
    EXPECT_NEAR(r.averageBarsLosers, 3, 1e-9);
    EXPECT_NEAR(r.tradedAmount, 608540, 1e-6);  // 298050 bought, 310490 sold
    EXPECT_NEAR(r.fees, 1217.08, 1e-6);
    EXPECT_NEAR(r.averagePosition, 298050.0 / 5 * 100 / 100000, 1e-9);
    EXPECT_NEAR(r.largestPosition, 99.35, 1e-9);
    EXPECT_NEAR(r.averageShares, 28300.0 / 5, 1e-9);
    EXPECT_NEAR(r.largestShares, 9700, 1e-9);
    EXPECT_NEAR(r.buyHoldReturn, 4, 1e-9);
    EXPECT_NEAR(r.buyHoldAnnualReturn, 4 / years, 1e-6);
    EXPECT_NEAR(r.successRate, 100.0 / 6, 1e-9);
    EXPECT_NEAR(r.upAfter5, 50, 1e-9);
    EXPECT_NEAR(r.upAfterN, 50, 1e-9);
    EXPECT_EQ(r.bars, 17);
    EXPECT_EQ(r.beginDate, 20240101);
    EXPECT_EQ(r.endDate, 20240131);
    EXPECT_NEAR(r.bestFloating, 7000, 1e-6);
    EXPECT_NEAR(r.worstFloating, -3280, 1e-6);
}

TEST_F(SimulationTest, ExcludedForcedCloseCountsNoTradeAndNoPosition) {
    ExcludeForcedCloses();
    ASSERT_EQ(RunOnce(), 0);
    const TCaclOneStockResult& r = *engine_->FindSummary(-1)->list.at(0);
    EXPECT_EQ(r.trades, 4);
    EXPECT_EQ(r.mostWinsInRow, 2);
    EXPECT_EQ(r.mostLossesInRow, 2);
    EXPECT_NEAR(r.netProfit, 14521.9 - 1796 - 3298.98, 1e-6);
    // T5's 50000 yuan leave the counted investment.
    EXPECT_NEAR(r.averagePosition, (298050.0 - 50000) / 4 * 100 / 100000, 1e-9);
    EXPECT_NEAR(r.averageBars, 9.0 / 4, 1e-9);
    EXPECT_NEAR(r.tradedAmount, 608540, 1e-6);  // every deal still trades
}

TEST_F(SimulationTest, SummaryOfInstrumentsAveragesRatesAndSumsMoney) {
    StockUserInfo ag = tester_test::MakeStock(0x6101, "AG9999");
    StockUserInfo other = tester_test::MakeStock(0x6201, "AU9999");  // the same code elsewhere
    std::vector<StockDay> half = FiveTrades();
    half.resize(9);  // T1 to T3 only
    host_.AddInstrument(&ag, half);
    host_.AddInstrument(&other, std::vector<StockDay>{});  // no data: an empty flow
    SetInstruments({&au_, &ag, &other});
    ASSERT_EQ(RunOnce(), 0);
    const DealFlowList& flows = *engine_->FindFlows(-1);
    ASSERT_EQ(flows.size(), 3u);  // keyed by the whole key: AU9999 of two markets are two flows
    EXPECT_EQ(flows[2]->key.marketType, 0x6201);
    EXPECT_TRUE(flows[2]->items.empty());
    const TCaclOneStockResult& s = *engine_->FindSummary(-1);
    ASSERT_EQ(s.list.size(), 3u);
    EXPECT_EQ(s.MergedCount(), 3);
    EXPECT_NEAR(s.netProfit, s.list[0]->netProfit + s.list[1]->netProfit, 1e-6);
    EXPECT_NEAR(s.netProfitRate, (s.list[0]->netProfitRate + s.list[1]->netProfitRate) / 3, 1e-9);
    EXPECT_EQ(s.trades, 5 + 3);
    // The weighted win rate: (5 x 60 + 3 x 66.67) / 8 = 5 wins of 8.
    EXPECT_NEAR(s.winRate, 5 * 100.0 / 8, 1e-9);
    EXPECT_EQ(s.mostWinsInRow, 2);
}

TEST_F(SimulationTest, AllCashBuyTakesWholeLotsAfterTheFee) {
    GetBacktestValues().feeRate = 0.0035;
    TExchBuy buy = engine_->GetBuy();
    buy.initialMode = kBuyAllCash;
    engine_->SetHead(&buy);
    ASSERT_EQ(RunOnce(), 0);
    const TDealFlowStock& flow = Flow();
    // 100000 x 0.9965 pays 9965 shares at 10.00: 9900 in whole lots.
    ASSERT_GE(flow.items.size(), 2u);
    EXPECT_EQ(flow.items[0]->shares, 9900);
    // The add at 10.50 takes what is left: 653.50 x 0.9965 buys no lot.
    EXPECT_EQ(flow.items[1]->kind, kExitSellSignal);
    EXPECT_EQ(flow.items[1]->shares, 9900);
}

TEST_F(SimulationTest, IgnoredSignalsAddFromTheIgnoreCountOn) {
    // Buy signals on bars 0 to 5, no exit until the end.
    std::vector<StockDay> bars;
    for (int i = 0; i < 8; ++i) bars.push_back(FixtureBar(20240102 + i, 10.0, i < 6 ? 1 : 0));
    host_.AddInstrument(&au_, bars);
    TExchBuy buy = engine_->GetBuy();
    buy.initialAmount = 10000;
    buy.ignoreSignals = 1;
    buy.ignoreCount = 3;
    engine_->SetHead(&buy);
    TExchSell sell;
    sell.closeAfterOn = 0;
    engine_->SetHead(&sell);
    for (int single : {1, 0}) {
        SCOPED_TRACE(single);
        SetInstruments({&au_}, single);
        ASSERT_EQ(RunOnce(), 0);
        std::vector<int> buyDates;
        for (const auto& item : Flow().items)
            if (item->IsBuy()) buyDates.push_back(item->date - 20240100);
        // The entry on bar 0, then the third and every later signal (bars 2 to 5).
        EXPECT_EQ(buyDates, (std::vector<int>{2, 4, 5, 6, 7}));
        EXPECT_EQ(Flow().items.back()->kind, kExitEndOfData);
    }
}

TEST_F(SimulationTest, WholeMarketLimitsTheInstrumentsHeld) {
    StockUserInfo ag = tester_test::MakeStock(0x6101, "AG9999");
    StockUserInfo pt = tester_test::MakeStock(0x6101, "PT9995");
    // AU buys on bars 0 and 2, AG on bar 1, PT on bar 1: with at most 2 held, PT is refused,
    // while AU's second signal adds to a held instrument.
    auto signalsOn = [](std::vector<int> buyBars) {
        std::vector<StockDay> bars;
        for (int i = 0; i < 5; ++i) {
            const bool buy = std::find(buyBars.begin(), buyBars.end(), i) != buyBars.end();
            bars.push_back(FixtureBar(20240102 + i, 10.0, buy ? 1 : 0));
        }
        return bars;
    };
    host_.AddInstrument(&au_, signalsOn({0, 2}));
    host_.AddInstrument(&ag, signalsOn({1}));
    host_.AddInstrument(&pt, signalsOn({1}));
    TExchModel model;
    model.singleInstrument = 0;
    model.maxHeld = 2;
    model.capital = 100000;
    model.instruments = {&au_, &ag, &pt};
    engine_->SetHead(&model);
    TExchBuy buy = engine_->GetBuy();
    buy.initialAmount = 20000;
    engine_->SetHead(&buy);
    TExchSell sell;
    sell.closeAfterOn = 0;
    engine_->SetHead(&sell);
    ASSERT_EQ(RunOnce(), 0);
    auto buys = [&](int i) {
        int n = 0;
        for (const auto& item : Flow(i).items) n += item->IsBuy();
        return n;
    };
    EXPECT_EQ(buys(0), 2);
    EXPECT_EQ(buys(1), 1);
    EXPECT_EQ(buys(2), 0);
    // Each buy spends 20000 / 3 (the buys of a bar are shared by the three instruments):
    // 600 shares at 10.00. One pool pays the three buys and gets the two forced sales.
    EXPECT_EQ(Flow(0).items[0]->shares, 600);
    EXPECT_NEAR(engine_->RunValues().sharedCash, 100000 - 18000 * 1.002 + 18000 * 0.998, 1e-6);
    EXPECT_NEAR(Flow(1).cash, 100000 - 6000 * 1.002 + 6000 * 0.998, 1e-6);
}

TEST_F(SimulationTest, NoDataAndStops) {
    SetInstruments({});
    EXPECT_EQ(RunOnce(), 0);  // the single-instrument backtest has nothing to do
    SetInstruments({}, 0);
    EXPECT_EQ(RunOnce(), kExchNoData);
    TExchBuy buy = engine_->GetBuy();
    buy.periodLength = 0;
    engine_->SetHead(&buy);
    SetInstruments({&au_});
    EXPECT_EQ(RunOnce(), kExchNoMemory);
}

}  // namespace
