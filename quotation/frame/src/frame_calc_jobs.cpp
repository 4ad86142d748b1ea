/*
 * Keeps the process's one replaceable job object, whose default version passes exchange requests
 * to the backtest line computation.
 */
#include "frame/frame_calc_jobs.h"

#include "formula/backtest_request.h"
#include "frame/frame_backtest_lines.h"

namespace {

std::unique_ptr<FrameCalcJobs>& Jobs() {
    static auto* jobs = new std::unique_ptr<FrameCalcJobs>(std::make_unique<FrameCalcJobs>());
    return *jobs;
}

}  // namespace

FrameCalcJobs& GetFrameCalcJobs() { return *Jobs(); }

void SetFrameCalcJobs(std::unique_ptr<FrameCalcJobs> jobs) {
    // Null puts the default object back, so GetFrameCalcJobs() still has something to dereference.
    Jobs() = jobs ? std::move(jobs) : std::make_unique<FrameCalcJobs>();
}

int FrameCalcJobs::ExchangeCalc(void* record) {
    if (!record) return kExchangeBadRequest;
    return AnswerBacktestLines(static_cast<TCaclTemp*>(record));
}
