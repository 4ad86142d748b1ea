// The cell painters: fixed cells (headers and fixed columns), scrolling cells with their marker
// colours, arrows, decimal fonts, marks and update flash, and the bar painter.
#include <cmath>
#include <cstdlib>

#include "chart/draw_helpers.h"
#include "chart/public_data.h"
#include "grid/grid_ctrl.h"
#include "ui/system.h"

namespace {

// The numeric values are row indexes into kFills and kBarFills, so the order here must match the
// order of the rows in both tables.
enum LineKind { kVert = 0, kBoth = 1, kHorz = 2, kNone = 3 };
// The tests run in priority order: a style that matches the both-lines mask is kBoth even if it
// also matches one of the single-line masks.
LineKind KindOf(uint32_t style) {
    if (style & GRIDSTYLE_BOTHLINES) return kBoth;
    if (style & GRIDSTYLE_VERTLINES) return kVert;
    if (style & GRIDSTYLE_HORZLINES) return kHorz;
    return kNone;
}

// Signed offsets added to the edges of a cell. A positive l or t moves that edge inwards, while a
// positive r or b moves it outwards.
struct Delta {
    int l, t, r, b;
};
// Fills of the fixed and scrolling painters, by line style: fixed selected (item 4 under, item
// 89), fixed erase, scrolling highlighted (item 4 under, item 89), scrolling erase, flash box.
enum Fill { kFixedSelUnder, kFixedSel, kFixedErase, kCellHiUnder, kCellHi, kCellErase, kCellFlash };
// Indexed as [LineKind][Fill]. The "under" fills reach further than the highlight drawn over them,
// which leaves a strip of background visible. With horizontal lines, a cell from y 20 to 40 gets
// the fixed under fill from 20 to 40 and the highlight from 21 to 39.
constexpr Delta kFills[4][7] = {
    {{0, 0, -1, 1}, {0, 0, -1, 0}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, -1, 0}, {0, 0, 0, 1}, {0, 0, -1, 0}},
    {{0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 0}, {0, 0, -1, 0}},
    {{0, 0, 1, 0}, {0, 1, 1, -1}, {0, 0, 2, 0}, {-1, 0, 1, 0}, {-1, 1, 1, -1}, {0, 0, 1, 0}, {0, 1, 1, -1}},
    {{0, 0, 2, 1}, {0, 1, 1, -1}, {0, 0, 1, 1}, {-1, 0, 1, 1}, {-1, 1, 1, -1}, {0, 0, 1, 1}, {0, 1, 1, -1}},
};
// Fills of the bar painter: highlighted row, sort column, erase.
constexpr Delta kBarFills[4][3] = {
    {{0, 0, -1, 0}, {0, -1, -1, 0}, {0, 0, -1, 0}},
    {{0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}},
    {{-1, 1, 1, -1}, {0, 1, 1, -1}, {0, 1, 1, -1}},
    {{-1, 1, 1, -1}, {0, -1, 1, 0}, {0, 1, 1, -1}},
};

// Works on a copy, so the painter's own rectangle stays intact for later fills. For example (10,
// 20, 50, 40) with {0, 1, 1, -1} becomes (10, 21, 51, 39).
ui::Rect Apply(const ui::Rect& rc, const Delta& d) {
    return ui::Rect(rc.left + d.l, rc.top + d.t, rc.right + d.r, rc.bottom + d.b);
}

ui::COLORREF Colour(int16_t id) { return GetPublicData()->GetColor(id); }

// Flips the 24 colour bits and clears the top byte, so 0x000080 becomes 0xFFFF7F.
ui::COLORREF Inverse(ui::COLORREF c) { return (~c) & 0xFFFFFF; }

bool IsNoValue(const std::string& t) { return t == kNoValueText; }

// The marker colour of a scrolling cell: '+' rise, '-' fall, anything else level.
ui::COLORREF MarkerColour(const std::string& text, bool* down) {
    // Empty text is read as a blank and so gets the level colour. The down pointer may be null, as
    // in the bar painter, which needs the colour alone.
    const char c = text.empty() ? ' ' : text[0];
    if (down) *down = c == '-';
    if (c == '+') return Colour(kColorRise);
    if (c == '-') return Colour(kColorFall);
    return Colour(kColorFlat);
}

