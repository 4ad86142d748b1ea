// Fixture of the built-in tests: the real built-in registry in the shared function table, a
// data source whose series the test writes cell by cell, and formulas compiled from text and
// evaluated over it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/markers.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"

namespace builtins_test {

inline constexpr double NV = kFormulaNoValue;

// The series of a test data source by name: "O", "H", "L", "C", "V", "A" (amount), "D" (date),
// "N" (net value). Series not given hold no value; all have the length of the longest.
using Columns = std::map<std::string, std::vector<double>>;

// The result of evaluating a formula: its number, and the cells when it wrote a series.
struct Result {
    double number = NV;
    std::vector<double> cells;
    bool series = false;
};

class BuiltinsTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A data source of the columns with the given options (day or minute dates).
    std::unique_ptr<CQXDataSource> MakeSource(const Columns& columns, uint32_t options = 0);

    // Compiles `text` (one expression) and evaluates it over `source` in series mode, or in
    // single-bar mode at `index` when index >= 0. Fails the test when the text does not compile.
    Result Eval(std::string_view text, CQXDataSource* source, int index = -1);
    // Compiles `text` and evaluates it into `item` (which keeps the cells with their
    // attachments); the number.
    double EvalInto(std::string_view text, FormulaResultItem* item);
    // Gives the data source an instrument (request code and market).
    static void SetInstrument(CQXDataSource* source, uint16_t market, const char* code);

    // Evaluates over the fixture's current source (set by Use).
    Result Eval(std::string_view text, int index = -1) { return Eval(text, source_.get(), index); }
    void Use(const Columns& columns, uint32_t options = 0) {
        source_ = MakeSource(columns, options);
    }
    CQXDataSource* source() { return source_.get(); }

    CMapVariabile* functions() { return functions_; }

  private:
    CMapVariabile* formulas_ = nullptr;
    CMapVariabile* hostVariables_ = nullptr;
    CMapVariabile* functions_ = nullptr;
    CMapVariabile* savedFormulas_ = nullptr;
    CMapVariabile* savedHostVariables_ = nullptr;
    CMapVariabile* savedFunctions_ = nullptr;
    std::unique_ptr<CQXDataSource> source_;
    // The bars the data sources were filled from stay the filler's: kept for the test.
    std::vector<std::unique_ptr<std::vector<StockDay>>> bars_;
};

// Cells compared one by one: no value must be no value, numbers equal within `tolerance`
// (relative to the larger magnitude, absolute below 1).
::testing::AssertionResult CellsNear(const std::vector<double>& actual,
                                     const std::vector<double>& expected, double tolerance = 1e-9);

// The cells of a series result, with a message when the result is not a series.
#define EXPECT_CELLS(result, ...)                                                           \
    do {                                                                                    \
        const ::builtins_test::Result r_ = (result);                                        \
        EXPECT_TRUE(r_.series) << "not a series, number " << r_.number;                     \
        EXPECT_TRUE(::builtins_test::CellsNear(r_.cells, std::vector<double> __VA_ARGS__)); \
    } while (0)

}  // namespace builtins_test
