/*
 * Keeps the columns and cells of an indicator sort result and sets up bar requests for a
 * calculation. Cells are found by column id, numbers and texts in separate maps, and the ids come
 * from a counter shared by the process.
 */
#include "qdata/calc_records.h"

#include <atomic>
#include <cstring>

#include "common/market_vocabulary.h"

namespace {

std::atomic<int32_t> g_columnCounter{kFirstColumnId};

}  // namespace

int32_t GetColumnCounter() { return g_columnCounter.load(); }
void SetColumnCounter(int32_t value) { g_columnCounter.store(value); }
// Returns the value before the increment, so the first id is kFirstColumnId unless the counter was
// set. Being atomic, two threads never draw the same one.
int32_t NextColumnId() { return g_columnCounter.fetch_add(1); }

int32_t FormulaIndicatorSortResult::AddColumn(int32_t id, std::string name) {
    columns_.push_back({id, std::move(name)});
    return id;
}

// Builds a new cell from the number alone; nothing else of the given cell is taken over.
void FormulaIndicatorSortResult::SetNumber(int32_t id, const TavDrawData& cell) {
    numbers_[id] = TavDrawData(cell.value());
}

void FormulaIndicatorSortResult::SetText(int32_t id, std::string text) { texts_[id] = std::move(text); }

const TavDrawData* FormulaIndicatorSortResult::FindNumber(int32_t id) const {
    auto it = numbers_.find(id);
    return it == numbers_.end() ? nullptr : &it->second;
}

const std::string* FormulaIndicatorSortResult::FindText(int32_t id) const {
    auto it = texts_.find(id);
    return it == texts_.end() ? nullptr : &it->second;
}

// Blanks the values but keeps columns and ids, unlike Clear.
void FormulaIndicatorSortResult::ResetValues() {
    for (auto& [id, cell] : numbers_) cell = TavDrawData(kFormulaNoValue);
    for (auto& [id, text] : texts_) text.clear();
}

void FormulaIndicatorSortResult::Clear() {
    columns_.clear();
    numbers_.clear();
    texts_.clear();
}

QuoteRequest CalcBarRequest::AsQuoteRequest() const {
    QuoteRequest r;
    r.head = head;
    r.code = body.code;
    return r;
}

void CalcRetData::SetPeriod(int period) {
    int multiplier = 1;
    unsigned short kind = 0;
    // An unknown period leaves the request and sourceFlag as they were.
    if (!GetPeriodTypeInfo(period, &multiplier, &kind)) return;
    request.body.multiplier = uint16_t(multiplier);
    request.body.periodKind = kind;
    request.head.type = kCalcBarRequestType;
    request.head.count = kCalcBarRequestCount;
    // Minute and second bars carry minute dates; every other period day dates.
    sourceFlag = (kind == kPeriodMinute || kind == kPeriodSecond || kind == 0x30) ? 0x2 : 0x1;
}
