/*
 * Lays out a list of texts in a grid of equal cells, draws it and moves a cursor or a multiple
 * selection through it by mouse and keyboard. SetItems measures the texts and Layout derives the
 * cell size, offsets and outer rectangle from that, so measuring has to come first. Drawing, hit
 * testing and repainting then all go from index to cell to rectangle through the same few helpers.
 * The cursor is kept as a column and row, the selection as item indexes in the order they were
 * picked.
 */
#include "chart/text_list.h"

#include <algorithm>
#include <cstdlib>

#include "chart/base_dc.h"
#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "ui/dc.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/system.h"

namespace {
constexpr unsigned kCursorIconId = 28603;
constexpr int kTopMargin = 10;
// Colour values hold blue in the high byte and red in the low one, so this is pure red.
constexpr ui::COLORREF kCursorFrame = 0x0000FF;
// The colour-table slots of the alternate text, selected text and selection fill.
constexpr int kAlternateSlot = 12;
constexpr int kSelectedSlot = 13;
constexpr int kSelectionFillSlot = 14;
// The default scheme leaves the three slots unset (id -1): a selection then shows white text
// on dark blue and the checkered rows keep the text colour.
constexpr ui::COLORREF kDefaultSelectedText = 0xFFFFFF;
constexpr ui::COLORREF kDefaultSelectionFill = 0x800000;

// The pointer leads into the shared colour table, so a colour changed there later shows at the
// next draw. Null stands for an unset slot and makes the drawing code fall back.
const ui::COLORREF* SlotColour(int slot) {
    const ColorProperty& item = GetPublicData()->colors[slot];
    return item.id == -1 ? nullptr : &item.colour;
}
}  // namespace

CDrawList::CDrawList() {
    alternateColor_ = SlotColour(kAlternateSlot);
    selectedColor_ = SlotColour(kSelectedSlot);
    selectionFill_ = SlotColour(kSelectionFillSlot);
}

// A count below 1 leaves that direction open, to grow with the items; if both are open, one column
// is used. The text colour is kept as a pointer, so it must outlive the list.
CDrawList::CDrawList(const ui::Rect& rect, int columns, int rows, ui::HFONT font,
                     const ui::COLORREF* textColor, uint32_t style)
    : CDrawList() {
    rect_ = rect;
    columns_ = columns;
    rows_ = rows;
    if (columns_ < 1 && rows_ < 1) columns_ = 1;
    font_ = font;
    textColor_ = textColor;
    AddStyle(style);
    iconWidth_ = ui::GetSystemMetrics(ui::SM_CXICON);
    if (style & kListCursorIcon) icon_ = ui::LoadIcon(0, kCursorIconId);
    ui::LOGFONT lf;
    // A font's lfHeight is negative when it gives the character height, hence the absolute value.
    const int h = (font_ && ui::GetObject(font_, &lf)) ? std::abs(lf.lfHeight) : 12;
    cellWidth_ = columns_ >= 1 ? rect.Width() / columns_ : rect.Width();
    minWidth_ = cellWidth_;
    lineHeight_ = h + 2;
    cellHeight_ = rows_ >= 1 ? rect.Height() / rows_ : lineHeight_;
    cellHeight_ = std::max(cellHeight_, lineHeight_);
    if (style & kListCompact) cellHeight_ = h + 6;
    textOffsetY_ = (style & kListCentreY) ? (cellHeight_ - lineHeight_) / 2 : 0;
    textOffsetX_ = icon_ ? iconWidth_ : 0;
}

// An open count is rounded up from the items: 7 items in 3 rows need (7 - 1) / 3 + 1 = 3 columns.
// With no items and one row the result is 0, so callers that divide by it raise it to 1 first.
int CDrawList::Columns() const {
    const int n = int(items_.size());
    if (columns_ >= 1) return columns_;
    return rows_ >= 1 ? (n - 1) / rows_ + 1 : 1;
}

int CDrawList::Rows() const {
    const int n = int(items_.size());
    if (rows_ >= 1) return rows_;
    return (n - 1) / std::max(columns_, 1) + 1;
}

// An index equal to the item count is accepted and gives the cell just past the last item, which
// the key handler uses as an end mark. In column-major order with 3 rows, index 5 is column 1, row
// 2.
ListCell CDrawList::IndexToCell(int index) const {
    if (index < 0 || index > int(items_.size())) return {-1, -1};
    if (TestStyle(kListColumnMajor)) {
        const int r = std::max(Rows(), 1);
        return {index / r, index % r};
    }
    const int c = std::max(Columns(), 1);
    return {index % c, index / c};
}

