// Backtests of a moving-average cross system: 100 instruments of 10 years of day bars, and an
// optimisation of 100 parameter combinations over one instrument. The host's part (the
// formula's lines over the bars) is computed by the formula engine, as the quotation client does.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>

#include "base/clock.h"
#include "base/file.h"
#include "base/path.h"
#include "common/formula_cell.h"
#include "common/formula_shared_objects.h"
#include "common/stock_user_info.h"
#include "formula/backtest_request.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/system_fun.h"
#include "formula/value.h"
#include "formula_tester/backtest_engine.h"

namespace {

constexpr int kYears = 10;
constexpr int kBarsPerYear = 250;

// Keeps the generated bars by instrument code and computes formula lines directly from them, so no
// host window takes part in the measurement.
class MemoryHost : public BacktestHost {
  public:
    StockUserInfo* LoadInstrument(const CodeInfo&) override { return nullptr; }
    int ComputeLines(TCaclTemp* request) override {
        std::vector<StockDay>& bars = bars_[request->key->GetCode()];
        return ComputeBacktestLines(request, bars.data(), int32_t(bars.size()), 100);
    }
    // Matches the stored prices, which are whole hundredths: a price of 30 is kept as 3000.
    int PriceUnit(uint16_t) override { return 100; }

    // Builds a random walk in which each close is the previous one times the exponential of a
    // normal step, so the unrounded price stays positive. The fixed seed repeats the same series
    // on each run, which keeps timings comparable. A second call with the same code would append
    // to the series.
    void Add(const std::string& code, uint32_t seed) {
        std::mt19937 random(seed);
        std::normal_distribution<double> step(0.0003, 0.012);
        std::vector<StockDay>& bars = bars_[code];
        double price = 30;
        int day = 0;
        for (int year = 0; year < kYears; ++year) {
            for (int i = 0; i < kBarsPerYear; ++i, ++day) {
                price *= std::exp(step(random));
                StockDay d;
                // Spreads 250 bars over months of 21 days, so dates rise and stay valid. For 2010,
                // i = 0 gives 20100101, i = 21 gives 20100201 and i = 249 gives 20101218.
                d.date = uint32_t((2010 + year) * 10000 + (1 + i / 21) * 100 + 1 + i % 21);
                d.close = int32_t(price * 100);
                d.open = d.close;
                d.high = int32_t(d.close * 1.01);
                d.low = int32_t(d.close * 0.99);
                d.volume = 1000;
                bars.push_back(d);
            }
        }
    }

  private:
    std::map<std::string, std::vector<StockDay>> bars_;
};

// The formula, its tables and the 100 instruments that the benchmarks share. The program folder
// has to be set before an engine exists, because engines read their settings file when built and
// write it when destroyed.
struct Setup {
    CMapVariabile formulas, variables, functions;
    MemoryHost host;
    std::vector<StockUserInfo> stocks;
    CExpression* system = nullptr;
    std::string folder;

