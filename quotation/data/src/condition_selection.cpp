// The two selection jobs: the condition selection (which instruments fulfil the request's
// conditions, with their hits) and the intelligent selection (per condition, the instruments on
// which it hit, written to IntelligentSelect.ini).
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <unordered_set>

#include "common/stock_user_info.h"
#include "formula/data_source.h"
#include "formula/select_condition.h"
#include "qdata/bar_search.h"
#include "qdata/formula_calc_jobs.h"
#include "qdata/qx_disk.h"

namespace qdata {

namespace {

// Both ends belong to the range: a data item with an id from 10000 to 10151 is read from the
// quote, other ids from the finance record.
constexpr int32_t kQuoteColumnFirst = 10000;
constexpr int32_t kQuoteColumnLast = 10151;
constexpr int32_t kSecondsPerDay = 86400;

bool IsDataItem(const CalcRetData& calc) {
    return calc.condition && calc.condition->kind == SingleSelCondition::kKindDataItem;
}

// EvaluateCondition parses this text back, so data items are compared after rounding to three
// decimals: 12.3456 is compared as 12.346.
std::string FormatItemValue(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// The job's date range: no start date keeps everything.
bool InDateRange(const SelectCalcParam& job, int32_t date) {
    // Both ends are included, and a beginDate of 0 makes endDate irrelevant too. Dates written as
    // yyyymmdd compare as plain integers in calendar order.
    return job.beginDate == 0 || (job.beginDate <= date && date <= job.endDate);
}

// A bar date as calendar time at local midnight.
time_t CalendarTime(int32_t date) {
    // 20240315 splits into year 2024, month 3 and day 15.
    const int year = date / 10000, month = date / 100 % 100, day = date % 100;
    // The exception leaves InWindow and is caught only at the end of the running job, so one such
    // date stops the selection.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31)
        throw std::invalid_argument("bar date out of range");
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    // A negative value lets mktime find out for itself whether daylight saving time applies on
    // that day.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// What the data source holds: the bars of one instrument and period. Conditions of one
// instrument on the same period share one read and one fill.
struct FilledSource {
    const StockUserInfo* instrument = nullptr;
    uint16_t multiplier = 0;
    uint16_t periodKind = 0;
    uint16_t requestType = 0;
    std::vector<StockDay> bars;

    // Instruments are compared by address, so the same StockUserInfo object has to be passed for
    // all conditions of one instrument.
    bool Holds(const StockUserInfo* s, const CalcRetData& calc) const {
        return instrument == s && multiplier == calc.request.body.multiplier &&
               periodKind == calc.request.body.periodKind && requestType == calc.request.head.type;
    }
    // Clearing the instrument is enough: Holds then fails for the next condition, which reads and
    // fills again even for the same period.
    void Forget() { instrument = nullptr; }
};

// Evaluates one condition for the instrument; its result becomes the object's last result.
int EvaluateForInstrument(CalcJobRun& run, const EvalSettings& s, CalcRetData* calc, StockUserInfo* instrument,
                          FilledSource* filled) {
    CQXDataSource* source = run.context->source();
    if (IsDataItem(*calc)) {
        // For a data item the condition's line name carries the numeric id of the item, not the
        // name of a formula line.
        const int32_t id = int32_t(std::atoi(calc->condition->lineName.c_str()));
        QuoteRequest request = calc->request.AsQuoteRequest();
        request.code = instrument->codeInfo;
        source->SetRequest(&request, calc->request.body.periodKind);
        double value;
        if (id >= kQuoteColumnFirst && id <= kQuoteColumnLast) {
            value = source->GetQuoteValue(id, 0);
        } else {
            source->FetchFinanceRecord(instrument->codeInfo);
            value = source->GetFinanceValue(id);
        }
        // The request changed the data source.
        filled->Forget();
        // The marker for a missing value has to be caught here, as it would otherwise be compared
        // like an ordinary number.
        if (value == kInvalidNumber) return 0;
        return EvaluateCondition(s, calc, FormatItemValue(value));
    }
    // An empty read is remembered as well: Holds stays true with no bars, so a second condition on
    // the same period returns 0 without reading again.
    if (!filled->Holds(instrument, *calc)) {
        filled->bars = ReadConditionBars(run.context, calc, instrument->codeInfo, run.job->flags & kJobExRightsOption);
        filled->instrument = instrument;
        filled->multiplier = calc->request.body.multiplier;
        filled->periodKind = calc->request.body.periodKind;
        filled->requestType = calc->request.head.type;
        if (!filled->bars.empty()) FillConditionSource(run.context, calc, *instrument, filled->bars);
    }
    if (filled->bars.empty()) return 0;
    return EvaluateCondition(s, calc, 0, int(filled->bars.size()));
}

// The hits of a group for the current instrument.
void CombineGroup(const SelectCalcParam& job, UnionCalc* group) {
    // The group's hits are rebuilt from those of its conditions, whose own lists are emptied on
    // every path so that the next instrument starts fresh. A single condition keeps its order of
    // hits; the other two branches walk backwards and so put later recorded hits first.
    group->hits.clear();
    auto& conditions = group->conditions;
    if (conditions.size() == 1) {
        CalcRetData& only = *conditions.front();
        for (const SuccResult& hit : only.hits)
            if (IsDataItem(only) || InDateRange(job, hit.date)) group->hits.push_back(hit);
        only.hits.clear();
        return;
    }
    // One condition is enough here. Dates are not merged, so a day on which two conditions hit
    // appears twice in the group.
    if (!group->all) {
        for (auto c = conditions.rbegin(); c != conditions.rend(); ++c) {
            CalcRetData& calc = **c;
            for (auto h = calc.hits.rbegin(); h != calc.hits.rend(); ++h)
                if (IsDataItem(calc) || InDateRange(job, h->date)) group->hits.push_back(*h);
            calc.hits.clear();
        }
        return;
    }
    // With all conditions required, a single empty list already rules out the instrument.
    bool everyHit = true;
    for (auto& calc : conditions) everyHit = everyHit && !calc->hits.empty();
    if (everyHit) {
        // The pivot: the first condition with a dated first hit and fewer hits than the next.
        size_t pivot = 0;
        for (size_t i = 0; i < conditions.size(); ++i) {
            const SelectionHits& hits = conditions[i]->hits;
            if (hits.front().date == -1) continue;
            // Only the next neighbour is compared, so this need not be the shortest list overall:
            // with 5, 3 and 8 dated hits the second condition is taken, with 3, 5 and 2 the first.
            // A dated last condition qualifies without comparison.
            if (i + 1 == conditions.size() || hits.size() < conditions[i + 1]->hits.size()) {
                pivot = i;
                break;
            }
        }
        std::vector<std::unordered_set<int32_t>> dates(conditions.size());
        // Sets of dates make the check per pivot hit a lookup instead of a walk through each list.
        for (size_t i = 0; i < conditions.size(); ++i)
            for (const SuccResult& hit : conditions[i]->hits) dates[i].insert(hit.date);
        const SelectionHits& pivotHits = conditions[pivot]->hits;
        for (auto h = pivotHits.rbegin(); h != pivotHits.rend(); ++h) {
            bool everyOther = true;
            for (size_t i = 0; i < conditions.size() && everyOther; ++i) {
                if (i == pivot) continue;
                // A -1 in the set comes from a data item, which holds regardless of the day. With
                // pivot hits on 20240102 and 20240103 and another condition that hit only on
                // 20240103, just the second survives.
                everyOther = dates[i].count(h->date) != 0 || dates[i].count(-1) != 0;
            }
            if (everyOther && InDateRange(job, h->date)) group->hits.push_back(*h);
        }
    }
    // This also runs when some condition had no hit; otherwise the hits of the others would be
    // mixed into the next instrument's.
    for (auto& calc : conditions) calc->hits.clear();
}

// Whether hit q of a later group pairs with hit p of the first group. A group without a day
// window of its own pairs hits that lie in the job's date range.
bool InWindow(const SelectCalcParam& job, const UnionCalc& later, bool dayWindow, const SuccResult& p,
              const SuccResult& q) {
    // A data item has no day, so it pairs with any hit and no date needs converting.
    if (p.date == -1 || q.date == -1) return true;
    if (!dayWindow) return InDateRange(job, q.date);
    const time_t pt = CalendarTime(p.date), qt = CalendarTime(q.date);
    // The window counts calendar days back from the first group's hit, both ends included. With
    // windowStart 1, windowEnd 5 and p on 20240110, q may lie from 20240105 to 20240109.
    return pt - time_t(later.windowEnd) * kSecondsPerDay <= qt && qt <= pt - time_t(later.windowStart) * kSecondsPerDay;
}

std::unique_ptr<CalcRetData> MakeCalc(SingleSelCondition* condition, int period, FormulaIndicatorSortResult*) {
    auto calc = std::make_unique<CalcRetData>(condition);
    calc->SetPeriod(period);
    return calc;
}

}  // namespace

void AddCombinedGroups(const SelectCalcParam& job, const UnionSelCondition& combined, CalcGroupList* groups,
                       std::vector<bool>* dayWindows) {
    for (auto& member : combined.groups) {
        // Skipped members get no entry in either list, which keeps the index of dayWindows equal
        // to that of groups when both start out empty.
        if (!member) continue;
        auto group = std::make_unique<UnionCalc>();
        group->all = member->all != 0;
        // One nonzero day is enough to give the group its own window. The window fields then hold
        // day offsets, otherwise the job's dates, and only the flag in dayWindows tells the two
        // apart.
        const bool dayWindow = member->fromDay != 0 || member->toDay != 0;
        group->windowStart = dayWindow ? member->fromDay : job.beginDate;
        group->windowEnd = dayWindow ? member->toDay : job.endDate;
        for (auto& condition : member->conditions)
            if (condition) group->conditions.push_back(MakeCalc(condition.get(), condition->period, nullptr));
        groups->push_back(std::move(group));
        if (dayWindows) dayWindows->push_back(dayWindow);
    }
}

void RunConditionSelection(CalcJobRun& run, std::vector<StockUserInfo*>* selected, std::string* description) {
    SelectCalcParam& job = *run.job;
    selected->clear();
    std::vector<bool> dayWindows;
    try {
        ReleaseCalcGroups(run.groups, run.context);
        run.results->clear();
        FormulaIndicatorSortResult* registry = nullptr;
        if (job.columns && job.columns->columns && !job.columns->columns->empty()) {
            run.results->push_back(std::make_unique<FormulaIndicatorSortResult>());
            // The results list owns the object; this pointer only borrows it and stays null when
            // no columns were asked for, which later allows conditions to be skipped.
            registry = run.results->back().get();
            RegisterColumns(registry, job.columns->columns, run.reply);
        }
        const EvalSettings settings = run.Settings();
        // A job with both flags set runs as a single selection as long as job.single is present.
        if ((job.flags & kJobSingle) && job.single) {
            auto group = std::make_unique<UnionCalc>();
            group->windowStart = job.beginDate;
            group->windowEnd = job.endDate;
            group->conditions.push_back(MakeCalc(job.single, job.single->period, registry));
            run.groups->push_back(std::move(group));
            dayWindows.push_back(false);
        } else if ((job.flags & kJobCombined) && job.combined) {
            AddCombinedGroups(job, *job.combined, run.groups, &dayWindows);
        }
        if (!run.groups->empty()) {
            *description = DescribeConditionGroups(*run.groups);
            run.context->Prepare();
            // Column ids are drawn when a condition is first resolved inside the loop, so the
            // counter has to be set before that for each job to number its columns from the same
            // start.
            SetColumnCounter(kJobColumnId);
            FormulaCalcProgress progress;
            CalcResultBlock block;
            block.results = run.results;
            block.selected = selected;
            progress.total = int32_t(run.instruments->size());
            FilledSource filled;
            for (size_t i = 0; i < run.instruments->size() && run.KeepRunning(); ++i) {
                StockUserInfo* instrument = (*run.instruments)[i];
                if (!instrument) continue;
                // Clears the column values of the previous instrument, since a line without a
                // value on the last bar writes nothing.
                if (registry) registry->ResetValues();
                // A condition of the first group that must hold with the others and does not
                // leaves the instrument unselected whatever the rest gives: without result
                // columns to fill, the rest is not computed.
                bool decided = false;
                for (size_t g = 0; g < run.groups->size(); ++g) {
                    UnionCalc& group = *(*run.groups)[g];
                    for (auto& calc : group.conditions) {
                        if (!run.KeepRunning()) break;
                        if (decided) {
                            // A skipped condition must not keep the result it had for the previous
                            // instrument.
                            calc->lastResult = 0;
                            continue;
                        }
                        calc->lastResult = EvaluateForInstrument(run, settings, calc.get(), instrument, &filled);
                        if (g == 0 && group.all && calc->lastResult == 0 && !registry) decided = true;
                    }
                }
                // Combining waits until the conditions have been evaluated, because the
                // required-together case needs all their hit lists at once.
                for (auto& group : *run.groups) CombineGroup(job, group.get());
                int count = 0;
                SelectionHits kept;
                const std::string code = instrument->codeInfo.GetCode();
                if (run.groups->size() == 1) {
                    SelectionHits& hits = run.groups->front()->hits;
                    count = int(hits.size());
                    // The hits are reversed for storing, and only when the job asks for them; the
                    // count alone decides on selection.
                    if ((job.flags & kJobKeepHits) && !hits.empty()) kept.assign(hits.rbegin(), hits.rend());
                } else {
                    const UnionCalc& first = *run.groups->front();
                    // Each hit of the first group is paired with each hit of the later groups, and
                    // one pair in any of them selects the instrument. If p pairs with two hits in
                    // the second group and one in the third, count grows by 3 and p is kept three
                    // times.
                    for (const SuccResult& p : first.hits) {
                        for (size_t u = 1; u < run.groups->size(); ++u) {
                            for (const SuccResult& q : (*run.groups)[u]->hits) {
                                if (!InWindow(job, *(*run.groups)[u], dayWindows[u], p, q)) continue;
                                ++count;
                                kept.push_back(p);
                            }
                        }
                    }
                }
                for (auto& group : *run.groups) group->hits.clear();
                if (!kept.empty()) AddSelectionHits(code, std::move(kept));
                progress.instrument = instrument;
                progress.index = int32_t(i);
                // Only a selected instrument carries a result block. Both progress and block are
                // reused for each instrument, so their contents hold only until the next round.
                progress.result = nullptr;
                if (count > 0) {
                    selected->push_back(instrument);
                    ++progress.selected;
                    block.instrument = instrument;
                    progress.result = &block;
                }
                run.Reply(kCalcReplyProgress, reinterpret_cast<intptr_t>(&progress));
            }
        }
    } catch (...) {
        // Ends the regular way below.
    }
    // Reached after a full run, a stop request or an exception alike. Instruments selected up to
    // then stay in the list, and the groups are gone before the done reply is sent.
    ReleaseCalcGroups(run.groups, run.context);
    run.Reply(kCalcReplyDone, job.flags);
}

void RunIntelligentSelection(CalcJobRun& run) {
    SelectCalcParam& job = *run.job;
    try {
        ReleaseCalcGroups(run.groups, run.context);
        const EvalSettings settings = run.Settings();
        if ((job.flags & (kJobSingle | kJobIndicatorRanking)) && job.single) {
            auto group = std::make_unique<UnionCalc>();
            group->conditions.push_back(MakeCalc(job.single, -1, nullptr));
            run.groups->push_back(std::move(group));
        } else if ((job.flags & (kJobIntelligent | kJobCombined)) && job.intelligentConditions) {
            for (auto& member : job.intelligentConditions->groups) {
                if (!member) continue;
                auto group = std::make_unique<UnionCalc>();
                for (auto& condition : member->conditions)
                    if (condition) group->conditions.push_back(MakeCalc(condition.get(), -1, nullptr));
                run.groups->push_back(std::move(group));
            }
        }
        if (!run.groups->empty()) {
            run.context->Prepare();
            // In this mode no condition is tested on bars: the reply carries the newest value of
            // the formula line for each instrument, and no hit instruments are collected.
            const bool valueMode = job.flags & kJobIndicatorRanking;
            FormulaCalcProgress progress;
            CalcResultBlock block;
            progress.total = int32_t(run.instruments->size());
            CQXDataSource* source = run.context->source();
            for (size_t i = 0; i < run.instruments->size() && run.KeepRunning(); ++i) {
                StockUserInfo* instrument = (*run.instruments)[i];
                if (!instrument) continue;
                for (auto& group : *run.groups) {
                    for (auto& calc : group->conditions) {
                        if (!run.KeepRunning()) break;
                        calc->lastResult = 0;
                        if (IsDataItem(*calc)) {
                            source->FetchFinanceRecord(instrument->codeInfo);
                            const double value =
                                source->GetFinanceValue(int32_t(std::atoi(calc->condition->lineName.c_str())));
                            calc->lastResult = EvaluateCondition(settings, calc.get(), FormatItemValue(value));
                        } else {
                            QuoteRequest request;
                            request.code = instrument->codeInfo;
                            std::vector<StoredStockDay> stored = run.context->disk()->ReadDayBars(
                                reinterpret_cast<const char*>(&request), sizeof request);
                            std::vector<StockDay> all;
                            all.reserve(stored.size());
                            for (const StoredStockDay& s : stored) all.push_back(ToStockDay(s));
                            const int e = FindBarOnOrAfter(uint32_t(job.endDate), all.data(), int(all.size()));
                            if (e > 0) {
                                // Here beginDate is a number of bars, not a date. With e at 300
                                // and n at 120, bars 180 to 299 are used; with n at 0, or larger
                                // than e, the range starts at the first bar. Bar e itself is left
                                // out.
                                const int n = job.beginDate;
                                const int from = n > 0 ? std::max(e - n, 0) : 0;
                                std::vector<StockDay> bars(all.begin() + from, all.begin() + e);
                                FillConditionSource(run.context, calc.get(), *instrument, bars);
                                const int count = int(bars.size());
                                if (valueMode) {
                                    // Set before calculating, so that a line without a value on
                                    // the last bar is reported as having none.
                                    block.number = TavDrawData(kFormulaNoValue);
                                    // A return of 0 is accepted, so one bar is enough for a value,
                                    // whereas the condition tests need at least two.
                                    if (CalcConditionLines(settings, calc.get(), 0, count) >= 0 && calc->line1 &&
                                        calc->line1->cells && calc->line1->count >= count &&
                                        calc->line1->cells[count - 1].HasValue())
                                        block.number = TavDrawData(calc->line1->cells[count - 1].value());
                                } else {
                                    calc->lastResult = EvaluateCondition(settings, calc.get(), 0, count);
                                }
                            }
                        }
                        // Only the fact of a hit is kept: an instrument is noted once per
                        // condition however many bars hit, and the list is emptied for the next
                        // one.
                        if (!valueMode && !calc->hits.empty()) {
                            calc->hitInstruments.push_back(instrument);
                            calc->hits.clear();
                        }
                    }
                }
                progress.instrument = instrument;
                progress.index = int32_t(i);
                block.instrument = instrument;
                progress.result = valueMode ? &block : nullptr;
                run.Reply(kCalcReplyProgress, reinterpret_cast<intptr_t>(&progress));
            }
            // The conditions of the last group are written, one section per formula name. Each
            // section first receives an empty entry, even when nothing hit. This has to precede
            // the release below, since the hit instruments are stored in the groups.
            for (auto& calc : run.groups->back()->conditions) {
                const std::string& section = calc->condition->formulaName;
                WriteIntelligentSelectEntry(section, std::string());
                for (StockUserInfo* hit : calc->hitInstruments)
                    WriteIntelligentSelectEntry(section, hit->codeInfo.GetCode());
            }
        }
    } catch (...) {
    }
    ReleaseCalcGroups(run.groups, run.context);
    run.Reply(kCalcReplyDone, job.flags);
}

}  // namespace qdata
