// The formula alarm monitor: hits combined within and across groups, the thread's start and
// stop, the bars each condition gets, and a condition evaluated on the formula engine.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "common/formula_cell.h"
#include "common/formula_shared_objects.h"
#include "common/stock_user_info.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/select_condition.h"
#include "formula/symbol_table.h"
#include "formula/system_fun.h"
#include "formula/value.h"
#include "qdata/alarm_evaluation.h"
#include "qdata/alarm_monitor.h"

namespace {

using qdata::AlarmCalcGroup;
using qdata::AlarmCalcHit;

// All four prices equal the given close, so a formula on C sees exactly the number a test passes
// in.
StockDay Bar(uint32_t date, int32_t close) {
    StockDay bar;
    bar.date = date;
    bar.open = bar.high = bar.low = bar.close = close;
    return bar;
}

// CombineAlarmGroup takes the group's rule and one hit list per condition of that group. The lists
// differ in length and dates, so the result tells which condition it came from.
TEST(AlarmHitCombination, GroupsTakeTheHitsTheirRuleGives) {
    const std::vector<AlarmCalcHit> a{{20261201, 1}, {20261202, 2}}, b{{20261203, 3}}, none;
    AlarmCalcGroup any, all;
    all.all = true;
    EXPECT_EQ(qdata::CombineAlarmGroup(any, {a}).size(), 2u) << "one condition: all its hits";
    // "Any": the first condition with hits gives its first hit.
    const auto second = qdata::CombineAlarmGroup(any, {none, b, a});
    // The empty list is skipped, b is the first one with hits, and the two hits of a behind it no
    // longer count.
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].date, 20261203);
    // "All": a condition without hits ends the scan; otherwise the last condition's first hit.
    EXPECT_TRUE(qdata::CombineAlarmGroup(all, {a, none, b}).empty());
    // Both conditions have hits here. Those of a merely open the way: the result is the first hit
    // of b, dated 20261203, not 20261201.
    const auto last = qdata::CombineAlarmGroup(all, {a, b});
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].date, 20261203);
}

// CountAlarmHits takes the groups and, in the same order, their hits. A hit of a later group
// counts when it lies windowStart to windowEnd days before a hit of the first group.
TEST(AlarmHitCombination, LaterGroupsPairInsideTheirDayWindow) {
    AlarmCalcGroup first, later;
    later.windowStart = 0;
    later.windowEnd = 2;  // up to two days before the first group's hit
    const std::vector<const AlarmCalcGroup*> groups{&first, &later};
    // Against 20261210 the later hits lie 2, 1 and -1 days before. The window 0 to 2 takes the
    // first two, so the count is 2.
    EXPECT_EQ(qdata::CountAlarmHits(groups, {{{20261210, 5}}, {{20261208, 3}, {20261209, 4}, {20261211, 6}}}), 2);
    EXPECT_EQ(qdata::CountAlarmHits(groups, {{{20261210, 5}}, {{-1, -1}}}), 1) << "a dateless hit pairs";
    // With a single group there is nothing to pair, and its own hits are counted.
    EXPECT_EQ(qdata::CountAlarmHits({&first}, {{{20261210, 5}, {20261211, 6}}}), 2);
    // Day distances need real dates: month 13 in 20261310 is refused with an exception rather than
    // counted as some distance.
    EXPECT_THROW(qdata::CountAlarmHits(groups, {{{20261310, 5}}, {{20261210, 3}}}), std::invalid_argument);
}

// The pause stays between 50 and 500 ms: 20 is raised to 50, 800 is cut to 500, and 120 passes
// unchanged.
TEST(AlarmHitCombination, Pauses) {
    EXPECT_EQ(qdata::AlarmInstrumentPauseMs(20), 50);
    EXPECT_EQ(qdata::AlarmInstrumentPauseMs(800), 500);
    EXPECT_EQ(qdata::AlarmInstrumentPauseMs(120), 120);
}