// A leading blank counts as a marker too, for a level value. Callers also check that more than one
// character is there before they remove it, so a lone marker is kept.
bool StartsWithMarker(const std::string& t) {
    return !t.empty() && (t[0] == '-' || t[0] == '+' || t[0] == ' ');
}

// Measures with the font currently selected into the DC, so a painter must select the cell's font
// before it calls this.
int TextWidth(ui::DC* dc, const std::string& text) { return dc->GetTextExtent(text).cx; }

// The black frame of a framed cell.
void FrameCell(ui::DC* dc, const ui::Rect& rc) {
    ui::HGDIOBJ oldPen = dc->SelectStockObject(ui::BLACK_PEN);
    // The null brush leaves the inside unpainted, so the fill already drawn under the frame stays
    // visible.
    ui::HGDIOBJ oldBrush = dc->SelectStockObject(ui::NULL_BRUSH);
    // Rectangle excludes its right and bottom edges. The added 1 puts the frame on rc.right and
    // rc.bottom themselves.
    dc->Rectangle(rc.left, rc.top, rc.right + 1, rc.bottom + 1);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

}  // namespace

// DrawFixedCell leaves out the text when this returns true, after fills, lines and arrows have
// been painted.
bool CQXGridCtrl::IsMarkerCell(ui::DC*, int row, int, const ui::Rect&, const GridItem& item,
                               GridColumn* column) {
    if (!column || (column->id != 10075 && column->id != 10076)) return false;
    return row < m_nFixedRows || item.text.empty();
}

// A cell flashes if it has a record, the chart option bit is set and its column id is in the list.
// DrawBarCell passes a null record to DrawCellContent, so text drawn next to a bar does not flash.
bool CQXGridCtrl::IsFlashColumn(const GridFlashRecord* flash, GridColumn* column) const {
    if (!flash || !column) return false;
    if (!(GetPublicData()->chartOptions & 0x4000000)) return false;
    switch (column->id) {
        case 10049: case 10050: case 10052: case 10057: case 10170: case 10175: case 10177:
        case 10178:
            return true;
        default: return false;
    }
}

