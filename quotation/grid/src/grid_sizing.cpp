// Column widths from the column definitions, the ends of row and column sizing, and the drag loop
// that moves a column or a row (or hands a row's instrument to the linked page view) with a small
// window showing the dragged cell.
#include <algorithm>

#include "base/app_profile.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "grid/drag_window.h"
#include "grid/grid_ctrl.h"
#include "ui/input.h"
#include "ui/resources.h"
#include "ui/keys.h"
#include "ui/loop.h"
#include "ui/message_queue.h"
#include "ui/system.h"

namespace {
constexpr const char* kProfileSection = "system";
constexpr int kHeaderHeightExtra = 4;
// The lower limit for a dragged height, for heading rows and data rows alike.
constexpr int kMinRowHeight = 20;

// The grid's context, or a measuring one while the grid has no window.
class MeasureDC {
  public:
    explicit MeasureDC(CQXGridCtrl* grid) : grid_(grid), dc_(grid->GetGridDC()) {
        if (!dc_) {
            // own_ is declared after dc_ but is already constructed when this body runs, so it can
            // be used here.
            own_.CreateCompatibleDC(nullptr);
            dc_ = &own_;
        }
    }
    ~MeasureDC() {
        // Only a context borrowed from the grid is given back; own_ cleans up after itself.
        if (dc_ != &own_) grid_->ReleaseGridDC(dc_);
    }
    ui::DC* get() const { return dc_; }

  private:
    CQXGridCtrl* grid_;
    ui::DC* dc_;
    ui::DC own_;
};

int DigitWidth(ui::DC* dc, ui::HFONT font) {
    ui::HGDIOBJ old = dc->SelectObject(font);
    ui::TEXTMETRIC tm;
    CQXGridCtrl::GetDigitTextMetrics(dc, &tm);
    dc->SelectObject(old);
    // At least 1, because SetColumnCharWidth divides by this value.
    return std::max(1, int(tm.tmAveCharWidth));
}
}  // namespace

int CQXGridCtrl::GetColumnWidthForId(int columnId) {
    MeasureDC measure(this);
    ui::DC* dc = measure.get();
    const int w1 = DigitWidth(dc, GetFontOfKind(1));
    const int w2 = DigitWidth(dc, GetFontOfKind(2));
    GridColumn column{uint16_t(columnId)};
    // Elsewhere kind 1 measures fixed columns and kind 2 the others. Only an id is known here, so
    // the wider font is used: 8 characters at 7 and 9 pixels give 72.
    return column.GetWidthChars() * std::max(w1, w2);
}

// Sets each width from its column definition and then the heading heights. The order matters,
// because the titles wrap to the new widths.
void CQXGridCtrl::ResetColumnWidths() {
    MeasureDC measure(this);
    ui::DC* dc = measure.get();
    const int w1 = DigitWidth(dc, GetFontOfKind(1));
    const int w2 = DigitWidth(dc, GetFontOfKind(2));
    for (int c = 0; c < m_nCols; ++c) {
        GridColumn* column = ColumnObjectAt(c);
        // A position without a column object gets room for seven digits in the fixed columns'
        // font.
        m_colWidths[c] = column ? column->GetWidthChars() * (c < m_nFixedCols ? w1 : w2) : 7 * w1;
    }
    if (m_nFixedRows > 0 && m_rowHeights[0] != m_nHeaderHeight)
        for (int r = 0; r < m_nFixedRows; ++r) m_rowHeights[r] = m_nHeaderHeight;
    if (m_nFixedRows > 0)
        if (const int h = CalcHeaderRowHeight(0, 0, dc)) m_rowHeights[0] = h;
}

