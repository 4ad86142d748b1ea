/*
 * Extends the toolbar with button names, text and icon modes, user customising and embedded
 * controls. Resource buttons are loaded first and controls added after them, each on a separator
 * at the end of the bar. Customising changes the buttons in front of those separators, after which
 * ButtonsChanged recomputes the control indexes and the cached names. Mode changes end in
 * ApplyOptions, which sets texts and sizes and moves the controls into place. SaveOptions and
 * LoadOptions keep the modes and the button layout in the user's registry.
 */
#include "shell/toolbar_ex.h"

#include <cstring>

#include "base/registry.h"
#include "base/text.h"
#include "ui/frame.h"
#include "ui/message_map.h"
#include "ui/resources.h"

namespace shell {

namespace {

// The button's name: the tip part of its command string ("prompt\ntip"), else the prompt.
std::string CommandName(ui::UINT command) {
    std::string text;
    if (!ui::LoadString(command, &text)) return std::string();
    const size_t newline = text.find('\n');
    if (newline == std::string::npos) return text;
    const std::string tip = text.substr(newline + 1);
    // "Open a file\nOpen" gives "Open"; with nothing after the newline, the prompt in front of it
    // is used.
    return tip.empty() ? text.substr(0, newline) : tip;
}

}  // namespace

BEGIN_MESSAGE_MAP(CToolBarEx, CQXCJToolBar)
ON_NOTIFY_REFLECT(ui::TBN_GETBUTTONINFOA, OnGetButtonInfo)
ON_NOTIFY_REFLECT(ui::TBN_QUERYINSERT, OnQueryInsert)
ON_NOTIFY_REFLECT(ui::TBN_QUERYDELETE, OnQueryDelete)
ON_NOTIFY_REFLECT(ui::TBN_RESET, OnReset)
ON_NOTIFY_REFLECT(ui::TBN_TOOLBARCHANGE, OnToolBarChange)
END_MESSAGE_MAP()

CToolBarEx::CToolBarEx() = default;
CToolBarEx::~CToolBarEx() = default;

bool CToolBarEx::Create(ui::Window* parent, ui::UINT id, const std::string& title) {
    m_title = title;
    if (!CreateEx(parent, ui::TBSTYLE_FLAT | ui::TBSTYLE_TOOLTIPS | ui::TBSTYLE_LIST,
                  ui::WS_CHILD | ui::WS_VISIBLE | ui::CBRS_ALIGN_TOP | ui::CBRS_TOOLTIPS,
                  ui::Rect(0, 0, 0, 0), id))
        return false;
    SetWindowText(title);
    return true;
}

bool CToolBarEx::LoadToolBar(ui::UINT resourceId) {
    if (!CQXCJToolBar::LoadToolBar(resourceId)) return false;
    m_smallImage = GetBitmapSize();
    // This copy, separators included, is the source for the customise dialog and for a reset. It
    // is taken before controls are added, so their slots must not be part of it.
    m_resourceButtons.clear();
    for (int i = 0; i < GetButtonCount(); ++i) {
        ui::TBBUTTON button{};
        if (GetButton(i, &button)) m_resourceButtons.push_back(button);
    }
    RefreshButtons();
    return true;
}

// Index of the first control separator, or the button count when there are no controls. It holds
// just as long as the control slots stay last on the bar.
int CToolBarEx::FirstControlSlot() const { return GetButtonCount() - int(m_controls.size()); }

void CToolBarEx::OnGetButtonInfo(ui::NMHDR* nm, ui::LRESULT* result) {
    auto* tb = reinterpret_cast<ui::NMTOOLBARA*>(nm);
    *result = 0;
    // The command buttons of the resource, in their order (separators are the dialog's own).
    int n = -1;
    for (const ui::TBBUTTON& button : m_resourceButtons) {
        // The counter moves on command buttons alone: with A, separator, B, item 1 is B. An item
        // past the last command leaves the result 0, which ends the dialog's enumeration.
        if (button.idCommand == 0 || ++n != tb->iItem) continue;
        tb->tbButton = button;
        if (tb->pszText && tb->cchText > 0) {
            // One byte of the buffer is kept for the terminator, which the copy below includes.
            const std::string name = base::TruncateText(CommandName(ui::UINT(button.idCommand)),
                                                        std::size_t(tb->cchText - 1));
            std::memcpy(tb->pszText, name.c_str(), name.size() + 1);
        }
        *result = 1;
        return;
    }
}

// A button may go directly in front of the first control but not among the controls. With 10
// buttons of which 2 are control slots, positions 0 to 8 are accepted, while OnQueryDelete accepts
// 0 to 7.
void CToolBarEx::OnQueryInsert(ui::NMHDR* nm, ui::LRESULT* result) {
    *result = reinterpret_cast<ui::NMTOOLBARA*>(nm)->iItem <= FirstControlSlot() ? 1 : 0;
}

void CToolBarEx::OnQueryDelete(ui::NMHDR* nm, ui::LRESULT* result) {
    *result = reinterpret_cast<ui::NMTOOLBARA*>(nm)->iItem < FirstControlSlot() ? 1 : 0;
}

void CToolBarEx::OnReset(ui::NMHDR*, ui::LRESULT* result) {
    RestoreResourceButtons();
    ResetOptions();
    *result = 1;
}

void CToolBarEx::OnToolBarChange(ui::NMHDR*, ui::LRESULT* result) {
    ButtonsChanged();
    *result = 0;
}

void CToolBarEx::RestoreResourceButtons() {
    // Deleting from the back keeps the lower indexes valid. The control separators are not
    // deleted, and the inserts below push them to the end again.
    for (int i = FirstControlSlot() - 1; i >= 0; --i) DeleteButton(i);
    for (size_t i = 0; i < m_resourceButtons.size(); ++i) InsertButton(int(i), m_resourceButtons[i]);
}

void CToolBarEx::ButtonsChanged() {
    // The controls sit on the last separators of the bar.
    const int first = FirstControlSlot();
    // Customising shifts the separators: with 12 buttons and 2 controls, the controls now belong
    // to indexes 10 and 11.
    for (size_t k = 0; k < m_controls.size(); ++k) m_controls[k].first = first + int(k);
    RefreshButtons();
    ApplyOptions(true);
}

// Rebuilds the cache with one entry per button, separators included, so that a cache index is also
// a button index.
void CToolBarEx::RefreshButtons() {
    m_buttonInfo.clear();
    for (int i = 0; i < GetButtonCount(); ++i) {
        CToolBarButtonInfo info;
        info.command = GetItemID(i);
        ui::TBBUTTON button{};
        if (GetButton(i, &button)) info.style = button.fsStyle;
        if (info.command != 0) info.name = CommandName(info.command);
        m_buttonInfo.push_back(info);
    }
    ApplyOptions(false);
}

void CToolBarEx::ApplyOptions(bool redraw) {
    // Both bounds are checked because the cache and the bar can differ in length while buttons are
    // being changed.
    for (int i = 0; i < int(m_buttonInfo.size()) && i < GetButtonCount(); ++i) {
        if (m_buttonInfo[i].command == 0) continue;
        SetButtonText(i, m_textLabelMode == TextLabelMode::kNone ? std::string() : m_buttonInfo[i].name);
        // Beside the image, the buttons that have a name show it.
        ui::TBBUTTON button{};
        if (GetButton(i, &button) && !m_buttonInfo[i].name.empty()) {
            ui::UINT id, style;
            int picture;
            // The current id, style and picture are read first so that adding the show-text style
            // leaves the rest as it was.
            GetButtonInfo(i, id, style, picture);
            SetButtonInfo(i, id, style | ui::BTNS_SHOWTEXT, picture);
        }
    }
    switch (m_textLabelMode) {
        case TextLabelMode::kLabels:
            SetTextMode(ui::ToolBarTextMode::Labels);
            break;
        case TextLabelMode::kSelectiveRight:
            SetTextMode(ui::ToolBarTextMode::SelectiveRight);
            break;
        case TextLabelMode::kNone:
            SetTextMode(ui::ToolBarTextMode::None);
            break;
    }
    const ui::Size image =
        m_iconSizeMode == IconSizeMode::kLarge ? LargeImageSize() : SmallImageSize();
    SetBitmapSize(image);
    // The button is 7 pixels larger than its image each way: a 16 by 16 image gives 23 by 23.
    SetButtonSize(ui::Size(image.cx + 7, image.cy + 7));
    // New sizes and texts move the separators, so the controls have to follow after them.
    PlaceControls();
    if (redraw) {
        // A docked bar has its layout done by the frame of its dock site, a bar without one by its
        // parent.
        if (auto* frame = dynamic_cast<ui::FrameWnd*>(m_pDockSite ? m_pDockSite : GetParent()))
            frame->RecalcLayout();
        Invalidate(true);
    }
}

int CToolBarEx::AddControlSlot(ui::Window* control, int width) {
    ui::TBBUTTON slot{};
    // For a separator, the image field holds its width in pixels.
    slot.iBitmap = width;
    slot.idCommand = 0;
    slot.fsStyle = ui::TBSTYLE_SEP;
    if (!control || !AddButtons(1, &slot)) return -1;
    const int index = GetButtonCount() - 1;
    // Keeps the cache as long as the bar without a full refresh.
    m_buttonInfo.push_back(CToolBarButtonInfo{});
    m_controls.emplace_back(index, control);
    PlaceControls();
    return index;
}

void CToolBarEx::PlaceControls() {
    for (const auto& [index, control] : m_controls) {
        // A control not yet created is passed over; a later ApplyOptions places it.
        if (!control->GetSafeHwnd()) continue;
        ui::Rect rect;
        GetItemRect(index, &rect);
        rect.DeflateRect(1, 1);
        control->MoveWindow(rect);
    }
}

void CToolBarEx::SetTextLabelMode(TextLabelMode mode, bool redraw) {
    m_textLabelMode = mode;
    ApplyOptions(redraw);
}

void CToolBarEx::SetIconSizeMode(IconSizeMode mode, bool redraw) {
    m_iconSizeMode = mode;
    ApplyOptions(redraw);
}

void CToolBarEx::ResetOptions() {
    m_textLabelMode = TextLabelMode::kNone;
    m_iconSizeMode = IconSizeMode::kSmall;
    ApplyOptions(true);
}

// The value names start with the title, so several bars can share one key as long as their titles
// differ.
void CToolBarEx::SaveOptions(const std::string& registryKey) const {
    const base::RegistryKey key(base::RegistryRoot::kCurrentUser, registryKey);
    if (!key.Create()) return;
    key.SetDword(m_title + " 文字", uint32_t(m_textLabelMode));
    key.SetDword(m_title + " 图标", uint32_t(m_iconSizeMode));
    SaveState(registryKey, m_title + " 按钮");
}

void CToolBarEx::LoadOptions(const std::string& registryKey) {
    const base::RegistryKey key(base::RegistryRoot::kCurrentUser, registryKey);
    // Stored values outside the modes are a damaged store: the defaults stay.
    if (auto text = key.GetDword(m_title + " 文字"); text && *text <= uint32_t(TextLabelMode::kNone))
        m_textLabelMode = TextLabelMode(*text);
    // The upper bound relies on kLarge being the last icon mode, so a new mode after it needs a
    // new bound here.
    if (auto icon = key.GetDword(m_title + " 图标"); icon && *icon <= uint32_t(IconSizeMode::kLarge))
        m_iconSizeMode = IconSizeMode(*icon);
    // The controls have to be added before loading, as their number decides which stored layouts
    // are accepted.
    const int controls = int(m_controls.size());
    const size_t count = size_t(GetButtonCount());
    std::vector<ui::TBBUTTON> before(count);
    // Kept so that a stored layout that does not fit can be undone.
    for (int i = 0; i < GetButtonCount(); ++i) GetButton(i, &before[size_t(i)]);
    if (RestoreState(registryKey, m_title + " 按钮")) {
        // The stored list must end in the controls' separators; else the buttons stay.
        bool fits = GetButtonCount() >= controls;
        // With 2 controls and 10 restored buttons, buttons 8 and 9 must both be separators without
        // a command.
        for (int i = GetButtonCount() - controls; fits && i < GetButtonCount(); ++i)
            fits = GetItemID(i) == 0 && (GetButtonStyle(i) & ui::TBBS_SEPARATOR);
        if (!fits) {
            while (GetButtonCount() > 0) DeleteButton(GetButtonCount() - 1);
            AddButtons(int(before.size()), before.data());
        }
        // Also applies the modes read above, so this path does not need the ApplyOptions call at
        // the end.
        ButtonsChanged();
        return;
    }
    ApplyOptions(true);
}

}  // namespace shell
