// Price-offer and place-offer rows over a damaged PriceOffer_Code.ini: the first 96 bytes are the
// offer record, the rest is the code file, from which the code, place, commerce and condition
// names of the row are looked up by the record's numbers.
#include <fuzz_base/program_folder.h>
#include <stdlib.h>

#include <base/file.h>
#include <base/path.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "chart/public_data.h"
#include "common/app_directory.h"
#include "grid/grid_resources.h"
#include "grid/quote_table.h"
#include "ui/test_driver.h"

namespace {

// Gives the table a fixed set of columns whatever string it is passed, so the cells filled do not
// depend on a saved layout.
class OfferTable : public CQXGridTable {
  public:
    void InitColumns(const std::string&) override {
        for (int id : {10047, 10076, 10049, 10171, 10172, 10160, 10161, 10176, 10182, 10191, 10059})
            AddColumn(id);
        RebuildColumnMap();
    }
};

struct Env {
    Env() {
        // The last argument 0 keeps a platform the caller has already chosen. It has to be set
        // before the headless start below.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        fuzz_base::ProgramFolder();
        ui::test::InitHeadless();
        ui::HINSTANCE module = ui::GetResourceModule("Quotation");
        ui::SetResourceHandle(module);
        RegisterGridResources(module);
        GetPublicData()->InitDefaultColorsAndFonts();
        BuildColumnDictionary();
        // The folder must exist before the first input is written into it as the code file.
        base::MakePath(GetAppSubDirectory(kSubDirSetting));
        path = GetAppSubDirectory(kSubDirSetting) + "PriceOffer_Code.ini";
        host = std::make_unique<ui::Window>();
        host->CreateEx(0, nullptr, "fuzz", ui::WS_OVERLAPPED | ui::WS_VISIBLE, 0, 0, 900, 300, 0, 0);
        table = std::make_unique<OfferTable>();
        table->m_bAutoDelete = false;
        table->Create(ui::Rect(0, 0, 880, 280), host.get(), 0);
        GridInitData init;
        init.rowCount = 2;
        table->InitTable(&init);
    }
    std::string path;
    std::unique_ptr<ui::Window> host;
    // Declared after host, so the table is destroyed before its parent window.
    std::unique_ptr<OfferTable> table;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Env env;
    PriceOfferRecord offer;
    // A short input fills only the start of the record and leaves an empty code file; 100 bytes
    // give 96 to the record and 4 to the file.
    const size_t head = size < sizeof offer ? size : sizeof offer;
    std::memcpy(&offer, data, head);
    const std::string_view file(reinterpret_cast<const char*>(data) + head, size - head);
    // The table is kept between inputs, but the file is replaced for each. If that fails the input
    // is skipped, as the lookups would otherwise read the file of an earlier input and the result
    // could not be repeated.
    if (!base::AtomicReplaceFile(env.path, file)) return 0;
    env.table->FillPriceOfferCells(0, nullptr, 1, 2, offer.fields[3], &offer, nullptr, nullptr, 0);
    env.table->FillPlaceOfferCells(1, nullptr, 1, 2, offer.fields[3], &offer, nullptr, nullptr, 0);
    return 0;
}
