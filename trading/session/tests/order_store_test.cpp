// Order, cancel and deal pushes: the merge rule, the once-only cancels and deals, the market
// steps (refreshes, forward funds and position tally, stop-loss, deal notices) and the notices.
#include <gtest/gtest.h>

#include "session_doubles.h"
#include "trading/code_lookup.h"
#include "trading/trade_messages.h"

namespace {

using namespace session_doubles;
using namespace trading;
using Params = std::vector<std::pair<std::string, std::string>>;

// Registers one probe under every window kind and reduces each message to a short text, so tests
// can compare what a window received with what the stores kept.
class OrderPushTest : public UiTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(probe.Make());
        for (int kind = 0; kind <= wndkind::kLast; ++kind) {
            rig.windows.RegisterWnd(kind, probe.m_hWnd);
        }
        probe.capture = [](ui::UINT m, ui::WPARAM w, ui::LPARAM l) -> std::string {
            // The second message parameter may carry a pointer to the change mask. When it is zero
            // the mask reads as -1, which keeps "no mask sent" apart from a mask of 0.
            const int mask = l ? *ui::UnpackPtr<const int>(l) : -1;
            switch (m) {
                case kMsgSpotOrder: {
                    // The record is read while the message is being handled and kept as text, so
                    // the tests don't depend on how long the pointer stays valid.
                    auto* o = ui::UnpackPtr<const SpotOrderInfo>(w);
                    return o->localOrderNo + "|" + o->status + "|" +
                           std::to_string(o->remainAmount);
                }
                case kMsgForwardOrder:
                case kMsgSpotForwardCancel:
                case kMsgForwardMatch:
                    return "mask " + std::to_string(mask);
                case kMsgDeliveryAppOrder:
                case kMsgMiddleAppOrder: {
                    // Both kinds of application use the same record type. The order number is part
                    // of the text, because it shows whether the window got the raw report or the
                    // merged record.
                    auto* o = ui::UnpackPtr<const AppOrderInfo>(w);
                    return o->localOrderID + "|" + o->status + "|" + o->orderNo;
                }
                default:
                    return {};
            }
        };
    }

    // An instrument with a fare row of mode "3" (rate × lots) for the forward margin.
    void AddForwardInstrument(const std::string& code) {
        ProdCodeInfo p;
        p.prod_code = code;
        p.market_id = "01";
        p.measure_unit = 1000;
        rig.refs.AddProdCode(p);
        FareLists lists;
        ArrayListMsg row;
        // The fields of a fare row go by position: the instrument is at index 0, the mode at 4 and
        // the rate at 6. The empty texts hold the places between them and can't be left out.
        for (const char* f : {code.c_str(), "", "105", "", "3", "", "10"}) row.AddValue(f);
        // The row goes into the branch list alone; the other fare lists stay empty.
        lists.branch.AddValue(row);
        rig.data.SetFareLists(lists);
    }

    PushRig rig;
    Probe probe;
};

