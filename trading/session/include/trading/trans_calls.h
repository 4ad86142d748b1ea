// Typed transaction calls: one send per request/response record pair over the session manager's
// request path, the calls that confirm by a message box, the per-transaction handlers of
// CTranMessage, and the order operations that queue trade notices and ask for sounds. Every call
// runs synchronously on its caller's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "trading/packet.h"
#include "trading/session_services.h"
#include "trading/trans_records.h"
#include "ui/types.h"

namespace trading {

class CLogBaseEx;
class CTradeTipQueue;
class CWindowRegistry;
class CCustDataStore;
class CReferenceData;
class CSessionData;

// The session manager's request path at the packet level.
class CTranSender {
  public:
    virtual ~CTranSender() = default;
    // Writes the code (when not empty) and the next serial into the shared header and the header
    // into `request`, picks the code's connection point (the second transaction point with
    // `useDefaultPoint`), logs the request, sends it (or answers from the simulation data) with
    // the time-out (0: the default), and logs the reply. 0 when a reply arrived (its response
    // code in the reply header); -2 without a point (nothing logged, nothing sent); else the
    // transport's error, after the "CON00001" log line and, unless the code is "3099", the
    // switch to the next server.
    virtual int SendPacket(CTradePacket& request, CTradePacket& response, const std::string& code,
                           int timeout, bool useDefaultPoint) = 0;
    // Fields of the shared request header, read under the header lock.
    virtual std::string HeaderBranchId() const = 0;
    virtual std::string HeaderUserId() const = 0;
};

inline constexpr const char* kRspCodeSuccess = "00000000";
inline constexpr const char* kRspCodeNoConnection = "CON00001";
inline constexpr const char* kRspMsgNoConnection = "连接服务器失败";

// One transaction: 0 when a reply arrived (the record holds the reply's code and fields), -2
// without a connection point (record unchanged), else the transport's error with the code
// "CON00001" and the message "连接服务器失败" in the record.
template <class Rsp, class Req>
int SendRequest(CTranSender& sender, Rsp& response, const Req& request, const std::string& code,
                int timeout = 0, bool useDefaultPoint = false) {
    CTradePacket requestPacket;
    EncodeRequest(request, requestPacket);
    CTradePacket responsePacket;
    const int result =
        sender.SendPacket(requestPacket, responsePacket, code, timeout, useDefaultPoint);
    if (result == -2) return -2;
    if (result != 0) {
        response.rsp_code = kRspCodeNoConnection;
        response.rsp_msg = kRspMsgNoConnection;
        return result;
    }
    response.rsp_code = responsePacket.GetRspCode();
    DecodeResponse(response, responsePacket);
    return 0;
}

// True for "00000000"; otherwise, with `show`, the message (or "网络通讯异常!") in a topmost box.
bool CheckRspCode(const std::string& code, const std::string& message, bool show,
                  UserPrompts* prompts);

// The 8-digit lower-case hexadecimal serial, zero-padded, written into `serial_no`.
void WriteHeaderSerial(tagReqHead& head, uint64_t value);

// What the typed calls use of the session.
struct TranContext {
    CTranSender* sender = nullptr;
    UserPrompts* prompts = nullptr;
    TradeSettings* settings = nullptr;
    CTradeTipQueue* tips = nullptr;
    CWindowRegistry* windows = nullptr;  // the main window receives 1144 and 1145
    CCustDataStore* custData = nullptr;
    CReferenceData* refs = nullptr;
    CLogBaseEx* log = nullptr;     // the transaction log
    CSessionData* data = nullptr;  // marks a changed server conditional order
};

// Per-transaction handlers: -1 not sent, 0 success, 1 refused.
class CTranMessage {
  public:
    explicit CTranMessage(TranContext& context) : c_(context) {}

