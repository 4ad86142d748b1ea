// The right-side quote table: layout of columns, rows and panels, cells and their texts,
// drawing, selection, hover and the quotation request of the table's instrument.
#include "figures/quote_table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "chart/chart_pictures.h"
#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/draw_helpers.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "chart/text_format.h"
#include "common/stock_user_info.h"
#include "figures/graphics.h"
#include "formula/data_host.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/resources.h"

namespace {

const ui::COLORREF kSharedZero = 0;
constexpr uint16_t kQuoteRequestType = 0x0201;

// A short-lived context for measuring: the view's window when there is one, else the screen.
class MeasureDC {
  public:
    // Layout can thus be computed before the view has a window. The font is not chosen here;
    // callers select TableFont() themselves, since extents measured with another font would not
    // match what Draw puts on screen.
    explicit MeasureDC(CQXView* view) {
        if (view && view->GetSafeHwnd()) {
            client_ = std::make_unique<ui::ClientDC>(view->GetSafeHwnd());
            dc_ = client_.get();
        } else {
            memory_.CreateCompatibleDC(nullptr);
            dc_ = &memory_;
        }
    }
    ui::DC* get() { return dc_; }

  private:
    std::unique_ptr<ui::ClientDC> client_;
    ui::DC memory_;
    ui::DC* dc_ = nullptr;
};

}  // namespace

// Hands out the address of the item's colour, not a copy. The table stores that pointer and reads
// it while drawing, so the item must outlive the table. An unknown id gives null, which
// SetTableLayout replaces with the shared zero.
const ui::COLORREF* TableColour(int16_t id) {
    ColorProperty* item = GetPublicData()->GetColorItem(id);
    return item ? &item->colour : nullptr;
}

namespace {

// The first character of a cell's text is a colour code, not necessarily part of what is shown.
// PlaceCellText and Draw cut it off unless the line has kLineKeepSign.
ui::COLORREF ColourOfSign(char c) {
    CPublicData* data = GetPublicData();
    switch (c) {
        case '+': return data->GetColor(kColorRise);
        case '-': return data->GetColor(kColorFall);
        case '~': return data->colors[123].colour;
        case '`': return data->colors[124].colour;
        case '^': return data->colors[125].colour;
        default: return data->GetColor(kColorFlat);
    }
}

}  // namespace

// Keeps at most the first 63 bytes of the text. Null label and value colours are allowed: the
// label then uses the context's current text colour, and the value takes its colour from its sign
// character.
GridLine::GridLine(int size, std::string_view text, uint16_t flags, uint16_t format,
                   const ui::COLORREF* labelColour, const ui::COLORREF* valueColour, uint8_t kind)
    : flags(flags), kind(kind), size(size), text(text.substr(0, 63)), hLineColour(&kSharedZero),
      vLineColour(&kSharedZero), labelColour(labelColour), valueColour(valueColour), format(format) {}

CDrawRTable::CDrawRTable() : hFrameColour_(&kSharedZero), vFrameColour_(&kSharedZero) {}

CDrawRTable::CDrawRTable(const ui::Rect& rect)
    : CQXDrawObj(rect), hFrameColour_(&kSharedZero), vFrameColour_(&kSharedZero) {}

CDrawRTable::~CDrawRTable() = default;

ui::HFONT CDrawRTable::TableFont() const { return font_ ? FontHandleOf(*font_) : 0; }

// Bundles the arguments with colour items 17 and 18 for the horizontal and vertical frame. The two
// arrays are passed on by address and copied line by line, so they must not be the table's own
// arrays, which SetTableLayout empties first.
int CDrawRTable::ApplyStandardLayout(uint32_t styleBits, int columns, int rowsPerPanel, int panels,
                                     int16_t fontItem, const CGridLineArray& columnLines,
                                     const CGridLineArray& rowLines, CQXView* view) {
    TableLayout layout;
    layout.styleBits = styleBits;
    layout.columns = columns;
    layout.rowsPerPanel = rowsPerPanel;
    layout.panels = panels;
    layout.font = GetPublicData()->GetFontItem(fontItem);
    layout.hFrameColour = TableColour(17);
    layout.vFrameColour = TableColour(18);
    layout.columnLines = &columnLines;
    layout.rowLines = &rowLines;
    layout.view = view;
    return SetTableLayout(layout);
}

