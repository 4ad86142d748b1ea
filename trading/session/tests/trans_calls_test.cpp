// Typed calls over a scripted request path: the order request by order code, market orders,
// order serials, the statement-confirmation refusal, notices and sounds, the boxes, the
// customer-data query and the header serial.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>

#include "session_doubles.h"
#include "testing/gbk_print.h"
#include "trading/risk_tips.h"
#include "trading/session_context.h"
#include "trading/trade_messages.h"
#include "trading/utility.h"

namespace {

using namespace session_doubles;
using namespace trading;

// Puts real CTranCalls on top of recording doubles, so a test scripts replies in sender and then
// looks at requests, boxes, notices and window messages. The declaration order matters: custData
// holds references to refs, data and windows, and calls gets pointers to the members above it.
class TranCallsTest : public UiTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(main.Make());
        // Turns each message into text as it arrives: the sound name is unpacked from the pointer
        // in w, the notice number is printed, and other messages give an empty record.
        main.capture = [](ui::UINT m, ui::WPARAM w, ui::LPARAM) -> std::string {
            if (m == kMsgPlaySound) return ui::UnpackPtr<const char>(w);
            if (m == kMsgTradeTip) return std::to_string(w);
            return {};
        };
        windows.SetMainWnd(main.m_hWnd);
    }
    // Posted messages reach the probe only when the queue is pumped, so this pumps first and then
    // returns the records of one message in order of arrival.
    std::vector<std::string> Posted(ui::UINT m) {
        ui::test::PumpUntilIdle(200);
        std::vector<std::string> out;
        for (const Got& g : main.Of(m)) out.push_back(g.record);
        return out;
    }

    FakeSender sender;
    RecordingPrompts prompts;
    FakeSettings settings;
    CTradeTipQueue tips;
    CWindowRegistry windows;
    CSessionData data;
    CReferenceData refs;
    CCustDataStore custData{refs, data, windows};
    CTranCalls calls{TranContext{&sender, &prompts, &settings, &tips, &windows, &custData, &refs,
                                 nullptr, &data}};
    Probe main;
};

// The order code alone decides market, side and flags. For example, 4043 gives market "02", side
// "s", offset "1" and cover type "1", while 4045 leaves the offset empty and sets the delivery
// flag to "1". The unlisted code 4099 is still sent, with market "02" and the other four fields
// empty.
TEST_F(TranCallsTest, OrderRequestFieldsFollowTheOrderCode) {
    struct Case {
        const char* code;
        const char* market;
        const char* bs;
        const char* offset;
        const char* deli;
        const char* cov;
    } cases[] = {
        {"4011", "00", "b", "", "", ""},   {"4012", "00", "s", "", "", ""},
        {"4021", "01", "b", "0", "", ""},  {"4022", "01", "s", "0", "", ""},
        {"4041", "02", "b", "0", "", ""},  {"4042", "02", "s", "0", "", ""},
        {"4043", "02", "s", "1", "", "1"}, {"4044", "02", "b", "1", "", "1"},
        {"4045", "02", "b", "", "1", ""},  {"4046", "02", "s", "", "1", ""},
        {"4047", "02", "b", "", "2", ""},  {"4048", "02", "s", "", "2", ""},
        {"4099", "02", "", "", "", ""},
    };
    // One below 0xff, so that the first two orders cross from two hexadecimal digits to three:
    // "ff", then "100", without padding.
    calls.Messages().SetOrderNoBase(0xfe);
    size_t i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Rsp4001Order rsp;
        EXPECT_EQ(calls.Messages().Handle4001(rsp, "Au(T+D)", 300.5, 2, c.code, "0", false), 0);
        // One call must send exactly one request, which also keeps i in step with the sender's
        // list.
        ASSERT_EQ(sender.sent.size(), i + 1);
        EXPECT_EQ(sender.sent[i].code, c.code);
        EXPECT_EQ(sender.Param(i, "b_market_id"), c.market);
        EXPECT_EQ(sender.Param(i, "bs"), c.bs);
        EXPECT_EQ(sender.Param(i, "offset_flag"), c.offset);
        EXPECT_EQ(sender.Param(i, "deli_flag"), c.deli);
        EXPECT_EQ(sender.Param(i, "cov_type"), c.cov);
        // Bourse, account and customer are not arguments of Handle4001; the handler adds them
        // itself.
        EXPECT_EQ(sender.Param(i, "bourse_id"), "B0001");
        EXPECT_EQ(sender.Param(i, "acct_no"), "1001000001");
        EXPECT_EQ(sender.Param(i, "cust_id"), "1001000001");
        EXPECT_EQ(sender.Param(i, "oper_flag"), "1");
        EXPECT_EQ(sender.Param(i, "entr_amount"), "2");
        ++i;
    }
    // Each order takes the next serial, in lower-case hexadecimal.
    EXPECT_EQ(sender.Param(0, "client_serial_no"), "ff");
    EXPECT_EQ(sender.Param(1, "client_serial_no"), "100");
    // Two lots give 2000, so the weight is the lot count times 1000 for this contract.
    EXPECT_EQ(std::stod(sender.Param(0, "entr_weight")), 2000.0);
}

