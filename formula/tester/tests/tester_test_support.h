// Shared fixture of the tester tests: a temporary program folder, the shared formula tables
// with the built-in functions, formulas made from source, and a host double that answers the
// tester's requests from bars held in memory.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "common/finance_data.h"
#include "common/stock_user_info.h"
#include "formula/value.h"

class CExpression;
class CMapVariabile;

namespace tester_test {

class ProgramFolder {
  public:
    ProgramFolder();
    ~ProgramFolder();
    std::string native;   // native path, no trailing '/'
    std::string win;      // Windows form with its trailing '\'
    std::string setting;  // Windows form of Setting\ .

  private:
    std::string saved_;
};

// Installs the allocation hooks and the shared tables (once) and empties the formula table.
void ResetSharedTables();
CMapVariabile* Formulas();

// A compiled formula of `kind` put into the formula table; params are (name, min, max, value).
struct ParamSpec {
    std::string name;
    double minimum, maximum, value, step = 0;
};
CExpression* AddFormula(int kind, const std::string& name, const std::string& source,
                        const std::vector<ParamSpec>& params = {});

StockUserInfo MakeStock(uint16_t market, const char* code, const char* name = "");

std::string ReadBytes(const std::string& winPath);

}  // namespace tester_test

#include "formula_tester/backtest_engine.h"

namespace tester_test {

// A host with bars in memory: it computes the request's lines with the formula engine as the
// quotation client does, over the bars kept for the instrument's key.
class FixtureHost : public BacktestHost {
  public:
    StockUserInfo* LoadInstrument(const CodeInfo& key) override;
    int ComputeLines(TCaclTemp* request) override;
    int PriceUnit(uint16_t marketType) override;

    void AddInstrument(StockUserInfo* stock, std::vector<StockDay> bars);

    int priceUnit = 100;
    std::vector<uint16_t> unitAsked;
    int linesAsked = 0;

  private:
    std::map<uint64_t, StockUserInfo*> stocks_;
    std::map<uint64_t, std::vector<StockDay>> bars_;
};

// A day bar with prices in yuan (scaled by the price unit 100) and the open field carrying a
// signal code: 1 buy, 2 sell, 0 none.
StockDay FixtureBar(int32_t date, double close, int signal, double spread = 0.20);

// The fixture's trading system: ENTERLONG on open code 1, EXITLONG on open code 2.
CExpression* AddSignalSystem();

}  // namespace tester_test
