// The formula alarm monitor's thread, its groups and the combination of hits.
#include "qdata/alarm_monitor.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>

#include "base/clock.h"
#include "base/thread.h"
#include "common/run_log.h"
#include "common/stock_user_info.h"
#include "formula/select_condition.h"
#include "qdata/bar_search.h"

namespace qdata {

namespace {

// Bounds in milliseconds of the pause after each instrument.
constexpr int kPauseMinMs = 50;
constexpr int kPauseMaxMs = 500;
constexpr int kStopPollMs = 5;
constexpr int64_t kDaySeconds = 86400;

// The kinds are single bit values; another value gives an empty name. RunCycle passes the name to
// GetText for the report of a single condition.
const char* KindName(int32_t kind) {
    switch (kind) {
        case 1: return "技术指标";
        case 2: return "条件选股";
        case 4: return "交易系统";
        case 8: return "五彩Ｋ线";
        default: return "";
    }
}

// Splits a yyyymmdd number, so 20240315 gives 2024, 3 and 15. A date that is no calendar day
// throws, and the exception travels through CountAlarmHits and RunCycle to the handler in Run,
// which ends the monitor thread.
int64_t MidnightOf(int32_t date) {
    const int year = date / 10000, month = date / 100 % 100, day = date % 100;
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) throw std::invalid_argument("bar date");
    const std::optional<int64_t> seconds = base::MakeLocalTime(year, month, day);
    if (!seconds) throw std::invalid_argument("bar date");
    return *seconds;
}

// The window counts days back from p, the hit of the first group, with both ends included. With p
// on 20240110, windowStart 1 and windowEnd 3, q pairs when it lies from 20240107 to 20240109.
bool InWindow(const AlarmCalcGroup& later, const AlarmCalcHit& p, const AlarmCalcHit& q) {
    if (p.date < 0 || q.date < 0) return true;  // a dateless hit holds on every date
    const int64_t pt = MidnightOf(p.date), qt = MidnightOf(q.date);
    return pt - later.windowEnd * kDaySeconds <= qt && qt <= pt - later.windowStart * kDaySeconds;
}

}  // namespace

// One millisecond per instrument within the bounds: 20 instruments give 50 ms, 200 give 200 ms and
// 2000 give 500 ms.
int AlarmInstrumentPauseMs(size_t instruments) {
    return int(std::clamp<size_t>(instruments, kPauseMinMs, kPauseMaxMs));
}

// Flattens the requests of all records into one list and gives each record the half-open range
// firstGroup to endGroup in it. A single condition followed by a combined request of two groups
// gives the ranges 0 to 1 and 1 to 3. The groups only borrow the condition pointers, so the
// requests must outlive the list. On false the list may be partly filled and must not be used.
bool BuildAlarmGroups(AlarmCalcTable& table, std::vector<AlarmCalcGroup>* groups) {
    groups->clear();
    for (auto& record : table) {
        if (!record || !record->request) return false;
        record->firstGroup = int32_t(groups->size());
        const SelectCalcParam& request = *record->request;
        if (request.single != nullptr) {
            // A single condition forms a group of its own. Its window stays at the defaults, since
            // CountAlarmHits never reads the window of a first group.
            AlarmCalcGroup group;
            group.conditions.push_back(request.single);
            groups->push_back(std::move(group));
        } else {
            if (request.combined == nullptr) return false;
            for (const auto& member : request.combined->groups) {
                AlarmCalcGroup group;
                // Both day counts 0: the later group's hits pair with the first group's on the
                // same day.
                group.windowStart = member->fromDay;
                group.windowEnd = member->toDay;
                group.all = member->all != 0;
                for (const auto& condition : member->conditions) group.conditions.push_back(condition.get());
                groups->push_back(std::move(group));
            }
        }
        record->endGroup = int32_t(groups->size());
    }
    return true;
}

// Reduces the hit lists of one group's conditions to the hits of the group. One condition passes
// all its hits on. With several, at most one hit is left: if all must hold, the first hit of the
// last condition once no list is empty, otherwise the first hit of the first condition that has
// one. The dates of different conditions are not compared here.
std::vector<AlarmCalcHit> CombineAlarmGroup(const AlarmCalcGroup& group,
                                            const std::vector<std::vector<AlarmCalcHit>>& conditionHits) {
    if (conditionHits.size() == 1) return conditionHits[0];
    for (size_t i = 0; i < conditionHits.size(); ++i) {
        const std::vector<AlarmCalcHit>& hits = conditionHits[i];
        if (!group.all) {
            if (!hits.empty()) return {hits.front()};
            continue;
        }
        if (hits.empty()) return {};
        if (i + 1 == conditionHits.size()) return {hits.front()};
    }
    return {};
}