// Holds what a monitor works on: a table of two alarm records that share one condition and two
// instruments. The monitor gets its evaluator and its bar loader as callbacks, which record what
// they were asked for. The records point into the fixture's members, so these must stay in place
// while a monitor runs.
class Monitor : public ::testing::Test {
  protected:
    void SetUp() override {
        // Filled before the records are made, because Record() takes the addresses of both
        // elements. Adding a stock later could move the vector's elements and leave those pointers
        // dangling.
        stocks_ = {MakeStock("Au9999"), MakeStock("Ag(T+D")};
        condition_.formulaName = "CLOSEUP";
        condition_.kind = 2;
        // Differs from the record's own period of 1, so the loader's argument shows which of the
        // two was used.
        condition_.period = 7;  // weekly
        condition_.comparison.op = 8;
        table_.push_back(Record());
        table_.push_back(Record());
    }
    static StockUserInfo MakeStock(const char* code) {
        StockUserInfo s;
        s.codeInfo = CodeInfo(0x6100, code);
        return s;
    }
    std::unique_ptr<AlarmCalcData> Record() {
        auto record = std::make_unique<AlarmCalcData>();
        record->request = std::make_unique<SelectCalcParam>();
        record->request->flags = kJobAlarm;
        // A plain pointer to the fixture's member; the evaluator compares this address to see that
        // the condition itself arrives and not a copy.
        record->request->single = &condition_;
        // One day before the loader's newest bar, so a bar after the calculation day must be left
        // out.
        record->request->endDate = 20261203;
        record->request->beginDate = 2;  // the bar count
        record->instruments = {&stocks_[0], &stocks_[1]};
        record->active = 1;
        record->period = 1;
        return record;
    }
    qdata::AlarmMonitor MakeMonitor() {
        return qdata::AlarmMonitor(
            [this](const SingleSelCondition& c, const StockUserInfo& s, const StockDay* bars, int count,
                   std::vector<AlarmCalcHit>* hits) {
                // The evaluator runs on the monitor's thread, so the list is filled under a lock.
                std::lock_guard<std::mutex> guard(mutex_);
                // An empty window is noted with dates of 0, since there is no first or last bar to
                // read.
                seen_.push_back({s.GetCode(), count ? bars[0].date : 0, count ? bars[count - 1].date : 0});
                // Au9999 alone fulfils the condition. The other instrument is still noted in
                // seen_, but gives no hit and so no report.
                if (&c != &condition_ || s.GetCode() != "Au9999") return 0;
                // The hit is the window's last bar and its index: with two bars, 20261203 at index
                // 1.
                hits->push_back({int32_t(bars[count - 1].date), count - 1});
                return 1;
            },
            [this](const StockUserInfo&, int period, std::vector<StockDay>* bars) {
                // The same four bars come back whatever period is asked for; the period is just
                // noted for the checks.
                periods_.push_back(period);
                *bars = {Bar(20261201, 1), Bar(20261202, 2), Bar(20261203, 3), Bar(20261204, 4)};
            });
    }
    struct Seen {
        std::string code;
        uint32_t first, last;
    };
    std::vector<StockUserInfo> stocks_;
    SingleSelCondition condition_;
    // Declared after the stocks and the condition, so it is destroyed before the objects its
    // records point to.
    AlarmCalcTable table_;
    std::mutex mutex_;
    std::vector<Seen> seen_;
    std::vector<int> periods_;
};

