// Evaluation of formula trees: the node-kind table, the operators over numbers and series, name
// references, built-in calls, qualified calls, formula references, the statement-level kinds
// and the calculation of a formula into an output line.
#include <array>
#include <cmath>
#include <functional>

#include "formula/builtin_support.h"
#include "formula/data_source.h"
#include "formula/engine_context.h"
#include "formula/errors.h"
#include "formula/expression.h"
#include "formula/lexer.h"
#include "formula/shared_records.h"
#include "formula/value.h"

namespace {

using NodeOperation = double (*)(nodElement* node, FormulaResultItem* item, CExpression* formula,
                                 double* leftValue, double* rightValue, FormulaResultItem* left,
                                 FormulaResultItem* right);

// Without an item there is no style that could ask for silence, so errors are reported.
bool ReportsErrors(const FormulaResultItem* item) {
    return !item || item->TestStyle(FormulaResultItem::kReportErrors);
}

// Operators use this test, not the returned double, to tell a series from a number. A step may
// return kFormulaSeriesWritten and still leave no cells.
bool HasSeries(const FormulaResultItem* item) { return item && item->cells && item->count > 0; }

// This relies on kFormulaNoValue being an ordinary number, since a NaN would not compare equal to
// itself.
bool IsNoValue(double v) { return v == kFormulaNoValue; }

// Sizes the item's cells to n without value. Borrowed cells belong to their lender (a data
// source or a calculated line) and are never refilled: the item gets cells of its own.
void ResizeOwn(FormulaResultItem* item, int n) {
    // Without this step the sizing would wipe the lender's cells, for example those of a line that
    // later statements still read.
    if (item->TestStyle(FormulaResultItem::kBorrowedCells)) {
        item->ReleaseCells();
        item->style &= ~FormulaResultItem::kBorrowedCells;
    }
    // Kept cells are asked for only when the count changes. Callers write just the cells that have
    // a result and count on the others being without value.
    if (n > 0 && (item->cells == nullptr || item->count != n)) {
        if (TavDrawData* kept = builtins::ReuseCells(n)) {
            item->ReleaseCells();
            item->cells = kept;
            item->count = n;
            return;
        }
    }
    item->Resize(n, kFormulaNoValue);
}

// Hands the operand's own series of n cells to the item, so that an operator can write its
// result over the operand instead of into a new series; null when the operand's cells are
// borrowed or of another count. The caller writes every cell: a value or no value, and no
// attachment (a new series would have none).
TavDrawData* TakeOperandCells(FormulaResultItem* item, FormulaResultItem* operand, int n) {
    // The equal count decides which operand can be taken: for series of 100 and 80 cells n is 100,
    // so only the longer one qualifies.
    if (!HasSeries(operand) || operand->count != n ||
        operand->TestStyle(FormulaResultItem::kBorrowedCells)) {
        return nullptr;
    }
    item->ReleaseCells();
    item->style &= ~FormulaResultItem::kBorrowedCells;
    item->cells = operand->cells;
    item->count = n;
    // The cells must have one holder. Evaluate recycles and releases its operands at the end, and
    // would otherwise let go of cells that the item now uses.
    operand->cells = nullptr;
    operand->count = 0;
    return item->cells;
}

// Sets a reused cell to a number, letting go of any attachment.
inline void Overwrite(TavDrawData& cell, double v) {
    if (cell.attachment()) cell.ReleaseBuffer();
    cell = v;
}

// ---- binary operators

enum class BinaryKind { kArithmetic, kDivide, kComparison };

// Evaluates both operands and then combines number with number, series with series by index, or
// series with number. Two numbers give their result as the return value. As soon as a series takes
// part, the result goes into the item's cells and the return value is the marker
// kFormulaSeriesWritten.
template <typename Op>
double Binary(nodElement* node, FormulaResultItem* item, CExpression* formula, double* a, double* b,
              FormulaResultItem* left, FormulaResultItem* right, BinaryKind kind, Op op) {
    *a = formula->Evaluate(node->left, left);
    *b = formula->Evaluate(node->right, right);
    const bool leftSeries = HasSeries(left);
    const bool rightSeries = HasSeries(right);
    if (!leftSeries && !rightSeries) {
        if (IsNoValue(*a) || IsNoValue(*b)) {
            // A missing number makes a comparison 0, while arithmetic on it stays without value.
            // Within a series the rule differs: there a comparison with a missing cell leaves the
            // result cell without value.
            return kind == BinaryKind::kComparison ? 0.0 : kFormulaNoValue;
        }
        // Division by zero is reported only for two plain numbers. In a series the cell concerned
        // is left without value and no error is added.
        if (kind == BinaryKind::kDivide && *b == 0.0) {
            if (ReportsErrors(item)) AddError(kErrDivideByZero, -1, -1);
            return kFormulaNoValue;
        }
        return op(*a, *b);
    }
    // Without an item there is nowhere to put cells, so the caller gets only the marker.
    if (!item) return kFormulaSeriesWritten;
    // The result is as long as the longer series. With 100 and 80 cells, cells 0 to 79 are
    // calculated and cells 80 to 99 have no value.
    const int n = std::max(leftSeries ? left->count : 0, rightSeries ? right->count : 0);
    if (leftSeries && rightSeries) {
        const int both = std::min(left->count, right->count);
        // Written over an operand's own series: the same cells as a new series gets.
        FormulaResultItem* reused = left;
        TavDrawData* out = TakeOperandCells(item, left, n);
        if (!out) {
            reused = right;
            out = TakeOperandCells(item, right, n);
        }
        if (out) {
            // The operand that was taken no longer has cells, so its values are read through out.
            // Writing in place works because x and y are both read before out[i] is written.
            const TavDrawData* A = reused == left ? out : left->cells;
            const TavDrawData* B = reused == right ? out : right->cells;
            for (int i = 0; i < both; ++i) {
                const double x = A[i].value();
                const double y = B[i].value();
                double v = kFormulaNoValue;
                if (!IsNoValue(x) && !IsNoValue(y) && !(kind == BinaryKind::kDivide && y == 0.0)) {
                    v = op(x, y);
                }
                Overwrite(out[i], v);
            }
            // The reused series still holds the operand's old numbers here, so the tail must be
            // overwritten and not just skipped.
            for (int i = both; i < n; ++i) Overwrite(out[i], kFormulaNoValue);
            return kFormulaSeriesWritten;
        }
    } else {
        // One series and a number that is used (see below): the result over the series.
        FormulaResultItem* seriesItem = leftSeries ? left : right;
        const double number = leftSeries ? *b : *a;
        // The number is not used when it has no value, when it is the marker of a series that came
        // without cells, or when it would divide the series by zero. The code further down then
        // leaves the whole result without value. Zero divided by a series is fine: 0 / 5 gives 0.
        const bool used = !IsNoValue(number) && number != kFormulaSeriesWritten &&
                          !(leftSeries && kind == BinaryKind::kDivide && number == 0.0);
        TavDrawData* out = used ? TakeOperandCells(item, seriesItem, n) : nullptr;
        if (out) {
            for (int i = 0; i < n; ++i) {
                const double s = out[i].value();
                double v = kFormulaNoValue;
                // The operands keep their sides, because subtraction, division, power and the
                // ordering comparisons depend on them: for a cell of 3, series - 10 gives -7 and
                // 10 - series gives 7.
                if (leftSeries) {
                    if (!IsNoValue(s)) v = op(s, number);
                } else if (!IsNoValue(s) && !(kind == BinaryKind::kDivide && s == 0.0)) {
                    v = op(number, s);
                }
                Overwrite(out[i], v);
            }
            return kFormulaSeriesWritten;
        }
    }
    // Reached when no operand's cells could be taken over, for example because they are borrowed,
    // or when the number is not used. The sizing leaves the cells without value, so the loops
    // below write only real results.
    ResizeOwn(item, n);
    if (!item->cells) return kFormulaSeriesWritten;
    TavDrawData* out = item->cells;
    if (leftSeries && rightSeries) {
        const int both = std::min(left->count, right->count);
        const TavDrawData* A = left->cells;
        const TavDrawData* B = right->cells;
        for (int i = 0; i < both; ++i) {
            const double x = A[i].value();
            const double y = B[i].value();
            if (IsNoValue(x) || IsNoValue(y)) continue;
            if (kind == BinaryKind::kDivide && y == 0.0) continue;
            out[i] = op(x, y);
        }
        return kFormulaSeriesWritten;
    }
    // One series and one number. A number without a value leaves every cell without one.
    const FormulaResultItem* seriesItem = leftSeries ? left : right;
    const TavDrawData* S = seriesItem->cells;
    const int count = seriesItem->count;
    if (leftSeries && !IsNoValue(*b) && *b != kFormulaSeriesWritten) {
        // Dividing a series by the number zero returns here with every cell still without value.
        if (kind == BinaryKind::kDivide && *b == 0.0) return kFormulaSeriesWritten;
        for (int i = 0; i < count; ++i) {
            const double x = S[i].value();
            if (!IsNoValue(x)) out[i] = op(x, *b);
        }
    } else if (rightSeries && !IsNoValue(*a) && *a != kFormulaSeriesWritten) {
        for (int i = 0; i < count; ++i) {
            const double y = S[i].value();
            if (IsNoValue(y)) continue;
            if (kind == BinaryKind::kDivide && y == 0.0) continue;
            out[i] = op(*a, y);
        }
    }
    return kFormulaSeriesWritten;
}

// The lambda captures nothing, and x and y in expr are its parameters. Each use makes a function
// with the NodeOperation signature, which is what lets it go into the node-kind table.
#define FORMULA_BINARY(Name, kind, expr)                                                    \
    double Name(nodElement* node, FormulaResultItem* item, CExpression* formula, double* a, \
                double* b, FormulaResultItem* left, FormulaResultItem* right) {             \
        return Binary(node, item, formula, a, b, left, right, kind,                         \
                      [](double x, double y) -> double { return expr; });                   \
    }

// The comparison kinds, with or and and among them, give 1 or 0. There is no short circuit: Binary
// evaluates both operands before the lambda runs, so the right side can still report errors when
// the left one already decides the result.
FORMULA_BINARY(OpMultiply, BinaryKind::kArithmetic, x* y)
FORMULA_BINARY(OpAdd, BinaryKind::kArithmetic, x + y)
FORMULA_BINARY(OpSubtract, BinaryKind::kArithmetic, x - y)
FORMULA_BINARY(OpDivide, BinaryKind::kDivide, x / y)
FORMULA_BINARY(OpPower, BinaryKind::kArithmetic, std::pow(x, y))
FORMULA_BINARY(OpLess, BinaryKind::kComparison, x < y ? 1.0 : 0.0)
FORMULA_BINARY(OpEqual, BinaryKind::kComparison, x == y ? 1.0 : 0.0)
FORMULA_BINARY(OpGreater, BinaryKind::kComparison, x > y ? 1.0 : 0.0)
FORMULA_BINARY(OpGreaterEqual, BinaryKind::kComparison, x >= y ? 1.0 : 0.0)
FORMULA_BINARY(OpLessEqual, BinaryKind::kComparison, x <= y ? 1.0 : 0.0)
FORMULA_BINARY(OpNotEqual, BinaryKind::kComparison, x != y ? 1.0 : 0.0)
FORMULA_BINARY(OpOr, BinaryKind::kComparison, (x != 0.0 || y != 0.0) ? 1.0 : 0.0)
FORMULA_BINARY(OpAnd, BinaryKind::kComparison, (x != 0.0 && y != 0.0) ? 1.0 : 0.0)

#undef FORMULA_BINARY

// ---- unary operators

enum class Domain { kAny, kNonNegative, kPositive };

// Results outside the numbers (a NaN or an infinity) are no value.
double Finite(double v) { return std::isfinite(v) ? v : kFormulaNoValue; }

// Evaluates the single operand and applies fn to the number or to each cell. The operand is the
// left child, except for the logical not, which has it on the right. A number outside the domain
// is reported as an error, while a cell outside it just ends up without value.
double Unary(nodElement* node, FormulaResultItem* item, CExpression* formula, double* x,
             FormulaResultItem* operandItem, bool logicalNot, Domain domain, double (*fn)(double)) {
    *x = formula->Evaluate(logicalNot ? node->right : node->left, operandItem);
    if (!HasSeries(operandItem)) {
        // The logical not of a missing number is 0 and not 1, so a missing number does not count
        // as false.
        if (IsNoValue(*x)) return logicalNot ? 0.0 : kFormulaNoValue;
        // The two domains differ at zero: the square root of 0 is 0 and is allowed, while the
        // logarithm of 0 would be minus infinity and is refused.
        if ((domain == Domain::kNonNegative && *x < 0.0) ||
            (domain == Domain::kPositive && *x <= 0.0)) {
            if (ReportsErrors(item)) AddError(kErrLogArgument, -1, -1);
            return kFormulaNoValue;
        }
        // Catches what the domain test lets through, such as the arc sine of 2 or the exponential
        // of 1000. A NaN left in the result would pass IsNoValue as if it were a number.
        return Finite(fn(*x));
    }
    if (!item) return kFormulaSeriesWritten;
    const int n = operandItem->count;
    // Each cell is read into v before it is overwritten, so input and output can share the series.
    if (TavDrawData* out = TakeOperandCells(item, operandItem, n)) {
        // Written over the operand's own series.
        for (int i = 0; i < n; ++i) {
            const double v = out[i].value();
            double r = kFormulaNoValue;
            if (!IsNoValue(v) && !(domain == Domain::kNonNegative && v < 0.0) &&
                !(domain == Domain::kPositive && v <= 0.0)) {
                r = Finite(fn(v));
            }
            Overwrite(out[i], r);
        }
        return kFormulaSeriesWritten;
    }
    ResizeOwn(item, operandItem->count);
    if (!item->cells) return kFormulaSeriesWritten;
    const TavDrawData* S = operandItem->cells;
    for (int i = 0; i < operandItem->count; ++i) {
        const double v = S[i].value();
        // Skipping is enough here, since ResizeOwn left the cell without value. The in-place loop
        // above has to write it.
        if (IsNoValue(v)) continue;
        if ((domain == Domain::kNonNegative && v < 0.0) ||
            (domain == Domain::kPositive && v <= 0.0)) {
            continue;
        }
        item->cells[i] = Finite(fn(v));
    }
    return kFormulaSeriesWritten;
}

// The operand's value and series use the left slots even for the logical not, whose operand is the
// right child. The right slots stay unused and therefore have no names.
#define FORMULA_UNARY(Name, logicalNot, domain, expr)                                       \
    double Name(nodElement* node, FormulaResultItem* item, CExpression* formula, double* a, \
                double*, FormulaResultItem* left, FormulaResultItem*) {                     \
        return Unary(node, item, formula, a, left, logicalNot, domain,                      \
                     [](double x) -> double { return expr; });                              \
    }

// The logical not gives 1 for exactly 0 and 0 for other numbers, so not 5 is 0. The cotangent of 0
// divides by zero, and Finite turns that infinity into no value.
FORMULA_UNARY(OpNot, true, Domain::kAny, x == 0.0 ? 1.0 : 0.0)
FORMULA_UNARY(OpAbs, false, Domain::kAny, std::fabs(x))
FORMULA_UNARY(OpSin, false, Domain::kAny, std::sin(x))
FORMULA_UNARY(OpCos, false, Domain::kAny, std::cos(x))
FORMULA_UNARY(OpExp, false, Domain::kAny, std::exp(x))
FORMULA_UNARY(OpSqrt, false, Domain::kNonNegative, std::sqrt(x))
FORMULA_UNARY(OpLog, false, Domain::kPositive, std::log(x))
FORMULA_UNARY(OpTan, false, Domain::kAny, std::tan(x))
FORMULA_UNARY(OpCot, false, Domain::kAny, 1.0 / std::tan(x))
FORMULA_UNARY(OpAsin, false, Domain::kAny, std::asin(x))
FORMULA_UNARY(OpAcos, false, Domain::kAny, std::acos(x))
FORMULA_UNARY(OpAtan, false, Domain::kAny, std::atan(x))

#undef FORMULA_UNARY

// ---- the other kinds

double OpNumber(nodElement* node, FormulaResultItem*, CExpression*, double*, double*,
                FormulaResultItem*, FormulaResultItem*) {
    return node->GetNumber();
}

double OpSequence(nodElement*, FormulaResultItem*, CExpression*, double*, double*,
                  FormulaResultItem*, FormulaResultItem*) {
    // The children of a sequence are not evaluated from here.
    return 0.0;
}

double OpBadOperator(nodElement*, FormulaResultItem* item, CExpression*, double*, double*,
                     FormulaResultItem*, FormulaResultItem*) {
    // The result is the number 0 and not a missing value, so an enclosing operator goes on
    // calculating with it.
    if (ReportsErrors(item)) AddError(kErrOperator, -1, -1);
    return 0.0;
}

double OpComma(nodElement* node, FormulaResultItem* item, CExpression* formula, double*, double*,
               FormulaResultItem* left, FormulaResultItem* right) {
    return formula->EvalComma(node, item, left, right);
}

double OpVariable(nodElement* node, FormulaResultItem* item, CExpression* formula, double*, double*,
                  FormulaResultItem*, FormulaResultItem*) {
    return formula->EvalVariableDefinition(node, item);
}

double OpLine(nodElement* node, FormulaResultItem* item, CExpression* formula, double*, double*,
              FormulaResultItem*, FormulaResultItem*) {
    return formula->EvalLineDefinition(node, item);
}

double OpCall(nodElement* node, FormulaResultItem* item, CExpression* formula, double*, double*,
              FormulaResultItem*, FormulaResultItem*) {
    return formula->CallBuiltin(node, item);
}

double OpFormulaRef(nodElement* node, FormulaResultItem* item, CExpression* formula, double*,
                    double*, FormulaResultItem*, FormulaResultItem*) {
    return formula->CallFormulaReference(node, item);
}

double OpQualified(nodElement* node, FormulaResultItem* item, CExpression* formula, double*,
                   double*, FormulaResultItem*, FormulaResultItem*) {
    return formula->CallQualified(node, item);
}

// Filled once when the library loads, so that first evaluations on two threads never fill it
// at the same time.
const std::array<NodeOperation, 256> kNodeOperations = [] {
    // The braces set every entry to null first. Evaluate treats a kind with a null entry as a
    // name, so a new kind of operator needs a line here. The kind is used directly as the index
    // and must stay below 256.
    std::array<NodeOperation, 256> table{};
    table[kNodeNot] = OpNot;
    table[kNodeMultiply] = OpMultiply;
    table[kNodeAdd] = OpAdd;
    table[kNodeSubtract] = OpSubtract;
    table[kNodeDivide] = OpDivide;
    table[kNodePower] = OpPower;
    table[kNodeLess] = OpLess;
    table[kNodeEqual] = OpEqual;
    table[kNodeGreater] = OpGreater;
    table[kNodeGreaterEqual] = OpGreaterEqual;
    table[kNodeLessEqual] = OpLessEqual;
    table[kNodeNotEqual] = OpNotEqual;
    table[kNodeNumber] = OpNumber;
    table[kNodeAbs] = OpAbs;
    table[kNodeSin] = OpSin;
    table[kNodeCos] = OpCos;
    table[kNodeExp] = OpExp;
    table[kNodeSqrt] = OpSqrt;
    table[kNodeLog] = OpLog;
    table[kNodeTan] = OpTan;
    table[kNodeCot] = OpCot;
    table[kNodeAsin] = OpAsin;
    table[kNodeAcos] = OpAcos;
    table[kNodeAtan] = OpAtan;
    table[kNodeOr] = OpOr;
    table[kNodeAnd] = OpAnd;
    table[kNodeSequence] = OpSequence;
    table[kNodeComma] = OpComma;
    table[kNodeVariable] = OpVariable;
    table[kNodeLine] = OpLine;
    table[kNodeCall] = OpCall;
    table[kNodeFormulaRef] = OpFormulaRef;
    table[kNodeQualified] = OpQualified;
    table[kNodeBadOperator] = OpBadOperator;
    return table;
}();

// Copies a cell's number and, when it has one, a host-made copy of its attachment.
void CopyCell(TavDrawData& to, const TavDrawData& from) {
    // Assign is also used when only the target has an attachment; a plain number would otherwise
    // be stored beside the old one. The cheaper branch is for two cells without attachments.
    if (from.attachment() || to.attachment()) {
        to.Assign(from);
    } else {
        to = from.value();
    }
}

}  // namespace

