// Fee, margin and trial-price estimates, the amount blocks and the running fund figures.
#include <gtest/gtest.h>

#include "session_doubles.h"
#include "trading/common_helpers.h"

namespace {

using namespace session_doubles;
using namespace trading;

// The estimates look up products in the reference data and fares in the session data, so a test
// calls Prod and Fare before it asks for a figure. Fare rows pile up in one set of lists for the
// length of a test.
class EstimateTest : public ::testing::Test {
  protected:
    // Registers the product and also returns it, since some estimates take the record and others
    // only the code. Market "00" is used for spot and "02" for deferred products.
    ProdCodeInfo Prod(const std::string& code, const std::string& market, double measure = 1) {
        ProdCodeInfo p;
        p.prod_code = code;
        p.market_id = market;
        p.measure_unit = measure;
        rig.refs.AddProdCode(p);
        return p;
    }
    // A fare row: column 0 the instrument, 2 the fare type, 4 the mode, 6 the rate.
    void Fare(bool branch, const std::string& code, const std::string& type,
              const std::string& mode, const std::string& rate) {
        // The unused columns 1, 3 and 5 are filled with empty text to keep the others in place. In
        // the tests below, mode 1 multiplies the rate by the amount, mode 2 by lots and unit
        // quantity, and mode 3 by lots alone.
        ArrayListMsg row;
        for (const std::string& f :
             {code, std::string(), type, std::string(), mode, std::string(), rate}) {
            row.AddValue(f);
        }
        (branch ? lists.branch : lists.member).AddValue(row);
        // The whole lists are handed over each time, so rows added by earlier calls remain in
        // force.
        rig.data.SetFareLists(lists);
    }
    PushRig rig;
    FareLists lists;
};

TEST(AmountBlockTest, RoundingSumsAndShares) {
    // 0.3125 is exact in binary, so no representation error blurs these results. The third
    // argument rounds away from zero, which turns −0.3125 into −0.4, and a negative number of
    // digits leaves the value as it is.
    EXPECT_DOUBLE_EQ(RoundDecimal(0.3125, 1), 0.3);
    EXPECT_DOUBLE_EQ(RoundDecimal(0.3125, 1, true), 0.4);
    EXPECT_DOUBLE_EQ(RoundDecimal(-0.3125, 1), -0.3);
    EXPECT_DOUBLE_EQ(RoundDecimal(-0.3125, 1, true), -0.4);
    EXPECT_DOUBLE_EQ(RoundDecimal(1.23456, -1), 1.23456);

    AmountPair pair{1.234, 2.345, 3};
    // The expected sum is built with RoundDecimal because 2.345 has no exact binary form. Each
    // part is rounded before adding; SumByLot then rounds the share of one lot up to the cent and
    // multiplies it back.
    const double sum = RoundDecimal(1.234, 2) + RoundDecimal(2.345, 2);
    EXPECT_DOUBLE_EQ(pair.Sum(), sum);
    EXPECT_DOUBLE_EQ(pair.SumByLot(), RoundDecimal(sum / 3, 2, true) * 3);

    // Take hands out the share of some lots and returns true once none are left. Taking 2 and then
    // 1 of 3 lots must give back the full 30 + 3, with nothing lost between the two steps.
    SplitShare split{30.0, 0.0, 3.0, 3, 3};
    double a = 0, b = 0;
    EXPECT_FALSE(split.Take(2, a));
    EXPECT_TRUE(split.Take(1, b));  // all lots taken
    EXPECT_DOUBLE_EQ(a + b, 33.0);
    // With no lots there is nothing to divide by: the share is 0, and it replaces the 5 the caller
    // passed in.
    SplitShare none{10.0, 0, 0, 0, 0};
    double c = 5;
    none.Take(1, c);
    EXPECT_DOUBLE_EQ(c, 0.0);
}

TEST_F(EstimateTest, SpotBuyOfTwoLots) {
    const ProdCodeInfo au = Prod("Au99.99", "00");
    Fare(true, "Au99.99", "101", "1", "0.0005");
    // 770.50 × 0.0005 = 0.38525 → 0.39; per lot 0.195 → 0.20 (up); × 2 = 0.40.
    EXPECT_DOUBLE_EQ(rig.estimates.EstimateFee(au, "4011", 385.25, 2), 0.40);
    // A buy needs the goods value plus the fee, 770.50 + 0.40, and the estimate is also kept as a
    // split under the key "K1".
    EXPECT_DOUBLE_EQ(rig.estimates.EstimateMargin(au, "4011", 385.25, 2, "K1"), 770.90);
    {
        // The split is read through a reference into the shared table, so the lock is held for
        // this block and released before the next estimate.
        CSessionData::Lock lock = rig.data.Acquire();
        const SplitShare& s = rig.data.openSplits.at("K1");
        EXPECT_DOUBLE_EQ(s.amountA, 770.50);
        EXPECT_DOUBLE_EQ(s.amountC, 0.40);
        EXPECT_EQ(s.totalLots, 2);
    }
    // A spot sell brings in the goods value less the fee of type 102.
    Fare(true, "Au99.99", "102", "3", "1.5");
    // Mode 3 charges by the lot: 1.5 × 2 = 3.0 comes off the goods value. Unlike the buy, the sell
    // leaves no split under its key.
    EXPECT_DOUBLE_EQ(rig.estimates.EstimateMargin(au, "4012", 385.25, 2, "K2"), 770.50 - 3.0);
    EXPECT_EQ(rig.data.Read([](const CSessionData& d) { return d.openSplits.count("K2"); }), 0u);
}

TEST_F(EstimateTest, PlatinumAddsItsSpotRateAndSilverCountsPerKilogram) {
    const ProdCodeInfo pt = Prod("Pt99.95", "00");
    const ProdCodeInfo au = Prod("Au99.95", "00");
    // Both codes get the same two rows, yet only platinum adds the member list's type 106: 1 + 2 =
    // 3 against 1 for gold. The difference comes from the product code, not from the fares.
    for (const char* code : {"Pt99.95", "Au99.95"}) {
        Fare(true, code, "101", "3", "1");
        Fare(false, code, "106", "3", "2");
    }
    EXPECT_DOUBLE_EQ(rig.estimates.EstimateFee(pt, "4011", 100, 1), 3.0);
    EXPECT_DOUBLE_EQ(rig.estimates.EstimateFee(au, "4011", 100, 1), 1.0);

    // The measure unit of 1000 must not enter the silver fee: 1 × 3 lots × 1 = 3, not 3000.
    const ProdCodeInfo ag = Prod("Ag(T+D)", "02", 1000);
    Fare(true, "Ag(T+D)", "103", "2", "1");  // rate × lots × unit quantity (1)
    EXPECT_DOUBLE_EQ(rig.estimates.EstimateFee(ag, "4041", 4000, 3), 3.0);
}

TEST_F(EstimateTest, DeferredCodes) {
    const ProdCodeInfo td = Prod("Au(T+D)", "02", 1000);
    // The four rates differ so that each result shows which rows went into it: 11 is margin 10
    // plus opening fee 1, 8 is margin 10 less closing fee 2, and 14 is margin 10 plus delivery fee
    // 4.
    Fare(true, "Au(T+D)", "103", "3", "1");
    Fare(true, "Au(T+D)", "104", "3", "2");
    Fare(true, "Au(T+D)", "105", "3", "10");
    Fare(true, "Au(T+D)", "108", "3", "4");
    EXPECT_DOUBLE_EQ(rig.estimates.EstimateMargin(td, "4041", 300, 1, "O"), 11.0);
    EXPECT_DOUBLE_EQ(rig.estimates.EstimateMargin(td, "4043", 300, 1, "C"), 8.0);
    EXPECT_EQ(rig.data.Read([](const CSessionData& d) { return d.openSplits.count("C"); }), 0u);
    EXPECT_DOUBLE_EQ(rig.estimates.EstimateFee(td, "4044", 300, 1), 2.0);
    // No forward position: a delivery application releases nothing.
    EXPECT_DOUBLE_EQ(rig.estimates.EstimateMargin(td, "4045", 300, 1, ""), 4.0);
    EXPECT_DOUBLE_EQ(rig.estimates.EstimateMargin(td, "4047", 300, 1, ""), 14.0);
    EXPECT_DOUBLE_EQ(rig.estimates.EstimateMargin(td, "4048", 300, 1, ""), 10.0);
    // Exchange codes without a rule for deferred products yield 0 for margin and fee alike, even
    // though fares exist for the product.
    for (const char* other : {"4011", "4099"}) {
        EXPECT_DOUBLE_EQ(rig.estimates.EstimateMargin(td, other, 300, 1, "X"), 0.0);
        EXPECT_DOUBLE_EQ(rig.estimates.EstimateFee(td, other, 300, 1), 0.0);
    }
    // Any other market counts as forward.
    const ProdCodeInfo fwd = Prod("Au(T+N1)", "01");
    Fare(true, "Au(T+N1)", "105", "3", "10");
    // The margin is 10 × 2 lots. No fee row was added for this code, and a missing fare counts as
    // 0.
    EXPECT_DOUBLE_EQ(rig.estimates.EstimateMargin(fwd, "4021", 300, 2, ""), 20.0);
}

TEST_F(EstimateTest, CloseValuesCarriedLotsThenFillsAndNeverDividesByZero) {
    {
        CSessionData::Lock lock = rig.data.Acquire();
        PosiSide& s = rig.data.forwardPositions["F"].longSide;
        s.prev_amt = 3;
        s.carriedPrice = 100;
        s.marginTotal = 30;
        s.marginLots = 3;
        // The fill holds 4 lots at 110 with a margin of 40, so its lots carry 10 each, the same as
        // the carried ones.
        s.fills = {{"", 40, 110, 4, 4}};
    }
    AmountPair pair;
    double profit = 0;
    // Closes 5 lots at 120, carried lots first: margin 30 + 40 × 2 / 4 = 50, profit 3 × 20 + 2 ×
    // 10 = 80.
    rig.estimates.EstimateClose("F", 120, 5, 1, true, pair, profit);
    EXPECT_DOUBLE_EQ(pair.second, 30.0 + 20.0);  // 3 carried lots, 2 of the fill
    EXPECT_DOUBLE_EQ(profit, 3 * 20.0 + 2 * 10.0);

    {
        CSessionData::Lock lock = rig.data.Acquire();
        PosiSide& s = rig.data.forwardPositions["F"].longSide;
        s.fills.clear();
        s.marginLots = 0;  // no lots to divide by: no margin, no crash
    }
    AmountPair carried;
    rig.estimates.EstimateClose("F", 120, 5, 1, true, carried, profit);
    EXPECT_DOUBLE_EQ(carried.second, 0.0);
    // The variable still held 80 from the first close, so 60 also shows that the profit is set
    // anew and not added up.
    EXPECT_DOUBLE_EQ(profit, 3 * 20.0);  // only the carried lots are valued

    AmountPair none{1, 2, 0};
    // For an unknown code the margin already in the pair stays at 2, while the profit is reset to
    // 0.
    rig.estimates.EstimateClose("unknown", 1, 1, 1, true, none, profit);
    EXPECT_DOUBLE_EQ(none.second, 2.0);
    EXPECT_DOUBLE_EQ(profit, 0.0);
}

TEST_F(EstimateTest, TrialPriceFromTheParametersAndTheQuotation) {
    rig.data.quotations["Au(T+D)"].lastSettle = 400000;
    // 400000 is 4000.00, and without a parameter for the rate 7 percent is added: 4280.00. With no
    // settlement price the last close takes its place, as the next case shows.
    EXPECT_DOUBLE_EQ(rig.estimates.DeferDeliveryTestPrice("Au(T+D)"), 4280.00);
    rig.data.quotations["Au(T+D)"].lastSettle = 0;
    rig.data.quotations["Au(T+D)"].lastClose = 100000;
    EXPECT_DOUBLE_EQ(rig.estimates.DeferDeliveryTestPrice("Au(T+D)"), 1070.00);
    // The parameters are read at each call: the base switches to the average price, and a rate of
    // 0 adds nothing to 1234.56.
    rig.params.values["DeferDeliveryTestPriceBasePrice"] = "average";
    rig.params.values["DeferDeliveryTestPriceUpRate"] = "0";
    rig.data.quotations["Au(T+D)"].average = 123456;
    EXPECT_DOUBLE_EQ(rig.estimates.DeferDeliveryTestPrice("Au(T+D)"), 1234.56);
    EXPECT_DOUBLE_EQ(rig.estimates.AveragePriceOr("Au(T+D)"), 1234.56);
    EXPECT_DOUBLE_EQ(rig.estimates.DeferDeliveryTestPrice("none"), 0.0);
    EXPECT_EQ(rig.data.FindQuotation("none")->instID, "none");  // an empty, keyed record
}

TEST_F(EstimateTest, RunningFundsMoveBetweenAvailableAndFrozen) {
    // A code that is not registered is refused by all three bookings, and the available funds do
    // not move.
    EXPECT_FALSE(rig.estimates.FreezeForOrder("nope", "4021", 1, 1, true, "K"));
    EXPECT_FALSE(rig.estimates.ReleaseOnCancel("nope", 1, "K"));
    double amount = -1;
    EXPECT_FALSE(rig.estimates.BookMatch("nope", "4021", 1, 1, amount, "K"));
    EXPECT_DOUBLE_EQ(rig.data.localAvailable, 0.0);

    Prod("F1", "01");
    Fare(true, "F1", "105", "3", "10");  // margin 10 a lot
    Fare(true, "F1", "103", "3", "1");   // fee 1 a lot
    // A deal that arrives before its order is booked is counted against the key.
    EXPECT_TRUE(rig.estimates.BookMatch("F1", "4021", 300, 1, amount, "K"));
    EXPECT_DOUBLE_EQ(amount, 10.0);
    // A deal costs the balance only its fee of 1, while the available funds also lose the margin
    // of 10. The figures start at 0 and may go negative.
    EXPECT_DOUBLE_EQ(rig.data.localBalance, -1.0);
    EXPECT_DOUBLE_EQ(rig.data.localAvailable, -11.0);
    // The order then freezes its 3 lots less the share of the lot already dealt.
    EXPECT_TRUE(rig.estimates.FreezeForOrder("F1", "4021", 300, 3, true, "K"));
    EXPECT_DOUBLE_EQ(rig.data.localFrozen, 33.0 - 11.0);
    // Cancelling the other 2 lots gives their share back.
    EXPECT_TRUE(rig.estimates.ReleaseOnCancel("F1", 2, "K"));
    EXPECT_DOUBLE_EQ(rig.data.localFrozen, 0.0);
    // Only the cost of the one lot dealt is still missing; what the other two had frozen is
    // available again.
    EXPECT_DOUBLE_EQ(rig.data.localAvailable, -11.0);
}

}  // namespace
