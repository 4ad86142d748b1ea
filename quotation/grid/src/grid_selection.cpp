// Focus cell, selection ranges, the mouse (presses, moves, double clicks, the right button, the
// start of sizing and dragging) and what the grid tells its owner.
#include <algorithm>

#include "chart/public_data.h"
#include "common/ui/in_place_edit.h"
#include "grid/grid_ctrl.h"
#include "ui/input.h"
#include "ui/resources.h"
#include "ui/keys.h"
#include "ui/message_queue.h"

namespace {
constexpr uint64_t kHelpModeBit = 0x10000000;
// The flag lives in the shared public data, so help mode applies to everything that reads it and
// not to this grid alone.
bool InHelpMode() { return (GetPublicData()->chartOptions & kHelpModeBit) != 0; }
}  // namespace

// Only stores the cell and returns the old one. Nothing is redrawn, so callers repaint the old and
// new focus rows themselves.
GridCellId CQXGridCtrl::SetFocusCell(int row, int col) {
    const GridCellId previous = m_focus;
    if (previous.row != row || previous.col != col) m_focus = GridCellId(row, col);
    return previous;
}

// Shows a new selection in three passes: drop the flag from the cells in m_selected, put it back
// on those kept in m_prevSelected, then flag the new range. A range that is not valid stops after
// the second pass, which is how a selection is cleared.
void CQXGridCtrl::SetSelectedRange(int r0, int c0, int r1, int c1, bool) {
    if (!HasStyle(GRIDSTYLE_SELECTION)) return;
    const CellRange range(r0, c0, r1, c1);
    const bool valid = IsValidRange(range);
    auto inside = [&](const GridCellId& c) {
        return valid && c.row >= r0 && c.row <= r1 && c.col >= c0 && c.col <= c1;
    };
    for (const auto& [key, cell] : m_selected) {
        if (CGridCell* p = GetCell(cell.row, cell.col)) {
            p->state &= ~GVIS_SELECTED;
            // A cell that is also in the new range is not redrawn here, because a later pass flags
            // and redraws it; this avoids painting it twice.
            if (!inside(cell)) RedrawCell(cell.row, cell.col);
        }
    }
    for (const auto& [key, cell] : m_prevSelected) {
        if (CGridCell* p = GetCell(cell.row, cell.col)) {
            p->state |= GVIS_SELECTED;
            RedrawCell(cell.row, cell.col);
        }
    }
    if (!valid) return;
    // Both corners are included. Cells already flagged from m_prevSelected are skipped, so they
    // are not redrawn again.
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (CGridCell* p = GetCell(r, c); p && !(p->state & GVIS_SELECTED)) {
                p->state |= GVIS_SELECTED;
                RedrawCell(r, c);
            }
}

void CQXGridCtrl::ResetSelectedRange() {
    // Must come before the list is cleared, since SetSelectedRange walks m_selected to find the
    // flags to remove.
    SetSelectedRange(-1, -1, -1, -1, false);
    m_selected.clear();
    SetFocusCell(-1, -1);
}

void CQXGridCtrl::SelectAllCells() {
    if (!HasStyle(GRIDSTYLE_SELECTION)) return;
    SetSelectedRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1, true);
}

void CQXGridCtrl::SelectColumns(const GridCellId& cell) {
    if (!HasStyle(GRIDSTYLE_SELECTION) || cell.col < m_nFixedCols || !IsValidCellId(cell)) return;
    // The anchor may lie on either side of the cell, so the ends are put in order: an anchor in
    // column 5 and a cell in column 3 select columns 3 to 5.
    SetSelectedRange(m_nFixedRows, std::min(m_selectionStartCell.col, cell.col), m_nRows - 1,
                     std::max(m_selectionStartCell.col, cell.col), true);
}

void CQXGridCtrl::SelectRows(const GridCellId& cell) {
    if (!HasStyle(GRIDSTYLE_SELECTION) || cell.row < m_nFixedRows || !IsValidCellId(cell)) return;
    SetSelectedRange(std::min(m_selectionStartCell.row, cell.row), m_nFixedCols,
                     std::max(m_selectionStartCell.row, cell.row), m_nCols - 1, true);
}

void CQXGridCtrl::SelectCells(const GridCellId& cell) {
    if (!HasStyle(GRIDSTYLE_SELECTION) || cell.row < m_nFixedRows || cell.col < m_nFixedCols ||
        !IsValidCellId(cell))
        return;
    SetSelectedRange(std::min(m_selectionStartCell.row, cell.row),
                     std::min(m_selectionStartCell.col, cell.col),
                     std::max(m_selectionStartCell.row, cell.row),
                     std::max(m_selectionStartCell.col, cell.col), true);
}

