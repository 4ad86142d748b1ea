/*
 * Turns formula library data into plain numbers and text: parameter values, the attributes of one
 * output, and a comma-separated parameter list. The functions share no state and can be called in
 * any order.
 */
#include "chart/formula_outputs.h"

#include "base/text.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"
#include "formula/value.h"

std::vector<double> FormulaParameters(CExpression* formula, ParamTableOrder order) {
    std::vector<double> values;
    CMapVariabile* table = formula ? formula->GetParamTable() : nullptr;
    const std::vector<CValue*>* declared = table ? table->GetOrder() : nullptr;
    if (declared) {
        for (CValue* v : *declared)
            if (v) values.push_back(v->GetValue(nullptr));
    } else if (table && order == ParamTableOrder::kAny) {
        // Without a declared order the values come in the table's own walking order, which only
        // callers passing kAny accept; others get an empty vector.
        table->ForEach([&](const std::string&, CValue* v) {
            if (v) values.push_back(v->GetValue(nullptr));
        });
    }
    return values;
}

bool FormulaOutputAttributes(CValue* output, std::vector<double>* values) {
    // The flag must be tested before the cast to CExpValue below.
    if (!output || !output->TestFlag(kValueFormula)) return false;
    CMapVariabile* attributes = static_cast<CExpValue*>(output)->GetAttributes();
    const std::vector<CValue*>* list = attributes ? attributes->GetOrder() : nullptr;
    if (!list) return false;
    for (CValue* v : *list) {
        FormulaResultItem item(0);
        // A null attribute still adds -1.0, so positions in the result match those in the
        // attribute list.
        values->push_back(v ? v->GetValue(&item) : -1.0);
    }
    return true;
}

std::string FormulaParamText(const std::vector<double>& params) {
    std::string text;
    for (size_t i = 0; i < params.size(); ++i) {
        // Trailing zeros go first, then a bare point: 2.500 becomes 2.5 and 10.000 becomes 10. The
        // point stops the loop, which keeps the zeros of the whole part.
        std::string v = base::Format("%.3f", params[i]);
        while (!v.empty() && v.back() == '0') v.pop_back();
        if (!v.empty() && v.back() == '.') v.pop_back();
        if (i) text += ",";
        text += v;
    }
    return text;
}