// Returns 0 if nothing was painted and 1 after a full paint. The order matters: colours come from
// the text's marker, fills come before lines, the margins are taken off after the lines, and the
// marker is removed once colour and arrow have used it.
int CQXGridCtrl::DrawFixedCell(ui::DC* dc, int row, int col, ui::Rect rc, bool erase,
                               uint32_t mode, GridColumn* column, int32_t* format,
                               ui::HFONT font, ui::HFONT) {
    const bool header = row < m_nFixedRows;
    // These exits, and the item lookups below, come before the DC is changed, so they have nothing
    // to restore.
    if (!dc || (header && IsHeaderHidden()) || !CanDraw()) return 0;
    GridItem item;
    item.row = row;
    item.col = col;
    item.mask = GVIF_TEXT | GVIF_STATE | GVIF_FORMAT | GVIF_FGCLR | GVIF_BKCLR;
    // With a column or format from the caller the item is read through them. Otherwise the plain
    // lookup is used and the column is found from its index. Either way a null column ends the
    // paint.
    if (column || format) {
        if (!GetItemWithColumn(&item, column, format)) return 0;
    } else {
        if (!GetItem(&item)) return 0;
        column = ColumnObjectAt(col);
    }
    if (!column) return 0;
    const int32_t flags = column->GetColumnFlags();
    // The low word of mode is the kind of paint. For kPaintBandHeaderEnd the high word carries the
    // x of the band's edge, so 0x012C in the high word means x = 300.
    const uint32_t edge = mode & 0xFFFF;
    const bool printing = dc->IsPrinting();
    const LineKind kind = KindOf(m_style);

    // This colour is a starting point that later rules replace in turn: rise or fall marker, the
    // column's own colour, the inverse colour of the sort header, black for printing and finally
    // the selection colour.
    ui::COLORREF text;
    if (header)
        text = Colour(125);
    else if (col < m_nFixedCols)
        text = Colour(IsOwnBlockCode(item.text) ? 125 : 126);
    else
        text = Colour(127);
    // From here on the text has at least one character, so looking at item.text[0] is valid.
    if (item.text.empty()) item.text = " ";
    bool down = false;
    // A leading '!' blanks the whole text, not just its first character.
    if (item.text[0] == '!') {
        item.text = " ";
    } else if (item.text[0] == '+') {
        text = Colour(kColorRise);
    } else if (item.text[0] == '-') {
        text = Colour(kColorFall);
        down = true;
    }
    if ((flags & kColFlagOwnColour) && column->textColour) text = *column->textColour;
    const bool sortHeader = HasStyle(GRIDSTYLE_SORTONCLICK) && col == m_sortColumn && header;
    // The sort header is filled below with colour 96 or 95. Text and arrow take the inverse of the
    // same colour, so the two choices must stay in step.
    if (sortHeader) text = Inverse(Colour(m_sortFlag ? 96 : 95));
    if (printing) text = 0;
    if (item.bkColour && *item.bkColour != kClrDefault) erase = true;

    // Fixed column cells show the selection but header rows do not, and a printout gets no fills.
    // The background goes first, because the highlight does not cover the whole cell.
    if ((item.state & GVIS_SELECTED) && !header && !printing) {
        dc->FillSolidRect(Apply(rc, kFills[kind][kFixedSelUnder]), Colour(kColorBackground));
        dc->FillSolidRect(Apply(rc, kFills[kind][kFixedSel]), Colour(89));
        text = Colour(90);
    } else if (erase && !printing) {
        const ui::COLORREF fill =
            edge == kPaintDragImage && kind == kNone ? ui::COLORREF(0x0000FF) : Colour(kColorBackground);
        dc->FillSolidRect(Apply(rc, kFills[kind][kFixedErase]), fill);
    }
    dc->SetTextColor(text);
    dc->SetBkMode(ui::TRANSPARENT);
    // Must come before the width measurements below. The previous font goes back into the DC at
    // the end.
    ui::HGDIOBJ oldFont = dc->SelectObject(font ? font : GetItemFont(row, col));

    // The highlight pen draws the left and top edges, and the shadow pen carries on from the
    // current position along the right and bottom. The old pen is selected back before the two
    // pens go out of scope. Outside the header, cells of the focus row get no 3D edge.
    if (HasStyle(GRIDSTYLE_3DFIXED) && (header || !(item.state & GVIS_FOCUSROW))) {
        ui::Pen hi(ui::PS_SOLID, 1, ui::GetSysColor(ui::COLOR_BTNHIGHLIGHT));
        ui::Pen lo(ui::PS_SOLID, 1, ui::GetSysColor(ui::COLOR_3DDKSHADOW));
        ui::HGDIOBJ old = dc->SelectObject(hi);
        dc->MoveTo(rc.left, rc.bottom);
        dc->LineTo(rc.left, rc.top);
        dc->LineTo(rc.right, rc.top);
        dc->SelectObject(lo);
        dc->LineTo(rc.right, rc.bottom);
        dc->LineTo(rc.left, rc.bottom);
        dc->SelectObject(old);
    }
    if (HasStyle(GRIDSTYLE_NOLINES | GRIDSTYLE_FLATFIXED | GRIDSTYLE_3DFIXED) ||
        edge == kPaintDragImage) {
        // The same one pixel shift as in the vertical line branch, so the text starts at the same
        // x in both cases. A cell at x 0 is left alone, as it has no room to its left.
        if (rc.left != 0) rc.left -= 1;
    } else {
        if (HorzLinesOn()) {
            // Without a colour entry the line is one pixel wide in 0x80. A negative width is
            // clamped to 0, which the platform draws as one pixel.
            ColorProperty* c = GetPublicData()->GetColorItem(78);
            ui::Pen pen(ui::PS_SOLID, c ? std::max(0, c->penWidth) : 1, c ? c->colour : 0x80);
            ui::HGDIOBJ old = dc->SelectObject(pen);
            dc->MoveTo(rc.right, rc.bottom);
            // LineTo leaves out its end point, so the line runs to rc.left - 1 in order to paint
            // the pixel at rc.left.
            dc->LineTo(rc.left - 1, rc.bottom);
            if (edge == kPaintBandHeaderEnd) {
                // The header line of a band's last column runs on dotted to the band's edge.
                ui::Pen dotted(ui::PS_DOT, c ? std::max(0, c->penWidth) : 1, c ? c->colour : 0x80);
                dc->SelectObject(dotted);
                // Drawn from the band's edge back to the cell. With an edge at 300 and rc.right at
                // 250 the dots cover 300 down to 251, and the solid line has pixel 250.
                dc->MoveTo(int(mode >> 16), rc.bottom);
                dc->LineTo(rc.right, rc.bottom);
            }
            dc->SelectObject(old);
        }
        if (VertLinesOn()) {
            // Moves the left line onto the pixel before the cell. The shift stays in rc and so
            // also moves the text start.
            if (rc.left != 0) rc.left -= 1;
            ColorProperty* c = GetPublicData()->GetColorItem(79);
            ui::Pen pen(ui::PS_SOLID, c ? std::max(0, c->penWidth) : 1, c ? c->colour : 0x80);
            ui::HGDIOBJ old = dc->SelectObject(pen);
            dc->MoveTo(rc.left, rc.top);
            dc->LineTo(rc.left, rc.bottom + 1);
            dc->MoveTo(rc.right, rc.top);
            dc->LineTo(rc.right, rc.bottom + 1);
            dc->SelectObject(old);
        }
    }
    // The margins come off after the lines, which need the full cell, and before arrow and text
    // are placed.
    rc.left += kCellMargin;
    rc.right -= kCellMargin;

    if ((flags & kColFlagChangeArrow) && !header && !IsNoValue(item.text) && item.text != " ") {
        // The width still includes the sign, because the marker is removed later. Column 10076
        // uses the width of one letter instead of its text.
        const int w = TextWidth(dc, column->id == 10076 ? std::string("B") : item.text);
        // Centres a symbol 10 high, so a cell 24 high puts it 7 below the top. The last argument
        // packs the symbol kind into the high word and the direction into the low word: 0 for a
        // fall, otherwise 1.
        DrawSmallSymbol(dc, rc.right - w, rc.top + (rc.Height() - 10) / 2, text,
                        (0u << 16) | (down ? 0u : 1u));
    }
    const uint32_t fmt = item.format ? uint32_t(*item.format) : uint32_t(kDefaultCellFormat);
    if (sortHeader) {
        if (edge != kPaintDragImage) {
            ui::Rect fill = rc;
            fill.right += 1;
            dc->FillSolidRect(fill, Colour(m_sortFlag ? 96 : 95));
        }
        const int tw = TextWidth(dc, item.text);
        // The arrow is left out if the title would not leave room for it. With a width of 60 and a
        // title of 30, 50 < 60 passes. The text area shrinks to 48, and a centred title ends at
        // (48 - 30) / 2 + 30 = 39, where the arrow is placed.
        if (tw + 20 < rc.Width() && rc.Width() > 18) {
            const int fullRight = rc.right;
            rc.right -= 12;
            int x;
            if (fmt & ui::DT_CENTER)
                x = rc.left + (rc.Width() - tw) / 2 + tw;
            else if (fmt & ui::DT_RIGHT)
                x = rc.right;
            else
                x = rc.left + tw;
            // Keeps the arrow's left edge at least 12 pixels from the right end of the title area.
            x = std::min(x, fullRight - 12);
            DrawSmallSymbol(dc, x, rc.top + (rc.Height() - 10) / 2, text,
                            (3u << 16) | (m_sortFlag ? 1u : 0u));
        }
    }
    // By now the marker has set the colour and the arrow, so "+1.25" can be shown as "1.25". Price
    // columns with bit 0x800 keep it unless bit 0x100 is set as well.
    if ((((flags & kColFlagPrice) && !(flags & 0x800)) || (flags & 0x100) ||
         ((flags & kColFlagChangeArrow) && item.text.size() < 2)) &&
        StartsWithMarker(item.text) && item.text.size() > 1)
        item.text.erase(0, 1);
    // Header text wraps, so its height is measured first and half of the spare height is added to
    // the top. In a header from 0 to 40, text 26 high starts at 7.
    if (header) {
        ui::Rect calc = rc;
        dc->DrawText(item.text, &calc, ui::DT_CALCRECT | ui::DT_WORDBREAK);
        rc.top += (rc.bottom - calc.bottom) / 2;
    }
    if (!IsMarkerCell(dc, row, col, rc, item, column)) {
        const bool limited = edge == kPaintBandHeaderEnd;
        // In the last header of a band the text is drawn if the cell ends before the band's edge.
        // Other paint kinds have no such limit.
        if (!limited || rc.right < int(mode >> 16)) {
            ui::Rect textRect = rc;
            textRect.right += 1;
            textRect.bottom += 1;
            // DT_SINGLELINE must be removed for headers, since it would stop DT_WORDBREAK from
            // wrapping.
            dc->DrawText(item.text, &textRect, header ? (fmt & ~ui::DT_SINGLELINE) | ui::DT_WORDBREAK : fmt);
        }
    }
    dc->SelectObject(oldFont);
    return 1;
}

