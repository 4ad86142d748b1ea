// Writes the seed corpora of the tester's fuzz targets with the engine's own writers:
//   tester_fuzz_seeds <folder of the corpora>   (formula/tester/fuzz/corpus)
#include <fuzz_base/program_folder.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/archive.h"
#include "common/stock_user_info.h"
#include "formula_tester/backtest_engine.h"

namespace {

namespace fs = std::filesystem;

// Puts the mode byte in front of the file's bytes, as the fuzz target expects: its lowest bit is 0
// for settings and 1 for a saved backtest. The temporary stream is closed at the end of the
// statement.
void Write(const fs::path& root, const std::string& name, char mode, const std::string& bytes) {
    fs::create_directories(root / "backtest_settings");
    std::ofstream(root / "backtest_settings" / name, std::ios::binary) << mode << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const fs::path root = argv[1];
    (void)fuzz_base::ProgramFolder();
    auto engine = std::make_unique<CExchCalcMain>();
    engine->SetHost(nullptr);
    StockUserInfo au;
    au.codeInfo = CodeInfo(0x6101, "AU9999");
    // The same record twice, so the seed holds a list with a repeated instrument.
    engine->ModelSection().instruments = {&au, &au};
    TExchOptimize o;
    o.Allocate(2);
    o.SetCount(2);
    o.GetRange(0)->SetName("N");
    *o.GetRange(1) = ParamRange{{'M'}, 1, 5, 1};
    o.GetRange(0)->maximum = 10;
    o.GetRange(0)->step = 2;
    o.Select(0, true);
    engine->SetHead(&o);
    std::string settings;
    {
        // The scope ends the archive before `settings` is read.
        base::Archive ar(&settings);
        engine->SerializeSettings(ar, nullptr);
    }
    Write(root, "settings", '\0', settings);

    // Without a formula no run entry is made: a saved backtest with one flow is built by hand.
    std::string saved;
    {
        CExchCalcMain source;
        source.SetHost(nullptr);
        base::Archive ar(&saved);
        // From here the records must keep the order of a saved backtest: formula, model, buy,
        // sell, summary, flows, optimisation. Moving one would make the reader take its bytes for
        // another section.
        source.SerializeFormula(ar, nullptr);
        TExchModel model;
        model.instruments = {&au};
        model.Serialize(ar);
        TExchBuy().Serialize(ar);
        TExchSell().Serialize(ar);
        TCaclOneStockResult summary;
        summary.list.push_back(std::make_unique<TCaclOneStockResult>());
        summary.SerializeWithList(ar);
        // The number of flows, written ahead of the single flow below.
        ar << int32_t(1);
        TDealFlowStock flow;
        flow.key = au.codeInfo;
        flow.text = "黄金";
        auto item = std::make_unique<TDealFlowItem>();
        item->kind = kDealBuy;
        item->date = 20240102;
        item->price = 10;
        item->shares = 100;
        flow.items.push_back(std::move(item));
        flow.Serialize(ar, source.RunValues());
        o.Serialize(ar);
    }
    Write(root, "saved_backtest", '\1', saved);
    // The engine's destructor writes its settings, and `au`, declared later, is destroyed first; a
    // pointer left in the list would then be read after its record is gone.
    engine->ModelSection().instruments.clear();  // `au` goes before the engine
    return 0;
}
