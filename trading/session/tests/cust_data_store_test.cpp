// The customer data store: the parts of a 1020 reply that were asked for, positions valued at
// the quotation store's prices, revaluation by deferred quotations, and the notices.
#include <gtest/gtest.h>

#include "session_doubles.h"
#include "testing/gbk_print.h"
#include "trading/trade_messages.h"

namespace {

using namespace session_doubles;
using namespace trading;

// One probe window is registered for two window kinds, so everything the store tells either kind
// ends up in one log. Tests load a reply, then look at the store's getters for the data and at the
// probe for the notices.
class CustDataStoreTest : public UiTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(probe.Make());
        rig.windows.RegisterWnd(wndkind::kCustData, probe.m_hWnd);
        rig.windows.RegisterWnd(wndkind::kDeferPosiValue, probe.m_hWnd);
        // The valued notice carries a pointer, so its content is turned into text while the
        // message is being handled; the test compares that text later. Other messages leave an
        // empty record.
        probe.capture = [](ui::UINT m, ui::WPARAM w, ui::LPARAM) -> std::string {
            if (m != kMsgDeferPosiValued) return {};
            auto* p = ui::UnpackPtr<const DeferPosiInfo>(w);
            return p->prod_code + " " + std::to_string(p->longSide.float_profit);
        };
        ProdCodeInfo au;
        au.prod_code = "Au(T+D)";
        au.measure_unit = 1000;
        rig.refs.AddProdCode(au);
        ProdCodeInfo ag;
        ag.prod_code = "Ag(T+D)";
        ag.measure_unit = 1000;  // silver quotes per kilogram: unit 1
        rig.refs.AddProdCode(ag);
        // Only V1 gets a name here. A storage row for an unregistered id such as V9 has no name to
        // be keyed by.
        rig.refs.AddVariety({"V1", "金条", "", "", 0, 0, "", "0"});
    }
    // Pumps the queue first so that posted notices arrive, then returns the message ids in arrival
    // order and empties the log. Each call thus reports only what came since the last one, and
    // records needed from the probe must be read before it.
    std::vector<ui::UINT> Posted() {
        ui::test::PumpUntilIdle(200);
        std::vector<ui::UINT> out;
        for (const Got& g : probe.log) out.push_back(g.message);
        probe.log.clear();
        return out;
    }
    // Builds a row with a long side only. The usable lots equal the held lots, and dayOpen is what
    // the store takes off the held lots to get those carried over from earlier days.
    static HashtableMsg::Row Posi(const std::string& code, int longAmt, int dayOpen,
                                  const std::string& avg) {
        return {{"td_prod_code", code},
                {"td_long_amt", std::to_string(longAmt)},
                {"td_day_open_long", std::to_string(dayOpen)},
                {"td_can_use_long", std::to_string(longAmt)},
                {"td_long_posi_avg_price", avg}};
    }
    // Asks for the positions alone, so the other parts of the store stay as they were.
    void Load(const HashtableMsg& td) {
        Req1020CustInfo req;
        req.qry_defer = "1";
        Rsp1020CustInfo rsp;
        rsp.htm_td_info = td;
        rig.custData.SetCustInfo(rsp, req);
    }

    PushRig rig;
    Probe probe;
};

