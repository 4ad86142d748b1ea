// The grid's cells and rows: counts, insertion and deletion, the deferred deletion of cut rows,
// cell access and the item descriptor, and the state shared by all grids of the process.
#include <algorithm>
#include <set>

#include "base/app_profile.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "common/stock_user_info.h"
#include "grid/grid_ctrl.h"

// itemData is copied as a pointer, so both cells then refer to the same object. A null source
// changes nothing.
void CGridCell::CopyFrom(const CGridCell* source) {
    if (!source) return;
    state = source->state;
    text = source->text;
    itemData = source->itemData;
    text2 = source->text2;
}

// A negative count gives an empty row. The grid itself passes 0 and fills rows through CreateCell,
// because the cells made here are always plain CGridCell objects.
GRID_ROW::GRID_ROW(int n) {
    cells.reserve(std::size_t(std::max(0, n)));
    for (int i = 0; i < n; ++i) cells.push_back(std::make_unique<CGridCell>());
}

// Destroys the cells from last to first, an order the vector's own destructor doesn't promise.
GRID_ROW::~GRID_ROW() {
    while (!cells.empty()) cells.pop_back();
}

// ---------------------------------------------------------------------------------------------
// Process-wide state

int& CQXGridCtrl::IdCounter() {
    // Returned by reference so that callers can advance it; the count is shared by all grids of
    // the process.
    static int counter = 1001;
    return counter;
}

namespace {
constexpr const char* kBigFontEntry = "报价表大字体";
struct FontSettingCache {
    bool read = false;
    uint32_t value = 0;
};
FontSettingCache& FontCache() {
    static FontSettingCache cache;
    return cache;
}
std::set<std::string>& OwnBlockCodes() {
    static std::set<std::string> codes;
    return codes;
}
}  // namespace

// Reads and writes the setting in one call. The first call, or the first after a reset, only loads
// the stored value; later a nonzero argument replaces it and is written to the profile, and 0
// merely queries.
uint32_t CQXGridCtrl::QuoteTableFontSetting(uint32_t value) {
    FontSettingCache& cache = FontCache();
    base::AppProfile* profile = GetApplicationProfile();
    if (!cache.read) {
        cache.read = true;
        int stored = profile ? profile->GetProfileInt(kBigFontEntry, kBigFontEntry, 0) : 0;
        // As a bit mask -1 would have every bit set and so switch the big font on; it is taken as
        // no setting instead.
        if (stored == -1) stored = 0;
        cache.value = uint32_t(stored);
    } else if (value != 0) {
        cache.value = value;
        if (profile) profile->WriteProfileInt(kBigFontEntry, kBigFontEntry, int(value));
    }
    // The whole value is cached and stored, but callers see only the big font bit.
    return cache.value & GRIDSTYLE_BIGFONT;
}

// Clearing the read mark makes the next QuoteTableFontSetting call go back to the profile.
void CQXGridCtrl::ResetQuoteTableFontSetting() { FontCache() = FontSettingCache(); }

// Rebuilds the set from the block file, discarding whatever SetOwnBlockCodes put there.
// IsOwnBlockCode answers from this set alone, so it doesn't notice later changes to the block
// until the next refresh.
void CQXGridCtrl::RefreshOwnBlockCodes() {
    OwnBlockCodes().clear();
    CPublicData* data = GetPublicData();
    std::string name = data->GetSelfBlockName();
    if (name.empty()) name = "自选板块";
    std::vector<StockUserInfo*> stocks;
    data->FillListFromBlockFile(&stocks, name.c_str(), false, CodeInfo(), nullptr, nullptr);
    for (StockUserInfo* stock : stocks)
        if (stock) OwnBlockCodes().insert(stock->GetCode());
}

bool CQXGridCtrl::IsOwnBlockCode(const std::string& code) { return OwnBlockCodes().count(code) != 0; }

void CQXGridCtrl::SetOwnBlockCodes(const std::vector<std::string>& codes) {
    OwnBlockCodes() = std::set<std::string>(codes.begin(), codes.end());
}

// All callers share one cell, so the next call overwrites what an earlier pointer shows. Read the
// value before calling again, and never free the pointer.
int32_t* CQXGridCtrl::StaticIntRef(int32_t value) {
    static int32_t cell = 0;
    cell = value;
    return &cell;
}