// The recursion over the tree. Each node gets two temporary items for its operands; the operation
// fills them through further Evaluate calls and puts a series result into the caller's item. The
// return value is the number itself, or the marker when the step answered with a series.
double CExpression::Evaluate(nodElement* node, FormulaResultItem* item) {
    // An exception from anywhere below ends here as no value, so the nodes above see an ordinary
    // missing result and go on.
    try {
        if (!node || node->kind == kNodeNone) {
            if (item && !item->TestStyle(FormulaResultItem::kReportErrors)) return kFormulaNoValue;
            AddError(kErrNoNode, -1, -1);
            return kFormulaNoValue;
        }
        FormulaResultItem left(0);
        FormulaResultItem right(0);
        left.InitFrom(item);
        right.InitFrom(item);
        double leftValue = kFormulaNoValue;
        double rightValue = kFormulaNoValue;
        // A null operation is the normal case for a name and not an error.
        const NodeOperation operation = kNodeOperations[node->kind];
        const double result =
            operation ? operation(node, item, this, &leftValue, &rightValue, &left, &right)
                      : EvaluateName(node, item);
        // The cells are offered for reuse before the items are released, and only after the
        // operation has finished reading them. An operand whose cells were taken over is already
        // empty at this point.
        builtins::RecycleCells(&left);
        builtins::RecycleCells(&right);
        left.Release();
        right.Release();
        return result;
    } catch (...) {
        return kFormulaNoValue;
    }
}

