/*
 * Runs one formula at a time over hand-written series. Setup swaps the shared symbol tables for
 * fresh ones holding the system functions, and teardown puts the earlier ones back. In between, a
 * test builds a data source from named columns, compiles a text and evaluates it over that source.
 * Written cells are copied out as plain doubles, and a tolerant comparison prints both lists when
 * they differ.
 */
#include "builtins_test_support.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "common/formula_cell.h"
#include "common/formula_shared_objects.h"
#include "formula/engine_context.h"
#include "formula/errors.h"
#include "formula/system_fun.h"

namespace builtins_test {

namespace {

// MakeSource walks this map rather than the test's columns, so a series the test leaves out is set
// to NV too. A column under a name that is not here adds only its length.
const std::map<std::string, int16_t> kSeriesIds = {
    {"O", CQXDataSource::kSeriesOpen},   {"H", CQXDataSource::kSeriesHigh},
    {"L", CQXDataSource::kSeriesLow},    {"C", CQXDataSource::kSeriesClose},
    {"V", CQXDataSource::kSeriesVolume}, {"A", CQXDataSource::kSeriesAmount},
    {"D", CQXDataSource::kSeriesDate},   {"N", CQXDataSource::kSeriesNetValue},
};

std::string Errors() {
    std::string out;
    for (int i = 0; i < GetErrorCount(); ++i) {
        const nodErrorInfo* e = GetErrorAt(i);
        out += " " + std::to_string(e->code) + "@" + std::to_string(e->start);
    }
    return out;
}

// 17 significant digits tell any two different doubles apart, so a failed comparison does not
// print two equal-looking numbers.
std::string Show(double v) {
    if (v == NV) return "NV";
    std::ostringstream out;
    out.precision(17);
    out << v;
    return out.str();
}

}  // namespace

void BuiltinsTest::SetUp() {
    SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
    // The earlier tables must be read before SetSharedTables replaces them, or TearDown would have
    // nothing to restore.
    savedFormulas_ = GetFormulaTable();
    savedHostVariables_ = GetHostVariableTable();
    savedFunctions_ = GetFunctionTable();
    formulas_ = new CMapVariabile();
    hostVariables_ = new CMapVariabile();
    functions_ = new CMapVariabile();
    RegisterSystemFunctions(functions_);
    SetSharedTables(formulas_, hostVariables_, functions_);
}

void BuiltinsTest::TearDown() {
    source_.reset();
    // The earlier tables go back before the fixture's own are freed, so the shared pointers do not
    // name freed tables.
    SetSharedTables(savedFormulas_, savedHostVariables_, savedFunctions_);
    CMapVariabile::FreeAll(formulas_, true);
    CMapVariabile::FreeAll(hostVariables_, true);
    CMapVariabile::FreeAll(functions_, true);
}

std::unique_ptr<CQXDataSource> BuiltinsTest::MakeSource(const Columns& columns, uint32_t options) {
    size_t count = 0;
    for (const auto& [name, values] : columns) count = std::max(count, values.size());
    auto source = std::make_unique<CQXDataSource>(nullptr, 0);
    source->RemoveOptions(source->GetOptions());
    source->AddOptions(options);
    // Bars of zeros (with the dates) make every series; the test's values are written into
    // the cells after.
    auto bars = std::make_unique<std::vector<StockDay>>(count);
    if (const auto dates = columns.find("D"); dates != columns.end()) {
        for (size_t i = 0; i < dates->second.size(); ++i) {
            const double d = dates->second[i];
            (*bars)[i].date = d == NV ? 0x7FFFFFFFu : static_cast<uint32_t>(d);
        }
    }
    // Volume, amount and price units are 1, so nothing is scaled; series 0 converts all series,
    // and false means no append.
    source->Fill(bars->data(), static_cast<int32_t>(count), 1, 1, 0, 1, 2, 0, false);
    // The source keeps the raw pointer to the bars. Moving the unique_ptr leaves the vector where
    // it is, so that pointer stays valid.
    bars_.push_back(std::move(bars));
    for (const auto& [name, id] : kSeriesIds) {
        TavDrawData* cells = source->GetSeries(id);
        if (cells == nullptr) continue;
        const auto it = columns.find(name);
        for (size_t i = 0; i < count; ++i) {
            // A column shorter than the longest is padded: with three closes and two opens, the
            // third open is NV.
            cells[i] = it != columns.end() && i < it->second.size() ? it->second[i] : NV;
        }
    }
    return source;
}

double BuiltinsTest::EvalInto(std::string_view text, FormulaResultItem* item) {
    CExpression formula;
    formula.SetName("T");
    formula.SetKind(kFormulaTech);
    const int errors = formula.CompileText(text);
    // ASSERT_EQ needs a void function, so the failure is recorded here and evaluation is skipped
    // by hand.
    EXPECT_EQ(errors, 0) << "compiling " << text << ":" << Errors();
    double number = NV;
    if (errors == 0) formula.EvaluateTree(&number, item);
    return number;
}

void BuiltinsTest::SetInstrument(CQXDataSource* source, uint16_t market, const char* code) {
    QuoteRequest request = source->GetRequest();
    request.code = CodeInfo(market, code);
    request.head.code = request.code;
    source->SetRequest(&request, source->GetPeriod());
}

Result BuiltinsTest::Eval(std::string_view text, CQXDataSource* source, int index) {
    Result result;
    CExpression formula;
    formula.SetName("T");
    formula.SetKind(kFormulaTech);
    const int errors = formula.CompileText(text);
    EXPECT_EQ(errors, 0) << "compiling " << text << ":" << Errors();
    if (errors != 0) return result;
    FormulaResultItem item(index >= 0 ? FormulaResultItem::kSingleBar : 0);
    item.index = std::max(index, 0);
    item.source = source;
    formula.EvaluateTree(&result.number, &item);
    // Both conditions are needed: without the marker number the result is a plain number and the
    // cells stay empty.
    if (item.cells != nullptr && result.number == kFormulaSeriesWritten) {
        result.series = true;
        for (int i = 0; i < item.count; ++i) result.cells.push_back(item.cells[i].value());
    }
    return result;
}

::testing::AssertionResult CellsNear(const std::vector<double>& actual,
                                     const std::vector<double>& expected, double tolerance) {
    bool ok = actual.size() == expected.size();
    for (size_t i = 0; ok && i < actual.size(); ++i) {
        const double a = actual[i], e = expected[i];
        if (a == NV || e == NV) {
            ok = a == e;
        } else {
            // For 1000 against 1000.0000005 the scale is 1000, so a tolerance of 1e-9 allows 1e-6
            // and the pair passes.
            const double scale = std::max({1.0, std::fabs(a), std::fabs(e)});
            ok = std::fabs(a - e) <= tolerance * scale;
        }
    }
    if (ok) return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << "cells {";
    for (double v : actual) out << " " << Show(v);
    out << " } expected {";
    for (double v : expected) out << " " << Show(v);
    out << " }";
    return ::testing::AssertionFailure() << out.str();
}

}  // namespace builtins_test
