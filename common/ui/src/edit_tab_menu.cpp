// The thin bases of the edit and tab controls and the menu object.
#include <ui/dc.h>

#include "common/gdi_helpers.h"
#include "common/ui/edit_base.h"
#include "common/ui/menu_base.h"
#include "common/ui/tab_ctrl_base.h"

namespace {
constexpr ui::UINT kTcmHighlightItem = 0x1300 + 51;  // TCM_HIGHLIGHTITEM
}

// ---- CTavEdit --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTavEdit, ui::Edit)
ON_WM_CREATE()
ON_MESSAGE_REFLECT(ui::WM_CTLCOLOREDIT, OnReflectedCtlColor)
END_MESSAGE_MAP()

int CTavEdit::OnCreate(ui::CREATESTRUCT* cs) { return ui::Edit::OnCreate(cs); }

// No brush: the parent's colour answer applies.
ui::LRESULT CTavEdit::OnReflectedCtlColor(ui::WPARAM, ui::LPARAM) { return 0; }

// ---- CTavTabCtrl -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTavTabCtrl, ui::TabCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
UI_WM(ui::WM_CTLCOLORSTATIC, c.result = self->OnCtlColor(c.wParam, c.lParam))
ON_WM_SIZE()
ON_WM_HSCROLL()
END_MESSAGE_MAP()

void CTavTabCtrl::OnLButtonDown(ui::UINT flags, ui::Point pt) { ui::TabCtrl::OnLButtonDown(flags, pt); }
void CTavTabCtrl::OnRButtonUp(ui::UINT flags, ui::Point pt) { ui::TabCtrl::OnRButtonUp(flags, pt); }
int CTavTabCtrl::OnCreate(ui::CREATESTRUCT* cs) {
    // A result of -1 makes the window's creation fail and is passed on; any other value is turned
    // into 0, which lets it continue.
    return ui::TabCtrl::OnCreate(cs) == -1 ? -1 : 0;
}
void CTavTabCtrl::OnPaint() { ui::TabCtrl::OnPaint(); }
bool CTavTabCtrl::OnEraseBkgnd(ui::DC* dc) {
    ui::Rect r;
    GetClientRect(&r);
    // Fills the whole client area with the shared face colour; the true result reports the
    // background as done, so no default erasing follows.
    dc->FillSolidRect(r, GetGlobalGdiData().faceColor2);
    return true;
}
void CTavTabCtrl::OnSize(ui::UINT type, int cx, int cy) { ui::TabCtrl::OnSize(type, cx, cy); }
ui::LRESULT CTavTabCtrl::OnCtlColor(ui::WPARAM, ui::LPARAM) { return Default(); }
void CTavTabCtrl::GetScrollMargins(int* left, int* right) const {
    // Either pointer may be null when the caller wants just one margin.
    if (left) *left = 0;
    if (right) *right = 0;
}
bool CTavTabCtrl::GetItemRect(int index, ui::Rect* rect) const {
    return ui::TabCtrl::GetItemRect(index, rect);
}
int CTavTabCtrl::HitTest(ui::TCHITTESTINFO* info) const { return ui::TabCtrl::HitTest(info); }
bool CTavTabCtrl::HighlightItem(int index, bool highlight) {
    return SendMessage(kTcmHighlightItem, ui::WPARAM(index), highlight ? 1 : 0) != 0;
}
void CTavTabCtrl::OnHScroll(ui::UINT code, ui::UINT pos, ui::Window* bar) {
    ui::TabCtrl::OnHScroll(code, pos, bar);
    // The base class moves the tabs first; the full repaint then draws them at their new
    // positions.
    Invalidate();
}

// ---- CTavMenu --------------------------------------------------------------------------------

namespace {
// Kept per thread, because each thread can be running a popup menu of its own. Both are 0 while
// none is tracked.
thread_local ui::HWND t_trackingWindow = 0;
thread_local ui::HMENU t_trackingMenu = 0;

std::uintptr_t CommandOrZero(int commandId) {
    // The value -1 stands for no command and becomes 0. Other ids pass through unsigned so that a
    // 64-bit result isn't sign-extended: -2 becomes 0xFFFFFFFE.
    return commandId == -1 ? 0 : std::uintptr_t(unsigned(commandId));
}
}  // namespace

CTavMenu::~CTavMenu() {
    // A submenu's handle belongs to the menu that contains it. The wrappers must let go of it
    // before they are destroyed, or it could be destroyed twice.
    for (auto& sub : m_subMenus) sub->Detach();
}

ui::HWND CTavMenu::GetTrackingWindow() { return t_trackingWindow; }
ui::HMENU CTavMenu::GetTrackingMenu() { return t_trackingMenu; }

int CTavMenu::TrackPopupMenu(ui::UINT flags, int x, int y, ui::Window* owner,
                             const ui::Rect* exclude) {
    // The call below returns after the menu has closed, and handlers that run meanwhile can ask
    // for the tracked window and menu. Restoring the saved pair, instead of writing 0, keeps the
    // outer menu's values when one popup is opened from within another.
    const ui::HWND savedWindow = t_trackingWindow;
    const ui::HMENU savedMenu = t_trackingMenu;
    t_trackingWindow = owner ? owner->GetSafeHwnd() : 0;
    t_trackingMenu = GetSafeHmenu();
    const int result = ui::TrackPopupMenu(GetSafeHmenu(), flags, x, y,
                                          owner ? owner->GetSafeHwnd() : 0, exclude);
    t_trackingWindow = savedWindow;
    t_trackingMenu = savedMenu;
    return result;
}

CTavMenu* CTavMenu::GetSubMenu(int position) {
    const ui::HMENU sub = ui::GetSubMenu(GetSafeHmenu(), position);
    if (!sub) return nullptr;
    // Each submenu handle gets one wrapper, reused on later calls. This menu owns it, so the
    // caller must not delete it; the returned pointer stays good when the list grows, since the
    // list holds pointers to the wrappers.
    for (auto& wrapper : m_subMenus)
        if (wrapper->GetSafeHmenu() == sub) return wrapper.get();
    auto wrapper = std::make_unique<CTavMenu>();
    wrapper->Attach(sub);
    m_subMenus.push_back(std::move(wrapper));
    return m_subMenus.back().get();
}

int CTavMenu::GetMenuString(ui::UINT id, std::string& text, ui::UINT flags) const {
    return ui::Menu::GetMenuString(id, text, flags);
}

bool CTavMenu::ModifyMenu(const std::string& text, ui::UINT commandId) {
    const ui::UINT state = ui::GetMenuState(GetSafeHmenu(), commandId, ui::MF_BYCOMMAND);
    // This value means that the menu has no item with that id.
    if (state == ui::UINT(-1)) return false;
    // Modifying an item replaces its state along with its text, so the old state is passed in
    // again. The mask 0x0B keeps grayed (1), disabled (2) and checked (8): a checked, grayed item
    // has state 9 and stays so.
    return ui::Menu::ModifyMenu(commandId, ui::MF_BYCOMMAND | ui::MF_STRING | (state & 0x0B),
                                commandId, text);
}

bool CTavMenu::InsertMenu(ui::UINT position, ui::UINT flags, int commandId,
                          const std::string& text) {
    return ui::Menu::InsertMenu(position, flags, CommandOrZero(commandId), text);
}

bool CTavMenu::AppendMenu(ui::UINT flags, int commandId, const std::string& text) {
    return ui::Menu::AppendMenu(flags, CommandOrZero(commandId), text);
}

bool CTavMenu::SetItemTexts(ui::UINT, const std::string&, const std::string&, const std::string&) {
    return true;
}
