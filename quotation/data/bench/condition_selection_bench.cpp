// A condition selection of three conditions (a moving-average cross, a condition formula and a
// between) over 5,000 instruments of 1,000 day bars each, read from the local store. The
// argument is the number of jobs that share the instruments, each on its own thread with its
// own calculation context.
#include <base/path.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/formula_shared_objects.h"
#include "common/stock_user_info.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/select_condition.h"
#include "formula/system_fun.h"
#include "formula/value.h"
#include "qdata/formula_calc_jobs.h"
#include "qdata/local_files.h"

namespace {

// Measures a combined selection from start to idle, with the instruments divided among a varying
// number of calculation jobs. The SelectionBench constructor registers the formulas, writes one
// bar file per instrument into a temporary program folder and assembles the conditions. Run gives
// each job its own slice and request, while the conditions, ranges and formula table are shared by
// them. Replies from the jobs meet in one atomic counter, and Run waits for each job before it
// returns. The benchmark function keeps a single SelectionBench for its several calls and adds up
// processor time beside the wall time.
constexpr int kInstruments = 5000;
constexpr int kBars = 1000;

class SelectionBench {
  public:
    SelectionBench() {
        char pattern[] = "/tmp/qdata_selection_bench_XXXXXX";
        // On failure native_ stays empty, which RemoveFolder takes to mean that there is nothing
        // to delete.
        if (mkdtemp(pattern) == nullptr) return;
        native_ = pattern;
        // Has to precede the data roots and the file paths built below, so that the bar files land
        // in the temporary tree that RemoveFolder deletes.
        base::SetProgramFolder(native_);
        FixDataRoots(nullptr);
        SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
        SetSharedTables(&formulas_, &hosts_, &functions_);
        RegisterSystemFunctions(&functions_);
        AddFormula("MAS", kFormulaTech, "M1:MA(C,5);M2:MA(C,20);");
        AddFormula("UP2", kFormulaExplorer, "C>REF(C,1) AND REF(C,1)>REF(C,2);");
        AddFormula("CLOSEONLY", kFormulaTech, "C;");
        // The fixed seed repeats the same prices from run to run, which keeps the selected count
        // comparable.
        std::mt19937 random(7);
        // The steps average +5, a slight upward drift from the starting price of 10000; the floor
        // of 1000 below keeps the lows at 950 or more.
        std::uniform_int_distribution<int> step(-200, 210);
        std::vector<StoredStockDay> bars(kBars);
        for (int n = 0; n < kInstruments; ++n) {
            char code[8];
            std::snprintf(code, sizeof code, "%06d", 600000 + n);
            auto s = std::make_unique<StockUserInfo>();
            s->codeInfo = CodeInfo(0x1101, code);
            int price = 10000;
            for (int i = 0; i < kBars; ++i) {
                price = std::max(1000, price + step(random));
                StoredStockDay& b = bars[size_t(i)];
                // The vector is reused for each instrument, so the bar is reset first and the
                // fields not set here are zero in the file.
                b = StoredStockDay{};
                // Running numbers rather than calendar dates, up to 20001100; they ascend and lie
                // before the request's end date 20991231.
                b.date = uint32_t(20000101 + i);
                b.open = b.close = price;
                b.high = price + 50;
                b.low = price - 50;
                b.volume = 100;
            }
            std::string native;
            base::NativePath(BuildDataFilePath(&s->codeInfo, kKindDayBars, 0, "", nullptr), &native);
            // The stream closes at the end of each pass of the loop, so the file is completely
            // handed over before a job reads it.
            std::ofstream out(native, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bars.data()), std::streamsize(bars.size() * sizeof(StoredStockDay)));
            instruments_.push_back(std::move(s));
        }
        auto group = std::make_unique<UnionSelConditionSub>();
        group->all = 1;
        group->conditions.push_back(Condition("MAS", kFormulaTech, "M1", 4, "M2", ""));
        group->conditions.push_back(Condition("UP2", kFormulaExplorer, "", 8, "", ""));
        // The bounds are in the stored integer units of the bars: the starting price of 10000 lies
        // inside 8000 to 12000, and the walk may carry the last close out of it.
        group->conditions.push_back(Condition("CLOSEONLY", kFormulaTech, "", 3, "8000", "12000"));
        combined_.groups.push_back(std::move(group));
        // Without a bourse the prices keep their stored units.
        ranges_.push_back({"上证Ａ股", 0x1101});
    }
    void RemoveFolder() {
        // The error code overload keeps a failed deletion from throwing inside the exit handler;
        // clearing native_ turns a second call into a no-op.
        std::error_code ignored;
        if (!native_.empty()) std::filesystem::remove_all(native_, ignored);
        native_.clear();
    }

