// Built-ins that compute nothing: their names are known to the parser, the function help and
// the keyboard wizard, and a call answers with a fixed result without evaluating its arguments.
#include "formula/builtin_support.h"
#include "formula/system_fun.h"

using namespace builtins;

TavDrawData CSystemFun::Fun_ZeroResult(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                       int32_t* status) {
    SetStatus(status, -1);
    return TavDrawData(0.0);
}

TavDrawData CSystemFun::Fun_NoValueResult(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                          int32_t*) {
    return NoValue();
}

// The result item is left as it is: no cells are made.
TavDrawData CSystemFun::Fun_SeriesWrittenResult(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                                int32_t*) {
    return SeriesWritten();
}