// A name defined in this formula answers with its calculated line, lent without a copy. A name
// found in another scope answers through its own GetValue.
double CExpression::EvaluateName(nodElement* node, FormulaResultItem* item) {
    if (!node->HasText()) {
        if (ReportsErrors(item)) AddError(kErrIdentifierUndefined, -1, -1);
        return kFormulaNoValue;
    }
    int scope = kScopeNone;
    CValue* value = LookupName(node->GetText(), &scope, -1);
    if (!value) {
        if (ReportsErrors(item)) AddError(kErrVariableUndefined, -1, -1);
        return kFormulaNoValue;
    }
    if (scope == kScopeLocal) {
        // A definition of this formula: its series as calculated (lines are calculated in
        // order, so a later line reads the earlier ones).
        if (!value->TestFlag(kValueFormula)) return kFormulaNoValue;
        // The flag test above is what permits the cast. A definition that has no calculated line
        // yet gives no value, and no error is reported.
        const CLineProperty* line = static_cast<CExpValue*>(value)->GetCalcLine();
        if (!line || !line->cells || line->count <= 0) return kFormulaNoValue;
        // In this mode a single cell is returned as a plain number: index 7 gives the eighth cell.
        // An index outside the line falls through to the whole series.
        if (item && item->TestStyle(FormulaResultItem::kSingleBar)) {
            if (item->index >= 0 && item->index < line->count) {
                return line->cells[item->index].value();
            }
        }
        if (!item) return kFormulaSeriesWritten;
        item->ReleaseCells();
        // The style marks the cells as the line's property. Without it TakeOperandCells would let
        // an expression such as A * 2 write its result over line A, and later readers of A would
        // get the doubled numbers.
        item->AddStyle(FormulaResultItem::kBorrowedCells);
        item->cells = line->cells;
        item->count = line->count;
        return kFormulaSeriesWritten;
    }
    return value->GetValue(item);
}

