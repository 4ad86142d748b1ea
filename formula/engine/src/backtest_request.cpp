/*
 * Runs a formula over a range of daily bars and hands the tested line, plus up to two operand
 * lines, to the backtest in preallocated buffers. ComputeBacktestLines picks the bar range by
 * date, feeds the bars to a data source, finds each output line by name and copies its cells out.
 * The buffers must have been allocated beforehand, because their capacity limits what is copied.
 * Index 0 of a filled buffer belongs to the bar that request->bars points at.
 */
#include "formula/backtest_request.h"

#include <algorithm>
#include <new>

#include "base/text.h"
#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"
#include "formula/value.h"

bool BacktestLineBuffers::Allocate(int32_t cells) {
    Free();
    if (cells < 1) return false;
    storage_.reset(new (std::nothrow) FormulaValueCell[size_t(cells) * kLineCount]);
    if (!storage_) return false;
    for (int i = 0; i < kLineCount; ++i) {
        this->cells[i] = storage_.get() + size_t(i) * size_t(cells);
        for (int32_t k = 0; k < cells; ++k) this->cells[i][k] = FormulaValueCell::kNoValue;
    }
    capacity = cells;
    return true;
}

void BacktestLineBuffers::Free() {
    storage_.reset();
    capacity = 0;
    for (int i = 0; i < kLineCount; ++i) {
        count[i] = 0;
        cells[i] = nullptr;
    }
}

bool IsLineOperand(const std::string& operand) {
    // Only the first character decides: "5.2" is a number, "MA5" names a line, and an empty
    // operand is neither.
    return !operand.empty() && !(operand[0] >= '0' && operand[0] <= '9');
}

namespace {

// The output line of that name (the first output line for an empty name), or null.
CValue* FindOutputLine(CExpression* formula, const std::string& name) {
    CMapVariabile* table = formula->GetLocalTable();
    const std::vector<CValue*>* order = table ? table->GetOrder() : nullptr;
    if (!order) return nullptr;
    for (CValue* value : *order) {
        if (!value || !value->TestFlag(kValueDrawnLine)) continue;
        if (name.empty()) return value;
        // An unnamed line can only be found through the empty name; its table key is never
        // compared.
        if (!value->TestFlag(kValueUnnamedLine) && base::EqualsNoCase(table->KeyOf(value), name))
            return value;
    }
    return nullptr;
}

// Copies the line's cells from bar `first` on into buffer `which`, at most the capacity.
void CopyLine(const CLineProperty& line, int32_t first, BacktestLineBuffers* buffers, int which) {
    const int32_t available = std::max(0, line.count - first);
    // With 100 cells in the line, first 40 and capacity 80, 60 cells are copied and the last 20
    // are set to no value.
    const int32_t n = std::min(available, buffers->capacity);
    FormulaValueCell* out = buffers->cells[which];
    for (int32_t i = 0; i < n; ++i) out[i] = line.cells[first + i].value();
    for (int32_t i = n; i < buffers->capacity; ++i) out[i] = FormulaValueCell::kNoValue;
    buffers->count[which] = n;
}

}  // namespace

int ComputeBacktestLines(TCaclTemp* request, const StockDay* bars, int32_t count, double priceUnit) {
    if (!request || !request->formula || !request->lines) return kBacktestNoResult;
    BacktestLineBuffers* buffers = request->lines;
    // Counts are cleared before the remaining checks, so an early return cannot leave a previous
    // run's lines looking filled.
    for (int i = 0; i < BacktestLineBuffers::kLineCount; ++i) buffers->count[i] = 0;
    request->bars = nullptr;
    if (!bars || count < 1) return kBacktestNoBars;
    // The last bar on or before the end date, and the first on or after the begin date.
    int32_t end = -1;
    // Both date searches rely on the bars being in ascending date order.
    for (int32_t i = count - 1; i >= 0; --i) {
        if (int32_t(bars[i].date) <= request->endDate) {
            end = i;
            break;
        }
    }
    // Index 0 is refused too: at least two bars must lie on or before the end date.
    if (end <= 0) return kBacktestNoBars;
    int32_t first = 0;
    while (first < count && int32_t(bars[first].date) < request->beginDate) ++first;
    // When no bar lies between the two dates, the range falls back to starting at the oldest bar.
    if (first > end) first = 0;

    CExpression* formula = request->formula;
    if (!formula->IsCompiled()) formula->Compile();
    CValue* tested = FindOutputLine(formula, request->lineName);
    if (!tested) return kBacktestNoResult;

    CQXDataSource source(nullptr, 0);
    if (request->key) {
        QuoteRequest quote;
        quote.head.code = *request->key;
        quote.code = *request->key;
        source.SetRequest(&quote, request->periodCode);
    }
    // The source gets the bars from the very first one, not from `first`, so that averages and the
    // like have their history; CopyLine drops the earlier results afterwards.
    source.Fill(bars, end + 1, 1.0, 1.0, 0, priceUnit > 0 ? priceUnit : 1.0, 2, 0, false);

    auto compute = [&](CValue* output, int which) -> bool {
        CLineProperty line;
        line.dataSource = &source;
        if (!output->Calculate(&line, 0, 0, nullptr) || !line.cells) return false;
        CopyLine(line, first, buffers, which);
        return true;
    };
    if (!compute(tested, 0)) return kBacktestNoResult;
    request->bars = bars + first;
    const std::string* operands[2] = {&request->operand1, &request->operand2};
    for (int k = 0; k < 2; ++k) {
        if (!IsLineOperand(*operands[k])) continue;
        CValue* line = FindOutputLine(formula, *operands[k]);
        // Operand k goes to buffer k + 1, as buffer 0 holds the tested line. A numeric operand
        // leaves its buffer's count at 0.
        if (!line || !compute(line, k + 1)) return kBacktestCopyFailed;
    }
    return kBacktestLinesFilled;
}