TEST_F(OrderPushTest, OrderReportsMergeIntoTheKeptOrder) {
    // The order the cases below start from: three lots left, a sell, and a message longer than
    // three bytes.
    rig.Push("onRecvRtnSpotOrder", {{"localOrderNo", "L1"},
                                    {"orderNo", "E1"},
                                    {"remainAmount", "3"},
                                    {"status", "o"},
                                    {"applyTime", "10:00:00"},
                                    {"RspMsg", "first message"},
                                    {"buyOrSell", "s"}});
    struct Case {
        const char* name;
        Params push;
        std::string status, orderNo, applyTime, rspMsg;
        int remain;
    } cases[] = {
        {"an older report (more lots left) changes state and number only",
         {{"status", "p"},
          {"orderNo", "E2"},
          {"remainAmount", "5"},
          {"applyTime", "09:00:00"},
          {"RspMsg", "older one"}},
         "p",
         "E2",
         "10:00:00",
         "first message",
         3},
        {"an empty order number keeps the kept one; 3 bytes keep the message",
         {{"status", "c"}, {"remainAmount", "2"}, {"applyTime", "10:01:00"}, {"RspMsg", "abc"}},
         "c",
         "E2",
         "10:01:00",
         "first message",
         2},
        {"a message of 4 bytes replaces the kept one",
         {{"status", "c"}, {"remainAmount", "2"}, {"applyTime", "10:02:00"}, {"RspMsg", "abcd"}},
         "c",
         "E2",
         "10:02:00",
         "abcd",
         2},
    };
    // The cases build on each other, because L1 is not reset between them. "E2" from the first
    // case is what the second must keep, so they can't be reordered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Params p = c.push;
        // The key is added to a copy, since the table holds just the fields that differ.
        p.emplace_back("localOrderNo", "L1");
        // The first push came as Rtn and these come as Rsp; both merge into the same kept order.
        rig.Push("onRecvRspSpotOrder", p);
        const SpotOrderInfo kept = rig.data.orders.spotOrders.at("L1");
        EXPECT_EQ(kept.status, c.status);
        EXPECT_EQ(kept.orderNo, c.orderNo);
        EXPECT_EQ(kept.applyTime, c.applyTime);
        EXPECT_EQ(kept.RspMsg, c.rspMsg);
        // The lots left tell how old a report is. 5 against the kept 3 is older, so 3 and the kept
        // time stay; 2 against 3 is newer and replaces both. The last case reports 2 again: an
        // equal count is not older, and its time is taken over.
        EXPECT_EQ(kept.remainAmount, c.remain);
        EXPECT_EQ(kept.buyOrSell, "s");  // not in the report: kept
    }
    // Windows get the decoded report, not the kept order; each report asks for storage (sell).
    const auto got = probe.Of(kMsgSpotOrder);
    // One message for the first push and one for each of the three cases.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1].record, "L1|p|5");
    // The three later reports carry no side of their own, yet they ask for the same refresh as the
    // sell that opened the order.
    EXPECT_EQ(rig.refresh.calls,
              (std::vector<std::string>{"SpotOrder2", "SpotOrder2", "SpotOrder2", "SpotOrder2"}));
}

TEST_F(OrderPushTest, DeferredOrderAsksForTheRefreshOfItsOpenCloseCode) {
    const std::pair<const char*, const char*> cases[] = {{"0", "DeferOrder2"},
                                                         {"1", "DeferOrder3"},
                                                         {"2", "DeferOrder6"},
                                                         {"3", "DeferOrder4"},
                                                         {"9", "DeferOrder0"}};
    // The flag serves as the local order number too, so each push creates a new order and no merge
    // gets in the way. The refresh numbers don't follow the flags in order: "2" asks for 6 and "3"
    // for 4, and the unknown "9" falls back to 0.
    for (auto [flag, expected] : cases) {
        rig.refresh.calls.clear();
        rig.Push("ReqDeferOrder", {{"localOrderNo", flag}, {"offSetFlag", flag}});
        EXPECT_EQ(rig.refresh.calls, (std::vector<std::string>{expected})) << flag;
    }
    EXPECT_EQ(probe.Count(kMsgDeferOrder), 5u);
}

