// The formula calculations the page frame starts and stops for the library's windows: the batch
// calculation, the alarm calculation, the instruments of a range and the one-instrument
// calculation of the exchange tester. The calculation module plugs in here; until it does,
// nothing runs and every request answers as a job that could not start, except the tester's
// one-instrument calculation, which the frame answers itself from the local bars.
#pragma once

#include <memory>

#include "ui/types.h"

class FrameCalcJobs {
  public:
    virtual ~FrameCalcJobs() = default;
    // The running batch calculation is asked to stop (and given a moment to).
    virtual void StopBatchCalculation() {}
    // The batch calculation of a job record whose instruments are filled: 1 started, 0 or
    // below when it could not start.
    virtual int StartBatchCalculation(void* /*jobRecord*/) { return 0; }
    // The same for a report's job, whose progress and results go to the report's table.
    virtual int StartReportCalculation(void* jobRecord, ui::HWND /*replyWindow*/) {
        return StartBatchCalculation(jobRecord);
    }
    // The alarm calculation over its table: 1 when it ran already, 0 started, -1 failed.
    virtual int StartAlarmCalculation(void* /*table*/) { return -1; }
    virtual void StopAlarmCalculation() {}
    // The instruments of a list of ranges (markets, blocks, codes) without duplicates, kept by
    // the calculation module; null when there are none.
    virtual const void* BuildRangeStockList(const void* /*ranges*/) { return nullptr; }
    // One instrument's formula over a period (0 done, 1 failed, 100 no data, 101 bad request,
    // 103 no result): the record is a TCaclTemp (formula/backtest_request.h), answered from the
    // local bars (frame/frame_backtest_lines.h).
    virtual int ExchangeCalc(void* record);

    static constexpr int kExchangeBadRequest = 101;
};

FrameCalcJobs& GetFrameCalcJobs();
// Null restores the default, which runs nothing.
void SetFrameCalcJobs(std::unique_ptr<FrameCalcJobs> jobs);
