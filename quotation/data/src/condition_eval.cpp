/*
 * Evaluates one selection condition, either over the bars in the data source or against one ready
 * number, and returns how many hits it found. The condition's names are resolved to formula lines
 * once, CalcConditionLines recalculates those lines for each bar evaluation, and ScanBars then
 * walks the bars and records the hits. State that must survive between calls, such as resolved
 * lines, result buffers and hits, lives in the CalcRetData, so the caller fills the data source
 * first and clears the hits before the next instrument. A result of 0 also stands for a condition
 * that could not be evaluated.
 */
#include "qdata/condition_eval.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/select_condition.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "qdata/calc_context.h"

namespace qdata {

namespace {

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// Guards At, which checks nothing itself: a null line, missing cells, an index out of range and a
// bar without a value all give false here.
bool Has(const CLineProperty* line, int i) {
    return line && line->cells && i >= 0 && i < line->count && line->cells[i].HasValue();
}
double At(const CLineProperty* line, int i) { return line->cells[i].value(); }

// The date series of the data source: bar i's yyyymmdd, or null.
const TavDrawData* Dates(const EvalSettings& s) {
    return s.context && s.context->source() ? s.context->source()->GetSeries(CQXDataSource::kSeriesDate) : nullptr;
}

// Runs `test` over the bars the mode examines and records each hit.
template <typename Test>
int ScanBars(const EvalSettings& s, CalcRetData* calc, int first, int count, Test test) {
    const TavDrawData* dates = Dates(s);
    // Without a date series a hit is still counted but not recorded, so the returned number can
    // exceed the hits stored in calc.
    auto hit = [&](int i) {
        if (dates) calc->AddHit(int32_t(dates[i].value()), i);
    };
    // History mode tests the bars from first up to count; otherwise only the newest bar is tested
    // and first plays no part. With count 5 that is bar 4 alone.
    if (s.history) {
        int hits = 0;
        for (int i = std::max(first, 0); i < count; ++i) {
            if (test(i)) {
                ++hits;
                hit(i);
            }
        }
        return hits;
    }
    const int last = count - 1;
    if (last < 0 || !test(last)) return 0;
    hit(last);
    return 1;
}

// A reference: line 2 (or 3) when the value names a line, else the number.
struct Reference {
    const CLineProperty* line = nullptr;
    double number = 0;
    // A plain number is valid on every bar, a line only where it has a value.
    bool Valid(int i) const { return !line || Has(line, i); }
    double Value(int i) const { return line ? At(line, i) : number; }
};

// Text that named no formula line is read as a number; atof turns text that does not start with a
// number into 0.
Reference ValueOf(const CLineProperty* line, bool named, const std::string& text) {
    Reference r;
    if (named) r.line = line;
    else r.number = std::atof(text.c_str());
    return r;
}

int Compare(const EvalSettings& s, CalcRetData* calc, int first, int count, int op) {
    // This call must come first, because it sets the lines and resolved operands read below. It
    // returns count - 1, so a single bar ends here as well as an unresolved line.
    if (CalcConditionLines(s, calc, first, count) <= 0) return 0;
    const SingleSelCondition& c = *calc->condition;
    const CLineProperty* l1 = calc->line1;
    if (!l1 || !l1->cells) return 0;
    const Reference a = ValueOf(calc->line2, calc->resolved2 != nullptr, c.comparison.first);
    const Reference b = ValueOf(calc->line3, calc->resolved3 != nullptr, c.comparison.second);
    // The second bound matters only to the between test, so the other operators must not fail for
    // lack of it.
    if ((a.line && !a.line->cells) || (op == kOpBetween && b.line && !b.line->cells)) return 0;
    switch (op) {
        case kOpGreater:
        case kOpLess:
        case kOpEqual:
            return ScanBars(s, calc, first, count, [&](int i) {
                if (!Has(l1, i) || !a.Valid(i)) return false;
                const double v = At(l1, i), r = a.Value(i);
                return op == kOpGreater ? v > r : op == kOpLess ? v < r : v == r;
            });
        case kOpBetween:
            return ScanBars(s, calc, first, count, [&](int i) {
                if (!Has(l1, i) || !a.Valid(i) || !b.Valid(i)) return false;
                const double v = At(l1, i), lo = a.Value(i), hi = b.Value(i);
                // The bounds may come in either order and are themselves excluded: with 10 and 5 a
                // value of 7 hits, while 5 and 10 do not.
                return (v > lo && v < hi) || (v < lo && v > hi);
            });
        case kOpCrossAbove:
        case kOpBreakBelow:
            // A crossing compares a bar with the one before it, so bar 0 cannot be tested. Both
            // sides are strict: against a reference of 10, going from 9 to 11 crosses above, going
            // from 10 to 11 does not.
            return ScanBars(s, calc, std::max(first, 1), count, [&](int i) {
                if (i < 1 || !Has(l1, i - 1) || !Has(l1, i) || !a.Valid(i - 1) || !a.Valid(i)) return false;
                const double before = At(l1, i - 1), now = At(l1, i);
                const double refBefore = a.Value(i - 1), refNow = a.Value(i);
                return op == kOpCrossAbove ? (before < refBefore && now > refNow)
                                           : (before > refBefore && now < refNow);
            });
        default:
            return 0;
    }
}

int FormulaCondition(const EvalSettings& s, CalcRetData* calc, int first, int count) {
    if (CalcConditionLines(s, calc, first, count) <= 0) return 0;
    const CLineProperty* l1 = calc->line1;
    // A bar hits when the formula's line is nonzero there. A null line1 needs no check of its own,
    // since Has refuses it.
    return ScanBars(s, calc, first, count, [&](int i) { return Has(l1, i) && At(l1, i) != 0; });
}

int SystemSignals(const EvalSettings& s, CalcRetData* calc, int first, int count) {
    // The defaults are written into the condition itself and must be there before
    // CalcConditionLines, which resolves the names only on its first call.
    SingleSelCondition& c = *calc->condition;
    if (c.lineName.empty()) c.lineName = "ENTERLONG";
    if (c.comparison.first.empty()) c.comparison.first = "EXITLONG";
    if (CalcConditionLines(s, calc, first, count) <= 0) return 0;
    const CLineProperty* enter = calc->line1;
    const CLineProperty* exit = calc->resolved2 ? calc->line2 : nullptr;
    auto on = [](const CLineProperty* l, int i) { return Has(l, i) && At(l, i) != 0; };
    // Entries and exits are scanned separately, so a bar on which both lines are nonzero counts
    // twice. Without a resolved exit line the second scan finds nothing.
    return ScanBars(s, calc, first, count, [&](int i) { return on(enter, i); }) +
           ScanBars(s, calc, first, count, [&](int i) { return on(exit, i); });
}

int DataItem(CalcRetData* calc, const std::string& valueText) {
    const SingleSelCondition& c = *calc->condition;
    const double v = std::atof(valueText.c_str());
    const double c1 = std::atof(c.comparison.first.c_str());
    const double c2 = std::atof(c.comparison.second.c_str());
    bool hit = false;
    switch (c.comparison.op) {
        case kOpGreater: hit = v > c1; break;
        case kOpLess: hit = v < c1; break;
        case kOpEqual: hit = v == c1; break;
        case kOpBetween: hit = (c1 < v && v < c2) || (c2 < v && v < c1); break;
        default: return 0;
    }
    if (!hit) return 0;
    // The hit belongs to no bar. The selection treats the date -1 as matching whatever day the
    // other conditions hit on.
    calc->AddHit(-1, -1);
    return 1;
}

}  // namespace

bool HasConditionEvaluator(int op) { return op >= 0 && op <= 10 && op != kOpHoldAbove && op != kOpHoldBelow; }

CValue* ResolveFormulaLine(const EvalSettings& s, CalcRetData* calc, const std::string& lineName,
                           const std::string& formulaName, int kind, LineMode mode) {
    CMapVariabile* table = s.context ? s.context->formulaTable() : nullptr;
    if (!table) return nullptr;
    CValue* found = nullptr;
    // Formulas are looked up by upper-case name together with their kind; a miss gives null, as
    // does every later failure in this method.
    if (!table->LookupFormula(Upper(formulaName), kind, &found) || !found) return nullptr;
    auto* shared = dynamic_cast<CExpValue*>(found);
    CExpValue* own = s.context->UseFormula(shared);
    CExpression* formula = own ? own->GetCompiledExpression() : nullptr;
    if (!formula) return nullptr;
    if (mode != LineMode::kLookup) {
        CMapVariabile* local = formula->GetLocalTable();
        const std::vector<CValue*>* order = local ? local->GetOrder() : nullptr;
        int drawn = 0;
        if (local) local->CountDrawn(&drawn);
        // A release drops the buffers and then goes on to the name lookup, while a formula that
        // draws nothing loses its buffers and ends here.
        if (!order || drawn == 0 || mode == LineMode::kRelease) {
            calc->lineResults.clear();
            calc->lineColumns.clear();
            if (!order || drawn == 0) return nullptr;
        }
        if (mode == LineMode::kRegister) {
            // Both vectors get one slot per entry of the formula's table and share its index. A
            // column id of 0 marks a line without a column, and a null entry leaves an empty slot
            // that CalcConditionLines skips.
            calc->lineResults.resize(order->size());
            calc->lineColumns.assign(order->size(), 0);
            const int32_t before = GetColumnCounter();
            for (size_t i = 0; i < order->size(); ++i) {
                CValue* entry = (*order)[i];
                if (!entry) continue;
                auto& line = calc->lineResults[i];
                if (!line) line = std::make_unique<CLineProperty>();
                line->dataSource = s.context->source();
                line->value = dynamic_cast<CExpValue*>(entry);
                line->name = local->KeyOf(entry);
                if (calc->registry && entry->TestFlag(kValueDrawnLine)) {
                    // A line called NONE takes the formula's name alone as its column title;
                    // otherwise formula F with line A gives "F.A".
                    const std::string column = strcasecmp(line->name.c_str(), "NONE") == 0
                                                   ? formulaName
                                                   : formulaName + "." + line->name;
                    calc->lineColumns[i] = NextColumnId();
                    calc->registry->AddColumn(calc->lineColumns[i], column);
                }
            }
            if (calc->registry && s.onColumns) {
                ColumnsRegisteredNotice notice;
                notice.firstId = before;
                notice.endId = GetColumnCounter();
                notice.registry = calc->registry;
                s.onColumns(notice);
            }
        }
        // With no line name given, the last entry of the formula's table is the result.
        if (lineName.empty()) return order->empty() ? nullptr : order->back();
    }
    int scope = kScopeNone;
    CValue* line = formula->LookupName(Upper(lineName), &scope, -1);
    // Only names in the formula's own table count. For an operand such as "10" the null result is
    // what makes Compare read the text as a number.
    return scope == kScopeLocal ? line : nullptr;
}

int CalcConditionLines(const EvalSettings& s, CalcRetData* calc, int firstBar, int count) {
    const SingleSelCondition& c = *calc->condition;
    if (!calc->resolved) {
        // Set before the lookups, so a failed resolution is remembered and later calls return -1
        // without trying again.
        calc->resolved = true;
        calc->resolved1 = ResolveFormulaLine(s, calc, c.lineName, c.formulaName, c.kind, LineMode::kRegister);
        // The operands are only looked up: the first call has already built the buffers, and they
        // belong to the same formula.
        calc->resolved2 = c.comparison.first.empty()
                              ? nullptr
                              : ResolveFormulaLine(s, calc, c.comparison.first, c.formulaName, c.kind, LineMode::kLookup);
        calc->resolved3 = c.comparison.second.empty()
                              ? nullptr
                              : ResolveFormulaLine(s, calc, c.comparison.second, c.formulaName, c.kind, LineMode::kLookup);
    }
    if (!calc->resolved1) return -1;
    calc->line1 = calc->line2 = calc->line3 = nullptr;
    const int cells = count - firstBar;
    for (size_t i = 0; i < calc->lineResults.size(); ++i) {
        CLineProperty* line = calc->lineResults[i].get();
        if (!line || !line->value) continue;
        line->Resize(cells, line->count);
        // The three tests are independent because one line may serve as several operands, for
        // instance when a line is compared with itself.
        if (line->value == calc->resolved1) calc->line1 = line;
        if (line->value == calc->resolved2) calc->line2 = line;
        if (line->value == calc->resolved3) calc->line3 = line;
        line->dataSource = s.context->source();
        // Lines that take no part in the comparison are calculated too, since they may feed a
        // result column.
        line->value->Calculate(line, 0, count, nullptr);
        if (calc->registry && calc->lineColumns[i] != 0 && count >= 1 && line->cells &&
            line->count >= count && line->cells[count - 1].HasValue())
            calc->registry->SetNumber(calc->lineColumns[i], line->cells[count - 1]);
    }
    // The index of the last bar: 0 for one bar, and -1 for none, the same value as for an
    // unresolved condition.
    return count - 1;
}

int EvaluateCondition(const EvalSettings&, CalcRetData* calc, const std::string& valueText) {
    if (!calc || !calc->condition) return 0;
    return DataItem(calc, valueText);
}

int EvaluateCondition(const EvalSettings& s, CalcRetData* calc, int firstBar, int count) {
    if (!calc || !calc->condition) return 0;
    const int op = calc->condition->comparison.op;
    if (!HasConditionEvaluator(op)) return 0;
    try {
        switch (op) {
            case kOpFormulaCondition:
            case kOpColourKLine:
                return FormulaCondition(s, calc, firstBar, count);
            case kOpSystemSignals:
                return SystemSignals(s, calc, firstBar, count);
            default:
                return Compare(s, calc, firstBar, count, op);
        }
    } catch (...) {
        // An exception during lookup or calculation counts as no hit, so the caller's loop can go
        // on with the next instrument.
        return 0;
    }
}

}  // namespace qdata
