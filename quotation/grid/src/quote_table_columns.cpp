// The quote table's columns: the column objects and the id-to-index map, the placement of the
// fixed columns, the set-up from a GridInitData record and the setters through which every value
// reaches a cell (a setter that finds the same text leaves the cell alone).
#include <algorithm>
#include <new>

#include "chart/display_names.h"
#include "chart/text_format.h"
#include "grid/quote_table.h"

namespace {

// These ids are placed by AddColumn in the fixed block on the left and counted in m_nFixedCols;
// all others are appended behind them.
bool IsFixedColumnId(int id) {
    switch (id) {
        case 10047: case 10058: case 10073: case 10075: case 10076:
        case 11000: case 11020: case 11040: case 11066: case 11082:
            return true;
        default:
            return false;
    }
}

// The columns of a table without a named set: what users of a precious-metals terminal expect
// first, prices and volumes that the spot (stock layout) and the deferred and forward (futures
// layout) contracts both fill, and the holding of the latter.
const std::vector<int>& DefaultColumnIds() {
    // Built once and shared by all tables. The order matters for the other columns, which are
    // appended as listed; the fixed ones are placed by AddColumn's own rules.
    static const std::vector<int> ids = {10073, 10058, 10047, 10049, 10050, 10057, 10055,
                                         10056, 10171, 10175, 10048, 10053, 10054, 10059,
                                         10070, 10172};
    return ids;
}

}  // namespace

// Reads the map, so it is right only after RebuildColumnMap has followed the last change to
// columns_. An unknown id gives -1.
int CQXGridTable::FindColumnIndex(int id) {
    auto it = columnIndexById_.find(id);
    return it == columnIndexById_.end() ? -1 : it->second;
}

// Searches the columns themselves and therefore also works while they are being added and the map
// is out of date, which AddColumn depends on.
int CQXGridTable::GetColumnIndex(int id) {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i]->id == id) return int(i);
    return -1;
}

GridColumn* CQXGridTable::GetColumnObject(int col) {
    if (col < 0 || col >= int(columns_.size())) return nullptr;
    return columns_[size_t(col)].get();
}

GridColumn* CQXGridTable::GetColumnObjectById(int id) { return GetColumnObject(FindColumnIndex(id)); }

int CQXGridTable::FindColumnByObject(const GridColumn* column) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].get() == column) return int(i);
    return -1;
}

// Must run after every insertion or removal, since the map stores positions. If an id occurs
// twice, as after copying a column, emplace keeps the first position.
void CQXGridTable::RebuildColumnMap() {
    columnIndexById_.clear();
    if (columns_.empty()) return;
    columnIndexById_.reserve(size_t(double(columns_.size()) * 1.2) + 1);
    for (size_t i = 0; i < columns_.size(); ++i) columnIndexById_.emplace(columns_[i]->id, int(i));
}

int CQXGridTable::OnColumnDeleted(int index) {
    if (index < 0 || index >= int(columns_.size())) return 0;
    // Holding the object here keeps it alive until the function returns, after the vector and the
    // map have dropped it.
    std::unique_ptr<GridColumn> gone = std::move(columns_[size_t(index)]);
    columns_.erase(columns_.begin() + index);
    RebuildColumnMap();
    return 1;
}

// Removes the columns from first up to but not including end; negative values mean the start and
// the end of the list. Only the column objects go: the grid's own column count is left for the
// caller to set, as InitTable does.
void CQXGridTable::DeleteColumns(int first, int end) {
    if (first < 0) first = 0;
    if (end < 0 || end > int(columns_.size())) end = int(columns_.size());
    if (first >= end) return;
    // The header cells point at the column objects: forget them before the objects go.
    for (int c = first; c < end && c < GetColumnCount(); ++c)
        if (CGridCell* cell = GetCell(0, c)) cell->itemData = nullptr;
    columns_.erase(columns_.begin() + first, columns_.begin() + end);
    // Counts the fixed columns anew from what is left, as the range may have contained any mix of
    // both sorts.
    m_nFixedCols = 0;
    for (auto& c : columns_)
        if (IsFixedColumnId(c->id)) ++m_nFixedCols;
    RebuildColumnMap();
}

// Forgets the last request range along with the contents, as it described rows that are now empty.
void CQXGridTable::ClearNonFixedContents() {
    tableMode_ = -1;
    requestFirstRow_ = requestEndRow_ = requestedCount_ = 0;
    CQXGridCtrl::ClearNonFixedContents();
}