// Order types "3", "4" and "5" replace the caller's 385.25 by zero, while type "0" sends it
// unchanged. The text is parsed before comparing, so its number format does not matter.
TEST_F(TranCallsTest, MarketOrdersAreSentWithoutAPrice) {
    for (const char* type : {"3", "4", "5"}) {
        Rsp4001Order rsp;
        calls.Messages().Handle4001(rsp, "Au99.99", 385.25, 1, "4011", type, false);
        EXPECT_EQ(std::stod(sender.Param(sender.sent.size() - 1, "entr_price")), 0.0) << type;
    }
    Rsp4001Order rsp;
    calls.Messages().Handle4001(rsp, "Au99.99", 385.25, 1, "4011", "0", false);
    EXPECT_EQ(std::stod(sender.Param(sender.sent.size() - 1, "entr_price")), 385.25);
}

// The refusal code HJ4034 comes back as 4034, apart from the 1 of other refusals, so that the
// caller can react to it. No notice is queued and no sound is played, although a failure sound is
// configured.
TEST_F(TranCallsTest, UnconfirmedStatementRefusalIsPassedOnQuietly) {
    settings.sounds[NoticeOption::AskFail] = "fail.wav";
    // A scripted reply is the send result, then the response code and the body parameters, stored
    // under the order code. Codes without a script succeed.
    sender.replies["4041"] = {0, "HJ4034", {{"rsp_msg", "请先确认结算单"}}};
    EXPECT_EQ(calls.SendOrder("Au(T+D)", "300", "1", "4041", "0", true), 4034);
    EXPECT_EQ(calls.SendOrderWithBox("Au(T+D)", 300, 1, "4041", "0"), 4034);
    EXPECT_EQ(tips.Count(), 0);
    EXPECT_TRUE(Posted(kMsgPlaySound).empty());
    ASSERT_EQ(prompts.shown.size(), 1u);  // only the box of the call with a box
    EXPECT_TRUE(prompts.shown[0].second);
}

// Walks through the three results of SendOrder: 0 when accepted, 1 when the server refuses and -1
// when nothing was sent. The scripts use different order codes so that they do not affect one
// another.
TEST_F(TranCallsTest, OrderNoticesAndSoundsFollowTheOptions) {
    settings.sounds[NoticeOption::AskSus] = "s";
    settings.sounds[NoticeOption::AskFail] = "fail.wav";
    EXPECT_EQ(calls.SendOrder("Au(T+D)", "300.00", "2", "4041", "0", true), 0);
    TradeTipInfo tip;
    ASSERT_EQ(tips.Get(tip, 0), 0);
    EXPECT_EQ(tip.kind, kTipOrderSent);
    EXPECT_EQ(tip.price, "300.00");
    EXPECT_EQ(tip.lots, "2");
    EXPECT_EQ(tip.exchCode, "4041");

    sender.replies["4042"] = {0, "HJ1001", {{"rsp_msg", "资金不足"}}};
    EXPECT_EQ(calls.SendOrder("Au(T+D)", "300", "1", "4042", "0", false), 1);
    ASSERT_EQ(prompts.shown.size(), 1u);  // notice switch off: a plain box instead
    EXPECT_GBK_EQ(prompts.shown[0].first, "资金不足");
    EXPECT_FALSE(prompts.shown[0].second);

    // Not sent, failure notices off: nothing is shown, the failure sound still plays.
    settings.on[NoticeOption::AskFail] = false;
    sender.replies["4043"] = {-1};
    EXPECT_EQ(calls.SendOrder("Au(T+D)", "300", "1", "4043", "0", true), -1);
    EXPECT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(tips.Count(), 1);
    // One sound per order, in sending order: the success, the refusal, then the failed send.
    EXPECT_EQ(Posted(kMsgPlaySound), (std::vector<std::string>{"s", "fail.wav", "fail.wav"}));
    // Only the accepted order posted a notice; the number matches its index in the tips queue.
    EXPECT_EQ(Posted(kMsgTradeTip), (std::vector<std::string>{"0"}));
}

