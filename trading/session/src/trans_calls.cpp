/*
 * Fills in the request for each transaction code, sends it through the session's sender and turns
 * the outcome into a small result code. CTranMessage does the single exchanges and can show
 * prompts; CTranCalls builds on it for orders and cancels, adding sounds and tips, and stores
 * customer data after a query. Both work on the pointers in the context c_, where several may be
 * null and are tested before use, while sender and settings are used without a test. A transport
 * failure is kept apart from a refusal by the server in the order and message calls: -1 against 1,
 * with 0 for success.
 */
#include "trading/trans_calls.h"

#include <string_view>

#include "base/numbers.h"
#include "base/text.h"
#include "trading/code_lookup.h"
#include "trading/cust_data_store.h"
#include "trading/log_writer.h"
#include "trading/notice_queue.h"
#include "trading/order_codes.h"
#include "trading/push_dispatch.h"
#include "trading/session_data.h"
#include "trading/trade_messages.h"
#include "trading/utility.h"
#include "ui/message_queue.h"

namespace trading {

// The result depends on the code alone; show and prompts only decide whether the user hears of a
// failure. An empty message is replaced by a general network text so that no blank box appears.
bool CheckRspCode(const std::string& code, const std::string& message, bool show,
                  UserPrompts* prompts) {
    if (code == kRspCodeSuccess) return true;
    if (show && prompts) prompts->ShowMessage(message.empty() ? "网络通讯异常!" : message, true);
    return false;
}

// Uses the same eight-digit form as the manager's serial numbers: 255 is written as "000000ff".
void WriteHeaderSerial(tagReqHead& head, uint64_t value) {
    const std::string text = base::Format("%08llx", static_cast<unsigned long long>(value));
    WriteHeadField(head.serial_no, std::string_view(text).substr(0, 8));
}

// ---- CTranMessage --------------------------------------------------------------------------

template <class Rsp, class Req>
int CTranMessage::Run(Rsp& response, const Req& request, const char* code, bool show) {
    if (SendRequest(*c_.sender, response, request, code) != 0) {
        if (show && c_.prompts) c_.prompts->ShowMessage("连接服务器失败！", true);
        return -1;
    }
    return CheckRspCode(response.rsp_code, response.rsp_msg, show, c_.prompts) ? 0 : 1;
}

namespace {

struct OrderFields {
    const char* code;
    const char* market;
    const char* bs;
    const char* offset;
    const char* deli;
    const char* cov;
};

// Maps an order code to the fields that describe the order. For "4043" the request gets market
// "02", side "s", offset "1" and cov_type "1"; an empty text means the field is sent blank.
const OrderFields kOrderFields[] = {
    {"4011", "00", "b", "", "", ""},   {"4012", "00", "s", "", "", ""},
    {"4021", "01", "b", "0", "", ""},  {"4022", "01", "s", "0", "", ""},
    {"4041", "02", "b", "0", "", ""},  {"4042", "02", "s", "0", "", ""},
    {"4043", "02", "s", "1", "", "1"}, {"4044", "02", "b", "1", "", "1"},
    {"4045", "02", "b", "", "1", ""},  {"4046", "02", "s", "", "1", ""},
    {"4047", "02", "b", "", "2", ""},  {"4048", "02", "s", "", "2", ""},
};

}  // namespace

// Shares the result codes of Run but accepts the order code as a parameter and writes a log line
// before any prompt. That line is written for failures too, in which case the response fields hold
// whatever they had before the send.
int CTranMessage::Handle4001(Rsp4001Order& response, const std::string& instID, double price,
                             int lots, const std::string& orderCode, const std::string& priceType,
                             bool show) {
    // Whatever price the caller passed, a market order goes out with 0, and the log line shows
    // 0.00 as well.
    if (IsMarketOrderInstr(priceType)) price = 0.0;
    Req4001Order req;
    req.oper_flag = "1";
    req.match_type = "1";
    req.order_send_type = "1";
    req.acct_no = c_.settings->AccountId();
    req.cust_id = req.acct_no;
    req.prod_code = instID;
    req.product_id = instID;
    req.entr_price = price;
    req.entr_amount = lots;
    // The weight is derived from the lots, so 3 lots are sent as 3000.0; the caller cannot set it
    // separately.
    req.entr_weight = lots * 1000.0;
    req.bourse_id = c_.sender->HeaderBranchId();
    req.order_type = priceType;
    // Window thread and auto-send thread both place orders: the increment is atomic.
    const uint64_t serial = orderNoBase_.fetch_add(1) + 1;
    // fetch_add returns the value before the increment, hence the + 1. A base of 41 gives serial
    // 42, written in hex as "2a".
    req.client_serial_no = base::Format("%llx", static_cast<unsigned long long>(serial));
    // Stays in force for an order code that is not in the table; the side and offset then keep the
    // request's initial values.
    req.b_market_id = "02";
    for (const OrderFields& f : kOrderFields) {
        if (orderCode != f.code) continue;
        req.b_market_id = f.market;
        req.bs = f.bs;
        req.offset_flag = f.offset;
        req.deli_flag = f.deli;
        req.cov_type = f.cov;
        break;
    }

    // Stays -1 unless the send succeeds, so the later steps can tell a lost connection from a
    // refusal.
    int result = -1;
    if (SendRequest(*c_.sender, response, req, orderCode) == 0) {
        result = response.rsp_code == kRspCodeSuccess ? 0 : 1;
    }
    if (c_.log) {
        const std::string name = c_.refs ? GetExchCodeName(*c_.refs, orderCode) : orderCode;
        const std::string desc =
            base::Format("%s以价格%.2f %s %d手", instID.c_str(), price, name.c_str(), lots);
        c_.log->Log("CTranMessage::Handle4001", __LINE__, 1, 0,
                    "用户下单：%s，本地报单号：%s，处理结果：(%s %s)", desc.c_str(),
                    response.local_order_no.c_str(), response.rsp_code.c_str(),
                    response.rsp_msg.c_str());
    }
    if (show) {
        if (result == -1) {
            if (c_.prompts) c_.prompts->ShowMessage("连接服务器失败！", true);
        } else {
            CheckRspCode(response.rsp_code, response.rsp_msg, true, c_.prompts);
        }
    }
    return result;
}

// Prompts on every failure, as show is fixed to true. The log line follows the prompt here,
// because Run shows it before returning.
int CTranMessage::Handle4061(RspCommon& response, const std::string& orderNo) {
    Req4061Cancel req;
    req.oper_flag = 1;
    req.cancel_order_no = orderNo;
    const int result = Run(response, req, "4061", true);
    if (c_.log) {
        c_.log->Log("CTranMessage::Handle4061", __LINE__, 1, 0,
                    "用户撤单，报单号：%s，处理结果：(%s %s)", orderNo.c_str(),
                    response.rsp_code.c_str(), response.rsp_msg.c_str());
    }
    return result;
}

int CTranMessage::Handle2040(Rsp2040FareList& response) {
    Req2040FareList req;
    req.oper_flag = 1;
    req.acct_no = c_.settings->AccountId();
    return Run(response, req, "2040", true);
}

int CTranMessage::Handle4071(Rsp4071TrialClose& response, const std::string& instID,
                             const std::string& covBs, const std::string& covPrice, int covAmount) {
    Req4071TrialClose req;
    req.oper_flag = 1;
    req.acct_no = c_.settings->AccountId();
    req.prod_code = instID;
    req.cov_bs = covBs;
    req.cov_price = covPrice;
    req.cov_amount = covAmount;
    return Run(response, req, "4071", true);
}

int CTranMessage::Handle1005(Rsp1005VarietyInfo& response) {
    Req1005VarietyInfo req;
    req.oper_flag = 1;
    return Run(response, req, "1005", true);
}

int CTranMessage::Handle9030(Rsp9030Para& response, const std::string& paraId) {
    Req9030Para req;
    req.oper_flag = 1;
    req.para_id = paraId;
    return Run(response, req, "9030", true);
}

// The only variable part is show: callers that poll in the background can pass false and handle
// the result themselves.
int CTranMessage::Handle3099(Rsp3099RiskDegree& response, bool show) {
    Req3099RiskDegree req;
    req.oper_flag = 0;
    return Run(response, req, "3099", show);
}

// The account comes from the request header's user id here, not from the settings as in the other
// calls.
int CTranMessage::Handle3064(RspAlmResult& response, bool show) {
    Req3064RiskNotice req;
    req.oper_flag = 2;
    req.acct_no = c_.sender->HeaderUserId();
    return Run(response, req, "3064", show);
}

// The password goes into one of two fields: as a digest into fund_pwd, or as given into card_pwd.
// An empty accessWay keeps the request's own default.
int CTranMessage::Handle3021(Rsp3021BankTransfer& response, int operFlag,
                             const std::string& password, const std::string& accessWay,
                             double amount, bool digest, bool show) {
    Req3021BankTransfer req;
    req.oper_flag = operFlag;
    req.acct_no = c_.settings->AccountId();
    if (!accessWay.empty()) req.access_way = accessWay;
    req.exch_bal = amount;
    if (digest) {
        // The fund password travels as the 16-character short form of its digest.
        req.fund_pwd = MD5::ToMD5(password).substr(8, 16);
    } else {
        req.card_pwd = password;
    }
    req.web_ip = c_.settings->PublicIp();
    return Run(response, req, "3021", show);
}

int CTranMessage::Handle3301(Rsp3301WebInMoney& response, const Req3301WebInMoney& request,
                             bool show) {
    return Run(response, request, "3301", show);
}

int CTranMessage::Handle2021(const std::string& email, RspCommon& response) {
    Req2021Email req;
    req.oper_flag = 6;
    req.acct_no = c_.settings->AccountId();
    req.email = email;
    return Run(response, req, "2021", true);
}

// ---- CTranCalls ----------------------------------------------------------------------------

bool CTranCalls::QueryCodeTable(Rsp1001CodeTable& response) {
    Req1001CodeTable req;
    req.oper_flag = 1;
    return SendChecked(response, req, "1001");
}

bool CTranCalls::QueryProdCode(Rsp1002ProdCode& response) {
    Req1002ProdCode req;
    req.oper_flag = 1;
    return SendChecked(response, req, "1002");
}

bool CTranCalls::QueryVariety(Rsp1004Variety& response) {
    Req1004Variety req;
    req.oper_flag = 1;
    return SendChecked(response, req, "1004");
}

bool CTranCalls::SendTakeSheet(Rsp5101TakeSheet& response, const Req5101TakeSheet& request) {
    return SendChecked(response, request, "5101");
}

// Overwrites the account in the caller's request, which is why it is not const.
bool CTranCalls::SendServerPreOrder(RspAlmResult& response, Req4074ServerPreOrder& request) {
    request.acct_no = c_.settings->AccountId();
    const bool ok = SendChecked(response, request, "4074");
    // Only an accepted request with oper_flag 2 marks the server orders as changed; a failure
    // leaves the flag alone so nothing is reloaded for it.
    if (ok && request.oper_flag == 2 && c_.data) c_.data->serverPreOrderChanged.store(true);
    return ok;
}

// Unlike Run, this gives -1 for a refusal as well as for a lost connection. The store is updated
// only on success, so old customer data stays in place after a failed query.
int CTranCalls::QueryCustInfo(Rsp1020CustInfo& response, Req1020CustInfo& request,
                              bool useDefaultPoint) {
    request.oper_flag = 1;
    request.acct_no = c_.settings->AccountId();
    request.is_check_stat = "1";
    // Set for every query, whatever the caller put there.
    request.qry_large = "1";
    if (SendRequest(*c_.sender, response, request, "1020", 0, useDefaultPoint) == 0 &&
        response.rsp_code == kRspCodeSuccess) {
        // The request goes along with the reply, because its flags tell which parts were asked
        // for.
        if (c_.custData) c_.custData->SetCustInfo(response, request);
        return 0;
    }
    return -1;
}

ui::HWND CTranCalls::MainWnd() const { return c_.windows ? c_.windows->MainWnd() : 0; }

// Does nothing for an empty name or without a main window, so callers need not check whether a
// sound is configured.
void CTranCalls::PostSound(const std::string& sound) {
    const ui::HWND main = MainWnd();
    if (sound.empty() || main == 0) return;
    // The main window reads the text through wParam; the copy lives until the message is done.
    auto* copy = new std::string(sound);
    // Ownership of the copy moves to the message: wParam points into its text, lParam carries the
    // string itself for the deleter. It must not be used or deleted here after this call.
    ui::PostMessageOwned(main, kMsgPlaySound, reinterpret_cast<ui::WPARAM>(copy->c_str()),
                         reinterpret_cast<ui::LPARAM>(copy),
                         [](ui::LPARAM p) { delete reinterpret_cast<std::string*>(p); });
}

// The tip goes into the shared list and the message carries only its index. Without a main window
// the tip is still added, but no window is told.
void CTranCalls::PostTip(int kind, const std::string& instID, const std::string& code,
                         const std::string& price, const std::string& lots,
                         const std::string& message, const std::string& orderNo) {
    if (!c_.tips) return;
    TradeTipInfo tip;
    tip.kind = kind;
    tip.instrument = instID;
    tip.exchCode = code;
    tip.price = price;
    tip.lots = lots;
    tip.message = message;
    tip.orderNo = orderNo;
    const int index = c_.tips->Add(tip);
    const ui::HWND main = MainWnd();
    if (main != 0) ui::PostMessage(main, kMsgTradeTip, static_cast<ui::WPARAM>(index), 0);
}

// Handle4001 runs with prompts off because the notices are chosen here from the user's settings.
// Returns its result, or 4034 for that special refusal.
int CTranCalls::SendOrder(const std::string& instID, const std::string& priceText,
                          const std::string& lotsText, const std::string& orderCode,
                          const std::string& priceType, bool noticeSwitch) {
    Rsp4001Order response;
    const int result = messages_.Handle4001(response, instID, base::AtoF(priceText),
                                            base::AtoI(lotsText), orderCode, priceType, false);
    // Returns before the sound and the tip, so this refusal is left entirely to the caller. The
    // code is searched for anywhere in the text, not compared as a whole.
    if (response.rsp_code.find("HJ4034") != std::string::npos) return 4034;
    TradeSettings& s = *c_.settings;
    PostSound(s.NoticeSound(result == 0 ? NoticeOption::AskSus : NoticeOption::AskFail));
    if ((result == 0 && s.NoticeOn(NoticeOption::AskSus)) ||
        (result != 0 && s.NoticeOn(NoticeOption::AskFail))) {
        // Without a reply there is no server text to show, so the connection message takes its
        // place.
        const std::string message = result == -1 ? "连接服务器失败！" : response.rsp_msg;
        // noticeSwitch chooses the form of the notice: a tip in the list when true, a message box
        // when false.
        if (noticeSwitch) {
            PostTip(result == 0 ? kTipOrderSent : kTipOrderFailed, instID, orderCode, priceText,
                    lotsText, message, "");
        } else if (c_.prompts) {
            c_.prompts->ShowMessage(message, false);
        }
    }
    return result;
}

// Here Handle4001 shows failures itself, so a refusal with HJ4034 has already been prompted when
// 4034 is returned. No sound or tip is produced.
int CTranCalls::SendOrderWithBox(const std::string& instID, double price, int lots,
                                 const std::string& orderCode, const std::string& priceType) {
    Rsp4001Order response;
    const int result =
        messages_.Handle4001(response, instID, price, lots, orderCode, priceType, true);
    if (response.rsp_code.find("HJ4034") != std::string::npos) return 4034;
    return result;
}

// The prompt for a failed cancel comes from Handle4061; the sound and the tip follow it. The tip
// names only the order number and the message, since the instrument and price are not known here.
int CTranCalls::SendCancel(const std::string& orderNo) {
    RspCommon response;
    const int result = messages_.Handle4061(response, orderNo);
    TradeSettings& s = *c_.settings;
    PostSound(s.NoticeSound(result == 0 ? NoticeOption::CancelSus : NoticeOption::CancelFail));
    if ((result == 0 && s.NoticeOn(NoticeOption::CancelSus)) ||
        (result != 0 && s.NoticeOn(NoticeOption::CancelFail))) {
        const std::string message = result == -1 ? "连接服务器失败！" : response.rsp_msg;
        PostTip(result == 0 ? kTipCancelled : kTipCancelFailed, "", "", "", "", message, orderNo);
    }
    return result;
}

void CTranCalls::NotifyMatch(const std::string& instID, double price, int lots,
                             const std::string& orderCode, const std::string& text) {
    if (!c_.tips) return;
    // The qualifier selects the free function; the member of the same name would hide it. A window
    // of 0 is passed on when there is no main window.
    trading::NotifyMatch(*c_.tips, MainWnd(), instID, price, lots, orderCode, text);
}

}  // namespace trading