// Adds a column object without touching the grid or the map; InitColumns rebuilds the map after
// the last one. An id that has no definition or is already present is skipped, so a set listing an
// id twice gives one column.
void CQXGridTable::AddColumn(int id) {
    if (!HasColumnDef(uint16_t(id)) || GetColumnIndex(id) >= 0) return;
    auto column = std::make_unique<GridColumn>(uint16_t(id));
    if (id == 10048 || id == 10049) {
        if (int32_t* flags = GetColumnFlagsPtr(uint16_t(id))) *flags |= kColFlagAbsolute;
    }
    if (!IsFixedColumnId(id)) {
        columns_.push_back(std::move(column));
        return;
    }
    ++m_nFixedCols;
    auto at = [&](int other) { return GetColumnIndex(other); };
    // An absent neighbour must give -1 and not -1 + 1 = 0, or first() would take it for a valid
    // position.
    auto after = [&](int other) { const int i = at(other); return i >= 0 ? i + 1 : -1; };
    auto first = [](std::initializer_list<int> options) {
        for (int o : options)
            if (o >= 0) return o;
        return 0;
    };
    int position = 0;
    // Each fixed column goes next to the first neighbour already present, so the result depends
    // little on the order of adding. Adding 10073, 10058 and 10047 gives positions 0, 1 and 2:
    // 10058 finds only 10073 and goes behind it, then 10047 goes behind 10058.
    switch (id) {
        case 10047: position = first({after(10058), after(10075), after(10073)}); break;
        case 10058: position = first({at(10047), after(10075), after(10073)}); break;
        case 10075: position = first({after(10073), at(10047), at(10058)}); break;
        case 10076: position = first({after(10047), at(10058), at(10073)}); break;
        default: position = 0; break;
    }
    position = std::min(position, int(columns_.size()));
    columns_.insert(columns_.begin() + position, std::move(column));
}

void CQXGridTable::InitColumns(const std::string& name) {
    columnSetName_ = name;
    // The named set's columns when the column-set file has the set, else the default columns.
    std::vector<int> ids = ColumnSetIds(name);
    if (ids.empty()) ids = DefaultColumnIds();
    for (int id : ids) AddColumn(id);
    RebuildColumnMap();
}

