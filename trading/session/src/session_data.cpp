/*
 * Gives threads access to the shared session data, taking the data's lock inside each method.
 * Lookups return copies, so a caller can use a result after the lock is gone but will not see
 * later changes in it.
 */
#include "trading/session_data.h"

#include <utility>

namespace trading {

std::optional<QuotationInfo> CSessionData::FindQuotation(const std::string& instID) const {
    Lock lock = Acquire();
    auto it = quotations.find(instID);
    if (it == quotations.end()) return std::nullopt;
    return it->second;
}

// Unlike FindQuotation, this adds a record for an unknown instrument, so it changes the map.
QuotationInfo CSessionData::QuotationOrEmpty(const std::string& instID) {
    Lock lock = Acquire();
    auto [it, added] = quotations.try_emplace(instID);
    if (added) it->second.instID = instID;  // so that a later push updates a keyed record
    return it->second;
}

// Records already present keep their values, and repeated ids do no harm. The lock is held for the
// whole list, so other threads see all of it or none.
void CSessionData::PreloadQuotations(const std::vector<std::string>& instIDs) {
    Lock lock = Acquire();
    for (const std::string& id : instIDs) {
        auto [it, added] = quotations.try_emplace(id);
        if (added) it->second.instID = id;
    }
}

std::optional<DeferPosiInfo> CSessionData::FindForwardPosition(const std::string& instID) const {
    Lock lock = Acquire();
    auto it = forwardPositions.find(instID);
    if (it == forwardPositions.end()) return std::nullopt;
    return it->second;
}

std::vector<InstStateInfo> CSessionData::InstStates() const {
    Lock lock = Acquire();
    return instStates;
}

std::vector<DeliveryQuoteInfo> CSessionData::DeliveryQuotes() const {
    Lock lock = Acquire();
    return deliveryQuotes;
}

void CSessionData::SetFareLists(FareLists lists) {
    Lock lock = Acquire();
    fareLists = std::move(lists);
}

void CSessionData::SetListedOrders(std::vector<std::string> localOrderNos) {
    Lock lock = Acquire();
    listedOrders = std::move(localOrderNos);
}

}  // namespace trading
