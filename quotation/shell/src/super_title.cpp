/*
 * Builds a title bar from a dialog template inside a page, fills its items and caption, and tracks
 * which bar is current. A bar whose page or template is missing stays without a window, and its
 * methods allow for that.
 */
#include "shell/super_title.h"

#include "common/stock_manager.h"
#include "ui/dialog.h"

namespace shell {

namespace {

// Borrowed, not owned; the destructor clears it so that MakeCurrent never touches a destroyed bar.
CSuperTitle* g_current = nullptr;

}  // namespace

CSuperTitle::CSuperTitle(ui::Window* page, ui::UINT templateId, int) {
    const ui::DialogTemplate* found = ui::FindDialogTemplate(templateId);
    if (!page || !found) return;
    // Whatever the template says, the bar lives inside its page.
    ui::DialogTemplate child = *found;
    child.style = (child.style & ~(ui::WS_POPUP | ui::WS_CAPTION | ui::WS_THICKFRAME | ui::WS_SYSMENU)) |
                  ui::WS_CHILD | ui::WS_VISIBLE;
    CreateIndirect(child, page);
}

CSuperTitle::~CSuperTitle() {
    if (g_current == this) g_current = nullptr;
    if (m_hWnd && ui::IsWindow(m_hWnd)) DestroyWindow();
}

bool CSuperTitle::SetItemText(int id, const std::string& text) {
    if (!m_hWnd || !ui::GetDlgItem(m_hWnd, id)) return false;
    SetDlgItemText(id, text.c_str());
    return true;
}

std::string CSuperTitle::SetCaption(const std::string& text, const CodeInfo& key) {
    const std::string code = key.GetCode();
    const StockUserInfo* stock = code.empty() ? nullptr : FindStock(&key, false);
    // A stock that is not found shows its code as the name: code 600000 with text Day gives
    // 600000[600000]-Day.
    const std::string name = stock ? stock->GetName() : code;
    caption_ = name + "[" + code + "]-" + text;
    if (m_hWnd) SetWindowText(caption_.c_str());
    return caption_;
}

// Hides the previous bar if it is visible but does not show the new one; null leaves no current
// bar.
void CSuperTitle::MakeCurrent(CSuperTitle* bar) {
    if (g_current && g_current != bar && g_current->m_hWnd && ui::IsWindowVisible(g_current->m_hWnd))
        g_current->ShowWindow(ui::SW_HIDE);
    g_current = bar;
}

CSuperTitle* CSuperTitle::Current() { return g_current; }

}  // namespace shell