// Copies the lines, widens those too small for their text, derives the row count and sizes the
// cell store. The final MoveRect needs all of this, above all labelWidth_ and headerHeight_, so it
// has to stay last.
int CDrawRTable::SetTableLayout(const TableLayout& layout) {
    rowLines_.RemoveAll();
    columnLines_.RemoveAll();
    // 0xFFFF means that the present style is left alone. Other values are added to the bits
    // already set; none are cleared here.
    if (layout.styleBits != 0xFFFF) AddStyle(layout.styleBits);
    columns_ = layout.columns;
    rowsPerPanel_ = layout.rowsPerPanel;
    // Panels serve as a divisor throughout the geometry, so there is at least one.
    panels_ = std::max(1, layout.panels);
    font_ = layout.font;
    framePenStyle_ = layout.framePenStyle;
    marginX_ = layout.marginX;
    marginY_ = layout.marginY;
    hFrameColour_ = layout.hFrameColour ? layout.hFrameColour : &kSharedZero;
    vFrameColour_ = layout.vFrameColour ? layout.vFrameColour : &kSharedZero;
    if (layout.view) SetView(layout.view);
    MeasureDC measure(layout.view ? layout.view : GetOwnView());
    ui::DC* dc = measure.get();
    ScopedSelect font(dc, TableFont());
    ui::TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    labelWidth_ = 0;
    const int rowCount = layout.rowLines ? layout.rowLines->GetSize() : 0;
    for (int i = 0; i < rowCount; ++i) {
        GridLine line = layout.rowLines->At(i);
        // The added X gives an empty label a height to measure, and leaves one letter of space
        // after the widest label.
        const ui::Size s = dc->GetTextExtent(line.text + "X");
        // A row lower than the font gets the text height plus a fifth of it above and below: for a
        // text 16 high, 16 + 2 * 3 = 22, with 16 kept as the minimum.
        if (line.size < tm.tmHeight) {
            line.size = s.cy + 2 * (s.cy / 5);
            line.minSize = s.cy;
        }
        if (TestStyle(kTableRowLabels)) labelWidth_ = std::max(labelWidth_, int(s.cx));
        rowLines_.Add(line);
    }
    if (rowLines_.Empty()) rowLines_.Add(GridLine(tm.tmHeight + 4, "", 0, 0, nullptr, nullptr));
    // Several row lines fix the number of rows, and CalcLineSizes will no longer derive it from
    // the height. The division rounds up: 8 rows in 2 panels give (8 + 1) / 2 = 4 per panel.
    if (rowCount > 1) {
        AddStyle(kTableRowsGiven);
        rowsPerPanel_ = (rowCount + panels_ - 1) / panels_;
    }
    const int columnCount = layout.columnLines ? layout.columnLines->GetSize() : 0;
    for (int i = 0; i < columnCount; ++i) {
        GridLine line = layout.columnLines->At(i);
        const int cx = dc->GetTextExtent(line.text).cx;
        if (line.size < cx) {
            line.size = cx + 2;
            line.minSize = 0;
        }
        columnLines_.Add(line);
    }
    // With no fixed rows the height decides: 200 pixels at 20 per row make 10 rows. The size test
    // keeps a zero row height out of the division.
    if (!TestStyle(kTableRowsGiven) && rowLines_.At(0).size > 0)
        rowsPerPanel_ = rect_.Height() / rowLines_.At(0).size;
    rowsPerPanel_ = std::max(1, rowsPerPanel_);
    headerHeight_ = TestStyle(kTableHeader) ? rowLines_.At(0).size : 0;
    // One string per column and row over all panels, stored row by row. Resizing keeps the texts
    // that still fit at their old index.
    cells_.resize(size_t(rowsPerPanel_) * panels_ * std::max(0, columns_));
    MoveRect(rect_, GetOwnView());
    return 1;
}

// Replaces the instruments and blanks the cell texts. The records are copied, so the caller keeps
// its own. With null records the cells are still cleared, but the instruments are not overwritten.
void CDrawRTable::SetStocks(const StockUserInfo* records, int count, CQXView* view) {
    // Rebuilt only when the count changes; otherwise the existing objects are overwritten and keep
    // their addresses.
    if (int(stocks_.size()) != count) {
        stocks_.clear();
        for (int i = 0; i < count; ++i) stocks_.push_back(std::make_unique<StockUserInfo>());
    }
    for (int i = 0; i < count && records; ++i) stocks_[size_t(i)]->CopyFrom(&records[i]);
    // The first record also becomes the table's own instrument, the one that MakeRequestPacket
    // asks for and IsShowingStock compares.
    if (records && count > 0) SetStock(&records[0]);
    std::fill(cells_.begin(), cells_.end(), std::string());
    scrollCol_ = scrollRow_ = 0;
    invalid_ = rect_;
    if (view) view->InvalidateObject(this);
}

bool CDrawRTable::IsShowingStock(const CodeInfo* code) const {
    const StockUserInfo* own = GetStock();
    return own && code && IsSameCode(code, &own->codeInfo);
}

// ---- geometry ----

ui::Rect CDrawRTable::CellArea(const ui::Rect& t) const {
    ui::Rect r = t;
    if (TestStyle(kTableFrameLeft)) r.left += marginX_;
    if (TestStyle(kTableFrameTop)) r.top += marginY_;
    if (TestStyle(kTableFrameRight)) r.right -= marginX_;
    if (TestStyle(kTableFrameBottom)) r.bottom -= marginY_;
    if (TestStyle(kTableHeader)) r.top += marginY_ + headerHeight_;
    r.right = r.left + (r.right - r.left) / panels_ - marginX_;
    if (TestStyle(kTableRowLabels)) r.left += labelWidth_ + marginX_;
    return r;
}

