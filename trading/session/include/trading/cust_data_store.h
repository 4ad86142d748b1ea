// The logged-in customer's account data: the last reply of transaction 1020 (customer, funds,
// risk), the storage by variety, the frozen amounts by group and the deferred positions with
// their floating profit. Every operation runs under the store's own re-entrant lock and hands out
// copies; windows are told of changes only after the lock is released.
//
// Lock order: this store's lock may be held while the session data lock is taken (positions are
// valued at the quotation store's prices), never the other way round.
#pragma once

#include <map>
#include <string>

#include "trading/positions.h"
#include "trading/quotation.h"
#include "trading/trans_records.h"
#include "trading/utility.h"

namespace trading {

class CReferenceData;
class CSessionData;
class CWindowRegistry;

struct FundSummary {
    double reserved = 0.0;
    double f_curr_bal = 0.0;
    double f_can_use_bal = 0.0;
    double f_exch_froz_bal = 0.0;
    double floatProfit = 0.0;  // of all deferred positions
};

struct FundTexts {
    std::string f_curr_bal;
    std::string f_can_use_bal;
    std::string f_exch_froz_bal;
    std::string floatProfit;
    std::string reserved;  // always empty
};

class CCustDataStore {
  public:
    CCustDataStore(CReferenceData& refs, CSessionData& data, CWindowRegistry& windows);

    // Stores the parts of a successful reply that the request asked for ("1" flags), then
    // posts 2032 (positions), 2033 (storage), 2026 (funds), 2035 (customer) and 2034 to kind 62.
    void SetCustInfo(const Rsp1020CustInfo& response, const Req1020CustInfo& request);

    Rsp1020CustInfo GetCustInfo() const;
    std::string GetCustAbbr() const;
    FundSummary GetFundSummary() const;
    FundTexts GetFundTexts() const;
    // Usable funds less a floating loss (a floating profit adds nothing).
    double GetUsableFunds() const;
    // The floating profit of every side that holds lots.
    double SumFloatProfit() const;
    // Copies the group's amounts; `out` untouched for an absent group.
    bool GetFrozen(const std::string& groupId, FrozenInfo& out) const;
    int GetStorageCanUse(const std::string& varietyName) const;
    int GetDeferCanUse(const std::string& prodCode, bool isLong) const;
    std::map<std::string, StorageInfo> GetStorageMap() const;
    std::map<std::string, DeferPosiInfo> GetDeferPosiMap() const;
    bool GetDeferPosi(DeferPosiInfo& out, const std::string& prodCode) const;

    // Revalues the instrument's position at a deferred quotation's price; when it holds lots,
    // posts 2031 and then sends 2030 with a copy of it to the windows of kind 60.
    void OnDeferQuotation(const QuotationInfo& quotation);

  private:
    void LoadStorage(const HashtableMsg& table);
    void LoadFrozen(const HashtableMsg& table);
    void LoadDeferPosi(const HashtableMsg& table);
    void CopyCustFields(const Rsp1020CustInfo& response);
    void CopyFundFields(const Rsp1020CustInfo& response);
    static void CalcFloatProfit(DeferPosiInfo& position, int32_t price);

    CReferenceData& refs_;
    CSessionData& data_;
    CWindowRegistry& windows_;

    Rsp1020CustInfo lastReply;
    std::map<std::string, DeferPosiInfo> deferPosis;
    std::map<std::string, StorageInfo> storage;
    std::map<std::string, FrozenInfo> frozenAmounts;
    mutable CVornMutex lock;
};

}  // namespace trading
