// The order, cancel and deal records that the exchange pushes, and the rules by which a pushed
// order report updates the kept order. The stores themselves are members of CSessionData.
#pragma once

#include <map>
#include <string>

#include "trading/packet.h"
#include "trading/trans_records.h"

namespace trading {

// clang-format off
#define TRF_ORDER_HEAD(X, localKey)                                                                \
    X(RecText, orderNo) X(RecText, localKey) X(RecText, instID) X(int, amount)                     \
    X(int, remainAmount) X(RecText, status) X(RecText, RspMsg) X(RecText, applyTime)               \
    X(RecText, orderType)

#define TRF_SPOT_ORDER(X)                                                                          \
    TRF_ORDER_HEAD(X, localOrderNo) X(RecText, buyOrSell) X(double, price) X(RecText, clientID)    \
    X(RecText, memberID) X(RecText, applyDate) X(RecText, traderID) X(RecText, cancelTime)         \
    X(RecText, cancelID) X(RecText, matchType) X(RecText, endorseInstID)
TRADING_RECORD(SpotOrderInfo, TRF_SPOT_ORDER)

// `fundsFrozen` travels in no key: set once the order's frozen funds were booked locally.
#define TRF_FORWARD_ORDER(X)                                                                       \
    TRF_ORDER_HEAD(X, localOrderNo) X(double, price) X(RecText, buyOrSell) X(RecText, clientID)    \
    X(RecText, memberID) X(RecText, applyDate) X(RecText, traderID) X(RecText, cancelTime)         \
    X(RecText, cancelID) X(RecText, matchType)
TRADING_RECORD(ForwardOrderInfo, TRF_FORWARD_ORDER, int fundsFrozen = 0;)

#define TRF_DEFER_ORDER(X)                                                                         \
    TRF_ORDER_HEAD(X, localOrderNo) X(RecText, buyOrSell) X(RecText, offSetFlag)                   \
    X(double, price) X(RecText, clientID) X(RecText, memberID) X(RecText, applyDate)               \
    X(RecText, cancelTime) X(double, margin) X(RecText, marginType) X(RecText, traderID)           \
    X(RecText, cancelID) X(RecText, matchType)
TRADING_RECORD(DeferOrderInfo, TRF_DEFER_ORDER)

// Delivery and neutral-warehouse applications.
#define TRF_APP_ORDER(X)                                                                           \
    TRF_ORDER_HEAD(X, localOrderID) X(RecText, buyOrSell) X(RecText, applyDate)                    \
    X(RecText, cancelTime) X(RecText, memberID) X(RecText, traderID) X(RecText, cancelID)          \
    X(RecText, clientID)
TRADING_RECORD(AppOrderInfo, TRF_APP_ORDER)

// A cancel of any market. The local order key is the push's "localOrderNo", or "localOrderID"
// when that is absent or empty (DecodeCancel).
struct OrderCancelInfo {
    std::string orderNo;
    std::string localOrderNo;
    std::string instID;
    int amount = 0;
    int remainAmount = 0;
    double price = 0.0;
    std::string buyOrSell;
    std::string offSetFlag;
};

#define TRF_SPOT_MATCH(X)                                                                          \
    X(RecText, matchNo) X(RecText, buyOrSell) X(RecText, clientID) X(RecText, clientType)          \
    X(RecText, memberID) X(RecText, instID) X(RecText, matchDate) X(RecText, matchTime)            \
    X(double, price) X(int, volume) X(RecText, orderNo) X(RecText, localOrderNo)                   \
    X(RecText, matchType)
TRADING_RECORD(SpotMatchInfo, TRF_SPOT_MATCH)

#define TRF_FORWARD_MATCH(X)                                                                       \
    X(RecText, matchNo) X(RecText, buyOrSell) X(RecText, clientID) X(RecText, clientType)          \
    X(RecText, memberID) X(RecText, instID) X(RecText, matchDate) X(RecText, matchTime)            \
    X(double, price) X(int, volume) X(RecText, orderNo) X(RecText, localOrderNo)                   \
    X(RecText, marginRate) X(RecText, rateType)
TRADING_RECORD(ForwardMatchInfo, TRF_FORWARD_MATCH)

// `exchCode` travels in no key: the handler sets it from the side and the offset flag.
#define TRF_DEFER_MATCH(X)                                                                         \
    X(RecText, localOrderNo) X(RecText, matchNo) X(RecText, orderNo) X(RecText, instID)            \
    X(double, price) X(int, volume) X(RecText, buyOrSell) X(RecText, offsetFlag)                   \
    X(RecText, matchDate) X(RecText, matchTime) X(RecText, clientID) X(RecText, clientType)        \
    X(RecText, memberID)
TRADING_RECORD(DeferMatchInfo, TRF_DEFER_MATCH, std::string exchCode;)

#define TRF_DELIVERY_MATCH(X)                                                                      \
    X(RecText, orderNo) X(RecText, LocalOrderNo) X(RecText, matchNo) X(RecText, instID)            \
    X(int, volume) X(RecText, buyOrSell) X(RecText, middleFlag) X(RecText, matchDate)              \
    X(RecText, matchTime) X(RecText, clientID) X(RecText, memberID)
TRADING_RECORD(DeliveryMatchInfo, TRF_DELIVERY_MATCH)

// clang-format on

// The cancel record of a push.
OrderCancelInfo DecodeCancel(const CPairPacket& packet);

// The key of a deal in its store. Deal numbers and order numbers are joined with a separator
// that neither contains, so that two different deals never share a key.
std::string MatchKey(const std::string& matchNo, const std::string& orderNo);

// Merges a pushed order report into the kept order: the state always; the exchange's order
// number when the report has one; the remaining lots, time and message only when the report is
// not older than the kept state (the remaining lots only decrease), the message only when it has
// more than 3 bytes.
template <class Order>
void MergeOrderUpdate(Order& kept, const Order& update) {
    kept.status = update.status;
    if (!update.orderNo.empty()) kept.orderNo = update.orderNo;
    if (kept.remainAmount >= update.remainAmount) {
        kept.remainAmount = update.remainAmount;
        kept.applyTime = update.applyTime;
        if (update.RspMsg.size() > 3) kept.RspMsg = update.RspMsg;
    }
}

// "o", "c", "p" and "3": the states after which a forward order's funds are booked.
bool IsStateOCP3(const std::string& state);
// The flags word with 0x1, 0x2, 0x4, 0x8, 0x10 toggled for each set boolean, in that order.
int ChangeFlags(int flags, bool b0, bool b1, bool b2, bool b3, bool b4);

// The market stores of the session: orders by local order key, deals by MatchKey, cancels by
// local order key, and the forward position tally by instrument.
struct OrderStores {
    std::map<std::string, SpotMatchInfo> spotMatches;
    std::map<std::string, ForwardMatchInfo> forwardMatches;
    std::map<std::string, DeferMatchInfo> deferMatches;
    std::map<std::string, DeliveryMatchInfo> deliveryMatches;
    std::map<std::string, SpotOrderInfo> spotOrders;
    std::map<std::string, ForwardOrderInfo> forwardOrders;
    std::map<std::string, DeferOrderInfo> deferOrders;
    std::map<std::string, AppOrderInfo> deliveryAppOrders;
    std::map<std::string, AppOrderInfo> middleAppOrders;
    // Spot and forward cancels share one store: local order keys come from one counter.
    std::map<std::string, OrderCancelInfo> spotForwardCancels;
    std::map<std::string, OrderCancelInfo> otherCancels;

    // Empties every order, deal and cancel store (a new trading day).
    void ClearForNewDay();
    // True when an order of that local number in any order store is still open: state "1",
    // "o", "p" or "2" with lots remaining.
    bool IsOrderOpen(const std::string& orderNo) const;
};

}  // namespace trading
