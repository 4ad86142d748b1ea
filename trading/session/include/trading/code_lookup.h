// Read-only lookups: code to display text (and back), instrument and variety records, trade
// states, the orders of the order-flow list, and the price and position services of the order
// panel. Every search is linear, exact and byte for byte; the first match wins. Results are
// copies, so the lookups may run on any thread.
#pragma once

#include <optional>
#include <string>

#include "trading/positions.h"
#include "trading/quotation.h"
#include "trading/reference_data.h"

namespace trading {

class CSessionData;

// Code lists to texts. Forward lookups give the code's text, reverse ones the text's code; when
// nothing matches they give the argument back (GetInstStatName gives an empty text).
std::string GetExchCodeName(const CReferenceData& refs, const std::string& code);
std::string GetExchCodeByName(const CReferenceData& refs, const std::string& name);
std::string GetOffsetFlagName(const CReferenceData& refs, const std::string& code);
std::string GetLongShortName(const CReferenceData& refs, const std::string& code);
std::string GetMarketName(const CReferenceData& refs, const std::string& code);
std::string GetEntrStatName(const CReferenceData& refs, const std::string& code);
std::string GetCancelFlagName(const CReferenceData& refs, const std::string& code);
std::string GetTermTypeName(const CReferenceData& refs, const std::string& code);
std::string GetAccessWayName(const CReferenceData& refs, const std::string& code);
std::string GetCheckStatName(const CReferenceData& refs, const std::string& code);
std::string GetSheetStatName(const CReferenceData& refs, const std::string& code);
std::string GetSheetStatByName(const CReferenceData& refs, const std::string& name);
std::string GetPickupTypeName(const CReferenceData& refs, const std::string& code);
std::string GetCertTypeName(const CReferenceData& refs, const std::string& code);
std::string GetCertTypeByName(const CReferenceData& refs, const std::string& name);
std::string GetAcctStatName(const CReferenceData& refs, const std::string& code);
std::string GetInstStatName(const CReferenceData& refs, const std::string& code);
std::string GetFcOrderStateName(const CReferenceData& refs, const std::string& code);
std::string GetDeliFlagName(const CReferenceData& refs, const std::string& code);

// Reference records.
std::string GetProdName(const CReferenceData& refs, const std::string& prodCode);
bool GetProdInfo(const CReferenceData& refs, ProdCodeInfo& out, const std::string& prodCode);
bool FindProdInfo(const CReferenceData& refs, const std::string& prodCode, ProdCodeInfo& out);
std::string GetVarietyName(const CReferenceData& refs, const std::string& varietyId);
bool GetVarietyInfo(const CReferenceData& refs, const std::string& varietyId, VarietyInfo& out);

// Trade states and orders.
int FindInstStateIndex(const CSessionData& data, const std::string& instID);
std::string GetInstTradeState(const CSessionData& data, const std::string& instID);
bool IsListedOrder(const CSessionData& data, const std::string& localOrderNo);
// True while a deferred opening order ("4041"/"4042") is pending: state none of "c", "d", "2".
bool HasPendingOpenOrder(const CSessionData& data);

// Prices of the quotation store for the order panel.
class CQuotePriceHelper {
  public:
    bool SetQuoteMap(const CSessionData* data);
    std::optional<QuotationInfo> FindQuote(const std::string& instID) const;
    // First non-zero of ask1 (buying) or bid1 (selling), last, lastSettle, lastClose, divided
    // by the divisor; 0 when all are 0.
    double GetOrderPrice(const QuotationInfo& quotation, bool buy) const;
    // Kind 2 last, 0 bid1, 1 ask1 (else 0) as "%.2f"; -1 without a quotation (text untouched),
    // 1 for a zero value, else 0.
    int FormatPrice(std::string& out, const std::string& instID, int kind) const;
    double Divisor() const { return divisor_; }

  private:
    double divisor_ = 100.0;
    const CSessionData* data_ = nullptr;
};

// The customer's forward positions and spot storage for the order panel's overflow check.
class CPositionLookup {
  public:
    void Bind(const CSessionData* data);
    // The long or short side of the instrument's position; nothing for an empty code or an
    // instrument without a record.
    std::optional<PosiSide> GetPositionSide(const std::string& instID, bool isLong) const;
    std::optional<StorageInfo> GetStorage(const std::string& code) const;
    // "4041" and "4043" the long side, "4044" the short side, any other code nothing.
    std::optional<PosiSide> GetCloseSide(const std::string& instID,
                                         const std::string& exchCode) const;

  private:
    const CSessionData* data_ = nullptr;
};

}  // namespace trading
