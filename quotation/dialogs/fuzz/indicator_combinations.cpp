// Stored indicator combination values from damaged bytes: what reads as panes writes back to a
// value that reads as the same panes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dialogs/indicator_combinations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    const TechUnionPanes panes = ParseTechUnion(value);
    const std::string written = FormatTechUnion(panes);
    if (written.size() <= kTechUnionValueLimit && ParseTechUnion(written) != panes) abort();
    return 0;
}
