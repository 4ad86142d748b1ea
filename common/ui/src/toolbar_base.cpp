/*
 * Builds a toolbar from a bitmap and a list of command ids, sends a button's command to the main
 * window when it is pressed, and answers tooltip and customising notifications. InitButtons turns
 * m_commandIds into the table m_pButtons, which later serves RestoreDefaultLayout and
 * OnGetButtonInfo, so the ids must be filled in before Create or InitButtons runs. WindowProc
 * routes the left and right button messages to handlers that pass them on to ui::ToolBar through
 * DefaultMouse. The layout is saved when customising begins, and a reset goes back to it.
 */
#include "common/ui/toolbar_base.h"

#include <base/text.h>
#include <ui/message_box.h>
#include <ui/message_queue.h>
#include <ui/resources.h>

#include <algorithm>
#include <cstring>


namespace {
// Leaves room for the zero byte in the 80-byte text field of a tooltip notification.
constexpr std::size_t kTipBytes = 79;

}  // namespace

BEGIN_MESSAGE_MAP(CTavToolBarBase, ui::ToolBar)
ON_NOTIFY_EX_RANGE(ui::TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
ON_NOTIFY_EX_RANGE(ui::TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
ON_NOTIFY_REFLECT(ui::TBN_GETBUTTONINFOA, OnGetButtonInfo)
ON_NOTIFY_REFLECT(ui::TBN_BEGINDRAG, OnBeginDrag)
ON_NOTIFY_REFLECT(ui::TBN_ENDDRAG, OnEndDrag)
ON_NOTIFY_REFLECT(ui::TBN_BEGINADJUST, OnBeginAdjust)
ON_NOTIFY_REFLECT(ui::TBN_ENDADJUST, OnEndAdjust)
ON_NOTIFY_REFLECT(ui::TBN_RESET, OnReset)
ON_NOTIFY_REFLECT(ui::TBN_QUERYINSERT, OnQueryInsertOrDelete)
ON_NOTIFY_REFLECT(ui::TBN_QUERYDELETE, OnQueryInsertOrDelete)
ON_NOTIFY_REFLECT(ui::TBN_TOOLBARCHANGE, OnToolBarChange)
ON_NOTIFY_REFLECT(ui::TBN_CUSTHELP, OnCustomizeHelp)
END_MESSAGE_MAP()

CTavToolBarBase::CTavToolBarBase() = default;
// Only the two tables are released here; the window itself is left to the base class.
CTavToolBarBase::~CTavToolBarBase() { Cleanup(); }

bool CTavToolBarBase::Create(std::uint32_t style, const ui::Rect& rect, ui::Window* parent,
                             ui::UINT id, ui::UINT bitmapId, int bitmapWidth, int bitmapHeight,
                             int buttonWidth, int buttonHeight) {
    // The window starts with an empty rectangle and is moved only if the caller gave a real one. A
    // false result can also come from InitButtons, and then the window already exists.
    if (!ui::ToolBar::CreateEx(parent, ui::TBSTYLE_FLAT | ui::TBSTYLE_TOOLTIPS, style,
                               ui::Rect(0, 0, 0, 0), id))
        return false;
    if (!rect.IsRectEmpty()) MoveWindow(rect);
    return InitButtons(bitmapId, bitmapWidth, bitmapHeight, buttonWidth, buttonHeight);
}

bool CTavToolBarBase::InitButtons(ui::UINT bitmapId, int bitmapWidth, int bitmapHeight,
                                  int buttonWidth, int buttonHeight) {
    SetBitmapSize(ui::Size(bitmapWidth, bitmapHeight));
    SetButtonSize(ui::Size(buttonWidth, buttonHeight));
    m_nBitmapId = bitmapId;
    // A failed load does not stop the set-up: the buttons are still added, and only the return
    // value tells of it.
    const bool images = LoadBitmap(bitmapId);
    // Table and bar are both rebuilt from nothing, so a second call does not double the buttons.
    m_pButtons.assign(m_commandIds.size(), ui::TBBUTTON());
    while (GetButtonCount() > 0) DeleteButton(0);
    for (std::size_t i = 0; i < m_commandIds.size(); ++i) {
        ui::TBBUTTON& b = m_pButtons[i];
        // The image index is the position in m_commandIds, so the ids must stand in the order of
        // the images in the bitmap.
        b.iBitmap = int(i);
        b.idCommand = int(m_commandIds[i]);
        b.fsState = ui::TBSTATE_ENABLED;
        b.fsStyle = ui::TBSTYLE_BUTTON;
        b.dwData = 0;
        b.iString = -1;
        AddButtons(1, &b);
        // The separator is filled in but not added here; it is only offered to OnButtonAdded,
        // whose body below inserts nothing.
        ui::TBBUTTON separator;
        separator.fsStyle = ui::TBSTYLE_SEP;
        separator.fsState = ui::TBSTATE_ENABLED;
        OnButtonAdded(bitmapId, int(i), &separator);
    }
    return images;
}

void CTavToolBarBase::OnButtonAdded(ui::UINT, int, ui::TBBUTTON*) {}

void CTavToolBarBase::RestoreDefaultLayout() {
    while (GetButtonCount() > 0) DeleteButton(0);
    // The table keeps the buttons in their first order, whatever the user has moved or removed
    // since. An empty table leaves an empty bar.
    if (!m_pButtons.empty()) AddButtons(int(m_pButtons.size()), m_pButtons.data());
}

void CTavToolBarBase::Cleanup() {
    // With the ids gone too, InitButtons would build an empty bar until they are filled in again.
    m_pButtons.clear();
    m_commandIds.clear();
}

// Answers the command id of the button under the point, not its index. A separator and a point
// outside the items both give -1, which OnLButtonDown takes as nothing to send.
int CTavToolBarBase::HitTest(ui::Point pt) const {
    for (int i = 0; i < GetButtonCount(); ++i) {
        ui::Rect r;
        GetItemRect(i, &r);
        if (r.PtInRect(pt)) {
            ui::TBBUTTON b;
            GetButton(i, &b);
            if (b.fsStyle & ui::TBSTYLE_SEP) return -1;
            return b.idCommand;
        }
    }
    return -1;
}

void CTavToolBarBase::SendCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    // The command goes to the main window, not to the bar's parent, and is dropped while there is
    // no main window.
    if (const ui::HWND main = ui::GetMainWindow()) ui::SendMessage(main, ui::WM_COMMAND, wParam, lParam);
}

void CTavToolBarBase::SendButtonCommand(int) {}

ui::LRESULT CTavToolBarBase::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    const ui::UINT flags = ui::UINT(wParam);
    const ui::Point pt(ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam));
    switch (message) {
        case ui::WM_LBUTTONDOWN:
            OnLButtonDown(flags, pt);
            return 0;
        case ui::WM_LBUTTONUP:
            OnLButtonUp(flags, pt);
            return 0;
        case ui::WM_RBUTTONDOWN:
            OnRButtonDown(flags, pt);
            return 0;
        case ui::WM_RBUTTONUP:
            OnRButtonUp(flags, pt);
            return 0;
        default:
            return ui::ToolBar::WindowProc(message, wParam, lParam);
    }
}

