// Readers of a compiled formula that the chart's indicators and the quote table's formula
// columns share: its parameter values, the drawing attributes of one of its outputs and the
// parameter text shown beside its name.
#pragma once

#include <string>
#include <vector>

class CExpression;
class CValue;

// Which parameter tables a reader takes: only one that keeps its declaration order, or also
// one without it (then in the table's own order).
enum class ParamTableOrder { kDeclaredOnly, kAny };

// The formula's parameter values in declaration order; none without a formula or table.
std::vector<double> FormulaParameters(CExpression* formula, ParamTableOrder order);

// The drawing attributes of an output (its comma list), in order, -1 where one is not given;
// false when the output is no formula output or has no list.
bool FormulaOutputAttributes(CValue* output, std::vector<double>* values);

// "5,10,0.5": each value as "%.3f" without trailing zeros and point; empty without values.
std::string FormulaParamText(const std::vector<double>& params);
