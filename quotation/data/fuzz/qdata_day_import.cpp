// The importers of foreign day files over damaged files: the first byte picks a ".dad" or a
// ".dfx" file; the block index is built and every indexed instrument's bars and raw records are
// read.
#include <base/file.h>
#include <fuzz_base/program_folder.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "qdata/day_importer.h"

namespace {

// Reaches the block index, whose keys name the instruments to read.
template <typename Reader>
struct Indexed : Reader {
    std::vector<CodeInfo> Codes() const {
        std::vector<CodeInfo> codes;
        for (const auto& [key, position] : this->index_) {
            CodeInfo code;
            static_assert(sizeof code == sizeof key);
            std::memcpy(static_cast<void*>(&code), &key, sizeof code);
            codes.push_back(code);
        }
        return codes;
    }
};

template <typename Reader>
void Import(const std::string& path, int priceUnit) {
    Indexed<Reader> reader;
    if (reader.OpenSource(path, nullptr) != 1) return;
    const std::vector<CodeInfo> codes = reader.Codes();
    for (size_t i = 0; i < codes.size() && i < 64; ++i) {
        (void)reader.ReadInstrumentBars(codes[i], priceUnit);
        (void)reader.ReadRawRecords(codes[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool dfx = (data[0] & 1) != 0;
    const std::string path = fuzz_base::ProgramFolder() + (dfx ? "fuzz.dfx" : "fuzz.dad");
    if (!base::AtomicReplaceFile(path, bytes)) return 0;
    // Price units as the instrument tables give them (0 reads as 1).
    const int priceUnit = (data[0] >> 1) % 4 == 0 ? 0 : 1000;
    if (dfx) {
        Import<qdata::CDfxFile>(path, priceUnit);
    } else {
        Import<qdata::CFXJFile>(path, priceUnit);
    }
    return 0;
}
