// The keyboard wizard's search pass over 20,000 instruments with the built-in shortcut entries:
// by pinyin initials and by code prefix, as a user types them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formula_manager/keyboard_wizard_lists.h"

namespace {

// Builds one fixed set of instruments and times SearchWizard on it with two kinds of typed text.
// The snapshot is made before each timing loop, so its cost stays out of the result, and the row
// count is reported to show that the search found something to do.
WizardSnapshot TwentyThousandInstruments() {
    WizardSnapshot snapshot;
    LoadShortcutEntries(&snapshot);  // no settings files: the built-in table
    const char* initials[] = {"HJ", "BY", "ZG", "JY", "AU", "AG", "PT", "PD"};
    for (int i = 0; i < 20000; ++i) {
        WizardInstrument s;
        char code[8];
        std::snprintf(code, sizeof code, "%06d", (i * 37) % 1000000);
        s.code = code;
        s.name = "黄金" + std::to_string(i);
        s.pinyin = std::string(initials[i % 8]) + std::to_string(i % 100);
        snapshot.instruments.push_back(s);
    }
    return snapshot;
}

void BM_WizardSearchByPinyin(benchmark::State& state) {
    const WizardSnapshot snapshot = TwentyThousandInstruments();
    bool found = false;
    size_t rows = 0;
    for (auto _ : state) {
        // Lower-case input against upper-case initials. HJ falls on multiples of 8, so 200
        // instruments have pinyin starting with HJ1, such as HJ16 at i = 16.
        rows = SearchWizard(snapshot, "hj1", &found).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_WizardSearchByPinyin)->Unit(benchmark::kMicrosecond);

void BM_WizardSearchByCodePrefix(benchmark::State& state) {
    const WizardSnapshot snapshot = TwentyThousandInstruments();
    bool found = false;
    size_t rows = 0;
    for (auto _ : state) {
        // Codes are multiples of 37, of which 27 start with 600, from 600029 to 600991.
        rows = SearchWizard(snapshot, "600", &found).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_WizardSearchByCodePrefix)->Unit(benchmark::kMicrosecond);

}  // namespace