// Sets up the table in stages chosen by the flags: columns and header, then the listed rows, then
// empty rows. The order counts, because the later stages use the row and column counts set by the
// first.
int CQXGridTable::InitTable(GridInitData* data) {
    if (!data) return 0;
    // Row 0 carries the column titles, so there is at least one fixed row whatever the caller
    // gives.
    const int fixedRows = std::max(1, data->fixedRowCount);
    try {
        if (data->flags & kInitColumns) {
            ClearNonFixedContents();
            DeleteColumns(-1, -1);
            InitColumns(data->columnSetName);
            data->columnCount = int(columns_.size());
            if (data->columnCount < 1) return 0;
            // The count kept by AddColumn is read before the grid is resized and applied once the
            // columns exist.
            const int fixedCols = m_nFixedCols;
            SetColumnCount(data->columnCount);
            SetFixedRowCount(fixedRows);
            SetRowCount(std::max(data->rowCount, fixedRows));
            SetFixedColumnCount(fixedCols);
            for (int j = 0; j < data->columnCount; ++j) {
                GridColumn* column = columns_[size_t(j)].get();
                column->row = 0;
                column->col = j;
                if (CGridCell* cell = GetCell(0, j)) {
                    // The cell holds a plain pointer while columns_ owns the object, which is why
                    // DeleteColumns clears it before erasing.
                    cell->itemData = column;
                    cell->text = cell->text2 = column->name;
                }
            }
            SetRowHeight(0, GetHeaderRowHeightSetting());
            ResetColumnWidths();
        }
        if (data->flags & (kInitFirstPage | kInitAppend)) {
            // A list without instruments is reset to one null per fixed row, so listed below
            // includes the fixed rows in either case.
            if (rowStocks_.size() <= size_t(GetFixedRowCount())) ResetRowList();
            const int listed = int(rowStocks_.size());
            if (IsPaged()) {
                BuildPages(listed, 0, 0);
            } else if (data->flags & kInitFirstPage) {
                // A list shorter than kFirstFillRows is shown at once and needs no timer. A longer
                // one shows its first rows now, and OnTableTimer adds the rest after kFillDelayMs.
                int n = kFirstFillRows;
                pendingFillRows_ = listed;
                if (listed < kFirstFillRows) {
                    n = listed;
                    pendingFillRows_ = 0;
                }
                SetDataRowCount(n, true);
                if (pendingFillRows_) {
                    // A timer left from an earlier set-up is stopped first, so that only one fill
                    // is outstanding.
                    if (fillTimer_) KillTimer(fillTimer_);
                    fillTimer_ = IsWindow() ? SetTimer(kFillTimer, kFillDelayMs) : 0;
                }
            } else {
                // Appending: grid row r shows row-list position r, as everywhere else.
                SetDataRowCount(listed, false);
            }
        }
        if (data->flags & kInitEmptyRows) {
            const int n = data->rowCount;
            if (n < 0) return 0;
            if (IsPaged()) {
                // Page building counts the fixed rows too. The second argument is -1 when the data
                // asks to start at the last page and 0 otherwise.
                BuildPages(n + GetFixedRowCount(), StartsAtLastPage(data) ? -1 : 0, data->flags);
            } else {
                SetRowCount(n + GetFixedRowCount());
                // Only the fixed columns get the text for a missing value; the other cells of the
                // new rows are left alone.
                const std::string none = GetNoValueText();
                for (int r = GetFixedRowCount(); r < GetRowCount(); ++r)
                    for (int c = 0; c < GetFixedColumnCount(); ++c)
                        if (CGridCell* cell = GetCell(r, c)) cell->text = cell->text2 = none;
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Setters

namespace {

// The index flag wins over the id flag, and without either the number is taken as an index. An id
// not in the table becomes -1, which the setters reject.
int ColumnArgument(CQXGridTable* table, int column, uint32_t flags) {
    if (flags & kSetByIndex) return column;
    if (flags & kSetById) return table->FindColumnIndex(column);
    return column;
}

}  // namespace

// Formats the value and stores it as text. Returns 1 if the cell shows the text, including when it
// already did, 0 if there is no such cell, and -1 if the table has no columns or the text could
// not be set.
int CQXGridTable::SetCellDouble(int row, int column, double value, int32_t reference,
                                int32_t divisor, int decimals, uint32_t flags,
                                const GridFlashRecord* redraw) {
    if (GetColumnCount() < 1) return -1;
    const int col = ColumnArgument(this, column, flags);
    if (col < 0 || col >= GetColumnCount()) return 0;
    const std::string text = FormatValueTextF(value, reference, divisor, int16_t(decimals), 0);
    CGridCell* cell = GetCell(row, col);
    if (!cell) return 0;
    if (cell->text2 == text) return 1;
    if (!SetItemText(row, col, text.c_str(), flags, redraw)) return -1;
    // Without the grow flag a length of 0 is noted. The column still counts as changed for
    // ApplyPendingWidths, but its need is not raised by this text.
    NoteTextWidth(col, (flags & kSetGrowWidth) ? int(text.size()) : 0);
    return 1;
}

int CQXGridTable::SetCellFloat(int row, int column, const float* value, int32_t reference,
                               int32_t divisor, int decimals, uint32_t flags,
                               const GridFlashRecord* redraw) {
    // A null pointer is shown as the value 0, not as a missing one.
    return SetCellDouble(row, column, value ? double(*value) : 0.0, reference, divisor, decimals,
                         flags, redraw);
}

// Unlike SetCellDouble, this returns the row on success, and -1 for every failure, a missing cell
// included.
int CQXGridTable::SetCellText(int row, int column, const std::string& text, uint32_t flags,
                              const GridFlashRecord* redraw) {
    if (GetColumnCount() < 1) return -1;
    const int col = ColumnArgument(this, column, flags);
    if (col < 0 || col >= GetColumnCount()) return -1;
    CGridCell* cell = GetCell(row, col);
    if (!cell) return -1;
    if (cell->text2 == text) return row;
    if (!SetItemText(row, col, text.c_str(), flags, redraw)) return -1;
    // Text set in a fixed row is a title, so the column object takes it over as its name.
    if (row < GetFixedRowCount())
        if (GridColumn* c = GetColumnObject(col)) c->name = text;
    NoteTextWidth(col, (flags & kSetGrowWidth) ? int(text.size()) : 0);
    return row;
}

// ---------------------------------------------------------------------------------------------
// Columns one at a time

int CQXGridTable::OnColumnInserted(int id, int position) {
    if (position < 0) return 1;
    auto column = std::make_unique<GridColumn>(uint16_t(id));
    column->row = 0;
    column->col = position;
    // The address is taken before the move below empties the unique_ptr; the object itself stays
    // where it is, so the header cell may keep it.
    GridColumn* raw = column.get();
    columns_.insert(columns_.begin() + std::min<int>(position, int(columns_.size())), std::move(column));
    if (CGridCell* header = GetCell(0, position)) {
        header->itemData = raw;
        header->text = header->text2 = raw->name;
    }
    // The column joins the fixed block only if it lands inside it or directly behind it: with 3
    // fixed columns, position 3 counts and position 4 does not.
    if (IsFixedColumnId(id) && position <= m_nFixedCols) ++m_nFixedCols;
    RebuildColumnMap();
    return position;
}

int CQXGridTable::OnColumnCopied(int source, int position) {
    if (position < 0) return 1;
    const int from = source >= position ? source + 1 : source;
    GridColumn* original = GetColumnObject(from < int(columns_.size()) ? from : source);
    if (!original) return 0;
    auto column = std::make_unique<GridColumn>(original->id);
    column->row = original->row;
    column->col = position;
    // The copy is built from the id, so its state has to be carried over separately. The header
    // cell below gets only the pointer, not a text.
    column->state = original->state;
    GridColumn* raw = column.get();
    columns_.insert(columns_.begin() + std::min<int>(position, int(columns_.size())), std::move(column));
    if (CGridCell* header = GetCell(0, position)) header->itemData = raw;
    RebuildColumnMap();
    return position;
}

int CQXGridTable::InsertColumnById(int id, int position, bool replace) {
    if (position >= GetColumnCount()) return -1;
    const int at = CQXGridCtrl::InsertColumn(id, position, !replace);
    if (at < 0) return -1;
    SetItemText(0, at, GetColumnObject(at) ? GetColumnObject(at)->name.c_str() : "", kSetRedraw);
    // The insertion has pushed the old column one place right, so replacing at 4 deletes 5.
    // Inserting first means that a failed insertion leaves the old column in place.
    if (replace && at + 1 < GetColumnCount()) DeleteColumn(at + 1, true);
    OnLayoutChanged();
    return at;
}

// Appends to the caller's vector and returns its total size. The map yields one position per id;
// the search through all columns runs only when the map does not know the id.
int CQXGridTable::GetColumnIndices(int id, std::vector<int>* indices) {
    if (!indices) return 0;
    const int mapped = FindColumnIndex(id);
    if (mapped >= 0) {
        indices->push_back(mapped);
    } else {
        for (size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i]->id == id) indices->push_back(int(i));
    }
    return int(indices->size());
}

// Sets a width measured in characters plus extra pixels. An unknown id gives -2, while an index
// past the last column falls back to column 0.
int CQXGridTable::SetColumnWidthById(int idOrIndex, int chars, int extraPixels, bool byIndex) {
    if (GetColumnCount() < 1) return 0;
    std::vector<int> targets;
    if (byIndex) {
        targets.push_back(idOrIndex < GetColumnCount() ? idOrIndex : 0);
    } else if (GetColumnIndices(idOrIndex, &targets) == 0) {
        return -2;
    }
    ui::DC* dc = GetGridDC();
    const int width = GetCellTextExtent(0, 0, dc, chars).cx + extraPixels;
    if (dc) ReleaseGridDC(dc);
    for (int col : targets) SetColumnWidth(col, width);
    return 1;
}

namespace {
ColumnSetLookup& SetLookup() {
    // Empty until SetColumnSetLookup is called; until then SetTabTitle accepts only the default
    // set.
    static ColumnSetLookup lookup;
    return lookup;
}
}  // namespace

void SetColumnSetLookup(ColumnSetLookup lookup) { SetLookup() = std::move(lookup); }

int CQXGridTable::SetTabTitle(const std::string& requested) {
    std::string name = requested;
    if (name.empty()) LoadTabTitle(&name);
    // The default name needs no lookup. An unknown set ends here, before any column is touched, so
    // the table keeps its present look.
    if (name != "缺省" && !(SetLookup() && SetLookup()(name))) return 0;
    OnColumnSetChosen(name);
    SaveTabTitle(name);
    DeleteColumns(-1, -1);
    GridInitData init;
    // The present row counts are carried over, at least 1 each, so that changing the columns does
    // not lose rows.
    init.rowCount = std::max(1, GetRowCount());
    init.fixedRowCount = std::max(1, GetFixedRowCount());
    init.columnSetName = name;
    InitTable(&init);
    RebuildColumnMap();
    RedrawFixedRows();
    // The new columns have empty cells, so the rows are filled again from the row list, by page or
    // as a whole, before fresh data is requested.
    if (IsPaged()) ShowRowRange(GetCurrentPage());
    else SetDataRowCount(int(rowStocks_.size()), false);
    RequestRowData(-1, -1, true);
    if (ui::DC* dc = GetGridDC()) {
        ui::Rect client;
        GetClientRect(&client);
        // The new titles may need a different height at the present window width. A result of 0
        // keeps the height already set.
        const int height = CalcHeaderRowHeight(0, client.Width(), dc);
        ReleaseGridDC(dc);
        if (height > 0) SetRowHeight(0, height);
    }
    return 1;
}