// Undoes CellArea in reverse order. The label column must come back first, because it is part of
// the panel width that gets multiplied. With one panel, 54 to 396 in the example above becomes 2
// to 398 and then 0 to 400 again.
ui::Rect CDrawRTable::WidenToTable(const ui::Rect& c) const {
    ui::Rect r = c;
    if (TestStyle(kTableRowLabels)) r.left -= labelWidth_ + marginX_;
    r.right = r.left + (r.right - r.left) * panels_ + marginX_;
    if (TestStyle(kTableHeader)) r.top -= marginY_ + headerHeight_;
    if (TestStyle(kTableFrameLeft)) r.left -= marginX_;
    if (TestStyle(kTableFrameTop)) r.top -= marginY_;
    if (TestStyle(kTableFrameRight)) r.right += marginX_;
    if (TestStyle(kTableFrameBottom)) r.bottom += marginY_;
    return r;
}

// Takes the space of one panel's cells and returns the space its lines really need, storing the
// line sizes on the way. The results can be larger or smaller than the values passed in.
void CDrawRTable::CalcLineSizes(int* width, int* height) {
    if (rowLines_.GetSize() == 1) {
        GridLine& line = rowLines_.At(0);
        // A single percent row with a fixed row count splits the height evenly.
        if (TestStyle(kTableRowsGiven) && (line.flags & kLinePercent)) {
            line.size = rowsPerPanel_ ? *height / rowsPerPanel_ : *height;
        } else if (!TestStyle(kTableRowsGiven)) {
            // A last row counts when all but 10 of its pixels fit.
            int n = line.size ? (*height + 10) / line.size : *height + 10;
            n = std::max(1, n);
            // Rows are only added here; a lower table keeps its earlier count. With rows 20 high,
            // a height of 195 gives (195 + 10) / 20 = 10 rows, and the height is then raised to
            // 200 to hold them.
            if (n > rowsPerPanel_) {
                const int grow = n - std::max(rowsInUse_, rowsPerPanel_);
                if (grow > 0) GrowRows(grow);
                rowsPerPanel_ = n;
            }
        }
        *height = std::max(*height, rowsPerPanel_ * line.size);
    } else if (rowLines_.GetSize() > 1) {
        // Panels stand side by side, so the tallest one sets the height. Fill rows do not count
        // towards it.
        int largest = 0;
        for (int p = 0; p < panels_; ++p) {
            int sum = 0;
            for (int j = 0; j < rowsPerPanel_; ++j) {
                GridLine& line = rowLines_.At(p * rowsPerPanel_ + j);
                // A share row gets an equal part of the height, but no less than its minimum.
                if (line.flags & kLineShare) {
                    const int share = rowsPerPanel_ ? *height / rowsPerPanel_ : 0;
                    line.size = share > line.minSize ? share : line.minSize;
                }
                if (!(line.flags & kLineFill)) sum += line.size;
            }
            largest = std::max(largest, sum);
        }
        *height = largest;
    }
    int sum = 0, fill = -1;
    for (int i = 0; i < columnLines_.GetSize(); ++i) {
        GridLine& line = columnLines_.At(i);
        // A percent or share size is taken only when it exceeds the minimum; otherwise the column
        // keeps the size it had. For example, 30 percent of 200 gives 60.
        if (line.flags & kLinePercent) {
            const int s = line.Percentage() * *width / 100;
            if (s > line.minSize) line.size = s;
        }
        if (line.flags & kLineShare) {
            const int s = columns_ ? *width / columns_ : 0;
            if (s > line.minSize) line.size = s;
        }
        // When several columns are marked as fill, the last one takes the rest and the others
        // count with their present size.
        if (line.flags & kLineFill) fill = i;
    }
    // This needs a second pass, because the fill column is known only after the first has looked
    // at all columns.
    for (int i = 0; i < columnLines_.GetSize(); ++i)
        if (i != fill) sum += columnLines_.At(i).size;
    if (fill >= 0) {
        GridLine& line = columnLines_.At(fill);
        // Of a width of 300 with 220 used elsewhere, the fill column gets 80. If its minimum is
        // larger, the minimum wins and the returned width grows beyond the one asked for.
        line.size = std::max(*width - sum, line.minSize);
        *width = sum + line.size;
    } else {
        *width = sum;
    }
}

// Only the top left corner of the rectangle is binding. Its width and height are a wish: the cell
// space is fitted to whole lines by CalcLineSizes, then widened again by frame, header, labels and
// panels before the base class places the object.
int CDrawRTable::MoveRect(const ui::Rect& rect, CQXView* view) {
    const ui::Rect cells = CellArea(rect);
    int width = std::max(0, cells.Width()), height = std::max(0, cells.Height());
    CalcLineSizes(&width, &height);
    const ui::Rect table = WidenToTable(ui::Rect(0, 0, width, height));
    const ui::Rect placed(rect.left, rect.top, rect.left + table.Width(), rect.top + table.Height());
    return CQXDrawObj::MoveRect(placed, view);
}

