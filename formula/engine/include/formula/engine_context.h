// What the engine keeps for the whole process: the three shared tables that the host hands over
// (formulas, host variables, built-in functions), the host's current data source and colour
// list. Set once when the formula library connects to its host, before any formula compiles.
// The evaluation state (error list, results) is per thread; see FormulaTopLevelScope.
#pragma once

#include <shared_mutex>

class CMapVariabile;
class CQXDataSource;

void SetSharedTables(CMapVariabile* formulas, CMapVariabile* hostVariables,
                     CMapVariabile* functions);
CMapVariabile* GetFormulaTable();
CMapVariabile* GetHostVariableTable();
CMapVariabile* GetFunctionTable();

// The engine's current data source (the default of the built-ins) and the host's colour items.
void SetHostObjects(CQXDataSource* dataSource, const void* colourList);
CQXDataSource* GetHostDataSource();
const void* GetHostColourList();

// Guards the shared formula table: a batch job or the alarm monitor holds it shared while it
// compiles and calculates on its thread, and the formula manager holds it exclusively while it
// changes the table. The engine itself never takes it, so a compile under the exclusive lock on
// the user-interface thread cannot deadlock.
std::shared_mutex& GetFormulaTableLock();

// Marks a top-level compile or calculation on this thread: the outermost scope clears the
// thread's error list when it begins; nested compiles and calculations (formula references,
// on-demand compiles) keep it.
class FormulaTopLevelScope {
  public:
    FormulaTopLevelScope();
    ~FormulaTopLevelScope();
    FormulaTopLevelScope(const FormulaTopLevelScope&) = delete;
    FormulaTopLevelScope& operator=(const FormulaTopLevelScope&) = delete;
    bool IsOutermost() const { return outermost_; }

  private:
    bool outermost_;
};
