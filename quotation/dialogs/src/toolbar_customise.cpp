/*
 * Lets the user rearrange a toolbar in a modal dialog with two owner-drawn lists, one of buttons
 * that can be added and one of what is on the bar. InstallToolBarCustomise hooks the dialog into
 * the toolbar class. Add, remove, move and reset act on the bar at once, and FillLists then
 * rebuilds both lists from the bar, which stays the only source of truth. List rows carry no text,
 * just a packed number of flags, index and image, from which the drawing code derives name and
 * look. Rows of the available list must stay in step with m_available and m_availableNames.
 */
#include "dialogs/toolbar_customise.h"

#include <algorithm>

#include "shell/toolbar_ex.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/dc.h"
#include "ui/dialog.h"
#include "ui/gdi.h"
#include "ui/image_list.h"
#include "ui/system.h"

namespace {

// The position in this array is used as the shell::TextLabelMode value, so the order must follow
// that enumeration.
constexpr const char* kTextLabelNames[] = {"显示文字标签", "选择性地将文字置于右侧", "无文字标签"};
// A COLORREF is laid out as 0x00BBGGRR, so this is blue 255, green 128, red 0.
constexpr ui::COLORREF kFocusFrame = 0x00FF8000;
constexpr uint16_t kNoButton = 0x00FF;  // an index outside every button list

uint16_t High(uint32_t data) { return uint16_t(data >> 16); }
// The signed type brings back -1, the mark for an entry without an image, from 0xFFFF.
int16_t Image(uint32_t data) { return int16_t(data & 0xFFFF); }
// Needs both the separator flag and a low byte outside the button list, so a flagged entry with a
// valid index does not count.
bool IsSeparatorEntry(uint32_t data, size_t buttons) {
    return (High(data) & kEntrySeparator) && (High(data) & 0xFF) >= buttons;
}
// A separator entry counts as disabled through the disabled flag, which FillLists sets for the
// slots of the bar's own controls, or through being both hidden and a separator.
bool IsDisabledSeparator(uint32_t data) {
    const uint16_t flags = High(data);
    return (flags & kEntryDisabled) || ((flags & kEntryHidden) && (flags & kEntrySeparator));
}

}  // namespace

// Upper half: flags and index; lower half: image. The cast to uint16_t stops a negative image from
// spreading into the upper half: PackEntry(3, 5) is 0x00030005 and PackEntry(3, -1) is 0x0003FFFF.
uint32_t PackEntry(uint16_t high, int16_t image) { return uint32_t(high) << 16 | uint16_t(image); }

// A double click in a list runs the same handler as the button beside it, so both ways obey the
// same checks.
BEGIN_MESSAGE_MAP(CCustomizeDialog, CTavBaseDialog)
ON_COMMAND(kCustomiseAddId, OnAdd)
ON_COMMAND(kCustomiseRemoveId, OnRemove)
ON_COMMAND(kCustomiseResetId, OnReset)
ON_COMMAND(kCustomiseUpId, OnMoveUp)
ON_COMMAND(kCustomiseDownId, OnMoveDown)
ON_CONTROL(ui::CBN_SELENDOK, kTextLabelChoiceId, OnTextLabelChosen)
ON_CONTROL(ui::CBN_SELCHANGE, kTextLabelChoiceId, OnTextLabelChosen)
ON_CONTROL(ui::LBN_DBLCLK, kAvailableButtonsId, OnAdd)
ON_CONTROL(ui::LBN_DBLCLK, kToolBarButtonsId, OnRemove)
ON_WM_MEASUREITEM()
ON_WM_DRAWITEM()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CCustomizeDialog::CCustomizeDialog(shell::CToolBarEx* bar, int textLabelMode, int iconSizeMode)
    : CTavBaseDialog(kToolBarCustomiseId, nullptr), m_bar(bar), m_textLabelMode(textLabelMode),
      m_iconSizeMode(iconSizeMode) {
    // The colours are read here because the lists may ask to be drawn as soon as the dialog
    // exists.
    ReadSystemColours();
}

void CCustomizeDialog::ReadSystemColours() {
    m_highlightText = ui::GetSysColor(ui::COLOR_HIGHLIGHTTEXT);
    m_buttonText = ui::GetSysColor(ui::COLOR_BTNTEXT);
    m_highlight = ui::GetSysColor(ui::COLOR_HIGHLIGHT);
    m_face = ui::GetSysColor(ui::COLOR_BTNFACE);
    m_grey = ui::GetSysColor(ui::COLOR_GRAYTEXT);
    m_shadow = ui::GetSysColor(ui::COLOR_BTNSHADOW);
    m_buttonHighlight = ui::GetSysColor(ui::COLOR_BTNHIGHLIGHT);
}

