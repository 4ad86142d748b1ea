// The exchange codes of orders and the small texts every order window shares: code builders from
// market, direction and open/close or application kind, classifiers of codes, markets and
// instruments, the display texts of orders and conditional orders, and the price edit set-up of
// an instrument. No state: lookups read the session's stores through their arguments.
//
// Fee items and unit conversion are the session's (FareRowAmount, MakeAmountPair and
// UnitQuantity of trading/fee_estimate.h and trading/order_codes.h): the estimates use the same
// ones.
#pragma once

#include <string>
#include <vector>

#include "trading/order_codes.h"
#include "trading/quotation.h"
#include "trading/reference_data.h"

namespace trading::shell {
class CScrollEditEx;
}

namespace trading::orders {

// Order codes of the exchange.
inline constexpr const char* kSpotBuy = "4011";
inline constexpr const char* kSpotSell = "4012";
inline constexpr const char* kForwardBuy = "4021";
inline constexpr const char* kForwardSell = "4022";
inline constexpr const char* kOpenLong = "4041";
inline constexpr const char* kOpenShort = "4042";
inline constexpr const char* kCloseLong = "4043";   // sell to close a long position
inline constexpr const char* kCloseShort = "4044";  // buy to close a short position
inline constexpr const char* kDeliveryBuy = "4045";
inline constexpr const char* kDeliverySell = "4046";
inline constexpr const char* kMiddleBuy = "4047";
inline constexpr const char* kMiddleSell = "4048";
inline constexpr const char* kCancelCode = "4061";
inline constexpr const char* kTrialCloseCode = "4071";

// Market ids of the instrument list.
inline constexpr const char* kMarketSpot = "00";
inline constexpr const char* kMarketForward = "01";
inline constexpr const char* kMarketDefer = "02";

// The deferred mode of the order panel.
enum class DeferMode { kDefer = 0, kDelivery = 1, kMiddle = 2 };

// Direction "b" selects the buy code, anything else the sell code.
std::string SpotExchCode(const std::string& direction);
std::string ForwardExchCode(const std::string& direction);
std::string DeliveryExchCode(const std::string& direction);
std::string MiddleExchCode(const std::string& direction);
// Application kind "0" delivery, anything else neutral warehouse.
std::string DeliveryAppExchCode(const std::string& appKind, const std::string& direction);
// The code of the order panel's choices; empty for an unknown market id.
std::string OrderExchCode(const std::string& marketId, DeferMode mode,
                          const std::string& openClose, const std::string& direction);

// 0 "00", 1 "01", 2 "02", 3 anything else.
int GetMarketIdIndex(const std::string& marketId);
bool IsDeliveryExchCode(const std::string& code);
bool IsDeferInstName(const std::string& name);
bool IsDeferMarketInst(const CReferenceData& refs, const std::string& code);
// "失败报单", "强平报单" or "正常报单".
std::string GetOrderKindText(const std::string& localOrderNo, const std::string& state);

// Kinds of conditional order.
enum CondKind : int {
    kCondPrice = 0,
    kCondStopLoss = 1,
    kCondTakeProfit = 2,
    kCondManual = 3,
    kCondAuto = 4,
};
// Which quotation price a condition reads or an order is sent at.
enum CondPriceKind : int { kPriceBid1 = 0, kPriceAsk1 = 1, kPriceLast = 2 };
// The relation a condition asks of the quotation price to the trigger price.
enum CondCompare : int {
    kCmpGreaterEqual = 0,
    kCmpLessEqual = 1,
    kCmpEqual = 2,
    kCmpLess = 3,
    kCmpGreater = 4,
};

// The kind's name with "(服务器)" or "(本地)"; `fullWidth` uses the full-width parentheses of the
// list's descriptions.
std::string GetCondOrderKindName(int kind, bool onServer, bool fullWidth = false);
std::string GetCondOrderSendStateName(int state);
std::string GetCondPriceKindName(int kind);
std::string GetCondCompareName(int op);
// The relation of `second` to `first` in the CondCompare numbering: kCmpGreater, kCmpLess or
// kCmpEqual (within 0.005).
int CompareCondPrice(double first, double second);
// "手动", "自动" or "当%s%s%.2f时发出".
std::string GetCondTriggerText(int kind, int priceKind, int compare, double triggerPrice);

// Sets the price edit up for the instrument: whole numbers for silver quoted per kilogram, two
// decimals otherwise. False without a quotation.
bool SetPriceEditFormat(shell::CScrollEditEx& edit, const std::string& instrument,
                        const QuotationInfo* quotation);
// Silver quoted per kilogram takes whole prices.
bool IsWholePriceInst(const std::string& instrument);
// "%.2f", or "%.0f" for an instrument of whole prices.
std::string FormatInstPrice(const std::string& instrument, double price);

// The "AllNames" / "AllTypes" list of section "Info" of a profile file, split at "∧".
std::vector<std::string> LoadAllNames(const std::string& iniPath);
std::vector<std::string> LoadAllTypes(const std::string& iniPath);

}  // namespace trading::orders