// Reads the item and leaves the painting to DrawCellContent, which is separate so that DrawBarCell
// can reuse it with an item it already holds. Returns 0 if nothing was painted.
int CQXGridCtrl::DrawCell(ui::DC* dc, int row, int col, ui::Rect rc, bool erase, uint32_t mode,
                          GridColumn* column, int32_t* format, ui::HFONT font,
                          ui::HFONT decimalFont, const GridFlashRecord* flash) {
    if (!dc || (row < m_nFixedRows && IsHeaderHidden()) || !CanDraw()) return 0;
    GridItem item;
    item.row = row;
    item.col = col;
    item.mask = GVIF_TEXT | GVIF_STATE | GVIF_FORMAT | GVIF_FGCLR | GVIF_BKCLR;
    if (!column) column = ColumnObjectAt(col);
    if (!GetItemWithColumn(&item, column, format)) return 0;
    return DrawCellContent(dc, row, col, rc, erase, mode, column, format, font, decimalFont, item,
                           flash);
}

// Changes the caller's item: empty text becomes a blank and a leading marker may be removed. A
// caller that needs the original text or its number must read it beforehand, as DrawBarCell does.
int CQXGridCtrl::DrawCellContent(ui::DC* dc, int row, int col, ui::Rect rc, bool erase,
                                 uint32_t mode, GridColumn* column, int32_t* format,
                                 ui::HFONT font, ui::HFONT decimalFont, GridItem& item,
                                 const GridFlashRecord* flash) {
    const int32_t flags = column ? column->GetColumnFlags() : 0x100;
    bool arrow = (flags & kColFlagChangeArrow) != 0;
    if (item.text.empty()) item.text = " ";
    const bool flashing = IsFlashColumn(flash, column);
    const bool printing = dc->IsPrinting();
    const LineKind kind = KindOf(m_style);
    bool down = false;
    ui::COLORREF marker = Colour(kColorFlat);
    // Reads the marker before it is removed from the text below. Column 11007 has a fixed colour
    // instead, and its first character is not treated as a marker.
    if (!flashing) marker = column && column->id == 11007 ? Colour(2) : MarkerColour(item.text, &down);
    ui::COLORREF text;
    const bool ownColour = column && ((flags & kColFlagOwnColour) ||
                                      (column->GetDef() && column->GetDef()->colourId >= 0));
    // The first colour available wins: the flash record's, the item's, the column's, then the
    // marker's. Each optional is tested before it is read.
    if (flashing && flash->textColour)
        text = *flash->textColour;
    else if (item.fgColour && *item.fgColour != kClrDefault)
        text = *item.fgColour;
    else if (ownColour && column->textColour)
        text = *column->textColour;
    else
        text = marker;
    // White text would vanish on paper, so it prints black. Other colours are kept, unlike in
    // DrawFixedCell.
    if (printing && (text & 0xFFFFFF) == 0xFFFFFF) text = 0;
    // Text is drawn transparently, so on screen the cell is refilled on every paint. Otherwise the
    // old digits would show through the new ones.
    if (!printing) erase = true;
    // The focus row highlight takes precedence over the flash fill, and both replace the plain
    // erase.
    if ((item.state & GVIS_FOCUSROW) && !printing) {
        dc->FillSolidRect(Apply(rc, kFills[kind][kCellHiUnder]), Colour(kColorBackground));
        dc->FillSolidRect(Apply(rc, kFills[kind][kCellHi]), Colour(89));
    } else if (flashing) {
        dc->FillSolidRect(Apply(rc, kFills[kind][kCellFlash]), Colour(kColorBackground));
    } else if (erase) {
        dc->FillSolidRect(Apply(rc, kFills[kind][kCellErase]), Colour(kColorBackground));
    }
    // Comes after the fills, which would cover the frame, and before the margins, so that it
    // follows the edge of the cell.
    if ((item.state & GVIS_FRAMED) && !printing) {
        FrameCell(dc, rc);
    }
    ui::HFONT cellFont = font ? font : GetItemFont(row, col);
    // The flash font overrides all others, then the font of column 11008. A font passed by the
    // caller comes next, and the cell's own is the last resort.
    if (flashing && flash->font)
        cellFont = flash->font;
    else if (column && column->id == 11008)
        cellFont = GetPublicData()->GetFont(2001);
    ui::HGDIOBJ oldFont = dc->SelectObject(cellFont);
    dc->SetTextColor(text);
    dc->SetBkMode(ui::TRANSPARENT);
    rc.left += kCellMargin;
    rc.right -= kCellMargin;
    // Stays 0 for columns without prices and for the no-value text, which sends the text through
    // plain DrawText below.
    ui::HFONT decimals = 0;
    if ((flags & kColFlagPrice) && !IsNoValue(item.text))
        decimals = decimalFont ? decimalFont : DecimalFontOf(cellFont);
    const uint32_t fmt = item.format ? uint32_t(*item.format)
                                     : (format ? uint32_t(*format) : uint32_t(kDefaultCellFormat));
    const bool right = (fmt & ui::DT_RIGHT) != 0, centre = (fmt & ui::DT_CENTER) != 0;
    arrow = arrow && !IsNoValue(item.text) && item.text != " " && !item.text.empty();
    // Left-aligned text moves 10 pixels right to make room. The arrow is later drawn at textLeft -
    // 10, which is the original margin.
    if (arrow && !right && !centre) rc.left += 10;
    if ((((flags & kColFlagPrice) && !(flags & 0x800)) || (flags & 0x100) ||
         (flags & kColFlagChangeArrow)) &&
        column && column->id != 11007 && StartsWithMarker(item.text) && item.text.size() > 1)
        item.text.erase(0, 1);
    // Left edge of the text, which places the arrow. A cut band cell skips box and text, so this
    // starting value is used there.
    int textLeft = rc.left;
    if ((mode & 0xFFFF) != kPaintBandCut) {
        const bool marked = (item.state & GVIS_MARKED) != 0;
        // The box fits the text without its marker. For a width of 40, right-aligned text ending
        // at 100 gets a box from 56 to 102, and left-aligned text starting at 10 gets one from 8
        // to 50. Centred text keeps the full cell width.
        if (flashing || marked) {
            const int tw = TextWidth(dc, item.text);
            ui::Rect box = rc;
            if (right) {
                box.left = rc.right - tw - 4;
                box.right = rc.right + 2;
            } else if (!centre) {
                box.left = rc.left - 2;
                box.right = rc.left - 2 + tw + 2;
            }
            // A mark takes precedence over a flash and draws a white outline without a fill.
            if (marked) {
                if (item.state & GVIS_FOCUSROW) box.right -= 1;
                dc->Draw3dRect(box, 0xFFFFFF, 0xFFFFFF);
            } else {
                // Clears the area between the margins first, so the flash colour shows in the box
                // alone.
                dc->FillSolidRect(rc, Colour(kColorBackground));
                const ui::COLORREF boxColour = flash->boxColour ? *flash->boxColour : 0x800000;
                dc->FillSolidRect(box, boxColour);
                dc->Draw3dRect(box, boxColour, boxColour);
            }
        }
        ui::Rect textRect = rc;
        textRect.right += 1;
        textRect.bottom += 1;
        // Both branches must leave the x where the text starts in textLeft. Left-aligned plain
        // text already has it from rc.left.
        if (decimals) {
            textLeft = DrawAlignedText(dc, item.text, -1, textRect, fmt, decimals, false);
        } else {
            dc->DrawText(item.text, &textRect, fmt);
            const int tw = TextWidth(dc, item.text);
            if (centre)
                textLeft = rc.left + (rc.Width() - tw) / 2;
            else if (right)
                textLeft = rc.right - tw;
        }
    }
    if (arrow)
        DrawSmallSymbol(dc, textLeft - 10, rc.top + (rc.Height() - 10) / 2, text,
                        down ? 0u : 1u);
    dc->SelectObject(oldFont);
    return 1;
}

