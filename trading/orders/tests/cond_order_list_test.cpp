/*
 * Tests the conditional order list against an in-memory environment that supplies quotes and trade
 * states and records orders, notices and tips. Most tests add orders, set a quote, then ask
 * CheckTriggers which ids fire or call SendById and look at what the environment recorded. One
 * test runs the automatic sending thread against a manual send. The last one writes orders to text
 * and reads them back. Quote prices are integers in hundredths, while trigger and order prices are
 * decimals, so 1000 stands against 10.00.
 */
#include "trading/orders/cond_order_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace trading::orders {
namespace {

// Stands in for the trading session behind the list. The mutex guards quotes, states, sent and
// notices in the overrides, because the sending thread may call them while the test thread does
// too.
struct FakeEnv : CondOrderEnv {
    std::mutex mutex;
    std::map<std::string, QuotationInfo> quotes;
    std::map<std::string, std::string> states;
    std::vector<std::string> sent;  // instrument code price lots
    std::vector<std::pair<int, int>> notices;
    std::vector<std::string> tips;
    // Lengthens each send so that two competing senders can overlap; it is atomic because it is
    // read before the mutex is taken.
    std::atomic<int> sendDelayMs{0};
    int sendResult = 0;
    double tick = 0.01;

    std::optional<QuotationInfo> Quotation(const std::string& i) override {
        std::lock_guard<std::mutex> g(mutex);
        auto it = quotes.find(i);
        if (it == quotes.end()) return std::nullopt;
        return it->second;
    }
    std::string TradeState(const std::string& i) override {
        std::lock_guard<std::mutex> g(mutex);
        // An instrument without a state gets an empty string, which is how the tests express that
        // no trading phase applies yet.
        return states[i];
    }
    std::optional<ProdCodeInfo> FindProd(const std::string& i) override {
        ProdCodeInfo p;
        p.prod_code = i;
        p.tick = tick;
        return p;
    }
    std::string ExchCodeName(const std::string& code) override { return "名" + code; }
    int SendOrder(const std::string& i, const std::string& price, const std::string& lots,
                  const std::string& code, const std::string&) override {
        // The sleep happens outside the lock. Inside it, the fake would make competing senders
        // wait for each other and so hide the overlap the test wants.
        if (sendDelayMs) std::this_thread::sleep_for(std::chrono::milliseconds(sendDelayMs));
        std::lock_guard<std::mutex> g(mutex);
        sent.push_back(i + " " + code + " " + price + " " + lots);
        return sendResult;
    }
    void NotifyListWindows(int32_t id, int event) override {
        std::lock_guard<std::mutex> g(mutex);
        notices.emplace_back(id, event);
    }
    bool PreOrderTipOn() override { return true; }
    void AddTradeTip(const std::string&, const std::string& text) override { tips.push_back(text); }
    void Log(const std::string&) override {}