// Estimates the height from the font alone, or from 20 pixels per row when there is no view or
// font. Row line sizes and the header do not enter into it.
ui::Rect CDrawRTable::GetContentRect() const {
    ui::Rect r = rect_;
    int rowHeight = 20;
    if (GetOwnView() && font_) {
        MeasureDC measure(GetOwnView());
        ScopedSelect font(measure.get(), TableFont());
        ui::TEXTMETRIC tm{};
        measure.get()->GetTextMetrics(&tm);
        rowHeight = tm.tmHeight;
    }
    r.bottom = r.top + rowsPerPanel_ * rowHeight;
    return r;
}

// Cells are stored row by row, and rows are counted from the start of the data, not from the
// scroll position. With 5 columns, column 2 of row 3 is cell 17; CellIndexToColRow turns 17 back
// into 17 % 5 = 2 and 17 / 5 = 3.
int CDrawRTable::ColRowToCellIndex(int column, int row) const {
    if (column < 0 || row < 0 || column >= columns_) return -1;
    const int index = column + row * columns_;
    return index < int(cells_.size()) ? index : -1;
}

std::pair<int, int> CDrawRTable::CellIndexToColRow(int index) const {
    if (index < 0 || columns_ <= 0) return {-1, -1};
    return {index % columns_, index / columns_};
}

// Returns 0 and an empty rectangle for a cell that is scrolled out of sight or outside the panels.
// The row counts from the start of the data and is turned into a screen position first.
int CDrawRTable::GetCellRect(int column, int row, ui::Rect* out) const {
    if (out) *out = ui::Rect();
    const int n = row - scrollRow_;
    if (column < 0 || n < 0 || column >= columns_ || n >= rowsPerPanel_ * panels_) return 0;
    ui::Rect r = CellArea(rect_);
    const int panelWidth = rect_.Width() / panels_;
    // Rows fill one panel from top to bottom before the next begins. With 10 rows per panel and
    // scrollRow_ 5, row 18 is at position 13: panel 1, below that panel's first 3 rows.
    const int p = n / rowsPerPanel_;
    int left = r.left, top = r.top;
    for (int c = 0; c < column; ++c) left += columnLines_.At(c).size;
    for (int k = p * rowsPerPanel_; k < p * rowsPerPanel_ + n % rowsPerPanel_; ++k) top += rowLines_.At(k).size;
    left += panelWidth * p;
    r = ui::Rect(left, top, left + columnLines_.At(column).size,
                 top + rowLines_.At(p * rowsPerPanel_ + n % rowsPerPanel_).size);
    if (out) *out = r;
    return 1;
}

// The line whose flags, format and colour apply to a cell: the row's in a table with row labels,
// else the column's. Row lines belong to screen positions, so the cell must be in view; callers
// check that with GetCellRect first.
const GridLine& CDrawRTable::GoverningLine(int index) const {
    const auto [column, row] = CellIndexToColRow(index);
    if (TestStyle(kTableRowLabels)) return rowLines_.At(row - scrollRow_);
    return columnLines_.At(column);
}

// Shrinks a cell's rectangle to where its text stands. Draw and both hit tests use it, so that the
// mouse reacts to the same area that is painted. The context must have the table's font selected.
int CDrawRTable::PlaceCellText(ui::Rect* rect, int index, ui::DC* dc) {
    if (!rect || index < 0 || size_t(index) >= cells_.size() || !dc) return 0;
    std::string& text = cells_[size_t(index)];
    // This writes to the cell store: an empty cell takes the no-value text for good. It must
    // happen before the sign is cut off, as substr(1) throws on an empty string.
    if (text.empty()) text = GetNoValueText();
    const GridLine& line = GoverningLine(index);
    const std::string shown = (line.flags & kLineKeepSign) ? text : text.substr(1);
    const ui::Size s = dc->GetTextExtent(shown);
    if (line.format == 2) {
        rect->left = rect->right - s.cx;
        // Frees 10 pixels at the right, where Draw puts the rise or fall symbol.
        if (line.flags & kLineArrowMarker) {
            rect->left -= 10;
            rect->right -= 10;
        }
    } else if (line.format == 1) {
        const int in = std::max(0, (rect->Width() - int(s.cx)) / 2);
        rect->left += in;
        rect->right -= in;
    }
    // Centres the text vertically and sets it one pixel lower. For a cell 20 high and text 16
    // high, v is 2: the top moves down by 3 and the bottom up by 1, leaving 16.
    const int v = std::max(0, (rect->Height() - int(s.cy)) / 2);
    rect->top += v + 1;
    rect->bottom -= v - 1;
    return 1;
}

// ---- cells ----

