// The quote table's menus and the mouse work behind them: the cell menu with the column sets of
// the template file, the header menu of the commands, dragging a row's instrument to the linked
// view, and removing the selected rows from the block that the table shows.
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <strings.h>

#include "grid/column_dictionary.h"
#include "grid/quote_table.h"
#include "common/ui/menu_base.h"
#include "ui/input.h"

namespace {

// Runs the quote table's popup menus, the row drag and the removal of selected rows from a block.
// The column sets come from two callbacks installed with SetColumnSetTemplates; a callback that is
// not set counts as an empty list. The cell menu numbers its commands by position in the name
// list, and ApplyColumnSetAt turns a position back into a name and makes it the tab title. Both
// fetch the list afresh, so its order must hold between showing the menu and applying the choice.
ColumnSetTemplates& Templates() {
    static ColumnSetTemplates templates;
    return templates;
}

std::vector<std::string> TemplateNames() {
    return Templates().names ? Templates().names() : std::vector<std::string>();
}

std::vector<std::vector<std::string>> TemplateEntries(const std::string& name) {
    return Templates().load ? Templates().load(name) : std::vector<std::vector<std::string>>();
}

// Walks up the runtime class chain, so a table derived from the named class matches too.
bool IsOfClass(const ui::Window* window, std::string_view name) {
    if (!window) return false;
    for (const base::RuntimeClass* cls = window->GetRuntimeClass(); cls; cls = cls->baseClass)
        if (name == cls->className) return true;
    return false;
}

// Loads a menu of the resources and shows its first popup at the cursor for the table.
void TrackFirstPopup(ui::UINT menuId, CQXGridTable* table,
                     const std::function<void(ui::Menu*)>& fill) {
    CTavMenu menu;
    if (!menu.LoadMenu(menuId)) return;
    CTavMenu* popup = menu.GetSubMenu(0);
    if (!popup || !popup->GetSafeHmenu()) return;
    if (fill) fill(popup);
    // The menu opens where the cursor is now, which is why ShowCellMenu and ShowHeaderMenu leave
    // their point arguments unused.
    ui::Point at;
    ui::GetCursorPos(&at);
    popup->TrackPopupMenu(ui::TPM_LEFTALIGN | ui::TPM_RIGHTBUTTON, at.x, at.y, table);
}

}  // namespace

void SetColumnSetTemplates(ColumnSetTemplates templates) { Templates() = std::move(templates); }

std::vector<int> ColumnSetIds(const std::string& name) {
    std::vector<int> ids;
    if (name.empty()) return ids;
    for (const auto& entry : TemplateEntries(name)) {
        if (entry.empty()) continue;
        char* end = nullptr;
        const long id = std::strtol(entry[0].c_str(), &end, 10);
        // The whole field must be a number from 1 to 65535 with a column definition: "10049x" and
        // "70000" are dropped, and an empty field is dropped because it reads as 0. The upper
        // limit keeps the cast to uint16_t from turning a large number into another column's id.
        if (!*end && id > 0 && id <= 0xFFFF && GetColumnDef(uint16_t(id))) ids.push_back(int(id));
    }
    return ids;
}

void CQXGridTable::ShowCellMenu(ui::Point, const std::string&) {
    if (IsHeaderHidden() || !IsOfClass(this, "CGridTableReport") || !AcceptsTabSwitch()) return;
    TrackFirstPopup(kCellMenuId, this, [this](ui::Menu* popup) { BuildContextMenu(popup); });
}

void CQXGridTable::ShowHeaderMenu(ui::Point, const GridCellId&) {
    // Right-panel pages show their own menu through the page view (the pages module).
    if (IsOfClass(this, "CGridTableDetailBase")) TrackFirstPopup(kHeaderMenuId, this, nullptr);
}

// Returns the number of items added. Names beyond kCmdColumnSetLast are left out, so that their
// ids do not run into other commands.
int CQXGridTable::BuildContextMenu(ui::Menu* popup) {
    if (!popup) return 0;
    const std::string current = GetTabTitle();
    const std::vector<std::string> names = TemplateNames();
    ui::UINT checked = 0;
    int added = 0;
    for (size_t i = 0; i < names.size() && kCmdColumnSetFirst + i <= kCmdColumnSetLast; ++i) {
        const ui::UINT id = kCmdColumnSetFirst + ui::UINT(i);
        popup->AppendMenu(ui::MF_STRING, id, names[i] + ":" + DescribeColumns(names[i]));
        // Upper and lower case count as equal here; if several names match the tab title, the last
        // of them gets the radio mark.
        if (strcasecmp(names[i].c_str(), current.c_str()) == 0) checked = id;
        ++added;
    }
    if (checked)
        popup->CheckMenuRadioItem(kCmdColumnSetFirst, kCmdColumnSetRadioLast, checked, ui::MF_BYCOMMAND);
    return added;
}

std::string CQXGridTable::DescribeColumns(const std::string& name) {
    const std::vector<std::vector<std::string>> entries = TemplateEntries(name);
    std::string text;
    int described = 0;
    // Only the first three entries are looked at, and unusable ones are not replaced by later
    // ones: five entries with an undefined second column give the first and third names followed
    // by "...".
    for (size_t i = 0; i < entries.size() && i < 3; ++i) {
        if (entries[i].empty()) continue;
        const long id = std::strtol(entries[i][0].c_str(), nullptr, 10);
        if (id <= 0 || id > 0xFFFF || !GetColumnDef(uint16_t(id))) continue;
        if (described++) text += ",";
        text += GetColumnName(uint16_t(id));
    }
    if (entries.size() > 3) text += "...";
    return text;
}

