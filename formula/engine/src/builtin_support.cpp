/*
 * Shared groundwork for the built-in functions: reading argument nodes, evaluating them to a
 * number or a series, and preparing the cells a result is written to. A built-in typically
 * evaluates its arguments into EvaluatedArg objects, calls BeginSeries on the result item and then
 * fills the cells. Cell arrays given up through RecycleCells wait in a small per-thread pool, from
 * which BeginSeries takes one of the right length before it allocates. Ownership of an array moves
 * with its pointer, and the borrowed-cells style marks an array that the item must not give away.
 */
#include "formula/builtin_support.h"

#include <algorithm>

#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/node.h"
#include "formula/system_fun.h"

// The first cell, truncated to a whole number, takes precedence over the plain field `a`, which
// counts only when there are no cells.
int64_t DrawLineDistance(const FormulaCellAttachment* attachment) {
    if (attachment == nullptr) return 0;
    const TavDrawData* cells = attachment->GetCells();
    if (cells != nullptr && attachment->count > 0) return builtins::Trunc64(cells[0].value());
    return attachment->a;
}

namespace builtins {

int ArgumentCount(const FormulaNodeList* arguments) {
    return arguments != nullptr ? arguments->GetCount() : 0;
}

// The status is written only when there are no arguments; otherwise the caller's value stays.
bool HasArguments(const FormulaNodeList* arguments, int32_t* status) {
    if (ArgumentCount(arguments) > 0) return true;
    SetStatus(status, 0);
    return false;
}

nodElement* ArgumentAt(const FormulaNodeList* arguments, int index) {
    return arguments != nullptr ? arguments->GetAt(index) : nullptr;
}

// `text` may be null when the caller only wants to know whether the node is a string literal; on
// false it is left untouched.
bool GetTextLiteral(const nodElement* node, std::string* text) {
    if (node == nullptr || node->kind != kNodeName || !node->HasText() ||
        (node->flags & kNodeStringLiteral) == 0) {
        return false;
    }
    if (text != nullptr) *text = node->GetText();
    return true;
}

// Returns `count` when no cell is valid, so a loop starting at the result simply does not run.
// Null or empty input gives 0.
int FirstValid(const TavDrawData* cells, int count) {
    if (cells == nullptr || count <= 0) return 0;
    for (int i = 0; i < count; ++i) {
        if (IsValid(cells[i].value())) return i;
    }
    return count;
}

int BarCount(const CQXDataSource* source) {
    return source != nullptr ? std::max(0, source->GetBarCount()) : 0;
}

// ---- kept cell arrays

namespace {

// Holds at most two arrays, each owned by the pool until Take hands it out. Copying is disabled
// because two pools with the same entries would free each array twice.
class CellArrayPool {
  public:
    CellArrayPool() = default;
    CellArrayPool(const CellArrayPool&) = delete;
    CellArrayPool& operator=(const CellArrayPool&) = delete;
    ~CellArrayPool() {
        for (int i = 0; i < size_; ++i) Free(entries_[i]);
    }

    // Takes ownership only when it returns true; on false the array is still the caller's to
    // release.
    bool Keep(TavDrawData* cells, int count) {
        const FormulaAllocProc alloc = GetSharedAllocHook();
        const FormulaFreeProc free = GetSharedFreeHook();
        if (alloc == nullptr || free == nullptr) return false;
        if (size_ == kCapacity) {
            // The oldest goes.
            Free(entries_[0]);
            // Shifting down keeps the entries in order of age, so index 0 is the next to be
            // dropped.
            for (int i = 1; i < size_; ++i) entries_[i - 1] = entries_[i];
            --size_;
        }
        entries_[size_++] = Entry{cells, count, alloc, free};
        return true;
    }

    TavDrawData* Take(int count) {
        const FormulaAllocProc alloc = GetSharedAllocHook();
        const FormulaFreeProc free = GetSharedFreeHook();
        for (int i = size_ - 1; i >= 0; --i) {
            const Entry entry = entries_[i];
            // The length must match exactly: with arrays of 500 and 300 kept, a request for 400
            // gets null. Arrays kept under other hooks are passed over, so what is handed out
            // matches the hooks now set.
            if (entry.count != count || entry.alloc != alloc || entry.free != free) continue;
            for (int k = i + 1; k < size_; ++k) entries_[k - 1] = entries_[k];
            --size_;
            // The array still holds its last user's results, while BeginSeries counts on cells
            // without value.
            ResetCells(entry.cells, count);
            return entry.cells;
        }
        return nullptr;
    }

  private:
    // The free hook is stored with the array, so that it is released through the hook in force
    // when it was kept, even if the hooks change later.
    struct Entry {
        TavDrawData* cells = nullptr;
        int count = 0;
        FormulaAllocProc alloc = nullptr;
        FormulaFreeProc free = nullptr;
    };
    static constexpr int kCapacity = 2;

    static void Free(const Entry& entry) {
        entry.free(static_cast<FormulaValueCell*>(entry.cells), kSharedCellArray);
    }