int CDrawRTable::SetCellText(int column, int row, std::string_view text, ui::DC*) {
    const int index = ColRowToCellIndex(column, row);
    if (index < 0) return 0;
    cells_[size_t(index)] = text;
    ui::Rect r;
    const int shown = GetCellRect(column, row, &r);
    if (shown) invalid_ = r;
    return shown;
}

// Returns the stored text with its sign character. It can be empty if the cell has not been placed
// since it was cleared.
bool CDrawRTable::GetCellTextAt(int column, int row, std::string* out) const {
    const int index = ColRowToCellIndex(column, row);
    if (index < 0 || !out) return false;
    *out = cells_[size_t(index)];
    return true;
}

void CDrawRTable::SetScrollOrigin(CQXView* view, int column, int row) {
    // std::clamp needs a lower bound no greater than the upper one, so columns_ and rowsInUse_
    // must not be negative.
    scrollCol_ = std::clamp(column, 0, columns_);
    scrollRow_ = std::clamp(row, 0, rowsInUse_);
    invalid_ = rect_;
    if (view) view->InvalidateObject(this);
}

// An index out of range clears the selection and returns -1, as does a table that is not
// selectable.
int CDrawRTable::SelectCell(int index, CQXView* view) {
    if (!TestStyle(kTableSelectable)) return -1;
    ui::Rect old;
    // Read before the selection changes, because clearing it repaints just the cell that was
    // marked.
    GetCellRect(selCol_, selRow_, &old);
    if (index < 0 || size_t(index) >= cells_.size()) {
        selCol_ = selRow_ = -1;
        invalid_ = old;
        if (view) view->InvalidateObject(this);
        return -1;
    }
    std::tie(selCol_, selRow_) = CellIndexToColRow(index);
    invalid_ = rect_;
    if (view) view->InvalidateObject(this);
    return index;
}

// Appends empty rows at the end. Since cells are stored row by row, existing indices stay valid.
void CDrawRTable::GrowRows(int n) {
    if (n > 0 && columns_ > 0) cells_.resize(cells_.size() + size_t(n) * size_t(columns_));
}

// Finds the value cell whose text, not whose whole cell, lies under the point. The point is in
// logical coordinates. On a miss the result is -1 and the outputs are left untouched; on a hit
// outKind gets the column.
int CDrawRTable::HitTestCell(int x, int y, CQXView* view, int* outKind, std::string* outText) {
    MeasureDC measure(view ? view : GetOwnView());
    ScopedSelect font(measure.get(), TableFont());
    const int start = ColRowToCellIndex(scrollCol_, scrollRow_);
    if (start < 0) return -1;
    for (int i = start; i < int(cells_.size()); ++i) {
        const auto [column, row] = CellIndexToColRow(i);
        // Rows ascend with the index, so the first unused or invisible one ends the search.
        if (row >= rowsInUse_) break;
        ui::Rect r;
        if (!GetCellRect(column, row, &r)) break;
        if (!(GoverningLine(i).flags & kLineValue)) continue;
        PlaceCellText(&r, i, measure.get());
        if (r.PtInRect(ui::Point(x, y))) {
            if (outKind) *outKind = column;
            if (outText) *outText = cells_[size_t(i)];
            return i;
        }
    }
    return -1;
}

// ---- mouse and keys ----

int CDrawRTable::OnMouseMove(unsigned, int x, int y, CQXView* view) {
    if (TestStyle(kTableHistoryDay)) return 0;
    ui::Point p(x, y);
    if (view) view->DeviceToLogicalPoint(&p);
    const int cell = HitTestCell(p.x, p.y, view, nullptr, nullptr);
    if (cell < 0) {
        // Repaint only when a highlight has to disappear; moves outside the values then cost
        // nothing more than the hit test.
        if (hoverCell_ != -1 && view) {
            invalid_ = rect_;
            view->InvalidateObject(this);
        }
        hoverCell_ = -1;
        return 0;
    }
    hoverCell_ = cell;
    invalid_ = rect_;
    if (view) view->InvalidateObject(this);
    // Without the picture the cell still lights up; only the pointer stays as it was.
    if (const ui::HCURSOR pointer = ui::LoadCursor(ui::GetResourceHandle(), kCursorTablePoint))
        ui::SetCursor(pointer);
    return 1;
}

int CDrawRTable::GetHandleCursor(int) const { return kCursorTablePoint; }

int CDrawRTable::OnRButtonUp(unsigned, int x, int y, CQXView* view) {
    if (TestStyle(kTableHistoryDay)) return 0;
    if (HitTestCell(x, y, view, nullptr, nullptr) < 0) return 0;
    // These two fields hold the clicked point here, not a column and row. OnLButtonDblClk reads
    // them back as a point for kinds 2 to 5.
    selCol_ = x;
    selRow_ = y;
    return 1;
}