TEST_F(TranCallsTest, CancelShowsARefusalAndQueuesItsNotice) {
    // An empty rsp_msg is replaced by a general communication error text, so the box is not blank.
    sender.replies["4061"] = {0, "HJ2002", {{"rsp_msg", ""}}};
    EXPECT_EQ(calls.SendCancel("E100"), 1);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_GBK_EQ(prompts.shown[0].first, "网络通讯异常!");
    EXPECT_TRUE(prompts.shown[0].second);
    TradeTipInfo tip;
    ASSERT_EQ(tips.Get(tip, 0), 0);
    EXPECT_EQ(tip.kind, kTipCancelFailed);
    EXPECT_EQ(tip.orderNo, "E100");

    sender.replies["4061"] = {-100};
    EXPECT_EQ(calls.SendCancel("E101"), -1);
    // Get leaves a notice in the queue, so the second cancel is found at index 1.
    tips.Get(tip, 1);
    EXPECT_GBK_EQ(tip.message, "连接服务器失败！");
    EXPECT_GBK_EQ(prompts.shown.back().first, "连接服务器失败！");
}

TEST_F(TranCallsTest, CheckedSendsAndTheServerPreOrderFlag) {
    // The value 2 comes last because nothing in the test clears the changed flag between passes;
    // once set, it would spoil the check for 1 and 4.
    for (int operFlag : {1, 4, 2}) {
        Req4074ServerPreOrder req;
        req.oper_flag = operFlag;
        RspAlmResult rsp;
        EXPECT_TRUE(calls.SendServerPreOrder(rsp, req));
        EXPECT_EQ(data.serverPreOrderChanged.load(), operFlag == 2) << operFlag;
        // The account is written into the caller's own request object, which is passed by
        // reference.
        EXPECT_EQ(req.acct_no, "1001000001");
    }
    sender.replies["1001"] = {0, "HJ9999", {}};
    Rsp1001CodeTable table;
    EXPECT_FALSE(calls.QueryCodeTable(table));
    EXPECT_EQ(prompts.shown.back(), std::make_pair(std::string(), false));  // empty text shown
    sender.replies["1002"] = {-2};
    Rsp1002ProdCode prods;
    EXPECT_FALSE(calls.QueryProdCode(prods));
    EXPECT_GBK_EQ(prompts.shown.back().first, "连接服务器失败！");
}

TEST_F(TranCallsTest, CustomerDataQueryStoresOnlyASuccessfulReply) {
    sender.replies["1020"] = {0, "00000000", {{"f_can_use_bal", "1234.50"}}};
    Req1020CustInfo req;
    req.qry_fund = "1";
    Rsp1020CustInfo rsp;
    EXPECT_EQ(calls.QueryCustInfo(rsp, req, true), 0);
    EXPECT_TRUE(sender.sent.back().useDefaultPoint);
    // The caller set only qry_fund, yet these two switches are sent as "1".
    EXPECT_EQ(sender.Param(0, "is_check_stat"), "1");
    EXPECT_EQ(sender.Param(0, "qry_large"), "1");
    EXPECT_EQ(custData.GetCustInfo().f_can_use_bal, "1234.50");

    // The refused reply carries a balance as well, so the unchanged 1234.50 below proves that the
    // response code decides about storing, not the lack of data.
    sender.replies["1020"] = {0, "HJ0001", {{"f_can_use_bal", "1"}}};
    Rsp1020CustInfo refused;
    EXPECT_EQ(calls.QueryCustInfo(refused, req, false), -1);
    EXPECT_EQ(custData.GetCustInfo().f_can_use_bal, "1234.50");
    EXPECT_TRUE(prompts.shown.empty());
}

