// The record rule: every request field travels under its key in field order, empty or zero
// included; a reply decodes the keys it has and leaves the rest.
#include "trading/trans_records.h"

#include <gtest/gtest.h>

namespace {

using namespace trading;

// The key list is compared as a whole, so moving a field in the record, and not just adding or
// removing one, fails this test.
TEST(TransRecordsTest, RequestsSendEveryKeyInFieldOrder) {
    Req1020CustInfo req;
    req.oper_flag = 1;
    req.qry_fund = "1";
    CPairPacket body;
    EncodeRequest(req, body);
    EXPECT_EQ(body.GetKeys(),
              (std::vector<std::string>{"oper_flag", "acct_no", "qry_cust_info", "qry_fund",
                                        "qry_storage", "qry_forward", "qry_defer", "qry_surplus",
                                        "is_check_stat", "qry_large"}));
    std::string v;
    body.GetParameterVal("acct_no", v);
    EXPECT_EQ(v, "");
    body.GetParameterVal("oper_flag", v);
    EXPECT_EQ(v, "1");

    Req4074ServerPreOrder pre;  // numbers the caller did not set go as 0
    CPairPacket preBody;
    EncodeRequest(pre, preBody);
    // Starting from -1 shows that the 0 was really read from the body.
    int n = -1;
    EXPECT_EQ(preBody.GetParameterVal("entr_adjust_step", n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(preBody.ParameterCount(), 18u);
}

// Here oper_flag is a string, while Req1020CustInfo and Req4074ServerPreOrder hold it as a number;
// both kinds arrive as the text "1".
TEST(TransRecordsTest, OrderRequestSendsItsOperationAsText) {
    Req4001Order order;
    order.oper_flag = "1";
    order.entr_price = 385.25;
    order.entr_amount = 2;
    CPairPacket body;
    EncodeRequest(order, body);
    EXPECT_EQ(body.ParameterCount(), 27u);
    EXPECT_EQ(body.GetKeys().front(), "oper_flag");
    std::string text;
    body.GetParameterVal("oper_flag", text);
    EXPECT_EQ(text, "1");
    double price = 0;
    body.GetParameterVal("entr_price", price);
    EXPECT_DOUBLE_EQ(price, 385.25);
}

TEST(TransRecordsTest, RepliesReadTheKeysTheyHaveAndIgnoreTheRest) {
    CPairPacket body;
    body.AddParameter("rsp_msg", "ok");
    body.AddParameter("oper_flag", 1);
    // One key ends in forz and the next in froz. The record has to match each spelling as it
    // travels, so making them uniform would lose a value.
    body.AddParameter("td_day_deli_long_forz", "7");
    body.AddParameter("td_day_cov_short_froz", "8");
    body.AddParameter("unknown_key", "x");
    HashtableMsg table;
    table.InsertMap({{"td_prod_code", "Au(T+D)"}});
    // A table travels as text inside one parameter and is parsed back into rows when the reply is
    // decoded.
    body.AddParameter("htm_td_info", table.ToString());
    Rsp1020CustInfo rsp;
    // These two values are set beforehand to show what decoding leaves alone: the body has no key
    // for either.
    rsp.rsp_code = "00000000";
    rsp.c_cust_abbr = "kept";
    DecodeResponse(rsp, body);
    EXPECT_EQ(rsp.rsp_msg, "ok");
    EXPECT_EQ(rsp.rsp_code, "00000000");  // never read from the body
    EXPECT_EQ(rsp.oper_flag, 1);
    EXPECT_EQ(rsp.td_day_deli_long_forz, "7");
    EXPECT_EQ(rsp.td_day_cov_short_froz, "8");
    EXPECT_EQ(rsp.c_cust_abbr, "kept");
    ASSERT_EQ(rsp.htm_td_info.size(), 1u);
    EXPECT_EQ(rsp.htm_td_info.GetString(0, "td_prod_code"), "Au(T+D)");

    Rsp4001Order order;  // no oper_flag in the order reply
    CPairPacket orderBody;
    orderBody.AddParameter("local_order_no", "L99");
    DecodeResponse(order, orderBody);
    EXPECT_EQ(order.local_order_no, "L99");
}

// Counts the fields by type: VisitFields calls the visitor once per field and overload resolution
// picks the counter. A field added to or removed from the reply changes one of the three totals.
TEST(TransRecordsTest, CustomerReplyHasTheHeadSeventySevenTextsAndFourTables) {
    struct Counter {
        int texts = 0, tables = 0, others = 0;
        void operator()(const char*, const std::string&) { ++texts; }
        void operator()(const char*, const HashtableMsg&) { ++tables; }
        void operator()(const char*, int) { ++others; }
    } count;
    // A const record is visited, so the visitor has to accept its fields by value or const
    // reference, as the overloads above do.
    const Rsp1020CustInfo rsp;
    Rsp1020CustInfo::VisitFields(rsp, count);
    EXPECT_EQ(count.texts, 1 + 77);  // rsp_msg and the 77 texts
    EXPECT_EQ(count.tables, 4);
    EXPECT_EQ(count.others, 1);  // oper_flag
}

}  // namespace
