// Code-to-text lookups, reference records, pending orders, and the price and position services
// of the order panel.
#include "trading/code_lookup.h"

#include <gtest/gtest.h>

#include "session_doubles.h"
#include "testing/gbk_print.h"

namespace {

using namespace session_doubles;
using namespace trading;

// Most of these lookups hand the argument back when nothing matches, which lets a caller show the
// raw code instead of an empty field.
TEST(CodeLookupTest, ForwardAndReverseLookupsAndTheirFallbacks) {
    CReferenceData refs;
    EXPECT_GBK_EQ(GetExchCodeName(refs, "4061"), "撤单");  // fixed, even with empty lists
    EXPECT_EQ(GetExchCodeByName(refs, "撤单"), "4061");
    refs.AddCodeEntry(0, {"exch_code", "4041", "开多"});
    // A duplicate code with another name, there to show that a later entry does not displace the
    // earlier one.
    refs.AddCodeEntry(0, {"exch_code", "4041", "second"});
    refs.AddCodeEntry(13, {"cert_type", "s", "身份证"});
    refs.AddCodeEntry(15, {"b_inst_stat", "1", "交易"});
    EXPECT_GBK_EQ(GetExchCodeName(refs, "4041"), "开多");  // the first entry wins
    EXPECT_EQ(GetExchCodeName(refs, "4099"), "4099");
    EXPECT_EQ(GetExchCodeByName(refs, "开多"), "4041");
    EXPECT_EQ(GetExchCodeByName(refs, "未知"), "未知");
    EXPECT_EQ(GetCertTypeByName(refs, "身份证"), "s");
    EXPECT_GBK_EQ(GetCertTypeName(refs, "s"), "身份证");
    // No entry was added for offset flags, so the code itself comes back.
    EXPECT_EQ(GetOffsetFlagName(refs, "0"), "0");
    EXPECT_GBK_EQ(GetInstStatName(refs, "1"), "交易");
    EXPECT_EQ(GetInstStatName(refs, "9"), "");  // the one lookup without the argument back

    ProdCodeInfo p;
    p.prod_code = "Au99.99";
    p.prod_name = "黄金";
    refs.AddProdCode(p);
    EXPECT_GBK_EQ(GetProdName(refs, "Au99.99"), "黄金");
    EXPECT_EQ(GetProdName(refs, "Pt99.95"), "Pt99.95");
    ProdCodeInfo out;
    // A marker value: it shows below that a failed GetProdInfo does not write to its output.
    out.prod_name = "untouched";
    EXPECT_FALSE(GetProdInfo(refs, out, "Pt99.95"));
    EXPECT_EQ(out.prod_name, "untouched");
    EXPECT_TRUE(FindProdInfo(refs, "Au99.99", out));
    EXPECT_EQ(GetVarietyName(refs, "V1"), "V1");
}

TEST(CodeLookupTest, PendingOpeningOrders) {
    CSessionData data;
    EXPECT_FALSE(HasPendingOpenOrder(data));
    auto add = [&](const char* key, const char* offset, const char* bs, const char* status) {
        DeferOrderInfo o;
        o.offSetFlag = offset;
        o.buyOrSell = bs;
        o.status = status;
        data.orders.deferOrders[key] = o;
    };
    // Three opening orders whose states c, d and 2 do not count as pending, on both the buy and
    // the sell side.
    add("1", "0", "b", "c");
    add("2", "0", "s", "d");
    add("3", "0", "b", "2");
    add("4", "1", "s", "o");  // a closing order does not count
    EXPECT_FALSE(HasPendingOpenOrder(data));
    add("5", "0", "s", "");  // any other state, the empty one too
    EXPECT_TRUE(HasPendingOpenOrder(data));
    data.SetListedOrders({"L1", "L2"});
    EXPECT_TRUE(IsListedOrder(data, "L2"));
    EXPECT_FALSE(IsListedOrder(data, "L3"));
}

TEST(CodeLookupTest, OrderPanelPricesAndPositions) {
    CSessionData data;
    CQuotePriceHelper prices;
    // The text is preset so that the failing calls can be seen to leave it alone.
    std::string text = "kept";
    EXPECT_EQ(prices.FormatPrice(text, "Au(T+D)", 2), -1);  // no store yet
    prices.SetQuoteMap(&data);
    // The store is bound now but holds no quote for this instrument, which gives the same -1.
    EXPECT_EQ(prices.FormatPrice(text, "Au(T+D)", 2), -1);
    EXPECT_EQ(text, "kept");
    // Quotes hold prices as whole hundredths: 38525 stands for 385.25.
    data.quotations["Au(T+D)"].lastSettle = 38525;
    // A copy, so the ask1 set in the map further down does not reach q.
    const QuotationInfo q = *prices.FindQuote("Au(T+D)");
    // With no ask and no last price, the order price falls back to the last settlement.
    EXPECT_DOUBLE_EQ(prices.GetOrderPrice(q, true), 385.25);  // ask1 and last are 0
    // 1 differs from -1 in that the text is written, here as a zero price.
    EXPECT_EQ(prices.FormatPrice(text, "Au(T+D)", 0), 1);
    EXPECT_EQ(text, "0.00");
    data.quotations["Au(T+D)"].ask1 = 38600;
    // The last argument selects the price: 1 picks up the new ask1 of 38600 and returns 0, the
    // result for a usable price.
    EXPECT_EQ(prices.FormatPrice(text, "Au(T+D)", 1), 0);
    EXPECT_EQ(text, "386.00");

    CPositionLookup positions;
    EXPECT_FALSE(positions.GetCloseSide("F", "4043"));  // not bound
    positions.Bind(&data);
    // The two sides get different amounts so that the number alone tells which one was returned.
    data.forwardPositions["F"].longSide.can_use = 4;
    data.forwardPositions["F"].shortSide.can_use = 2;
    // 4043 and 4041 lead to the long side and 4044 to the short side, while 4042 has no side to
    // close here.
    EXPECT_EQ(positions.GetCloseSide("F", "4043")->can_use, 4);
    EXPECT_EQ(positions.GetCloseSide("F", "4041")->can_use, 4);
    EXPECT_EQ(positions.GetCloseSide("F", "4044")->can_use, 2);
    EXPECT_FALSE(positions.GetCloseSide("F", "4042"));
    // An empty instrument and one without a position both give no result, and the lookup does not
    // fail on either.
    EXPECT_FALSE(positions.GetPositionSide("", true));
    EXPECT_FALSE(positions.GetPositionSide("G", true));
    EXPECT_FALSE(positions.GetStorage("Au99.99"));  // nothing fills the spot storage
}

}  // namespace