// Chooses the selection shape from m_mouseMode: 1 everything, 2 columns, 3 rows, 4 a block. The
// other modes leave the selection alone, so this can be called during sizing or dragging.
void CQXGridCtrl::OnSelecting(const GridCellId& cell) {
    switch (m_mouseMode) {
        case 1: SelectAllCells(); break;
        case 2: SelectColumns(cell); break;
        case 3: SelectRows(cell); break;
        case 4: SelectCells(cell); break;
        default: break;
    }
}

void CQXGridCtrl::OnFixedColumnClick(const GridCellId& cell) {
    if (!IsValidCellId(cell)) return;
    // The corner where fixed rows and columns meet selects everything; a fixed cell beside the
    // data selects its row.
    m_mouseMode = cell.row < m_nFixedRows ? 1 : 3;
    OnSelecting(cell);
}

// Returns the smallest rectangle around the selected cells, which may also enclose unselected
// ones. With nothing selected the minimums exceed the maximums, so a loop over the range runs zero
// times.
CellRange CQXGridCtrl::GetSelectedCellRange() const {
    if (m_selected.empty()) return CellRange(m_nRows, m_nCols, -1, -1);
    CellRange r(m_nRows, m_nCols, -1, -1);
    for (const auto& [key, c] : m_selected) {
        r.minRow = std::min(r.minRow, c.row);
        r.minCol = std::min(r.minCol, c.col);
        r.maxRow = std::max(r.maxRow, c.row);
        r.maxCol = std::max(r.maxCol, c.col);
    }
    return r;
}

bool CQXGridCtrl::IsCellEditable(int row, int col) const {
    return HasStyle(GRIDSTYLE_EDITABLE) && IsValidCell(row, col) &&
           !(GetItemState(row, col) & GVIS_READONLY);
}

// Returns the owner's answer, or 0 when notices are switched off or nobody can receive them; a
// caller cannot tell these apart from an answer of 0.
ui::LRESULT CQXGridCtrl::SendNotifyToParent(int row, int col, int code) {
    if (!HasStyle(GRIDSTYLE_NOTIFY) || !IsWindow()) return 0;
    ui::Window* owner = GetOwner();
    if (!owner) owner = GetParent();
    if (!owner) return 0;
    GridNotify notify;
    notify.hdr.hwndFrom = m_hWnd;
    notify.hdr.idFrom = ui::UINT(GetDlgCtrlID());
    notify.hdr.code = ui::UINT(code);
    notify.row = row;
    notify.col = col;
    // Must be sent and not posted, because notify lives on this stack frame and the receiver gets
    // its address.
    return owner->SendMessage(ui::WM_NOTIFY, ui::WPARAM(GetDlgCtrlID()), ui::PackPtr(&notify));
}

bool CQXGridCtrl::CanHideColumn(int, int col) {
    GridColumn* column = ColumnObjectAt(col);
    // A position without a column object may be hidden; of the rest, only the four ids below are
    // refused.
    if (!column) return true;
    switch (column->id) {
        case 10073: case 10075: case 10076: case 11020: return false;
        default: return true;
    }
}

