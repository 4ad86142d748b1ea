// A file the user imports into the formula manager: the formula-set container (compressed or
// plain) with its records, or else another vendor's formula file, each record converted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formula/expression.h"
#include "formula_manager/foreign_formula_file.h"
#include "formula_manager/formula_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string archive;
    if (UnpackFormulaFile(bytes, &archive)) {
        FormulaSet set;
        if (DecodeFormulaSet(archive, &set, true) == FormulaFileResult::kOk) return 0;
    }
    for (const VavExpress& record : ReadForeignFormulas(bytes)) {
        CExpression formula;
        formula.ImportForeign(&record);
    }
    return 0;
}
