// The block statistics' column file ("blockanalyse.def"), read and written again, and its cell
// formats.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "selection/block_statistics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<ListColHandName> columns = ParseBlockColumns(text);
    BlockColumnsText(columns);
    for (const ListColHandName& column : columns) FormatBlockCell(12.5, column.format);
    return 0;
}
