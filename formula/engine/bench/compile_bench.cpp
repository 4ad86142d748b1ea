// Compiling a 20-line indicator formula: lexer, grammar, name resolution, the registration of
// every definition and the one evaluation of each statement that compiling makes.
#include <benchmark/benchmark.h>

#include "common/formula_cell.h"
#include "common/formula_shared_objects.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "formula/system_fun.h"

namespace {

// Compiling only needs the names and argument counts of the built-ins; without a data source
// their calls answer no value.
TavDrawData NoData(CExpression*, FormulaNodeList*, FormulaResultItem*, int32_t*) {
    return TavDrawData(kFormulaNoValue);
}

// Covers the built-ins that kFormula uses, with the argument count in the third column; a
// statement added there that calls another built-in needs its row here too.
const SystemFunctionRow kRows[] = {
    {210, "C", 0, &NoData},          {213, "H", 0, &NoData},     {215, "L", 0, &NoData},
    {216, "O", 0, &NoData},          {218, "VOL", 0, &NoData},   {246, "MA", 2, &NoData},
    {241, "EMA", 2, &NoData},        {248, "SMA", 3, &NoData},   {242, "HHV", 2, &NoData},
    {244, "LLV", 2, &NoData},        {247, "REF", 2, &NoData},   {269, "MAX", 2, &NoData},
    {267, "ABS", 1, &NoData},        {298, "STD", 2, &NoData},   {373, "COLORRED", 0, &NoData},
    {374, "COLORGREEN", 0, &NoData}, {268, "CROSS", 2, &NoData}, {256, "IF", 3, &NoData},
};

// Twenty statements after a comment line. Their order matters, since later ones read names defined
// earlier: DEA reads DIF, and MACD reads both. SHORT, LONG, MID, N, M1 and M2 come from the
// parameters the benchmark adds, so the two lists must agree.
const char kFormula[] =
    "{MACD, KDJ, RSI and BOLL in one indicator}\n"
    "DIF:=EMA(C,SHORT)-EMA(C,LONG);\n"
    "DEA:=EMA(DIF,MID);\n"
    "MACD:(DIF-DEA)*2, COLORRED;\n"
    "RSV:=(C-LLV(L,N))/(HHV(H,N)-LLV(L,N))*100;\n"
    "K:SMA(RSV,M1,1);\n"
    "D:SMA(K,M2,1);\n"
    "J:3*K-2*D;\n"
    "LC:=REF(C,1);\n"
    "RSI1:SMA(MAX(C-LC,0),6,1)/SMA(ABS(C-LC),6,1)*100;\n"
    "MID2:=MA(C,20);\n"
    "UPPER:MID2+2*STD(C,20);\n"
    "LOWER:MID2-2*STD(C,20);\n"
    "BOLL:MID2, COLORGREEN;\n"
    "VMA:=MA(VOL,5);\n"
    "BUY:CROSS(K,D) AND J<20;\n"
    "SELL:CROSS(D,K) OR J>80;\n"
    "TREND:IF(C>MID2,1,-1);\n"
    "RANGE:=(H-L)/REF(C,1)*100;\n"
    "AVGR:MA(RANGE,10);\n"
    "MA(C,60);\n";

void AddParam(CExpression* f, const char* name, double value) {
    auto* v = new CNumericValue();
    v->SetValue(value);
    f->AddParam(name, v);
}

void BM_Compile20LineFormula(benchmark::State& state) {
    SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
    CMapVariabile formulas, hosts, functions;
    SetSharedTables(&formulas, &hosts, &functions);
    RegisterFunctionRows(&functions, kRows, std::size(kRows));
    CExpression f;
    f.SetName("ALL");
    f.SetKind(kFormulaTech);
    const std::pair<const char*, double> params[] = {{"SHORT", 12}, {"LONG", 26}, {"MID", 9},
                                                     {"N", 9},      {"M1", 3},    {"M2", 3}};
    for (const auto& [name, value] : params) AddParam(&f, name, value);
    for (auto _ : state) {
        // Each round starts without the previous result, and the cost of dropping it is part of
        // the measured time. The parameters are added once, before the loop, so they have to
        // outlast this call.
        f.ResetCompiled();
        const int errors = f.CompileText(kFormula);
        if (errors != 0) {
            // SkipWithError does not leave the loop by itself, hence the break; the clean-up below
            // still runs.
            state.SkipWithError("the formula does not compile");
            break;
        }
        benchmark::DoNotOptimize(f.GetTree());
    }
    state.SetLabel("20 lines");
    // The compiled state goes first, while the function values it was compiled against still
    // exist.
    f.ResetCompiled();
    functions.FreeValues();
    // The three tables are locals of this function, so the engine must let go of them before it
    // returns.
    SetSharedTables(nullptr, nullptr, nullptr);
}
BENCHMARK(BM_Compile20LineFormula)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