ui::LRESULT CTavToolBarBase::DefaultMouse(ui::UINT message, ui::UINT flags, ui::Point pt) {
    // The call names the base class, so it does not come back to the WindowProc above and loop.
    // Each coordinate is cut to 16 bits: -5 travels as 0xFFFB, and GET_X_LPARAM reads it as -5
    // again.
    return ui::ToolBar::WindowProc(message, flags,
                                   ui::MAKELPARAM(std::uint16_t(pt.x), std::uint16_t(pt.y)));
}

void CTavToolBarBase::OnLButtonDown(ui::UINT flags, ui::Point pt) {
    DefaultMouse(ui::WM_LBUTTONDOWN, flags, pt);
    // The press sends the command, whatever the bar's own click handling reports.
    const int id = HitTest(pt);
    if (id != -1) SendCommand(ui::WPARAM(unsigned(id)), 0);
}

void CTavToolBarBase::OnLButtonUp(ui::UINT flags, ui::Point pt) {
    DefaultMouse(ui::WM_LBUTTONUP, flags, pt);
}
void CTavToolBarBase::OnRButtonDown(ui::UINT flags, ui::Point pt) {
    DefaultMouse(ui::WM_RBUTTONDOWN, flags, pt);
}
void CTavToolBarBase::OnRButtonUp(ui::UINT flags, ui::Point pt) {
    DefaultMouse(ui::WM_RBUTTONUP, flags, pt);
}

