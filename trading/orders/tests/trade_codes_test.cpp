/*
 * Pins down the rules of order entry that need no window or connection: trade codes and their
 * texts, input checks, the largest number of lots, margin relief, the confirmation text and the
 * cells of a server order row. The functions take plain values and return results, so the tests
 * call them directly. Where one input object is reused, later cases build on the fields set by
 * earlier ones, and their order matters.
 */
#include <gtest/gtest.h>

#include "trading/orders/confirm_dialog.h"
#include "trading/orders/order_assembly.h"
#include "trading/orders/trade_codes.h"

namespace trading::orders {
namespace {

TEST(TradeCodes, BuildersAndClassifiers) {
    EXPECT_EQ(SpotExchCode("b"), "4011");
    // A side other than b is taken as a sell.
    EXPECT_EQ(SpotExchCode("x"), "4012");
    EXPECT_EQ(ForwardExchCode("s"), "4022");
    // Closing with a buy closes a short position.
    EXPECT_EQ(OrderExchCode("02", DeferMode::kDefer, "1", "b"), "4044");
    EXPECT_EQ(OrderExchCode("02", DeferMode::kDefer, "1", "s"), "4043");
    EXPECT_EQ(OrderExchCode("02", DeferMode::kDefer, "0", "b"), "4041");
    EXPECT_EQ(OrderExchCode("02", DeferMode::kDelivery, "0", "s"), "4046");
    EXPECT_EQ(OrderExchCode("02", DeferMode::kMiddle, "0", "b"), "4047");
    // The spot market looks at the side alone: the mode and the closing flag, which matter for
    // market 02, change nothing here.
    EXPECT_EQ(OrderExchCode("00", DeferMode::kMiddle, "1", "s"), "4012");
    // An unknown market gives an empty code instead of falling back to another market's.
    EXPECT_EQ(OrderExchCode("07", DeferMode::kDefer, "0", "b"), "");
    // The first argument picks the kind of application, 0 for delivery and 1 for the middle one;
    // the side then picks the code within it.
    EXPECT_EQ(DeliveryAppExchCode("0", "b"), "4045");
    EXPECT_EQ(DeliveryAppExchCode("1", "s"), "4048");
    EXPECT_EQ(GetMarketIdIndex("01"), 1);
    EXPECT_EQ(GetMarketIdIndex("03"), 3);
    EXPECT_TRUE(IsDeliveryExchCode("4047"));
    EXPECT_FALSE(IsDeliveryExchCode("4044"));
    EXPECT_TRUE(IsDeferInstName("Au(T+N2)"));
    EXPECT_FALSE(IsDeferInstName("Au99.99"));
    // State o depends on the number passed with it, unfinished at 3 and finished at 0, while state
    // 3 is finished even with 5.
    EXPECT_FALSE(IsOrderFinished("o", 3));
    EXPECT_TRUE(IsOrderFinished("o", 0));
    EXPECT_TRUE(IsOrderFinished("3", 5));
    // The failed state wins over the order number. With state o, the two numbers below differ in
    // their fifth digit alone, and that decides between a forced close and a normal order.
    EXPECT_EQ(GetOrderKindText("123481", "2"), "失败报单");
    EXPECT_EQ(GetOrderKindText("123481", "o"), "强平报单");
    EXPECT_EQ(GetOrderKindText("123411", "o"), "正常报单");
    EXPECT_DOUBLE_EQ(UnitQuantity("Ag(T+D)", 1000), 1);
    EXPECT_DOUBLE_EQ(UnitQuantity("Au(T+D)", 1000), 1000);
}

TEST(TradeCodes, ConditionTexts) {
    // A difference of 0.004 counts as equal and one of 0.01 doesn't, so noise in a double below
    // the price step can't fire a condition.
    EXPECT_EQ(CompareCondPrice(10.00, 10.004), kCmpEqual);
    EXPECT_EQ(CompareCondPrice(10.00, 10.01), kCmpGreater);
    EXPECT_EQ(CompareCondPrice(10.01, 10.00), kCmpLess);
    EXPECT_EQ(GetCondOrderKindName(1, false), "止损单(本地)");
    EXPECT_EQ(GetCondOrderKindName(4, true, true), "自动预埋单（服务器）");
    // An unknown kind leaves just the place suffix, and an unknown send state reads as not sent.
    EXPECT_EQ(GetCondOrderKindName(9, false), "(本地)");
    EXPECT_EQ(GetCondOrderSendStateName(2), "发送失败");
    EXPECT_EQ(GetCondOrderSendStateName(7), "未发送");
    EXPECT_EQ(GetCondTriggerText(0, kPriceLast, kCmpGreaterEqual, 10), "当最新价大于或等于10.00时发出");
    EXPECT_EQ(GetCondTriggerText(3, 0, 0, 0), "手动");
}

TEST(OrderAssembly, InputChecksAndInstructions) {
    EXPECT_EQ(CheckOrderInput(false, "1", "300", true), "请选择合约代码！");
    for (const char* bad : {"", "0", "abc"})
        EXPECT_EQ(CheckOrderInput(true, bad, "300", true), "委托手数不能为空或者0！") << bad;
    // 1.5 is a number above 0, so it passes the first lots check and gets a message of its own.
    EXPECT_EQ(CheckOrderInput(true, "1.5", "300", true), "委托手数不是整数！");
    EXPECT_EQ(CheckOrderInput(true, "12", "300.5", true), "");
    // A limit order needs a positive number as its price; the lots are checked first.
    const std::pair<const char*, const char*> prices[] = {
        {"", "委托价格不能为空！"},         {"abc", "委托价格不是有效的数字！"},
        {"1.2.3", "委托价格不是有效的数字！"}, {"0", "委托价格必须大于0！"},
        {"0.00", "委托价格必须大于0！"},     {"-5", "委托价格必须大于0！"}};
    for (const auto& [price, message] : prices)
        EXPECT_EQ(CheckOrderInput(true, "1", price, true), message) << price;
    EXPECT_EQ(CheckOrderInput(true, "0", "", true), "委托手数不能为空或者0！");
    EXPECT_EQ(CheckOrderInput(true, "1", "", false), "");
    EXPECT_TRUE(OrderNeedsPrice("4041", "0"));
    EXPECT_TRUE(OrderNeedsPrice("4011", "2"));
    EXPECT_FALSE(OrderNeedsPrice("4041", "4"));  // a market instruction
    EXPECT_FALSE(OrderNeedsPrice("4045", "0"));  // a delivery application
    EXPECT_EQ(OfferedInstructions("02", DeferMode::kDelivery).size(), 1u);
    EXPECT_EQ(OfferedInstructions("02", DeferMode::kDefer).size(), 6u);
    EXPECT_EQ(OfferedInstructions("00", DeferMode::kMiddle).size(), 6u);
    // The button drops the leading 延期 from the code's name; a name without it is shown whole.
    EXPECT_EQ(SubmitCaption("4041", "延期开多"), "开多");
    EXPECT_EQ(SubmitCaption("4045", "交收买入"), "交收买入");
}

TEST(OrderAssembly, MaximumLots) {
    MaxLotsInput in;
    in.instrument = "Au(T+D)";
    in.marketId = "02";
    in.funds = 100000;
    in.margin = 30000;
    in.fee = 10;
    in.measureUnit = 1000;
    in.canUseLong = 7;
    in.canUseShort = 5;
    in.exchCode = "4041";
    // 100000 / 30000 is 3.33, cut to 3; a fraction of a lot can't be ordered.
    EXPECT_EQ(CalcMaxLots(in), 3);
    // Closing depends on the position alone.
    in.exchCode = "4043";
    // Funds stay at 0 from here on, so the positive results that follow must come from the
    // position or the storage.
    in.funds = 0;
    EXPECT_EQ(CalcMaxLots(in), 7);
    in.exchCode = "4046";
    in.storageOfVariety = 3500;
    // Delivery sells from the variety's storage: 3500 / 1000 is 3.5, cut to 3.
    EXPECT_EQ(CalcMaxLots(in), 3);
    in.exchCode = "4099";
    // -1 means that no maximum can be worked out, unlike 0, which is a real answer of no lots.
    EXPECT_EQ(CalcMaxLots(in), -1);
    // No margin: nothing can be opened.
    in.exchCode = "4042";
    in.margin = 0;
    EXPECT_EQ(CalcMaxLots(in), 0);
    // Spot sell from storage; a unit that cuts to 0 gives no result instead of dividing.
    in.marketId = "00";
    in.exchCode = "4012";
    in.storageOfInstrument = 2500;
    // 2500 / 1000 is 2.5, cut to 2, this time from the storage of the instrument itself.
    EXPECT_EQ(CalcMaxLots(in), 2);
    in.measureUnit = 0.5;
    EXPECT_EQ(CalcMaxLots(in), -1);
    in.marketId = "02";
    in.exchCode = "4048";
    in.hasVariety = true;
    in.measureUnit = 0.4;  // rounds to 0
    EXPECT_EQ(CalcMaxLots(in), -1);
}

TEST(OrderAssembly, OppositeMarginRelief) {
    FrozenInfo f;
    f.b_long_froz = 100;
    f.b_short_froz = 300;
    f.m_long_froz = 50;
    f.m_short_froz = 80;
    // Both groups lean the same way, with short above long, so the differences add up: (300 - 100)
    // + (80 - 50) = 230. Either flag being false gives no relief.
    EXPECT_DOUBLE_EQ(OppositeMarginRelief(true, true, f), 230);
    EXPECT_DOUBLE_EQ(OppositeMarginRelief(true, false, f), 0);
    EXPECT_DOUBLE_EQ(OppositeMarginRelief(false, true, f), 0);
    f.m_long_froz = 90;  // mixed: the larger of the two differences
    // The second group now leans to long by 90 - 80 = 10, against 200 to short; opposite leanings
    // aren't added, and 200 is the larger.
    EXPECT_DOUBLE_EQ(OppositeMarginRelief(true, true, f), 200);
    EXPECT_EQ(LotsFromFunds(1000, 300, 0, 0), 3);
    // The last argument adds to the funds and the third takes from them: (1000 + 200) / 300 is 4,
    // and (1000 + 200 - 400) / 300 is 2.67, cut to 2.
    EXPECT_EQ(LotsFromFunds(1000, 300, 0, 200), 4);
    EXPECT_EQ(LotsFromFunds(1000, 300, 400, 200), 2);
}

TEST(ConfirmText, CancelsFirstAndApplicationsWithoutPrice) {
    // Stands in for the lookup of code names; the prefix shows where the text uses the name.
    auto name = [](const std::string& code) { return "名" + code; };
    ConfirmText t = BuildConfirmText(ConfirmKind::kCancel, {"1", "2", "3"}, {}, name);
    EXPECT_EQ(t.lines, 3);
    EXPECT_EQ(t.text, "撤单: 单号1\r\n撤单: 单号2\r\n撤单: 单号3\r\n");
    t = BuildConfirmText(ConfirmKind::kOrder, {"9"},
                         {{"Au(T+D)", "4045", "300.00", "2"}, {"Au(T+D)", "4041", "300.00", "2"}},
                         name);
    // Cancels come before orders, and 4045 is shown without its price although one was passed,
    // because an application has none. The line count is 1 cancel + 2 orders.
    EXPECT_EQ(t.text,
              "撤单: 单号9\r\n下单: Au(T+D) 名4045 2手\r\n下单: Au(T+D) 名4041 2手 价格: 300.00\r\n");
    EXPECT_EQ(t.lines, 3);
    t = BuildConfirmText(ConfirmKind::kOverflow, {}, {{"Au", "4043", "1", "2"}}, name);
    // The overflow question is one fixed line and lists none of the orders passed in.
    EXPECT_EQ(t.text, "平仓/卖出库存超过当前可用量！继续报单？");
    EXPECT_EQ(t.lines, 1);
    EXPECT_EQ(BuildConfirmText(ConfirmKind::kOrder, {}, {}, name).lines, 0);
}

}  // namespace
}  // namespace trading::orders

