// Painting of the grid: the paint entry over a memory context, the bands with their fixed rows,
// fixed columns, scrolling cells and lines, the partial repaints of cells and rows (which
// invalidate only the cells they touch), fonts and text measures.
#include <algorithm>

#include "chart/base_dc.h"
#include "chart/draw_helpers.h"
#include "chart/public_data.h"
#include "grid/grid_ctrl.h"
#include "ui/system.h"

namespace {

// Builds a pen from the configured colour item, or a one pixel solid pen in a fixed colour if the
// item is missing. A style outside 0 to 6 falls back to solid, a negative width becomes 0, and
// dotted overrides the configured style. The caller owns the handle.
ui::HPEN MakeLinePen(int16_t item, bool dotted) {
    ColorProperty* c = GetPublicData()->GetColorItem(item);
    const ui::COLORREF colour = c ? c->colour : 0x000080;
    const int width = c ? std::max(0, c->penWidth) : 1;
    int style = c && c->penStyle >= 0 && c->penStyle <= 6 ? c->penStyle : ui::PS_SOLID;
    if (dotted) style = ui::PS_DOT;
    return ui::CreatePen(style, width, colour);
}

// Holds the four line pens for the length of one DrawBand call and deletes them at its end. A copy
// would delete the same handles twice, so keep it a plain local.
struct LinePens {
    ui::HPEN horz = 0, horzDot = 0, vert = 0, vertDot = 0;
    LinePens() {
        horz = MakeLinePen(78, false);
        horzDot = MakeLinePen(78, true);
        vert = MakeLinePen(79, false);
        vertDot = MakeLinePen(79, true);
    }
    ~LinePens() {
        for (ui::HPEN p : {horz, horzDot, vert, vertDot})
            if (p) ui::DeleteObject(p);
    }
};

// The previous pen is selected back so that no LinePens handle is still in the context when it is
// deleted.
void Line(ui::DC* dc, ui::HPEN pen, int x0, int y0, int x1, int y1) {
    ui::HGDIOBJ old = dc->SelectObject(pen);
    dc->MoveTo(x0, y0);
    dc->LineTo(x1, y1);
    dc->SelectObject(old);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Fonts and measures

ui::HFONT CQXGridCtrl::GetFontOfKind(int kind) {
    // A custom font wins over the big font, which wins over the font for the kind: 0 for fixed
    // rows, 1 for fixed columns, anything else for scrolling cells.
    if (ui::HFONT custom = GetCustomFont()) return custom;
    CPublicData* data = GetPublicData();
    if (HasStyle(GRIDSTYLE_BIGFONT)) return data->GetFont(2024);
    return data->GetFont(kind == 0 ? 2005 : kind == 1 ? 2006 : 2007);
}

// Picks the font by cell position in the same order of precedence as GetFontOfKind. For scrolling
// rows the result depends on the column alone, which AutoSizeColumns relies on.
ui::HFONT CQXGridCtrl::GetItemFont(int row, int col) {
    if (ui::HFONT custom = GetCustomFont()) return custom;
    CPublicData* data = GetPublicData();
    if (HasStyle(GRIDSTYLE_BIGFONT)) return data->GetFont(2024);
    if (row < m_nFixedRows) return data->GetFont(2005);
    if (col < m_nFixedCols) {
        GridColumn* column = ColumnObjectAt(col);
        return data->GetFont(column && column->id == 10058 ? 2019 : 2006);
    }
    return data->GetFont(2007);
}

// Keeps one derived font and remakes it only when the source handle changes, so repeated paints do
// not create fonts. The handle belongs to m_decimalFont, and asking for another source font
// replaces it. Returns 0 without a source font or when the font cannot be made.
ui::HFONT CQXGridCtrl::DecimalFontOf(ui::HFONT font) {
    if (!font) return 0;
    if (font != m_decimalSource || !m_decimalFont.GetSafeHandle()) {
        if (!MakeUnderlineFont(&m_decimalFont, font)) return 0;
        m_decimalSource = font;
    }
    return ui::HFONT(m_decimalFont.GetSafeHandle());
}

ui::Size CQXGridCtrl::GetTextExtent(int row, int col, const std::string& text, ui::DC* dc) {
    if (text.empty() || !dc) return ui::Size();
    ui::HGDIOBJ old = dc->SelectObject(GetItemFont(row, col));
    ui::Size s = dc->GetTextExtent(text);
    dc->SelectObject(old);
    return ui::Size(s.cx + 2 * kCellMargin, s.cy + 2 * kCellMargin);
}

ui::Size CQXGridCtrl::GetCellTextExtent(int row, int col, ui::DC* dc, int count) {
    if (!dc) return ui::Size();
    ui::HGDIOBJ old = dc->SelectObject(GetItemFont(row, col));
    const ui::Size a = dc->GetTextExtent("A");
    dc->SelectObject(old);
    // Room for count characters plus one spare: with an "A" 8 pixels wide, a count of 6 gives 56
    // pixels before the margins.
    return ui::Size(a.cx * (count + 1) + 4 * kCellMargin, a.cy + 2 * kCellMargin);
}

ui::Size CQXGridCtrl::GetCellExtent(int row, int col, ui::DC* dc) {
    ui::DC* own = nullptr;
    // A context is borrowed only if the caller passed none, and own records that so just the
    // borrowed one is released. If none can be had, the default cell size is the answer.
    if (!dc) dc = own = GetGridDC();
    if (!dc) return ui::Size(m_nDefColumnWidth, m_nDefRowHeight);
    ui::HGDIOBJ old = dc->SelectObject(GetItemFont(row, col));
    const ui::Size s = dc->GetTextExtent(GetItemText(row, col));
    dc->SelectObject(old);
    if (own) ReleaseGridDC(own);
    return ui::Size(s.cx + 4 * kCellMargin, s.cy + 2 * kCellMargin);
}

// ---------------------------------------------------------------------------------------------
// Paint

void CQXGridCtrl::Paint(ui::DC* target) {
    // The windows of this layer keep their own back buffer and show it only at the next frame,
    // so the grid draws straight into the paint context: a memory context over the clip box
    // would only copy the image in and out again (17 ms for a 1900 x 850 grid).
    const int saved = target->SaveDC();
    // The paint region limits drawing on screen; a print context is left unclipped by it.
    if (m_paintRegion && !target->IsPrinting()) target->SelectClipRgn(m_paintRegion);
    target->SetBkMode(ui::TRANSPARENT);
    ui::Rect client;
    GetClientRect(&client);
    ui::Brush back(GetPublicData()->GetColor(kColorBackground));
    if (!back.GetSafeHandle()) {
        target->RestoreDC(saved);
        return;
    }
    target->FillRect(client, back);
    ui::Rect box;
    target->GetClipBox(&box);
    ui::Rect visible;
    // Printing draws the bands whatever the clip box says.
    if (visible.IntersectRect(client, box) || target->IsPrinting()) {
        ui::Rect band;
        GetGridArea(&band);
        const int bandWidth = band.right - band.left;
        CQXBaseDC dc;
        dc.Attach(target->GetSafeHdc());
        for (int b = 0; b < m_bandCount; ++b) DrawBand(&dc, bandWidth * b, b);
    }
    target->RestoreDC(saved);
    // Flash records serve one paint: cleared here, they cannot colour a cell again in the next
    // one.
    m_flashPending.clear();
}

bool CQXGridCtrl::NeedsPaint(const ui::Rect& rc) const {
    if (!m_paintRegion) return true;
    // Cell rectangles in DrawBand stop one pixel short of the cell's full size, so the test widens
    // them by that pixel on the right and bottom.
    return ui::RectInRegion(m_paintRegion, ui::Rect(rc.left, rc.top, rc.right + 1, rc.bottom + 1));
}

// Draws one band from the top down: fixed rows, scrolling rows with their lines, the vertical
// lines in the empty space below, then the borders. The bands share the same visible range and row
// heights; they differ in xOffset and in the row offset added to find the data row.
void CQXGridCtrl::DrawBand(ui::DC* dc, int xOffset, int band) {
    const int fixedH = GetFixedRowHeight();
    const int fixedW = GetFixedColumnWidth();
    const GridCellId top = GetTopLeftNonFixedCell();
    CellRange range;
    ui::Rect extent;
    GetVisibleCellRange(&range, &extent);
    const int lastRow = range.maxRow;
    const int lastCol = range.maxCol;
    const int cellsRight = extent.right + xOffset;
    int offset = 0;
    if (m_paged) offset = std::max(0, top.row - m_nFixedRows);
    // Each further band continues where the one before it ended: with one fixed row and rows 1 to
    // 20 visible from the top, band 1 has an offset of 20 and shows rows 21 to 40.
    if (band > 0) offset = band * lastRow + offset;
    LinePens pens;
    ui::Rect area;
    GetGridArea(&area);
    const int bandWidth = area.Width();
    // The lines reach down over the strip of the horizontal scroll bar as well.
    area.bottom += ui::GetSystemMetrics(ui::SM_CYHSCROLL);
    const bool multiBand = m_bandCount > 1;
    const bool lastBand = band == m_bandCount - 1;
    // With no scrolling row in view, the fixed row is itself the last one and its fixed column
    // cells are painted as such.
    const bool noDataRow = top.row > lastRow;

    // Fixed rows.
    ui::HFONT headerFont = GetFontOfKind(0);
    int y = 0;
    for (int r = 0; r < m_nFixedRows; ++r) {
        const int h = GetRowHeight(r);
        if (IsHeaderHidden()) {
            if (DrawHeaderArea(dc, area.left + 1, y, area.right - 1, y + h, headerFont)) {
                ui::TEXTMETRIC tm;
                ui::HGDIOBJ old = dc->SelectObject(headerFont);
                GetDigitTextMetrics(dc, &tm);
                dc->SelectObject(old);
                // The row height follows the header font: a digit height of 16 gives a row of 21
                // pixels.
                SetRowHeight(r, tm.tmHeight + 5);
            }
            // Asked for again instead of using h, because the height may have just been changed
            // above.
            y += GetRowHeight(r);
            continue;
        }
        int x = xOffset;
        for (int c = 0; c < m_nFixedCols; ++c) {
            const ui::Rect rc(x, y, x + GetColumnWidth(c) - 1, y + h - 1);
            if (NeedsPaint(rc))
                DrawFixedCell(dc, r, c, rc, false, noDataRow ? kPaintLastRow : kPaintInner,
                              nullptr, nullptr, headerFont);
            x += GetColumnWidth(c);
        }
        for (int c = range.minCol; c <= lastCol && c < m_nCols; ++c) {
            const ui::Rect rc(x, y, x + GetColumnWidth(c) - 1, y + h - 1);
            uint32_t mode = kPaintInner;
            // The last column of a header gets the right limit of its band along with the mode, as
            // the column may be wider than the space left.
            if (multiBand && c == lastCol)
                mode = PaintModeWithLimit(kPaintBandHeaderEnd, (band + 1) * bandWidth);
            if (NeedsPaint(rc)) DrawFixedCell(dc, r, c, rc, true, mode, nullptr, nullptr, headerFont);
            x += GetColumnWidth(c);
        }
        y += h;
    }

    // Scrolling rows: their fixed columns, then the cells.
    ui::HFONT fixedFont = GetFontOfKind(1);
    ui::HFONT cellFont = GetFontOfKind(2);
    ui::HFONT cellDecimal = DecimalFontOf(cellFont);
    CPublicData* data = GetPublicData();
    y = fixedH;
    int lastBottom = fixedH;
    for (int r = top.row; r <= lastRow && r < m_nRows; ++r) {
        // r is the line on screen and supplies height and position; row is the data row drawn
        // there. The check below ends a band that runs out of data early.
        const int row = r + offset;
        const int h = GetRowHeight(r);
        if (row >= m_nRows) break;
        const bool lastVisible = r == lastRow;
        int x = xOffset;
        for (int c = 0; c < m_nFixedCols; ++c) {
            const ui::Rect rc(x, y, x + GetColumnWidth(c) - 1, y + h - 1);
            ui::HFONT font = fixedFont;
            GridColumn* column = ColumnObjectAt(c);
            if (column && column->id == 10058 && !HasStyle(GRIDSTYLE_BIGFONT))
                font = data->GetFont(2019);
            if (NeedsPaint(rc))
                DrawFixedCell(dc, row, c, rc, false, lastVisible ? kPaintLastRow : kPaintInner,
                              nullptr, nullptr, font);
            x += GetColumnWidth(c);
        }
        for (int c = range.minCol; c <= lastCol && c < m_nCols; ++c) {
            const int w = GetColumnWidth(c);
            ui::Rect rc(x, y, x + w - 1, y + h - 1);
            uint32_t mode = lastVisible ? kPaintLastRow : kPaintInner;
            if (c == lastCol && multiBand) {
                // A last column that would cross into the next band is cut 5 pixels before the
                // band's edge. With two bands 400 wide and the area starting at 0, a cell ending
                // at 430 in band 0 is cut to 395. In the last band 4 pixels are given back, so one
                // ending at 830 stops at 799.
                if ((band + 1) * bandWidth < rc.right) {
                    rc.right = area.right + xOffset - 5;
                    mode = kPaintBandCut;
                } else {
                    rc.right -= 5;
                    mode = kPaintInner;
                }
                if (lastBand) rc.right += 4;
            }
            if (VertLinesOn() && NeedsPaint(rc)) Line(dc, pens.vert, rc.right, fixedH, rc.right, y + h);
            if (NeedsPaint(rc)) {
                const GridFlashRecord* flash = nullptr;
                if (!m_flashPending.empty()) {
                    // Keyed by the data row, matching the key RedrawCell stored. Cells without a
                    // pending record are drawn with a null flash.
                    auto it = m_flashPending.find(CellKey(row, c));
                    if (it != m_flashPending.end()) flash = it->second;
                }
                GridColumn* column = ColumnObjectAt(c);
                DrawCell(dc, row, c, rc, false, mode, column,
                         column ? column->GetCellFormatPtr() : nullptr, cellFont, cellDecimal,
                         flash);
            }
            x += w;
        }
        if (HorzLinesOn()) {
            Line(dc, pens.horz, xOffset + fixedW, y + h - 1, cellsRight, y + h - 1);
            // The line is solid under the cells and goes on dotted through the unused width up to
            // the band's edge.
            Line(dc, pens.horzDot, cellsRight, y + h - 1, area.right + xOffset, y + h - 1);
            // Without header cells nothing closes the first row at the top, so it gets a line of
            // its own there.
            if (IsHeaderHidden() && r == top.row) {
                Line(dc, pens.horz, xOffset, y, cellsRight, y);
                Line(dc, pens.horzDot, cellsRight, y, area.right + xOffset, y);
            }
        }
        y += h;
        lastBottom = y;
    }

    // Vertical lines below the last row, down to the band area's bottom.
    if (VertLinesOn()) {
        // A gap of less than 20 pixels is bridged with solid lines so that they look continuous; a
        // larger empty space gets dotted ones.
        ui::HPEN pen = area.bottom - lastBottom < 20 ? pens.vert : pens.vertDot;
        int x = xOffset + fixedW;
        for (int c = range.minCol; c <= lastCol && c < m_nCols; ++c) {
            x += GetColumnWidth(c);
            Line(dc, pen, x - 1, lastBottom, x - 1, area.bottom);
        }
    }

    // Borders.
    if (m_nFixedCols > 0) {
        if (!HasStyle(GRIDSTYLE_NOLINES)) Line(dc, pens.horz, area.left + xOffset, area.top, area.right + xOffset, area.top);
        if (xOffset > 0)
            Line(dc, pens.horz, area.left + xOffset - 2, area.top + fixedH, area.left + xOffset - 2,
                 area.bottom + 3);
        if (!HasStyle(GRIDSTYLE_VERTLINES))
            Line(dc, pens.horz, area.left + xOffset, area.top + fixedH - 1, area.right + xOffset,
                 area.top + fixedH - 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Partial repaints: the cells are invalidated and drawn by the next paint.

bool CQXGridCtrl::CellPaintRect(int row, int col, ui::Rect* rect) {
    if (!GetCellRect(row, col, rect)) return false;
    rect->right += 1;
    rect->bottom += 1;
    return true;
}

// Draws nothing itself: it invalidates the cell and leaves any flash record for DrawBand to find
// at the next paint. False means the cell was not visible, had no rectangle, or is a fixed cell
// under a hidden header, which is still invalidated.
bool CQXGridCtrl::RedrawCell(int row, int col, ui::DC*, const GridFlashRecord* flash) {
    if (!CanDraw() || !IsWindow() || !IsCellVisible(row, col)) return false;
    ui::Rect rc;
    if (!CellPaintRect(row, col, &rc)) return false;
    const bool fixed = row < m_nFixedRows || col < m_nFixedCols;
    if (fixed && IsHeaderHidden()) {
        InvalidateGridRect(rc, false);
        return false;
    }
    // Only the pointer is kept, so the record must stay alive until that paint has run.
    if (flash && !fixed) m_flashPending[CellKey(row, col)] = flash;
    InvalidateGridRect(rc, m_bandCount > 1);
    return true;
}

bool CQXGridCtrl::RedrawRow(int row) {
    bool all = true;
    // The call stands left of && so that a failure in one cell does not stop the remaining cells
    // from being redrawn.
    for (int c = 0; c < m_nCols; ++c) all = RedrawCell(row, c) && all;
    return all;
}

// Changes the state bits of the cells and redraws those whose bits really changed. m_selected is
// kept in step with GVIS_SELECTED, so change both together. With select false, flag 0x8 removes
// just the focus-row bit and leaves the selection. A range touching the fixed rows or running past
// the last row is ignored as a whole.
void CQXGridCtrl::DrawRowRange(ui::DC*, int firstRow, int lastRow, bool select, uint32_t flags) {
    if (firstRow < m_nFixedRows || lastRow < m_nFixedRows || lastRow >= m_nRows) return;
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = 0; c < m_nCols; ++c) {
            CGridCell* cell = GetCell(r, c);
            if (!cell) continue;
            const uint32_t before = cell->state;
            if (select) {
                if (!(cell->state & GVIS_SELECTED)) m_selected[CellKey(r, c)] = GridCellId(r, c);
                cell->state |= GVIS_SELECTED | GVIS_FOCUSROW;
            } else if (!(flags & 0x8)) {
                if (cell->state & GVIS_SELECTED) m_selected.erase(CellKey(r, c));
                cell->state &= ~(GVIS_SELECTED | GVIS_FOCUSROW);
            } else {
                cell->state &= ~GVIS_FOCUSROW;
            }
            if (cell->state != before) RedrawCell(r, c);
        }
    }
}

int CQXGridCtrl::SetCellMark(int row, int col, bool clear) {
    CGridCell* cell = GetCell(row, col);
    if (!cell) return 0;
    if (clear)
        cell->state &= ~GVIS_MARKED;
    else
        cell->state |= GVIS_MARKED;
    RedrawCell(row, col);
    return 1;
}

void CQXGridCtrl::RedrawVisibleCells() {
    CellRange range;
    GetVisibleCellRange(&range);
    for (int r = range.minRow; r <= range.maxRow; ++r)
        for (int c = range.minCol; c <= range.maxCol; ++c) RedrawCell(r, c);
}

void CQXGridCtrl::RedrawFixedRows() {
    CellRange range;
    GetVisibleCellRange(&range);
    for (int r = 0; r < m_nFixedRows; ++r)
        for (int c = 0; c <= range.maxCol && c < m_nCols; ++c) RedrawCell(r, c);
}

// Fits the columns to the header text and to the rows now in view, so the widths depend on the
// scroll position. No column becomes narrower than the default width.
void CQXGridCtrl::AutoSizeColumns(bool resetScrollBars) {
    ui::DC* dc = GetGridDC();
    if (!dc) return;
    CellRange range;
    GetVisibleCellRange(&range);
    for (int c = 0; c < m_nCols; ++c) {
        ui::HGDIOBJ old = dc->SelectObject(GetItemFont(0, c));
        int width = std::max(dc->GetTextExtent(GetItemText(0, c)).cx + 4, m_nDefColumnWidth);
        dc->SelectObject(old);
        if (range.minRow >= m_nFixedRows && range.minRow < m_nRows) {
            // One font serves the whole column, since GetItemFont gives the same one for its
            // scrolling rows.
            old = dc->SelectObject(GetItemFont(range.minRow, c));
            for (int r = range.minRow; r <= range.maxRow && r < m_nRows; ++r)
                width = std::max(width, dc->GetTextExtent(GetItemText(r, c)).cx + 4 * kCellMargin);
            dc->SelectObject(old);
        }
        m_colWidths[c] = width;
    }
    ReleaseGridDC(dc);
    if (resetScrollBars) ResetScrollBars();
}

// The order matters: the style is flipped first because the font choice reads it, the row heights
// are then taken from the new font, and UpdatePageArea comes after them because it subtracts the
// height of the fixed rows.
void CQXGridCtrl::ToggleBigFont() {
    m_style ^= GRIDSTYLE_BIGFONT;
    QuoteTableFontSetting(m_style);
    if (ui::DC* dc = GetGridDC()) {
        ui::HGDIOBJ old = dc->SelectObject(GetFontOfKind(2));
        m_nDefRowHeight = dc->GetTextExtent("A").cy + 4;
        dc->SelectObject(old);
        ReleaseGridDC(dc);
        for (int r = 0; r < m_nRows; ++r) m_rowHeights[r] = m_nDefRowHeight;
    }
    ResetColumnWidths();
    if (m_paged && UpdatePageArea()) {
        // The focus row is worked out from the old page table before BuildPages recuts it, so the
        // same row is shown afterwards.
        BuildPages(m_pagedRowTotal, GetFocusOffsetInPage(), 0);
        OnLayoutChanged();
    }
    ResetScrollBars();
}
