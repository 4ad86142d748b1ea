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
