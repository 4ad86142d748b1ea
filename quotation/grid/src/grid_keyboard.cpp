// The keys of the grid: focus moves by rows, columns, pages and bands, the view following the
// focus, the column-set switch on Tab, Escape's clearing of a sort, and typing into a cell.
#include <algorithm>

#include "base/text.h"
#include "common/code_info.h"
#include "common/stock_user_info.h"
#include "grid/grid_ctrl.h"
#include "ui/input.h"
#include "ui/keys.h"

namespace {
// These marks travel from OnKeyDown to FinishKeyMove, where they pick the direction arguments of
// EnsureVisible. A nonzero mark also makes FinishKeyMove scroll when the focus cell has not
// changed.
constexpr int kMarkRight = 0x2;
constexpr int kMarkLeft = 0x4;
// The high bit of the key state is set while the key is down, which makes the signed value
// negative.
bool KeyHeld(int vk) { return ui::GetKeyState(vk) < 0; }
}  // namespace

// A typed character opens the editor on the focus cell unless Ctrl is held, a mouse mode is
// active, or the character is a Tab that the grid style claims for itself. Default() runs in every
// case.
void CQXGridCtrl::OnChar(ui::UINT ch, ui::UINT, ui::UINT) {
    if (!KeyHeld(ui::VK_CONTROL) && m_mouseMode == 0 &&
        (ch != ui::UINT(ui::VK_TAB) || !HasStyle(GRIDSTYLE_WANTTAB)))
        OnEditCell(m_focus.row, m_focus.col, ch);
    Default();
}

// Works out a target cell in next and hands it to FinishKeyMove. Cases that return instead of
// breaking have moved the focus elsewhere or want no move. OnVScrollPaged also calls this for its
// line steps, and the page keys call it again to wrap around.
void CQXGridCtrl::OnKeyDown(ui::UINT key, ui::UINT repeat, ui::UINT flags) {
    if (!IsValidCellId(m_focus))
        m_focus = GridCellId(GetTopLeftNonFixedCell().row - 1, m_nFixedCols);
    if (KeyHeld(ui::VK_CONTROL)) {
        switch (key) {
            case 'A': OnEditSelectAll(); break;
            case 'C': OnEditCopy(); break;
            case 'V': OnEditPaste(); break;
            case 'X': OnEditCut(); break;
            default: break;
        }
    }
    // Copied after the Ctrl commands, so a focus they moved is the starting point. A case that
    // leaves next and mark alone ends in FinishKeyMove's early return.
    GridCellId next = m_focus;
    int mark = 0;
    const int lastRow = m_nRows - 1;
    switch (int(key)) {
        case ui::VK_TAB: {
            if (!AcceptsTabSwitch()) return;
            StockUserInfo* record = GetFocusRecord();
            // The titles toggle for a stock or when the focus has no record; for other categories
            // the title stays. The focus column goes back to the first scrolling column either
            // way.
            if (!record || GetMarketCategory(record->codeInfo.marketType) == kCategoryStock) {
                std::string title = GetTabTitle();
                SetTabTitle(base::EqualsNoCase(title, "股票") ? "财务" : "股票");
            }
            m_focus.col = m_nFixedCols;
            return;
        }
        case ui::VK_ESCAPE:
            // The frame gets the back command only when ClearSort returns false, so one press does
            // not both clear a sort and leave the page.
            if (ClearSort()) break;
            if (ui::Window* frame = GetPageFrame()) frame->SendMessage(ui::WM_COMMAND, kCmdBack, 0);
            return;
        case ui::VK_PRIOR: {
            if (m_paged) {
                OnPageKey(key);
                return;
            }
            if (m_focus.row == 0) return;
            const int before = GetTopLeftNonFixedCell().row;
            SendMessage(ui::WM_VSCROLL, ui::SB_PAGEUP, 0);
            // The focus moves by as many rows as the view really scrolled: if the top row goes
            // from 21 to 1, d is -20 and a focus on row 25 lands on row 5. A d of 0 means the view
            // could not scroll, and the key wraps to End.
            const int d = GetTopLeftNonFixedCell().row - before;
            bool wrap = false;
            if (d != 0)
                next.row = std::max(m_focus.row + d, m_nFixedRows);
            else {
                next.row = m_nFixedRows;
                wrap = true;
            }
            // The old row is deselected here because FinishKeyMove skips its row redraws for the
            // two page keys.
            if (next.row != m_focus.row) DrawRowRange(nullptr, m_focus.row, m_focus.row, false, 0);
            if (wrap) {
                OnKeyDown(ui::VK_END, repeat, flags);
                return;
            }
            break;
        }
        case ui::VK_NEXT: {
            if (m_paged) {
                OnPageKey(key);
                return;
            }
            if (m_focus.row == lastRow) {
                OnKeyDown(ui::VK_HOME, repeat, flags);
                return;
            }
            const int before = GetTopLeftNonFixedCell().row;
            SendMessage(ui::WM_VSCROLL, ui::SB_PAGEDOWN, 0);
            const int d = GetTopLeftNonFixedCell().row - before;
            bool wrap = false;
            if (d != 0)
                next.row = std::min(m_focus.row + d, lastRow);
            else {
                next.row = lastRow;
                wrap = true;
            }
            if (next.row != m_focus.row) DrawRowRange(nullptr, m_focus.row, m_focus.row, false, 0);
            if (wrap) {
                OnKeyDown(ui::VK_HOME, repeat, flags);
                return;
            }
            break;
        }
        case ui::VK_END:
            if (m_paged) {
                OnPageKey(key);
                return;
            }
            SendMessage(ui::WM_VSCROLL, ui::SB_BOTTOM, 0);
            next.row = lastRow;
            break;
        case ui::VK_HOME:
            if (m_paged) {
                OnPageKey(key);
                return;
            }
            SendMessage(ui::WM_VSCROLL, ui::SB_TOP, 0);
            next.row = m_nFixedRows;
            break;
        case ui::VK_LEFT: {
            // Folds a row of a later band onto the same line of the first band: with 20 rows per
            // band, row 45 becomes 44 % 20 + 1 = 5.
            if (m_rowsPerBand > 0 && next.row > m_rowsPerBand)
                next.row = (next.row - 1) % m_rowsPerBand + 1;
            CellRange range;
            GetVisibleCellRange(&range);
            // Left starts from the first visible column, not from the focus column, so it brings
            // in the column just left of the view.
            next.col = range.minCol;
            if (next.col != m_nCols - 1 && next.col > m_nFixedCols)
                next.col -= 1;
            else if (next.col == m_nCols - 1)
                mark |= kMarkLeft;
            break;
        }
        case ui::VK_UP:
            if (next.row == m_nFixedRows) {
                if (m_paged) ShiftPages(true, next.row);
                return;
            }
            if (next.row > m_nFixedRows) next.row -= 1;
            break;
        case ui::VK_RIGHT: {
            CellRange range;
            GetVisibleCellRange(&range);
            // With columns up to 7 visible out of 12, a focus on column 6 moves to 7, while a
            // focus on column 3 jumps to 8, the first one beyond the view.
            next.col = range.maxCol == m_focus.col + 1 ? m_focus.col : range.maxCol;
            next.col = std::min(next.col, m_nCols - 1);
            if (next.col < m_nCols - 1) next.col += 1;
            if (range.maxCol > range.minCol && next.col == m_nCols - 1) mark |= kMarkRight;
            break;
        }
        case ui::VK_DOWN:
            // This is the bottom row of a full page, such as 40 for two bands of 20. In paged
            // layout the pages slide by one row instead of the focus moving.
            if (next.row == m_bandCount * m_rowsPerBand) {
                if (m_paged) ShiftPages(false, next.row);
                return;
            }
            if (next.row < lastRow) next.row += 1;
            break;
        case ui::VK_DELETE:
            if (IsCellEditable(m_focus.row, m_focus.col)) {
                SetItemText(m_focus.row, m_focus.col, "", 0x4);
                RedrawCell(m_focus.row, m_focus.col);
                AddStyle(GRIDSTYLE_MODIFIED, false);
            }
            break;
        case ui::VK_F1:
        case ui::VK_F1 + 1:
        case ui::VK_F10:
            // The page views answer these keys for the row's instrument.
            if (StockUserInfo* record = GetFocusRecord()) OnFunctionKey(key, record);
            return;
        default:
            Default();
            break;
    }
    FinishKeyMove(key, next, mark);
}