// The reverse of IndexToCell, without an upper check: a cell in the unfilled part of the grid
// gives an index at or past the item count.
int CDrawList::CellToIndex(int column, int row) const {
    if (column < 0 || row < 0) return -1;
    return TestStyle(kListColumnMajor) ? row + column * Rows() : column + row * Columns();
}

ui::Rect CDrawList::GetCellRect(int column, int row) const {
    ui::Rect r;
    r.left = rect_.left + column * cellWidth_;
    r.right = r.left + cellWidth_;
    r.top = rect_.top + kTopMargin + row * cellHeight_;
    r.bottom = r.top + cellHeight_;
    // When the centring offset is too narrow for the icon, the cell grows to the left by the
    // shortfall. With offset 10 and icon 32 it starts 22 pixels earlier, and GetTextRect then adds
    // 32, so the text itself stays where it was.
    if (TestStyle(kListCursorIcon) && textOffsetX_ < iconWidth_)
        r.left = r.left + textOffsetX_ - iconWidth_;
    return r;
}

ui::Rect CDrawList::GetItemRect(int index) const {
    const ListCell cell = IndexToCell(index);
    return GetCellRect(cell.column, cell.row);
}

// The result hugs the text and not the cell, so a click on the blank part of a cell is a miss. The
// list font is selected for measuring, so callers need not select it.
ui::Rect CDrawList::GetTextRect(const ui::Rect& cell, int index, ui::DC* dc) const {
    const std::string& text = (index >= 0 && index < int(items_.size())) ? items_[size_t(index)]
                                                                         : std::string();
    ui::Size extent;
    if (dc) {
        ui::HGDIOBJ old = font_ ? dc->SelectObject(font_) : 0;
        extent = dc->GetTextExtent(text);
        if (old) dc->SelectObject(old);
    }
    const int x = (TestStyle(kListCursorIcon) && textOffsetX_ < iconWidth_) ? iconWidth_
                                                                             : textOffsetX_;
    return ui::Rect(ui::Point(cell.left + x, cell.top + textOffsetY_), extent);
}

// A multiple selection has no single current item, so it reports -1 even though a cursor exists.
int CDrawList::GetCurrentIndex() const {
    if (TestStyle(kListMultiSelect)) return -1;
    return CellToIndex(cursorColumn_, cursorRow_);
}

// In multi-select mode the result is the position in the selection, not the item index, so test it
// for >= 0 and not for truth.
int CDrawList::IsSelected(int index) const {
    if (TestStyle(kListMultiSelect)) {
        auto it = std::find(selection_.begin(), selection_.end(), uint32_t(index));
        return it == selection_.end() ? -1 : int(it - selection_.begin());
    }
    return index == CellToIndex(cursorColumn_, cursorRow_) ? index : -1;
}

void CDrawList::RepaintCell(int column, int row, CQXView* view) {
    if (!view || column < 0 || row < 0) return;
    const ui::Rect cell = GetCellRect(column, row);
    InvalidateRect(cell.left, cell.top, cell.right, cell.bottom);
    // For a view other than the list's own, the invalid area is narrowed to this cell during the
    // call and then put back, so the area pending for the own view survives.
    if (view != view_) {
        const ui::Rect saved = invalid_;
        invalid_ = cell;
        view->InvalidateObject(this);
        invalid_ = saved;
    }
}

// Only the new cell is repainted. Callers repaint the old cell before calling, or the former
// cursor mark would stay on screen.
void CDrawList::MoveCursor(int column, int row, CQXView* view) {
    cursorColumn_ = column;
    cursorRow_ = row;
    RepaintCell(column, row, view);
}

// Without multi-select this just moves the cursor. With it, a second toggle removes the item, and
// a new pick goes to the end, which preserves picking order.
int CDrawList::ToggleSelection(int index, CQXView* view) {
    if (index < 0 || index >= int(items_.size())) return -1;
    if (TestStyle(kListMultiSelect)) {
        auto it = std::find(selection_.begin(), selection_.end(), uint32_t(index));
        if (it != selection_.end())
            selection_.erase(it);
        else
            selection_.push_back(uint32_t(index));
    }
    RepaintCell(cursorColumn_, cursorRow_, view);
    RepaintCell(cursorColumn_, cursorRow_, view);
    const ListCell cell = IndexToCell(index);
    MoveCursor(cell.column, cell.row, view);
    return index;
}

void CDrawList::ClearSelection(CQXView* view) {
    selection_.clear();
    if (view) view->InvalidateObject(nullptr);
}

