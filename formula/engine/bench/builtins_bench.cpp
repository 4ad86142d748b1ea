// Evaluating indicator formulas over 1,000,000 bars, each beside a hand-written loop that
// computes the same values into plain arrays. The formula is compiled once; every iteration
// calculates each of its lines into an output line, as a chart does on a refresh, and the hand
// loop into arrays it keeps, as the engine keeps its cell arrays. BM_Ratio_* take both in turns
// in one run and report the formula's time over the hand loop's as "ratio".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "common/formula_cell.h"
#include "common/formula_shared_objects.h"
#include "formula/data_source.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "formula/system_fun.h"

namespace {

constexpr int kBars = 1000000;
constexpr double kNone = kFormulaNoValue;

// The bars and their data source, made once.
struct Market {
    std::vector<StockDay> bars;
    std::unique_ptr<CQXDataSource> source;
    std::vector<double> open, high, low, close;

    Market() {
        std::mt19937_64 random(20240611);
        std::normal_distribution<double> step(0.0, 2.0);
        double price = 1000.0;
        bars.resize(kBars);
        for (int i = 0; i < kBars; ++i) {
            price = std::max(10.0, price + step(random));
            const double spread = std::fabs(step(random));
            StockDay& b = bars[i];
            b.date = 20000101 + i;
            b.close = static_cast<int32_t>(price * 1000);
            b.open = static_cast<int32_t>((price + step(random) * 0.3) * 1000);
            b.high = std::max(b.open, b.close) + static_cast<int32_t>(spread * 1000);
            b.low = std::min(b.open, b.close) - static_cast<int32_t>(spread * 1000);
            b.volume = 1000 + static_cast<uint32_t>(i % 977);
        }
        source = std::make_unique<CQXDataSource>(nullptr, 0);
        source->Fill(bars.data(), kBars, 1, 1, 0, 1000, 3, 0, false);
        auto copy = [&](int16_t id, std::vector<double>* out) {
            const TavDrawData* cells = source->GetSeries(id);
            out->resize(kBars);
            for (int i = 0; i < kBars; ++i) (*out)[i] = cells[i].value();
        };
        copy(CQXDataSource::kSeriesOpen, &open);
        copy(CQXDataSource::kSeriesHigh, &high);
        copy(CQXDataSource::kSeriesLow, &low);
        copy(CQXDataSource::kSeriesClose, &close);
    }
};

Market& GetMarket() {
    static Market market;
    return market;
}

// The shared tables with the real built-ins for one benchmark.
class Engine {
  public:
    Engine() {
        SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
        RegisterSystemFunctions(&functions_);
        SetSharedTables(&formulas_, &hosts_, &functions_);
    }
    ~Engine() {
        functions_.FreeValues();
        SetSharedTables(nullptr, nullptr, nullptr);
        // The hand loops that run next get the memory back, as they would in a process of their
        // own.
        FreeKeptCellArrays();
    }

  private:
    CMapVariabile formulas_, hosts_, functions_;
};

// Calculates every line of a compiled formula into fresh output lines; the last line's cells.
std::vector<double> CalculateLines(CExpression* formula, CQXDataSource* source, bool keep = false) {
    // The later lines read the series of the earlier ones: all stay until the end.
    const std::vector<CValue*>& order = *formula->GetLocalTable()->GetOrder();
    std::vector<CLineProperty> lines(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        lines[i].dataSource = source;
        order[i]->Calculate(&lines[i], 0, 0, nullptr);
        benchmark::DoNotOptimize(lines[i].cells);
    }
    std::vector<double> last;
    if (keep && !lines.empty()) {
        for (int i = 0; i < lines.back().count; ++i) last.push_back(lines.back().cells[i].value());
    }
    return last;
}

// The hand loops' arrays, made once and reused, as the engine reuses the cell arrays it keeps:
// neither side pays for fresh pages in the timed loop.
struct Scratch {
    std::vector<double> a, b, c, d, out;
};

bool Same(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) {
        std::fprintf(stderr, "%zu cells, the hand loop %zu\n", a.size(), b.size());
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const bool bothMissing = a[i] == kNone && b[i] == kNone;
        if (!bothMissing && ((a[i] == kNone) != (b[i] == kNone) ||
                             std::fabs(a[i] - b[i]) > 1e-6 * std::max(1.0, std::fabs(b[i])))) {
            std::fprintf(stderr, "bar %zu: %.17g, the hand loop %.17g\n", i, a[i], b[i]);
            return false;
        }
    }
    return true;
}

