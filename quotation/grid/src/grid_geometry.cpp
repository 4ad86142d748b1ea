// Pixel geometry of the grid: sizes, the cell <-> pixel mapping with side-by-side bands, the
// visible range, the scroll bars, scrolling by bar, wheel and auto-scroll, and size changes.
#include <algorithm>

#include "grid/grid_ctrl.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/system.h"

// An invalid row gives 0, which lets callers test the height before dividing by it. GetColumnWidth
// answers -1 instead, because 0 is a width that SetColumnWidth accepts.
int CQXGridCtrl::GetRowHeight(int row) const {
    return row >= 0 && row < m_nRows ? m_rowHeights[row] : 0;
}

int CQXGridCtrl::GetColumnWidth(int col) const {
    return col >= 0 && col < m_nCols ? m_colWidths[col] : -1;
}

int CQXGridCtrl::SetRowHeight(int row, int height) {
    if (row < 0 || row >= m_nRows || height < 1) return 0;
    m_rowHeights[row] = height;
    return 1;
}

// The end row is exclusive, and -1 stands for the first row or for the row count. With 10 rows,
// first 1 and end -1 set rows 1 to 9.
int CQXGridCtrl::SetRowHeights(int height, int first, int end) {
    if (first == -1) first = 0;
    if (end == -1) end = m_nRows;
    if (first >= end || end > m_nRows || first < 0) return 0;
    for (int r = first; r < end; ++r) m_rowHeights[r] = height;
    return 1;
}

int CQXGridCtrl::SetColumnWidth(int col, int width) {
    if (col < 0 || col >= m_nCols || width < 0) return 0;
    m_colWidths[col] = width;
    SetColumnCharWidth(col, width);
    return 1;
}

int CQXGridCtrl::GetFixedRowHeight() const {
    int h = 0;
    for (int r = 0; r < m_nFixedRows; ++r) h += m_rowHeights[r];
    return h;
}

int CQXGridCtrl::GetFixedColumnWidth() const {
    int w = 0;
    for (int c = 0; c < m_nFixedCols; ++c) w += m_colWidths[c];
    return w;
}

int CQXGridCtrl::GetVirtualHeight() const {
    int h = 0;
    for (int r = 0; r < m_nRows; ++r) h += m_rowHeights[r];
    return h;
}

int CQXGridCtrl::GetVirtualWidth() const {
    int w = 0;
    for (int c = 0; c < m_nCols; ++c) w += m_colWidths[c];
    return w;
}

// Gives the area of the first band only: a client 900 wide with three bands returns a right edge
// of 300. Callers that need all bands must multiply the width again. With neither host nor window
// the rectangle is empty.
void CQXGridCtrl::GetGridArea(ui::Rect* rect) {
    *rect = ui::Rect();
    ui::Window* host = m_bDrawIntoHost ? GetHostView() : nullptr;
    if (host) {
        host->GetClientRect(rect);
        rect->bottom -= 100;
    } else if (IsWindow()) {
        GetClientRect(rect);
    }
    if (m_bandCount > 1) rect->right /= m_bandCount;
}

// A DC from here must go back through ReleaseGridDC. That method looks up the host again, so the
// drawing mode and the host must not change in between, or the DC would go to the wrong window.
ui::DC* CQXGridCtrl::GetGridDC() {
    ui::Window* host = m_bDrawIntoHost ? GetHostView() : nullptr;
    if (host) return host->GetDC();
    return IsWindow() ? GetDC() : nullptr;
}

void CQXGridCtrl::ReleaseGridDC(ui::DC* dc) {
    if (!dc) return;
    ui::Window* host = m_bDrawIntoHost ? GetHostView() : nullptr;
    if (host)
        host->ReleaseDC(dc);
    else
        ReleaseDC(dc);
}

// In host mode a missing host means that nothing is invalidated. There is no fallback to the
// grid's own window, unlike in GetGridDC.
void CQXGridCtrl::InvalidateGrid() {
    if (m_bDrawIntoHost) {
        if (ui::Window* host = GetHostView()) host->Invalidate(false);
        return;
    }
    if (IsWindow()) Invalidate(false);
}