TEST_F(OrderPushTest, ForwardOrderFundsAreBookedOnceWhenTheInstrumentIsKnown) {
    const Params order = {{"localOrderNo", "F1"}, {"instID", "Au(T+N1)"}, {"amount", "2"},
                          {"price", "300"},       {"buyOrSell", "b"},     {"status", "o"}};
    rig.Push("onRecvRtnForwardOrder", order);  // instrument unknown: not booked
    // The order is kept although its funds could not be booked. The flag stays 0, which is what
    // lets the next report try again.
    EXPECT_EQ(rig.data.orders.forwardOrders.at("F1").fundsFrozen, 0);
    EXPECT_DOUBLE_EQ(rig.data.localFrozen, 0.0);

    AddForwardInstrument("Au(T+N1)");
    rig.Push("onRecvRtnForwardOrder", order);  // tried again with the next report
    EXPECT_EQ(rig.data.orders.forwardOrders.at("F1").fundsFrozen, 1);
    EXPECT_DOUBLE_EQ(rig.data.localFrozen, 20.0);  // rate 10 × 2 lots
    // Available funds fall by the same 20 that were frozen, starting from 0. The price of 300
    // plays no part in this fare mode.
    EXPECT_DOUBLE_EQ(rig.data.localAvailable, -20.0);

    Params done = order;
    // Replaces the last pair, so the status has to stay at the end of the list above.
    done.back() = {"status", "c"};
    rig.Push("onRecvRspForwardOrder", done);
    EXPECT_DOUBLE_EQ(rig.data.localFrozen, 20.0);  // once only
    // Bit 0 is set in all three reports, even in the first, for which nothing was booked.
    for (const Got& g : probe.Of(kMsgForwardOrder)) EXPECT_EQ(g.record, "mask 1");

    // Its cancel gives the rest back and marks bit 0.
    rig.Push("onRecvRtnForwardOrderCancel",
             {{"localOrderNo", "F1"}, {"instID", "Au(T+N1)"}, {"remainAmount", "2"}});
    // The cancel names 2 lots left, and 2 × 10 gives back the whole 20. An order that was partly
    // filled would get back less.
    EXPECT_DOUBLE_EQ(rig.data.localFrozen, 0.0);
    // The cancel push carries no status; its handling sets "d" on the kept order.
    EXPECT_EQ(rig.data.orders.forwardOrders.at("F1").status, "d");
    EXPECT_EQ(probe.Of(kMsgSpotForwardCancel).back().record, "mask 1");
}

TEST_F(OrderPushTest, ApplicationsAndTheirEmptyKeys) {
    rig.Push("onRecvRtnDeferDeliveryAppOrder", {{"status", "o"}, {"orderNo", "D1"}});
    EXPECT_EQ(rig.data.orders.deliveryAppOrders.count(""), 1u);  // kept under the empty key
    rig.Push("ReqMiddleAppOrder", {{"status", "o"}});            // dropped
    // Unlike delivery applications, a middle application without a local number is neither kept
    // nor sent to a window.
    EXPECT_TRUE(rig.data.orders.middleAppOrders.empty());
    EXPECT_EQ(probe.Count(kMsgMiddleAppOrder), 0u);

    // The window gets the kept record after the merge.
    rig.Push("ReqMiddleAppOrder", {{"localOrderID", "M1"}, {"status", "o"}, {"orderNo", "X"}});
    // This report carries no order number, so the "X" seen below can just come from the kept
    // record.
    rig.Push("onRecvRtnMiddleAppOrder", {{"localOrderID", "M1"}, {"status", "c"}});
    EXPECT_EQ(probe.Of(kMsgMiddleAppOrder).back().record, "M1|c|X");
    // One refresh for the delivery application and two for M1; the dropped push adds none.
    EXPECT_EQ(rig.refresh.calls,
              (std::vector<std::string>{"Application", "Application", "Application"}));
}

TEST_F(OrderPushTest, CancelsAreActedOnOnce) {
    rig.Push("onRecvRtnSpotOrder", {{"localOrderNo", "S1"}, {"status", "o"}, {"buyOrSell", "b"}});
    // Drops the refresh of the order itself, so that the cancel's own request stands alone.
    rig.refresh.calls.clear();
    rig.Push("onRecvRtnSpotOrderCancel", {{"localOrderNo", "S1"}, {"remainAmount", "1"}});
    EXPECT_EQ(rig.data.orders.spotOrders.at("S1").status, "d");
    // The cancel push has no side, and the 1 matches the kept order's side, a buy.
    EXPECT_EQ(rig.refresh.calls, (std::vector<std::string>{"SpotCancel1"}));
    // The answer to a cancel and its broadcast name the same order. Whichever comes second is
    // taken as a repeat and sends no further message.
    rig.Push("onRecvRspSpotOrderCancel", {{"localOrderNo", "S1"}});
    EXPECT_EQ(probe.Count(kMsgSpotForwardCancel), 1u);

    // Spot and forward cancels share their store: the forward one is taken as seen.
    rig.Push("onRecvRtnForwardOrderCancel", {{"localOrderNo", "S1"}});
    EXPECT_EQ(probe.Count(kMsgSpotForwardCancel), 1u);

    // Other markets: an empty key ends the handling; "localOrderID" stands in for the number.
    rig.Push("onRecvRtnDeferOrderCancel", {{"orderNo", "E9"}});
    // "orderNo" alone is not used as the key of a cancel, so nothing is stored and no window is
    // told.
    EXPECT_TRUE(rig.data.orders.otherCancels.empty());
    EXPECT_EQ(probe.Count(kMsgDeferCancel), 0u);
    rig.Push("onRecvRtnDeferDeliveryAppOrderCancel", {{"localOrderID", "A7"}});
    EXPECT_EQ(rig.data.orders.otherCancels.count("A7"), 1u);
    EXPECT_EQ(probe.Count(kMsgDeliveryAppCancel), 1u);
    // An unknown order still refreshes for applications, not for deferred orders.
    rig.refresh.calls.clear();
    rig.Push("onRecvRspMiddleAppOrderCancel", {{"localOrderNo", "M404"}});
    rig.Push("onRecvRspDeferOrderCancel", {{"localOrderNo", "T404"}});
    EXPECT_EQ(rig.refresh.calls, (std::vector<std::string>{"Application"}));
    // The one message is for T404: a deferred cancel of an unknown order still reaches the window.
    // The earlier one for E9 had no key and added nothing.
    EXPECT_EQ(probe.Count(kMsgDeferCancel), 1u);
}

