// Sorting: a header click, the quicksort of the rows by a column's texts with the focus row kept
// in place, the comparator, and the row-record sort of the quote tables (name, code, finance).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/stock_user_info.h"
#include "grid/grid_ctrl.h"
#include "ui/input.h"
#include "ui/resources.h"

// Sorts the grid in two separate ways. A header click in list mode picks a column and a direction;
// SortByColumn then drops the selection, lets SortItems quicksort the rows over keys read from the
// cell texts, and looks for the focus cell again in its new row. SortKeyCache::SortItems instead
// reorders a caller's vector of record pointers by name, code or finance value, and keeps the
// number keys between calls. The grid's own sort reads m_sortColumnFlags, which SortByColumn sets,
// so SortItems and CompareCells depend on the flags of the column sorted last.
void CQXGridCtrl::OnFixedRowClick(const GridCellId& cell, int ascending) {
    if (!HasStyle(GRIDSTYLE_LISTMODE)) {
        m_mouseMode = cell.col < m_nFixedCols ? 1 : 2;
        OnSelecting(cell);
        return;
    }
    if (!HasStyle(GRIDSTYLE_SORTONCLICK)) return;
    ui::HCURSOR old = ui::SetCursor(ui::LoadCursor(nullptr, ui::IDC_WAIT));
    // -1 asks for a toggle: with column 3 sorted and flag 1, a click on 3 gives flag 0, while a
    // click on 5 starts again with flag 1. Any other value forces the direction.
    if (ascending != -1) {
        m_sortFlag = ascending ? 1 : 0;
        m_sortColumn = int16_t(cell.col);
    } else if (cell.col == m_sortColumn) {
        m_sortFlag = m_sortFlag ? 0 : 1;
    } else {
        m_sortFlag = 1;
        m_sortColumn = int16_t(cell.col);
    }
    SortByColumn(m_sortColumn, m_sortFlag != 0, true);
    OnRowsSorted();
    InvalidateGrid();
    ui::SetCursor(old);
}

int CQXGridCtrl::SortByColumn(int col, bool flag, bool keepFocus) {
    GridColumn* column = ColumnObjectAt(col);
    // A hidden window is not sorted, but a grid whose window does not exist yet is.
    if (!column || (IsWindow() && !IsWindowVisible())) return 0;
    m_sortColumnFlags = column->GetColumnFlags();
    if (m_sortColumnFlags & kColFlagNoSort) return 0;
    const GridCellId focus = m_focus;
    SetSelectedRange(-1, -1, -1, -1, false);
    m_selected.clear();
    // The row number is lost by the sort, so the cell's address identifies it afterwards. This
    // holds only while swapping rows leaves the cell objects where they are.
    CGridCell* focusCell = GetCell(focus.row, focus.col);
    const int topRow = GetTopLeftNonFixedCell().row;
    const int result = SortItems(col, flag, m_nFixedRows, -1);
    // With no cell to follow, the focus keeps its old row number, whatever row now sits there, and
    // loses its column.
    if (!IsValidCellId(focus) || !keepFocus || !result) {
        SetFocusCell(focus.row, -1);
        if (focus.row >= m_nFixedRows && focus.row < m_nRows)
            DrawRowRange(nullptr, focus.row, focus.row, true, 0);
        return result;
    }
    if (m_paged) return result;
    for (int r = m_nFixedRows; r < m_nRows; ++r) {
        if (GetCell(r, focus.col) != focusCell) continue;
        SetFocusCell(r, focus.col);
        m_prevSelected.clear();
        DrawRowRange(nullptr, r, r, true, 0);
        // Keeps the focus row as far below the top row as it was. With top row 10 and focus row 14
        // the distance is 4; if the cell lands in row 30, the call is ScrollRowToOffset(30, 5). A
        // focus row at or above the top row counts as distance 0.
        int distance = focus.row - topRow;
        if (topRow >= m_nRows || distance < 1 || distance >= r) distance = 0;
        ScrollRowToOffset(r, distance + 1);
        m_focus.row = r;
        m_leftClickDownCell.row = r;
        break;
    }
    return result;
}

// The scroll position is the summed height of the rows before row - offset. For row 30 and offset
// 5 these are rows 0 to 24, which is 500 at 20 each. An offset that leaves no row to add is
// ignored.
void CQXGridCtrl::ScrollRowToOffset(int row, int offset) {
    if (row < m_nFixedRows || row >= m_nRows || offset >= row) return;
    int pos = 0;
    for (int r = 0; r < row - offset; ++r) pos += m_rowHeights[r];
    SetScrollPos32(ui::SB_VERT, pos, true);
}