double CExpression::CallBuiltin(nodElement* node, FormulaResultItem* item) {
    try {
        FunctionParam* param = node->GetFunctionParam();
        if (!param || !param->function) {
            AddError(kErrFunctionMissing, -1, -1);
            return kFormulaNoValue;
        }
        double out = kFormulaNoValue;
        const int32_t status = param->function->Call(this, param->GetArguments(), item, &out);
        // The value in out counts only when Call returns a negative status. With zero or more the
        // result is no value, whatever was written to out.
        return status < 0 ? out : kFormulaNoValue;
    } catch (...) {
        return kFormulaNoValue;
    }
}

// The call itself is the right child, while the node holds the object whose data it should use.
// For the length of that one call the object is set as substitute_ and the item's source is empty.
// Both are put back on the normal path and in the catch, otherwise later steps would keep reading
// from the wrong source.
double CExpression::CallQualified(nodElement* node, FormulaResultItem* item) {
    FormulaObjectRef* holder = node->GetObjectRef();
    // The item's own data source gives way to the qualified one for the time of the call.
    CQXDataSource* itemSource = item ? item->source : nullptr;
    // The earlier value is kept, not assumed to be null, so that a qualified call inside the
    // arguments of another one gives the outer call its object back.
    FormulaObjectRef* previous = substitute_;
    try {
        if (!node->right) return kFormulaNoValue;
        if (holder && holder->Get()) {
            auto* source = static_cast<CQXDataSource*>(holder->Get());
            // The object builds on the item's own source, or on the host's if the item has none.
            // This is set before the load below.
            source->SetBaseSource(itemSource ? itemSource : GetHostDataSource());
            source->LoadOtherInstrument(std::string_view());
        }
        FunctionParam* param = node->right->GetFunctionParam();
        if (!param || !param->function) {
            AddError(kErrFunctionMissing, -1, -1);
            return kFormulaNoValue;
        }
        double out = kFormulaNoValue;
        // Set only after the checks, so the early returns above have nothing to restore.
        substitute_ = holder;
        if (item) item->source = nullptr;
        const int32_t status = param->function->Call(this, param->GetArguments(), item, &out);
        if (item) item->source = itemSource;
        substitute_ = previous;
        return status < 0 ? out : kFormulaNoValue;
    } catch (...) {
        if (item) item->source = itemSource;
        substitute_ = previous;
        return kFormulaNoValue;
    }
}