// The size is a wish: cells never shrink below the measured text, and the rectangle is rebuilt
// from the cells. A width of 300 for 3 columns with a minimum of 120 ends up 360 wide.
void CDrawList::Layout(ui::Size size) {
    const int c = std::max(Columns(), 1);
    const int r = std::max(Rows(), 1);
    cellHeight_ = size.cy / r;
    cellWidth_ = TestStyle(kListWidestCell) ? minWidth_ : std::max(size.cx / c, minWidth_);
    rect_.right = rect_.left + c * cellWidth_;
    cellHeight_ = std::max(cellHeight_, lineHeight_);
    // Compact rows override the height just computed, whatever space was offered.
    if (TestStyle(kListCompact)) cellHeight_ = lineHeight_ + 4;
    rect_.bottom = rect_.top + r * cellHeight_;
    textOffsetY_ = TestStyle(kListCentreY) ? (cellHeight_ - lineHeight_) / 2 : 0;
    textOffsetX_ = TestStyle(kListCentreX) ? (cellWidth_ - minWidth_) / 2 : 0;
    invalid_ = rect_;
}

// Texts are added after the existing ones, so selected indexes stay valid. The cell minimum only
// grows, as it starts from its former value.
int CDrawList::SetItems(const std::vector<std::string>& texts, CQXView* view) {
    items_.insert(items_.end(), texts.begin(), texts.end());
    // Measure with the list font on a context of the view's window (a memory one without).
    ui::DC measure;
    measure.CreateCompatibleDC(nullptr);
    ui::HGDIOBJ old = font_ ? measure.SelectObject(font_) : 0;
    ui::TEXTMETRIC tm{};
    measure.GetTextMetrics(&tm);
    lineHeight_ = tm.tmHeight + tm.tmExternalLeading;
    for (const std::string& text : items_)
        minWidth_ = std::max<int32_t>(minWidth_, measure.GetTextExtent(text).cx);
    if (old) measure.SelectObject(old);
    Layout(rect_.GetSize());
    cursorColumn_ = 0;
    cursorRow_ = 0;
    // A list wider than the view gives up height for the horizontal scroll bar, and a taller one
    // gives up width for the vertical bar. Both tests use the rectangle from the first layout, and
    // the second layout runs just once.
    if (view) {
        ui::Rect client;
        view->GetViewRect(&client);
        ui::Size size = rect_.GetSize();
        bool reduce = false;
        if (!client.IsRectEmpty() && rect_.Width() > client.Width()) {
            size.cy -= ui::GetSystemMetrics(ui::SM_CYHSCROLL);
            reduce = true;
        }
        if (!client.IsRectEmpty() && rect_.Height() > client.Height()) {
            size.cx -= ui::GetSystemMetrics(ui::SM_CXVSCROLL);
            reduce = true;
        }
        if (reduce) SetSize(size, view);
    }
    return int(items_.size());
}

void CDrawList::SetSize(ui::Size size, CQXView* view) {
    Layout(size);
    if (view) {
        // The extent has to follow Layout, which may have made the rectangle larger than the size
        // asked for.
        view->SetScrollExtent(rect_.Width(), rect_.Height(), 2);
        view->InvalidateObject(this);
    }
}

void CDrawList::Draw(ui::DC* dc, const ui::Rect& clip) {
    if (!dc) return;
    ui::HGDIOBJ oldFont = font_ ? dc->SelectObject(font_) : 0;
    const int oldMode = dc->SetBkMode(ui::TRANSPARENT);
    const ui::COLORREF oldText = dc->SetTextColor(Colour(textColor_, 0));
    // A CQXBaseDC gets its pen and brush through its own select calls further down; other contexts
    // use the plain ones.
    auto* printAware = dynamic_cast<CQXBaseDC*>(dc);
    for (int i = 0; i < int(items_.size()); ++i) {
        const ListCell cell = IndexToCell(i);
        const ui::Rect text = GetTextRect(GetCellRect(cell.column, cell.row), i, dc);
        ui::Rect hit;
        // Skipping here also skips the cursor mark of that item.
        if (!hit.IntersectRect(text, clip)) continue;
        ui::COLORREF colour = Colour(textColor_, 0);
        if (TestStyle(kListCheckered) && (cell.column + cell.row) % 2 == 0)
            colour = Colour(alternateColor_, colour);
        // Tested after the checkered colour so that a selected item's text colour wins over it.
        if (TestStyle(kListMultiSelect) && IsSelected(i) >= 0) {
            dc->FillSolidRect(text, Colour(selectionFill_, kDefaultSelectionFill));
            colour = Colour(selectedColor_, kDefaultSelectedText);
        }
        dc->SetTextColor(colour);
        ui::Rect box = text;
        dc->DrawText(items_[size_t(i)].c_str(), -1, &box, ui::DT_SINGLELINE | ui::DT_NOCLIP);
        if (cell.column != cursorColumn_ || cell.row != cursorRow_) continue;
        // The icon fills the gap kept free to the left of the text and replaces the frame.
        if (icon_) {
            dc->DrawIcon(text.left - iconWidth_, text.top, icon_);
            continue;
        }
        ui::Pen pen(ui::PS_SOLID, 1, kCursorFrame);
        ui::Rect frame = text;
        frame.InflateRect(1, 1);
        ui::HGDIOBJ oldPen, oldBrush;
        if (printAware) {
            oldPen = printAware->SelectPen(ui::HPEN(pen.GetSafeHandle()));
            // The rectangle is drawn after the text, so without the empty brush it would paint
            // over it.
            oldBrush = printAware->SelectStockObject(ui::NULL_BRUSH);
        } else {
            oldPen = dc->SelectObject(pen);
            oldBrush = dc->SelectStockObject(ui::NULL_BRUSH);
        }
        dc->Rectangle(frame);
        // The pen is destroyed at the end of this pass and must not still be selected then.
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
    }
    if (oldFont) dc->SelectObject(oldFont);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
}