bool CQXGridCtrl::GetDigitTextMetrics(ui::DC* dc, ui::TEXTMETRIC* tm) {
    *tm = ui::TEXTMETRIC();
    if (!dc) return false;
    dc->GetTextMetrics(tm);
    // Replaces the font's average width with that of "0", so that widths counted in characters
    // suit digits. Without a DC the metrics stay zeroed and the result is false.
    tm->tmAveCharWidth = dc->GetTextExtent("0").cx;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Structure

void CQXGridCtrl::StartRowDeletionTimer() {
    if (!IsWindow()) return;
    // Restarting the timer gives the rows cut last their full delay.
    if (m_rowDeletionTimer) KillTimer(m_rowDeletionTimer);
    m_rowDeletionTimer = SetTimer(kRowDeletionTimer, kRowDeletionDelayMs);
}

// Returns 0 only for a negative count; an unchanged count is a success that touches nothing.
int CQXGridCtrl::SetRowCount(int n) {
    if (n < 0) return 0;
    if (n == m_nRows) return 1;
    if (m_nFixedRows > n) m_nFixedRows = n;
    if (m_focus.row >= n) m_focus = GridCellId();
    const int old = m_nRows;
    if (n < old) {
        // The cut rows stay alive for a while: a repaint or a pending notice may still name them.
        m_pendingDeletion.Flush();
        // The pending range is half open: cutting 10 rows to 7 keeps rows 7, 8 and 9 with first 7
        // and end 10. The flush before it lets the record describe a single cut. The moves below
        // leave null pointers in m_rows, which the later resize removes.
        m_pendingDeletion.first = n;
        m_pendingDeletion.end = old;
        for (int i = n; i < old; ++i) m_pendingDeletion.rows.push_back(std::move(m_rows[i]));
        StartRowDeletionTimer();
        // Cells of cut rows drop out of the selection maps.
        for (auto* map : {&m_selected, &m_prevSelected})
            for (auto it = map->begin(); it != map->end();)
                it = it->second.row >= n ? map->erase(it) : std::next(it);
    }
    m_rowHeights.resize(std::size_t(n));
    m_rows.resize(std::size_t(n));
    for (int i = old; i < n; ++i) {
        m_rowHeights[i] = i < m_nFixedRows ? GetDefaultFixedRowHeight(i) : m_nDefRowHeight;
        // Starts empty and takes its cells from CreateCell, so that CreateCell alone decides what
        // a cell is.
        m_rows[i] = std::make_unique<GRID_ROW>(0);
        for (int c = 0; c < m_nCols; ++c) m_rows[i]->cells.push_back(CreateCell(i, c));
    }
    // Set only after the new rows are filled; until then GetRow refuses them, even to code called
    // from CreateCell.
    m_nRows = n;
    if (IsWindow() && CanDraw()) ResetScrollBars();
    return 1;
}

int CQXGridCtrl::SetColumnCount(int n) {
    if (n < 0) return 0;
    if (n == m_nCols) return 1;
    if (m_nFixedCols > n) m_nFixedCols = n;
    if (m_focus.col >= n) m_focus = GridCellId();
    if (n < m_nCols) {
        for (int r = 0; r < m_nRows; ++r) {
            auto& cells = m_rows[r]->cells;
            // Cells are announced to OnDeleteCell while they still exist, then destroyed at once,
            // unlike cut rows, whose deletion is deferred. The size test covers rows holding fewer
            // cells than m_nCols.
            for (int c = n; c < m_nCols && c < int(cells.size()); ++c) OnDeleteCell(cells[c].get(), r, c);
            if (int(cells.size()) > n) cells.resize(std::size_t(n));
        }
    }
    const int old = m_nCols;
    m_colWidths.resize(std::size_t(n));
    for (int c = old; c < n; ++c) m_colWidths[c] = GetDefaultColumnWidth(c);
    // Existing rows are extended here, which keeps each row's cell count in step with m_colWidths
    // and m_nCols.
    for (int r = 0; r < m_nRows; ++r)
        for (int c = old; c < n; ++c) m_rows[r]->cells.push_back(CreateCell(r, c));
    m_nCols = n;
    if (IsWindow() && CanDraw()) {
        ResetScrollBars();
        InvalidateGrid();
    }
    return 1;
}

int CQXGridCtrl::SetFixedRowCount(int n) {
    if (n < 0) return 0;
    // Asking for more fixed rows than there are rows grows the grid first, so m_nFixedRows never
    // exceeds m_nRows here.
    if (n > m_nRows && !SetRowCount(n)) return 0;
    // The focus may not rest in a fixed row, so it is cleared when the new fixed area covers it.
    if (m_focus.row >= 0 && m_focus.row < n) m_focus = GridCellId();
    m_nFixedRows = n;
    if (IsWindow() && CanDraw()) InvalidateGrid();
    return 1;
}

int CQXGridCtrl::SetFixedColumnCount(int n) {
    if (n < 0) return 0;
    if (n > m_nCols && !SetColumnCount(n)) return 0;
    if (m_focus.col >= 0 && m_focus.col < n) m_focus = GridCellId();
    m_nFixedCols = n;
    if (IsWindow() && CanDraw()) InvalidateGrid();
    return 1;
}

int CQXGridCtrl::InsertRow(const char* text, int position) {
    // Appending works only through a negative position. With 3 rows, 2 inserts before the last
    // row, -1 appends and returns 3, and 3 itself is refused with -1.
    if (position >= m_nRows) return -1;
    if (m_nCols == 0 && !SetColumnCount(1)) return -1;
    if (position < 0) position = m_nRows;
    auto row = std::make_unique<GRID_ROW>(0);
    for (int c = 0; c < m_nCols; ++c) row->cells.push_back(CreateCell(position, c));
    m_rows.insert(m_rows.begin() + position, std::move(row));
    m_rowHeights.insert(m_rowHeights.begin() + position, m_nDefRowHeight);
    // The count must rise before SetItemText, since GetCell refuses a row at or beyond m_nRows and
    // the text of an appended row would be lost.
    ++m_nRows;
    SetItemText(position, 0, text, 0);
    ResetScrollBars();
    return position;
}

int CQXGridCtrl::InsertColumn(int columnId, int position, bool redraw) {
    if (position >= m_nCols) return -1;
    // An id may have one column only; -2 lets the caller tell a duplicate from a bad position,
    // which gives -1.
    if (GetColumnObjectById(columnId)) return -2;
    ResetSelectedRange();
    // At least one row is needed because a column's object is kept in the item data of its row 0
    // cell, where ColumnObjectAt looks for it.
    if (m_nRows == 0 && !SetRowCount(1)) return -1;
    if (position < 0) position = m_nCols;
    m_colWidths.insert(m_colWidths.begin() + position, GetColumnWidthForId(columnId));
    for (int r = 0; r < m_nRows; ++r)
        m_rows[r]->cells.insert(m_rows[r]->cells.begin() + position, CreateCell(r, position));
    // Raised before OnColumnInserted, so ColumnObjectAt already accepts a column appended at the
    // end.
    ++m_nCols;
    OnColumnInserted(columnId, position);
    if (redraw) ResetScrollBars();
    return position;
}

int CQXGridCtrl::CopyColumn(int source, int position, bool redraw) {
    if (position >= m_nCols || source < 0 || source >= m_nCols) return -1;
    ResetSelectedRange();
    if (position < 0) position = m_nCols;
    m_colWidths.insert(m_colWidths.begin() + position, m_colWidths[source]);
    // Inserting at or before the source moves it one to the right: copying column 2 to position 1
    // reads from 3, while copying 1 to position 3 still reads from 1.
    const int from = source >= position ? source + 1 : source;
    for (int r = 0; r < m_nRows; ++r) {
        auto& cells = m_rows[r]->cells;
        cells.insert(cells.begin() + position, CreateCell(r, position));
        cells[position]->CopyFrom(cells[from].get());
    }
    ++m_nCols;
    // Receives the source index from before the insertion, not the shifted one used for the cells.
    OnColumnCopied(source, position);
    if (redraw) ResetScrollBars();
    return position;
}

int CQXGridCtrl::DeleteColumn(int column, bool redraw) {
    if (column < 0 || column >= m_nCols) return 0;
    ResetSelectedRange();
    for (int r = 0; r < m_nRows; ++r) {
        auto& cells = m_rows[r]->cells;
        // OnDeleteCell needs the live cell, so it comes before the erase.
        OnDeleteCell(cells[column].get(), r, column);
        cells.erase(cells.begin() + column);
    }
    m_colWidths.erase(m_colWidths.begin() + column);
    --m_nCols;
    if (column < m_nFixedCols) --m_nFixedCols;
    // By now the cells are gone and the count is lowered, so the index names the former column:
    // ColumnObjectAt(column) would give its right neighbour, or null at the end.
    OnColumnDeleted(column);
    if (redraw) ResetScrollBars();
    return 0;
}

// Destroys the row at once, without the deferred deletion of SetRowCount and without calling
// OnDeleteCell. Both selection maps are keyed to positions that shift, so neither is kept.
int CQXGridCtrl::DeleteRow(int row) {
    if (row < 0 || row >= m_nRows) return 0;
    ResetSelectedRange();
    m_prevSelected.clear();
    m_rows.erase(m_rows.begin() + row);
    m_rowHeights.erase(m_rowHeights.begin() + row);
    --m_nRows;
    if (row < m_nFixedRows) --m_nFixedRows;
    ResetScrollBars();
    return 1;
}

int CQXGridCtrl::DeleteNonFixedRows() {
    // Runs from the bottom up, so the indices of rows still to be deleted don't change. The sort
    // column is reset because no sorted rows remain.
    for (int r = m_nRows - 1; r >= m_nFixedRows; --r) DeleteRow(r);
    m_sortColumn = -1;
    return 1;
}

// Leaves a grid of 0 by 0 with no fixed area. Without full, the calls to ResetSelectedRange and
// ResetScrollBars are skipped, but the selection maps are emptied all the same.
int CQXGridCtrl::DeleteAllItems(bool full) {
    m_pages.clear();
    m_pageCount = 0;
    m_currentPage = 0;
    if (full) ResetSelectedRange();
    m_selected.clear();
    m_prevSelected.clear();
    m_flashPending.clear();
    m_colWidths.clear();
    m_rowHeights.clear();
    m_rows.clear();
    m_focus = GridCellId();
    m_nRows = m_nCols = m_nFixedRows = m_nFixedCols = 0;
    if (full) ResetScrollBars();
    return 1;
}

void CQXGridCtrl::ClearNonFixedContents() {
    // Rows, columns and the cells' itemData stay; only state and both texts are cleared.
    for (int r = m_nFixedRows; r < m_nRows; ++r)
        for (int c = m_nFixedCols; c < m_nCols; ++c)
            if (CGridCell* cell = GetCell(r, c)) {
                cell->state = 0;
                cell->text.clear();
                cell->text2.clear();
            }
}

// ---------------------------------------------------------------------------------------------
// Cells

bool CQXGridCtrl::IsValidRange(const CellRange& r) const {
    // Bounds are inclusive, so with 5 rows the largest valid maxRow is 4, and an empty grid has no
    // valid range.
    return r.minRow >= 0 && r.minCol >= 0 && r.maxRow >= 0 && r.maxCol >= 0 &&
           r.maxRow < m_nRows && r.maxCol < m_nCols && r.minRow <= r.maxRow &&
           r.minCol <= r.maxCol;
}

GRID_ROW* CQXGridCtrl::GetRow(int row) const {
    return row >= 0 && row < m_nRows ? m_rows[row].get() : nullptr;
}

// Tests the row's real cell count instead of m_nCols, which protects against rows that are
// shorter. The null result for a bad position is what the accessors below build on.
CGridCell* CQXGridCtrl::GetCell(int row, int col) const {
    GRID_ROW* r = GetRow(row);
    if (!r || col < 0 || col >= int(r->cells.size())) return nullptr;
    return r->cells[col].get();
}

// Takes ownership in any case: with a bad position the passed cell is destroyed on return. A
// replaced cell goes without an OnDeleteCell call.
void CQXGridCtrl::SetCell(int row, int col, std::unique_ptr<CGridCell> cell) {
    GRID_ROW* r = GetRow(row);
    if (r && col >= 0 && col < int(r->cells.size())) r->cells[col] = std::move(cell);
}

int CQXGridCtrl::SetItemText(int row, int col, const char* text, uint32_t flags,
                             const GridFlashRecord* flash) {
    CGridCell* cell = GetCell(row, col);
    if (!cell) return 0;
    cell->text = text ? text : "";
    // Both texts are kept equal here, as in SetItem; GetItemText2 reads this one.
    cell->text2 = cell->text;
    // This bit asks for an immediate redraw. The row's fixed cells are redrawn with it, but the
    // flash record goes to the changed cell alone.
    if (flags & 0x4) {
        RedrawCell(row, col, nullptr, flash);
        for (int c = 0; c < m_nFixedCols; ++c)
            if (c != col) RedrawCell(row, c, nullptr, nullptr);
    }
    return 1;
}

// Row 0 item data must hold GridColumn pointers or null, since the cast can't check it. Without
// rows no column object can be found.
GridColumn* CQXGridCtrl::ColumnObjectAt(int col) {
    if (col < 0 || col >= m_nCols || m_nRows == 0) return nullptr;
    return static_cast<GridColumn*>(GetItemData(0, col));
}

std::string CQXGridCtrl::GetItemText(int row, int col) {
    if (!IsValidCell(row, col)) return std::string();
    if (row < m_nFixedRows) {
        if (GridColumn* column = ColumnObjectAt(col)) {
            // In fixed rows the column object decides the text, an override coming before its
            // name; the cell's own text shows only where there is no column object.
            auto it = m_headerOverrides.find(column->id);
            return it != m_headerOverrides.end() ? it->second : column->name;
        }
    }
    CGridCell* cell = GetCell(row, col);
    return cell ? cell->text : std::string();
}

std::string CQXGridCtrl::GetItemText2(int row, int col) {
    if (!IsValidCell(row, col)) return std::string();
    if (row < m_nFixedRows) {
        // Ignores header overrides, so a caller can still get the column's own name after
        // SetHeaderTextOverride.
        if (GridColumn* column = ColumnObjectAt(col)) return column->name;
    }
    CGridCell* cell = GetCell(row, col);
    return cell ? cell->text2 : std::string();
}

int CQXGridCtrl::SetItemState(int row, int col, uint32_t state) {
    CGridCell* cell = GetCell(row, col);
    if (!cell) return 0;
    // Replaces the whole state; to change single bits, start from GetItemState or work through
    // GetItemStateRef.
    cell->state = state;
    return 1;
}

uint32_t CQXGridCtrl::GetItemState(int row, int col) const {
    CGridCell* cell = GetCell(row, col);
    return cell ? cell->state : 0;
}

// The pointer refers into the cell and is dead once the cell is deleted or replaced.
uint32_t* CQXGridCtrl::GetItemStateRef(int row, int col) {
    CGridCell* cell = GetCell(row, col);
    return cell ? &cell->state : nullptr;
}

void* CQXGridCtrl::GetItemData(int row, int col) {
    CGridCell* cell = GetCell(row, col);
    return cell ? cell->itemData : nullptr;
}

int32_t* CQXGridCtrl::GetItemFormat(int row, int col) {
    if (GridColumn* column = ColumnObjectAt(col)) {
        // Body cells share the column's cell format, so a write through this pointer affects the
        // whole column. Fixed rows use the header format if there is one, and otherwise the shared
        // StaticIntRef cell, which must not be kept.
        if (row >= m_nFixedRows) return column->GetCellFormatPtr();
        if (column->format) return column->format;
    }
    return StaticIntRef(kDefaultCellFormat);
}

namespace {
// Unlike StaticIntRef this value is constant, so the pointer can be kept and always reads the
// same.
const uint32_t* DefaultColourRef() {
    static const uint32_t value = kClrDefault;
    return &value;
}
}  // namespace

const uint32_t* CQXGridCtrl::GetItemFgColour(int row, int col) {
    // Column colours apply to the fixed area only. With one fixed row and one fixed column, cells
    // (0,3) and (4,0) ask their column, while (4,3) gets the default.
    if (row < m_nFixedRows || col < m_nFixedCols)
        if (GridColumn* column = ColumnObjectAt(col))
            if (column->textColour) return column->textColour;
    return DefaultColourRef();
}

const uint32_t* CQXGridCtrl::GetItemBgColour(int row, int col) {
    if (row < m_nFixedRows || col < m_nFixedCols)
        if (GridColumn* column = ColumnObjectAt(col))
            if (column->bkColour) return column->bkColour;
    return DefaultColourRef();
}

// Only the fields named in the mask are written. Text goes to both text and text2, and nothing is
// redrawn.
bool CQXGridCtrl::SetItem(const GridItem& item) {
    CGridCell* cell = GetCell(item.row, item.col);
    if (!cell) return false;
    if (item.mask & GVIF_TEXT) cell->text = cell->text2 = item.text;
    if (item.mask & GVIF_PARAM) cell->itemData = item.data;
    if (item.mask & GVIF_STATE) cell->state = item.state;
    return true;
}

bool CQXGridCtrl::GetItem(GridItem* item) {
    CGridCell* cell = GetCell(item->row, item->col);
    if (!cell) return false;
    // Goes through GetItemText, so a header yields its override or column name and not the stored
    // cell text.
    if (item->mask & GVIF_TEXT) item->text = GetItemText(item->row, item->col);
    if (item->mask & GVIF_PARAM) item->data = cell->itemData;
    if (item->mask & GVIF_STATE) item->state = cell->state;
    if (item->mask & GVIF_FORMAT) item->format = GetItemFormat(item->row, item->col);
    if (item->mask & GVIF_FGCLR) item->fgColour = GetItemFgColour(item->row, item->col);
    if (item->mask & GVIF_BKCLR) item->bkColour = GetItemBgColour(item->row, item->col);
    return true;
}

// Does the work of GetItem with a column the caller has already found, which saves a lookup for
// each property. The column must belong to item->col. One difference: a fixed cell without a
// column gives empty text here, where GetItem falls back to the cell's text.
bool CQXGridCtrl::GetItemWithColumn(GridItem* item, GridColumn* column, int32_t* format) {
    CGridCell* cell = GetCell(item->row, item->col);
    if (!cell) return false;
    const bool fixedRow = item->row < m_nFixedRows;
    const bool fixedCell = fixedRow || item->col < m_nFixedCols;
    if (item->mask & GVIF_TEXT) {
        if (!fixedRow) {
            item->text = cell->text;
        } else if (column) {
            auto it = m_headerOverrides.find(column->id);
            item->text = it != m_headerOverrides.end() ? it->second : column->name;
        } else {
            item->text.clear();
        }
    }
    if (item->mask & GVIF_PARAM) item->data = cell->itemData;
    if (item->mask & GVIF_STATE) item->state = cell->state;
    if (item->mask & GVIF_FORMAT) {
        if (!column)
            item->format = StaticIntRef(kDefaultCellFormat);
        else if (fixedRow)
            item->format = column->format ? column->format : StaticIntRef(kDefaultCellFormat);
        else
            item->format = format ? format : column->GetCellFormatPtr();
    }
    if (item->mask & GVIF_FGCLR)
        item->fgColour = column && fixedCell && column->textColour ? column->textColour
                                                                   : DefaultColourRef();
    if (item->mask & GVIF_BKCLR)
        item->bkColour = column && fixedCell && column->bkColour ? column->bkColour
                                                                 : DefaultColourRef();
    return true;
}

bool CQXGridCtrl::SetCellFromItem(int row, int col, const GridItem& item) {
    // Works on a copy, so one item can be written to several cells without its own row and col
    // changing.
    GridItem copy = item;
    copy.row = row;
    copy.col = col;
    return SetItem(copy);
}

// The new cell isn't placed in the grid; the caller owns it until it is handed to SetCell.
std::unique_ptr<CGridCell> CQXGridCtrl::CreateCellFromItem(int row, int col, const GridItem& item) {
    auto cell = CreateCell(row, col);
    if (item.mask & GVIF_TEXT) cell->text = cell->text2 = item.text;
    if (item.mask & GVIF_PARAM) cell->itemData = item.data;
    if (item.mask & GVIF_STATE) cell->state = item.state;
    return cell;
}

std::unique_ptr<CGridCell> CQXGridCtrl::CreateCell(int, int) { return std::make_unique<CGridCell>(); }

// Called by SetColumnCount and DeleteColumn just before a cell goes. itemData isn't freed here.
void CQXGridCtrl::OnDeleteCell(CGridCell* cell, int, int) {
    if (!cell) return;
    cell->state = 0;
    cell->text.clear();
}

int CQXGridCtrl::SetColumnFormat(int row, int col, int32_t format) {
    GridColumn* column = ColumnObjectAt(col);
    if (!column) return 0;
    // The format belongs to the whole column; row only selects the header format or the one for
    // body cells.
    column->SetFormat(format, row >= m_nFixedRows);
    return 1;
}

void CQXGridCtrl::SetHeaderTextOverride(int columnId, const std::string& text) {
    // Keyed by id, not by position, so the text follows its column when others are inserted or
    // deleted. An empty text is an override too and blanks the header.
    m_headerOverrides[columnId] = text;
}