// Starts selecting, sizing or dragging, and records which in m_mouseMode: 6 and 8 mean the pointer
// is over a row or column edge, 7 and 9 that row or column being sized, 10 a press on the focus
// cell, and 13 and 14 a row or column drag. Modes 6 and 8 were set by the last OnMouseMove.
void CQXGridCtrl::OnLButtonDown(ui::UINT flags, ui::Point pt) {
    if (InHelpMode()) return;
    ActivateView(GetOwnerView());
    const GridCellId cell = GetCellFromPt(pt);
    if (cell.row < 0 || cell.col < 0) {
        SetFocus();
        return;
    }
    // BeginSizing, TrackMouse and the end of sizing all work from these two fields, so they are
    // set before any of those can run.
    m_leftClickDownPoint = pt;
    m_leftClickDownCell = cell;
    // With Shift held the range grows from the focus cell; otherwise it starts at the pressed
    // cell.
    m_selectionStartCell = (flags & ui::MK_SHIFT) ? m_focus : cell;
    SetFocus();
    // A press on the focus cell ends in this branch, so it changes no selection and starts no
    // drag.
    if (cell == m_focus) {
        DrawRowRange(nullptr, m_focus.row, m_focus.row, true, flags);
        m_mouseMode = 10;
        CellRange range;
        GetVisibleCellRange(&range);
        // The focus cell counts as an edge unless it lies strictly between the visible limits in
        // both directions. Holding the button there starts the auto-scroll timer.
        const bool edge = !(m_focus.col > range.minCol && m_focus.col < range.maxCol) ||
                          !(m_focus.row > range.minRow && m_focus.row < range.maxRow);
        if (edge && (flags & ui::MK_LBUTTON)) {
            SetCapture();
            m_autoScrollTimer = SetTimer(kAutoScrollTimer, m_autoScrollInterval);
        }
        return;
    }
    // The old focus row is repainted first, while m_focus still names it.
    if (m_focus.row >= m_nFixedRows && m_focus.row < m_nRows)
        DrawRowRange(nullptr, m_focus.row, m_focus.row, false, flags);
    SetFocusCell(-1, -1);
    // The focus stays in the data area: with one fixed row, a press on the heading at row 0,
    // column 3 puts it at row 1, column 3.
    SetFocusCell(std::max(cell.row, m_nFixedRows), std::max(cell.col, m_nFixedCols));
    auto clearSelection = [&] {
        if (m_selected.empty()) return;
        // The flags are removed through the list, so the list can be emptied only after this loop.
        for (const auto& [key, c] : m_selected)
            if (CGridCell* p = GetCell(c.row, c.col)) p->state &= ~(GVIS_SELECTED | GVIS_FOCUSROW);
        InvalidateGrid();
        m_selected.clear();
        m_prevSelected.clear();
    };
    // A right press, passed on by OnRButtonDown, moves the focus and clears the selection, but
    // takes no capture and starts no drag.
    if (flags & ui::MK_RBUTTON) {
        clearSelection();
        DrawRowRange(nullptr, m_focus.row, m_focus.row, true, flags);
        return;
    }
    SetCapture();
    if (m_mouseMode == 8) {
        m_mouseMode = 9;
        BeginSizing(true, cell, pt);
    } else if (m_mouseMode == 6) {
        m_mouseMode = 7;
        BeginSizing(false, cell, pt);
    } else {
        m_prevSelected.clear();
        // With Ctrl the old selection is kept aside, and SetSelectedRange adds it to each new
        // range.
        if (flags & ui::MK_CONTROL)
            m_prevSelected = m_selected;
        else
            clearSelection();
        if (cell.row < m_nFixedRows && !IsHeaderHidden()) {
            if (CanAdjustColumn(cell.row, cell.col) && cell.col >= m_nFixedCols) {
                m_mouseMode = 14;
                // TrackMouse returns false for a press that did not become a drag. Its loop may
                // already have taken the button-up without dispatching it, so one is sent here to
                // let the normal handler finish the click.
                if (!TrackMouse(flags, pt)) {
                    m_lastMousePoint = pt;
                    SendMessage(ui::WM_LBUTTONUP, flags, ui::MAKELPARAM(std::uint16_t(pt.x), std::uint16_t(pt.y)));
                } else {
                    ui::ReleaseCapture();
                }
            } else {
                m_lastMousePoint = pt;
                ui::ReleaseCapture();
            }
            return;
        }
        if (cell.col < m_nFixedCols && !IsHeaderHidden()) {
            m_mouseMode = 13;
            // A finished row drag ends the press here. Otherwise the press goes on as an ordinary
            // selection, with m_mouseMode set again below.
            if (TrackMouse(flags, pt)) {
                ui::ReleaseCapture();
                return;
            }
        }
        m_mouseMode = HasStyle(GRIDSTYLE_LISTMODE) ? 3 : 4;
        DrawRowRange(nullptr, m_leftClickDownCell.row, m_leftClickDownCell.row, true, flags);
    }
    m_lastMousePoint = pt;
    OnMarkerClick(flags, pt);
}