// The rectangle goes to the host unshifted, which fits GetGridArea taking the host's client area
// as the grid area. In host mode the erase flag is ignored.
void CQXGridCtrl::InvalidateGridRect(const ui::Rect& rect, bool erase) {
    if (m_bDrawIntoHost) {
        if (ui::Window* host = GetHostView()) host->InvalidateRect(&rect, false);
        return;
    }
    if (IsWindow()) InvalidateRect(&rect, erase);
}

int CQXGridCtrl::GetScrollPos32(int bar, bool track) {
    if (!IsWindow()) return 0;
    // A paged grid reports vertical position 0, so GetTopLeftNonFixedCell starts at the first data
    // row. Asking for the track position bypasses this.
    if (bar == ui::SB_VERT && m_paged && !track) return 0;
    ui::SCROLLINFO si;
    if (!GetScrollInfo(bar, &si, track ? ui::SIF_TRACKPOS : ui::SIF_POS)) return 0;
    return track ? si.nTrackPos : si.nPos;
}

void CQXGridCtrl::SetScrollPos32(int bar, int pos, bool redraw) {
    if (IsWindow()) SetScrollPos(bar, pos, redraw);
}

// Turns the pixel scroll positions into the first visible data cell. Columns are skipped until
// their widths cover the position: with widths 50 and 60 and position 70, both are skipped. The
// last column is kept in any case.
GridCellId CQXGridCtrl::GetTopLeftNonFixedCell() {
    GridCellId cell(m_nFixedRows, m_nFixedCols);
    const int hpos = GetScrollPos32(ui::SB_HORZ);
    int sum = 0;
    int c = m_nFixedCols;
    while (sum < hpos && c < m_nCols - 1) sum += m_colWidths[c++];
    cell.col = c;
    const int vpos = GetScrollPos32(ui::SB_VERT);
    const int h = GetRowHeight(m_nFixedRows);
    // Rounds up to a whole row and takes the first data row's height for all of them, so data rows
    // should be equally high. Height 20 and position 30 give (30 + 19) / 20 = 2 rows skipped.
    if (h > 0 && m_nFixedRows + 1 < m_nRows) cell.row = m_nFixedRows + (vpos + h - 1) / h;
    return cell;
}

// The bottom row of the range is the last one that fits completely, while the right column may be
// cut off by the edge.
void CQXGridCtrl::GetVisibleCellRange(CellRange* range, ui::Rect* extent) {
    ui::Rect grid;
    GetGridArea(&grid);
    const GridCellId top = GetTopLeftNonFixedCell();
    const int fixedH = GetFixedRowHeight();
    const int fixedW = GetFixedColumnWidth();
    int bottom = m_nRows - 1;
    const int h = GetRowHeight(top.row);
    // The row height is subtracted because the top row itself is already counted. A height of 200
    // with 20 for the header and rows of 20 gives top + 8, which is nine rows. A zero row height
    // keeps the last row as bottom.
    if (h > 0) bottom = std::min(m_nRows - 1, top.row + (grid.Height() - fixedH - h) / h);
    if (top.row >= m_nRows) bottom = m_nRows - 1;
    int right = m_nCols - 1;
    int x = fixedW;
    for (int c = top.col; c < m_nCols; ++c) {
        x += m_colWidths[c];
        if (x >= grid.right) {
            right = c;
            break;
        }
    }
    if (range) *range = CellRange(top.row, top.col, bottom, right);
    // The extent stops at the last visible column or the area edge, whichever comes first. Without
    // a data row at the top it covers the fixed rows only.
    if (extent) {
        int ex = fixedW;
        for (int c = top.col; c <= right && c < m_nCols; ++c) ex += m_colWidths[c];
        *extent = ui::Rect(0, 0, std::min(ex, grid.right),
                           top.row < m_nRows ? grid.bottom : fixedH);
    }
}