    int Handle4001(Rsp4001Order& response, const std::string& instID, double price, int lots,
                   const std::string& orderCode, const std::string& priceType, bool show);
    int Handle4061(RspCommon& response, const std::string& orderNo);
    int Handle2040(Rsp2040FareList& response);
    int Handle4071(Rsp4071TrialClose& response, const std::string& instID, const std::string& covBs,
                   const std::string& covPrice, int covAmount);
    int Handle1005(Rsp1005VarietyInfo& response);
    int Handle9030(Rsp9030Para& response, const std::string& paraId);
    int Handle3099(Rsp3099RiskDegree& response, bool show);
    int Handle3064(RspAlmResult& response, bool show);
    int Handle3021(Rsp3021BankTransfer& response, int operFlag, const std::string& password,
                   const std::string& accessWay, double amount, bool digest, bool show);
    int Handle3301(Rsp3301WebInMoney& response, const Req3301WebInMoney& request, bool show);
    int Handle2021(const std::string& email, RspCommon& response);

    // Base of the local order numbers; each order takes the next one.
    void SetOrderNoBase(uint64_t base) { orderNoBase_.store(base); }
    uint64_t OrderNoBase() const { return orderNoBase_.load(); }

  private:
    // Sends and turns the outcome into -1, 0 or 1, showing it as the handlers do.
    template <class Rsp, class Req>
    int Run(Rsp& response, const Req& request, const char* code, bool show);

    TranContext& c_;
    std::atomic<uint64_t> orderNoBase_{0};
};

// The session manager's typed calls.
class CTranCalls {
  public:
    explicit CTranCalls(TranContext context) : c_(context), messages_(c_) {}

    CTranMessage& Messages() { return messages_; }
    const TranContext& Context() const { return c_; }

    // Sends on the table's point: true on "00000000"; otherwise a plain box with
    // "连接服务器失败！" or the reply's message.
    template <class Rsp, class Req>
    bool SendChecked(Rsp& response, const Req& request, const std::string& code);

    bool QueryCodeTable(Rsp1001CodeTable& response);
    bool QueryProdCode(Rsp1002ProdCode& response);
    bool QueryVariety(Rsp1004Variety& response);
    bool SendTakeSheet(Rsp5101TakeSheet& response, const Req5101TakeSheet& request);
    bool SendServerPreOrder(RspAlmResult& response, Req4074ServerPreOrder& request);
    // Transaction 1020; a successful reply is stored in the customer data store. 0 or -1.
    int QueryCustInfo(Rsp1020CustInfo& response, Req1020CustInfo& request, bool useDefaultPoint);

    // -1, 0, 1, or 4034 when the daily statement must be confirmed first.
    int SendOrder(const std::string& instID, const std::string& priceText,
                  const std::string& lotsText, const std::string& orderCode,
                  const std::string& priceType, bool noticeSwitch);
    int SendOrderWithBox(const std::string& instID, double price, int lots,
                         const std::string& orderCode, const std::string& priceType);
    int SendCancel(const std::string& orderNo);
    void NotifyMatch(const std::string& instID, double price, int lots,
                     const std::string& orderCode, const std::string& text);

  private:
    ui::HWND MainWnd() const;
    // Asks the main window to play a notice sound (a file name, or "s" for a beep).
    void PostSound(const std::string& sound);
    void PostTip(int kind, const std::string& instID, const std::string& code,
                 const std::string& price, const std::string& lots, const std::string& message,
                 const std::string& orderNo);

    TranContext c_;
    CTranMessage messages_;
};

template <class Rsp, class Req>
bool CTranCalls::SendChecked(Rsp& response, const Req& request, const std::string& code) {
    if (SendRequest(*c_.sender, response, request, code) != 0) {
        if (c_.prompts) c_.prompts->ShowMessage("连接服务器失败！", false);
        return false;
    }
    if (response.rsp_code == kRspCodeSuccess) return true;
    if (c_.prompts) c_.prompts->ShowMessage(response.rsp_msg, false);
    return false;
}

}  // namespace trading