// Sets up sizing for a column or a row. m_leftClickDownCell is left naming the one to size, which
// the end of sizing reads.
void CQXGridCtrl::BeginSizing(bool column, const GridCellId& cell, ui::Point pt) {
    int index = column ? cell.col : cell.row;
    ui::Point origin;
    auto originOf = [&](int i) { return column ? GetCellOrigin(0, i, &origin) : GetCellOrigin(i, 0, &origin); };
    originOf(index);
    const int offset = column ? pt.x - origin.x : pt.y - origin.y;
    // A press just after an edge sizes the item before that edge. With a capture range of 3 and
    // column 4 starting at 200, a press at 202 sizes column 3.
    if (offset <= m_resizeCaptureRange && index > 0) {
        // The origin is fetched again for the earlier item, because the cursor limit below starts
        // from it.
        originOf(--index);
        (column ? m_leftClickDownCell.col : m_leftClickDownCell.row) = index;
    }
    // Shows the first tracking line; OnMouseMove must invert at the same place to remove it.
    InvertTrackingLine(column, column ? pt.x : pt.y);
    ui::Rect clip;
    GetClientRect(&clip);
    (column ? clip.left : clip.top) = column ? origin.x : origin.y;
    // ClipCursor takes screen coordinates. The limit starts at the item's own edge, which keeps
    // the pointer from giving a negative size.
    ClientToScreen(&clip);
    ui::ClipCursor(&clip);
}

// Inverts a bar two pixels thick. A second call at the same position restores the pixels, so
// drawing and erasing are the same call and must come in pairs.
void CQXGridCtrl::InvertTrackingLine(bool vertical, int at) {
    ui::DC* dc = GetGridDC();
    if (!dc) return;
    ui::Rect area;
    GetGridArea(&area);
    if (vertical)
        dc->InvertRect(ui::Rect(at, area.top, at + 2, area.bottom));
    else
        dc->InvertRect(ui::Rect(area.left, at, area.right, at + 2));
    ReleaseGridDC(dc);
}

void CQXGridCtrl::OnMouseMove(ui::UINT flags, ui::Point pt) {
    if (InHelpMode()) {
        ui::SetCursor(ui::LoadCursor(nullptr, ui::IDC_HELP));
        return;
    }
    ui::Rect area;
    GetGridArea(&area);
    // In modes 13 and 14 the loop in TrackCaptured follows the mouse, so the move is ignored here.
    if (!area.PtInRect(pt) || m_mouseMode == 13 || m_mouseMode == 14) return;
    // With no button down, the move only decides whether a press would start sizing, and leaves
    // that in m_mouseMode for OnLButtonDown.
    if (!(flags & ui::MK_LBUTTON)) {
        const int old = m_mouseMode;
        int mode = 0;
        if (pt.y < GetFixedRowHeight() && HasStyle(GRIDSTYLE_COLRESIZE) && !IsHeaderHidden()) {
            const GridCellId cell = GetCellFromPt(pt);
            ui::Point origin;
            if (!CanAdjustColumn(cell.row, cell.col) || !GetCellOrigin(cell.row, cell.col, &origin)) {
                m_lastMousePoint = pt;
                return;
            }
            // Either edge counts, except the left edge of column 0, which has no column before it.
            // With a range of 3 and a column from 100 to 180, both 102 and 178 give mode 8.
            const int x0 = origin.x, x1 = origin.x + GetColumnWidth(cell.col);
            if (cell.row < m_nFixedRows &&
                ((pt.x - x0 <= m_resizeCaptureRange && cell.col != 0) ||
                 x1 - pt.x <= m_resizeCaptureRange))
                mode = 8;
        } else if (pt.x < GetFixedColumnWidth() && HasStyle(GRIDSTYLE_ROWRESIZE) && !IsHeaderHidden()) {
            const GridCellId cell = GetCellFromPt(pt);
            ui::Point origin;
            if (!GetCellOrigin(cell.row, cell.col, &origin)) {
                m_lastMousePoint = pt;
                return;
            }
            const int y0 = origin.y, y1 = origin.y + GetRowHeight(cell.row);
            if ((pt.y - y0 <= m_resizeCaptureRange && cell.row != 0) || y1 - pt.y <= m_resizeCaptureRange)
                mode = 6;
        }
        m_mouseMode = mode;
        // The cursor is set only when the mode changes, not on every move.
        if (mode != old) {
            const int shape = mode == 8 ? ui::IDC_SIZEWE : mode == 6 ? ui::IDC_SIZENS : ui::IDC_ARROW;
            ui::SetCursor(ui::LoadCursor(nullptr, shape));
        }
        m_lastMousePoint = pt;
        return;
    }
    if (!IsValidCellId(m_leftClickDownCell)) return;
    if (m_mouseMode == 7) {
        // The first call erases the line at the last position and the second draws it at the new
        // one, so m_lastMousePoint must be updated after both.
        InvertTrackingLine(false, m_lastMousePoint.y);
        InvertTrackingLine(false, pt.y);
        m_lastMousePoint = pt;
    } else if (m_mouseMode == 9) {
        InvertTrackingLine(true, m_lastMousePoint.x);
        InvertTrackingLine(true, pt.x);
        m_lastMousePoint = pt;
    }
}