// Sends the frame a record of one action byte, the stored instrument and the price under the
// pointer. Kinds 2 to 5 act on the point kept by the last right click; other kinds use the point
// passed in.
int CDrawRTable::OnLButtonDblClk(unsigned kind, int x, int y, CQXView* view) {
    if (TestStyle(kTableHistoryDay)) return 0;
    CQXBaseMainFrame* frame = GetBaseMainFrame(view);
    const StockUserInfo* stock = GetStock();
    if (!frame || !stock) return 0;
    if (kind >= 2 && kind <= 5) {
        x = selCol_;
        y = selRow_;
    }
    std::string text;
    if (HitTestCell(x, y, view, nullptr, &text) < 0) return 0;
    uint8_t record[kCellActionSize] = {};
    // Kinds 2, 3 and 4 become actions 0, 1 and 4. An ordinary double click gives 5, the same as
    // kind 5.
    record[0] = kind == 2 ? 0 : kind == 3 ? 1 : kind == 4 ? 4 : 5;
    // A block's record is longer: its instrument part leads.
    std::vector<char> stored(std::max(stock->StoredSize(), kStockUserInfoSize));
    stock->EncodeStored(stored.data());
    std::memcpy(record + 1, stored.data(), kStockUserInfoSize);
    // The sign character is still in the text, so the absolute value is taken: "-12.50" gives
    // 12.5.
    const float price = float(std::fabs(std::atof(text.c_str())));
    // Copied as bytes, because the offset after the action byte need not be aligned for a float.
    std::memcpy(record + 1 + kStockUserInfoSize, &price, sizeof price);
    // The record lives on this stack frame, so the receiver must be done with it when the call
    // returns.
    frame->OnFrameCommand(kCommandCellAction, ui::PackPtr(record));
    return 1;
}

// Returns the cell index plus 1, so that 0 can mean a miss. Only the texts of column 0 count as
// hits.
int CDrawRTable::HitTest(int x, int y, CQXView* view, int select) {
    if (!TestStyle(kTableSelectable)) return 0;
    MeasureDC measure(view ? view : GetOwnView());
    ScopedSelect font(measure.get(), TableFont());
    for (int i = 0; i < int(cells_.size()); ++i) {
        const auto [column, row] = CellIndexToColRow(i);
        ui::Rect r;
        // The scan begins at cell 0, so rows above the scroll position come first and must be
        // skipped rather than end the search.
        if (!GetCellRect(column, row, &r)) continue;
        PlaceCellText(&r, i, measure.get());
        if (!r.PtInRect(ui::Point(x, y))) continue;
        if (column != 0 || rowsInUse_ <= 0) return 0;
        if (select) {
            // SelectCell marks the cell; without the select flag, the branch below still moves the
            // mark when another cell is hit.
            SelectCell(i, view);
        } else if (selCol_ != column || selRow_ != row) {
            selCol_ = column;
            selRow_ = row;
            invalid_ = rect_;
            if (view) view->InvalidateObject(this);
        }
        return i + 1;
    }
    return 0;
}

// Moves the selected row and makes it the top row in view. A result of 0 means that the key was
// not used.
int CDrawRTable::OnViewKeyDown(unsigned key, unsigned, unsigned, CQXView* view) {
    if (cells_.empty() || rowsInUse_ <= 0 || selCol_ < 0 || selRow_ < 0) return 0;
    int row = selRow_;
    switch (key) {
        case ui::VK_LEFT:
            if (panels_ < 2) return 0;
            // Goes to the same line of the panel before: with 10 rows per panel, row 13 becomes 3.
            // Row 3 stays, and the key is then reported as unused.
            row = row - rowsPerPanel_ < 0 ? row : row - rowsPerPanel_;
            break;
        case ui::VK_UP:
            if (row == 0) return 0;
            --row;
            break;
        case ui::VK_RIGHT:
            if (panels_ < 2) return 0;
            row += rowsPerPanel_;
            // Past the rows in use, the move wraps to the first panel: with 18 rows in use and 10
            // per panel, row 13 becomes 23 and then 3.
            if (row > rowsInUse_) row %= rowsPerPanel_;
            break;
        case ui::VK_DOWN: {
            ui::Rect r;
            if (GetCellRect(selCol_, rowsInUse_, &r) || row + 1 >= rowsInUse_) return 0;
            ++row;
            break;
        }
        default: return 0;
    }
    if (row == selRow_) return 0;
    selRow_ = row;
    ui::Rect r;
    // Computed before SetScrollOrigin, so the rectangle belongs to the old scroll position.
    // SetScrollOrigin then marks the whole table for repainting.
    GetCellRect(selCol_, selRow_, &r);
    invalid_ = r;
    if (view) view->ScrollToRect(r.left, r.top, r.right, r.bottom);
    SetScrollOrigin(view, selCol_, selRow_);
    return 1;
}

// ---- drawing ----