// The cached colours must be renewed first, so that repainting after the change uses the new ones.
void CCustomizeDialog::OnSysColorChange() {
    ReadSystemColours();
    Default();
}

// Updates the dialog only and does not touch the bar. CB_SETCURSEL sends no selection
// notification, so OnTextLabelChosen does not run in response.
void CCustomizeDialog::SelectTextLabelMode(int mode) {
    m_textLabelMode = mode;
    if (m_hWnd) SendDlgItemMessage(kTextLabelChoiceId, ui::CB_SETCURSEL, ui::WPARAM(mode));
}

// The image size for the bar's icon mode plus 3 pixels on each side. Without a bar, 16 by 15 gives
// a cell of 22 by 21. The height is also the row height of both lists.
ui::Size CCustomizeDialog::ImageCell() const {
    ui::Size image = m_bar ? (m_bar->GetIconSizeMode() == shell::IconSizeMode::kLarge ? m_bar->LargeImageSize()
                                                                                       : m_bar->SmallImageSize())
                           : ui::Size(16, 15);
    return ui::Size(image.cx + 6, image.cy + 6);
}

// Returns the position in the bar's button table, or -1. Command 0 is never matched, even if the
// table has entries with it.
int CCustomizeDialog::ButtonInfoIndex(ui::UINT command) const {
    if (!m_bar) return -1;
    const auto& info = m_bar->ButtonInfo();
    for (size_t i = 0; i < info.size(); ++i)
        if (info[i].command == command && command != 0) return int(i);
    return -1;
}

// Names come from two places: the available list goes by row number, the bar's list by the index
// packed into data.
std::string CCustomizeDialog::EntryText(int listId, int row, uint32_t data) const {
    // The buttons to add are named by the bar's answer; they are not on the bar.
    if (listId == kAvailableButtonsId) return row > 0 && size_t(row) < m_availableNames.size() ? m_availableNames[size_t(row)] : kSeparatorName;
    // With no bar the count is 0, so the test below is true for any data and m_bar is not
    // dereferenced.
    const size_t buttons = m_bar ? m_bar->ButtonInfo().size() : 0;
    if (IsSeparatorEntry(data, buttons) || High(data) >= buttons) return kSeparatorName;
    return m_bar->ButtonInfo()[High(data)].name;
}

// For the bar's list m_bar must not be null; OnDrawItem makes sure of that before it calls.
bool CCustomizeDialog::IsDropDown(int listId, int row, uint32_t data) const {
    if (listId == kAvailableButtonsId)
        return row > 0 && size_t(row) < m_available.size() && (m_available[size_t(row)].fsStyle & ui::TBSTYLE_DROPDOWN);
    return High(data) < m_bar->ButtonInfo().size() && (m_bar->ButtonInfo()[High(data)].style & ui::TBSTYLE_DROPDOWN);
}