// Fixed rows and columns ignore the scroll position, and the others are measured from the top-left
// data cell. A cell scrolled off above or to the left fails and leaves pt untouched. Cells past
// the right or bottom edge succeed, so callers have to check those edges.
bool CQXGridCtrl::GetCellOrigin(int row, int col, ui::Point* pt) {
    if (!IsValidCell(row, col)) return false;
    const GridCellId top = GetTopLeftNonFixedCell();
    if (row >= m_nFixedRows && row < top.row) return false;
    if (col >= m_nFixedCols && col < top.col) return false;
    int x = 0, y = 0;
    if (col < m_nFixedCols) {
        for (int c = 0; c < col; ++c) x += m_colWidths[c];
    } else {
        x = GetFixedColumnWidth();
        for (int c = top.col; c < col; ++c) x += m_colWidths[c];
    }
    if (row < m_nFixedRows) {
        for (int r = 0; r < row; ++r) y += m_rowHeights[r];
    } else {
        y = GetFixedRowHeight();
        for (int r = top.row; r < row; ++r) y += m_rowHeights[r];
    }
    pt->x = x;
    pt->y = y;
    return true;
}

bool CQXGridCtrl::GetCellRect(int row, int col, ui::Rect* rect) {
    int displayRow = row;
    int band = 0;
    // Row 0 is the header and data rows count from 1, hence the minus one. With 20 rows per band,
    // row 45 lands in band 44 / 20 = 2 at display row 44 % 20 + 1 = 5.
    if (m_rowsPerBand > 0 && row > m_rowsPerBand) {
        band = (row - 1) / m_rowsPerBand;
        displayRow = (row - 1) % m_rowsPerBand + 1;
    }
    ui::Point origin;
    if (!IsValidCell(displayRow, col) || !GetCellOrigin(displayRow, col, &origin)) return false;
    int bandWidth = 0;
    if (band > 0) {
        ui::Rect area;
        GetGridArea(&area);
        bandWidth = area.Width();
    }
    rect->left = origin.x + band * bandWidth;
    rect->top = origin.y;
    // Right and bottom are the last pixels inside the cell: a column 80 wide at 100 ends at 179.
    // Code that needs exclusive edges must add 1, as RedrawCellIfVisible does.
    rect->right = rect->left + GetColumnWidth(col) - 1;
    rect->bottom = rect->top + GetRowHeight(displayRow) - 1;
    return true;
}

// Reverses GetCellRect. A point before the grid, or over fixed cells when those are not allowed,
// gives -1 for that coordinate. A point below the last row gives m_nRows, so callers must check
// the row before using it.
GridCellId CQXGridCtrl::GetCellFromPt(ui::Point pt, bool allowFixed) {
    int band = 0;
    if (m_bandCount > 1) {
        ui::Rect area;
        GetGridArea(&area);
        const int w = area.Width();
        // Finds the band and makes x relative to it: with bands 300 wide, x 650 becomes band 2 and
        // x 50. Points beyond the last band still count to that band.
        while (w > 0 && band < m_bandCount - 1 && pt.x >= area.right) {
            area.OffsetRect(w, 0);
            ++band;
        }
        pt.x -= band * w;
    }
    const GridCellId top = GetTopLeftNonFixedCell();
    const int fixedW = GetFixedColumnWidth();
    const int fixedH = GetFixedRowHeight();
    GridCellId cell;
    if (pt.x < 0 || (!allowFixed && pt.x < fixedW)) {
        cell.col = -1;
    } else if (pt.x < fixedW) {
        int x = 0;
        for (int c = 0; c < m_nFixedCols; ++c) {
            x += m_colWidths[c];
            if (x > pt.x) {
                cell.col = c;
                break;
            }
        }
    } else {
        int x = fixedW;
        for (int c = top.col; c < m_nCols; ++c) {
            x += m_colWidths[c];
            // The comparison is strict, so a pixel on a border belongs to the next column and a
            // column of zero width is never hit.
            if (x > pt.x) {
                cell.col = c;
                break;
            }
        }
    }
    if (pt.y < 0 || (!allowFixed && pt.y < fixedH)) {
        cell.row = -1;
    } else if (pt.y < fixedH) {
        int y = 0;
        for (int r = 0; r < m_nFixedRows; ++r) {
            y += m_rowHeights[r];
            if (y > pt.y) {
                cell.row = r;
                break;
            }
        }
    } else {
        int y = fixedH;
        // Set in advance for a point below the last row, which keeps it apart from the -1 used
        // above the grid.
        cell.row = m_nRows;
        for (int r = top.row; r < m_nRows; ++r) {
            y += m_rowHeights[r];
            if (y > pt.y) {
                cell.row = r;
                break;
            }
        }
    }
    if (band > 0) {
        // Rows of later bands continue the numbering: display row 3 in band 1 with 20 rows per
        // band is row 23. The column is set to 1 there, whichever column was hit.
        cell.row += band * m_rowsPerBand;
        cell.col = 1;
        if (cell.row < 1) return GridCellId();
    }
    return cell;
}

