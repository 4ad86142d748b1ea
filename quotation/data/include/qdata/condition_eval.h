// Whether a selection condition holds for the instrument whose bars fill the context's data
// source: the resolution of the condition's formula lines, their computation, and the rule of
// each operator. Hits go into the condition's calculation object.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "qdata/calc_records.h"

class CValue;
class SingleSelCondition;

namespace qdata {

class CalcContext;

// Operators of a condition (the first eight are the comparison operators of the dialogs).
enum ConditionOperator : int {
    kOpGreater = 0,
    kOpLess = 1,
    kOpEqual = 2,
    kOpBetween = 3,
    kOpCrossAbove = 4,
    kOpBreakBelow = 5,
    kOpHoldAbove = 6,  // no rule: never a hit
    kOpHoldBelow = 7,  // no rule: never a hit
    kOpFormulaCondition = 8,
    kOpSystemSignals = 9,
    kOpColourKLine = 10,
};

// How ResolveFormulaLine treats the formula's drawn lines.
enum class LineMode { kLookup = 0, kRegister = 1, kRelease = 2 };

struct EvalSettings {
    CalcContext* context = nullptr;
    bool history = false;  // every bar, every hit; else the last bar only
    // Sends the columns-registered notice (message 30); may be empty.
    std::function<void(const ColumnsRegisteredNotice&)> onColumns;
};

// The output line `lineName` of the formula, or null; see the definition for the modes.
CValue* ResolveFormulaLine(const EvalSettings& settings, CalcRetData* calc, const std::string& lineName,
                           const std::string& formulaName, int kind, LineMode mode);
// Computes every output line of the condition's formula over the bars [0, count); the last bar
// index, or -1 when the condition's line does not exist (or there are no bars).
int CalcConditionLines(const EvalSettings& settings, CalcRetData* calc, int firstBar, int count);

// Evaluates the condition. Data items (kind 18) are given their value text and count 0; other
// kinds the first bar (0) and the bar count. History mode: the number of hits; else 1 for a hit
// at the last bar (operator 9: the number of its two signals that hold there), 0 for none.
int EvaluateCondition(const EvalSettings& settings, CalcRetData* calc, const std::string& valueText);
int EvaluateCondition(const EvalSettings& settings, CalcRetData* calc, int firstBar, int count);

// True when the operator has a rule.
bool HasConditionEvaluator(int op);

}  // namespace qdata
