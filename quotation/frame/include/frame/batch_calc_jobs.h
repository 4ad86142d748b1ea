// The page frame's batch formula calculation: the jobs of the local data store behind
// FrameCalcJobs. Replies go to the job's reply window (the requesting dialog), or to the window
// that started the job.
#pragma once

#include <memory>
#include <vector>

#include "formula/select_calc_param.h"
#include "frame/frame_calc_jobs.h"

class StockUserInfo;

namespace qdata {
class FormulaCalcJobs;
}

// The instruments of a list of ranges, each once, in range order.
std::vector<StockUserInfo*> CollectRangeInstruments(const StockAreaList& ranges);

// The calculation the program's wiring installs with SetFrameCalcJobs; `frame` gets the
// replies of jobs without a reply window of their own.
std::unique_ptr<FrameCalcJobs> MakeBatchCalcJobs(ui::HWND frame = 0);
