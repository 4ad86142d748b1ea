// The data tools over damaged files. Byte 0 picks the tool, bytes 1 to 8 are its parameters:
//   0  the day merger: the rest is a source bar file of another program's tree; the merged
//      ".dfx" file is read back through the importer;
//   1  the finance statement install: the rest is the install file;
//   2  the block conversion: the rest is the block definition (INI) and the block data, split
//      at the 16-bit length in bytes 1 and 2.
#include <base/file.h>
#include <base/path.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_market.h"
#include "qdata/block_convert.h"
#include "qdata/day_importer.h"
#include "qdata/day_merger.h"
#include "qdata/finance_install.h"

namespace {

int32_t I32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Merge(const uint8_t* p, std::string_view bytes) {
    const std::string& folder = fuzz_market::Ground();
    const bool minutes = (p[0] & 1) != 0;
    const std::string root = folder + "src\\";
    const std::string kindFolder =
        root + ((p[0] & 2) ? "sznse\\" : "shase\\") + (minutes ? "min" : "day");
    static bool made = false;
    if (!made) {
        for (const char* f : {"src", "src\\shase", "src\\sznse", "src\\shase\\day",
                              "src\\shase\\min", "src\\sznse\\day", "src\\sznse\\min"}) {
            base::MakeFolder(folder + f);
        }
        made = true;
    }
    const std::string source = kindFolder + "\\600000.day";
    if (!base::AtomicReplaceFile(source, bytes)) return;
    qdata::MergeParams params;
    // A start date the data may hold and a day count, an end date or dates from the data.
    params.startDate = (p[0] & 4) ? I32(p + 1) : 20100104 + p[1] % 64;
    params.countOrEnd = (p[0] & 8) ? I32(p + 4) : p[5] % 8;
    params.mode = minutes ? 1 : 0;
    params.outputPath = folder + "merged.dfx";
    std::vector<CodeInfo> selected;
    if (p[0] & 16) selected.push_back(CodeInfo(0x1101, "600000"));
    qdata::CDataMerger merger;
    (void)merger.GenerateMergedFile(params, root, selected);
    base::File::Remove(source);

    qdata::CDfxFile merged;
    if (merged.OpenSource(params.outputPath, nullptr) == 1) {
        (void)merged.ReadInstrumentBars(CodeInfo(0x1100, "600000"), 1);
        (void)merged.ReadInstrumentBars(CodeInfo(0x1200, "600000"), 1);
    }
}

void InstallFinance(const uint8_t* p, std::string_view bytes) {
    const std::string path = fuzz_market::Ground() + "finance.fdt";
    if (!base::AtomicReplaceFile(path, bytes)) return;
    std::atomic<int> keepRunning{1};
    qdata::FinanceStatmentFile store;
    (void)store.InstallFinanceDataFile(path, nullptr, (p[0] & 1) ? &keepRunning : nullptr);
}

void ConvertBlocks(const uint8_t* p, std::string_view bytes) {
    const std::string& folder = fuzz_market::Ground();
    uint16_t split;
    std::memcpy(&split, p + 1, 2);
    const size_t cut = std::min<size_t>(split, bytes.size());
    qdata::BlockConvertParam param;
    param.definitionPath = folder + "block.ini";
    param.dataPath = folder + "block.dat";
    param.destFolder = folder + "blocks\\";
    if (!base::AtomicReplaceFile(param.definitionPath, bytes.substr(0, cut)) ||
        !base::AtomicReplaceFile(param.dataPath, bytes.substr(cut))) {
        return;
    }
    (void)qdata::BlockConvertThread(&param);
    // Every block name of the definition becomes a file: keep the folder from growing.
    base::DeleteTree(param.destFolder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 9, size - 9);
    switch (data[0] % 3) {
        case 0:
            Merge(data + 1, bytes);
            break;
        case 1:
            InstallFinance(data + 1, bytes);
            break;
        case 2:
            ConvertBlocks(data + 1, bytes);
            break;
    }
    return 0;
}
