/*
 * Common base of the order list pages: a PageLayout describes the columns, the notices to register
 * for and the row height, and derived pages supply the buttons, the rows and the handling of
 * messages. CreateList builds the dialog, OnInitDialog loads the columns, registers the window and
 * asks for the rows. WindowProc then routes sizes, column reloads and page messages.
 */
#include "trading/orders/order_list_page.h"

#include <cstdio>

#include "trading/push_dispatch.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/shell_helpers.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/trading_utilities.h"
#include "ui/commctrl.h"

namespace trading::orders {

std::string MoneyText(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return shell::FormatMoney(buf);
}

COrderListPage::COrderListPage(PageLayout entry) : shell::CListBaseDlg(nullptr), layout_(std::move(entry)) {
    // Read from layout_, because entry has already been moved from.
    columnSetName = layout_.columnSet;
    optionsPageName = layout_.optionsPage;
}

bool COrderListPage::CreateList(ui::Window* parent) {
    m_pParentWnd = parent;
    ui::DialogTemplate t =
        shell::ShellTemplate(104, "", ui::WS_CHILD | ui::DS_CONTROL, 300, 150);
    t.items = {ui::Control("", shell::kListGridId, ui::WC_LISTVIEW,
                           ui::LVS_REPORT | ui::LVS_OWNERDRAWFIXED | ui::LVS_SHOWSELALWAYS |
                               ui::LVS_SINGLESEL | ui::WS_TABSTOP,
                           0, 0, 300, 150)};
    // Buttons is overridden by pages; calling it here and not in the constructor lets the derived
    // version run.
    for (const ui::DialogItemTemplate& b : Buttons()) t.items.push_back(b);
    return CreateIndirect(t, parent);
}

void COrderListPage::LoadGridColumns() {
    std::string ids, names, widths, aligns;
    for (const ColumnDef& c : layout_.columns) {
        // The grid takes four parallel lists with a "∧" after each entry, so widths of 80 and 70
        // become "80∧70∧".
        ids += std::string(c.id) + "∧";
        names += std::string(c.title) + "∧";
        widths += std::to_string(c.width) + "∧";
        aligns += std::to_string(c.align) + "∧";
    }
    grid.LoadColumnsWithDefaults(shell::AppSettings().GetQueryConfigPath(layout_.columnSet),
                                 int(layout_.columns.size()), ids, names, widths, aligns);
}

bool COrderListPage::OnInitDialog() {
    shell::CListBaseDlg::OnInitDialog();
    LoadGridColumns();
    shell::SetListCtrlStyle(grid, layout_.rowHeight);
    // Registering comes before RefillRows, so a notice that arrives while the rows are being read
    // still reaches the page.
    for (int kind : layout_.kinds) shell::SessionManager().Windows().RegisterWnd(kind, m_hWnd);
    registered_ = true;
    RefillRows();
    return true;
}

int COrderListPage::SelectedRow() const {
    return grid.GetNextItem(-1, ui::LVNI_SELECTED);
}

void COrderListPage::Place(int id, int x, int y, int cx, int cy) {
    // Above the grid, whose header may reach under the buttons.
    if (ui::Window* w = GetDlgItem(id))
        ui::SetWindowPos(w->m_hWnd, ui::HWND_TOP, x, y, std::max(0, cx), std::max(0, cy), 0);
}

void COrderListPage::Layout(int cx, int cy) {
    if (grid.m_hWnd) grid.MoveWindow(0, 0, cx, cy);
}

ui::LRESULT COrderListPage::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == ui::WM_SIZE) {
        // The base class sees the new size first; Layout then has the final say on the positions.
        const ui::LRESULT r = shell::CListBaseDlg::WindowProc(message, wParam, lParam);
        Layout(ui::LOWORD(std::uintptr_t(lParam)), ui::HIWORD(std::uintptr_t(lParam)));
        return r;
    }
    if (layout_.reloadMessage && message == layout_.reloadMessage) {
        // The columns are rebuilt, so the rows must be written again afterwards.
        grid.Clear();
        LoadGridColumns();
        RefillRows();
        return 0;
    }
    if (HandlesMessage(message)) {
        OnPageMessage(message, wParam, lParam);
        return 1;
    }
    // The flag makes sure that the window is unregistered once, and only if it had been
    // registered.
    if (message == ui::WM_DESTROY && registered_) {
        for (int kind : layout_.kinds) shell::SessionManager().Windows().UnregisterWnd(kind, m_hWnd);
        registered_ = false;
    }
    return shell::CListBaseDlg::WindowProc(message, wParam, lParam);
}

}  // namespace trading::orders