// Calculates the other formula's definitions in their order, up to and including the wanted one,
// because later lines read earlier ones. Only the wanted definition receives the item. The series
// travels through that item, which is why the returned number is a plain 0.
double CExpression::CallFormulaReference(nodElement* node, FormulaResultItem* item) {
    try {
        FormulaRefParam* param = node->GetFormulaRef();
        CExpression* formula =
            param && param->value ? param->value->GetCompiledExpression() : nullptr;
        CMapVariabile* locals = formula ? formula->GetLocalTable() : nullptr;
        int drawn = 0;
        if (locals) locals->CountDrawn(&drawn);
        // The referenced formula must be compiled and have at least one drawn line; otherwise the
        // missing reference is reported, whatever the item's style says.
        if (!locals || locals->IsEmpty() || drawn < 1 || !locals->GetOrder()) {
            AddError(kErrMissingReference, -1, -1);
            return kFormulaNoValue;
        }
        // Without a line name the last definition is meant. In a formula with lines A, B and C,
        // asking for B calculates A and B and leaves C alone.
        CValue* target = param->lineName.empty() ? formula->GetLocalAt(-1)
                                                 : formula->LookupLocal(param->lineName);
        // The temporary lines must all live until the loop is over, since a definition reads the
        // cells of those before it through GetCalcLine.
        std::vector<std::unique_ptr<CLineProperty>> lines;
        std::vector<CExpValue*> calculated;
        for (CValue* value : *locals->GetOrder()) {
            if (!value) continue;
            auto line = std::make_unique<CLineProperty>();
            if (item) {
                // CalculateInto takes the source and the context from the line and not from the
                // item, so they are handed over here.
                line->dataSource = item->source;
                line->context = item->context;
            }
            // Noted before the calculation, so that the target, which ends the loop, is cleared
            // afterwards too.
            if (value->TestFlag(kValueFormula))
                calculated.push_back(static_cast<CExpValue*>(value));
            if (value == target) {
                value->Calculate(line.get(), 0, 0, item);
                lines.push_back(std::move(line));
                break;
            }
            value->Calculate(line.get(), 0, 0, nullptr);
            lines.push_back(std::move(line));
        }
        // The lines go; nothing may keep pointing at them.
        for (CExpValue* value : calculated) value->ClearCalculation();
        return 0.0;
    } catch (...) {
        return kFormulaNoValue;
    }
}

