// The alarm monitor's calculation context: a calculation context of its own (its reader, data
// source and compiled formula copies), so that its thread shares no calculation state with the
// batch jobs or the charts, and one calculation object per condition, which takes the
// condition's own period. A condition is evaluated at the last of the bars it is given.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "qdata/alarm_monitor.h"
#include "qdata/calc_context.h"
#include "qdata/calc_records.h"

class CMapVariabile;

namespace qdata {

class AlarmCalcContext {
  public:
    AlarmCalcContext();
    ~AlarmCalcContext();
    AlarmCalcContext(const AlarmCalcContext&) = delete;
    AlarmCalcContext& operator=(const AlarmCalcContext&) = delete;

    // The formula table formulas are looked up in (borrowed).
    void SetFormulaTable(CMapVariabile* table) { context_.SetFormulaTable(table); }
    // The monitor's evaluator: 1 for a hit at the last bar, else 0.
    int Evaluate(const SingleSelCondition& condition, const StockUserInfo& stock, const StockDay* bars, int count,
                 std::vector<AlarmCalcHit>* hits);
    // The monitor's bar reader: the instrument's local bars of a period (1..9).
    void ReadBars(const StockUserInfo& stock, int period, std::vector<StockDay>* bars);
    // Drops the calculation objects and formula copies (the conditions and formulas may have
    // changed since the last run).
    void Forget();

  private:
    CalcRetData* CalcOf(const SingleSelCondition& condition);

    CalcContext context_;
    std::map<const SingleSelCondition*, std::unique_ptr<CalcRetData>> calcs_;
    std::map<int, std::unique_ptr<CalcRetData>> readers_;
};

}  // namespace qdata