    // Sets limits of 100 and 100000, that is 1.00 and 1000.00, so normal test prices lie within
    // them. A bid or ask left at 0 falls below the low limit and counts as missing.
    void SetQuote(const std::string& i, int last, int bid = 0, int ask = 0) {
        std::lock_guard<std::mutex> g(mutex);
        QuotationInfo& q = quotes[i];
        q.instID = i;
        q.lowLimit = 100;
        q.highLimit = 100000;
        q.last = last;
        q.bid1 = bid;
        q.ask1 = ask;
    }
    size_t SentCount() {
        std::lock_guard<std::mutex> g(mutex);
        return sent.size();
    }
};

// Builds the order most tests start from. Its code, price and lots reappear in the expected sent
// text "Au(T+D) 4041 300.50 2", so changing them here breaks those assertions.
CondOrder PriceOrder(int compare, double trigger, int priceKind = kPriceLast) {
    CondOrder r;
    r.kind = kCondPrice;
    r.instrument = "Au(T+D)";
    r.exchCode = "4041";
    r.lots = 2;
    r.price = 300.5;
    r.compare = compare;
    r.triggerPrice = trigger;
    r.triggerPriceKind = priceKind;
    return r;
}

TEST(CondOrderList, ComparisonsFireAtTheRightPrices) {
    struct Case {
        int compare;
        double trigger;
        int last;
        bool fires;
    } cases[] = {
        {kCmpGreaterEqual, 10.00, 1000, true}, {kCmpGreaterEqual, 10.00, 1001, true},
        {kCmpGreaterEqual, 10.00, 999, false}, {kCmpGreater, 10.00, 1000, false},
        {kCmpGreater, 10.00, 1001, true},      {kCmpLess, 10.00, 1000, false},
        {kCmpLess, 10.00, 999, true},          {kCmpEqual, 10.004, 1000, true},
        {kCmpLessEqual, 10.00, 1000, true},    {kCmpLessEqual, 10.00, 1001, false},
    };
    for (const Case& c : cases) {
        // Each case gets its own environment and list, so no order from an earlier row can fire in
        // a later one.
        FakeEnv env;
        CondOrderList list(env);
        CondOrder r = PriceOrder(c.compare, c.trigger);
        list.Add(r);
        env.SetQuote("Au(T+D)", c.last);
        EXPECT_EQ(list.CheckTriggers().size(), c.fires ? 1u : 0u)
            << c.compare << " " << c.trigger << " " << c.last;
    }
}

// Checks CheckTriggers on a full list against a plain calculation that treats each order by
// itself. Two instruments, two price kinds, nine triggers and five comparisons give 180 orders.
// The ids must also come back in the order in which the orders were added.
TEST(CondOrderList, ManyOrdersFireAsEachComparedOnItsOwnInListOrder) {
    FakeEnv env;
    CondOrderList list(env);
    const int compares[] = {kCmpGreater, kCmpGreaterEqual, kCmpEqual, kCmpLessEqual, kCmpLess};
    struct Placed {
        int32_t id;
        int compare;
        double trigger;
        int priceKind;
        std::string instrument;
    };
    std::vector<Placed> placed;
    // Triggers around the quotes, on both sides of the tolerance, in no order.
    const double triggers[] = {10.02, 9.99, 10.00, 10.004, 10.006, 9.994, 9.996, 10.01, 9.98};
    for (const char* instrument : {"Au(T+D)", "Ag(T+D)"})
        for (int priceKind : {kPriceLast, kPriceBid1})
            for (double trigger : triggers)
                for (int compare : compares) {
                    CondOrder r = PriceOrder(compare, trigger, priceKind);
                    r.instrument = instrument;
                    const int32_t id = list.Add(r, false);
                    // The order of placed mirrors the order of the Add calls, which is what makes
                    // the comparison of the id lists a check of their order too.
                    placed.push_back({id, compare, trigger, priceKind, instrument});
                }
    env.SetQuote("Au(T+D)", 1000, 999, 1001);
    env.SetQuote("Ag(T+D)", 1001, 1000, 1002);
    // Works from the current quotes and the current content of placed, both captured by reference,
    // so the same lambda serves again after an order is removed or a quote changes.
    auto expected = [&] {
        std::vector<int32_t> ids;
        for (const Placed& p : placed) {
            const QuotationInfo q = *env.Quotation(p.instrument);
            const double quote = QuotePriceOfKind(q, p.priceKind) / 100.0;
            // The trigger goes first, so the relation tells how the quote stands to it. Against a
            // quote of 10.00, trigger 9.994 is 0.006 away and gives greater, while 9.996 is 0.004
            // away and gives equal.
            const int relation = CompareCondPrice(p.trigger, quote);
            const bool fires =
                (relation == kCmpLess && (p.compare == kCmpLess || p.compare == kCmpLessEqual)) ||
                (relation == kCmpEqual && (p.compare == kCmpGreaterEqual ||
                                           p.compare == kCmpLessEqual || p.compare == kCmpEqual)) ||
                (relation == kCmpGreater && (p.compare == kCmpGreater || p.compare == kCmpGreaterEqual));
            if (fires) ids.push_back(p.id);
        }
        return ids;
    };
    const std::vector<int32_t> fired = list.CheckTriggers();
    EXPECT_FALSE(fired.empty());
    EXPECT_EQ(fired, expected());
    // A sent order fires no more; the others still do.
    ASSERT_TRUE(list.SetState(fired.front(), kSent));
    // Drops the sent order from the expectation as well. The other orders fire again in the next
    // call, because CheckTriggers reports orders without marking them.
    std::erase_if(placed, [&](const Placed& p) { return p.id == fired.front(); });
    EXPECT_EQ(list.CheckTriggers(), expected());
    // Moves just one instrument, so the result has to combine new relations for Au(T+D) with
    // unchanged ones for Ag(T+D).
    env.SetQuote("Au(T+D)", 1002, 1001, 1003);
    EXPECT_EQ(list.CheckTriggers(), expected());
}

TEST(CondOrderList, LimitsManualAndAutomaticOrders) {
    FakeEnv env;
    CondOrderList list(env);
    // A missing bid of 0 would satisfy "at most 10.00" if it were compared as a price, which makes
    // this order a good probe for the limit check.
    CondOrder bid = PriceOrder(kCmpLessEqual, 10.0, kPriceBid1);
    list.Add(bid);
    // No bid: below the low limit, nothing fires.
    env.SetQuote("Au(T+D)", 900, 0, 1000);
    EXPECT_TRUE(list.CheckTriggers().empty());
    // A low limit of 0 fires nothing.
    env.quotes["Au(T+D)"].lowLimit = 0;
    // The bid of 9.00 now meets the condition, so the low limit of 0 is the only thing that holds
    // the order back.
    env.quotes["Au(T+D)"].bid1 = 900;
    EXPECT_TRUE(list.CheckTriggers().empty());
    list.Clear();
    // The quote set below is above this trigger of 0, so a price order would fire. The manual one
    // must stay out of every result that follows.
    CondOrder manual = PriceOrder(kCmpGreaterEqual, 0);
    manual.kind = kCondManual;
    list.Add(manual);
    CondOrder closing = PriceOrder(0, 0);
    closing.kind = kCondAuto;
    closing.exchCode = "4043";
    const int closeId = list.Add(closing);
    CondOrder middle = closing;
    middle.exchCode = "4047";
    const int middleId = list.Add(middle);
    env.SetQuote("Au(T+D)", 1000);
    // The automatic orders depend on the trade state, not on the price: with no state set neither
    // fires. State "3" then releases code 4043 and state "9" releases 4047.
    EXPECT_TRUE(list.CheckTriggers().empty());
    env.states["Au(T+D)"] = "3";
    EXPECT_EQ(list.CheckTriggers(), std::vector<int32_t>{closeId});
    env.states["Au(T+D)"] = "9";
    EXPECT_EQ(list.CheckTriggers(), std::vector<int32_t>{middleId});
    // The ids go on after a clear; the notice of the clear carries id 0.
    EXPECT_EQ(closeId, 2 + 0 * middleId);
    // The clear has to be the first notice recorded, so the Add before it must not have sent one.
    EXPECT_EQ(env.notices.front(), std::make_pair(0, int(kEventCleared)));
}

TEST(CondOrderList, SendsOnceAndMarksTheState) {
    FakeEnv env;
    CondOrderList list(env);
    CondOrder r = PriceOrder(kCmpGreaterEqual, 10.0);
    const int id = list.Add(r);
    EXPECT_EQ(env.tips.size(), 1u);
    // The tip is searched for this passage, so other text may stand around it. The price and the
    // trigger both appear with two decimals.
    EXPECT_NE(env.tips[0].find("预埋单类型：条件单（本地）\r\n合约代码：Au(T+D)\r\n交易类型：名4041\r\n"
                               "价格：300.50\r\n手数：2\r\n触发条件：当最新价大于或等于10.00时发出"),
              std::string::npos);
    EXPECT_TRUE(list.HasUnsent());
    EXPECT_EQ(list.SendById(id), 0);
    EXPECT_EQ(env.sent, std::vector<std::string>{"Au(T+D) 4041 300.50 2"});
    CondOrder got;
    ASSERT_TRUE(list.GetById(id, got));
    EXPECT_EQ(got.state, kSent);
    EXPECT_FALSE(list.HasUnsent());
    // A sent record is never sent again.
    EXPECT_EQ(list.SendById(id), kSendNoRecord);
    // An id that was never given out yields the same result as a record already sent, so a caller
    // cannot tell the two apart by the return value.
    EXPECT_EQ(list.SendById(99), kSendNoRecord);
    EXPECT_TRUE(list.RemoveSent());
    EXPECT_EQ(list.GetCount(), 0);
}

// Lets the thread and a manual call compete for one triggered order and demands exactly one send.
// Repeating the round with shifted timing raises the chance of hitting the critical moment.
TEST(CondOrderList, ManualSendAndAutoSendThreadNeverSendTwice) {
    for (int round = 0; round < 20; ++round) {
        FakeEnv env;
        env.sendDelayMs = 5;
        CondOrderList list(env);
        CondOrder r = PriceOrder(kCmpGreaterEqual, 10.0);
        const int id = list.Add(r);
        env.SetQuote("Au(T+D)", 1000);
        CAutoSendThread thread;
        // The thread works on the list through a pointer, so it must be stopped before the list
        // and the environment go out of scope.
        thread.SetList(&list);
        thread.Start();
        // The manual send moves between 48 and 52 ms after the start, in steps of 1 ms, to meet
        // the thread at slightly different points of its work.
        std::this_thread::sleep_for(std::chrono::milliseconds(48 + round % 5));
        list.SendById(id);  // the customer's manual send at the same moment
        // Leaves time for a second send to show up before the count is taken; stopping at once
        // could hide it.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        thread.Stop();
        EXPECT_EQ(env.SentCount(), 1u) << "round " << round;
    }
}

TEST(CondOrderList, StopOrdersTakeTheMarketPriceAndRemoveTheirPartner) {
    FakeEnv env;
    CondOrderList list(env);
    CondOrder loss;
    loss.kind = kCondStopLoss;
    loss.instrument = "Au(T+D)";
    loss.exchCode = "4043";
    loss.lots = 1;
    auto lp = std::make_unique<LossParam>();
    lp->priceSource = kPriceBid1;
    lp->adjustTicks = -2;
    lp->isLong = true;
    // The shared match number ties the stop loss to the take profit below. Sending one must remove
    // the other, as both close the same position.
    lp->matchNo = "M1";
    loss.params = std::move(lp);
    CondOrder profit;
    profit.kind = kCondTakeProfit;
    profit.instrument = "Au(T+D)";
    profit.exchCode = "4043";
    profit.lots = 1;
    auto pp = std::make_unique<PLParam>();
    pp->matchNo = "M1";
    profit.params = std::move(pp);
    const int lossId = list.Add(loss);
    const int profitId = list.Add(profit);
    // Copies own their parameters.
    CondOrder copy;
    ASSERT_TRUE(list.GetById(lossId, copy));
    ASSERT_NE(copy.Loss(), nullptr);
    EXPECT_EQ(copy.Loss()->matchNo, "M1");
    // No market price: nothing is sent, the record waits.
    EXPECT_EQ(list.SendById(lossId), kSendNoPrice);
    EXPECT_TRUE(env.sent.empty());
    env.SetQuote("Au(T+D)", 30100, 30000, 30200);
    EXPECT_EQ(list.SendById(lossId), 0);
    // The price comes from the bid of 30000, that is 300.00, less two ticks of 0.01, which gives
    // 299.98.
    EXPECT_EQ(env.sent, std::vector<std::string>{"Au(T+D) 4043 299.98 1"});
    EXPECT_FALSE(list.GetById(profitId, copy));
    EXPECT_EQ(env.notices.back(), std::make_pair(profitId, int(kEventRemoved)));
}

TEST(CondOrderList, TrailingStopsFollowFavourableMovesOnly) {
    FakeEnv env;
    CondOrderList list(env);
    CondOrder loss;
    loss.kind = kCondStopLoss;
    loss.instrument = "Au(T+D)";
    loss.exchCode = "4043";
    loss.compare = kCmpLessEqual;
    loss.triggerPrice = 295.0;
    auto lp = std::make_unique<LossParam>();
    lp->isLong = true;
    // The three stop prices are in hundredths, so the trailing stop of 29500 matches the trigger
    // of 295.0 above.
    lp->referencePrice = 30000;
    lp->fixedStopPrice = 29400;
    lp->trailingStopPrice = 29500;
    loss.params = std::move(lp);
    const int id = list.Add(loss);
    list.UpdateTrailingStops("Au(T+D)", 29900);  // against the position
    CondOrder got;
    list.GetById(id, got);
    EXPECT_DOUBLE_EQ(got.triggerPrice, 295.0);
    // The price rises 200 above the reference of 30000. Reference and trailing stop both move up
    // by 200, which keeps their distance of 500, and the trigger follows to 297.00.
    list.UpdateTrailingStops("Au(T+D)", 30200);
    list.GetById(id, got);
    EXPECT_EQ(got.Loss()->referencePrice, 30200u);
    EXPECT_EQ(got.Loss()->trailingStopPrice, 29700u);
    EXPECT_DOUBLE_EQ(got.triggerPrice, 297.0);
    EXPECT_EQ(env.notices.back(), std::make_pair(id, int(kEventTrigger)));
    list.UpdateTrailingStops("Ag(T+D)", 90000);  // another instrument
    list.GetById(id, got);
    EXPECT_DOUBLE_EQ(got.triggerPrice, 297.0);
}

}  // namespace
}  // namespace trading::orders

