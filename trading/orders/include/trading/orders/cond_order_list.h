// The local conditional orders: one process-wide trigger list of conditional orders, stop-loss
// and take-profit orders of new deferred positions, and manual and automatic pre-orders; and the
// auto-send thread that checks the list every 50 ms and sends what fired as ordinary orders.
//
// Every operation takes the list's lock for its reads and changes only: sends, window notices and
// quotation reads run without it. A record is marked "sending" under the lock before its order
// goes out, so a manual send and the auto-send thread never send it twice.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "trading/orders/trade_codes.h"
#include "trading/quotation.h"
#include "trading/reference_data.h"
#include "trading/session_services.h"

namespace trading::orders {

// Send states of a record. kSending is the list's own: the order is on its way.
enum CondState : int { kNotSent = 0, kSent = 1, kSendFailed = 2, kSending = 3 };

// Events of the list's notice (message 1124, lParam).
enum CondEvent : int {
    kEventAdded = 0,
    kEventState = 1,
    kEventTrigger = 2,
    kEventRemoved = 3,
    kEventCleared = 4,
};

// Take-profit parameters. The order price is read from the instrument's quotation (the price
// kind of the record) when the order is sent, plus `adjustTicks` price ticks.
struct PLParam {
    virtual ~PLParam() = default;
    virtual std::unique_ptr<PLParam> Clone() const { return std::make_unique<PLParam>(*this); }
    int priceSource = kPriceLast;  // CondPriceKind
    int32_t adjustTicks = 0;
    bool isLong = false;           // the position the order closes
    std::string matchNo;           // the opening deal
    std::string name;              // the settings' name of the parameter set
};

// Stop-loss parameters, prices in hundredths.
struct LossParam : PLParam {
    std::unique_ptr<PLParam> Clone() const override { return std::make_unique<LossParam>(*this); }
    uint32_t referencePrice = 0;  // the most favourable last price since the order was made
    uint32_t fixedStopPrice = 0;  // 0: no fixed stop
    uint32_t trailingStopPrice = 0;  // 0: no trailing stop
};

struct CondOrder {
    CondOrder() = default;
    CondOrder(const CondOrder& other) { *this = other; }
    CondOrder& operator=(const CondOrder& other);
    CondOrder(CondOrder&&) = default;
    CondOrder& operator=(CondOrder&&) = default;

    const LossParam* Loss() const {
        return kind == kCondStopLoss ? dynamic_cast<const LossParam*>(params.get()) : nullptr;
    }
    LossParam* Loss() {
        return kind == kCondStopLoss ? dynamic_cast<LossParam*>(params.get()) : nullptr;
    }