TEST_F(Monitor, OneCycleReportsEachFulfillingInstrumentAndADeclinedAlarmIsNoLongerWatched) {
    qdata::AlarmMonitor monitor = MakeMonitor();
    monitor.SetPauses(false);
    std::vector<AlarmDisplayData> reports;
    std::vector<AlarmCalcData*> records;
    std::vector<AlarmCalcGroup> groups;
    // Groups are numbered through the whole table. Each record brings one, so the second record
    // owns the half-open range from 1 to 2.
    ASSERT_TRUE(qdata::BuildAlarmGroups(table_, &groups));
    EXPECT_EQ(table_[1]->firstGroup, 1);
    EXPECT_EQ(table_[1]->endGroup, 2);
    // RunCycle checks the state word, as the thread does.
    ASSERT_EQ(monitor.Start(&table_, [](AlarmDisplayData*) { return intptr_t(1); }), 0);
    monitor.Stop();
    // Puts the record back on watch for the second run, whatever the first one left. The cycle
    // count is cleared as well, so the value checked at the end comes from the second run.
    table_[1]->active = 1;
    table_[0]->cycleCount = 0;
    // Called with null for the final report, which is not recorded. Other reports are copied, so
    // the checks after Stop() read the test's own data. The return value decides the alarm's
    // future: 0 declines it, 1 keeps it watched.
    auto sink = [&](AlarmDisplayData* report) -> intptr_t {
        if (report == nullptr) return 0;
        reports.push_back(*report);
        records.push_back(report->calc);
        return report->conditionIndex == 0 ? 1 : 0;  // the second alarm is declined
    };
    ASSERT_EQ(monitor.Start(&table_, sink), 0);
    // A start that takes effect returns 0; a second one during the run returns 1.
    EXPECT_EQ(monitor.Start(&table_, sink), 1) << "running: nothing changes";
    monitor.Stop();
    EXPECT_EQ(monitor.state(), qdata::AlarmMonitor::kIdle);
    // One cycle gives two reports, one per record for Au9999. Further cycles may add more, hence a
    // lower bound.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports[0].code.GetCode(), "Au9999");
    EXPECT_EQ(reports[0].conditionIndex, 0);
    EXPECT_EQ(records[0], table_[0].get());
    EXPECT_EQ(reports[1].conditionIndex, 1);
    EXPECT_EQ(table_[1]->active, 0) << "declined";
    EXPECT_GE(table_[0]->cycleCount, 1);
    // Each condition reads its own period; the window holds N bars up to the calculation day.
    ASSERT_FALSE(periods_.empty());
    EXPECT_EQ(periods_[0], 7);
    ASSERT_FALSE(seen_.empty());
    // The loader gives 1 to 4 December. The calculation day drops the 4th, and the bar count of 2
    // keeps the 2nd and the 3rd.
    EXPECT_EQ(seen_[0].first, 20261202u);
    EXPECT_EQ(seen_[0].last, 20261203u);
}

