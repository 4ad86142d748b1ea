// The tester's stored backtests from damaged bytes: the first byte picks the settings file
// (exchsetting.cfg) or a saved backtest (*.exh); the rest is the file. What was read is written
// again and its combinations are counted.
#include <fuzz_base/program_folder.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "base/archive.h"
#include "common/stock_user_info.h"
#include "formula_tester/backtest_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)fuzz_base::ProgramFolder();
    static CExchCalcMain* engine = [] {
        auto* e = new CExchCalcMain();  // kept for the process: its destructor writes the settings
        e->SetHost(nullptr);
        return e;
    }();
    static StockUserInfo stock;
    if (size == 0) return 0;
    const bool savedBacktest = (data[0] & 1) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    engine->ModelSection().loader = [](const CodeInfo& key) {
        stock.codeInfo = key;
        return &stock;
    };
    try {
        base::Archive ar{bytes};
        if (savedBacktest)
            engine->ReadBacktest(ar, nullptr);
        else
            engine->SerializeSettings(ar, nullptr);
    } catch (const std::exception&) {
    }
    (void)engine->GetOptimize().CombinationCount();
    std::string out;
    try {
        base::Archive ar(&out);
        engine->SerializeSettings(ar, nullptr);
        engine->WriteBacktest(ar);
    } catch (const std::exception&) {
    }
    engine->ClearData();
    return 0;
}
