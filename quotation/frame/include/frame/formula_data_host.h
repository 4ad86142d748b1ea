// The quotation client's answers to the formula engine's data requests, over its instrument
// tables and its local data store: installed for the whole process while the quote service
// runs, so that formulas evaluated in the client (charts, jobs) read the client's data.
#pragma once

#include "formula/data_host.h"

class QuotationDataHost : public FormulaDataHost {
  public:
    const StockUserInfo* FindStockByCode(std::string_view code) override;
    int32_t GetPriceUnit(const CodeInfo& code) override;
    int16_t GetDecimals(const CodeInfo& code) override;
    // The day bars of the request's instrument from the local store; each thread keeps its
    // own, valid until its next request.
    HostBarRecord GetBars(const QuoteRequest& request) override;
    const HisFinanceData* GetFinanceRecord(const CodeInfo& code) override;
    ExRightsArray GetExRights(const CodeInfo& code) override;
    // The client keeps no current-quote records in the record's form: none.
    const StockQuoteRecord* GetQuoteRecord(std::string_view code) override;
    const StockUserInfo* FindStockOrCurrent(const CodeInfo& code) override;
};

void InstallFormulaDataHost();
void RemoveFormulaDataHost();
