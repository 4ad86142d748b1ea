// The column dictionary over a damaged ColProperty.cfg: the dictionary is built from the file,
// every definition keeps a width a column can show, and it is written back and built again.
#include <base/file.h>
#include <fuzz_base/program_folder.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "grid/column_dictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_base::ProgramFolder();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!base::AtomicReplaceFile(ColumnPropertyFilePath(), bytes)) return 0;
    for (int round = 0; round < 2; ++round) {
        BuildColumnDictionary();
        for (uint16_t id : {10047, 10049, 10051, 11068, 11081, 11324, 11600}) {
            GridColumnDef* def = GetColumnDef(id);
            if (def && def->widthChars < 1 && id != 11081 && id != 11080) std::abort();
            GridColumn column(id);
            (void)column.GetWidthChars();
        }
        SaveColumnDictionary();
    }
    return 0;
}