    int32_t id = -1;
    int32_t kind = kCondPrice;
    int32_t state = kNotSent;
    std::string instrument;
    std::string exchCode;
    int32_t lots = 0;
    std::string time;  // "%02d:%02d:%02d"
    double price = 0.0;
    int32_t compare = kCmpGreaterEqual;
    int32_t triggerPriceKind = kPriceLast;
    double triggerPrice = 0.0;
    int32_t orderPriceKind = kPriceLast;
    bool onServer = false;
    std::unique_ptr<PLParam> params;  // PLParam for take profit, LossParam for stop loss
};

class CondOrderIndex;

// Copies every field and the parameter object.
void CopyCondOrder(CondOrder& dst, const CondOrder& src);
// The name of the record's parameter object, empty without one.
std::string GetCondOrderParamName(const CondOrder& record);
// "手动", "自动" or the trigger condition.
std::string GetCondOrderDesc(const CondOrder& record);
// The text form in which records not yet sent are kept across a restart, and back. Records of
// other states are not written; a malformed record is skipped.
std::string FormatCondOrders(const std::vector<CondOrder>& records);
std::vector<CondOrder> ParseCondOrders(const std::string& text);
// The number of records (0 for none).
inline int CountCondOrders(const std::vector<CondOrder>& records) { return int(records.size()); }
// The quotation price of a price kind, in hundredths: kPriceLast last, kPriceBid1 bid 1, any
// other ask 1.
int32_t QuotePriceOfKind(const QuotationInfo& quotation, int kind);
// The trade state that fires an automatic pre-order of the code ("3", "5" and "7" for closing
// and opening deferred orders); false when the state fires nothing.
bool AutoOrderFires(const std::string& exchCode, const std::string& tradeState);

// What the list needs of the session.
class CondOrderEnv {
  public:
    virtual ~CondOrderEnv() = default;
    // A copy of the instrument's quotation, taken under the quotation store's lock.
    virtual std::optional<QuotationInfo> Quotation(const std::string& instrument) = 0;
    virtual std::string TradeState(const std::string& instrument) = 0;
    virtual std::optional<ProdCodeInfo> FindProd(const std::string& instrument) = 0;
    virtual std::string ExchCodeName(const std::string& code) = 0;
    // Sends one order and waits for the reply; 0 when the server accepted it.
    virtual int SendOrder(const std::string& instrument, const std::string& price,
                          const std::string& lots, const std::string& exchCode,
                          const std::string& instruction) = 0;
    // Posts message 1124 to the windows of kind 54.
    virtual void NotifyListWindows(int32_t id, int event) = 0;
    // "CreatePreOrderTip": a new record is shown as a trade notice.
    virtual bool PreOrderTipOn() = 0;
    virtual void AddTradeTip(const std::string& title, const std::string& text) = 0;
    virtual void Log(const std::string& line) = 0;
};

// Results of SendById besides the send's own.
inline constexpr int kSendNoRecord = -1;  // absent, not in state 0, or no product record
inline constexpr int kSendNoPrice = -2;   // no market price: nothing sent, the record waits

class CondOrderList : public CondOrderTriggers {
  public:
    explicit CondOrderList(CondOrderEnv& env) : env_(env) {}

    // `tip`: a new record is shown as a trade notice when the customer wants one.
    int32_t Add(CondOrder& record, bool tip = true);
    int GetCount() const;
    bool GetAt(int index, CondOrder& out) const;
    bool GetById(int32_t id, CondOrder& out) const;
    std::vector<CondOrder> Snapshot() const;
    bool SetState(int32_t id, int state);
    bool RemoveById(int32_t id);
    bool RemoveSent();
    void Clear() override;
    bool HasUnsent() const;
    std::vector<int32_t> CheckTriggers();
    int SendById(int32_t id);
    void UpdateTrailingStops(const std::string& instrument, uint32_t last);
    void OnQuotation(const std::string& instID, int lastPrice) override {
        if (lastPrice > 0) UpdateTrailingStops(instID, uint32_t(lastPrice));
    }
    void RemovePartner(const CondOrder& record);
    void NotifyListWindows(int32_t id, int event) { env_.NotifyListWindows(id, event); }

    std::string DescribeMultiLine(const CondOrder& record);
    std::string DescribeOneLine(const CondOrder& record);

  private:
    std::string PriceText(const CondOrder& record) const;
    std::string Describe(const CondOrder& record, const char* format);
    // The index of the records, made again after a change; under the lock.
    const std::shared_ptr<const CondOrderIndex>& Index();

    CondOrderEnv& env_;
    mutable std::mutex lock_;
    int32_t nextId_ = 0;
    std::vector<CondOrder> records_;
    std::shared_ptr<const CondOrderIndex> index_;  // null after a change of records_
};

// A worker thread that runs Run every 50 ms until stopped or Run returns non-zero.
class CTaskThread {
  public:
    virtual ~CTaskThread();
    // Starts the thread once; a second call does nothing.
    bool Start();
    // Stops the thread and waits for it.
    void Stop();
    bool Running() const { return thread_.joinable(); }

  protected:
    virtual int Run() = 0;

  private:
    void Loop();
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

class CAutoSendThread : public CTaskThread {
  public:
    ~CAutoSendThread() override { Stop(); }
    // The list it serves, before Start.
    void SetList(CondOrderList* list) { list_ = list; }

  protected:
    int Run() override;

  private:
    CondOrderList* list_ = nullptr;
};

}  // namespace trading::orders
