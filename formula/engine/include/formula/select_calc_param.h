// The batch calculation request that the formula library's selection dialogs and the report
// grids hand the quotation client, the instrument ranges it names, and the records the client's
// calculation jobs report back with "Compile Data". Both sides of the formula channel build and
// read these in one process, so they are plain in-memory records.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formula/shared_records.h"
#include "formula/value.h"
#include "ui/types.h"

struct CommRealTimeDataEmpty;

class SingleSelCondition;
class UnionSelCondition;
class StockUserInfo;
class FormulaIndicatorSortResult;

// One entry of an instrument range.
struct StockArea {
    static constexpr int32_t kBlockByName = -1;  // the block named by `name`
    static constexpr int32_t kSingleCode = -2;   // the instrument whose code is `name`

    std::string name;
    int32_t kind = 0;  // a market word such as 0x1101, or one of the two above
};
using StockAreaList = std::vector<StockArea>;

// Flag word of a request.
enum SelectCalcFlag : uint16_t {
    kJobAlarm = 0x0010,
    kJobExRightsOption = 0x0020,     // passed on to the bar read as its ex-rights option
    kJobKeepHits = 0x0040,           // keep each selected instrument's hits for the K-line chart
    kJobFirstBarOnOrAfter = 0x0080,  // indicator ranking: the end date picks the bar on or after it
    kJobSingle = 0x0100,             // the single condition, within the date range
    kJobCombined = 0x0200,           // the conditions of a combined condition
    kJobIndicatorRanking = 0x0400,   // job kind; inside the intelligent selection: value mode
    kJobHistory = 0x1000,            // every bar examined, every hit kept
    kJobBlockReport = 0x2000,
    kJobExchange = 0x4000,
    kJobIntelligent = 0x8000,
};
inline constexpr uint16_t kJobConditionBits = kJobSingle | kJobCombined | kJobIndicatorRanking;

// A result column a requester wants filled: its id (given by the calculation) and its name.
// Report columns derive from it.
struct CalcColumnEntry {
    virtual ~CalcColumnEntry() = default;
    int32_t id = -1;
    std::string name;
};
// A report column that a built-in function computes: the block report and the indicator ranking
// call `callback` directly with `arguments` (the built-in's argument nodes, the requester's).
struct CalcReportColumn : CalcColumnEntry {
    FormulaNodeList* arguments = nullptr;  // may be null
    BuiltinCallback callback = nullptr;
};

// One block of the block report: its name, its members and the instrument of its index (may be
// null).
struct CalcReportBlock {
    std::string name;
    std::vector<StockUserInfo*> members;
    StockUserInfo* indexInstrument = nullptr;
};
// The members' real-time records by code text; the requester's.
using CalcQuoteMap = std::map<std::string, CommRealTimeDataEmpty*>;

// The columns of a request, and the indicator ranking's conditions.
struct CalcColumnSet {
    std::vector<CalcColumnEntry*>* columns = nullptr;
    // The indicator ranking's conditions (each gives the last values of its formula's lines).
    std::vector<SingleSelCondition*>* conditions = nullptr;
};

// The request. The requester owns it and everything it points to, for as long as the run lasts.
struct SelectCalcParam {
    uint16_t flags = 0;
    const StockAreaList* ranges = nullptr;
    // The intelligent selection's conditions; the indicator selection's result name.
    UnionSelCondition* intelligentConditions = nullptr;
    const std::string* resultName = nullptr;
    SingleSelCondition* single = nullptr;
    UnionSelCondition* combined = nullptr;
    int32_t endDate = 0;    // yyyymmdd
    int32_t beginDate = 0;  // yyyymmdd, 0 for no date range; intelligent selection: bar count
    CalcColumnSet* columns = nullptr;
    // Where progress and the end of the run go; 0 for the window that started the run.
    ui::HWND replyWindow = 0;
    // The block report's blocks and their members' quotes.
    const std::vector<CalcReportBlock*>* blocks = nullptr;
    const CalcQuoteMap* quotes = nullptr;

    uint16_t Kind() const { return flags & (kJobIntelligent | kJobBlockReport | kJobExchange); }
};

// "Compile Data" codes a calculation job sends to its reply window.
enum CalcReplyCode : int {
    kCalcReplyProgress = 4,       // lParam: FormulaCalcProgress*
    kCalcReplyDone = 5,           // lParam: the request's flag word
    kCalcReplyExchangeRow = 15,   // lParam: the exchange calculation's row
    kCalcReplyAlarmHit = 27,      // lParam: the alarm hit, or 0
    kCalcReplyColumnsAdded = 30,  // lParam: ColumnsRegisteredNotice*
};
// "Compile Data" codes the selection dialogs send to their host to start a run.
enum SelectionRunRequest : int {
    kRequestStopCalculation = 9,
    kRequestConditionRun = 29875,
    kRequestIndicatorRun = 29877,
    kRequestQuoteUpdate = 29878,
};

// What an instrument that was selected contributes: the job's result columns, the instrument
// and the instruments selected so far.
struct CalcResultBlock {
    TavDrawData number{kFormulaNoValue};
    const std::vector<std::unique_ptr<FormulaIndicatorSortResult>>* results = nullptr;
    StockUserInfo* instrument = nullptr;
    const std::vector<StockUserInfo*>* selected = nullptr;
};

// A row of the exchange calculation (message 15): per condition line 1's value at the last bar,
// then the instrument's tradable share count. The end of the run is a row whose index is the
// number of instruments + 2.
struct ExchangeCalcRecord {
    int32_t index = 0;
    std::vector<double> values;
};

// Progress after each instrument.
struct FormulaCalcProgress {
    int32_t reserved[4] = {};
    int32_t selected = 0;  // instruments selected so far
    StockUserInfo* instrument = nullptr;
    int32_t total = 0;
    int32_t index = 0;
    CalcResultBlock* result = nullptr;  // null when this instrument was not selected
};

// Columns got ids [firstId, endId) in `registry`.
struct ColumnsRegisteredNotice {
    int32_t reserved[6] = {};
    int32_t endId = 0;
    int32_t firstId = 0;
    FormulaIndicatorSortResult* registry = nullptr;
};