// Draws a bar whose length shows the value between minimum and maximum. Returns 1 for a value
// above the maximum, which paints nothing, and after a bar with text beside it. It returns 0 after
// a horizontal or vertical bar, without a bar flag, and on a null DC or column.
int CQXGridCtrl::DrawBarCell(ui::DC* dc, int row, int col, ui::Rect rc, bool erase, uint32_t mode,
                             GridColumn* column, int32_t* format, ui::HFONT font,
                             ui::HFONT decimalFont, GridItem& item, float maximum, float minimum) {
    if (!dc || !column) return 0;
    // The sign is dropped, so "-12.5" and "+12.5" give bars of equal length that differ in colour.
    // Empty text counts as 0. The number must be read here, before DrawCellContent strips the
    // text.
    const double value = std::fabs(std::atof(item.text.c_str()));
    if (maximum < value) return 1;
    if (item.text.empty()) item.text = " ";
    const bool printing = dc->IsPrinting();
    const LineKind kind = KindOf(m_style);
    const int32_t flags = column->GetColumnFlags();
    const ui::COLORREF marker = MarkerColour(item.text, nullptr);
    ui::COLORREF text = marker;
    const bool ownColour = (flags & kColFlagOwnColour) ||
                           (column->GetDef() && column->GetDef()->colourId >= 0);
    if (item.fgColour && *item.fgColour != kClrDefault)
        text = *item.fgColour;
    else if (ownColour && column->textColour)
        text = *column->textColour;
    if (printing)
        text = 0;
    else
        erase = true;
    dc->SetBkMode(ui::TRANSPARENT);
    // Focus row and sort column use the same colour, and either one suppresses the background fill
    // that would paint over it.
    bool filled = false;
    if ((item.state & GVIS_FOCUSROW) && !printing) {
        dc->FillSolidRect(Apply(rc, kBarFills[kind][0]), Colour(89));
        filled = true;
    }
    if (HasStyle(GRIDSTYLE_SORTONCLICK) && col == m_sortColumn) {
        dc->FillSolidRect(Apply(rc, kBarFills[kind][1]), Colour(89));
        filled = true;
    }
    if (!filled && erase) dc->FillSolidRect(Apply(rc, kBarFills[kind][2]), Colour(kColorBackground));
    dc->SetTextColor(text);
    if ((item.state & GVIS_FRAMED) && !printing) {
        FrameCell(dc, rc);
    }
    // The flags stored for the column id, if there are any, choose the kind of bar in place of the
    // column's own.
    int32_t* defFlags = GetColumnFlagsPtr(column->id);
    const int32_t barFlags = defFlags ? *defFlags : flags;
    const double span = double(maximum) - double(minimum);
    // Maps minimum to maximum onto 0 to 1, and equal limits give 0 instead of a division by zero.
    // With limits of 0 and 50, a value of 20 gives 0.4. The minimum must not exceed the value, or
    // the ratio turns negative.
    const double ratio = span != 0 ? (value - minimum) / span : 0;
    const int width = rc.right - rc.left, height = rc.bottom - rc.top;
    const uint32_t fmt = item.format ? uint32_t(*item.format)
                                     : (format ? uint32_t(*format) : uint32_t(kDefaultCellFormat));
    const bool right = (fmt & ui::DT_RIGHT) != 0, centre = (fmt & ui::DT_CENTER) != 0;
    // The bar sits opposite the text: on the left for right-aligned cells, on the right for
    // left-aligned ones. A centred bar 32 long in a cell 106 wide runs from 53 - 16 = 37 to 69.
    auto horizontal = [&](int length) {
        ui::Rect bar(0, rc.top + 3, 0, rc.bottom - 3);
        if (right) {
            bar.left = rc.left + 3;
            bar.right = rc.left + 3 + length;
        } else if (centre) {
            bar.left = rc.left + width / 2 - int(ratio * (width - 6) * 0.8 / 2);
            bar.right = bar.left + length;
        } else {
            bar.left = rc.right - 3 - length;
            bar.right = rc.right - 3;
        }
        // A length of zero still shows as a line one pixel wide.
        if (length == 0) bar.right = bar.left + 1;
        FillGradient(dc, bar, 0, 128, marker);
    };
    // The factor 0.8 keeps a fifth of the usable width free. A width of 106 and a ratio of 0.4
    // give 100 * 0.4 * 0.8 = 32.
    const int length = int(ratio * (width - 6) * 0.8);
    // The bar flags are tested in order and the first match decides, so a horizontal bar wins over
    // a vertical one, and both win over text beside the bar.
    if (barFlags & kColFlagHorzBar) {
        horizontal(length);
        return 0;
    }
    if (barFlags & kColFlagVertBar) {
        // The bar grows upwards from 3 pixels above the bottom and may use the full height less 6.
        // A height of 26 and a ratio of 0.4 give a bar 8 high.
        ui::Rect bar(0, rc.bottom - 3 - int(ratio * (height - 6)), 0, rc.bottom - 3);
        if (right) {
            bar.right = rc.right - 3;
            bar.left = rc.right - 3 - (rc.right - 3 - rc.left) / 2;
        } else if (centre) {
            bar.right = rc.right - width / 4;
            bar.left = rc.left + (bar.right - rc.left) / 4;
        } else {
            bar.left = rc.left + 3;
            bar.right = rc.left + 3 + (rc.right - rc.left - 3) / 2;
        }
        Draw3DColumn(dc, bar, 1, 128, marker);
        return 0;
    }
    if (barFlags & kColFlagTextBesideBar) {
        // A centred bar leaves no single free side for text. The item also needs a format of its
        // own, because that is what gets swapped to align the text.
        if (!centre && item.format) {
            // DrawCellContent prefers the item's format, so the alignment is overwritten for that
            // call and put back afterwards.
            const int32_t saved = *item.format;
            ui::Rect textRect;
            if (right) {
                // Starts the text area next to the end of the bar. Format 0 aligns left and 2
                // aligns right, so the text lies against the bar in both cases.
                textRect = ui::Rect(rc.left + length + 2, rc.top + 3, rc.right - 3, rc.bottom - 3);
                *item.format = 0;
            } else {
                textRect = ui::Rect(rc.left + 3, rc.top + 3, rc.right - length - 2, rc.bottom - 3);
                *item.format = 2;
            }
            DrawCellContent(dc, row, col, textRect, erase, mode, column, item.format, font,
                            decimalFont, item, nullptr);
            *item.format = saved;
        }
        // Must follow the text, since DrawCellContent fills the background of its area and that
        // area overlaps the end of the bar.
        horizontal(length);
        return 1;
    }
    return 0;
}