// Rebuilds both lists and the two vectors behind the available list. Call it after each change to
// the bar, since stored rows and indexes are out of date from then on.
void CCustomizeDialog::FillLists() {
    ui::DlgItemRef<ui::ListBox> available(this, kAvailableButtonsId);
    ui::DlgItemRef<ui::ListBox> current(this, kToolBarButtonsId);
    // The selections are read before the lists are emptied. Having no selection counts as row 0,
    // so the first fill selects the top row.
    const int availableAt = std::max(0, available->GetCurSel());
    const int currentAt = std::max(0, current->GetCurSel());
    available->ResetContent();
    current->ResetContent();
    if (!m_bar) return;
    const int slots = m_bar->FirstControlSlot();
    for (int i = 0; i < m_bar->GetButtonCount(); ++i) {
        ui::TBBUTTON b;
        m_bar->GetButton(i, &b);
        uint32_t data;
        if (b.fsStyle & ui::TBSTYLE_SEP) {
            // The slots of the bar's own controls stay where they are.
            data = PackEntry(kEntrySeparator | (i >= slots ? kEntryDisabled : 0) | kNoButton, -1);
        } else {
            const int at = ButtonInfoIndex(ui::UINT(b.idCommand));
            // A button the bar's table does not know gets kNoButton, and is then named and drawn
            // as a separator.
            data = PackEntry(at >= 0 ? uint16_t(at) : kNoButton, int16_t(b.iBitmap));
        }
        current->SetItemData(current->AddString(""), data);
    }
    m_available.clear();
    m_availableNames.clear();
    // Row 0 is a separator that is offered on each fill, so it can be added any number of times.
    // The vectors receive their matching element 0 right after.
    available->SetItemData(available->AddString(""), PackEntry(kEntrySeparator | kNoButton, -1));
    m_available.push_back(ui::TBBUTTON{0, 0, ui::TBSTATE_ENABLED, ui::TBSTYLE_SEP});
    m_availableNames.push_back(kSeparatorName);
    for (const auto& [button, name] : m_bar->GetAvailableButtons()) {
        bool onBar = false;
        // A button already on the bar is not offered, which keeps one command from being added
        // twice.
        for (int i = 0; i < m_bar->GetButtonCount() && !onBar; ++i) onBar = int(m_bar->GetItemID(i)) == button.idCommand;
        if (onBar) continue;
        // The index is the size before the push, which equals the row being added: the first
        // button offered after the separator gets 1. In this list it refers to m_available, not to
        // the bar's button table.
        available->SetItemData(available->AddString(""), PackEntry(uint16_t(m_available.size()), int16_t(button.iBitmap)));
        m_available.push_back(button);
        m_availableNames.push_back(name);
    }
    // Keeps the selection inside a list that became shorter: if row 5 of 6 was selected and one
    // row went, min(5, 4) selects row 4. An empty list gives -1, meaning no selection.
    available->SetCurSel(std::min(availableAt, available->GetCount() - 1));
    current->SetCurSel(std::min(currentAt, current->GetCount() - 1));
}

// The rows were added with empty strings, so the names have to be worked out from row and item
// data instead of being read from the list.
std::vector<std::string> CCustomizeDialog::EntryTexts(int listId) const {
    std::vector<std::string> texts;
    ui::DlgItemRef<ui::ListBox> list(this, listId);
    for (int i = 0; i < list->GetCount(); ++i) texts.push_back(EntryText(listId, i, uint32_t(list->GetItemData(i))));
    return texts;
}

bool CCustomizeDialog::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    ui::DlgItemRef<ui::ComboBox> choice(this, kTextLabelChoiceId);
    for (const char* name : kTextLabelNames) choice->AddString(name);
    // The names must be in the list before this, as an index without an entry cannot be selected.
    choice->SetCurSel(m_textLabelMode);
    if (m_bar) {
        const std::string title = m_bar->GetWindowText();
        if (!title.empty()) SetWindowText(GetWindowText() + " - " + title);
    }
    FillLists();
    return true;
}

void CCustomizeDialog::OnTextLabelChosen() {
    const int at = int(SendDlgItemMessage(kTextLabelChoiceId, ui::CB_GETCURSEL));
    // CB_GETCURSEL answers with a negative value when nothing is selected; that must not reach the
    // bar as a mode.
    if (at < 0) return;
    m_textLabelMode = at;
    if (m_bar) m_bar->SetTextLabelMode(shell::TextLabelMode(at), true);
}

// Inserts in front of the selected row of the bar's list. The lists are refilled only if the bar
// accepts the button, and then the new one is selected, so the next button goes in front of it.
void CCustomizeDialog::OnAdd() {
    ui::DlgItemRef<ui::ListBox> available(this, kAvailableButtonsId);
    ui::DlgItemRef<ui::ListBox> current(this, kToolBarButtonsId);
    const int from = available->GetCurSel();
    if (!m_bar || from < 0 || size_t(from) >= m_available.size()) return;
    int at = current->GetCurSel();
    // The bar's own controls begin at this slot, so it is the last place for an insert. With no
    // selection, or one further down, the button goes directly before them.
    if (at < 0 || at > m_bar->FirstControlSlot()) at = m_bar->FirstControlSlot();
    if (m_bar->CustomizeInsert(at, m_available[size_t(from)])) {
        FillLists();
        current->SetCurSel(at);
    }
}

void CCustomizeDialog::OnRemove() {
    ui::DlgItemRef<ui::ListBox> current(this, kToolBarButtonsId);
    const int at = current->GetCurSel();
    if (!m_bar || at < 0) return;
    // The bar may refuse, and then lists and selection stay as they are. After a removal the same
    // row number is selected again, so repeated removals work through the following buttons.
    if (m_bar->CustomizeDelete(at)) FillLists();
}

