/*
 * Gives the shell's list windows a shared base: a child dialog filled by one owner-drawn report
 * grid, with a right-click menu for choosing columns. A right click on the grid reaches OnNotify,
 * which opens the menu; the chosen id goes back to the window as WM_COMMAND, and OnCommand opens
 * the options page. From OnInitDialog to WM_DESTROY the window is registered under kColumnChooser,
 * and kMsgQuotationColumnsSaved makes it reload columns and rows.
 */
#include "trading/shell/list_window_base.h"

#include "trading/shell/app_settings.h"
#include "trading/shell/options_dialog.h"
#include "trading/shell/shell_session.h"
#include "trading/trade_messages.h"
#include "ui/commctrl.h"
#include "ui/input.h"

namespace trading::shell {

namespace {

// TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed, instead of
// posting WM_COMMAND; ShowContextMenu relies on that zero.
ui::UINT TrackAtCursor(ui::HMENU menu, ui::Point screen, ui::HWND owner) {
    return ui::UINT(ui::TrackPopupMenu(menu, ui::TPM_LEFTALIGN | ui::TPM_LEFTBUTTON | ui::TPM_RETURNCMD,
                                       screen.x, screen.y, owner));
}

void OpenOptionsModal(ui::Window* parent, const std::string& page) {
    COption dlg(page, parent);
    dlg.DoModal();
}

}  // namespace

// Static, so replacing this pointer or openOptions changes the behaviour of every list window at
// once.
ui::UINT (*CListBaseDlg::trackMenu)(ui::HMENU, ui::Point, ui::HWND) = TrackAtCursor;
void (*CListBaseDlg::openOptions)(ui::Window*, const std::string&) = OpenOptionsModal;

CListBaseDlg::CListBaseDlg(ui::Window* parent) { m_pParentWnd = parent; }

bool CListBaseDlg::CreateList(ui::Window* parent) {
    ui::DialogTemplate t = ShellTemplate(104, "", ui::WS_CHILD | ui::DS_CONTROL, 300, 150);
    t.items = {ui::Control("", kListGridId, ui::WC_LISTVIEW,
                           ui::LVS_REPORT | ui::LVS_OWNERDRAWFIXED | ui::WS_TABSTOP, 0, 0, 300, 150)};
    return CreateIndirect(t, parent);
}

void CListBaseDlg::DoDataExchange(ui::DataExchange* dx) {
    CBaseDialog::DoDataExchange(dx);
    // Data exchange can run again, so the grid is attached just once.
    if (!grid.m_hWnd) grid.SubclassDlgItem(kListGridId, this);
}

bool CListBaseDlg::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    SessionManager().Windows().RegisterWnd(wndkind::kColumnChooser, m_hWnd);
    registered_ = true;
    return true;
}

// Order matters: the old grid content goes first, then the columns are read, and RefillRows puts
// rows into the new columns.
void CListBaseDlg::ReloadColumns(const std::string& columnSet) {
    grid.Clear();
    grid.LoadColumns(AppSettings().GetQueryConfigPath(columnSet));
    RefillRows();
}

void CListBaseDlg::AddContextMenuItems(ui::HMENU menu) {
    ui::AppendMenu(menu, ui::MF_STRING, kCmdChooseColumns, "设置显示列");
}

void CListBaseDlg::ShowContextMenu(ui::Point screen) {
    const ui::HMENU menu = ui::CreatePopupMenu();
    AddContextMenuItems(menu);
    const ui::UINT chosen = trackMenu(menu, screen, m_hWnd);
    ui::DestroyMenu(menu);
    // Sent as a menu command with lParam 0, the form OnCommand checks for; a dismissed menu sends
    // nothing.
    if (chosen) SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(std::uint16_t(chosen), 0), 0);
}

bool CListBaseDlg::OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const ui::NMHDR*>(lParam);
    if (hdr && int(hdr->idFrom) == kListGridId && int(hdr->code) == ui::NM_RCLICK) {
        ui::Point p;
        ui::GetCursorPos(&p);
        ShowContextMenu(p);
        if (result) *result = 0;
        return true;
    }
    return CBaseDialog::OnNotify(wParam, lParam, result);
}

bool CListBaseDlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    // A control's notification carries its handle in lParam, so the zero test keeps out a control
    // that shares the id.
    if (ui::LOWORD(wParam) == kCmdChooseColumns && lParam == 0) {
        openOptions(this, optionsPageName);
        return true;
    }
    return CBaseDialog::OnCommand(wParam, lParam);
}

ui::LRESULT CListBaseDlg::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_SIZE: {
            const ui::LRESULT r = CBaseDialog::WindowProc(message, wParam, lParam);
            // WM_SIZE can arrive before DoDataExchange has attached the grid.
            if (grid.m_hWnd)
                grid.MoveWindow(0, 0, ui::LOWORD(std::uintptr_t(lParam)),
                                ui::HIWORD(std::uintptr_t(lParam)));
            return r;
        }
        case kMsgQuotationColumnsSaved:
            ReloadColumns(columnSetName);
            return 0;
        case ui::WM_DESTROY:
            // Undoes OnInitDialog's registration, and skips this for a window that did not get
            // that far.
            if (registered_) {
                SessionManager().Windows().UnregisterWnd(wndkind::kColumnChooser, m_hWnd);
                registered_ = false;
            }
            break;
        default:
            break;
    }
    return CBaseDialog::WindowProc(message, wParam, lParam);
}

}  // namespace trading::shell