void CQXGridCtrl::OnLButtonDblClk(ui::UINT, ui::Point pt) {
    if (m_mouseMode == 8) {
        GridCellId cell = GetCellFromPt(pt);
        ui::Point origin;
        if (IsValidCellId(cell) && GetCellOrigin(0, cell.col, &origin)) {
            // Follows the rule of BeginSizing: a double click just right of an edge fits the
            // column to its left.
            if (pt.x - origin.x <= m_resizeCaptureRange && cell.col > 0) cell.col -= 1;
            AutoSizeColumn(cell.col, true);
            InvalidateGrid();
        }
    } else if (m_mouseMode == 6) {
        GridCellId cell = GetCellFromPt(pt);
        ui::Point origin;
        if (IsValidCellId(cell) && GetCellOrigin(cell.row, 0, &origin)) {
            if (pt.y - origin.y <= m_resizeCaptureRange && cell.row > 0) cell.row -= 1;
            AutoSizeRow(cell.row, true);
            InvalidateGrid();
        }
    } else if (m_mouseMode == 0) {
        const GridCellId& d = m_leftClickDownCell;
        // The preceding press decides this: if it was on a data cell, the focus cell is edited,
        // and in list mode a fixed cell beside the data can be edited instead.
        if (IsValidCellId(d) && d.row >= m_nFixedRows && d.col >= m_nFixedCols) {
            OnEditCell(m_focus.row, m_focus.col, ui::VK_LBUTTON);
        } else if (HasStyle(GRIDSTYLE_LISTMODE)) {
            const GridCellId cell = GetCellFromPt(pt);
            if (IsValidCellId(cell) && cell.row >= m_nFixedRows && cell.col < m_nFixedCols)
                OnEditCell(cell.row, cell.col, ui::VK_LBUTTON);
        }
    }
}

void CQXGridCtrl::OnRButtonDown(ui::UINT flags, ui::Point pt) {
    if (InHelpMode()) return;
    const GridCellId cell = GetCellFromPt(pt);
    // Right presses on headings and outside the cells get the default handling, so they leave
    // focus and selection alone.
    if (!IsValidCellId(cell) || (cell.row < m_nFixedRows && (flags & ui::MK_RBUTTON))) {
        Default();
        return;
    }
    OnLButtonDown(flags, pt);
}

void CQXGridCtrl::OnRButtonUp(ui::UINT, ui::Point) {
    if (InHelpMode()) {
        // In help mode a right click is used to leave it: the main window is told by command, and
        // without a main window the flag is cleared directly.
        if (ui::HWND main = ui::GetMainWindow())
            ui::SendMessage(main, ui::WM_COMMAND, kCmdQuickHelp, 0);
        else
            GetPublicData()->chartOptions &= ~kHelpModeBit;
        return;
    }
    Default();
}

ui::LRESULT CQXGridCtrl::OnEndInPlaceEdit(const ui::NMHDR* hdr) {
    if (!IsWindow() || !hdr) return 0;
    // This cast relies on the notification header being at the start of InPlaceEditResult.
    const auto* result = reinterpret_cast<const InPlaceEditResult*>(hdr);
    const int key = int(result->lParam);
    // Compared before OnEndEditCell runs, while the cell can still give its old text. Escape does
    // not count as a change.
    const bool changed = key != ui::VK_ESCAPE && result->text != GetItemText(result->row, result->column);
    if (changed) AddStyle(GRIDSTYLE_MODIFIED, false);
    OnEndEditCell(result->row, result->column, result->text);
    RedrawCellIfVisible(GridCellId(result->row, result->column));
    SendNotifyToParent(result->row, result->column, kNotifyEndEdit);
    // The codes from Page Up to the Down arrow are consecutive and include End and Home. Such a
    // key moves the focus and opens the editor on the new cell, so values can be entered one after
    // another.
    if (key >= ui::VK_PRIOR && key <= ui::VK_DOWN) {
        OnKeyDown(ui::UINT(key), 1, 0);
        OnEditCell(m_focus.row, m_focus.col, ui::UINT(key));
    }
    return 0;
}