// Shifts the selected entry by step and lets the selection follow it, so the command can be
// repeated on the same button.
void CCustomizeDialog::Move(int step) {
    ui::DlgItemRef<ui::ListBox> current(this, kToolBarButtonsId);
    const int at = current->GetCurSel();
    const int to = at + step;
    // Both ends must lie before the bar's own controls. With FirstControlSlot at 5, moving row 4
    // down gives 5 and is refused. The test of at is needed as well: no selection (-1) plus a step
    // of 1 would give a valid looking 0.
    if (!m_bar || at < 0 || to < 0 || to >= m_bar->FirstControlSlot() || at >= m_bar->FirstControlSlot()) return;
    if (m_bar->CustomizeMove(at, to)) {
        FillLists();
        current->SetCurSel(to);
    }
}

void CCustomizeDialog::OnReset() {
    if (!m_bar) return;
    m_bar->CustomizeReset();
    // The bar's reset takes its options back too; the window shows them.
    SelectTextLabelMode(int(m_bar->GetTextLabelMode()));
    SelectIconSizeMode(int(m_bar->GetIconSizeMode()));
    FillLists();
}

// A fixed-height owner-drawn list asks for this while it is being created, before OnInitDialog, so
// ImageCell may rely only on what the constructor has set.
void CCustomizeDialog::OnMeasureItem(int id, ui::MEASUREITEMSTRUCT* mis) {
    if (id == kAvailableButtonsId || id == kToolBarButtonsId) {
        mis->itemHeight = ui::UINT(ImageCell().cy);
        return;
    }
    Default();
}

void CCustomizeDialog::OnDrawItem(int id, ui::DRAWITEMSTRUCT* dis) {
    // An empty list that gets the focus asks for item -1; there is no entry to draw then.
    if ((id != kAvailableButtonsId && id != kToolBarButtonsId) || int(dis->itemID) < 0 || !m_bar) {
        Default();
        return;
    }
    ui::DC* dc = ui::DC::FromHandle(dis->hDC);
    // Font, text colour and background mode are all changed below; RestoreDC at the end puts them
    // back in one step.
    const int saved = dc->SaveDC();
    dc->SelectObject(ui::HGDIOBJ(m_bar->SendMessage(ui::WM_GETFONT)));
    const uint32_t data = uint32_t(dis->itemData);
    const bool selected = (dis->itemState & ui::ODS_SELECTED) != 0;
    const int row = int(dis->itemID);
    // Uses the same tests as EntryText, so a row named as a separator also looks like one.
    const bool separator = id == kAvailableButtonsId ? row == 0
                                                     : IsSeparatorEntry(data, m_bar->ButtonInfo().size()) ||
                                                           High(data) >= m_bar->ButtonInfo().size();
    const bool disabled = separator && IsDisabledSeparator(data);
    const ui::Rect r = dis->rcItem;
    const ui::Size cell = ImageCell();
    // The background is white even for a selected row. Selection shows in the sunken image frame
    // or the text colour, and focus in the coloured frame.
    dc->FillSolidRect(r, ui::RGB(255, 255, 255));
    ui::Rect image(r.left, r.top, r.left + cell.cx, r.bottom);
    image.DeflateRect(1, 1);
    dc->FillSolidRect(image, m_face);
    dc->Draw3dRect(image, m_buttonHighlight, m_shadow);
    ui::Rect textArea(r.left + cell.cx + 1, r.top, r.right, r.bottom);
    if (dis->itemState & ui::ODS_FOCUS) {
        ui::Rect focus = textArea;
        focus.DeflateRect(2, 2);
        ui::Brush frame(kFocusFrame);
        dc->FrameRect(focus, frame);
    }
    ui::Rect text(r.left + cell.cx + 5, r.top, r.right - 2, r.bottom);
    const std::string name = EntryText(id, row, data);
    const ui::UINT format = ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_END_ELLIPSIS;
    dc->SetBkMode(ui::TRANSPARENT);
    if (separator && !disabled) {
        ui::Rect line = r;
        line.DeflateRect(3, 3);
        // Centres a line two pixels high. For a row from 0 to 21 the deflated rectangle runs from
        // 3 to 18, so top becomes 3 + 7 - 1 = 9 and bottom 11.
        line.top = line.top + line.Height() / 2 - 1;
        line.bottom = line.top + 2;
        line.left = text.left;
        dc->DrawEdge(&line, ui::EDGE_ETCHED, ui::BF_TOP);
    }
    if (!separator && Image(data) >= 0) {
        // Swapping the two edge colours turns the raised frame drawn above into a sunken one.
        if (selected) dc->Draw3dRect(image, m_shadow, m_buttonHighlight);
        const ui::Size picture = m_bar->GetBitmapSize();
        const ui::Point at(image.left + (image.Width() - picture.cx) / 2, image.top + (image.Height() - picture.cy) / 2);
        m_bar->GetImageList().Draw(dc, Image(data), at, ui::ILD_TRANSPARENT);
        if (IsDropDown(id, row, data)) {
            const int w = ui::GetSystemMetrics(ui::SM_CXMENUCHECK);
            const int cx = r.right - w / 2 - 2, cy = r.top + r.Height() / 2;
            // Draws a downward arrow from four one-pixel rows of width 7, 5, 3 and 1, each
            // starting one pixel further right.
            for (int k = 0; k < 4; ++k) dc->FillSolidRect(cx - 3 + k, cy - 1 + k, 7 - 2 * k, 1, m_buttonText);
        }
    }
    if (disabled && selected) {
        dc->SetTextColor(m_face);
        dc->DrawText(name, &text, format);
    } else if (disabled) {
        // The light copy, one pixel lower and to the right, must be drawn first, so that the grey
        // text lies on top and looks engraved.
        ui::Rect raised = text;
        raised.OffsetRect(1, 1);
        dc->SetTextColor(m_buttonHighlight);
        dc->DrawText(name, &raised, format);
        dc->SetTextColor(m_grey);
        dc->DrawText(name, &text, format);
    } else {
        dc->SetTextColor(m_buttonText);
        dc->DrawText(name, &text, format);
    }
    dc->RestoreDC(saved);
}