TEST_F(OrderPushTest, DealsAreActedOnOnceAndKeysDoNotCollide) {
    rig.Push("onRecvRtnSpotMatch", {{"matchNo", "M1"}});  // no order number: dropped
    rig.Push("onRecvRtnSpotMatch", {{"matchNo", "12"}, {"orderNo", "3"}});
    // Same deal number and same order number: taken as a repeat, with no second entry, message or
    // refresh.
    rig.Push("onRecvRtnSpotMatch", {{"matchNo", "12"}, {"orderNo", "3"}});
    // "1" + "23" would read as the same deal without a separator.
    rig.Push("onRecvRtnSpotMatch", {{"matchNo", "1"}, {"orderNo", "23"}});
    // The two entries are deal 12 of order 3 and deal 1 of order 23. Joined without a separator,
    // both keys would read "123" and the second deal would be lost.
    EXPECT_EQ(rig.data.orders.spotMatches.size(), 2u);
    EXPECT_EQ(probe.Count(kMsgSpotMatch), 2u);
    EXPECT_EQ(rig.refresh.calls, (std::vector<std::string>{"SpotMatch", "SpotMatch"}));

    // A new trading day empties the stores: the same deal counts again; the tally stays.
    rig.Push("onRecvRtnForwardMatch",
             {{"matchNo", "F"}, {"orderNo", "1"}, {"instID", "X"}, {"volume", "1"}});
    rig.Push("onSysInit", {{"old_exch_date", "20240102"}});
    EXPECT_TRUE(rig.data.orders.spotMatches.empty());
    // The tally outlives the deals it was counted from, so it can't be rebuilt from the deal store
    // after a new trading day.
    EXPECT_EQ(rig.data.forwardPositions.count("X"), 1u);
    rig.Push("onRecvRtnSpotMatch", {{"matchNo", "12"}, {"orderNo", "3"}});
    EXPECT_EQ(probe.Count(kMsgSpotMatch), 3u);
}

