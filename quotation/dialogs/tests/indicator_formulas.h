// Technical indicators in the display settings' formula table, for the indicator pages' tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "chart/public_data.h"
#include "common/formula_shared_objects.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/system_fun.h"
#include "formula/value.h"

namespace calctest {

// Adds each name as a compiled indicator (once per name).
inline void AddTestIndicators(std::initializer_list<const char*> names) {
    CPublicData* data = GetPublicData();
    SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
    // Tables that exist are kept, so a later call adds to them. The system functions are
    // registered only along with a new function table.
    if (!data->formulaTable) data->formulaTable.reset(new CMapVariabile);
    if (!data->hostVariableTable) data->hostVariableTable.reset(new CMapVariabile);
    if (!data->functionTable) {
        data->functionTable.reset(new CMapVariabile);
        RegisterSystemFunctions(data->functionTable.get());
    }
    SetSharedTables(data->formulaTable.get(), data->hostVariableTable.get(), data->functionTable.get());
    for (const char* name : names) {
        // The lookup, SetKind and the key all use kind 1; a differing kind would let the same name
        // be compiled again.
        if (data->FindExpValue(name, 1)) continue;
        auto* formula = new CExpression(data->formulaTable.get(), data->hostVariableTable.get(), data->functionTable.get());
        formula->SetName(name);
        formula->SetKind(1);
        // ASSERT_EQ needs a void function. A failure leaves this helper with the remaining names
        // not added, but the calling test runs on unless it checks for it.
        ASSERT_EQ(formula->CompileText("A:CLOSE;"), 0);
        data->formulaTable->SetAt(MakeFormulaKey(name, 1), new CExpValue(formula));
    }
}

}  // namespace calctest
