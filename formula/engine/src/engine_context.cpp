// Process-wide objects handed over by the host, and the per-thread top-level marker.
#include "formula/engine_context.h"

#include <atomic>

#include "formula/errors.h"

namespace {

// Holds the pointers the host hands over, shared by all threads, and nothing here deletes what
// they point to. Each pointer is atomic by itself, and the setters store them one after another.
// The accessors do not take the table lock; callers do. Nested scopes are counted per thread.
std::atomic<CMapVariabile*> gFormulas{nullptr};
std::atomic<CMapVariabile*> gHostVariables{nullptr};
std::atomic<CMapVariabile*> gFunctions{nullptr};
std::atomic<CQXDataSource*> gDataSource{nullptr};
std::atomic<const void*> gColourList{nullptr};

thread_local int tTopLevelDepth = 0;

}  // namespace

void SetSharedTables(CMapVariabile* formulas, CMapVariabile* hostVariables,
                     CMapVariabile* functions) {
    gFormulas = formulas;
    gHostVariables = hostVariables;
    gFunctions = functions;
}

CMapVariabile* GetFormulaTable() { return gFormulas; }
CMapVariabile* GetHostVariableTable() { return gHostVariables; }
CMapVariabile* GetFunctionTable() { return gFunctions; }

void SetHostObjects(CQXDataSource* dataSource, const void* colourList) {
    gDataSource = dataSource;
    gColourList = colourList;
}

CQXDataSource* GetHostDataSource() { return gDataSource; }
const void* GetHostColourList() { return gColourList; }

std::shared_mutex& GetFormulaTableLock() {
    static std::shared_mutex lock;
    return lock;
}

// The test comes before the count goes up: at depth 0 the scope clears the thread's errors, at
// depth 1 or more it keeps those already gathered.
FormulaTopLevelScope::FormulaTopLevelScope() : outermost_(tTopLevelDepth == 0) {
    if (outermost_) ClearErrors();
    ++tTopLevelDepth;
}

FormulaTopLevelScope::~FormulaTopLevelScope() { --tTopLevelDepth; }
