// The formula calculations the page frames start for the formula library's windows, as the
// program runs them: the frame's batch jobs, and the alarm monitor over the alarm manager's
// table with its hits reported to the page frame that started it.
#pragma once

#include <memory>

class FrameCalcJobs;

namespace quotation {

std::unique_ptr<FrameCalcJobs> MakeQuotationCalcJobs();

}  // namespace quotation
