// The session's data that pushes change on the I/O thread and windows read on the user-interface
// thread: order, deal and cancel stores, the forward position tally, the quotation store, the
// trade states and delivery quotes, the running fund figures with their open splits, the fee
// lists and the orders of the order-flow list.
//
// One session data lock guards all of it. The members may be touched only while Acquire()'s
// lock is held; readers outside the session take copies. Nothing that sends a window message,
// sends a request or takes another module's lock is ever called with this lock held, so a window
// that reads here while the I/O thread waits for it never deadlocks.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "trading/fee_estimate.h"
#include "trading/notices.h"
#include "trading/order_store.h"
#include "trading/positions.h"
#include "trading/quotation.h"

namespace trading {

class CSessionData {
  public:
    using Lock = std::unique_lock<std::recursive_mutex>;
    // The session data lock; it may be taken again by its holder.
    Lock Acquire() const { return Lock(mutex_); }

    OrderStores orders;
    // Forward position tally by instrument; a new trading day keeps it.
    std::map<std::string, DeferPosiInfo> forwardPositions;
    // Spot storage by code (available amount in can_use_amt); nothing fills it.
    std::map<std::string, StorageInfo> spotStorage;
    QuotationMap quotations;
    std::vector<DeliveryQuoteInfo> deliveryQuotes;
    std::vector<InstStateInfo> instStates;
    // Local order numbers of the orders the order-flow list shows.
    std::vector<std::string> listedOrders;

    // Running fund figures.
    double localBalance = 0.0;
    double localAvailable = 0.0;
    double localFrozen = 0.0;
    double localReserved = 0.0;
    std::map<std::string, SplitShare> openSplits;
    std::map<std::string, int> openCounts;
    FareLists fareLists;
    // A server conditional order was changed: its window refreshes the list and clears this.
    // Read and written without the lock.
    std::atomic<bool> serverPreOrderChanged{false};

    // Copies for readers (each takes the lock).
    std::optional<QuotationInfo> FindQuotation(const std::string& instID) const;
    // The stored record, an empty one being added when the instrument has none.
    QuotationInfo QuotationOrEmpty(const std::string& instID);
    // Makes sure the store has a record for each instrument (quotation lists show them before
    // the first push).
    void PreloadQuotations(const std::vector<std::string>& instIDs);
    std::optional<DeferPosiInfo> FindForwardPosition(const std::string& instID) const;
    std::vector<InstStateInfo> InstStates() const;
    std::vector<DeliveryQuoteInfo> DeliveryQuotes() const;
    void SetFareLists(FareLists lists);
    void SetListedOrders(std::vector<std::string> localOrderNos);

    // Runs f(data) under the lock and returns its result; f must only read or copy.
    template <class F>
    auto Read(F&& f) const {
        Lock lock = Acquire();
        return f(*this);
    }

  private:
    mutable std::recursive_mutex mutex_;
};

}  // namespace trading
