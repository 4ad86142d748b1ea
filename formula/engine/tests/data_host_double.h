// Test doubles for the data-source tests: a host that answers the "Compile Data" data requests
// from tables the test fills, the shared-object hooks of the quotation client, and a temporary
// program folder.
#pragma once

#include <base/path.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "common/formula_cell.h"
#include "common/formula_shared_objects.h"
#include "common/stock_user_info.h"
#include "formula/data_host.h"

class DataHostDouble : public FormulaDataHost {
  public:
    // Instruments by code text; FindStockOrCurrent finds them by code text as well.
    void AddStock(uint16_t market, const std::string& code, int32_t priceUnit = 1,
                  int16_t decimals = 2) {
        auto& stock = stocks_[code];
        stock.codeInfo = CodeInfo(market, code.c_str());
        priceUnits_[code] = priceUnit;
        decimals_[code] = decimals;
    }

    const StockUserInfo* FindStockByCode(std::string_view code) override {
        ++calls[kFindStockByCode];
        const auto it = stocks_.find(std::string(code));
        return it != stocks_.end() ? &it->second : nullptr;
    }
    int32_t GetPriceUnit(const CodeInfo& code) override {
        ++calls[kGetPriceUnit];
        const auto it = priceUnits_.find(code.GetCode());
        return it != priceUnits_.end() ? it->second : 0;
    }
    int16_t GetDecimals(const CodeInfo& code) override {
        ++calls[kGetDecimals];
        const auto it = decimals_.find(code.GetCode());
        return it != decimals_.end() ? it->second : 0;
    }
    HostBarRecord GetBars(const QuoteRequest& request) override {
        ++calls[kGetBars];
        lastBarRequest = request;
        const auto it = bars.find(request.code.GetCode());
        if (it == bars.end() || it->second.empty()) return {};
        return {it->second.data(), static_cast<int32_t>(it->second.size())};
    }
    const HisFinanceData* GetFinanceRecord(const CodeInfo& code) override {
        ++calls[kGetFinanceRecord];
        const auto it = finance.find(code.GetCode());
        return it != finance.end() ? &it->second : nullptr;
    }
    ExRightsArray GetExRights(const CodeInfo& code) override {
        ++calls[kGetExRights];
        const auto it = exRights.find(code.GetCode());
        return it != exRights.end() ? it->second : ExRightsArray();
    }
    const StockQuoteRecord* GetQuoteRecord(std::string_view code) override {
        ++calls[kGetQuoteRecord];
        const auto it = quotes.find(std::string(code));
        return it != quotes.end() ? &it->second : nullptr;
    }
    const StockUserInfo* FindStockOrCurrent(const CodeInfo& code) override {
        ++calls[kFindStockOrCurrent];
        const auto it = stocks_.find(code.GetCode());
        return it != stocks_.end() ? &it->second : nullptr;
    }

    std::map<std::string, std::vector<StockDay>> bars;
    std::map<std::string, HisFinanceData> finance;
    std::map<std::string, ExRightsArray> exRights;
    std::map<std::string, StockQuoteRecord> quotes;
    std::map<uint32_t, int> calls;
    QuoteRequest lastBarRequest;

  private:
    std::map<std::string, StockUserInfo> stocks_;
    std::map<std::string, int32_t> priceUnits_;
    std::map<std::string, int16_t> decimals_;
};

// Installs the quotation client's allocation hooks for one test (and removes them after), so
// that host-made cells exist.
class SharedHooksScope {
  public:
    SharedHooksScope() { SetSharedObjectHooks(AllocSharedObject, FreeSharedObject); }
    ~SharedHooksScope() { SetSharedObjectHooks(nullptr, nullptr); }
};

// Points the program folder at a fresh temporary folder and restores it after.
class TempProgramFolder {
  public:
    TempProgramFolder() {
        saved_ = base::ProgramFolderNative();
        char pattern[] = "/tmp/formula_test_XXXXXX";
        if (mkdtemp(pattern) != nullptr) native_ = pattern;
        base::SetProgramFolder(native_);
    }
    ~TempProgramFolder() {
        base::SetProgramFolder(saved_);
        if (!native_.empty()) base::DeleteTree(base::WinPath(native_));
    }
    const std::string& native() const { return native_; }

  private:
    std::string native_;
    std::string saved_;
};

// A bar with the given date and prices; amount, volume and the eighth field follow.
inline StockDay MakeBar(uint32_t date, int32_t open, int32_t high, int32_t low, int32_t close,
                        int32_t amount = 0, uint32_t volume = 0, int32_t value8 = 0) {
    StockDay bar;
    bar.date = date;
    bar.open = open;
    bar.high = high;
    bar.low = low;
    bar.close = close;
    bar.amount = amount;
    bar.volume = volume;
    bar.price28 = value8;
    return bar;
}