namespace trading::orders {
namespace {

// Sends four orders through the text form and expects two back, in their original order. The sent
// order and the one with a separator in its name are left out when the text is written.
TEST(KeptCondOrders, UnsentRecordsReadBackWithTheirParameters) {
    CondOrder price = PriceOrder(kCmpLessEqual, 299.5, kPriceBid1);
    price.time = "10:11:12";
    CondOrder loss;
    loss.kind = kCondStopLoss;
    loss.instrument = "Ag(T+D)";
    loss.exchCode = "4044";
    loss.lots = 3;
    loss.triggerPrice = 5000;
    auto lp = std::make_unique<LossParam>();
    lp->priceSource = kPriceAsk1;
    lp->adjustTicks = 2;
    lp->matchNo = "M77";
    lp->referencePrice = 500000;
    lp->trailingStopPrice = 510000;
    loss.params = std::move(lp);
    CondOrder sent = PriceOrder(kCmpGreater, 1);
    sent.state = kSent;
    CondOrder broken = PriceOrder(kCmpGreater, 1);
    broken.instrument = "A｜B";  // would break the text: not kept
    const std::string text = FormatCondOrders({price, loss, sent, broken});
    const std::vector<CondOrder> back = ParseCondOrders(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].instrument, "Au(T+D)");
    EXPECT_EQ(back[0].compare, kCmpLessEqual);
    EXPECT_EQ(back[0].triggerPriceKind, kPriceBid1);
    EXPECT_DOUBLE_EQ(back[0].triggerPrice, 299.5);
    EXPECT_DOUBLE_EQ(back[0].price, 300.5);
    EXPECT_EQ(back[0].time, "10:11:12");
    // A price order has no parameters and must come back without them, while the stop loss regains
    // its LossParam object with its values.
    EXPECT_EQ(back[0].params, nullptr);
    ASSERT_NE(back[1].Loss(), nullptr);
    EXPECT_EQ(back[1].Loss()->matchNo, "M77");
    EXPECT_EQ(back[1].Loss()->trailingStopPrice, 510000u);
    EXPECT_EQ(back[1].Loss()->adjustTicks, 2);
    EXPECT_EQ(back[1].lots, 3);
    // Malformed texts give what they hold whole.
    EXPECT_TRUE(ParseCondOrders("nonsenseˇ｜").empty());
    // The incomplete record at the end is dropped without harming the two whole ones before it.
    EXPECT_EQ(ParseCondOrders(text + "1|2ˇ").size(), 2u);
}

}  // namespace
}  // namespace trading::orders
