// The formula alarm monitor: a worker thread that evaluates the formula library's alarm table
// (one record per alarm: its conditions and instruments) in cycles over the local bars, and
// reports every instrument that fulfils an alarm. It has its own store reader and data source,
// so it runs beside the batch jobs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "formula/alarm_calc_table.h"
#include "common/finance_data.h"

class SingleSelCondition;
class StockUserInfo;

namespace qdata {

// One hit of a condition: the bar's date and index; (-1, -1) for a hit without a date.
struct AlarmCalcHit {
    int32_t date = -1;
    int32_t bar = -1;
};

// Evaluates one condition over an instrument's bars (the alarm's window of them); appends the
// hits, returns their number.
using AlarmConditionEvaluator = std::function<int(const SingleSelCondition& condition, const StockUserInfo& stock,
                                                  const StockDay* bars, int count, std::vector<AlarmCalcHit>* hits)>;
// The bars of an instrument in a condition's period (1..9; the day period when it has none),
// into `bars` (empty when it comes).
using AlarmBarReader = std::function<void(const StockUserInfo& stock, int period, std::vector<StockDay>* bars)>;
// Sends a hit report (or null at the end) to the alarm window and returns its answer; 0 means
// the alarm is not watched further.
using AlarmHitSink = std::function<intptr_t(AlarmDisplayData* report)>;

// One group of an alarm's conditions.
struct AlarmCalcGroup {
    int32_t windowStart = 0;  // days back, for a group paired with the first
    int32_t windowEnd = 0;
    bool all = false;  // every condition must hold
    std::vector<const SingleSelCondition*> conditions;
};

// The groups of the alarm table, and each record's range of them; false when a record or its
// combined condition is missing.
bool BuildAlarmGroups(AlarmCalcTable& table, std::vector<AlarmCalcGroup>* groups);

// The hits of a group from its conditions' hits.
std::vector<AlarmCalcHit> CombineAlarmGroup(const AlarmCalcGroup& group,
                                            const std::vector<std::vector<AlarmCalcHit>>& conditionHits);
// The hit count of an alarm from its groups' hits: one group counts its hits; with several,
// every pair of a first-group hit and a later group's hit inside that group's window counts.
// A dateless hit pairs with any hit. Throws std::invalid_argument for a date that is no date.
int CountAlarmHits(const std::vector<const AlarmCalcGroup*>& groups,
                   const std::vector<std::vector<AlarmCalcHit>>& groupHits);

// The pause after each instrument: the record's instrument count in ms, 50 to 500.
int AlarmInstrumentPauseMs(size_t instruments);

class AlarmMonitor {
  public:
    enum State : int { kIdle = 0, kStarting = 1, kRunning = -2, kStopping = 2 };

    AlarmMonitor(AlarmConditionEvaluator evaluator, AlarmBarReader reader);
    ~AlarmMonitor();
    AlarmMonitor(const AlarmMonitor&) = delete;
    AlarmMonitor& operator=(const AlarmMonitor&) = delete;

    // 1 when it runs already (nothing changes), 0 started, -1 when the thread could not start.
    int Start(AlarmCalcTable* table, AlarmHitSink sink);
    // Asks the thread to stop and returns when it has ended; on the window layer's thread the
    // wait keeps serving messages sent to it (the thread may be sending a report).
    void Stop();
    int state() const { return state_.load(); }
    // Without pauses after each instrument (a benchmark's cycle).
    void SetPauses(bool on) { pauses_ = on; }

    // One cycle over the table, as the thread runs it (also called on its own while the monitor
    // is idle); false when the monitor must end.
    bool RunCycle(AlarmCalcTable& table, const std::vector<AlarmCalcGroup>& groups, const AlarmHitSink& sink);

  private:
    void Run(AlarmCalcTable* table, AlarmHitSink sink);
    // Waits up to `ms`; false when a stop was asked for meanwhile.
    bool Pause(int ms);
    bool Watched(const AlarmCalcData& record) const { return record.active.load() != 0; }
    bool StopAsked() const { return state_.load() == kStopping; }
    const std::vector<StockDay>& BarsOf(const StockUserInfo& stock, int period);

    AlarmConditionEvaluator evaluator_;
    AlarmBarReader reader_;
    std::atomic<int> state_{kIdle};
    std::atomic<bool> pauses_{true};
    std::thread thread_;
    // Per instrument, reused: the bars of each period read, and the hits.
    std::vector<std::pair<int, std::vector<StockDay>>> bars_;
    size_t barsUsed_ = 0;
    std::vector<std::vector<AlarmCalcHit>> conditionHits_;
    std::vector<std::vector<AlarmCalcHit>> groupHits_;
    std::vector<const AlarmCalcGroup*> alarmGroups_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
};

}  // namespace qdata