// The comma has two meanings. In a formula with definitions it attaches drawing attributes to the
// last one and gives no value. In a formula without them it evaluates both operands and passes one
// on.
double CExpression::EvalComma(nodElement* node, FormulaResultItem* item, FormulaResultItem* left,
                              FormulaResultItem* right) {
    if (localTable_ && !localTable_->IsEmpty()) {
        // The drawing attributes of the line defined last; the operands are not evaluated.
        CValue* last = GetLocalAt(-1);
        if (last && last->TestFlag(kValueFormula)) {
            auto* line = static_cast<CExpValue*>(last);
            // An unnamed line takes the attributes from the comma at the top of its own tree. A
            // named line takes them from this node, and only if its key is found there, so that a
            // comma elsewhere does not change it.
            if (last->TestFlag(kValueUnnamedLine)) {
                CExpression* own = line->GetFormula();
                nodElement* tree = own ? own->GetTree() : nullptr;
                if (tree && tree->kind == kNodeComma) line->AddAttributesFrom(tree, item);
            } else if (FindNamedNode(node, localTable_->KeyOf(last))) {
                line->AddAttributesFrom(node, item);
            }
        }
        return kFormulaNoValue;
    }
    const double a = Evaluate(node->left, left);
    const double b = Evaluate(node->right, right);
    const bool leftSeries = HasSeries(left);
    const bool rightSeries = HasSeries(right);
    // The left number wins if it has a value: 3 and 5 give 3, a missing left number and 5 give 5.
    if (!leftSeries && !rightSeries) return IsNoValue(a) ? b : a;
    if (!item) return kFormulaSeriesWritten;
    const int n = std::max(leftSeries ? left->count : 0, rightSeries ? right->count : 0);
    ResizeOwn(item, n);
    // Only one series is passed on, the left one if there is one. The item has the longer count,
    // so with 80 cells on the left and 100 on the right, cells 80 to 99 stay without value.
    const FormulaResultItem* used = leftSeries ? left : right;
    // These style bits travel up with the series until CalculateInto puts them on the line.
    item->AddStyle(used->style & FormulaResultItem::kPassToLine);
    if (!item->cells) return kFormulaSeriesWritten;
    for (int i = 0; i < used->count && i < item->count; ++i)
        CopyCell(item->cells[i], used->cells[i]);
    return kFormulaSeriesWritten;
}

