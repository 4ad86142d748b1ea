// The quotation foundation's file readers over damaged files; the first byte picks the reader:
// block files (both layouts, the older one converted), the bourses' initialisation files, the
// finance figures, the ex-rights events (then applied to a few bars) and bitmap files.
#include <base/file.h>
#include <fuzz_base/program_folder.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/app_directory.h"
#include "common/block_file.h"
#include "common/code_info.h"
#include "common/dib_file.h"
#include "common/finance_data.h"
#include "common/init_file.h"
#include "common/stock_manager.h"

namespace {

// The code text of a finance record or ex-rights group at `at`, as the readers take it.
std::string CodeAt(std::string_view bytes, size_t at) {
    if (bytes.size() < at + 6) return "600000";
    std::string code(bytes.substr(at, 6));
    code.resize(code.find('\0') == std::string::npos ? code.size() : code.find('\0'));
    return code;
}

void BlockFile(std::string_view bytes) {
    if (!base::AtomicReplaceFile(GetAppSubDirectory(kSubDirBlock) + "fuzz.blk", bytes)) return;
    GlobalBlock holder;
    (void)ReadBlockFile(&holder, "fuzz");
    std::vector<StockUserInfo*> stocks;
    (void)LoadBlockFile(&stocks, " fuzz ");
}

void InitFile(std::string_view bytes, uint8_t control) {
    // The block bourse has longer records than the others.
    CQXBourseInfo bourse(static_cast<int16_t>((control & 8) ? 0x1400 : 0x1100));
    if (!base::AtomicReplaceFile(GetInitFilePath(bourse, "int"), bytes)) return;
    (void)ReadInitFile(&bourse);
    (void)bourse.ValidTypeCount();
    for (int i = 0; i < bourse.GetStockCount() && i < 64; ++i) (void)bourse.GetStockAt(i);
}

void FinanceFile(std::string_view bytes) {
    const std::string path = fuzz_base::ProgramFolder() + "import.fin";
    if (!base::AtomicReplaceFile(path, bytes)) return;
    if (LoadCurrentFinanceFile(path) <= 0) return;
    const CodeInfo key(0x1101, CodeAt(bytes, 8 + 4).c_str());
    if (const HisFinanceData* record = FindFinanceData(&key)) {
        for (int column = 11151; column <= 11199; ++column) (void)GetFinanceValue(record, column);
        (void)GetShareBase(record, &key);
    }
    FreeFinanceDataMap(false);
}

void ExRightsFile(std::string_view bytes) {
    const std::string path = fuzz_base::ProgramFolder() + "import.PWR";
    if (!base::AtomicReplaceFile(path, bytes)) return;
    if (LoadExRightsFile(path) <= 0) return;
    const CodeInfo key(0x1101, CodeAt(bytes, 12 + 2).c_str());
    StockDay bars[4];
    const uint32_t dates[] = {19900101, 20050630, 20240305, 99991231};
    for (int i = 0; i < 4; ++i) {
        bars[i].date = dates[i];
        bars[i].open = bars[i].high = bars[i].low = bars[i].close = 1000 * (i + 1);
        bars[i].volume = 100;
    }
    (void)AdjustBarsForExRights(bars, 4, &key, kExRightsForward);
    (void)AdjustBarsForExRights(bars, 4, &key, kExRightsBackward);
    ExRightsArray events;
    (void)GetExRightsData(&key, &events);
    FreeExRightsMap(false);
}

void BitmapFile(std::string_view bytes) {
    DibImage image;
    (void)ParseDIBFile(bytes, &image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz_base::ProgramFolder();
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5) {
        case 0:
            BlockFile(bytes);
            break;
        case 1:
            InitFile(bytes, data[0]);
            break;
        case 2:
            FinanceFile(bytes);
            break;
        case 3:
            ExRightsFile(bytes);
            break;
        case 4:
            BitmapFile(bytes);
            break;
    }
    return 0;
}
