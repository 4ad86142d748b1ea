// Request handler threads. Bursts of pushes (deals, order reports, cancels) each ask for a refresh
// of the customer's data; the delayed handler merges those requests and sends one customer-data
// query for the merged request after a short delay.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/sync.h"
#include "trading/utility.h"

namespace trading {

struct ReqHandlerItem {
    int32_t maxTries = 2;
    int32_t tries = 0;
    uint32_t created = 0;  // tick when made
    int32_t kind = 1;      // 1: customer-data refresh
    // Kind 1: [0] empty, [1] funds, [2] deferred positions, [3] storage, [4] customer
    // information, [5] surplus; each "1" (ask for it) or "0".
    std::vector<std::string> params;
};

class CReqHandlerBase : public CThreadInferface {
  public:
    CReqHandlerBase() = default;
    ~CReqHandlerBase() override;

    // Queues the item unless it merges into a queued one of the same kind.
    void PostRequest(const ReqHandlerItem& item);
    void Run() override;
    // Sets the stop flag and wakes the thread; 0.
    int Stop() override;
    virtual bool Merge(ReqHandlerItem& queued, const ReqHandlerItem& item);
    virtual void HandleBatch(std::deque<ReqHandlerItem>& batch);

    void SetDelay(uint32_t ms) { delayMs_ = ms; }
    uint32_t Delay() const { return delayMs_.load(); }
    size_t QueueSize();

  protected:
    std::deque<ReqHandlerItem> queue_;
    CCondMutex cond_;
    std::atomic<uint32_t> delayMs_{700};
    base::Event stopWake_{true, false};
};

// The flags of one customer-data query (transaction 1020).
struct CustInfoRefresh {
    std::string qry_fund;
    std::string qry_defer;
    std::string qry_storage;
    std::string qry_cust_info;
    std::string qry_surplus;
    std::string qry_forward = "0";
    std::string qry_large = "1";
};

class CDelayReqHandler : public CReqHandlerBase {
  public:
    // Sends the query: the session manager's customer-data call with the default time-out over
    // the second transaction point. Its result is not looked at.
    using QueryFunction = std::function<void(const CustInfoRefresh&)>;

    ~CDelayReqHandler() override;

    // Installs (or, with null, removes) the query. Waits for a query that is running, so the
    // owner of a removed function may go away afterwards.
    void SetQueryFunction(QueryFunction query);
    // The delay from a text (below 0: disabled and 700; below 700: 700); starts the thread, or
    // on a running handler only sets the delay. True.
    bool Start(const std::string& delayText);

    void RequestAll();
    void RequestFund();
    void RequestAfterApplication();
    // Side 1 buy, 2 sell, 0 other.
    void RequestAfterSpotOrder(int side);
    void RequestAfterSpotCancel(int side);
    // Open/close code: 2 for the open flag "0"; 3, 6, 4 for "1", "2", "3"; 0 other.
    void RequestAfterDeferOrder(int openClose);
    void RequestAfterDeferCancel(int openClose);
    void RequestAfterSpotMatch();
    void RequestAfterDeferMatch();

    bool Merge(ReqHandlerItem& queued, const ReqHandlerItem& item) override;
    void HandleBatch(std::deque<ReqHandlerItem>& batch) override;

    bool IsEnabled() const { return enabled_.load(); }
    // Started and enabled: the requests of order, cancel and deal events are queued only then.
    bool IsActive() const { return IsStarted() && IsEnabled(); }

  private:
    void Request(const char* fund, const char* defer, const char* storage, const char* cust,
                 const char* surplus);

    std::atomic<bool> enabled_{true};
    std::mutex queryMutex_;
    QueryFunction query_;
};

class CRealTimeReqBase : public CThreadInferface {
  public:
    ~CRealTimeReqBase() override;
    void PostRequest(const ReqHandlerItem& item);
    void Run() override;
    int Stop() override;
    virtual int HandleOne(ReqHandlerItem& item) = 0;

  protected:
    std::deque<ReqHandlerItem> queue_;
    CCondMutex cond_;
};

class CRealTimeReqHandler : public CRealTimeReqBase {
  public:
    ~CRealTimeReqHandler() override { EndThread(); }
    int HandleOne(ReqHandlerItem&) override { return 0; }
};

// Message to the tab control of an order list: wParam the list's window, lParam 1 (the page
// holds active orders) or 0.
inline constexpr unsigned kMsgActiveOrderMark = 2037;

// What ShowActiveOrder needs of an order list's window.
class ActiveOrderWindow {
  public:
    virtual ~ActiveOrderWindow() = default;
    virtual bool IsAlive() const = 0;
    virtual bool HasParent() const = 0;
    // Sends `message` to the parent with this window as wParam and `lParam`.
    virtual void SendToParent(unsigned message, intptr_t lParam) = 0;
};

class CShowActiveOrderInterface {
  public:
    virtual ~CShowActiveOrderInterface() = default;
    virtual void RefreshActiveMark() = 0;
    virtual bool HasActiveOrders(const std::string& status) = 0;
    // Tells the parent about a changed state (message 2037); nothing when it is unchanged.
    void ShowActiveOrder(ActiveOrderWindow* window, bool state);

  private:
    uint8_t lastState_ = 0;
};

}  // namespace trading