namespace {

// Registers a definition without calculating it: the left child gives the name and a copy of the
// right child becomes a formula of its own. The return value is no value on success as well, so
// failure shows only in the error list.
double Define(CExpression* formula, nodElement* node, FormulaResultItem* item, bool drawn) {
    // A node without the defining flag is passed over silently and raises no error about an
    // existing name.
    if (!(node->flags & kNodeDefining) || !node->left) return kFormulaNoValue;
    const std::string name = UpperName(node->left->GetText());
    const bool report = !item || item->TestStyle(FormulaResultItem::kReportErrors);
    int scope = kScopeNone;
    // A hit in whatever scope blocks the definition; the scope that was found is not looked at.
    if (formula->LookupName(name, &scope, -1)) {
        if (report) {
            AddError(kErrNameExists, formula->FindStatementStart(), formula->GetPosition(), name);
        }
        return kFormulaNoValue;
    }
    nodElement* copy = CExpression::CopyTree(node->right);
    if (!copy) {
        if (report) AddError(kErrCopyFailed, -1, -1);
        return kFormulaNoValue;
    }
    // Nothing is deleted here: the new formula goes into the value, and the value into the
    // parent's local table.
    auto* sub = new CExpression(GetFormulaTable(), GetHostVariableTable(), GetFunctionTable());
    sub->AttachParent(formula, copy);
    auto* value = new CExpValue(sub);
    // This flag is the only difference between defining a line and defining a variable.
    if (drawn) value->AddFlag(kValueDrawnLine);
    formula->AddLocal(name, value);
    return kFormulaNoValue;
}

}  // namespace

double CExpression::EvalVariableDefinition(nodElement* node, FormulaResultItem* item) {
    return Define(this, node, item, false);
}

double CExpression::EvalLineDefinition(nodElement* node, FormulaResultItem* item) {
    return Define(this, node, item, true);
}

