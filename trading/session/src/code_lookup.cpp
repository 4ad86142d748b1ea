/*
 * Translates trading codes to display names and back, and answers small questions about session
 * state, quotes and positions for the order panel. The name functions go through Forward or
 * Reverse with a list number and, apart from GetInstStatName, hand the input back when the table
 * has no match. Functions that walk CSessionData directly take its lock for the whole scan and
 * return plain values or copies. The two helper classes keep a bare pointer to the session data,
 * so SetQuoteMap or Bind must run before their lookups can find anything.
 */
#include "trading/code_lookup.h"

#include <algorithm>

#include "base/text.h"
#include "trading/order_codes.h"
#include "trading/session_data.h"
#include "trading/utility.h"

namespace trading {
namespace {

// The list number selects the code table. A code without an entry comes back unchanged, so the
// user still sees the raw code instead of a blank.
std::string Forward(const CReferenceData& refs, int list, const std::string& code) {
    return refs.FindCodeDesc(list, code).value_or(code);
}
// An unknown name is returned as it came, so a caller cannot tell a miss from a hit by the result
// alone.
std::string Reverse(const CReferenceData& refs, int list, const std::string& name) {
    return refs.FindCodeId(list, name).value_or(name);
}

// This pair is answered before list 0 is consulted, in both directions. Both functions must use
// the same two constants, or a name shown to the user would not convert back to its code.
const char* const kCancelCode = "4061";
const char* const kCancelName = "撤单";

}  // namespace

std::string GetExchCodeName(const CReferenceData& refs, const std::string& code) {
    if (code == kCancelCode) return kCancelName;
    return Forward(refs, 0, code);
}
std::string GetExchCodeByName(const CReferenceData& refs, const std::string& name) {
    if (name == kCancelName) return kCancelCode;
    return Reverse(refs, 0, name);
}
// The numbers from here on are positions of lists in the reference data. A name function and its
// ByName partner must use the same number, as with 11 and 13 below.
std::string GetOffsetFlagName(const CReferenceData& r, const std::string& c) {
    return Forward(r, 1, c);
}
std::string GetLongShortName(const CReferenceData& r, const std::string& c) {
    return Forward(r, 4, c);
}
std::string GetMarketName(const CReferenceData& r, const std::string& c) {
    return Forward(r, 5, c);
}
std::string GetEntrStatName(const CReferenceData& r, const std::string& c) {
    return Forward(r, 6, c);
}
std::string GetCancelFlagName(const CReferenceData& r, const std::string& c) {
    return Forward(r, 7, c);
}
std::string GetTermTypeName(const CReferenceData& r, const std::string& c) {
    return Forward(r, 8, c);
}
std::string GetAccessWayName(const CReferenceData& r, const std::string& c) {
    return Forward(r, 9, c);
}
std::string GetCheckStatName(const CReferenceData& r, const std::string& c) {
    return Forward(r, 10, c);
}
std::string GetSheetStatName(const CReferenceData& r, const std::string& c) {
    return Forward(r, 11, c);
}
std::string GetSheetStatByName(const CReferenceData& r, const std::string& n) {
    return Reverse(r, 11, n);
}
std::string GetPickupTypeName(const CReferenceData& r, const std::string& c) {
    return Forward(r, 12, c);
}
std::string GetCertTypeName(const CReferenceData& r, const std::string& c) {
    return Forward(r, 13, c);
}
std::string GetCertTypeByName(const CReferenceData& r, const std::string& n) {
    return Reverse(r, 13, n);
}
std::string GetAcctStatName(const CReferenceData& r, const std::string& c) {
    return Forward(r, 14, c);
}
std::string GetInstStatName(const CReferenceData& r, const std::string& c) {
    // Unlike its neighbours, this lookup gives an empty string for an unknown code, so callers can
    // test for a miss.
    return r.FindCodeDesc(15, c).value_or(std::string());
}
std::string GetFcOrderStateName(const CReferenceData& r, const std::string& c) {
    return Forward(r, 16, c);
}
std::string GetDeliFlagName(const CReferenceData& r, const std::string& c) {
    return Forward(r, 17, c);
}

// Falls back to the product code itself when the product is unknown.
std::string GetProdName(const CReferenceData& refs, const std::string& prodCode) {
    const std::optional<ProdCodeInfo> p = refs.FindProd(prodCode);
    return p ? p->prod_name : prodCode;
}

// On a miss the function returns false and leaves out exactly as the caller passed it.
bool GetProdInfo(const CReferenceData& refs, ProdCodeInfo& out, const std::string& prodCode) {
    const std::optional<ProdCodeInfo> p = refs.FindProd(prodCode);
    if (!p) return false;
    out = *p;
    return true;
}

// Same lookup as GetProdInfo with the last two arguments swapped.
bool FindProdInfo(const CReferenceData& refs, const std::string& prodCode, ProdCodeInfo& out) {
    return GetProdInfo(refs, out, prodCode);
}

std::string GetVarietyName(const CReferenceData& refs, const std::string& varietyId) {
    const std::optional<VarietyInfo> v = refs.FindVariety(varietyId);
    return v ? v->name : varietyId;
}

bool GetVarietyInfo(const CReferenceData& refs, const std::string& varietyId, VarietyInfo& out) {
    const std::optional<VarietyInfo> v = refs.FindVariety(varietyId);
    if (!v) return false;
    out = *v;
    return true;
}

// Gives the index of the first match or -1. The lock ends with the call, so the index holds only
// while instStates is unchanged; a caller that uses it later must guard against that.
int FindInstStateIndex(const CSessionData& data, const std::string& instID) {
    CSessionData::Lock lock = data.Acquire();
    for (size_t i = 0; i < data.instStates.size(); ++i) {
        if (data.instStates[i].instID == instID) return static_cast<int>(i);
    }
    return -1;
}

// Returns a copy made under the lock. An empty result can mean an unknown instrument or an entry
// whose state is empty.
std::string GetInstTradeState(const CSessionData& data, const std::string& instID) {
    CSessionData::Lock lock = data.Acquire();
    for (const InstStateInfo& s : data.instStates) {
        if (s.instID == instID) return s.tradeState;
    }
    return {};
}

bool IsListedOrder(const CSessionData& data, const std::string& localOrderNo) {
    CSessionData::Lock lock = data.Acquire();
    return std::find(data.listedOrders.begin(), data.listedOrders.end(), localOrderNo) !=
           data.listedOrders.end();
}

// True as soon as one deferred order maps to code 4041 or 4042 and its status is none of c, d and
// 2. Orders with other codes are ignored whatever their status.
bool HasPendingOpenOrder(const CSessionData& data) {
    CSessionData::Lock lock = data.Acquire();
    for (const auto& [key, order] : data.orders.deferOrders) {
        // The order has no ready exchange code here; it is derived from the offset flag and the
        // buy or sell side together.
        const std::string code = DeferExchCode(order.offSetFlag, order.buyOrSell);
        if (code != "4041" && code != "4042") continue;
        if (order.status != "c" && order.status != "d" && order.status != "2") return true;
    }
    return false;
}

// ---- order panel services ------------------------------------------------------------------

bool CQuotePriceHelper::SetQuoteMap(const CSessionData* data) {
    // The pointer is not owned and must outlive its use here. Passing null detaches the helper,
    // after which FindQuote finds nothing.
    data_ = data;
    return true;
}

std::optional<QuotationInfo> CQuotePriceHelper::FindQuote(const std::string& instID) const {
    if (data_ == nullptr) return std::nullopt;
    return data_->FindQuotation(instID);
}

// Starts with the price on the opposite side, ask for a buy and bid for a sell, then tries last,
// last settlement and last close. Zero counts as no price. With ask1 = 0, last = 40055 and a
// divisor of 100, a buy gets 400.55.
double CQuotePriceHelper::GetOrderPrice(const QuotationInfo& q, bool buy) const {
    for (int32_t v : {buy ? q.ask1 : q.bid1, q.last, q.lastSettle, q.lastClose}) {
        if (v != 0) return v / divisor_;
    }
    return 0.0;
}

// Returns -1 without touching out when there is no quote, 1 when the chosen price is zero, and 0
// otherwise. In the zero case out is still written, as 0.00. A kind other than 0, 1 or 2 leaves v
// at zero and so also gives 1.
int CQuotePriceHelper::FormatPrice(std::string& out, const std::string& instID, int kind) const {
    const std::optional<QuotationInfo> q = FindQuote(instID);
    if (!q) return -1;
    int32_t v = 0;
    if (kind == 2) {
        v = q->last;
    } else if (kind == 0) {
        v = q->bid1;
    } else if (kind == 1) {
        v = q->ask1;
    }
    out = base::Format("%.2f", v / divisor_);
    return v == 0 ? 1 : 0;
}

void CPositionLookup::Bind(const CSessionData* data) { data_ = data; }

// No result can mean an empty instrument, no bound data or no position. A found position yields a
// side even if that side holds nothing.
std::optional<PosiSide> CPositionLookup::GetPositionSide(const std::string& instID,
                                                         bool isLong) const {
    if (instID.empty() || data_ == nullptr) return std::nullopt;
    const std::optional<DeferPosiInfo> posi = data_->FindForwardPosition(instID);
    if (!posi) return std::nullopt;
    return isLong ? posi->longSide : posi->shortSide;
}

std::optional<StorageInfo> CPositionLookup::GetStorage(const std::string& code) const {
    if (code.empty() || data_ == nullptr) return std::nullopt;
    // The lock must last until the entry has been copied into the result, because the iterator
    // points into the shared map.
    CSessionData::Lock lock = data_->Acquire();
    auto it = data_->spotStorage.find(code);
    if (it == data_->spotStorage.end()) return std::nullopt;
    return it->second;
}

// Codes 4041 and 4043 select the long side and 4044 the short side. Any other code gives no
// result, just like a missing position.
std::optional<PosiSide> CPositionLookup::GetCloseSide(const std::string& instID,
                                                      const std::string& exchCode) const {
    if (exchCode == "4041" || exchCode == "4043") return GetPositionSide(instID, true);
    if (exchCode == "4044") return GetPositionSide(instID, false);
    return std::nullopt;
}

}  // namespace trading
