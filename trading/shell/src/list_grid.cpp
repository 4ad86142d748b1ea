/*
 * Implements a report list whose columns come from an ini file and whose rows it paints itself.
 * ReadColumnSet yields parallel lists, InsertShown turns the chosen indexes into columns and fills
 * columnIndexById, and the ById methods use that map, so callers need not know the column order.
 * PrepareWindow sets the owner-draw style and takes over the header, whether the window is created
 * or subclassed. DrawItem then combines row colours, cellColors and the header's formats, while
 * OnChildNotify answers with the row height.
 */
#include "trading/shell/list_grid.h"

#include <cctype>
#include <cstdlib>

#include "base/profile.h"
#include "trading/common_helpers.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/image_list.h"
#include "ui/input.h"
#include "ui/system.h"

namespace trading::shell {

namespace {
constexpr const char* kColumnSection = "Info";
constexpr int kCellPadding = 5;
}  // namespace

std::vector<std::string> SplitListItems(const std::string& value) {
    std::vector<std::string> out;
    SplitStdStrings(value, kListSeparator, out, true, true);
    return out;
}

// Reads the leading digits of each item: "80px" gives 80, and "-1" gives 0 because it starts with
// no digit. A bad item still yields a number, so later entries keep their index.
std::vector<int> SplitListInts(const std::string& value) {
    std::vector<int> out;
    for (const std::string& item : SplitListItems(value)) {
        int v = 0;
        for (char c : item) {
            if (c < '0' || c > '9') break;
            // v is at most 1000000 before this step, so the product cannot overflow; "12345678"
            // stops at 1234567.
            v = v * 10 + (c - '0');
            if (v > 1000000) break;  // no column set comes near; keeps the value sane
        }
        out.push_back(v);
    }
    return out;
}

std::string JoinListItems(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += s + std::string(kListSeparator);
    return out;
}

ColumnSet ReadColumnSet(const std::string& file) {
    const base::ProfileFile f(file);
    ColumnSet set;
    // The first four lists run in parallel, one entry per column, while shown holds indexes into
    // them in display order.
    set.ids = SplitListItems(f.GetString(kColumnSection, "AllColumnIDs"));
    set.names = SplitListItems(f.GetString(kColumnSection, "AllColumnNames"));
    set.widths = SplitListInts(f.GetString(kColumnSection, "AllColumnWidths"));
    set.aligns = SplitListInts(f.GetString(kColumnSection, "AllColumnAligns"));
    set.shown = SplitListInts(f.GetString(kColumnSection, "UserColumnIndexs"));
    return set;
}

// Removes no existing columns, so a reload needs Clear first. Only accepted columns advance
// position: with three columns defined and shown holding 2, 9, 0, column 2 lands at position 0, 9
// is skipped and column 0 lands at position 1. The column that lands first gets firstExtra added
// to its width.
void CGuiGridCtrl::InsertShown(const ColumnSet& set, int firstExtra) {
    const int n = int(set.ids.size());
    int position = 0;
    shownIds_.clear();
    columnIndexById.clear();
    for (int k : set.shown) {
        // A stored index outside the complete set names no column.
        if (k < 0 || k >= n || k >= int(set.names.size()) || k >= int(set.widths.size()) ||
            k >= int(set.aligns.size()))
            continue;
        const int align = set.aligns[size_t(k)];
        const int fmt = align == 1 ? ui::LVCFMT_RIGHT : align == 2 ? ui::LVCFMT_CENTER
                                                                     : ui::LVCFMT_LEFT;
        const int width = set.widths[size_t(k)] + (position == 0 ? firstExtra : 0);
        InsertColumn(position, set.names[size_t(k)].c_str(), fmt, width);
        shownIds_.push_back(set.ids[size_t(k)]);
        columnIndexById.emplace(set.ids[size_t(k)], position);  // the first keeps a shared id
        ++position;
    }
}

void CGuiGridCtrl::LoadColumns(const std::string& file) { InsertShown(ReadColumnSet(file), 3); }

void CGuiGridCtrl::LoadColumnsWithDefaults(const std::string& file, int count,
                                           const std::string& ids, const std::string& names,
                                           const std::string& widths,
                                           const std::string& aligns) {
    ColumnSet set = ReadColumnSet(file);
    const size_t n = size_t(std::max(0, count));
    // The lists are matched by index, so a single one of the wrong length rejects the whole stored
    // set; the defaults then replace it and all n columns are shown. A shorter shown list is
    // valid, as it need not name every column.
    const bool valid = set.shown.size() <= n && set.ids.size() == n && set.names.size() == n &&
                       set.widths.size() == n && set.aligns.size() == n;
    if (!valid) {
        set.ids = SplitListItems(ids);
        set.names = SplitListItems(names);
        set.widths = SplitListInts(widths);
        set.aligns = SplitListInts(aligns);
        set.shown.clear();
        for (size_t i = 0; i < n; ++i) set.shown.push_back(int(i));
    }
    InsertShown(set, 0);
}

void CGuiGridCtrl::Clear() {
    DeleteAllItems();
    // The remaining columns move down after each deletion, so column 0 is deleted until the call
    // fails.
    while (DeleteColumn(0)) {
    }
    columnIndexById.clear();
    shownIds_.clear();
}

int CGuiGridCtrl::GetColumnIndex(const std::string& id) const {
    const auto it = columnIndexById.find(id);
    return it == columnIndexById.end() ? -1 : it->second;
}

// Returns 1 when the text was set, and 0 when the id is not among the shown columns or the list
// refused the text.
int CGuiGridCtrl::SetItemTextById(int row, const std::string& id, const std::string& text) {
    const int col = GetColumnIndex(id);
    if (col < 0) return 0;
    return SetItemText(row, col, text.c_str()) ? 1 : 0;
}

std::string CGuiGridCtrl::GetItemTextById(int row, const std::string& id) const {
    const int col = GetColumnIndex(id);
    return col < 0 ? std::string() : GetItemText(row, col, 1 << 16);
}

// Compares the whole cell text and returns the first matching row, or -1 when there is none or the
// id is not shown.
int CGuiGridCtrl::FindRowById(const std::string& id, const std::string& text) const {
    const int col = GetColumnIndex(id);
    if (col < 0) return -1;
    const int n = GetItemCount();
    for (int i = 0; i < n; ++i)
        if (GetItemText(i, col, 1 << 16) == text) return i;
    return -1;
}

// A cell has at most one entry, found by its row and column numbers, so a second call replaces the
// colour. Before the window exists the colour is only stored.
void CGuiGridCtrl::SetCellColor(int row, int column, ui::COLORREF color) {
    bool found = false;
    for (tagGridColor& c : cellColors) {
        if (c.row == row && c.column == column) {
            c.color = color;
            found = true;
            break;
        }
    }
    if (!found) cellColors.push_back({row, column, color});
    if (m_hWnd) {
        ui::Rect r;
        if (GetSubItemRect(row, column, ui::LVIR_BOUNDS, r)) InvalidateRect(&r);
    }
}

void CGuiGridCtrl::SetCellColorById(int row, const std::string& id, ui::COLORREF color) {
    const int col = GetColumnIndex(id);
    if (col >= 0) SetCellColor(row, col, color);
}

void CGuiGridCtrl::SetOddRowColor(ui::COLORREF c) {
    oddRowColor = c;
    if (m_hWnd) Invalidate();
}
void CGuiGridCtrl::SetEvenRowColor(ui::COLORREF c) {
    evenRowColor = c;
    if (m_hWnd) Invalidate();
}
void CGuiGridCtrl::SetSelectedRowColor(ui::COLORREF c) {
    selectedRowColor = c;
    if (m_hWnd) Invalidate();
}

void CGuiGridCtrl::SetInactiveFocusColor(bool mode, ui::COLORREF c) {
    // With mode true, c is ignored, because RowColour then derives the colour from
    // selectedRowColor.
    focusColorMode = mode;
    if (!mode) inactiveRowColor = c;
}

void CGuiGridCtrl::SetRowHeight(int pixels) {
    rowHeight = pixels;
    RemeasureRows();
}

// A list asks for its row height only at certain moments, such as a change of its position.
// Announcing such a change with the present size makes it send WM_MEASUREITEM again, which
// OnChildNotify answers with rowHeight.
void CGuiGridCtrl::RemeasureRows() {
    if (!m_hWnd) return;
    ui::Rect r;
    GetWindowRect(&r);
    ui::WINDOWPOS wp;
    wp.hwnd = m_hWnd;
    wp.cx = r.Width();
    wp.cy = r.Height();
    wp.flags = ui::SWP_NOMOVE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE | ui::SWP_NOOWNERZORDER;
    SendMessage(ui::WM_WINDOWPOSCHANGED, 0, ui::PackPtr(&wp));
}

ui::COLORREF CGuiGridCtrl::RowColour(int row, bool selected, bool focused,
                                     bool listHasFocus) const {
    // Row 0 counts as even. A row that is selected but not focused keeps its stripe. In
    // focusColorMode the subtraction takes from red, the low byte: RGB(192, 240, 236) becomes
    // RGB(92, 240, 236).
    ui::COLORREF c = row % 2 == 0 ? evenRowColor : oddRowColor;
    if (selected && focused && listHasFocus)
        c = selectedRowColor;
    else if (focused)
        c = focusColorMode ? selectedRowColor - 100 : inactiveRowColor;
    return c;
}

ui::COLORREF CGuiGridCtrl::CellTextColour(int row, int column, ui::COLORREF fallback) const {
    for (const tagGridColor& c : cellColors)
        if (c.row == row && c.column == column) return c.color;
    return fallback;
}

void CGuiGridCtrl::PrepareWindow() {
    // The view type is a field of several bits, so its whole mask is removed before LVS_REPORT is
    // set.
    ModifyStyle(ui::LVS_TYPEMASK | ui::LVS_NOCOLUMNHEADER | ui::WS_BORDER,
                ui::LVS_REPORT | ui::LVS_OWNERDRAWFIXED);
    ModifyStyleEx(ui::WS_EX_CLIENTEDGE, 0);
    SetExtendedStyle(GetExtendedStyle() | ui::LVS_EX_FULLROWSELECT);
    // This can run from both WM_CREATE and PreSubclassWindow, and the flag keeps the header from
    // being attached twice. The list's own wrapper gives up the handle first, so that one wrapper
    // at a time holds it.
    if (!headerSubclassed_) {
        if (ui::HeaderCtrl* h = GetHeaderCtrl()) {
            const ui::HWND hh = h->m_hWnd;
            h->Detach();
            headerSubclassed_ = header.Attach(hh);
        }
    }
    RemeasureRows();
}

void CGuiGridCtrl::PreSubclassWindow() {
    ui::ListCtrl::PreSubclassWindow();
    PrepareWindow();
}

// Draws on the parent, because the 2-pixel pen straddles the window edge and part of the line
// falls outside the list.
void CGuiGridCtrl::DrawFrame() {
    const ui::HWND parent = ui::GetParent(m_hWnd);
    if (!parent) return;
    ui::Rect r;
    GetWindowRect(&r);
    // The rectangle is passed as two points, its top-left and bottom-right corners, and converted
    // from screen to parent coordinates.
    ui::MapWindowPoints(0, parent, reinterpret_cast<ui::Point*>(&r), 2);
    ui::ClientDC dc(parent);
    ui::Pen pen(ui::PS_SOLID, 2, borderColor);
    const ui::HGDIOBJ oldPen = dc.SelectObject(pen);
    // With the null brush, Rectangle draws just the outline and does not fill over the list.
    const ui::HGDIOBJ oldBrush = dc.SelectObject(ui::GetStockObject(ui::NULL_BRUSH));
    dc.Rectangle(r);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

void CGuiGridCtrl::DrawItem(ui::DRAWITEMSTRUCT* dis) {
    if (!dis || !dis->hDC) return;
    ui::DC& dc = *dis->hDC;
    const int row = int(dis->itemID);
    const ui::UINT state = GetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    const bool hasFocus = ui::GetFocus() == m_hWnd;
    const ui::COLORREF back = RowColour(row, (state & ui::LVIS_SELECTED) != 0,
                                        (state & ui::LVIS_FOCUSED) != 0, hasFocus);
    ui::Rect rc = dis->rcItem;
    dc.FillSolidRect(rc, back);
    {
        ui::Pen line(ui::PS_SOLID, 1, gridLineColor);
        const ui::HGDIOBJ old = dc.SelectObject(line);
        // The line uses the last pixel row inside the item, so the fill of the next item does not
        // cover it.
        dc.MoveTo(rc.left, rc.bottom - 1);
        dc.LineTo(rc.right, rc.bottom - 1);
        dc.SelectObject(old);
    }
    const ui::COLORREF textDefault = GetTextColor() == ui::CLR_DEFAULT
                                         ? ui::GetSysColor(ui::COLOR_WINDOWTEXT)
                                         : GetTextColor();
    dc.SetBkMode(ui::TRANSPARENT);
    // Without an attached header the count is 0, and the row gets its background and grid line but
    // no text.
    const int columns = header.m_hWnd ? header.GetItemCount() : 0;
    for (int col = 0; col < columns; ++col) {
        ui::Rect cell;
        // LVIR_LABEL is needed because LVIR_BOUNDS gives the whole row for column 0.
        if (!GetSubItemRect(row, col, ui::LVIR_LABEL, cell)) continue;
        cell.left += kCellPadding;
        cell.right -= kCellPadding;
        ui::HDITEM hi;
        hi.mask = ui::HDI_FORMAT;
        header.GetItem(col, &hi);
        // The low two bits of the format hold the justification; other flags share the same value.
        const int just = hi.fmt & 0x3;
        const ui::UINT align = just == ui::HDF_RIGHT    ? ui::DT_RIGHT
                               : just == ui::HDF_CENTER ? ui::DT_CENTER
                                                        : ui::DT_LEFT;
        std::string text = GetItemText(row, col, 1 << 16);
        if (col == 0 && !text.empty()) {
            // The first column is cut with "..." when it does not fit.
            const int width = cell.Width();
            if (dc.GetTextExtent(text).cx > width) {
                size_t fit = 0;
                while (fit < text.size()) {
                    // A byte from 0x81 up starts a two-byte character, so both bytes are measured
                    // together and the pair is not split.
                    const size_t next = fit + (static_cast<unsigned char>(text[fit]) >= 0x81 &&
                                                       fit + 1 < text.size()
                                                   ? 2
                                                   : 1);
                    if (dc.GetTextExtent(std::string_view(text).substr(0, next)).cx > width) break;
                    fit = next;
                }
                // Characters at the end give way to the dots: if six of "ABCDEFGH" fit, "ABC..."
                // is drawn. When not even the first one fits, the text stays whole and DrawText
                // clips it to the cell.
                if (fit > 0) {
                    std::string cut = text.substr(0, fit);
                    for (int i = 0; i < 3 && !cut.empty(); ++i) {
                        const bool dbcs = cut.size() >= 2 &&
                                          static_cast<unsigned char>(cut[cut.size() - 2]) >= 0x81;
                        cut.erase(cut.size() - (dbcs ? 2 : 1));
                    }
                    text = cut + "...";
                }
            }
        }
        // The first column stays in the default colour, whatever cellColors holds for it.
        dc.SetTextColor(col == 0 ? textDefault : CellTextColour(row, col, textDefault));
        dc.DrawText(text, &cell, align | ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_NOPREFIX);
    }
}

bool CGuiGridCtrl::OnChildNotify(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam,
                                 ui::LRESULT* result) {
    if (message == ui::WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<ui::MEASUREITEMSTRUCT*>(lParam);
        if (mis) mis->itemHeight = ui::UINT(rowHeight);
        if (result) *result = 1;
        return true;
    }
    return ui::ListCtrl::OnChildNotify(message, wParam, lParam, result);
}

ui::LRESULT CGuiGridCtrl::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_CREATE: {
            const ui::LRESULT r = ui::ListCtrl::WindowProc(message, wParam, lParam);
            // A result of -1 means that creation failed, so there is no window to prepare.
            if (r != -1) PrepareWindow();
            return r;
        }
        case ui::WM_NCPAINT: {
            const ui::LRESULT r = ui::ListCtrl::WindowProc(message, wParam, lParam);
            DrawFrame();
            return r;
        }
        case ui::WM_SETFONT: {
            const ui::LRESULT r = ui::ListCtrl::WindowProc(message, wParam, lParam);
            // A new font can change the row height the list works with, so rowHeight is put in
            // force again.
            RemeasureRows();
            return r;
        }
        case ui::WM_DESTROY:
            // Lets go of the header before it is destroyed along with the list. Resetting the flag
            // allows a window created later to attach its own header.
            if (headerSubclassed_) {
                header.Detach();
                headerSubclassed_ = false;
            }
            break;
        default:
            break;
    }
    return ui::ListCtrl::WindowProc(message, wParam, lParam);
}

// Each of the three arrays must hold at least count entries.
void InsertListColumns(ui::ListCtrl& list, int count, const char* const titles[],
                       const int formats[], const int widths[]) {
    for (int i = 0; i < count; ++i) list.InsertColumn(i, titles[i], formats[i], widths[i]);
}

void SetListCtrlStyle(CGuiGridCtrl& grid, int rowHeight) {
    grid.SetRowHeight(rowHeight);
    grid.SetOddRowColor(ui::RGB(255, 255, 255));
    // Row 0 is even, so the striping starts with this pale yellow.
    grid.SetEvenRowColor(ui::RGB(255, 255, 224));
    grid.SetSelectedRowColor(ui::RGB(192, 240, 236));
    grid.SetBorderColor(ui::RGB(255, 255, 255));
    grid.Header().SetTextColor(ui::RGB(0, 0, 0));
    grid.Header().SetBackColor(ui::RGB(240, 243, 245));
    grid.Header().SetBorderColor(ui::RGB(169, 169, 169));
}

}  // namespace trading::shell
