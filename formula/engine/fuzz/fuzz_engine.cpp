/*
 * Builds the formula engine's process-wide state on the first call and hands the same function
 * table to each later caller.
 */
#include "fuzz_engine.h"

#include <stdlib.h>

#include "base/path.h"
#include "common/formula_shared_objects.h"
#include "formula/engine_context.h"
#include "formula/symbol_table.h"
#include "formula/system_fun.h"

namespace formula_fuzz {

CMapVariabile* SetUpEngine() {
    static CMapVariabile* functions = [] {
        // Built-ins that read the program folder find an empty one.
        char folder[] = "/tmp/formula_fuzz_XXXXXX";
        if (mkdtemp(folder)) base::SetProgramFolder(folder);
        SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
        auto* table = new CMapVariabile();
        // The tables must be in place before the built-ins are registered; nothing here frees
        // them.
        SetSharedTables(new CMapVariabile(), new CMapVariabile(), table);
        RegisterSystemFunctions(table);
        return table;
    }();
    return functions;
}

}  // namespace formula_fuzz