    Setup() {
        char pattern[] = "/tmp/tester_bench_XXXXXX";
        folder = mkdtemp(pattern);
        base::SetProgramFolder(folder);
        // The exit handler captures nothing, so it needs a static copy of the path. The copy is
        // constructed before the handler is registered, hence it is still alive when the handler
        // runs.
        static std::string removed = folder;
        std::atexit([] { std::filesystem::remove_all(removed); });
        base::MakeFolder(base::ProgramFolder() + "Setting");
        SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
        // The functions have to be in the table before Compile, which must resolve CROSS and MA.
        RegisterSystemFunctions(&functions);
        SetSharedTables(&formulas, &variables, &functions);
        system = new CExpression(&formulas, &variables, &functions);
        system->SetKind(4);
        system->SetName("MACROSS");
        for (auto [name, value] : {std::pair{"S", 5.0}, std::pair{"L", 20.0}}) {
            auto* p = new CNumericValue();
            p->SetMin(1);
            p->SetMax(100);
            p->SetValue(value);
            p->SetStep(1);
            system->AddParam(name, p);
        }
        // Entry and exit are the same crossing with the operands swapped, so S and L alone
        // determine both signals.
        system->SetSource("ENTERLONG:CROSS(MA(C,S),MA(C,L));EXITLONG:CROSS(MA(C,L),MA(C,S));");
        system->AppendSourceEndMarks();
        system->Compile();
        formulas.SetAt(MakeFormulaKey("MACROSS", 4), new CExpValue(system));
        // Sized once up front: engines keep pointers to these elements, and a later growth would
        // leave them dangling.
        stocks.resize(100);
        for (int i = 0; i < 100; ++i) {
            const std::string code = "I" + std::to_string(10000 + i);
            stocks[size_t(i)].codeInfo = CodeInfo(0x6101, code.c_str());
            // Bars are stored under the record's own GetCode(), the same form ComputeLines looks
            // up. Seeds 1 to 100 give each instrument its own series.
            host.Add(stocks[size_t(i)].codeInfo.GetCode(), uint32_t(i + 1));
        }
        BacktestValues& v = GetBacktestValues();
        v.beginDate = 20100101;
        v.endDate = 20191231;
    }
};

Setup& TheSetup() {
    // Built on first use and never deleted, so it outlasts the engines that point into it. The
    // benchmarks reach it before their timing loops, which keeps the set-up out of the results.
    static Setup* setup = new Setup();
    return *setup;
}

// Sets the model, buy and sell sections explicitly, since a new engine loads whatever settings an
// earlier one saved. SetHead copies the sections, so the locals may go; the instrument pointers
// inside still refer to the shared set-up.
std::unique_ptr<CExchCalcMain> MakeEngine(int instruments) {
    Setup& s = TheSetup();
    auto engine = std::make_unique<CExchCalcMain>();
    engine->SetHost(&s.host);
    engine->SetFormula(s.system);
    TExchModel model;
    for (int i = 0; i < instruments; ++i) model.instruments.push_back(&s.stocks[size_t(i)]);
    engine->SetHead(&model);
    TExchBuy buy;
    buy.periodLength = 3653;
    buy.lineName = kEnterLongLine;
    buy.condition = {kBuySystem, kExitLongLine, ""};
    engine->SetHead(&buy);
    TExchSell sell;
    sell.closeAfterOn = 0;
    engine->SetHead(&sell);
    return engine;
}

// Runs the calculation on its thread, as the sheet does, and waits for it.
void RunCalculation(CExchCalcMain* engine) {
    if (StartExchCalc(engine) != 0) return;
    while (GetCalculatingEngine() != nullptr) base::Sleep(1);
    // WaitExchCalc is a stop-and-wait call, so it comes only after the poll has seen the
    // calculation end.
    WaitExchCalc(nullptr);
}

void BM_Backtest100InstrumentsTenYears(benchmark::State& state) {
    auto engine = MakeEngine(100);
    for (auto _ : state) {
        RunCalculation(engine.get());
        benchmark::DoNotOptimize(engine->FindSummary(-1));
    }
    const TCaclOneStockResult* summary = engine->FindSummary(-1);
    // -1 marks a missing summary, which keeps it apart from a run that made no trades.
    state.counters["trades"] = summary ? summary->trades : -1;
}
// Real time is used because the work happens on the calculation thread, which the benchmark
// thread's CPU time would not include.
BENCHMARK(BM_Backtest100InstrumentsTenYears)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeMarket100InstrumentsTenYears(benchmark::State& state) {
    auto engine = MakeEngine(100);
    // Starts from the engine's own model, because SetHead replaces the whole section and the 100
    // instruments must be kept.
    TExchModel model = engine->GetModel();
    model.singleInstrument = 0;
    model.maxHeld = 10;
    engine->SetHead(&model);
    for (auto _ : state) {
        RunCalculation(engine.get());
        benchmark::DoNotOptimize(engine->FindSummary(-1));
    }
    const TCaclOneStockResult* summary = engine->FindSummary(-1);
    state.counters["trades"] = summary ? summary->trades : -1;
}
BENCHMARK(BM_WholeMarket100InstrumentsTenYears)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Optimise100CombinationsOneInstrument(benchmark::State& state) {
    Setup& s = TheSetup();
    auto engine = MakeEngine(1);
    TExchOptimize o;
    o.InitFromFormula(s.system, true);
    // S from 1 to 10 and L from 16 to 25: ten values each, 100 combinations.
    *o.GetRange(0) = ParamRange{{'S'}, 1, 10, 1};
    *o.GetRange(1) = ParamRange{{'L'}, 16, 25, 1};
    // The largest S, 10, stays below the smallest L, 16, so S is the shorter average in all
    // combinations.
    engine->SetHead(&o);
    for (auto _ : state) {
        RunCalculation(engine.get());
        benchmark::DoNotOptimize(engine->GetRuns().size());
    }
    // Shows whether the full grid was calculated: one run per combination makes 100.
    state.counters["runs"] = double(engine->GetRuns().size());
}
BENCHMARK(BM_Optimise100CombinationsOneInstrument)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
