// The calling interface of the built-ins: registration of function rows, the data source a
// built-in computes on and the small routines the built-ins share.
#include "formula/system_fun.h"

#include "base/text.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"

// The comparison is exact, so the name must be in upper case.
bool IsVariableArgFunction(std::string_view name) {
    for (const char* variable :
         {"PROFFIN", "PROFFINON", "STROUT", "DATETOSTR", "BLOCKCALC", "DLLINPUT"}) {
        if (name == variable) return true;
    }
    return false;
}

// The table owns the new entries. A row without a name is registered under an empty key.
void RegisterFunctionRows(CMapVariabile* table, const SystemFunctionRow* rows, size_t count) {
    if (!table || !rows) return;
    for (size_t i = 0; i < count; ++i) {
        const SystemFunctionRow& row = rows[i];
        auto* function = new CFunExpresion(static_cast<int16_t>(row.id), row.name ? row.name : "",
                                           row.argCount, row.callback);
        if (IsVariableArgFunction(function->GetName())) function->AddFlag(kValueVariableArgs);
        // SetAt deletes an entry already held under the name.
        table->SetAt(function->GetName(), function);
    }
}

// The item's own source comes first, then the formula's substitute, and the host's source last.
CQXDataSource* CSystemFun::GetDataSource(FormulaResultItem* item, CExpression* formula) {
    if (item && item->source) return item->source;
    if (formula) {
        if (CQXDataSource* substitute = formula->GetSubstituteSource()) return substitute;
    }
    return GetHostDataSource();
}

// Returns count when no cell holds a value, so callers can use the result as a loop start; null
// cells give 0.
int CSystemFun::FirstValidIndex(const TavDrawData* cells, int count) {
    if (!cells || count <= 0) return 0;
    for (int i = 0; i < count; ++i) {
        if (cells[i].value() != kFormulaNoValue) return i;
    }
    return count;
}

// Copies the number into the cells and releases the value's buffer even when cells is null, so the
// caller must not use that buffer afterwards.
void FillValueCells(TavDrawData* cells, int n, TavDrawData& value) {
    if (cells) {
        for (int i = 0; i < n; ++i) cells[i] = value.value();
    }
    value.ReleaseBuffer();
}