std::string CTavToolBarBase::GetButtonTipText(ui::UINT id) const {
    std::string text;
    if (!ui::LoadString(id, &text)) return {};
    // Only the part before the first line break is the tip: "Open\nOpens a file" gives "Open". An
    // id without a string gives an empty tip.
    const std::size_t nl = text.find('\n');
    if (nl != std::string::npos) text.resize(nl);
    return base::TruncateText(text, kTipBytes);
}

void CTavToolBarBase::GetButtonTipText(ui::UINT id, ui::NMTTDISPINFOA* info) const {
    const std::string text = GetButtonTipText(id);
    // Clearing the field first and copying at most one byte less than its size keeps the text
    // zero-terminated.
    std::memset(info->szText, 0, sizeof(info->szText));
    std::memcpy(info->szText, text.data(), std::min(text.size(), sizeof(info->szText) - 1));
    info->lpszText = nullptr;
}

bool CTavToolBarBase::OnToolTipText(ui::UINT id, ui::NMHDR* nm, ui::LRESULT* result) {
    GetButtonTipText(id, reinterpret_cast<ui::NMTTDISPINFOA*>(nm));
    *result = 0;
    return true;
}

void CTavToolBarBase::OnGetButtonInfo(ui::NMHDR* nm, ui::LRESULT* result) {
    auto* tb = reinterpret_cast<ui::NMTOOLBARA*>(nm);
    // The customise dialog asks for item 0, 1, 2 and so on until the answer is 0, so an index past
    // the table ends its list.
    if (tb->iItem < 0 || std::size_t(tb->iItem) >= m_pButtons.size()) {
        *result = 0;
        return;
    }
    const ui::TBBUTTON& b = m_pButtons[std::size_t(tb->iItem)];
    std::string text;
    ui::LoadString(ui::UINT(b.idCommand), &text);
    if (tb->pszText && tb->cchText > 0) {
        // cchText counts the zero byte: with 8, at most 7 bytes of text are kept and the copy
        // below writes up to 8.
        const std::string cut = base::TruncateText(text, std::size_t(tb->cchText - 1));
        std::memcpy(tb->pszText, cut.c_str(), cut.size() + 1);
    }
    tb->tbButton = b;
    *result = 1;
}

void CTavToolBarBase::OnBeginDrag(ui::NMHDR*, ui::LRESULT* result) { *result = 0; }
void CTavToolBarBase::OnEndDrag(ui::NMHDR*, ui::LRESULT* result) { *result = 0; }

void CTavToolBarBase::OnBeginAdjust(ui::NMHDR*, ui::LRESULT* result) {
    // Reset returns to the layout of this moment.
    SaveState(kToolBarStateKey, kToolBarStateValue);
    *result = 0;
}

void CTavToolBarBase::OnEndAdjust(ui::NMHDR*, ui::LRESULT* result) { *result = 0; }

void CTavToolBarBase::OnReset(ui::NMHDR*, ui::LRESULT* result) {
    // A missing or damaged saved layout gives the default one.
    if (!RestoreState(kToolBarStateKey, kToolBarStateValue)) RestoreDefaultLayout();
    *result = 1;
}

// An answer of 1 lets the user insert or remove any button while customising.
void CTavToolBarBase::OnQueryInsertOrDelete(ui::NMHDR*, ui::LRESULT* result) { *result = 1; }
void CTavToolBarBase::OnToolBarChange(ui::NMHDR*, ui::LRESULT* result) { *result = 0; }

void CTavToolBarBase::OnCustomizeHelp(ui::NMHDR*, ui::LRESULT* result) {
    ui::AppMessageBox("Help not implemented!");
    *result = 0;
}