// Compiles the formula and checks once that it gives the hand loop's last line; false (with
// the error set) when it does not.
template <class Hand>
bool CompileChecked(benchmark::State& state, CExpression* formula, const char* text, Hand hand,
                    Scratch* scratch) {
    Market& market = GetMarket();
    formula->SetName("BENCH");
    formula->SetKind(kFormulaTech);
    if (formula->CompileText(text) != 0) {
        state.SkipWithError("the formula does not compile");
        return false;
    }
    hand(market, *scratch);
    if (!Same(CalculateLines(formula, market.source.get(), true), scratch->out)) {
        state.SkipWithError("the formula and the hand loop disagree");
        return false;
    }
    return true;
}

// Runs the formula after the check.
template <class Hand>
void RunFormula(benchmark::State& state, const char* text, Hand hand) {
    Market& market = GetMarket();
    Engine engine;
    CExpression formula;
    Scratch scratch;
    if (!CompileChecked(state, &formula, text, hand, &scratch)) return;
    for (auto _ : state) CalculateLines(&formula, market.source.get());
    state.SetItemsProcessed(state.iterations() * kBars);
}

// The same for a one-expression formula evaluated into a result item only (no output line):
// what the built-in itself costs with its argument and result cells.
void RunItem(benchmark::State& state, const char* text) {
    Market& market = GetMarket();
    Engine engine;
    CExpression formula;
    formula.SetName("BENCH");
    formula.SetKind(kFormulaTech);
    if (formula.CompileText(text) != 0) {
        state.SkipWithError("the formula does not compile");
        return;
    }
    for (auto _ : state) {
        FormulaResultItem item;
        item.source = market.source.get();
        double number = 0;
        formula.EvaluateTree(&number, &item);
        benchmark::DoNotOptimize(item.cells);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}

template <class Hand>
void RunHand(benchmark::State& state, Hand hand) {
    Market& market = GetMarket();
    Scratch scratch;
    hand(market, scratch);
    for (auto _ : state) {
        hand(market, scratch);
        benchmark::DoNotOptimize(scratch.out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}

// ---- the hand-written loops: the same values, no value marked as kNone

void Ma(const std::vector<double>& x, int n, std::vector<double>& out) {
    out.assign(x.size(), kNone);
    double sum = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sum += x[i];
        if (i >= static_cast<size_t>(n)) sum -= x[i - n];
        if (i + 1 >= static_cast<size_t>(n)) out[i] = sum / n;
    }
}

// Seeded at the first bar (not written), as the engine's EMA.
void Ema(const std::vector<double>& x, int n, std::vector<double>& out, size_t from = 0) {
    out.assign(x.size(), kNone);
    if (from >= x.size()) return;
    double y = x[from];
    for (size_t i = from + 1; i < x.size(); ++i) {
        y = (y * (n - 1) + 2 * x[i]) / (n + 1);
        out[i] = y;
    }
}

void Sma(const std::vector<double>& x, int n, int m, size_t from, std::vector<double>& out) {
    out.assign(x.size(), kNone);
    while (from < x.size() && x[from] == kNone) ++from;
    if (from >= x.size()) return;
    double y = x[from];
    for (size_t i = from + 1; i < x.size(); ++i) {
        if (x[i] == kNone) continue;
        y = (x[i] * m + y * (n - m)) / n;
        out[i] = y;
    }
}

void HandMa5(const Market& m, Scratch& s) { Ma(m.close, 5, s.out); }
void HandEma12(const Market& m, Scratch& s) { Ema(m.close, 12, s.out); }

void HandMacd(const Market& m, Scratch& s) {
    Ema(m.close, 12, s.a);
    Ema(m.close, 26, s.b);
    std::vector<double>& dif = s.c;
    dif.assign(m.close.size(), kNone);
    for (size_t i = 1; i < dif.size(); ++i) dif[i] = s.a[i] - s.b[i];
    Ema(dif, 9, s.d, 1);
    s.out.assign(dif.size(), kNone);
    for (size_t i = 2; i < s.out.size(); ++i) s.out[i] = (dif[i] - s.d[i]) * 2;
}

void HandKdj(const Market& m, Scratch& s) {
    const size_t n = m.close.size();
    std::vector<double>& rsv = s.a;
    rsv.assign(n, kNone);
    for (size_t i = 0; i < n; ++i) {
        const size_t first = i >= 8 ? i - 8 : 0;
        double hi = m.high[first], lo = m.low[first];
        for (size_t k = first + 1; k <= i; ++k) {
            hi = std::max(hi, m.high[k]);
            lo = std::min(lo, m.low[k]);
        }
        if (hi - lo != 0) rsv[i] = (m.close[i] - lo) / (hi - lo) * 100;
    }
    Sma(rsv, 3, 1, 0, s.b);
    Sma(s.b, 3, 1, 1, s.c);
    s.out.assign(n, kNone);
    for (size_t i = 2; i < n; ++i) s.out[i] = 3 * s.b[i] - 2 * s.c[i];
}

void HandRsi(const Market& m, Scratch& s) {
    const size_t n = m.close.size();
    std::vector<double>&up = s.a, &move = s.b;
    up.assign(n, kNone);
    move.assign(n, kNone);
    for (size_t i = 1; i < n; ++i) {
        const double d = m.close[i] - m.close[i - 1];
        up[i] = std::max(d, 0.0);
        move[i] = std::fabs(d);
    }
    Sma(up, 6, 1, 1, s.c);
    Sma(move, 6, 1, 1, s.d);
    s.out.assign(n, kNone);
    for (size_t i = 2; i < n; ++i) {
        if (s.d[i] != 0) s.out[i] = s.c[i] / s.d[i] * 100;
    }
}

void HandBoll(const Market& m, Scratch& s) {
    const size_t n = m.close.size();
    Ma(m.close, 20, s.a);
    const std::vector<double>& mid = s.a;
    std::vector<double>&upper = s.b, &lower = s.out;
    upper.assign(n, kNone);
    lower.assign(n, kNone);
    for (size_t i = 19; i < n; ++i) {
        double sum = 0, squares = 0;
        const double shift = m.close[i - 19];
        for (size_t k = i - 19; k <= i; ++k) {
            const double x = m.close[k] - shift;
            sum += x;
            squares += x * x;
        }
        const double std = std::sqrt(std::max(20 * squares - sum * sum, 0.0) / (20 * 19));
        upper[i] = mid[i] + 2 * std;
        lower[i] = mid[i] - 2 * std;
    }
    benchmark::DoNotOptimize(upper.data());
}

// The formula and its hand loop taken in turns within one run, each turn timed on its own: the
// ratio of their sums ("ratio") does not depend on how busy the machine was in another run.
template <class Hand>
void RunInterleaved(benchmark::State& state, const char* text, Hand hand) {
    using Clock = std::chrono::steady_clock;
    Market& market = GetMarket();
    Engine engine;
    CExpression formula;
    Scratch scratch;
    if (!CompileChecked(state, &formula, text, hand, &scratch)) return;
    double formulaSeconds = 0, handSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        CalculateLines(&formula, market.source.get());
        const auto t1 = Clock::now();
        hand(market, scratch);
        benchmark::DoNotOptimize(scratch.out.data());
        const auto t2 = Clock::now();
        formulaSeconds += std::chrono::duration<double>(t1 - t0).count();
        handSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    const double n = double(state.iterations());
    state.counters["formula_ms"] = formulaSeconds / n * 1e3;
    state.counters["hand_ms"] = handSeconds / n * 1e3;
    state.counters["ratio"] = handSeconds > 0 ? formulaSeconds / handSeconds : 0;
}

const char kMa[] = "MA(C,5);";
const char kEma[] = "EMA(C,12);";
const char kMacd[] =
    "DIF:=EMA(CLOSE,12)-EMA(CLOSE,26);\n"
    "DEA:=EMA(DIF,9);\n"
    "MACD:(DIF-DEA)*2;";
const char kKdj[] =
    "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;\n"
    "K:SMA(RSV,3,1);\n"
    "D:SMA(K,3,1);\n"
    "J:3*K-2*D;";
const char kRsi[] =
    "LC:=REF(CLOSE,1);\n"
    "RSI1:SMA(MAX(CLOSE-LC,0),6,1)/SMA(ABS(CLOSE-LC),6,1)*100;";
const char kBoll[] =
    "MID:MA(CLOSE,20);\n"
    "UPPER:MID+2*STD(CLOSE,20);\n"
    "LOWER:MID-2*STD(CLOSE,20);";

void BM_Formula_MA5(benchmark::State& s) { RunFormula(s, kMa, HandMa5); }
void BM_Hand_MA5(benchmark::State& s) { RunHand(s, HandMa5); }
void BM_Item_MA5(benchmark::State& s) { RunItem(s, "MA(C,5)"); }
void BM_Item_EMA12(benchmark::State& s) { RunItem(s, "EMA(C,12)"); }
void BM_Formula_EMA12(benchmark::State& s) { RunFormula(s, kEma, HandEma12); }
void BM_Hand_EMA12(benchmark::State& s) { RunHand(s, HandEma12); }
void BM_Formula_MACD(benchmark::State& s) { RunFormula(s, kMacd, HandMacd); }
void BM_Hand_MACD(benchmark::State& s) { RunHand(s, HandMacd); }
void BM_Formula_KDJ(benchmark::State& s) { RunFormula(s, kKdj, HandKdj); }
void BM_Hand_KDJ(benchmark::State& s) { RunHand(s, HandKdj); }
void BM_Formula_RSI6(benchmark::State& s) { RunFormula(s, kRsi, HandRsi); }
void BM_Hand_RSI6(benchmark::State& s) { RunHand(s, HandRsi); }
void BM_Formula_BOLL(benchmark::State& s) { RunFormula(s, kBoll, HandBoll); }
void BM_Ratio_MA5(benchmark::State& s) { RunInterleaved(s, kMa, HandMa5); }
void BM_Ratio_EMA12(benchmark::State& s) { RunInterleaved(s, kEma, HandEma12); }
void BM_Ratio_MACD(benchmark::State& s) { RunInterleaved(s, kMacd, HandMacd); }
void BM_Ratio_KDJ(benchmark::State& s) { RunInterleaved(s, kKdj, HandKdj); }
void BM_Ratio_RSI6(benchmark::State& s) { RunInterleaved(s, kRsi, HandRsi); }
void BM_Ratio_BOLL(benchmark::State& s) { RunInterleaved(s, kBoll, HandBoll); }
void BM_Hand_BOLL(benchmark::State& s) { RunHand(s, HandBoll); }

BENCHMARK(BM_Formula_MA5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hand_MA5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Item_MA5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Formula_EMA12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Item_EMA12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hand_EMA12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Formula_MACD)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hand_MACD)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Formula_KDJ)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hand_KDJ)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Formula_RSI6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hand_RSI6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Formula_BOLL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hand_BOLL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio_MA5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio_EMA12)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio_MACD)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio_KDJ)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio_RSI6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio_BOLL)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
