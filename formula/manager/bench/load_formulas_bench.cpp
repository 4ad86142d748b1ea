// Loading the shipped formula files into a formula table with every formula compiled: what the
// formula manager does at the host's start-up.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "base/file.h"
#include "base/path.h"
#include "common/formula_cell.h"
#include "common/formula_shared_objects.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/system_fun.h"
#include "formula/value.h"
#include "formula_manager/formula_trees.h"

namespace {

// Copies the four tree files into a temporary program folder, then times loading them into one
// table and compiling each formula found there. The shared tables must be in place before the
// loop, since compiling resolves names through them. The reported count is that of the last pass.
void BM_LoadShippedFormulas(benchmark::State& state) {
    // mkdtemp writes the final name into this buffer, so it must be a writable array.
    char pattern[] = "/tmp/zelcor_bench_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    base::SetProgramFolder(folder);
    const std::string setting = base::ProgramFolder() + "Setting\\";
    base::MakeFolder(setting);
    for (const char* name : {kTechTreeName, kExplorerTreeName, kSystemTreeName, kKColorTreeName}) {
        base::AtomicCopyFile(base::WinPath(SUITE_DIST_DIR "/Setting/") + name + ".exp",
                             setting + name + ".exp");
    }
    SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
    CMapVariabile formulas, variables, functions;
    RegisterSystemFunctions(&functions);
    SetSharedTables(&formulas, &variables, &functions);

    int compiled = 0;
    for (auto _ : state) {
        FormulaTrees trees;
        trees.Load(&formulas);
        compiled = 0;
        formulas.ForEach([&](const std::string&, CValue* value) {
            FormulaTopLevelScope scope;
            // The cast is unchecked: every entry in this table must be a CExpValue holding a
            // formula.
            if (static_cast<CExpValue*>(value)->GetFormula()->Compile() == 0) ++compiled;
        });
        benchmark::DoNotOptimize(compiled);
        state.PauseTiming();
        // Each pass needs an empty table, but emptying it is not part of loading, so the clock is
        // stopped.
        formulas.FreeValues();
        state.ResumeTiming();
    }
    state.counters["formulas"] = compiled;
    // The tables are locals, so the engine's pointers to them are cleared before they go out of
    // scope.
    SetSharedTables(nullptr, nullptr, nullptr);
    base::DeleteTree(base::WinPath(folder));
}
BENCHMARK(BM_LoadShippedFormulas)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