void CDrawRTable::DrawFrame(ui::DC* dc, const ui::Rect&) {
    ui::Rect r = rect_;
    if (TestStyle(kTableBackground)) dc->FillSolidRect(r, GetPublicData()->GetColor(kColorBackground));
    if (TestStyle(kTableFrameLeft | kTableFrameRight | kTableFrameTop | kTableFrameBottom)) {
        // The pens are declared ahead of the selections, so they are destroyed after them; a pen
        // must not be deleted while it is selected into a context.
        ui::Pen v(std::clamp(framePenStyle_, 0, 6), marginX_, *vFrameColour_);
        ui::Pen h(std::clamp(framePenStyle_, 0, 6), marginY_, *hFrameColour_);
        {
            ScopedSelect select(dc, v.GetSafeHandle());
            if (TestStyle(kTableFrameLeft)) {
                dc->MoveTo(r.left, r.top);
                dc->LineTo(r.left, r.bottom);
                r.left += marginX_;
            }
            if (TestStyle(kTableFrameRight)) {
                dc->MoveTo(r.right - 1, r.top);
                dc->LineTo(r.right - 1, r.bottom);
                r.right -= marginX_;
            }
        }
        ScopedSelect select(dc, h.GetSafeHandle());
        if (TestStyle(kTableFrameTop)) {
            dc->MoveTo(r.left, r.top);
            dc->LineTo(r.right + 1, r.top);
            r.top += marginY_;
        }
        if (TestStyle(kTableFrameBottom)) {
            dc->MoveTo(r.left, r.bottom - 1);
            dc->LineTo(r.right + 1, r.bottom - 1);
            r.bottom -= marginY_;
        }
    }
    const int panelWidth = r.Width() / panels_;
    for (int p = 0; p < panels_; ++p) {
        const int panelLeft = r.left + p * panelWidth;
        if (p > 0 && TestStyle(kTablePanelBands))
            dc->FillSolidRect(ui::Rect(panelLeft - marginX_, r.top, panelLeft, r.bottom), *vFrameColour_);
        if (TestStyle(kTableHeader)) {
            int x = panelLeft + (TestStyle(kTableRowLabels) ? labelWidth_ + marginX_ : 0);
            for (int c = 0; c < columnLines_.GetSize(); ++c) {
                const GridLine& line = columnLines_.At(c);
                ui::Rect cell(x, r.top, x + line.size, r.top + headerHeight_);
                // SetTextColor returns the colour it replaces, so both branches yield the colour
                // to restore after the title.
                const ui::COLORREF old = line.labelColour ? dc->SetTextColor(*line.labelColour) : dc->GetTextColor();
                dc->DrawText(line.text, &cell, line.format | ui::DT_SINGLELINE | ui::DT_VCENTER);
                dc->SetTextColor(old);
                x += line.size;
                // Pen style 5 is the null pen, which draws nothing. The last column gets no rule
                // on its right.
                if (c + 1 < columnLines_.GetSize() && line.penStyle != 5) {
                    ui::Pen pen(line.penStyle, line.penWidthX, *line.vLineColour);
                    ScopedSelect select(dc, pen.GetSafeHandle());
                    dc->MoveTo(x, r.top);
                    dc->LineTo(x, r.bottom);
                }
            }
        }
    }
    int top = r.top;
    if (TestStyle(kTableHeader)) {
        top += headerHeight_;
        if (TestStyle(kTableBands)) {
            dc->FillSolidRect(ui::Rect(r.left, top, r.right, top + marginY_), *hFrameColour_);
            top += marginY_;
        }
    }
    for (int p = 0; p < panels_; ++p) {
        const int panelLeft = r.left + p * panelWidth;
        if (TestStyle(kTableRowLabels) && TestStyle(kTableBands))
            dc->FillSolidRect(ui::Rect(panelLeft + labelWidth_, top, panelLeft + labelWidth_ + marginX_, r.bottom),
                              *vFrameColour_);
        int y = top;
        for (int j = 0; j < rowsPerPanel_; ++j) {
            const int position = p * rowsPerPanel_ + j;
            // Labels and rules stop at the last row in use. The line is looked up by screen
            // position, so labels do not move when the values scroll.
            if (scrollRow_ + position >= rowsInUse_) break;
            const GridLine& line = rowLines_.At(position);
            ui::Rect label(panelLeft + 2, y, panelLeft + panelWidth, y + line.size);
            if (!line.text.empty()) {
                const ui::COLORREF old = line.labelColour ? dc->SetTextColor(*line.labelColour) : dc->GetTextColor();
                dc->DrawText(line.text, &label, ui::DT_SINGLELINE | ui::DT_VCENTER);
                dc->SetTextColor(old);
            }
            y += line.size;
            if (j + 1 < rowsPerPanel_ && line.penStyle != 5) {
                ui::Pen pen(line.penStyle, line.penWidthX, *line.hLineColour);
                ScopedSelect select(dc, pen.GetSafeHandle());
                dc->MoveTo(panelLeft, y - 2);
                dc->LineTo(panelLeft + panelWidth + 4, y - 2);
            }
        }
    }
}