#include "trading/orders/server_pre_order_list.h"

namespace trading::orders {
namespace {

TEST(ServerOrderRow, CellsFromTheServersColumns) {
    // 28 columns end at index 27, so the numbers at 28 and 29 are missing and must be read as
    // blank, not past the end.
    std::vector<std::string> row(28);
    row[0] = "P7";
    row[3] = "1";
    row[4] = "M9";
    row[6] = "Au(T+D)";
    row[8] = "2";
    row[9] = "2";
    row[10] = "1";
    row[11] = "2";
    row[12] = "300.00";
    row[13] = "-30";
    row[14] = "-3";
    row[15] = "0";
    row[26] = "2";
    ServerOrderCells c = ServerOrderRow(row, 0.01, "延期平多");
    EXPECT_EQ(c.type, "止损单(服务器)");
    EXPECT_EQ(c.state, "未触发");
    // The trigger is worked out from the row: 300.00 + (-30 × 0.01) = 299.70.
    EXPECT_EQ(c.condition, "当最新价小于或等于299.70时发出");
    EXPECT_EQ(c.price, "最新价-3T");
    EXPECT_EQ(c.sendStatus, "已发送");
    EXPECT_EQ(c.seqNo, "");  // a row of 28 columns has none
    // With 9 here the order price is the fixed one from column 7, shown as received, in place of a
    // market price with a tick offset.
    row[9] = "9";
    row[7] = "301.5";
    row.resize(30);
    row[28] = "S1";
    row[29] = "E1";
    row[15] = "7";
    c = ServerOrderRow(row, 0.0, "");
    EXPECT_EQ(c.price, "301.5");
    EXPECT_EQ(c.condition, "当最新价小于或等于300.00时发出");  // no product: no ticks
    EXPECT_EQ(c.state, "");
    EXPECT_EQ(c.orderNo, "E1");
}

}  // namespace
}  // namespace trading::orders
