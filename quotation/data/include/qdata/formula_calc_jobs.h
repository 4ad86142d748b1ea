// The batch formula calculation of the quotation client: the jobs that the formula library's
// selection dialogs and the report grids ask for. A job runs on its own thread over the
// instrument list, reads each instrument's bars from the local store, evaluates the request's
// conditions and reports every instrument, and the end, to its reply sink ("Compile Data" 4 and
// 5; the sink sends them to the reply window).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "formula/select_calc_param.h"
#include "qdata/calc_context.h"
#include "qdata/calc_records.h"
#include "qdata/calc_thread.h"
#include "qdata/condition_eval.h"

class CMapVariabile;
class StockUserInfo;

namespace qdata {

// Delivers a "Compile Data" code and its record to the job's reply window; runs on the job's
// thread and returns the window's answer.
using CalcReplySink = std::function<intptr_t(int code, intptr_t lParam)>;

// What a running job works with. Kinds that other units add (report jobs) get it too.
struct CalcJobRun {
    SelectCalcParam* job = nullptr;
    const std::vector<StockUserInfo*>* instruments = nullptr;
    CalcContext* context = nullptr;
    CalcGroupList* groups = nullptr;
    std::vector<std::unique_ptr<FormulaIndicatorSortResult>>* results = nullptr;
    const CalcThread* thread = nullptr;
    CalcReplySink reply;

    bool KeepRunning() const { return thread->KeepRunning(); }
    intptr_t Reply(int code, intptr_t lParam) const { return reply ? reply(code, lParam) : 0; }
    EvalSettings Settings() const;
};
using CalcJobBody = std::function<void(CalcJobRun& run)>;

class FormulaCalcJobs {
  public:
    FormulaCalcJobs();
    // Stops a running job and waits for its thread.
    ~FormulaCalcJobs();
    FormulaCalcJobs(const FormulaCalcJobs&) = delete;
    FormulaCalcJobs& operator=(const FormulaCalcJobs&) = delete;

    // The instruments of the next job, each once (the page frame builds them from the ranges).
    void SetInstruments(std::vector<StockUserInfo*> instruments) { instruments_ = std::move(instruments); }
    const std::vector<StockUserInfo*>& Instruments() const { return instruments_; }

    // Starts the job: 1 started; 0 a condition selection's thread could not start; -1 no job,
    // a job still starting or stopping, or a condition selection without ranges; -2 a
    // condition selection without instruments. Kinds other than condition selection answer 1
    // once asked to start.
    int Start(SelectCalcParam* job, CalcReplySink reply, CMapVariabile* formulas);
    void Stop() { thread_.RequestStop(); }
    bool WaitIdle(uint32_t timeoutMs) { return thread_.WaitIdle(timeoutMs); }
    CalcState state() const { return thread_.state(); }

    // The body of a job kind (kJobBlockReport, kJobExchange, kJobIndicatorRanking) that
    // another unit provides; without one such a job ends at once (message 5).
    void SetKindBody(uint16_t kind, CalcJobBody body);

    // The readable text of the last condition selection's conditions.
    std::string GetSelectionDescription() const;

  private:
    void RunJob(uint16_t kind, SelectCalcParam* job, CalcReplySink reply,
                const std::vector<StockUserInfo*>& instruments);

    CalcThread thread_;
    CalcContext context_;
    CalcGroupList groups_;
    std::vector<std::unique_ptr<FormulaIndicatorSortResult>> results_;
    std::vector<StockUserInfo*> instruments_;
    std::vector<StockUserInfo*> selected_;
    std::map<uint16_t, CalcJobBody> bodies_;
    mutable std::mutex descriptionMutex_;
    std::string description_;
};

// The job bodies of this unit.
void RunConditionSelection(CalcJobRun& run, std::vector<StockUserInfo*>* selected, std::string* description);
void RunIntelligentSelection(CalcJobRun& run);

// One group per member of the combined condition, one calculation object per member condition
// on the condition's own period; a member without day window takes the job's dates. Whether
// each group has a day window of its own goes to `dayWindows` (may be null).
void AddCombinedGroups(const SelectCalcParam& job, const UnionSelCondition& combined, CalcGroupList* groups,
                       std::vector<bool>* dayWindows);

// Frees the groups and the context's formula copies (every job does it at its start and end).
void ReleaseCalcGroups(CalcGroupList* groups, CalcContext* context);
// The readable text of a job's conditions ("1.下列条件同时成立\r\n1.1..." ).
std::string DescribeConditionGroups(const CalcGroupList& groups);
// Numbers the columns from the counter, adds them to the registry and reports them; 0 for no
// registry or no columns, else 1.
int RegisterColumns(FormulaIndicatorSortResult* registry, std::vector<CalcColumnEntry*>* columns,
                    const CalcReplySink& reply);
// The same keeping the ids the entries carry (the end id of the notice is the last id).
int RegisterColumnsWithIds(FormulaIndicatorSortResult* registry, std::vector<CalcColumnEntry*>* columns,
                           const CalcReplySink& reply);

// "Setting\IntelligentSelect.ini": a missing file is made empty and nothing is written (0);
// otherwise the key is written with an empty value, or an empty key deletes the section (1).
int WriteIntelligentSelectEntry(const std::string& section, const std::string& key);

// Bars read for a condition: the instrument's bars of the condition's period.
std::vector<StockDay> ReadConditionBars(CalcContext* context, CalcRetData* calc, const CodeInfo& code, int option);
// Fills the context's data source for the condition with `bars` (kept by the caller).
void FillConditionSource(CalcContext* context, CalcRetData* calc, const StockUserInfo& instrument,
                         const std::vector<StockDay>& bars);

}  // namespace qdata