    // Runs the selection split over `jobs` threads; the number of instruments selected.
    int Run(int jobs) {
        std::vector<std::unique_ptr<qdata::FormulaCalcJobs>> units;
        std::vector<std::unique_ptr<SelectCalcParam>> requests;
        std::atomic<int> selected{0};
        // Rounded up so that no instrument is left over: 5,000 over 4 jobs gives 1,250 each, over
        // 3 jobs 1,667, 1,667 and 1,666. The number of jobs must be at least 1.
        const size_t share = (instruments_.size() + size_t(jobs) - 1) / size_t(jobs);
        for (int j = 0; j < jobs; ++j) {
            auto unit = std::make_unique<qdata::FormulaCalcJobs>();
            std::vector<StockUserInfo*> part;
            for (size_t i = size_t(j) * share; i < std::min(instruments_.size(), size_t(j + 1) * share); ++i)
                part.push_back(instruments_[i].get());
            unit->SetInstruments(std::move(part));
            auto request = std::make_unique<SelectCalcParam>();
            request->flags = kJobCombined;
            request->ranges = &ranges_;
            request->combined = &combined_;
            request->endDate = 20991231;
            unit->Start(request.get(),
                        [&selected](int code, intptr_t lParam) -> intptr_t {
                            const auto* p = reinterpret_cast<const FormulaCalcProgress*>(lParam);
                            // The code is tested first, because lParam is read as a progress
                            // record for this reply alone. Several jobs may reply at once, hence
                            // the atomic counter.
                            if (code == kCalcReplyProgress && p->result) ++selected;
                            return 0;
                        },
                        &formulas_);
            units.push_back(std::move(unit));
            // Start was given a raw pointer, so the request is kept here until the jobs are idle.
            requests.push_back(std::move(request));
        }
        // The callbacks hold a reference to the local counter and the jobs use the local requests,
        // so returning before they are idle would leave both dangling.
        for (auto& unit : units) unit->WaitIdle(UINT32_MAX);
        return selected.load();
    }

  private:
    void AddFormula(const std::string& name, int kind, const std::string& source) {
        auto* formula = new CExpression(&formulas_, &hosts_, &functions_);
        formula->SetName(name);
        formula->SetKind(uint8_t(kind));
        formula->SetSource(source);
        formula->AppendSourceEndMarks();
        auto* value = new CExpValue(formula);
        // The source is stored with its end marks but not compiled here, unlike a formula whose
        // Compile is called before registration.
        value->AddFlag(kValueFormula);
        formulas_.SetAt(MakeFormulaKey(name, kind), value);
    }
    static std::unique_ptr<SingleSelCondition> Condition(const std::string& formula, int kind,
                                                         const std::string& line, int op,
                                                         const std::string& v1, const std::string& v2) {
        auto c = std::make_unique<SingleSelCondition>();
        c->formulaName = formula;
        c->kind = kind;
        c->period = kSelPeriodDay;
        c->lineName = line;
        // The meaning of the two operands depends on op: the cross gets a line name, M2, in the
        // first, the between gets its two bounds as text, and the condition formula leaves both
        // empty.
        c->comparison.op = uint8_t(op);
        c->comparison.first = v1;
        c->comparison.second = v2;
        return c;
    }

    std::string native_;
    CMapVariabile formulas_, hosts_, functions_;
    std::vector<std::unique_ptr<StockUserInfo>> instruments_;
    UnionSelCondition combined_;
    StockAreaList ranges_;
};

void BM_ConditionSelection(benchmark::State& state) {
    // Made once and kept to the end of the process, when its folder is removed.
    static SelectionBench& bench = *new SelectionBench();
    // A static initialiser, so the handler is registered once although the library calls this
    // function repeatedly. The handler is needed because the SelectionBench object is not
    // destroyed at exit.
    static const bool cleanup = [] {
        std::atexit([] { bench.RemoveFolder(); });
        return true;
    }();
    (void)cleanup;
    int selected = 0;
    double cpu = 0;
    // The jobs' processor time, which a loaded machine does not stretch as it does the wall time.
    auto processorSeconds = [] {
        rusage usage{};
        // RUSAGE_SELF covers the threads of the whole process, so the jobs' work is included; user
        // and system time are added.
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    for (auto _ : state) {
        const double before = processorSeconds();
        selected = bench.Run(int(state.range(0)));
        cpu += processorSeconds() - before;
    }
    state.counters["selected"] = selected;
    state.counters["cpu_s_per_run"] = cpu / double(state.iterations());
    state.counters["instruments/s"] =
        benchmark::Counter(double(kInstruments) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// The work runs on the jobs' threads while this one waits, so wall time has to drive the iteration
// count and the rate.
BENCHMARK(BM_ConditionSelection)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