void CQXGridCtrl::FinishKeyMove(ui::UINT key, const GridCellId& nextIn, int mark) {
    GridCellId next = nextIn;
    if (next == m_focus && mark == 0) return;
    if (m_mouseMode == 0) {
        m_prevSelected.clear();
        // With Shift held the start cell stays where it was, so the selection can extend from it.
        if (!KeyHeld(ui::VK_SHIFT)) m_selectionStartCell = next;
    }
    // Mouse mode 14 pins the row, leaving just the column free to change.
    if (m_mouseMode == 14) next.row = m_focus.row;
    const GridCellId old = SetFocusCell(next.row, next.col);
    const bool pageKey = key == ui::UINT(ui::VK_PRIOR) || key == ui::UINT(ui::VK_NEXT);
    auto redrawRows = [&] {
        if (pageKey) return;
        if (old.row != m_focus.row && old.row >= m_nFixedRows)
            DrawRowRange(nullptr, old.row, old.row, false, 0);
        if (m_focus.row >= m_nFixedRows) DrawRowRange(nullptr, m_focus.row, m_focus.row, true, 0);
    };
    if (IsCellVisible(m_focus.row, m_focus.col) && mark == 0) {
        redrawRows();
        return;
    }
    EnsureVisible(m_focus.row, m_focus.col, (mark & kMarkLeft) ? 1 : -1,
                  (mark & kMarkRight) ? 1 : -1);
    // The four arrow key codes are contiguous. EnsureVisible may have scrolled the view, so
    // repainting the two rows alone would leave the other cells stale.
    if (key >= ui::UINT(ui::VK_LEFT) && key <= ui::UINT(ui::VK_DOWN)) InvalidateGrid();
    redrawRows();
}
