// The quote table's side of the formula columns: the columns of a formula's drawn lines, and
// one line's values written into its column.
#include <algorithm>
#include <cstdio>
#include <new>

#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "grid/column_dictionary.h"
#include "grid/quote_table.h"
#include "ui/messages.h"

namespace {

// Gives the drawn lines of a formula that are marked as columns a place in the quote table and
// writes their results there. SetFormulaColumns drops the old formula columns, then defines,
// inserts and titles one for each such line, storing the column id in the line's lineNumber.
// ApplyCalcResult finds its column by that number, so the columns must be set before results
// arrive. ApplyLine takes the results: a call with a line writes values, a call without one begins
// or ends a run, during which the window is hidden. formulaWidths_ carries a column's width from
// one result to the next.
constexpr const char* kUserDefinedGroup = "自定义";
constexpr int kStartWidthChars = 12;
constexpr int32_t kFirstColumnClear = 0x60000;
constexpr int32_t kFirstColumnSet = 0x80000;

// The range is half open: kFirstFormulaColumn + kMaxFormulaColumns is already outside it. The loop
// limit in SetFormulaColumns keeps new ids within the same range, so the next call finds and
// deletes them.
bool IsFormulaColumnId(int id) {
    return id >= kFirstFormulaColumn && id < kFirstFormulaColumn + kMaxFormulaColumns;
}

CMapWordToPtrEx* UserDefinedGroup() {
    if (CMapWordToPtrEx* group = FindColumnGroup(kUserDefinedGroup)) return group;
    auto group = std::make_unique<CMapWordToPtrEx>();
    SetGroupKind(group.get(), kGroupUserDefined);
    SetColumnGroup(kUserDefinedGroup, std::move(group));
    // Ownership has moved into the dictionary and the local pointer is empty by now, so the group
    // is looked up again.
    return FindColumnGroup(kUserDefinedGroup);
}

}  // namespace

void CQXGridTable::SetFormulaColumns(std::vector<std::unique_ptr<CLineProperty>>* lines) {
    // Runs from the last column to the first, so that a deletion does not shift the indexes still
    // to be visited.
    for (int c = GetColumnCount() - 1; c >= 0; --c)
        if (GridColumn* column = GetColumnObject(c); column && IsFormulaColumnId(column->id))
            DeleteColumn(c, false);
    RebuildColumnMap();
    if (!lines) {
        // The rows were the formula's results: they go with its columns.
        SetRowCount(GetFixedRowCount());
        SetSortState(GetFixedColumnCount(), false);
        RemoveAllStocks();
        formulaWidths_.clear();
        ResetScrollBars();
        if (m_hWnd) InvalidateGrid();
        return;
    }
    CMapWordToPtrEx* group = UserDefinedGroup();
    for (size_t i = 0; i < lines->size() && int(i) < kMaxFormulaColumns; ++i) {
        CLineProperty* line = (*lines)[i].get();
        if (!line || !line->TestStyle(kLineIsColumn)) continue;
        const uint16_t id = uint16_t(kFirstFormulaColumn + i);
        line->lineNumber = id;
        GridColumnDef* def = GetColumnDef(id);
        if (!def && group) {
            group->Set(id, std::make_unique<GridColumnDef>(line->name, kDefaultCellMask,
                                                           kDefaultCellFormat, -1, -1, 8));
            def = GetColumnDef(id);
        }
        if (!def) continue;
        def->text = line->name;
        // One character more than the name's bytes, capped at 60 so that it fits int8_t: a name of
        // 5 bytes gives 6, one of 80 bytes gives 60.
        def->widthChars = int8_t(std::min<size_t>(line->name.size() + 1, 60));
        // Negative flags count as none set; in a value such as -1 each bit is already on, and
        // adding a flag would keep them all.
        int32_t flags = (def->columnFlags < 0 ? 0 : def->columnFlags) | kColFlagOwnColour;
        if (id == kFirstFormulaColumn) flags = (flags & ~kFirstColumnClear) | kFirstColumnSet;
        def->columnFlags = flags;
        int at = FindColumnIndex(id);
        if (at < 0) {
            at = InsertColumnById(id, -1, false);
            RebuildColumnMap();
        }
        GridColumn* column = at >= 0 ? GetColumnObject(at) : nullptr;
        if (!column) continue;
        column->name = line->name;
        // The column holds the address of the line's colour, not a copy, so the CLineProperty has
        // to outlive the column's use of it.
        column->textColour = &line->colour.colour;
        SetItemText(0, at, line->name.c_str());
        SetColumnWidthById(at, def->widthChars, 0, true);
    }
    RebuildColumnMap();
    ResetScrollBars();
    if (m_hWnd) InvalidateGrid();
}