// Paints the frame first, since its background would cover the values, then the cells from the
// scroll position on. Font, mode and text colour are restored at the end, so there must be no
// return in between.
void CDrawRTable::Draw(ui::DC* dc, const ui::Rect& clip) {
    if (!dc) return;
    const ui::HGDIOBJ oldFont = dc->SelectObject(TableFont());
    const int oldMode = dc->SetBkMode(ui::TRANSPARENT);
    const ui::COLORREF oldText = dc->GetTextColor();
    DrawFrame(dc, clip);
    const int start = ColRowToCellIndex(scrollCol_, scrollRow_);
    if (rowsInUse_ > 0 && start >= 0) {
        for (int i = start; i < int(cells_.size()); ++i) {
            const auto [column, row] = CellIndexToColRow(i);
            if (row >= rowsInUse_) break;
            ui::Rect r;
            if (!GetCellRect(column, row, &r)) break;
            // Must come before the clip test, which uses the placed rectangle, and before the sign
            // is read and cut off, as it fills empty cells.
            PlaceCellText(&r, i, dc);
            // An empty clip means that all is drawn. Cells are skipped rather than ending the
            // loop, because the next panel starts at the top again.
            if (!clip.IsRectEmpty() && (r.top >= clip.bottom || r.right < clip.left || r.left > clip.right)) continue;
            const GridLine& line = GoverningLine(i);
            if (!(line.flags & kLineValue)) continue;
            const std::string& text = cells_[size_t(i)];
            const char sign = text.empty() ? ' ' : text[0];
            const ui::COLORREF colour = line.valueColour ? *line.valueColour : ColourOfSign(sign);
            const bool noValue = text == GetNoValueText();
            if ((line.flags & kLineLeadMarker) && !noValue)
                DrawSmallSymbol(dc, r.left - 10, r.top + (r.Height() - 10) / 2, colour, sign == '-' ? 0 : 1);
            std::string shown = (line.flags & kLineKeepSign) ? text : text.substr(1);
            // With kLineKeepSign, "+1.20" is shown as 1.20 while "-1.20" keeps its minus. The
            // colour already tells a rise.
            if (!shown.empty() && shown[0] == '+') shown.erase(0, 1);
            // Fills only behind the text, measured after the cuts above. Colours are stored as
            // blue, green, red, so 0xFF0000 is blue.
            if (i == hoverCell_) {
                const int w = dc->GetTextExtent(shown).cx;
                dc->FillSolidRect(ui::Rect(r.right - w - 1, r.top + 2, r.right + 1, r.bottom + 1), 0xFF0000);
            }
            ui::Rect textRect = r;
            // The test is on the cell index, not the column: with 2 columns, cell 3 is column 1 of
            // row 1 and cell 4 is column 0 of row 2. Right-aligned text keeps its place when the
            // left edge moves.
            if ((i == 3 || i == 4) && line.format == 2) {
                textRect.left -= 10;
                if (shown == " －") shown = "0";
            }
            dc->SetTextColor(colour);
            dc->DrawText(shown, &textRect, line.format | ui::DT_SINGLELINE);
            // A text that starts with a space, such as the dash for no value, gets no symbol.
            if ((line.flags & kLineArrowMarker) && !shown.empty() && shown[0] != ' ') {
                const int16_t item = sign == '+' ? kColorRise : sign == '-' ? kColorFall : kColorFlat;
                const uint32_t style = sign == '+' ? 1 : sign == '-' ? 0 : 0x40001;
                DrawSmallSymbol(dc, r.right + 2, r.top + 2, GetPublicData()->GetColor(item), style);
            }
            if (TestStyle(kTableSelectable) && column == selCol_ && row == selRow_) {
                ui::Pen red(ui::PS_SOLID, 1, 0x0000FF);
                ScopedSelect select(dc, red.GetSafeHandle());
                // Rectangle fills its inside with the current brush; the null brush keeps the
                // value just drawn visible.
                ScopedSelect hollow(dc, ui::GetStockObject(ui::NULL_BRUSH));
                dc->Rectangle(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
            }
        }
    }
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
}

// ---- request ----

RequestPacket CDrawRTable::MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length, int,
                                             std::vector<StockUserInfo*>*, std::vector<RequestPacket>*,
                                             std::vector<int16_t>*) {
    StockUserInfo* own = GetStock();
    if (!own) return nullptr;
    QuoteRequest request;
    request.head.type = kQuoteRequestType;
    request.head.index = uint8_t(kind);
    request.head.key = GetRequesterKey();
    request.head.code = own->codeInfo;
    request.head.count = 1;
    request.code = own->codeInfo;
    RequestPacket packet(new uint8_t[sizeof request]);
    // The structure is sent as raw bytes, so QuoteRequest must stay trivially copyable and hold no
    // pointers.
    std::memcpy(packet.get(), &request, sizeof request);
    if (instrument) *instrument = own;
    if (length) *length = int16_t(sizeof request);
    return packet;
}