// A column counts as visible once its left edge is inside the area, but a data row has to fit
// completely.
bool CQXGridCtrl::IsCellVisible(int row, int col) {
    if (!IsValidCell(row, col)) return false;
    const GridCellId top = GetTopLeftNonFixedCell();
    if (row >= m_nFixedRows && row < top.row) return false;
    if (col >= m_nFixedCols && col < top.col) return false;
    ui::Rect grid;
    GetGridArea(&grid);
    // GetGridArea returned a single band, so the right edge is widened to cover all of them.
    if (m_bandCount > 1) grid.right *= m_bandCount;
    ui::Point origin;
    if (!GetCellOrigin(row, col, &origin)) return false;
    if (origin.x >= grid.right) return false;
    if (row < m_nFixedRows) return origin.y < grid.bottom;
    // Uses the top row's height for every row up to this one. With bands the stacked height is
    // split among them: a header of 20 and 40 rows of 20 need 820, which two bands reduce to 410.
    int needed = GetFixedRowHeight() + GetRowHeight(top.row) * (row - top.row + 1);
    if (m_bandCount > 1) needed /= m_bandCount;
    return needed <= grid.bottom;
}

bool CQXGridCtrl::RedrawCellIfVisible(const GridCellId& cell) {
    if (!IsWindow() || !CanDraw() || !IsCellVisible(cell.row, cell.col)) return false;
    ui::Rect rc;
    if (!GetCellRect(cell.row, cell.col, &rc)) return false;
    rc.right += 1;
    rc.bottom += 1;
    InvalidateGridRect(rc, true);
    return true;
}

// A step count of -1 means that the steps are worked out from the visible range. That range is
// read once, before scrolling starts. The vertical calls pass no scroll bar, so OnVScroll moves
// the view and leaves the focus row alone.
void CQXGridCtrl::EnsureVisible(int row, int col, int leftSteps, int rightSteps) {
    CellRange range;
    GetVisibleCellRange(&range);
    const int right = rightSteps == -1 ? col - range.maxCol : rightSteps;
    for (int i = 0; i < right; ++i) SendMessage(ui::WM_HSCROLL, ui::SB_LINERIGHT, 0);
    const int left = leftSteps == -1 ? range.minCol - col : leftSteps;
    for (int i = 0; i < left; ++i) SendMessage(ui::WM_HSCROLL, ui::SB_LINELEFT, 0);
    // Number of the band that holds the row, counted from 1. With 20 rows per band and 20 visible,
    // row 45 is in band 3, and 45 - 3 * 20 is negative, so no step down is made.
    const int k = m_rowsPerBand == 0 ? 1 : (row - 1) / m_rowsPerBand + 1;
    const int down = row - k * range.maxRow;
    for (int i = 0; i < down; ++i) OnVScroll(ui::SB_LINEDOWN, 0, nullptr);
    const int up = range.minRow - row;
    for (int i = 0; i < up; ++i) OnVScroll(ui::SB_LINEUP, 0, nullptr);
}

// Only measures; the column width is left as it is. The end row is exclusive, with -1 for all
// rows, and the result depends on the font the caller has selected into dc.
int CQXGridCtrl::GetColumnTextWidth(int col, int firstRow, int endRow, ui::DC* dc, bool reset) {
    if (!dc || col < 0 || col >= m_nCols) return 0;
    if (firstRow < 0) firstRow = 0;
    if (endRow == -1) endRow = m_nRows;
    if (firstRow >= endRow || endRow > m_nRows) return 0;
    int widest = 0;
    for (int r = firstRow; r < endRow; ++r)
        widest = std::max(widest, dc->GetTextExtent(GetItemText(r, col)).cx);
    if (reset) ResetScrollBars();
    return widest + 4 * kCellMargin;
}

