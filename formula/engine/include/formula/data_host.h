// What a formula data source asks of its host: the host's side of the "Compile Data" data
// requests 0x10001 to 0x10008. The quotation client's page frame answers them; the formula
// library forwards them to the host window it connected to. One typed operation per request
// code, so that no answer is cast from a message result.
//
// The host is installed once, when the formula library connects to it (SetFormulaDataHost);
// without a host every request answers nothing and the data sources keep their defaults.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/code_info.h"
#include "common/finance_data.h"
#include "common/quote_record.h"

class StockUserInfo;

#pragma pack(push, 1)
// The 20-byte head of every quote request and answer.
struct QuoteRequestHead {
    uint16_t type = 0;
    uint8_t index = 0;  // sequence byte
    uint8_t flags = 0;
    uint32_t key = 0;  // the requesting object's key
    CodeInfo code;
    uint16_t count = 0;
    uint16_t option = 0;
};

// A request for one instrument: the head and one instrument key; constructed zeroed.
struct QuoteRequest {
    QuoteRequestHead head;
    CodeInfo code;
};
#pragma pack(pop)
static_assert(sizeof(QuoteRequestHead) == 20);
static_assert(sizeof(QuoteRequest) == 28);

// Request type of the bars a qualified call or a market-index built-in asks for.
inline constexpr uint16_t kQuoteRequestBars = 0x0412;

// The bars the host hands out for a request; they stay the host's and are valid until the next
// request.
struct HostBarRecord {
    const StockDay* bars = nullptr;
    int32_t count = 0;
};

class FormulaDataHost {
  public:
    // The "Compile Data" codes of the requests.
    enum Request : uint32_t {
        kFindStockByCode = 0x10001,
        kGetPriceUnit = 0x10002,
        kGetDecimals = 0x10003,
        kGetBars = 0x10004,
        kGetFinanceRecord = 0x10005,
        kGetExRights = 0x10006,
        kGetQuoteRecord = 0x10007,
        kFindStockOrCurrent = 0x10008,
    };

    virtual ~FormulaDataHost() = default;

    // 0x10001: the instrument record found by its code text; null when unknown.
    virtual const StockUserInfo* FindStockByCode(std::string_view code) = 0;
    // 0x10002: the instrument's price unit; 0 when the instrument is not found.
    virtual int32_t GetPriceUnit(const CodeInfo& code) = 0;
    // 0x10003: the instrument's price decimals.
    virtual int16_t GetDecimals(const CodeInfo& code) = 0;
    // 0x10004: the bars of the request from the local data store; empty when none.
    virtual HostBarRecord GetBars(const QuoteRequest& request) = 0;
    // 0x10005: the instrument's finance record; null when none. Valid until the next request.
    virtual const HisFinanceData* GetFinanceRecord(const CodeInfo& code) = 0;
    // 0x10006: the instrument's ex-rights events (shared with the host's map).
    virtual ExRightsArray GetExRights(const CodeInfo& code) = 0;
    // 0x10007: the current-quote record of the instrument found by its code text; null when
    // not found. Valid until the next request.
    virtual const StockQuoteRecord* GetQuoteRecord(std::string_view code) = 0;
    // 0x10008: the instrument record of the key, or of the current instrument for an empty key.
    virtual const StockUserInfo* FindStockOrCurrent(const CodeInfo& code) = 0;
};

// The host every data source of the process asks; null removes it. Set once when the formula
// library connects, before formulas evaluate; read from any thread.
void SetFormulaDataHost(FormulaDataHost* host);
FormulaDataHost* GetFormulaDataHost();