TEST_F(OrderPushTest, ForwardDealsTallyThePosition) {
    rig.Push("onRecvRtnForwardMatch", {{"matchNo", "1"},
                                       {"orderNo", "O"},
                                       {"instID", "Au(T+N2)"},
                                       {"buyOrSell", "b"},
                                       {"volume", "3"},
                                       {"price", "10.5"}});
    // This is a copy, so it must be read again after later deals.
    DeferPosiInfo p = rig.data.forwardPositions.at("Au(T+N2)");
    EXPECT_EQ(p.longSide.day_open, 3);
    EXPECT_EQ(p.longSide.can_use, 3);
    EXPECT_EQ(p.longSide.amt, 3);
    // The fill carries the deal's price of 10.5 and its 3 lots, and the text in front stays empty
    // because the push has none.
    EXPECT_EQ(p.longSide.fills, (std::vector<PosiFill>{{"", 0.0, 10.5, 3, 3}}));
    rig.Push("onRecvRtnForwardMatch", {{"matchNo", "2"},
                                       {"orderNo", "O"},
                                       {"instID", "Au(T+N2)"},
                                       {"buyOrSell", "b"},
                                       {"volume", "2"},
                                       {"price", "11"}});
    rig.Push("onRecvRtnForwardMatch", {{"matchNo", "3"},
                                       {"orderNo", "O"},
                                       {"instID", "Au(T+N2)"},
                                       {"buyOrSell", "s"},
                                       {"volume", "1"},
                                       {"price", "12"}});
    p = rig.data.forwardPositions.at("Au(T+N2)");
    // The two buys add up, 3 + 2, while each keeps a fill of its own at its own price.
    EXPECT_EQ(p.longSide.amt, 5);
    EXPECT_EQ(p.longSide.fills.size(), 2u);
    // The sell opens the short side; it is not taken off the long side, which stays at 5.
    EXPECT_EQ(p.shortSide.amt, 1);
    const auto got = probe.Of(kMsgForwardMatch);
    ASSERT_EQ(got.size(), 3u);
    // Bits 0, 2 and 3 are 1 + 4 + 8. A sell leaves bit 3 out, so the third deal gives 1 + 4 = 5.
    EXPECT_EQ(got[0].record, "mask 13");  // bits 0, 2 and 3 for a buy
    EXPECT_EQ(got[2].record, "mask 5");
}