// Takes the widest cell over all rows, header included. Without a DC it returns 0 and the old
// width stays.
int CQXGridCtrl::AutoSizeColumn(int col, bool reset) {
    if (col < 0 || col >= m_nCols) return 0;
    ui::DC* dc = GetGridDC();
    if (!dc) return 0;
    int width = 0;
    for (int r = 0; r < m_nRows; ++r) width = std::max(width, GetCellExtent(r, col, dc).cx);
    ReleaseGridDC(dc);
    m_colWidths[col] = width;
    if (reset) ResetScrollBars();
    return 1;
}

// The counterpart for rows: the tallest cell across all columns sets the height, and without a DC
// nothing changes.
int CQXGridCtrl::AutoSizeRow(int row, bool reset) {
    if (row < 0 || row >= m_nRows) return 0;
    ui::DC* dc = GetGridDC();
    if (!dc) return 0;
    int height = 0;
    for (int c = 0; c < m_nCols; ++c) height = std::max(height, GetCellExtent(row, c, dc).cy);
    ReleaseGridDC(dc);
    m_rowHeights[row] = height;
    if (reset) ResetScrollBars();
    return 1;
}

void CQXGridCtrl::ExpandColumnsToFit() {
    if (m_nCols < 1) return;
    ui::Rect grid;
    GetGridArea(&grid);
    const int diff = grid.Width() - 2 - GetVirtualWidth();
    // Shares out the free width, leaving 2 pixels over. For 17 pixels and 5 columns each gets 3
    // and the first two get one more. Division truncates toward zero, so -17 works alike: each
    // loses 3 and the first two lose 4.
    const int share = diff / m_nCols;
    const int rest = diff % m_nCols;
    for (int c = 0; c < m_nCols; ++c) {
        m_colWidths[c] += share;
        if (c < std::abs(rest)) m_colWidths[c] += rest > 0 ? 1 : -1;
    }
    if (CanDraw()) InvalidateGrid();
}

void CQXGridCtrl::ResetScrollBars() {
    // A paged grid has no scroll range to maintain, so a redraw is enough.
    if (m_paged) {
        InvalidateGrid();
        return;
    }
    if (!CanDraw() || !IsWindow() || m_nCols < 1) return;
    ui::Rect grid;
    GetGridArea(&grid);
    const int fixedH = GetFixedRowHeight();
    const int fixedW = GetFixedColumnWidth();
    // When the fixed cells fill the whole area there is no room to scroll, and the previous ranges
    // are left standing.
    if (grid.right - fixedW <= 0 || grid.bottom - fixedH <= 0) return;
    const int vh = GetVirtualHeight();
    // Scroll units are pixels and the range is inclusive, hence the minus one. Data 500 high in a
    // space of 300 gives a maximum of 499 with page 300, so the bar stops at 499 - 300 + 1 = 200.
    // Data that fits gives 0.
    m_nVScrollMax = grid.Height() - fixedH < vh - fixedH ? vh - fixedH - 1 : 0;
    m_nHScrollMax = GetVirtualWidth() - fixedW - 1;
    ui::SCROLLINFO si;
    GetScrollInfo(ui::SB_HORZ, &si, ui::SIF_ALL);
    // Only range and page are written back, so the call does not set a position of its own.
    si.fMask = ui::SIF_RANGE | ui::SIF_PAGE;
    si.nMin = 0;
    si.nMax = m_nHScrollMax;
    si.nPage = ui::UINT(std::max(0, grid.Width() - fixedW));
    if (HasHorizontalScrollBar()) SetScrollInfo(ui::SB_HORZ, &si, true);
    ui::SCROLLINFO vi;
    GetScrollInfo(ui::SB_VERT, &vi, ui::SIF_ALL);
    vi.fMask = ui::SIF_RANGE | ui::SIF_PAGE;
    vi.nMin = 0;
    vi.nMax = m_nVScrollMax;
    vi.nPage = ui::UINT(std::max(0, grid.Height() - fixedH));
    if (HasVerticalScrollBar()) SetScrollInfo(ui::SB_VERT, &vi, true);
    if (IsHeaderHidden() || !HasVerticalScrollBar()) ShowScrollBar(ui::SB_VERT, false);
}

