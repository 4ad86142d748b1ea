// One cycle of the alarm monitor over 5,000 instruments and 20 conditions (20 alarms of one
// condition each, every alarm watching all instruments), without the pauses after each
// instrument. The bars (120 day bars per instrument) come from memory, so the figure is the
// monitor's own work: with the engine's evaluation of each condition at the last bar, and with
// an evaluator that only answers, one instrument in a hundred fulfilling the condition (the
// monitor's bar handling, groups, windows, combination and reports).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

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

// Times AlarmMonitor::RunCycle on a table of alarm records that is built once per process and
// shared by both benchmarks. RunCycles makes a monitor around the evaluator it is given, builds
// the alarm groups before timing starts and counts the reports that reach the sink. The two
// benchmarks differ in that evaluator: one asks the formula engine, the other looks at two digits
// of the instrument code. The gap between their times is therefore the cost of evaluation plus
// that of a different number of hits.
constexpr int kInstruments = 5000;
constexpr int kConditions = 20;
constexpr int kBars = 120;

struct Fixture {
    CMapVariabile formulas, variables, functions;
    std::vector<StockUserInfo> stocks;
    std::vector<StockDay> bars;
    std::vector<std::unique_ptr<SingleSelCondition>> conditions;
    AlarmCalcTable table;

    Fixture() {
        SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
        RegisterSystemFunctions(&functions);
        SetSharedTables(&formulas, &variables, &functions);
        // The expression takes its tables from the global getters, so SetSharedTables has to run
        // before it is constructed.
        auto* formula = new CExpression(GetFormulaTable(), GetHostVariableTable(), GetFunctionTable());
        formula->SetKind(2);
        formula->SetName("BENCH");
        formula->SetSource("CLOSE>MA(CLOSE,5);");
        formula->Compile();
        // The key is made of name and kind, so the conditions below have to repeat both, BENCH and
        // 2, to refer to this formula.
        formulas.SetAt(MakeFormulaKey("BENCH", 2), new CExpValue(formula));
        // Sized once, before addresses are taken: the alarm records keep pointers into this
        // vector, and a later resize would leave them dangling.
        stocks.resize(kInstruments);
        for (int i = 0; i < kInstruments; ++i) {
            char code[8];
            std::snprintf(code, sizeof code, "%06d", i);
            stocks[size_t(i)].codeInfo = CodeInfo(0x1101, code);
        }
        for (int b = 0; b < kBars; ++b) {
            StockDay bar;
            bar.date = uint32_t(20260101 + b);
            // The closes jump about between 1000 and 1100. The last five are 1013, 1050, 1087,
            // 1023 and 1060 with a mean of 1046.6, so CLOSE>MA(CLOSE,5) is true at the last bar.
            bar.open = bar.high = bar.low = bar.close = 1000 + (b * 37) % 101;
            bar.volume = 1000;
            bars.push_back(bar);
        }
        std::vector<StockUserInfo*> watched;
        for (StockUserInfo& s : stocks) watched.push_back(&s);
        for (int c = 0; c < kConditions; ++c) {
            auto condition = std::make_unique<SingleSelCondition>();
            condition->formulaName = "BENCH";
            condition->kind = 2;
            condition->period = kSelPeriodDay;
            condition->comparison.op = 8;
            auto record = std::make_unique<AlarmCalcData>();
            record->request = std::make_unique<SelectCalcParam>();
            record->request->flags = kJobAlarm;
            // The request borrows the condition, which the conditions vector owns; moving the
            // unique_ptr there below leaves the object at the same address.
            record->request->single = condition.get();
            record->request->endDate = 20261231;
            record->instruments = watched;
            record->active = 1;
            table.push_back(std::move(record));
            conditions.push_back(std::move(condition));
        }
    }
};

Fixture& TheFixture() {
    // Stays allocated to the end of the process, so the table pointers registered by the
    // constructor remain valid.
    static Fixture* fixture = new Fixture();
    return *fixture;
}

void RunCycles(benchmark::State& state, qdata::AlarmConditionEvaluator evaluator) {
    Fixture& f = TheFixture();
    qdata::AlarmMonitor monitor(std::move(evaluator),
                                [&f](const StockUserInfo&, int, std::vector<StockDay>* bars) {
                                    bars->assign(f.bars.begin(), f.bars.end());
                                });
    monitor.SetPauses(false);
    std::vector<qdata::AlarmCalcGroup> groups;
    qdata::BuildAlarmGroups(f.table, &groups);
    int64_t reports = 0;
    qdata::AlarmHitSink sink = [&reports](AlarmDisplayData* report) -> intptr_t {
        if (report) ++reports;
        return 1;
    };
    for (auto _ : state) {
        benchmark::DoNotOptimize(monitor.RunCycle(f.table, groups, sink));
    }
    // The sink counts over the whole run; kAvgIterations divides that total, giving reports per
    // cycle.
    state.counters["reports"] = benchmark::Counter(double(reports), benchmark::Counter::kAvgIterations);
}

void BM_AlarmCycleEngine(benchmark::State& state) {
    auto context = std::make_shared<qdata::AlarmCalcContext>();
    context->SetFormulaTable(&TheFixture().formulas);
    // The lambda shares ownership of the context, which keeps it alive as long as the evaluator
    // held by the monitor.
    RunCycles(state, [context](const SingleSelCondition& c, const StockUserInfo& s, const StockDay* bars, int count,
                               std::vector<qdata::AlarmCalcHit>* hits) {
        return context->Evaluate(c, s, bars, count, hits);
    });
}
BENCHMARK(BM_AlarmCycleEngine)->Unit(benchmark::kMillisecond)->Iterations(3);

// One instrument in a hundred fulfils the condition.
void BM_AlarmCycleMonitorOnly(benchmark::State& state) {
    RunCycles(state, [](const SingleSelCondition&, const StockUserInfo& stock, const StockDay* bars, int count,
                        std::vector<qdata::AlarmCalcHit>* hits) {
        // Codes run from 000000 to 004999, so two final zeros pick 50 of the 5,000: 000100 passes,
        // 000110 does not.
        if (stock.codeInfo.code[5] != '0' || stock.codeInfo.code[4] != '0') return 0;
        // Needs at least one bar. With the 120 bars of the fixture the hit is index 119, dated
        // 20260220.
        hits->push_back({int32_t(bars[count - 1].date), count - 1});
        return 1;
    });
}
BENCHMARK(BM_AlarmCycleMonitorOnly)->Unit(benchmark::kMillisecond);

}  // namespace
