// Shared fixture of the engine tests: a temporary program folder, the host's allocation hooks,
// the three shared tables with a few stand-in built-ins, and a tiny data source of bars.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/finance_data.h"
#include "formula/data_source.h"
#include "formula/errors.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"
#include "formula/value.h"

namespace formula_test {

// Installs the shared-object hooks and the shared tables of these tests (other tests of the
// executable install their own).
void EnsureHooks();

// The shared tables of the test process (the host's, in the product).
CMapVariabile* Formulas();
CMapVariabile* HostVariables();
CMapVariabile* Functions();
// The Windows-form program folder of the test process (with its trailing backslash).
const std::string& ProgramFolder();

// A bar of the tiny data source: prices in whole units (price unit 1).
struct Bar {
    uint32_t date;
    int32_t open, high, low, close;
    uint32_t volume = 100;
};
inline constexpr int32_t kNoBarValue = 0x7FFFFFFF;

// A data source filled from bars (price unit 1, all eight series).
std::unique_ptr<CQXDataSource> MakeSource(const std::vector<Bar>& bars);
// Bars 1..n with close = open + 1 = i, high = i + 2, low = i - 2.
std::vector<Bar> RisingBars(int n);

// The tree as text: (kind text|number left right).
std::string Dump(const nodElement* node);

// Errors of this thread as "code@start-end:text" lines.
std::string ErrorList();
bool HasError(int code);
const nodErrorInfo* FindError(int code);

// Compiles `source` into a fresh formula; the formula and the number of errors.
struct Compiled {
    std::unique_ptr<CExpression> formula;
    int errors = 0;
};
Compiled CompileSource(std::string_view source);

// Evaluates the tree of `formula` into a fresh item (style `style`) over `source`: the number,
// and the cells when the result is a series.
struct Evaluated {
    double number = kFormulaNoValue;
    std::vector<double> cells;
};
Evaluated EvaluateFormula(CExpression* formula, CQXDataSource* source, uint32_t style = 0);
// Compiles and evaluates a one-statement source.
Evaluated EvaluateSource(std::string_view source, CQXDataSource* dataSource = nullptr,
                         uint32_t style = 0);

// The cells of a line as numbers.
std::vector<double> LineValues(const CLineProperty& line);

}  // namespace formula_test