void CQXGridCtrl::OnSize(ui::UINT, int, int cy) {
    // A minimised window reports height 0. Laying out for that would squeeze the columns and pages
    // to nothing.
    if (cy > 0) OnResize(true);
}

// Pages are rebuilt before the columns are fitted and the scroll bars set. With notify false the
// layout is updated the same way, but OnLayoutChanged is not called for the new pages.
void CQXGridCtrl::OnResize(bool notify) {
    if (m_paged) {
        if (UpdatePageArea()) {
            BuildPages(m_pagedRowTotal, GetFocusOffsetInPage(), 0);
            if (notify) OnLayoutChanged();
        }
    }
    if (HasStyle(GRIDSTYLE_FITCOLUMNS)) ExpandColumnsToFit();
    ResetScrollBars();
}

void CQXGridCtrl::OnHScroll(ui::UINT code, ui::UINT thumb, ui::Window* bar) {
    if (ui::Window::GetFocus() != this) SetFocus();
    const int p = GetScrollPos32(ui::SB_HORZ);
    const GridCellId top = GetTopLeftNonFixedCell();
    // A scroll that comes from a scroll bar moves the focus column to the first visible column as
    // it was before this scroll.
    if (bar) m_focus.col = top.col;
    ui::Rect r;
    GetGridArea(&r);
    r.bottom += ui::GetSystemMetrics(ui::SM_CYHSCROLL);
    const int limit = m_nHScrollMax;
    const int fixedW = GetFixedColumnWidth();
    // The moving area starts right of the fixed columns, which must stay in place.
    ui::Rect area(fixedW, 0, r.right, r.bottom);
    switch (int(code)) {
        case ui::SB_LINELEFT:
            if (p > 0 && top.col > m_nFixedCols) {
                // Steps by the width of the column about to come into view, so the position lands
                // on a column border again.
                const int w = GetColumnWidth(top.col - 1);
                SetScrollPos32(ui::SB_HORZ, std::max(p - w, 0));
                ScrollWindow(w, 0, &area);
                InvalidateGrid();
            }
            break;
        case ui::SB_LINERIGHT:
            if (p < limit) {
                const int w = GetColumnWidth(top.col);
                SetScrollPos32(ui::SB_HORZ, p + w);
                // The limit is larger than the farthest position the bar accepts, because of the
                // page size. Reading the position back shows whether it really moved; shifting the
                // pixels without that would put the picture out of step with the cell mapping.
                if (GetScrollPos32(ui::SB_HORZ) != p) {
                    ScrollWindow(-w, 0, &area);
                    InvalidateGrid();
                }
            }
            break;
        case ui::SB_PAGELEFT:
            if (p > 0) {
                // A page is the width visible beside the fixed columns.
                SetScrollPos32(ui::SB_HORZ, std::max(p - (r.right - fixedW), 0));
                InvalidateGrid();
            }
            break;
        case ui::SB_PAGERIGHT:
            if (p < limit) {
                SetScrollPos32(ui::SB_HORZ, std::min(limit, p + (r.right - fixedW)));
                InvalidateGrid();
            }
            break;
        case ui::SB_THUMBPOSITION:
        case ui::SB_THUMBTRACK:
            SetScrollPos32(ui::SB_HORZ, int(thumb));
            InvalidateGrid();
            break;
        case ui::SB_LEFT:
            if (p > 0) {
                SetScrollPos32(ui::SB_HORZ, 0);
                InvalidateGrid();
            }
            break;
        case ui::SB_RIGHT:
            if (p < limit) {
                SetScrollPos32(ui::SB_HORZ, limit);
                InvalidateGrid();
            }
            break;
        default: break;
    }
}

