// tips.txt over damaged bytes: the reader walks the lines from several positions, wrapping at
// the end, and every line is split into its parts.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/file.h"
#include "base/path.h"
#include "dialogs/day_tip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        char folder[] = "/tmp/tips_fuzz_XXXXXX";
        return mkdtemp(folder) ? base::WinPath(std::string(folder) + "/tips.txt") : std::string();
    }();
    if (path.empty()) return 0;
    base::AtomicReplaceFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    TipFileReader reader;
    if (!reader.Open(path)) return 0;
    const int64_t length = reader.Length();
    for (int64_t start : {int64_t(0), length / 2, length}) {
        reader.SeekTo(start);
        std::string line;
        int64_t after = 0;
        for (int i = 0; i < 8 && reader.ReadNext(&line, &after); ++i) SplitTipLine(line);
    }
    return 0;
}