// A result of -100 overwrites the reply's code and message with a connection error. A result of -2
// touches neither, which the marker "before" makes visible.
TEST_F(TranCallsTest, ConnectionFailureMarksTheReplyAndNoPointLeavesItAlone) {
    sender.replies["9030"] = {-100};
    Rsp9030Para para;
    EXPECT_EQ(calls.Messages().Handle9030(para, "MaxEntrAmount"), -1);
    EXPECT_EQ(para.rsp_code, "CON00001");
    EXPECT_GBK_EQ(para.rsp_msg, "连接服务器失败");
    sender.replies["3099"] = {-2};
    Rsp3099RiskDegree degree;
    degree.rsp_code = "before";
    EXPECT_EQ(calls.Messages().Handle3099(degree, false), -1);
    EXPECT_EQ(degree.rsp_code, "before");
    EXPECT_EQ(prompts.shown.size(), 1u);  // only the 9030 handler shows
}

TEST_F(TranCallsTest, BankTransferSendsTheDigestOrTheCardPassword) {
    Rsp3021BankTransfer rsp;
    calls.Messages().Handle3021(rsp, 1, "123456", "", 100.0, true, false);
    // Sent is the middle half of the 32-digit MD5 text, characters 8 to 23; the card password in
    // the second call goes as typed.
    EXPECT_EQ(sender.Param(0, "fund_pwd"), MD5::ToMD5("123456").substr(8, 16));
    EXPECT_EQ(sender.Param(0, "card_pwd"), "");
    EXPECT_EQ(sender.Param(0, "web_ip"), "10.1.2.3");
    calls.Messages().Handle3021(rsp, 2, "654321", "2", 50.0, false, false);
    EXPECT_EQ(sender.Param(1, "card_pwd"), "654321");
    EXPECT_EQ(sender.Param(1, "access_way"), "2");
}

// Two threads place 200 orders each. The set drops duplicates, so a size of 400 means that no
// serial was handed out twice.
TEST_F(TranCallsTest, OrdersFromTwoThreadsGetDistinctSerials) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                Rsp4001Order rsp;
                calls.Messages().Handle4001(rsp, "Au99.99", 1, 1, "4011", "0", false);
            }
        });
    }
    // Both threads must have ended before the sender's list is read, because the loop below takes
    // no lock.
    for (auto& t : threads) t.join();
    std::set<std::string> serials;
    for (size_t i = 0; i < sender.sent.size(); ++i)
        serials.insert(sender.Param(i, "client_serial_no"));
    EXPECT_EQ(serials.size(), 400u);
}

TEST_F(TranCallsTest, TakeSheetQueryUsesItsOwnTimeOut) {
    Rsp5101TakeSheet rsp;
    EXPECT_TRUE(CurrentSession().takeSheetQuery().QueryTakeSheets(calls, rsp, "20240101",
                                                                  "20240131", "LS1"));
    EXPECT_EQ(sender.sent.back().timeout, 20);
    // The customer id used here differs from the "1001000001" that order requests carry.
    EXPECT_EQ(sender.Param(0, "cust_id"), "8800001");
    EXPECT_EQ(sender.Param(0, "local_sheet_no"), "LS1");
}

TEST(HeaderSerialTest, EightLowerCaseDigitsWithLeadingZeros) {
    tagReqHead head{};
    // Filling the header with 'x' makes a write beyond the field visible. The field has no
    // terminator, so the checks build their strings with a length of 8.
    std::memset(&head, 'x', sizeof head);
    WriteHeaderSerial(head, 0xA3F09C1);
    EXPECT_EQ(std::string(head.serial_no, 8), "0a3f09c1");
    // Nine hexadecimal digits do not fit; the first eight are kept and the last digit, 9, is
    // dropped.
    WriteHeaderSerial(head, 0x123456789ull);
    EXPECT_EQ(std::string(head.serial_no, 8), "12345678");
    EXPECT_EQ(head.pad17, 'x');  // nothing outside the field
}

}  // namespace