// Works in two stages: the switch moves the view and notes the direction in mark, then, if a
// scroll bar caused it, the focus row follows by as many rows as the top row moved. Calls without
// a bar, such as those from EnsureVisible, skip the second stage.
void CQXGridCtrl::OnVScroll(ui::UINT code, ui::UINT, ui::Window* bar) {
    const int p = GetScrollPos32(ui::SB_VERT);
    const GridCellId top = GetTopLeftNonFixedCell();
    ui::Rect r;
    GetGridArea(&r);
    const int fixedH = GetFixedRowHeight();
    const int limit = m_nVScrollMax;
    enum { kNone, kUp, kDown } mark = kNone;
    int effective = int(code);
    // Draws the focus row without its highlight. The paging cases call it before they change the
    // position, while the row is still where it was drawn.
    auto unfocus = [&] {
        if (m_focus.row >= m_nFixedRows && m_focus.row < m_nRows)
            DrawRowRange(nullptr, m_focus.row, m_focus.row, false, 0);
    };
    switch (int(code)) {
        case ui::SB_LINEUP:
            if (p > 0 && top.row > m_nFixedRows) {
                const int h = GetRowHeight(top.row - 1);
                SetScrollPos32(ui::SB_VERT, std::max(p - h, 0));
                ui::Rect area(0, fixedH, r.right, r.bottom);
                ScrollWindow(0, h, &area);
                // Only the strip uncovered below the header needs drawing, since ScrollWindow has
                // moved the rest.
                InvalidateGridRect(ui::Rect(0, fixedH, r.right, fixedH + h), true);
                mark = kUp;
            }
            break;
        case ui::SB_LINEDOWN:
            if (p < limit) {
                const int h = GetRowHeight(top.row);
                SetScrollPos32(ui::SB_VERT, p + h);
                if (GetScrollPos32(ui::SB_VERT) != p) {
                    // The source starts one row below the header, so the rows move up against the
                    // header and not over it. With a header of 20 and rows of 20, pixels from 40
                    // on move to 20.
                    ui::Rect area(0, fixedH + h, r.right, r.bottom);
                    ScrollWindow(0, -h, &area);
                    InvalidateGridRect(ui::Rect(0, r.bottom - h - 5, r.right, r.bottom), true);
                }
                mark = kDown;
            }
            break;
        case ui::SB_PAGEUP:
            if (p > 0) {
                unfocus();
                SetScrollPos32(ui::SB_VERT, std::max(p - (r.bottom - fixedH), 0));
                InvalidateGridRect(ui::Rect(0, fixedH, r.right, r.bottom), false);
                mark = kUp;
            }
            break;
        case ui::SB_PAGEDOWN:
            if (p < limit) {
                unfocus();
                SetScrollPos32(ui::SB_VERT, std::min(limit, p + (r.bottom - fixedH)));
                InvalidateGridRect(ui::Rect(0, fixedH, r.right, r.bottom), false);
                mark = kDown;
            }
            break;
        case ui::SB_THUMBPOSITION:
            // The position in a scroll message has only 16 bits, so the full value is asked from
            // the bar. Thumb tracking has no case here, so the rows move when the thumb is
            // released.
            SetScrollPos32(ui::SB_VERT, GetScrollPos32(ui::SB_VERT, true));
            InvalidateGridRect(ui::Rect(0, fixedH, r.right, r.bottom), false);
            break;
        case ui::SB_TOP:
            if (p > 0) {
                SetScrollPos32(ui::SB_VERT, 0);
                InvalidateGrid();
            }
            break;
        case ui::SB_BOTTOM:
            if (p < limit) {
                SetScrollPos32(ui::SB_VERT, limit);
                InvalidateGrid();
            }
            break;
        default: break;
    }
    if (bar) {
        const int d = GetTopLeftNonFixedCell().row - top.row;
        // Thumb, top and bottom moves set no mark, so the direction is taken from how far the top
        // row moved. The code is then treated as a page up, so that the highlight is redrawn and
        // OnLayoutChanged runs below.
        if (mark == kNone && d != 0) {
            mark = d < 1 ? kUp : kDown;
            effective = ui::SB_PAGEUP;
        }
        int next = m_focus.row;
        // With focus on row 10 and the top row moved by 3, the focus goes to 13. If a step was
        // marked but the top row stayed, the focus wraps: down goes to the first data row, up to
        // the last row.
        if (mark == kUp)
            next = d == 0 ? m_nRows - 1 : std::min(m_focus.row + d, m_nRows - 1);
        else if (mark == kDown)
            next = d == 0 ? m_nFixedRows : std::max(m_focus.row + d, m_nFixedRows);
        if (mark != kNone && next != m_focus.row) {
            if (effective == ui::SB_LINEUP || effective == ui::SB_LINEDOWN ||
                effective == ui::SB_PAGEUP) {
                unfocus();
                DrawRowRange(nullptr, next, next, true, 0);
            }
            SetFocusCell(next, m_focus.col);
        }
    }
    // Single line steps do not report a layout change; larger jumps do.
    if (effective == ui::SB_PAGEUP || effective == ui::SB_PAGEDOWN || effective == ui::SB_TOP ||
        effective == ui::SB_BOTTOM)
        OnLayoutChanged();
}