// The position is the index that BuildContextMenu adds to kCmdColumnSetFirst. A position outside
// the current list, or an empty name, changes nothing.
void CQXGridTable::ApplyColumnSetAt(int position) {
    const std::vector<std::string> names = TemplateNames();
    if (position < 0 || size_t(position) >= names.size() || names[size_t(position)].empty()) return;
    SetTabTitle(names[size_t(position)]);
}

// A drag starts only in a fixed column of a data row, at least two pixels inside the cell's edges.
// Returns 0 when no drag took place and 1 after one, even if there was no instrument or linked
// view to drop on.
int CQXGridTable::TrackRowDrag(ui::UINT, ui::Point pt) {
    const GridCellId cell = GetCellFromPt(pt);
    if (!IsValidCellId(cell) || cell.row < GetFixedRowCount() || cell.col >= GetFixedColumnCount())
        return 0;
    ui::Rect rc;
    if (!GetCellRect(cell.row, cell.col, &rc)) return 0;
    rc.DeflateRect(2, 2);
    if (!rc.PtInRect(pt)) return 0;

    SetCapture();
    // A running scroll timer is stopped before the tracking loop, and its id is cleared so that it
    // is not killed twice.
    if (m_autoScrollTimer) {
        KillTimer(m_autoScrollTimer);
        m_autoScrollTimer = 0;
    }
    const ui::HCURSOR inside = ui::LoadCursor(ui::GetResourceHandle(), kTableCursorDragInside);
    const ui::HCURSOR outside = ui::LoadCursor(ui::GetResourceHandle(), kTableCursorDragOutside);
    ui::Rect area;
    GetGridArea(&area);
    ui::Point moved;
    TrackCaptured([&](ui::Point p) {
        moved = ui::Point(p.x - pt.x, p.y - pt.y);
        const ui::HCURSOR shape = area.PtInRect(p) ? inside : outside;
        if (shape) ui::SetCursor(shape);
    });
    ui::ReleaseCapture();
    // Only sideways movement counts as a drag: releasing the button 40 pixels straight below the
    // start sends nothing.
    if (moved.x == 0) return 0;
    StockUserInfo* stock = GetFocusRecord();
    ui::Window* view = FindLinkedView();
    if (stock && view && view->IsWindow()) {
        StockDragRecord record;
        record.table = this;
        record.stock = stock;
        // The record lives on this stack frame and SendMessage returns only after the view has
        // handled it, so the view must copy what it wants to keep.
        view->SendMessage(kMsgDropStock, ui::WPARAM(m_hWnd), ui::PackPtr(&record));
    }
    return 1;
}

// Returns 0 whether or not rows were removed, so the result says nothing about success. An empty
// block name or selection leaves everything as it was.
int CQXGridTable::RemoveSelectedFromBlock(const std::string& blockName) {
    const CellRange range = GetSelectedCellRange();
    if (blockName.empty() || range.minRow < 0 || range.maxRow < range.minRow) return 0;
    // The rows to go are marked first, then deleted from the bottom up.
    constexpr uint32_t kSelected = GVIS_SELECTED, kMarked = 0x10;
    // The state of the first column after the fixed ones stands for the whole row, both when
    // marking and when deleting.
    const int col = GetFixedColumnCount();
    for (int row = range.minRow; row <= range.maxRow; ++row)
        if (GetItemState(row, col) & kSelected) SetItemState(row, col, kMarked);
    std::vector<StockUserInfo*> removed;
    for (int row = range.maxRow; row >= range.minRow; --row) {
        if (!(GetItemState(row, col) & kMarked)) continue;
        // The instrument is fetched before DeleteRow, since afterwards the same row number can
        // stand for another row.
        if (StockUserInfo* s = GetRowStock(row)) removed.push_back(s);
        DeleteRow(row);
    }
    for (int row = GetFixedRowCount(); row < GetRowCount(); ++row)
        for (int c = GetFixedColumnCount(); c < GetColumnCount(); ++c)
            if (uint32_t* state = GetItemStateRef(row, c)) *state &= ~kSelected;
    // The saved cells and the selection lists still refer to row numbers from before the deletion,
    // so they are reset together.
    m_selectionStartCell = m_focus = m_leftClickDownCell = GridCellId(0, 0);
    m_selected.clear();
    m_prevSelected.clear();
    InvalidateGrid();

    // The row list may hold more instruments than the rows on show (a paged table): only the
    // removed ones leave it, and the block is replaced in one step from what remains.
    rowStocks_.erase(std::remove_if(rowStocks_.begin(), rowStocks_.end(),
                                    [&](StockUserInfo* s) {
                                        // Instruments are compared by pointer, so if one is listed
                                        // several times, every entry of it leaves the list.
                                        return std::find(removed.begin(), removed.end(), s) != removed.end();
                                    }),
                     rowStocks_.end());
    ReplaceBlockMembers(blockName);
    return 0;
}
