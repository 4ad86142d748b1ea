// The working records of the batch formula calculation: one calculation object per condition
// (its formula's computed lines, its bar request and its hits), the groups of conditions a job
// evaluates together, and the result columns a job fills per instrument.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formula/data_host.h"
#include "formula/select_calc_param.h"
#include "formula/selection_hits.h"
#include "formula/shared_records.h"

class CExpValue;
class CValue;
class SingleSelCondition;
class StockUserInfo;

// The result columns of a job: their names, and per column the current instrument's number or
// text.
class FormulaIndicatorSortResult {
  public:
    struct Column {
        int32_t id = 0;
        std::string name;
    };

    int32_t AddColumn(int32_t id, std::string name);
    // The number cell of the column takes the cell's value (made without a value first).
    void SetNumber(int32_t id, const TavDrawData& cell);
    void SetText(int32_t id, std::string text);
    const TavDrawData* FindNumber(int32_t id) const;
    const std::string* FindText(int32_t id) const;
    // Every number back to no value, every text empty; the columns stay.
    void ResetValues();
    void Clear();
    const std::vector<Column>& Columns() const { return columns_; }

  private:
    std::vector<Column> columns_;
    std::map<int32_t, TavDrawData> numbers_;
    std::map<int32_t, std::string> texts_;
};

// Column ids come from one counter shared by every job of the process.
inline constexpr int32_t kFirstColumnId = 11324;
inline constexpr int32_t kJobColumnId = 11364;
int32_t GetColumnCounter();
void SetColumnCounter(int32_t value);
// Takes the next id.
int32_t NextColumnId();

// The bar request of a calculation object: the quote request head, then the history-bar body.
#pragma pack(push, 1)
struct HistoryBarBody {
    uint16_t multiplier = 0;
    uint16_t skipped = 0;
    uint16_t reserved4[2] = {};
    uint16_t count = 0;
    uint16_t periodKind = 0;
    CodeInfo code;
};
struct CalcBarRequest {
    QuoteRequestHead head;
    HistoryBarBody body;

    // The first 28 bytes with the instrument's key in bytes 20 to 27, as a one-instrument
    // request of the data source.
    QuoteRequest AsQuoteRequest() const;
};
#pragma pack(pop)
static_assert(sizeof(HistoryBarBody) == 20 && sizeof(CalcBarRequest) == 40);
inline constexpr uint16_t kCalcBarRequestType = 0x0402;
inline constexpr uint16_t kCalcBarRequestCount = 3;

// The calculation object of one condition.
struct CalcRetData {
    explicit CalcRetData(SingleSelCondition* c = nullptr) : condition(c) {}
    CalcRetData(const CalcRetData&) = delete;
    CalcRetData& operator=(const CalcRetData&) = delete;

    // Sets the request's period from a period number (1 one-minute ... 6 day, 7 week, 8 month,
    // 9 multi-day, 10 180-minute); a number the period table does not know leaves it unchanged.
    void SetPeriod(int period);
    void AddHit(int32_t date, int32_t bar) { hits.push_back({date, bar}); }

    SingleSelCondition* condition = nullptr;  // borrowed
    CLineProperty* line1 = nullptr;           // borrowed from lineResults
    CLineProperty* line2 = nullptr;
    CLineProperty* line3 = nullptr;
    CValue* resolved1 = nullptr;  // the formula's output lines the condition names
    CValue* resolved3 = nullptr;
    CValue* resolved2 = nullptr;
    bool resolved = false;
    FormulaIndicatorSortResult* registry = nullptr;  // borrowed; only the ranking gives one
    std::vector<std::unique_ptr<CLineProperty>> lineResults;
    std::vector<int32_t> lineColumns;  // the column id of each line result (0: none)
    CalcBarRequest request{};
    int32_t volumeUnit = 0;
    uint32_t sourceFlag = 0;  // date bits of the data source while this condition computes
    int32_t lastResult = 0;
    SelectionHits hits;
    std::vector<StockUserInfo*> hitInstruments;
};

// One group of conditions of a job.
struct UnionCalc {
    int32_t windowStart = 0;  // days back: the later bound of the window of a later group
    int32_t windowEnd = 0;    // the earlier bound
    bool all = false;         // every condition must hold; else one is enough
    std::vector<std::unique_ptr<CalcRetData>> conditions;
    SelectionHits hits;
};
using CalcGroupList = std::vector<std::unique_ptr<UnionCalc>>;
