// A formula text compiled with every built-in of the language, then, when it compiles, each of
// its lines calculated over a few bars as a chart calculates them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/finance_data.h"
#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "fuzz/fuzz_input.h"
#include "fuzz_engine.h"

namespace {

// Bars with a gap (no close on one bar) and a flat stretch, so that divisions by zero and
// missing values are reached.
std::vector<StockDay> MakeBars(size_t count) {
    std::vector<StockDay> bars(count);
    for (size_t i = 0; i < count; ++i) {
        const int32_t base = 1000 + static_cast<int32_t>(i % 7) * 10 - static_cast<int32_t>(i / 7);
        bars[i].date = 20240101 + static_cast<uint32_t>(i);
        bars[i].open = base;
        bars[i].high = base + 15;
        bars[i].low = i % 5 == 4 ? base + 15 : base - 12;
        bars[i].close = i == 3 ? 0x7FFFFFFF : base + 3;
        bars[i].volume = static_cast<uint32_t>(100 + i * 13);
        bars[i].amount = 1000 + static_cast<int32_t>(i);
    }
    return bars;
}

void AddParam(CExpression* formula, const char* name, double value) {
    auto* v = new CNumericValue();
    v->SetValue(value);
    formula->AddParam(name, v);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    formula_fuzz::SetUpEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const size_t barCount = input.TakeInRange<size_t>(0, 40);
    const std::string source = input.TakeRestAsString();

    auto formula = std::make_unique<CExpression>();
    formula->SetName("FUZZ");
    formula->SetKind(kFormulaTech);
    AddParam(formula.get(), "N", 5);
    AddParam(formula.get(), "M", 3);
    if (formula->CompileText(source) != 0 || !formula->GetTree()) return 0;

    std::vector<StockDay> bars = MakeBars(barCount);
    CQXDataSource dataSource(nullptr, 0);
    dataSource.Fill(bars.data(), static_cast<int32_t>(bars.size()), 1, 1, 0, 1, 2, 0, false);
    FormulaResultItem item(FormulaResultItem::kReportErrors);
    item.source = &dataSource;
    double number = 0;
    formula->EvaluateTree(&number, &item);

    CMapVariabile* lines = formula->GetLocalTable();
    if (const std::vector<CValue*>* order = lines ? lines->GetOrder() : nullptr) {
        for (CValue* value : *order) {
            CLineProperty line;
            line.dataSource = &dataSource;
            value->Calculate(&line, 0, 0, nullptr);
        }
    }
    return 0;
}