// Returns the item index plus 1, so that 0 can mean a miss.
int CDrawList::HitTest(int x, int y, CQXView* view, int toggle) {
    ui::DC measure;
    measure.CreateCompatibleDC(nullptr);
    for (int i = 0; i < int(items_.size()); ++i) {
        const ListCell cell = IndexToCell(i);
        if (!GetTextRect(GetCellRect(cell.column, cell.row), i, &measure).PtInRect({x, y})) continue;
        if (toggle) {
            ToggleSelection(i, view);
        } else if (i != CellToIndex(cursorColumn_, cursorRow_)) {
            // Has to come before MoveCursor, while the members still name the old cell.
            RepaintCell(cursorColumn_, cursorRow_, view);
            MoveCursor(cell.column, cell.row, view);
        }
        return i + 1;
    }
    return 0;
}

// A double click is turned into the Enter key, so both take the same route through the window.
void CDrawList::OnDblClkHandle(int, CQXView* view) {
    if (view && view->GetSafeHwnd()) ui::SendMessage(view->GetSafeHwnd(), ui::WM_KEYDOWN, ui::VK_RETURN, 0);
}

int CDrawList::OnViewKeyDown(unsigned key, unsigned, unsigned, CQXView* view) {
    RepaintCell(cursorColumn_, cursorRow_, view);
    const int n = int(items_.size());
    if (n == 0) return 0;
    const int c = std::max(Columns(), 1);
    const int r = std::max(Rows(), 1);
    // The first free cell after the last item. With 7 items in 3 columns, row by row, it is column
    // 1, row 2: Left from column 0 of that row wraps to 2, which is past the end, and is pulled
    // back to 0.
    const ListCell last = IndexToCell(n);
    int col = cursorColumn_, row = cursorRow_;
    switch (key) {
        case ui::VK_RETURN:
            if (!TestStyle(kListMultiSelect)) return 0;
            ToggleSelection(CellToIndex(cursorColumn_, cursorRow_), view);
            return 1;
        case ui::VK_LEFT:
            col = col - 1 < 0 ? c - 1 : col - 1;
            if (row == last.row && col >= last.column) col = std::max(last.column - 1, 0);
            break;
        case ui::VK_UP:
            row = row - 1 < 0 ? r - 1 : row - 1;
            // Wrapping up into an unfilled part of the last row lands one row higher, on a real
            // item.
            if (col >= last.column && row == last.row) row = std::max(last.row - 1, 0);
            break;
        case ui::VK_RIGHT:
            ++col;
            if (col > c - 1 || (row == last.row && col >= last.column)) col = 0;
            break;
        case ui::VK_DOWN:
            ++row;
            if (row > r - 1 || (row == last.row && col >= last.column)) row = 0;
            break;
        case 'C':
        case 'c':
            // A negative key state means that the key, here Alt, is held down.
            if (TestStyle(kListMultiSelect) && ui::GetKeyState(ui::VK_MENU) < 0) {
                ClearSelection(view);
                return 1;
            }
            return 0;
        default:
            return 0;
    }
    MoveCursor(col, row, view);
    if (view) {
        const ui::Rect cell = GetCellRect(col, row);
        view->ScrollToRect(cell.left, cell.top, cell.right, cell.bottom);
    }
    return 1;
}