void CQXGridCtrl::ResetColumnWidthById(int columnId) {
    int index = -1;
    GridColumn* column = FindColumnObject(columnId, &index);
    // An id that is not found leaves the index at -1 unless the lookup changes it, and the method
    // then does nothing.
    if (index < 0 || index >= m_nCols) return;
    MeasureDC measure(this);
    ui::DC* dc = measure.get();
    const int w = DigitWidth(dc, GetFontOfKind(index < m_nFixedCols ? 1 : 2));
    m_colWidths[index] = column ? column->GetWidthChars() * w : 7 * DigitWidth(dc, GetFontOfKind(1));
}

// Resets one column by position. Heading heights are left as they are, unlike in
// ResetColumnWidths.
void CQXGridCtrl::ResetColumnWidth(int col) {
    if (col < 0 || col >= m_nCols) return;
    MeasureDC measure(this);
    ui::DC* dc = measure.get();
    GridColumn* column = ColumnObjectAt(col);
    if (column)
        m_colWidths[col] =
            column->GetWidthChars() * DigitWidth(dc, GetFontOfKind(col < m_nFixedCols ? 1 : 2)) + 1;
    else
        m_colWidths[col] = 7 * DigitWidth(dc, GetFontOfKind(1));
}

// Stores a pixel width in the column definition as characters, so a later reset comes back close
// to it. m_colWidths is not changed here.
void CQXGridCtrl::SetColumnCharWidth(int col, int pixels) {
    GridColumn* column = ColumnObjectAt(col);
    if (!column) return;
    MeasureDC measure(this);
    ui::DC* dc = measure.get();
    if (m_nFixedRows > 0)
        if (const int h = CalcHeaderRowHeight(0, 0, dc)) m_rowHeights[0] = h;
    const int w = DigitWidth(dc, GetFontOfKind(col < m_nFixedCols ? 1 : 2));
    // Rounds up so that the stored width is not narrower than the one asked for: 50 pixels at 7
    // per character become 56 / 7 = 8 characters.
    column->SetWidthChars((pixels + w - 1) / w);
}

// Returns the height needed by the tallest title when each is wrapped to its column, or 0 if there
// is nothing to measure. The column argument plays no part.
int CQXGridCtrl::CalcHeaderRowHeight(int row, int, ui::DC* dc) {
    if (row < 0 || row >= m_nRows || !dc) return 0;
    ui::HGDIOBJ old = dc->SelectObject(GetFontOfKind(0));
    int tallest = 0;
    for (int c = 0; c < m_nCols; ++c) {
        GridColumn* column = ColumnObjectAt(c);
        if (!column) continue;
        const std::string title = GetItemText(row, c);
        ui::Rect rc(0, 0, std::max(1, m_colWidths[c]), 0);
        // With DT_CALCRECT the text is measured and not drawn. The rectangle's width sets the
        // wrapping, so a narrow column gives a taller result.
        dc->DrawText(title, &rc, ui::DT_CALCRECT | ui::DT_WORDBREAK);
        tallest = std::max(tallest, rc.Height());
    }
    dc->SelectObject(old);
    // Two lines of 16 pixels give 32 and, with the margin, 36.
    return tallest ? tallest + 4 : 0;
}

// Both kinds of sizing finish here. The notice is posted, so the owner handles it after the
// current mouse message has been dealt with.
void CQXGridCtrl::EndSizingNotice() {
    m_mouseMode = 0;
    ui::SetCursor(ui::LoadCursor(nullptr, ui::IDC_ARROW));
    ui::Window* owner = GetOwner();
    if (owner && owner->IsWindow())
        owner->PostMessage(ui::WM_COMMAND, ui::WPARAM(GetDlgCtrlID()), ui::LPARAM(m_hWnd));
}

void CQXGridCtrl::EndColumnSizing(ui::Point pt) {
    ui::Rect area;
    GetGridArea(&area);
    // Removes the last tracking line, which is at m_lastMousePoint and not necessarily at pt.
    InvertTrackingLine(true, m_lastMousePoint.x);
    // A release at the press point changes nothing, so a plain click on an edge does not shift the
    // width by a few pixels.
    if (pt != m_leftClickDownPoint) {
        ui::Point origin;
        if (GetCellOrigin(0, m_leftClickDownCell.col, &origin)) {
            // Measured from the left edge of the column that BeginSizing chose: an edge at 200
            // released at 260 gives 60. A negative width is ignored, but 0 is accepted.
            const int width = pt.x - origin.x;
            if (width >= 0) SetColumnWidth(m_leftClickDownCell.col, width);
        }
        ResetScrollBars();
        InvalidateGrid();
    }
    EndSizingNotice();
}

