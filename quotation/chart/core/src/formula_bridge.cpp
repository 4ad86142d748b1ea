// The formula bridge: the indicator map of the registered technical indicators.
#include "chart/formula_bridge.h"

#include <memory>

#include "formula/symbol_table.h"

namespace {
OwnedVariableTable& IndicatorMap() {
    static OwnedVariableTable map;
    return map;
}
}  // namespace

CMapVariabile* GetGlobalVariableMap() {
    if (!IndicatorMap()) IndicatorMap().reset(new CMapVariabile);
    return IndicatorMap().get();
}

void FreeGlobalVariableMap() { IndicatorMap().reset(); }
