// The linkage analysis's column file ("UniteAnalyseColName.def"), read and written again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "selection/linkage_analysis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<UniteColData> columns = ParseUniteColumns(bytes);
    UniteColumnsBytes(columns);
    CUniteLineData none;
    for (const UniteColData& column : columns) UniteCellText(none, column.id);
    return 0;
}
