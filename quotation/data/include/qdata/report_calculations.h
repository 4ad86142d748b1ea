// The report jobs of the batch calculation: block statistics per block (block report), the
// values of indicator columns and formula lines per instrument over a date range (indicator
// ranking), and the last values of the conditions' lines per instrument (exchange calculation).
// Each reports its rows in the order of its list; the requester sorts.
#pragma once

#include <vector>

#include "formula/builtin_support.h"
#include "qdata/formula_calc_jobs.h"

namespace qdata {

// Status words the report built-ins leave.
inline constexpr int32_t kStatusBlockFigure = -10000;
inline constexpr int32_t kStatusBlockCount = -20000;
inline constexpr int32_t kStatusIntervalDate = -30000;

void RunBlockReport(CalcJobRun& run);
void RunIndicatorRanking(CalcJobRun& run);
void RunExchangeCalculation(CalcJobRun& run);

// Gives the batch calculation its three report kinds.
void InstallReportJobs(FormulaCalcJobs* jobs);

// Evaluates a block column over the block's member records into the registry: the status the
// built-in left, or -1 without registry, callback or members. A figure or a count is stored as
// the column's number, a member index as the member's name (its code without an instrument).
int EvalBlockColumn(const CalcReportColumn& column, FormulaIndicatorSortResult* registry, const CalcContext* context,
                    const BlockMemberArray* members);
// Evaluates a ranking column at `bar` of the context's data source: a date (status -30000) is
// stored as its text "%.0f", anything else as the column's number. The status, or -1 without
// registry or callback.
int EvalRankingColumn(const CalcReportColumn& column, FormulaIndicatorSortResult* registry, const CalcContext* context,
                      int bar);

}  // namespace qdata