void CQXGridCtrl::EndRowSizing(ui::Point pt) {
    InvertTrackingLine(false, m_lastMousePoint.y);
    if (pt != m_leftClickDownPoint) {
        ui::Point origin;
        if (GetCellOrigin(m_leftClickDownCell.row, 0, &origin)) {
            // A row dragged down to 12 pixels ends up at 20.
            const int height = std::max(kMinRowHeight, pt.y - origin.y);
            base::AppProfile* profile = GetApplicationProfile();
            if (m_leftClickDownCell.row < m_nFixedRows) {
                SetRowHeight(m_leftClickDownCell.row, height);
                // Read back with the extra added, so the stored value leaves it out.
                if (profile)
                    profile->WriteProfileInt(kProfileSection, "表格头高度", height - kHeaderHeightExtra);
            } else {
                // Data rows share one height, so dragging any of them resizes them all; a heading
                // row is resized alone.
                for (int r = m_nFixedRows; r < m_nRows; ++r) m_rowHeights[r] = height;
                if (profile) profile->WriteProfileInt(kProfileSection, "表格行高度", height);
            }
        }
        ResetScrollBars();
        InvalidateGrid();
    }
    EndSizingNotice();
}

// Puts column from in front of column to, both in the data area. A target of from + 1 is where the
// column already stands, so it is refused with 0.
int CQXGridCtrl::MoveColumn(int from, int to) {
    if (from < m_nFixedCols || to < m_nFixedCols || from > m_nCols - 1 || to > m_nCols - 1 ||
        from == to || to == from + 1)
        return 0;
    if (CopyColumn(from, to, false) < 0) return 1;
    // The sort mark has to follow its column. Moving 2 to 5 turns a mark on 2 into 4 and marks on
    // 3 and 4 into 2 and 3; moving 5 to 2 turns 5 into 2 and raises 2 to 4 by one.
    if (m_sortColumn != -1) {
        if (m_sortColumn == from)
            m_sortColumn = int16_t(from < to ? to - 1 : to);
        else if (from < to && m_sortColumn > from && m_sortColumn < to)
            m_sortColumn -= 1;
        else if (to < from && m_sortColumn >= to && m_sortColumn < from)
            m_sortColumn += 1;
    }
    // The copy is already in place. If it went in to the left, the original has moved up by one:
    // from 5 to 2, the column to delete is now 6.
    DeleteColumn(from > to ? from + 1 : from, false);
    ResetScrollBars();
    InvalidateGrid();
    OnColumnMoved();
    return 1;
}