// The chain hangs to the left: for X, A, B the top comma has B on its right and the comma of X and
// A on its left. The walk therefore adds B first and then A. X, the expression being drawn, is not
// a comma and ends the loop. If a copy fails, the attributes added before it stay.
void CExpValue::AddAttributesFrom(nodElement* comma, FormulaResultItem* item) {
    CExpression* formula = GetFormula();
    if (!formula) return;
    for (nodElement* node = comma; node && node->kind == kNodeComma; node = node->left) {
        nodElement* copy = CExpression::CopyTree(node->right);
        if (!copy) {
            if (!item || item->TestStyle(FormulaResultItem::kReportErrors)) {
                AddError(kErrCopyFailed, -1, -1);
            }
            return;
        }
        auto* sub = new CExpression(GetFormulaTable(), GetHostVariableTable(), GetFunctionTable());
        sub->AttachParent(formula, copy);
        AddAttribute(new CExpValue(sub));
    }
}

// The status tells only whether there was a tree: 0 is returned even when the evaluation gave no
// value.
int CExpression::EvaluateTree(double* out, FormulaResultItem* item) {
    if (!tree_) return -1;
    const double value = Evaluate(tree_.get(), item);
    if (out) *out = value;
    return 0;
}

// Evaluates the formula and moves the outcome into the line. The range runs from first up to but
// not including end. A line with cells, or a call with a range, has only cells inside the range
// changed; an empty line with 0 and 0 gets a whole new series. The result is 0 if nothing could be
// evaluated, else 1.
int CExpression::CalculateInto(CLineProperty* line, int first, int end, FormulaResultItem* item,
                               FormulaCalcRange* range) {
    if (!line || first < 0) return 0;
    // Must exist before the evaluation starts. Only the outermost calculation on a thread clears
    // the errors, so a calculation nested in it keeps what was reported before.
    FormulaTopLevelScope scope;
    FormulaResultItem result(0);
    result.source = line->dataSource;
    result.context = line->context;
    double number = kFormulaNoValue;
    if (EvaluateTree(&number, &result) != 0) return 0;
    line->style |= result.style & FormulaResultItem::kPassToLine;
    const bool wholeRange = first == 0 && end == 0;
    const bool hasCells = line->cells != nullptr && line->count > 0;
    if (!HasSeries(&result)) {
        // A step that reported a series without giving one leaves the line alone.
        if (!IsNoValue(number) && number != kFormulaSeriesWritten && (hasCells || !wholeRange)) {
            // The line's own count is the limit, and the line does not grow: first 5, end 20 and a
            // count of 10 write cells 5 to 9.
            const int last = std::min(end, line->count);
            for (int i = first; i < last; ++i) line->cells[i] = number;
        }
        return 1;
    }
    if (hasCells || !wholeRange) {
        // The shortest of the three limits applies: end 50, 40 result cells and 100 line cells
        // stop after cell 39. Cells without a result keep what the line had before.
        const int last = std::min({end, result.count, line->count});
        for (int i = first; i < last; ++i) {
            if (!IsNoValue(result.cells[i].value())) CopyCell(line->cells[i], result.cells[i]);
        }
        return 1;
    }
    const int n = result.count;
    // The item's copy has to be made first, because the line may take over the result's cells
    // below and leave the result empty.
    if (item) ResizeOwn(item, n);
    if (range) *range = FormulaCalcRange{0, n};
    if (item && item->cells) {
        const int copied = std::min(n, item->count);
        for (int i = 0; i < copied; ++i) {
            const TavDrawData& cell = result.cells[i];
            if (!IsNoValue(cell.value())) CopyCell(item->cells[i], cell);
        }
    }
    if (!result.TestStyle(FormulaResultItem::kBorrowedCells)) {
        // The series is the temporary item's own: the line takes its cells over instead of a
        // copy. A cell without value is not copied, so it must not keep an attachment either.
        line->ReleaseCells();
        line->cells = result.cells;
        line->count = n;
        // The line is now the only holder; the temporary item must not release these cells when it
        // goes out of scope.
        result.cells = nullptr;
        result.count = 0;
        for (int i = 0; i < n; ++i) {
            TavDrawData& cell = line->cells[i];
            if (cell.attachment() && IsNoValue(cell.value())) cell.ReleaseBuffer();
        }
        return 1;
    }
    // Borrowed cells still belong to their lender, so the line gets copies. This happens when a
    // definition consists of nothing but the name of an earlier line.
    line->Resize(n, line->count);
    if (line->cells) {
        const int copied = std::min(n, line->count);
        for (int i = 0; i < copied; ++i) {
            const TavDrawData& cell = result.cells[i];
            if (!IsNoValue(cell.value())) CopyCell(line->cells[i], cell);
        }
    }
    return 1;
}