TEST_F(OrderPushTest, DeferredDealsCodeTheirExchangeAndReachTheStopLossForOpenings) {
    struct Case {
        const char* offset;
        const char* bs;
        const char* code;
        bool reachesStopPL;
    } cases[] = {{"0", "b", "4041", true},
                 {"0", "s", "4042", true},
                 {"1", "s", "4043", false},
                 {"1", "b", "4044", false}};
    int n = 0;
    // A deal leaves a notice just for a listed order, and the loop reads each code from its
    // notice, so "L" must be listed first.
    rig.data.SetListedOrders({"L"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        rig.stopPL.opened.clear();
        // A new deal number for each case keeps the deal from being taken as a repeat.
        rig.Push("onRecvRtnDeferMatch", {{"matchNo", std::to_string(++n)},
                                         {"orderNo", "O"},
                                         {"localOrderNo", "L"},
                                         {"offsetFlag", c.offset},
                                         {"buyOrSell", c.bs},
                                         {"volume", "1"}});
        TradeTipInfo tip;
        // Each deal adds one notice, so deal n sits at index n - 1. A result of 0 rules out that
        // Get handed out the last notice for an index outside.
        ASSERT_EQ(rig.tips.Get(tip, n - 1), 0);
        EXPECT_EQ(tip.exchCode, c.code);
        // The exchange code is set on the stored deal as well as on the notice. It follows from
        // the offset flag and the side: "0" with "b" gives 4041, and "1" with "b" gives 4044.
        EXPECT_EQ(rig.data.orders.deferMatches.at(MatchKey(std::to_string(n), "O")).exchCode,
                  c.code);
        if (c.reachesStopPL) {
            ASSERT_EQ(rig.stopPL.opened.size(), 1u);
            // The second member of the pair tells the side: true for the opening buy, 4041, and
            // false for the opening sell, 4042.
            EXPECT_EQ(rig.stopPL.opened[0].second, std::string(c.code) == "4041");
        } else {
            // Closing deals, with offset "1", don't reach the stop-loss at all.
            EXPECT_TRUE(rig.stopPL.opened.empty());
        }
    }
}

TEST_F(OrderPushTest, DealNoticesNeedTheOptionAndAListedOrder) {
    // Listed before any deal arrives. The delivery pushes in the table spell the key
    // "LocalOrderNo" and the forward push "localOrderNo"; both must lead to this entry.
    rig.data.SetListedOrders({"L1"});
    struct Case {
        const char* push;
        Params params;
        const char* code;
    } deals[] = {
        {"onRecvRtnForwardMatch", {{"localOrderNo", "L1"}, {"buyOrSell", "s"}}, "4022"},
        {"onRecvRtnDeferDeliveryAppMatch",
         {{"LocalOrderNo", "L1"}, {"middleFlag", "0"}, {"buyOrSell", "b"}},
         "4045"},
        {"onRecvRtnDeferDeliveryAppMatch",
         {{"LocalOrderNo", "L1"}, {"middleFlag", "0"}, {"buyOrSell", "s"}},
         "4046"},
        {"onRecvRtnDeferDeliveryAppMatch",
         {{"LocalOrderNo", "L1"}, {"middleFlag", "1"}, {"buyOrSell", "b"}},
         "4047"},
        {"onRecvRtnDeferDeliveryAppMatch",
         {{"LocalOrderNo", "L1"}, {"middleFlag", "1"}, {"buyOrSell", "s"}},
         "4048"},
    };
    int n = 0;
    for (const auto& d : deals) {
        Params p = d.params;
        // Adds what all the deals have in common, and a new deal number so that none is taken as a
        // repeat.
        p.insert(p.end(), {{"matchNo", std::to_string(++n)},
                           {"orderNo", "E1"},
                           {"instID", "Au99.99"},
                           {"volume", "2"},
                           {"price", "301.456"}});
        rig.Push(d.push, p);
        TradeTipInfo tip;
        // Stops at the first missing notice, because all later indexes would be shifted by one.
        ASSERT_EQ(rig.tips.Get(tip, n - 1), 0) << d.code;
        // For delivery deals the middle flag picks the pair and the side picks the code within it:
        // flag "0" gives 4045 for a buy and 4046 for a sell, flag "1" gives 4047 and 4048.
        EXPECT_EQ(tip.exchCode, d.code);
        EXPECT_EQ(tip.kind, kTipOrderMatched);
        EXPECT_EQ(tip.lots, "2");
        EXPECT_EQ(tip.orderNo, "E1");
    }
    TradeTipInfo first;
    rig.tips.Get(first, 0);
    // 301.456 is rounded to two decimals, not cut, which would give 301.45.
    EXPECT_EQ(first.price, "301.46");
    TradeTipInfo delivery;
    rig.tips.Get(delivery, 1);
    EXPECT_EQ(delivery.price, "0.00");  // delivery deals carry no price

    // Not listed, or the option off: no notice.
    rig.Push("onRecvRtnForwardMatch", {{"matchNo", "x"}, {"orderNo", "E"}, {"localOrderNo", "L9"}});
    // Switched off after the push for the unlisted order. The next push names the listed L1, so
    // the option alone can hold its notice back.
    rig.settings.on[NoticeOption::OrderMatch] = false;
    rig.Push("onRecvRtnForwardMatch", {{"matchNo", "y"}, {"orderNo", "E"}, {"localOrderNo", "L1"}});
    // The count stays at the five notices of the table above.
    EXPECT_EQ(rig.tips.Count(), n);
}

// An order is open when its status allows it and lots are left. "A" and "D" sit in the first and
// last store filled here, so the search has to pass the other stores to find "D"; a number found
// in none is not open.
TEST(OrderStoreTest, IsOrderOpenLooksThroughTheMarketsInOrder) {
    OrderStores s;
    s.spotOrders["A"].status = "o";
    s.spotOrders["A"].remainAmount = 1;
    s.forwardOrders["B"].status = "c";
    s.forwardOrders["B"].remainAmount = 1;
    s.deferOrders["C"].status = "2";
    s.deferOrders["C"].remainAmount = 0;
    s.middleAppOrders["D"].status = "p";
    s.middleAppOrders["D"].remainAmount = 4;
    EXPECT_TRUE(s.IsOrderOpen("A"));
    // A lot is left here, so it is the status "c" that makes the order count as closed.
    EXPECT_FALSE(s.IsOrderOpen("B"));
    EXPECT_FALSE(s.IsOrderOpen("C"));  // no lots left
    EXPECT_TRUE(s.IsOrderOpen("D"));
    EXPECT_FALSE(s.IsOrderOpen("Z"));
    // The true flags set bits 0, 2 and 3: 1 + 4 + 8 = 13.
    EXPECT_EQ(ChangeFlags(0, true, false, true, true, false), 13);
    // With 1 as the first argument, the first flag no longer sets bit 0, though it is true; the
    // last flag alone gives bit 4, which is 16.
    EXPECT_EQ(ChangeFlags(1, true, false, false, false, true), 16);
}

}  // namespace