namespace {

// The rows' sort keys, read once: a number column compares the cells' values, any other column
// their texts. The compare of each kind is the one of CompareCells.
int CompareKeys(double x, double y) {
    // The sign is the reverse of strcmp's: 5 against 3 gives -1. A true flag in SortKeys therefore
    // puts smaller numbers first, but greater texts first.
    if (x - y == 0) return 0;
    return x > y ? -1 : 1;
}
int CompareKeys(const std::string& a, const std::string& b) {
    // Texts compare byte by byte, so "10" comes before "9" unless the column is flagged as
    // numeric.
    const int c = std::strcmp(a.c_str(), b.c_str());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The quicksort of keys [low, high] (indices into keys), `swap` moving the rows along with them.
template <class Key, class Swap>
void SortKeys(std::vector<Key>& keys, bool flag, int low, int high, const Swap& swap) {
    if (low >= high) return;
    // A copy, because the swaps below may move the middle key while the scans still compare with
    // it.
    const Key pivot = keys[size_t((low + high) / 2)];
    int i = low, j = high;
    while (i <= j) {
        // The tests against high and low keep both scans inside the range. Numbers 3, 1, 2 with a
        // true flag: the pivot is 1, i stops at 3, j steps back to 1, and the swap gives 1, 3, 2.
        // The call for the last two keys then gives 1, 2, 3.
        if (flag) {
            while (i < high && CompareKeys(keys[size_t(i)], pivot) > 0) ++i;
            while (j > low && CompareKeys(keys[size_t(j)], pivot) < 0) --j;
        } else {
            while (i < high && CompareKeys(keys[size_t(i)], pivot) < 0) ++i;
            while (j > low && CompareKeys(keys[size_t(j)], pivot) > 0) --j;
        }
        if (i <= j) {
            // Equal keys stay put, which saves moving their rows, but both indexes still step on
            // so that the loop ends. The sort is not stable: rows with equal keys may change their
            // order.
            if (CompareKeys(keys[size_t(i)], keys[size_t(j)]) != 0) {
                std::swap(keys[size_t(i)], keys[size_t(j)]);
                swap(i, j);
            }
            ++i;
            --j;
        }
    }
    if (low < j) SortKeys(keys, flag, low, j, swap);
    if (i < high) SortKeys(keys, flag, i, high, swap);
}

}  // namespace

int CQXGridCtrl::SortItems(int col, bool flag, int low, int high) {
    if (col >= m_nCols) return 0;
    // -1 stands for the last row. Fewer than two rows give 0, which SortByColumn treats as not
    // sorted.
    if (high == -1) high = m_nRows - 1;
    if (low >= high) return 0;
    // Keys are indexed from `low`; each cell's text is read and converted once, not per compare.
    auto swap = [this, low](int i, int j) {
        // Key index 0 is row `low`, so the offset is added back. Heights live in a parallel vector
        // and must move with their rows.
        std::swap(m_rows[size_t(i + low)], m_rows[size_t(j + low)]);
        std::swap(m_rowHeights[size_t(i + low)], m_rowHeights[size_t(j + low)]);
    };
    const int last = high - low;
    if (m_sortColumnFlags & (kColFlagNumeric | kColFlagNumeric2)) {
        std::vector<double> keys(size_t(last) + 1);
        const bool absolute = m_sortColumnFlags & kColFlagAbsolute;
        for (int r = 0; r <= last; ++r) {
            // atof takes the leading number and gives 0 when there is none, so "3.5%" counts as
            // 3.5 and "--" as 0.
            const double x = std::atof(GetItemText(r + low, col).c_str());
            // With absolute keys only the size counts: -5 ranks beyond 3.
            keys[size_t(r)] = absolute ? std::fabs(x) : x;
        }
        SortKeys(keys, flag, 0, last, swap);
    } else {
        std::vector<std::string> keys(size_t(last) + 1);
        for (int r = 0; r <= last; ++r) keys[size_t(r)] = GetItemText(r + low, col);
        SortKeys(keys, flag, 0, last, swap);
    }
    return 1;
}

int CQXGridCtrl::CompareCells(const std::string& a, const std::string& b) {
    if (!(m_sortColumnFlags & (kColFlagNumeric | kColFlagNumeric2))) return CompareKeys(a, b);
    double x = std::atof(a.c_str()), y = std::atof(b.c_str());
    if (m_sortColumnFlags & kColFlagAbsolute) {
        x = std::fabs(x);
        y = std::fabs(y);
    }
    return CompareKeys(x, y);
}

bool CQXGridCtrl::HasValue(int row, int col) { return GetItemText(row, col) != kNoValueText; }

// When every row has a value the result is row m_nRows, one past the last, so callers must check
// it before using the cell.
GridCellId CQXGridCtrl::FindFirstEmptyRow(int col) {
    for (int r = m_nFixedRows; r < m_nRows; ++r)
        if (!HasValue(r, col)) return GridCellId(r, col);
    return GridCellId(m_nRows, col);
}

// Only the sort mark and the cached keys go; the rows stay in their sorted order.
int CQXGridCtrl::ClearSort() {
    if (m_sortColumn == -1) return 0;
    m_sortColumn = -1;
    m_sortCache.Clear();
    InvalidateGrid();
    return 1;
}

bool CQXGridCtrl::IsSortStale() {
    if (m_sortColumn == -1) return false;
    GridColumn* column = ColumnObjectAt(m_sortColumn);
    return column && int(column->id) != m_sortCache.columnId;
}

// ---------------------------------------------------------------------------------------------
// SortKeyCache

double SortKeyCache::GetKey(int index, const StockUserInfo* record) const {
    // The index must follow the order of the last sort; the record check catches a mismatch. The 0
    // returned then looks the same as a real key of 0.
    if (index < 0 || index >= int(keys.size()) || keys[index].record != record) return 0;
    return keys[index].key;
}

void SortKeyCache::SortItems(std::vector<StockUserInfo*>* records, int id, int direction) {
    if (!records) return;
    const int fixed = owner ? owner->GetFixedRowCount() : 0;
    const bool text = id == 10047 || id == 10058;
    // The vector handed back carries `fixed` leading nulls, hence the sum: 50 entries and 2 fixed
    // rows match a size of 52. With the same id and size the cached keys and pointers are reused,
    // so changed values or swapped records go unnoticed. Text keys are not kept and are read again
    // each time.
    const bool rebuild = id != columnId || int(records->size()) != entryCount + fixed || text;
    columnId = id;
    std::vector<TextEntry> texts;
    if (rebuild) {
        const int drop = std::min<int>(fixed, int(records->size()));
        records->erase(records->begin(), records->begin() + drop);
        entryCount = int(records->size());
        keys.clear();
        if (text) {
            texts.resize(records->size());
            for (std::size_t i = 0; i < records->size(); ++i) {
                StockUserInfo* r = (*records)[i];
                texts[i].record = r;
                if (!r) continue;
                const std::string t = id == 10047 ? r->GetName() : r->GetCode();
                // Longer texts are cut to the key size, so names that differ only beyond it
                // compare as equal.
                std::memcpy(texts[i].text, t.data(), std::min<std::size_t>(t.size(), kTextKeySize));
            }
        } else {
            keys.resize(records->size());
            for (std::size_t i = 0; i < records->size(); ++i) {
                StockUserInfo* r = (*records)[i];
                keys[i].record = r;
                if (!r) {
                    keys[i].key = -2147483648.0;
                    continue;
                }
                double v = 0;
                // A value whose whole part is -2147483648 is stored as 0, like one that cannot be
                // read. That leaves this key to null records alone.
                if (financeValue && financeValue(r, id, &v) && std::trunc(v) != -2147483648.0)
                    keys[i].key = v;
                else
                    keys[i].key = 0;
            }
        }
    }
    if (!rebuild && direction == lastDirection) return;
    if (text) {
        // Keys are 64 bytes without a terminator: compare at most that many.
        auto less = [](const TextEntry& a, const TextEntry& b) {
            return std::memcmp(a.text, b.text, kTextKeySize) < 0;
        };
        if (direction)
            std::sort(texts.begin(), texts.end(), less);
        else
            std::sort(texts.begin(), texts.end(), [&](const TextEntry& a, const TextEntry& b) { return less(b, a); });
    } else {
        if (direction)
            std::sort(keys.begin(), keys.end(), [](const KeyEntry& a, const KeyEntry& b) { return a.key < b.key; });
        else
            std::sort(keys.begin(), keys.end(), [](const KeyEntry& a, const KeyEntry& b) { return a.key > b.key; });
    }
    // Rebuilt from the sorted entries: first one null for each fixed row, then the records. The
    // number branch leaves null records out.
    records->clear();
    records->insert(records->end(), std::size_t(fixed), nullptr);
    if (text) {
        for (const TextEntry& e : texts) records->push_back(e.record);
        entryCount = 0;
    } else {
        for (const KeyEntry& e : keys)
            if (e.record) records->push_back(e.record);
    }
    lastDirection = direction;
}