bool CQXGridCtrl::OnMouseWheel(ui::UINT, short delta, ui::Point) {
    // A setting of -1 scrolls by pages: one notch is 120, so a delta of 240 posts two page-ups.
    // For either sign only one of the two loops runs.
    if (m_rowsPerWheelNotch == -1) {
        const int n = delta / 120;
        for (int i = 0; i < n; ++i) PostMessage(ui::WM_VSCROLL, ui::SB_PAGEUP, 0);
        for (int i = 0; i < -n; ++i) PostMessage(ui::WM_VSCROLL, ui::SB_PAGEDOWN, 0);
    } else {
        // Multiplying first keeps part notches useful: at 3 rows per notch a delta of 40 still
        // gives one row, and -120 gives three down keys. The keys are posted, so the move goes
        // through the normal key handling.
        const int n = delta * m_rowsPerWheelNotch / 120;
        for (int i = 0; i < n; ++i) PostMessage(ui::WM_KEYDOWN, ui::VK_UP, 0);
        for (int i = 0; i < -n; ++i) PostMessage(ui::WM_KEYDOWN, ui::VK_DOWN, 0);
    }
    return true;
}

// Reads the cursor position itself, then sends arrow keys for each side on which the cursor has
// left the data area.
void CQXGridCtrl::AutoScrollStep() {
    ui::Point pt;
    if (!ui::GetCursorPos(&pt)) return;
    ScreenToClient(&pt);
    ui::Rect r;
    GetGridArea(&r);
    const int fixedH = GetFixedRowHeight();
    const int fixedW = GetFixedColumnWidth();
    // Mode 14 skips the vertical part and can only scroll sideways.
    if (m_mouseMode != 14) {
        GridCellId cell;
        bool moved = false;
        if (pt.y > r.bottom) {
            SendMessage(ui::WM_KEYDOWN, ui::VK_DOWN, 0);
            // The point is pulled back inside the area, onto its last pixel row, to find the row
            // now at the lower edge. The upward case looks just below the header instead.
            cell = GetCellFromPt(ui::Point(std::clamp(pt.x, r.left, r.right - 1), r.bottom - 1));
            moved = true;
        } else if (pt.y < fixedH) {
            SendMessage(ui::WM_KEYDOWN, ui::VK_UP, 0);
            cell = GetCellFromPt(ui::Point(std::clamp(pt.x, r.left, r.right - 1), fixedH + 1));
            moved = true;
        }
        // The lookup may return -1 or m_nRows, neither of which can be drawn. SendMessage has
        // returned by now, so m_focus is already what the key handling left.
        if (moved && cell.row >= m_nFixedRows && cell.row < m_nRows) {
            if (m_focus.row != cell.row) DrawRowRange(nullptr, m_focus.row, m_focus.row, false, 0);
            DrawRowRange(nullptr, cell.row, cell.row, true, 0);
        }
    }
    // The right edge is that of the first band, so with several bands a cursor over a later one
    // would wrongly count as outside.
    if (m_bandCount < 2) {
        if (pt.x > r.right) SendMessage(ui::WM_KEYDOWN, ui::VK_RIGHT, 0);
        if (pt.x < fixedW) SendMessage(ui::WM_KEYDOWN, ui::VK_LEFT, 0);
    }
}