int CQXGridTable::ApplyLine(int ordinal, CLineProperty* line, CalcParamBlock* block, int* startRow,
                            uint32_t flags) {
    if (line) return ApplyCalcResult(ordinal, line, block, startRow, 0, flags);
    if (!m_hWnd) return 0;
    if (flags & kCalcBegin) {
        // The rows change many times over: the table shows again at the end.
        ShowWindow(ui::SW_HIDE);
    } else if (flags & kCalcEnd) {
        ResetScrollBars();
        SetScrollPos32(ui::SB_VERT, 0, false);
        SetScrollPos32(ui::SB_HORZ, 0, false);
        ResetColumnWidths();
        InvalidateGrid();
        ShowWindow(ui::SW_SHOW);
    }
    return 1;
}

int CQXGridTable::ApplyCalcResult(int, CLineProperty* line, CalcParamBlock* block, int* startRow,
                                  int, uint32_t flags) {
    if (!line || line->count < 0) return 0;
    const int n = line->count;
    // A paged table only has its pages built for the row count here; no cell is written and the
    // result is 0.
    if (IsPaged()) {
        BuildPages(n, 0, 0);
        return 0;
    }
    // A positive start row from the caller wins. Otherwise kCalcAppend starts after the last row,
    // kCalcSingle at the first row below the fixed ones, and without either flag the call is
    // refused.
    int start = startRow && *startRow > 0 ? *startRow : 0;
    if (start <= 0) {
        if (flags & kCalcAppend)
            start = GetRowCount();
        else if (flags & kCalcSingle)
            start = GetFixedRowCount();
        else
            return 0;
    }
    // Handing the row back keeps the lines of one result on the same rows. With 50 rows and
    // kCalcAppend the first line starts at 50; the next, given the same variable, starts at 50
    // again and not after the new rows.
    if (startRow) *startRow = start;
    try {
        SetRowCount(start + n);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const int col = FindColumnIndex(line->lineNumber);
    if (col < 0) return 0;
    const int codeCol = FindColumnIndex(10058);
    const int nameCol = FindColumnIndex(10047);
    const GridColumnDef* def = GetColumnDef(uint16_t(line->lineNumber));
    // A remembered width is taken as it is, while a first width is at most kStartWidthChars. The
    // loop below can only widen it: "123456.789" has 10 characters and asks for 11.
    auto remembered = formulaWidths_.find(line->lineNumber);
    int chars = remembered != formulaWidths_.end()
                    ? remembered->second
                    : std::min(def ? int(def->widthChars) : kStartWidthChars, kStartWidthChars);
    StockUserInfo* record = nullptr;
    if (block && nameCol >= 0) record = FindStock(&block->code, false);
    for (int k = 0; k < n && start + k < GetRowCount(); ++k) {
        const int row = start + k;
        // kCalcSingle fills from the bottom up: with 10 rows, value 0 goes to row 9 and value 1 to
        // row 8.
        const int target = (flags & kCalcSingle) ? GetRowCount() - 1 - k : row;
        const double v = line->cells ? line->cells[k].value() : FormulaValueCell::kNoValue;
        std::string text;
        // The comparison of v with itself fails only for NaN. NaN and kNoValue both leave the text
        // empty, which clears what the cell showed before.
        if (v == v && v != FormulaValueCell::kNoValue) {
            char buffer[48];
            std::snprintf(buffer, sizeof buffer, "%.3f", v);
            text = buffer;
        }
        chars = std::max(chars, int(text.size()) + 1);
        SetItemText(target, col, text.c_str());
        if (block && codeCol >= 0) SetItemText(target, codeCol, block->code.GetCode().c_str());
        if (record) {
            // Every line writes the same rows: the row's instrument is listed once.
            CGridCell* cell = GetCell(target, nameCol);
            if (cell && cell->itemData != record) {
                SetItemText(target, nameCol, record->GetName().c_str());
                cell->itemData = record;
                AddStock(record);
            }
        }
    }
    SetColumnWidthById(col, chars, 0, true);
    formulaWidths_[line->lineNumber] = chars;
    if (m_hWnd) InvalidateGrid();
    return 1;
}