// One group counts its own hits. With more groups the result is the number of pairs of a
// first-group hit and a later group's hit inside that later group's window: two first-group hits
// that both match one later hit count 2. groups and groupHits must run in the same order.
int CountAlarmHits(const std::vector<const AlarmCalcGroup*>& groups,
                   const std::vector<std::vector<AlarmCalcHit>>& groupHits) {
    if (groupHits.empty()) return 0;
    if (groupHits.size() == 1) return int(groupHits[0].size());
    int count = 0;
    for (const AlarmCalcHit& p : groupHits[0])
        for (size_t u = 1; u < groupHits.size(); ++u)
            for (const AlarmCalcHit& q : groupHits[u])
                if (InWindow(*groups[u], p, q)) ++count;
    return count;
}

AlarmMonitor::AlarmMonitor(AlarmConditionEvaluator evaluator, AlarmBarReader reader)
    : evaluator_(std::move(evaluator)), reader_(std::move(reader)) {}

AlarmMonitor::~AlarmMonitor() { Stop(); }

// Returns 1 if the monitor already runs, and then table and sink are ignored; 0 once the new
// thread has left the starting state; -1 on failure. The table is not copied, so it must stay
// alive until the thread has ended.
int AlarmMonitor::Start(AlarmCalcTable* table, AlarmHitSink sink) {
    if (state_.load() == kRunning) return 1;
    // A thread that ended by itself is still joinable, and assigning to a joinable std::thread
    // terminates the program, so it is joined first.
    Stop();
    if (table == nullptr) return -1;
    state_ = kStarting;
    try {
        thread_ = std::thread([this, table, sink = std::move(sink)]() mutable { Run(table, std::move(sink)); });
    } catch (const std::system_error&) {
        state_ = kIdle;
        return -1;
    }
    while (state_.load() == kStarting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

void AlarmMonitor::Stop() {
    int expected = kRunning;
    // Only a running monitor is moved to stopping; an idle state stays as it is, so the wait below
    // can't hang on a thread that has already finished.
    state_.compare_exchange_strong(expected, kStopping);
    {
        // Taking the mutex before notifying closes the gap between a waiter's check of the state
        // and its sleep, in which the wake-up would be lost.
        std::lock_guard<std::mutex> guard(wakeMutex_);
        wake_.notify_all();
    }
    if (!thread_.joinable()) return;
    // The thread may be inside a synchronous report to a window of this thread: the wait keeps
    // serving such messages until the thread has ended.
    if (base::IsUiThread()) {
        while (state_.load() != kIdle) base::Sleep(kStopPollMs);
    }
    thread_.join();
}

// Returns false once a stop is asked for, and a stop also cuts the wait short. With pauses_ off it
// only checks for the stop.
bool AlarmMonitor::Pause(int ms) {
    if (!pauses_) return !StopAsked();
    std::unique_lock<std::mutex> lock(wakeMutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return StopAsked(); });
    return !StopAsked();
}

// Reads the bars of a period at the first request and serves later conditions of the same
// instrument from the slot. RunCycle sets barsUsed_ to 0 for the next instrument, which then
// overwrites the slots, so a returned reference is good for the current instrument only.
const std::vector<StockDay>& AlarmMonitor::BarsOf(const StockUserInfo& stock, int period) {
    for (size_t i = 0; i < barsUsed_; ++i)
        if (bars_[i].first == period) return bars_[i].second;
    if (barsUsed_ == bars_.size()) bars_.emplace_back();
    auto& slot = bars_[barsUsed_++];
    slot.first = period;
    slot.second.clear();
    if (reader_) reader_(stock, period, &slot.second);
    return slot.second;
}

// One pass over all watched records and their instruments. False means that a record's group range
// doesn't fit the list, and Run then ends; a stop still returns true.
bool AlarmMonitor::RunCycle(AlarmCalcTable& table, const std::vector<AlarmCalcGroup>& groups, const AlarmHitSink& sink) {
    for (size_t index = 0; index < table.size() && !StopAsked(); ++index) {
        AlarmCalcData* record = table[index].get();
        if (record == nullptr || !record->request || !Watched(*record)) continue;
        if (record->endGroup < record->firstGroup || size_t(record->endGroup) > groups.size()) return false;
        const SelectCalcParam& request = *record->request;
        for (StockUserInfo* stock : record->instruments) {
            // The watch test is repeated for each instrument, so a record that stops being watched
            // during a pause or a report is left at the next instrument.
            if (StopAsked() || !Watched(*record)) break;
            if (stock == nullptr) continue;
            // The bars of each period are read once per instrument; the buffers are reused.
            barsUsed_ = 0;
            groupHits_.resize(size_t(record->endGroup - record->firstGroup));
            alarmGroups_.clear();
            for (int g = record->firstGroup; g < record->endGroup; ++g) {
                const AlarmCalcGroup& group = groups[size_t(g)];
                conditionHits_.resize(group.conditions.size());
                // The lists keep their contents from the previous group or instrument, so each
                // must be emptied, including those of conditions that are skipped below.
                for (auto& hits : conditionHits_) hits.clear();
                for (size_t c = 0; c < group.conditions.size(); ++c) {
                    const SingleSelCondition* condition = group.conditions[c];
                    if (condition == nullptr) continue;
                    // Each condition reads the bars of its own period.
                    const int period = condition->period >= 1 && condition->period <= kSelPeriodCount ? condition->period
                                                                                                      : kSelPeriodDay;
                    const std::vector<StockDay>& bars = BarsOf(*stock, period);
                    // Leaving the loop keeps the lists of this and the later conditions empty,
                    // which CombineAlarmGroup takes as no hit.
                    if (bars.empty()) break;
                    // The bars up to the calculation day, its own bar included.
                    int end = FindBarOnOrAfter(uint32_t(request.endDate) + 1, bars.data(), int(bars.size()));
                    // end is one past the last usable bar. With bars on 20240102, 20240103 and
                    // 20240105 and endDate 20240103, the search for 20240104 gives 2, so bars 0
                    // and 1 are used. At 0 every bar is later than the calculation day.
                    if (end < 1) break;
                    // beginDate works as a number of bars here: with end 300 and beginDate 100 the
                    // evaluation starts at bar 200. Zero or less takes all bars up to end.
                    const int first = request.beginDate > 0 ? std::max(end - request.beginDate, 0) : 0;
                    if (evaluator_) evaluator_(*condition, *stock, bars.data() + first, end - first, &conditionHits_[c]);
                }
                // The index is relative to the record: for the range 3 to 5, groups 3 and 4 go to
                // places 0 and 1, in step with alarmGroups_.
                groupHits_[size_t(g - record->firstGroup)] = CombineAlarmGroup(group, conditionHits_);
                alarmGroups_.push_back(&group);
            }
            const int hits = CountAlarmHits(alarmGroups_, groupHits_);
            if (hits > 0 && sink) {
                const base::LocalTime now = base::LocalTimeNow();
                AlarmDisplayData report;
                report.time = MakeAlarmTime(now.month, now.day, now.hour, now.minute);
                report.code = stock->codeInfo;
                if (request.single != nullptr)
                    report.description = request.single->GetText(KindName(request.single->kind));
                report.conditionIndex = int32_t(index);
                report.flags = kAlarmHitNew;
                report.calc = record;
                const intptr_t answer = sink(&report);
                // The report points to the record only while the sink runs.
                report.calc = nullptr;
                // An answer of 0 from the sink switches the record off.
                if (answer == 0) record->active = 0;
            }
            if (!Pause(AlarmInstrumentPauseMs(record->instruments.size()))) break;
        }
    }
    // The first record carries the cycle count for the whole table, and a pass cut short by a stop
    // counts too.
    if (!table.empty() && table[0]) table[0]->cycleCount.fetch_add(1);
    return true;
}

void AlarmMonitor::Run(AlarmCalcTable* table, AlarmHitSink sink) {
    // This releases Start, which waits for the starting state to end.
    state_ = kRunning;
    try {
        std::vector<AlarmCalcGroup> groups;
        if (BuildAlarmGroups(*table, &groups)) {
            while (state_.load() == kRunning) {
                const uint64_t began = base::TickCount64();
                if (!RunCycle(*table, groups, sink)) break;
                // The first record's period sets the cycle time in seconds for the whole table, at
                // least 1.
                const int period = table->empty() || !(*table)[0] ? 1 : std::max((*table)[0]->period, 1);
                const uint64_t spent = base::TickCount64() - began;
                const uint64_t interval = uint64_t(period) * 1000;
                // The interval runs from the start of a cycle: with a period of 5 and a cycle of
                // 1200 ms the wait is 3800 ms. A cycle that took longer is followed at once by the
                // next, and the test keeps the unsigned subtraction from wrapping.
                if (spent < interval) {
                    std::unique_lock<std::mutex> lock(wakeMutex_);
                    wake_.wait_for(lock, std::chrono::milliseconds(interval - spent),
                                   [this] { return state_.load() != kRunning; });
                }
            }
        }
    } catch (const std::exception& e) {
        AppendErrorReport("ZadozuvUzedi", ".\\FormulaCalc", __LINE__, std::string("AlarmCalc Exception: ") + e.what());
    }
    // A null report tells the sink that the monitor has ended. It must come before the idle state,
    // because Stop on the UI thread serves messages only until that state is seen.
    if (sink) sink(nullptr);
    state_ = kIdle;
}

}  // namespace qdata