    Entry entries_[kCapacity];
    int size_ = 0;
};

// One pool per thread, so no locking is needed; the arrays left in it are freed when the thread
// ends.
thread_local CellArrayPool tCellArrays;

}  // namespace

void RecycleCells(FormulaResultItem* item) {
    if (item == nullptr) return;
    if (item->cells != nullptr && item->count > 0 &&
        !item->TestStyle(FormulaResultItem::kBorrowedCells) &&
        tCellArrays.Keep(item->cells, item->count)) {
        // The pool owns the array now; a pointer left here would let the item release it a second
        // time.
        item->cells = nullptr;
        item->count = 0;
        return;
    }
    item->ReleaseCells();
}

TavDrawData* ReuseCells(int count) { return count > 0 ? tCellArrays.Take(count) : nullptr; }

// ---- EvaluatedArg

void EvaluatedArg::Evaluate(CExpression* formula, nodElement* node,
                            const FormulaResultItem* caller) {
    item_.InitFrom(caller);
    // Cleared first, so that a null formula or node leaves no value instead of the number of an
    // earlier evaluation.
    number_ = kFormulaNoValue;
    if (formula == nullptr || node == nullptr) return;
    number_ = formula->Evaluate(node, &item_);
}

// A series with 20 leading empty bars gives 20. A valid number holds from bar 0, and a number
// without value gives `count`, meaning no bar at all.
int EvaluatedArg::FirstValidBar(int count) const {
    if (IsSeries()) return FirstValid(item_.cells, item_.count);
    return IsValid(number_) ? 0 : count;
}

// Turns a plain number into a series, so that code working on cells, such as the window sums of
// MA, needs no separate case for constants.
void EvaluatedArg::Spread(int count) {
    if (IsSeries() || count <= 0) return;
    item_.Resize(count, number_);
}

// Moves the array without copying, so pointers to its cells stay valid and a result can be written
// over its own input. Null means nothing was moved and both sides are unchanged.
TavDrawData* EvaluatedArg::GiveCellsTo(FormulaResultItem* item, int count) {
    if (item == nullptr || !IsSeries() || item_.count != count ||
        item_.TestStyle(FormulaResultItem::kBorrowedCells)) {
        return nullptr;
    }
    item->ReleaseCells();
    item->style &= ~FormulaResultItem::kBorrowedCells;
    item->cells = item_.cells;
    item->count = count;
    item_.cells = nullptr;
    item_.count = 0;
    return item->cells;
}

double EvaluateInCaller(CExpression* formula, nodElement* node, FormulaResultItem* caller) {
    if (formula == nullptr || node == nullptr) return kFormulaNoValue;
    const double number = formula->Evaluate(node, caller);
    // In single-bar mode an operand that still computed a whole series (an operator does) stands
    // for its cell at the index, not for the series-written marker; the series is let go so that
    // the caller's number result is not taken for a series.
    if (number == kFormulaSeriesWritten && IsSingleBar(caller) && caller->cells != nullptr) {
        const int index = caller->index;
        const double value =
            index >= 0 && index < caller->count ? caller->cells[index].value() : kFormulaNoValue;
        // The value has been read already, as releasing the series may free the cells it came
        // from.
        caller->ReleaseCells();
        caller->style &= ~FormulaResultItem::kBorrowedCells;
        return value;
    }
    return number;
}

// False also covers two plain numbers: at least one argument has to be a series for the caller to
// go on.
bool EvaluateSeriesPair(CExpression* formula, FormulaNodeList* arguments, FormulaResultItem* item,
                        int32_t* status, EvaluatedArg* first, EvaluatedArg* second) {
    if (!HasArguments(arguments, status)) return false;
    if (BarCount(CSystemFun::GetDataSource(item, formula)) <= 0 || formula == nullptr) return false;
    nodElement* firstNode = ArgumentAt(arguments, 0);
    nodElement* secondNode = ArgumentAt(arguments, 1);
    if (firstNode == nullptr || secondNode == nullptr) return false;
    first->Evaluate(formula, firstNode, item);
    second->Evaluate(formula, secondNode, item);
    return first->IsSeries() || second->IsSeries();
}

// Existing cells of the item are wiped or let go, so whatever is needed from them must be read
// before this call.
bool BeginSeries(FormulaResultItem* item, int count) {
    if (item == nullptr || count <= 0) return false;
    const bool own = item->cells != nullptr && !item->TestStyle(FormulaResultItem::kBorrowedCells);
    if (own && item->count == count) {
        item->Resize(count, kFormulaNoValue);
        return item->cells != nullptr;
    }
    // A new host array (type 4) comes with every cell without value and without attachment, so
    // it needs no second pass; borrowed cells are only let go.
    item->ReleaseCells();
    item->style &= ~FormulaResultItem::kBorrowedCells;
    item->cells = ReuseCells(count);
    if (item->cells == nullptr) item->cells = AsDrawData(SharedAlloc(count, kSharedCellArray));
    // Keeps the count at 0 when allocation failed, so the item never claims cells it lacks.
    item->count = item->cells != nullptr ? count : 0;
    return item->cells != nullptr;
}

}  // namespace builtins