// Draws the drop mark and removes the previous one, which the caller keeps in marker between
// calls. For a column drag it returns the column to insert before, or -1. For a row drag it gives
// -1 and TrackMouse finds the row from the cursor.
int CQXGridCtrl::DrawDropMarker(ui::Rect* marker, const ui::Rect& dragRect) {
    if (m_mouseMode == 14) {
        ui::Rect drag = dragRect;
        ScreenToClient(&drag);
        CellRange range;
        GetVisibleCellRange(&range);
        ui::Rect area;
        GetGridArea(&area);
        for (int i = range.minCol; i < range.maxCol; ++i) {
            ui::Rect cell;
            if (!GetCellRect(0, i, &cell)) continue;
            const int half = (cell.right - cell.left + 1) / 2;
            // A column is the target when the drag window's left edge is within half a width of
            // its own left edge. For a column from 200 to 279, half is 40, so positions between
            // 160 and 240 match.
            const bool inZone = drag.left > cell.left - half && drag.left < cell.left + half;
            // Auto-scroll starts only when the last visible column is reached without a match, and
            // any other column passed on the way stops it.
            if (inZone || i != range.maxCol - 1) {
                if (m_autoScrollTimer) KillTimer(m_autoScrollTimer);
                m_autoScrollTimer = 0;
            } else if (!m_autoScrollTimer) {
                m_autoScrollTimer = SetTimer(kAutoScrollTimer, m_autoScrollInterval);
            }
            if (i == m_leftClickDownCell.col || !inZone) continue;
            // The mark is stored as a rectangle of zero width; that is why it is widened by 2 on
            // each side before it is invalidated.
            const ui::Rect line(cell.left - 1, area.top, cell.left - 1, area.bottom);
            if (!marker->IsRectEmpty() || marker->left != marker->right || *marker != line) {
                if (*marker != line && (marker->top != marker->bottom)) {
                    ui::Rect old = *marker;
                    if (old.left == old.right) old.InflateRect(2, 0);
                    InvalidateGridRect(old, false);
                    *marker = ui::Rect();
                }
            }
            if (ui::DC* dc = GetGridDC()) {
                // The inverted background colour stands out on light and dark schemes alike. The
                // mask clears the top byte, which a plain colour value must have as zero.
                ui::Pen pen(ui::PS_SOLID, 3, (~GetPublicData()->GetColor(kColorBackground)) & 0xFFFFFF);
                ui::HGDIOBJ old = dc->SelectObject(pen);
                dc->MoveTo(cell.left - 1, area.top);
                dc->LineTo(cell.left - 1, area.bottom + ui::GetSystemMetrics(ui::SM_CYHSCROLL));
                dc->SelectObject(old);
                ReleaseGridDC(dc);
            }
            *marker = line;
            return i;
        }
        return -1;
    }
    ui::Point pt;
    ui::GetCursorPos(&pt);
    ScreenToClient(&pt);
    const GridCellId cell = GetCellFromPt(pt);
    // The row being dragged is not marked as its own target.
    if (IsValidCellId(cell) && cell.row != m_leftClickDownCell.row) {
        ui::Rect target;
        if (GetCellRect(cell.row, 0, &target)) {
            // The cell rectangle includes its last pixel, so one is added to make the frame
            // enclose the whole cell.
            target.right += 1;
            target.bottom += 1;
            if (!marker->IsRectEmpty() && *marker != target) {
                InvalidateGridRect(*marker, false);
                *marker = ui::Rect();
            }
            if (ui::DC* dc = GetGridDC()) {
                const ui::COLORREF inv = (~GetPublicData()->GetColor(kColorBackground)) & 0xFFFFFF;
                dc->Draw3dRect(target, inv, inv);
                ReleaseGridDC(dc);
            }
            *marker = target;
        }
    }
    return -1;
}

// A message loop of its own that runs for as long as this window holds the mouse capture. Losing
// the capture for any reason ends it, so a drag cannot hang.
void CQXGridCtrl::TrackCaptured(const std::function<void(ui::Point)>& onMove) {
    ui::MSG msg;
    while (ui::Window::GetCapture() == this) {
        if (!ui::GetMessage(&msg, 0, 0, 0)) break;
        if (msg.message == ui::WM_KEYDOWN) {
            if (msg.wParam == ui::WPARAM(ui::VK_ESCAPE)) break;
            // Keys other than Escape are swallowed, so they cannot move the focus in the middle of
            // a drag.
            continue;
        }
        if (msg.message == ui::WM_MOUSEMOVE && msg.hwnd == m_hWnd) {
            // Moves go to the callback instead of being dispatched, so OnMouseMove does not see
            // them.
            onMove(ui::Point(ui::GET_X_LPARAM(msg.lParam), ui::GET_Y_LPARAM(msg.lParam)));
            continue;
        }
        // The ending message is not dispatched; a caller that needs a button-up has to send its
        // own, as OnLButtonDown does.
        if (msg.message == ui::WM_LBUTTONUP || msg.message == ui::WM_RBUTTONDOWN) break;
        ui::TranslateMessage(&msg);
        // Everything else is handled as usual, which keeps painting and the auto-scroll timer
        // working.
        ui::DispatchMessage(&msg);
    }
}