// Must be called once before a toolbar is customised. Bars that are not a CToolBarEx are ignored
// and get no dialog from this hook.
void InstallToolBarCustomise() {
    ui::ToolBar::SetCustomizeRunner([](ui::ToolBar* bar) {
        auto* customisable = dynamic_cast<shell::CToolBarEx*>(bar);
        if (!customisable) return;
        CCustomizeDialog dialog(customisable, int(customisable->GetTextLabelMode()),
                                int(customisable->GetIconSizeMode()));
        // The result is not needed, because each change has already been made on the bar. The
        // dialog lives on the stack and uses the bar pointer only while it is open.
        dialog.DoModal();
    });
}

// Has to run before the dialog is first opened, as the dialog is created from this template id.
// The close button uses IDCANCEL and there is no OK button, since nothing is left to confirm.
void RegisterToolBarCustomiseTemplate(ui::ResourceModule* module) {
    ui::DialogTemplate t;
    t.id = kToolBarCustomiseId;
    t.caption = "自定义工具栏";
    t.cx = 300;
    t.cy = 170;
    t.fontFace = "宋体";
    // LBS_SORT must stay out: the rows have to keep the order of adding, because row numbers are
    // used as positions on the bar and in m_available.
    const std::uint32_t lists = ui::LBS_NOTIFY | ui::LBS_OWNERDRAWFIXED | ui::WS_VSCROLL | ui::WS_BORDER | ui::WS_TABSTOP;
    t.items = {
        ui::LText("可用工具栏按钮(&V):", ui::IDC_STATIC, 6, 6, 100, 10),
        ui::ListBoxItem(kAvailableButtonsId, 6, 18, 104, 120, lists),
        ui::PushButton("添加(&A) ->", kCustomiseAddId, 114, 40, 54, 14),
        ui::PushButton("<- 删除(&R)", kCustomiseRemoveId, 114, 60, 54, 14),
        ui::LText("当前工具栏按钮(&T):", ui::IDC_STATIC, 172, 6, 100, 10),
        ui::ListBoxItem(kToolBarButtonsId, 172, 18, 104, 120, lists),
        ui::PushButton("关闭(&C)", ui::IDCANCEL, 240, 140, 54, 14),
        ui::PushButton("重置(&E)", kCustomiseResetId, 182, 140, 54, 14),
        ui::PushButton("上移(&U)", kCustomiseUpId, 114, 90, 54, 14),
        ui::PushButton("下移(&D)", kCustomiseDownId, 114, 110, 54, 14),
        ui::LText("文字选项:", ui::IDC_STATIC, 6, 146, 40, 10),
        ui::ComboBoxItem(kTextLabelChoiceId, 50, 144, 123, 60, ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP),
    };
    ui::AddDialogTemplate(module, std::move(t));
}