TEST_F(CustDataStoreTest, OnlyTheAskedPartsChangeAndTheirNoticesArePosted) {
    Req1020CustInfo all;
    for (std::string* f : {&all.qry_defer, &all.qry_storage, &all.qry_fund, &all.qry_cust_info,
                           &all.qry_large, &all.qry_surplus}) {
        *f = "1";
    }
    Rsp1020CustInfo first;
    first.c_cust_abbr = "张三";
    first.f_curr_bal = "100";
    first.r_surplus = "5";
    first.hlm_stor_info.InsertMap({{"s_variety_id", "V1"}, {"s_can_use_amt", "3"}});
    first.hlm_stor_info.InsertMap({{"s_variety_id", "V9"}, {"s_can_use_amt", "4"}});
    first.htm_large_info.InsertMap({{"group_id", "G1"}, {"b_long_froz", "7"}});
    first.htm_large_info.InsertMap({{"b_long_froz", "8"}});  // no group: skipped
    first.htm_td_info.InsertMap(Posi("Au(T+D)", 2, 0, "300"));
    rig.custData.SetCustInfo(first, all);
    // Four parts have a notice of their own, and the general one closes the list. The frozen
    // amounts and the surplus were asked for too but add no notice.
    EXPECT_EQ(Posted(),
              (std::vector<ui::UINT>{kMsgDeferPosiLoaded, kMsgStorageLoaded, kMsgFundsChanged,
                                     kMsgCustInfoLoaded, kMsgCustDataLoaded}));
    EXPECT_EQ(rig.custData.GetStorageCanUse("金条"), 3);  // keyed by the variety's name
    EXPECT_EQ(rig.custData.GetStorageCanUse("V9"), 4);    // or its id when unknown
    FrozenInfo frozen;
    EXPECT_TRUE(rig.custData.GetFrozen("G1", frozen));
    EXPECT_DOUBLE_EQ(frozen.b_long_froz, 7.0);

    // Funds only (the frozen amounts always come along).
    Req1020CustInfo fund;
    fund.qry_fund = "1";
    fund.qry_large = "1";
    Rsp1020CustInfo second;
    second.f_curr_bal = "200";
    second.f_can_use_bal = "150";
    // The reply carries another name, but qry_cust_info is not set, so the stored name must
    // survive.
    second.c_cust_abbr = "李四";
    rig.custData.SetCustInfo(second, fund);
    EXPECT_EQ(Posted(), (std::vector<ui::UINT>{kMsgFundsChanged, kMsgCustDataLoaded}));
    // The result is a merge: the funds come from the second reply, while the name and the surplus
    // are still those of the first.
    const Rsp1020CustInfo now = rig.custData.GetCustInfo();
    EXPECT_EQ(now.f_curr_bal, "200");
    EXPECT_GBK_EQ(now.c_cust_abbr, "张三");
    EXPECT_EQ(now.r_surplus, "5");
    EXPECT_EQ(rig.custData.GetStorageMap().size(), 2u);
    EXPECT_EQ(rig.custData.GetDeferPosiMap().size(), 1u);
    FrozenInfo untouched;
    // A marker value: when the group is missing, GetFrozen returns false and must leave the
    // caller's record untouched.
    untouched.m_short_froz = 42;
    EXPECT_FALSE(rig.custData.GetFrozen("G1", untouched));  // rebuilt from an empty table
    EXPECT_DOUBLE_EQ(untouched.m_short_froz, 42.0);
}

TEST_F(CustDataStoreTest, PositionRowsAndTheirFloatingProfit) {
    // Quotation prices are whole hundredths, so 30150 means 301.50. It is set before the load
    // because the rows are valued while they are taken in.
    rig.data.quotations["Au(T+D)"].last = 30150;
    HashtableMsg td;
    td.InsertMap(Posi("", 9, 0, "1"));  // no code: skipped
    td.InsertMap(Posi("Au(T+D)", 1, 0, "100"));
    td.InsertMap(Posi("Au(T+D)", 2, 0, "300.00"));  // the same code: the later row wins
    td.InsertMap(Posi("Ag(T+D)", 5, 7, "4000"));
    Load(td);
    DeferPosiInfo au;
    ASSERT_TRUE(rig.custData.GetDeferPosi(au, "Au(T+D)"));
    EXPECT_EQ(au.longSide.amt, 2);
    EXPECT_DOUBLE_EQ(au.unit, 1000.0);
    EXPECT_DOUBLE_EQ(au.longSide.float_profit, 3000.0);  // 1000 × (301.50 − 300) × 2
    EXPECT_EQ(au.last_price, 30150);
    DeferPosiInfo ag;
    ASSERT_TRUE(rig.custData.GetDeferPosi(ag, "Ag(T+D)"));
    EXPECT_EQ(ag.longSide.prev_amt, 0);  // 5 − 7 is not below 0
    EXPECT_DOUBLE_EQ(ag.unit, 1.0);
    EXPECT_DOUBLE_EQ(ag.longSide.float_profit, 0.0);      // no quotation: price 0
    EXPECT_EQ(rig.data.quotations.count("Ag(T+D)"), 1u);  // an empty one was made
    EXPECT_EQ(rig.custData.GetDeferCanUse("Au(T+D)", true), 2);
    EXPECT_EQ(rig.custData.GetDeferCanUse("none", true), 0);
}