// The sink counts null reports in finals and others in hits. The first run is stopped from
// outside, the second ends by itself, and both must give exactly one final report.
TEST_F(Monitor, AStopEndsTheThreadWithAFinalEmptyReport) {
    qdata::AlarmMonitor monitor = MakeMonitor();
    // Atomic because the sink counts on the monitor's thread while the test polls.
    std::atomic<int> finals{0}, hits{0};
    ASSERT_EQ(monitor.Start(&table_,
                            [&](AlarmDisplayData* report) -> intptr_t {
                                (report ? hits : finals)++;
                                return 1;
                            }),
              0);
    while (hits.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The thread pauses after each instrument; the stop does not wait for the pause.
    monitor.Stop();
    EXPECT_EQ(finals.load(), 1);
    EXPECT_EQ(monitor.state(), qdata::AlarmMonitor::kIdle);

    // A combined condition that is missing ends the monitor at once, also with the final report.
    table_[0]->request->single = nullptr;
    // The counters start again at zero while no monitor thread runs, so the last checks see the
    // second run alone.
    finals = 0;
    hits = 0;
    ASSERT_EQ(monitor.Start(&table_,
                            [&](AlarmDisplayData* report) -> intptr_t {
                                (report ? hits : finals)++;
                                return 1;
                            }),
              0);
    // Waits up to 200 times 5 ms, about a second, for the thread to become idle without being told
    // to stop.
    for (int i = 0; i < 200 && monitor.state() != qdata::AlarmMonitor::kIdle; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Stopping a monitor that has already ended must not send a second final report. It also comes
    // before the counters, which the sink captures by reference, go out of scope.
    monitor.Stop();
    EXPECT_EQ(finals.load(), 1);
    EXPECT_EQ(hits.load(), 0);
}

// The engine's tables with the built-in functions, and a condition formula in them.
class Evaluation : public ::testing::Test {
  protected:
    // The order matters: the object hooks come first, then the shared tables, because the formula
    // is built on the tables the getters return and needs the functions to compile.
    void SetUp() override {
        SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
        // A static initialiser runs once per process, so the built-in functions are registered a
        // single time although SetUp runs for every test.
        static bool registered = [&] {
            RegisterSystemFunctions(&Functions());
            return true;
        }();
        (void)registered;
        SetSharedTables(&formulas_, &variables_, &Functions());
        auto* formula = new CExpression(GetFormulaTable(), GetHostVariableTable(), GetFunctionTable());
        formula->SetKind(2);
        formula->SetName("CLOSEUP");
        // Two named lines: UP compares the close with the bar before, MID with 20. MID stands last
        // and is therefore the formula's own condition.
        formula->SetSource("UP:C>REF(C,1);\nMID:C>20;");
        ASSERT_EQ(formula->Compile(), 0);
        // The key joins name and kind, so a condition must carry kind 2 as well as the name to
        // find this formula.
        formulas_.SetAt(MakeFormulaKey("CLOSEUP", 2), new CExpValue(formula));
        stock_.codeInfo = CodeInfo(0x6100, "Au9999");
        context_.SetFormulaTable(&formulas_);
    }
    // Frees the test's formulas, then detaches the shared tables before the fixture's members go
    // away. The function table is left alone, since the next test uses it again.
    void TearDown() override {
        formulas_.FreeValues();
        SetSharedTables(nullptr, nullptr, nullptr);
    }
    // Allocated once and not deleted, so the registered functions outlive each single fixture.
    static CMapVariabile& Functions() {
        static CMapVariabile* table = new CMapVariabile();
        return *table;
    }
    // Evaluates one line of CLOSEUP over daily bars with the given closes and returns the result.
    // The name is given in lower case, so the lookup must ignore case. Dates count up from
    // 20261201, which holds for up to 31 closes.
    int Evaluate(const std::string& line, uint8_t op, const std::string& first, const std::vector<int>& closes) {
        SingleSelCondition condition;
        condition.formulaName = "closeup";
        condition.kind = 2;
        condition.period = kSelPeriodDay;
        condition.lineName = line;
        condition.comparison.op = op;
        condition.comparison.first = first;
        std::vector<StockDay> bars;
        for (size_t i = 0; i < closes.size(); ++i) bars.push_back(Bar(uint32_t(20261201 + i), closes[i]));
        std::vector<AlarmCalcHit> hits;
        context_.Forget();  // each call's condition is a new one
        const int result = context_.Evaluate(condition, stock_, bars.data(), int(bars.size()), &hits);
        if (result) {
            // A fulfilled condition gives exactly one hit, on the newest bar; hits on earlier bars
            // are not reported.
            EXPECT_EQ(hits.size(), 1u);
            EXPECT_EQ(hits.back().date, int32_t(bars.back().date));
        }
        return result;
    }
    CMapVariabile formulas_, variables_;
    // Declared after the formula table whose address it holds, so it is destroyed first.
    qdata::AlarmCalcContext context_;
    StockUserInfo stock_;
};

TEST_F(Evaluation, AConditionIsEvaluatedAtTheLastBarOfAPrivateCopyOfItsFormula) {
    // The formula's own condition (its last line unless one is named): the close is above 20.
    EXPECT_EQ(Evaluate("", 8, "", {10, 30}), 1);
    EXPECT_EQ(Evaluate("", 8, "", {30, 10}), 0);
    // Both closes are below 20, so MID would give 0; the 1 shows that the named line UP was used.
    EXPECT_EQ(Evaluate("UP", 8, "", {10, 11}), 1);
    EXPECT_EQ(Evaluate("UP", 8, "", {11, 10}), 0);
    // Comparisons against a number and crossings.
    EXPECT_EQ(Evaluate("MID", kSelEqual, "1", {10, 30}), 1);
    // MID goes from 0 to 1 between the two bars and so passes 0.5 upwards.
    EXPECT_EQ(Evaluate("MID", kSelCrossAbove, "0.5", {10, 30}), 1);
    // MID is 1 on both bars: it lies above 0.5 but does not cross it, so there is no hit.
    EXPECT_EQ(Evaluate("MID", kSelCrossAbove, "0.5", {30, 40}), 0);
    EXPECT_EQ(Evaluate("MID", kSelBreakBelow, "0.5", {30, 10}), 1);
    // "维持" has no rule; an unknown formula never hits.
    EXPECT_EQ(Evaluate("MID", kSelHoldAbove, "0", {10, 30}), 0);
    SingleSelCondition unknown;
    unknown.formulaName = "NONE";
    unknown.kind = 2;
    unknown.comparison.op = 8;
    const StockDay bars[] = {Bar(20261201, 1), Bar(20261202, 2)};
    // The formula is not in the table, so the answer is 0 even with bars to calculate on; no hit
    // list is given.
    EXPECT_EQ(context_.Evaluate(unknown, stock_, bars, 2, nullptr), 0);
}

}  // namespace