// Carries out a whole drag and returns only when it is over. True means the press was used up;
// false tells OnLButtonDown to treat it as a click.
bool CQXGridCtrl::TrackMouse(ui::UINT, ui::Point pt) {
    ui::Rect cellRect;
    if (!GetCellRect(m_leftClickDownCell.row, m_leftClickDownCell.col, &cellRect)) return false;
    cellRect.right += 1;
    cellRect.bottom += 1;
    ClientToScreen(&cellRect);
    const bool rowDrag = m_mouseMode == 13;
    ui::Rect clip = cellRect;
    if (rowDrag) {
        // Row order can be changed only on a data row, with the sort not stale and, in a paged
        // grid, on the first page.
        if (IsSortStale() || m_leftClickDownCell.row < m_nFixedRows || (m_paged && m_currentPage != 0))
            return false;
        GetGridArea(&clip);
        ClientToScreen(&clip);
        GridColumn* column = ColumnObjectAt(m_leftClickDownCell.col);
        if (column && column->id != 10047) return false;
        if (!GetFocusRecord()) return false;
    }
    auto* drag = new CTAVDragWnd();
    if (!drag->Create(cellRect, clip, this, m_leftClickDownCell.row, m_leftClickDownCell.col, rowDrag, 0)) {
        delete drag;
        return false;
    }
    // The window stays hidden until the pointer moves, so a simple click shows no flicker.
    drag->SetWindowPos(nullptr, 0, 0, 0, 0,
                       ui::SWP_HIDEWINDOW | ui::SWP_NOACTIVATE | ui::SWP_NOZORDER | ui::SWP_NOMOVE |
                           ui::SWP_NOSIZE);
    // TrackCaptured stops at once without the capture, so it has to be taken first.
    SetCapture();
    ui::Point movement;
    ui::Rect marker;
    int target = -1;
    bool visible = false;
    const int w = cellRect.Width(), h = cellRect.Height();
    TrackCaptured([&](ui::Point p) {
        movement = ui::Point(p.x - pt.x, p.y - pt.y);
        ui::Point screen;
        ui::GetCursorPos(&screen);
        if (!visible && (movement.x > 0 || movement.y > 0 || movement.x < 0 || movement.y < 0)) {
            drag->SetWindowPos(nullptr, 0, 0, 0, 0,
                               ui::SWP_SHOWWINDOW | ui::SWP_NOACTIVATE | ui::SWP_NOZORDER |
                                   ui::SWP_NOMOVE | ui::SWP_NOSIZE);
            visible = true;
        }
        // Centres the window on the pointer: a width of 80 at screen x 500 runs from 460 to 540.
        const ui::Rect at(screen.x - w / 2, screen.y - h / 2, screen.x - w / 2 + w, screen.y - h / 2 + h);
        drag->MoveWindow(at, true);
        target = DrawDropMarker(&marker, at);
    });
    ui::ReleaseCapture();
    // PostNcDestroy deletes the object, so drag must not be used after this line.
    drag->DestroyWindow();
    if (!marker.IsRectEmpty() || marker.left == marker.right) {
        ui::Rect old = marker;
        if (old.left == old.right) old.InflateRect(2, 0);
        if (!old.IsRectEmpty()) InvalidateGridRect(old, false);
    }
    // Reset only after the loop, because DrawDropMarker uses the mode to tell a column drag from a
    // row drag.
    m_mouseMode = 0;
    // A pointer that ends where it was pressed counts as a click, even if it moved in between.
    if (movement.x == 0 && movement.y == 0) return false;
    if (!rowDrag) {
        if (target < 0) return false;
        if (target != m_leftClickDownCell.col) MoveColumn(m_leftClickDownCell.col, target);
        return true;
    }
    ui::Point cursor;
    ui::GetCursorPos(&cursor);
    ui::Point client = cursor;
    ScreenToClient(&client);
    ui::Rect area;
    GetGridArea(&area);
    // Inside the grid the record moves to the row under the cursor, and a drop on a heading moves
    // nothing. Anywhere outside, the instrument goes to the linked view if there is one.
    if (area.PtInRect(client)) {
        const GridCellId cell = GetCellFromPt(client);
        if (IsValidCellId(cell) && cell.row >= m_nFixedRows) MoveRowRecord(m_leftClickDownCell.row, cell.row);
    } else if (ui::Window* view = FindLinkedView(); view && view->IsWindow()) {
        GridDropRecord record;
        record.grid = this;
        record.record = GetFocusRecord();
        // Sent and not posted, since the record is on this stack frame and must last until the
        // view has read it.
        view->SendMessage(kMsgDropInstrument, ui::WPARAM(m_hWnd), ui::PackPtr(&record));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// CTAVDragWnd

CTAVDragWnd::CTAVDragWnd() {
    // The class is registered once, by the first drag window. CS_SAVEBITS lets the system restore
    // what the window covered, so less has to be repainted as it moves.
    if (!ui::FindClass("TAVDragWnd")) {
        ui::WindowClass wc;
        wc.name = "TAVDragWnd";
        wc.style = ui::CS_SAVEBITS;
        wc.brushIndex = ui::COLOR_3DFACE + 1;
        wc.cursor = ui::LoadCursor(nullptr, ui::IDC_ARROW);
        ui::RegisterClass(wc);
    }
}

bool CTAVDragWnd::Create(const ui::Rect& cell, const ui::Rect& clip, CQXGridCtrl* grid, int row,
                         int col, bool rowDrag, int spare) {
    m_grid = grid;
    m_row = row;
    m_col = col;
    m_rowDrag = rowDrag;
    m_spare = spare;
    // For a column drag the pointer is kept within the grid's width and the heading cell's height,
    // so it can only slide sideways. PostNcDestroy lifts the limit.
    if (!rowDrag && grid) {
        ui::Rect confine;
        grid->GetWindowRect(&confine);
        confine.top = clip.top;
        confine.bottom = clip.bottom;
        ui::ClipCursor(&confine);
    }
    // The disabled style keeps the window from taking mouse input although it lies under the
    // pointer.
    return CreateEx(ui::WS_EX_TOPMOST | ui::WS_EX_TOOLWINDOW, "TAVDragWnd", "",
                    ui::WS_POPUP | ui::WS_DISABLED, cell.left, cell.top, cell.Width(), cell.Height(),
                    0, 0);
}

void CTAVDragWnd::Draw(ui::DC* dc) {
    if (!m_grid) return;
    ui::Rect rc;
    GetClientRect(&rc);
    // The grid paints its own cell here, so the dragged image matches it; the grid must therefore
    // outlive this window.
    m_grid->DrawFixedCell(dc, m_row, m_col, ui::Rect(rc.left, rc.top, rc.right - 1, rc.bottom - 1),
                          false, kPaintDragImage);
}

ui::LRESULT CTAVDragWnd::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_PAINT: {
            ui::PaintDC paint(m_hWnd);
            // Drawn in memory first, so the moving window does not flicker.
            ui::CMemDC mem(&paint);
            Draw(&mem);
            return 0;
        }
        // Reports the background as erased, because WM_PAINT covers it.
        case ui::WM_ERASEBKGND: return 1;
        default: return ui::Window::WindowProc(message, wParam, lParam);
    }
}

void CTAVDragWnd::PostNcDestroy() {
    ui::ClipCursor(nullptr);
    // The window owns itself and must come from new; no member may be touched after this.
    delete this;
}