TEST_F(CustDataStoreTest, DeferredQuotationsRevalueAndAnnounce) {
    HashtableMsg td;
    td.InsertMap(Posi("Au(T+D)", 2, 0, "300"));
    td.InsertMap(Posi("Ag(T+D)", 0, 0, "4000"));
    Load(td);
    // Drops the notices of the load, so that the later checks see only what the quotations cause.
    Posted();

    QuotationInfo q;
    q.instID = "Au(T+D)";
    q.lastSettle = 29900;  // last 0: valued at the settlement price
    rig.custData.OnDeferQuotation(q);
    auto got = probe.Of(kMsgDeferPosiValued);  // sent: arrives before OnDeferQuotation returns
    ASSERT_EQ(got.size(), 1u);
    // (299.00 − 300.00) × 1000 × 2 lots = −2000, printed with the six decimals of std::to_string.
    EXPECT_EQ(got[0].record, "Au(T+D) -2000.000000");
    // The sent notice is still in the log and stands before the posted one, which only arrives
    // once the queue is pumped.
    EXPECT_EQ(Posted(), (std::vector<ui::UINT>{kMsgDeferPosiValued, kMsgDeferPosiRevalued}));

    rig.custData.OnDeferQuotation(q);  // the same price: nothing
    QuotationInfo flat;
    flat.instID = "Ag(T+D)";
    flat.last = 400000;  // no lots on either side: revalued, not announced
    rig.custData.OnDeferQuotation(flat);
    EXPECT_TRUE(Posted().empty());
    DeferPosiInfo ag;
    rig.custData.GetDeferPosi(ag, "Ag(T+D)");
    // The new price shows that the position was revalued although no notice went out.
    EXPECT_EQ(ag.last_price, 400000);
}

// A floating profit is not added to the usable funds, but a loss is taken off: +50 leaves 1000,
// −50 gives 950.
TEST_F(CustDataStoreTest, UsableFundsCountOnlyALoss) {
    Req1020CustInfo req;
    req.qry_fund = "1";
    req.qry_defer = "1";
    Rsp1020CustInfo rsp;
    rsp.f_can_use_bal = "1000";
    rsp.htm_td_info.InsertMap(Posi("Au(T+D)", 1, 0, "300"));
    rig.data.quotations["Au(T+D)"].last = 30005;  // +50
    rig.custData.SetCustInfo(rsp, req);
    EXPECT_DOUBLE_EQ(rig.custData.GetUsableFunds(), 1000.0);
    EXPECT_EQ(rig.custData.GetFundTexts().floatProfit, "50.005000");
    rig.data.quotations["Au(T+D)"].last = 29995;  // −50
    // The new price was written straight into the table, which values nothing by itself. Loading
    // the reply again makes the store use 299.95: −0.05 × 1000 × 1 lot = −50.
    rig.custData.SetCustInfo(rsp, req);
    EXPECT_NEAR(rig.custData.GetUsableFunds(), 950.0, 1e-6);
    EXPECT_NEAR(rig.custData.GetFundSummary().floatProfit, -50.0, 1e-6);
}

}  // namespace
