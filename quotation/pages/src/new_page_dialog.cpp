/*
 * Runs one dialog in three modes: naming a new page, saving a page under a name, and opening or
 * deleting a saved one. The name box is rebuilt when the dialog starts, because its style depends
 * on the mode, and the rest of the set-up relies on that new box. The fields travel through
 * m_entry, while the name is read straight from the box on OK. Saved pages come from the page info
 * setting, which deletion changes too. RegisterNewPageDialog supplies the template and icons and
 * has to run before the dialog is created.
 */
#include "pages/new_page_dialog.h"

#include <cstring>
#include <vector>

#include "base/text.h"
#include "common/pinyin_table.h"
#include "pages/page_name_check.h"
#include "pages/page_shortcuts.h"
#include "ui/commctrl.h"
#include "ui/ddx.h"
#include "ui/message_box.h"
#include "ui/message_map.h"
#include "ui/resources.h"

namespace {

constexpr char kCaption[] = "提示";
constexpr int kCutHeight = 148;        // pixels: the option group is cut off
constexpr int kOpenListExtra = 300;    // pixels of the open mode's drop-down list
// Binds typing only: EM_LIMITTEXT does not shorten text set by the program, so a key made from the
// name may have up to kShortcutLetters letters.
constexpr int kShortcutTyping = 6;
constexpr int kShortcutLetters = 16;

// A page sheet with a folded corner; the accent marks what the dialog does with it.
ui::PixelImage PageIcon(char accent) {
    // The icon is first drawn as characters, where later strokes overwrite earlier ones, and then
    // translated into colours.
    std::vector<std::string> rows(32, std::string(32, ' '));
    for (int y = 3; y < 29; ++y)
        for (int x = 7; x < 25; ++x) {
            // Cuts the top right corner along a diagonal: in column 22 rows 3 to 6 are blank, and
            // row 7 is the fold's edge. The corner is tested before the edge, or the top line
            // would run on across the cut.
            const bool corner = x > 18 && y < 3 + (x - 18);
            const bool edge = x == 7 || x == 24 || y == 3 || y == 28 || x - 18 == y - 3;
            rows[y][x] = corner ? ' ' : edge ? '#' : '.';
        }
    for (int y = 9; y < 24; y += 4)
        for (int x = 10; x < 21; ++x) rows[y][x] = '-';
    if (accent == 'n') {  // a gold plus: a new page
        // One loop draws both bars: row 23 from column 14 to 24, and column 19 from row 18 to 28.
        // They cross in the middle.
        for (int i = 18; i < 29; ++i) rows[23][i - 4] = rows[i][19] = '+';
    } else if (accent == 's') {  // a blue disk: saved under a name
        for (int y = 18; y < 29; ++y)
            for (int x = 16; x < 29; ++x) rows[y][x] = (y == 18 || y == 28 || x == 16 || x == 28) ? '#' : 'b';
    } else {  // a folder: opened
        for (int y = 19; y < 29; ++y)
            for (int x = 14; x < 30; ++x) rows[y][x] = (y == 19 || y == 28 || x == 14 || x == 29) ? '#' : 'y';
    }
    ui::PixelImage image;
    image.width = image.height = 32;
    // Blank cells keep the value 0, whose alpha is 0, so the area around the sheet is transparent.
    image.pixels.assign(32 * 32, 0x00000000);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint32_t argb = 0;
            switch (rows[y][x]) {
                case '#': argb = 0xFF404040; break;
                case '.': argb = 0xFFFFFFFF; break;
                case '-': argb = 0xFF8090A0; break;
                case '+': argb = 0xFFD4A017; break;
                case 'b': argb = 0xFF3060C0; break;
                case 'y': argb = 0xFFE8C060; break;
                default: break;
            }
            image.pixels[size_t(y) * 32 + x] = argb;
        }
    return image;
}

}  // namespace

// CBN_EDITCHANGE comes only from a box with an edit field, so the pinyin key is not rebuilt in
// open mode, where the box is a plain list.
BEGIN_MESSAGE_MAP(CTavDlgNewPage, CTavBaseDialog)
ON_CONTROL(ui::CBN_SELCHANGE, kNewPageNameId, OnSelchangeName)
ON_CONTROL(ui::CBN_EDITCHANGE, kNewPageNameId, OnEditchangeName)
ON_COMMAND(kNewPageDeleteId, OnDelete)
END_MESSAGE_MAP()

CTavDlgNewPage::CTavDlgNewPage(ui::Window* parent) : CTavBaseDialog(kNewPageDialogId, parent) {}

// The name is not exchanged here, because OnOK reads it from m_nameBox. Outside save mode the
// options in m_entry keep the values they had.
void CTavDlgNewPage::DoDataExchange(ui::DataExchange* dx) {
    CTavBaseDialog::DoDataExchange(dx);
    ui::DDX_Text(dx, kNewPageShortcutId, m_entry.shortcut);
    ui::DDX_Text(dx, kNewPageDescriptionId, m_entry.description);
    // The options show only when a page is saved under a name.
    if (m_mode == NewPageMode::kSaveAs) {
        ui::DDX_Check(dx, kNewPageProtectedId, m_entry.noOverwrite);
        ui::DDX_Check(dx, kNewPageFixedSizeId, m_entry.fixedSize);
        ui::DDX_Text(dx, kNewPageCategoryId, m_entry.quoteCategoryName);
    }
}

// A combo box cannot change its type after creation, so the template's box is destroyed and a new
// one takes its place and id. Without the old control nothing is created.
void CTavDlgNewPage::RecreateNameBox() {
    ui::Rect rect;
    ui::HWND old = ui::GetDlgItem(m_hWnd, kNewPageNameId);
    if (!old) return;
    ui::GetWindowRect(old, &rect);
    // The position must be read before the old window goes, and in client coordinates, as the new
    // child is placed by them.
    ScreenToClient(&rect);
    ui::DestroyWindow(old);
    uint32_t style = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_VSCROLL | ui::WS_TABSTOP |
                     ui::CBS_AUTOHSCROLL | ui::CBS_SORT | ui::CBS_UPPERCASE;
    if (m_mode == NewPageMode::kOpen) {
        style |= ui::CBS_DROPDOWNLIST;
        // The height of a drop-down box includes its open list, here 24 + 300 = 324 pixels.
        rect.bottom = rect.top + 24 + kOpenListExtra;
    } else {
        // A plain text field as tall as the edits below it.
        style |= ui::CBS_SIMPLE;
        ui::Rect edit;
        if (ui::HWND shortcut = ui::GetDlgItem(m_hWnd, kNewPageShortcutId)) {
            ui::GetWindowRect(shortcut, &edit);
            rect.bottom = rect.top + edit.Height();
        }
    }
    m_nameBox.Create(style, rect, this, kNewPageNameId);
    // A newly created control does not take over the dialog's font by itself.
    m_nameBox.SetFont(GetFont(), false);
}

bool CTavDlgNewPage::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    if (!m_title.empty()) SetWindowText(m_title.c_str());
    RecreateNameBox();
    // Outside save mode the window is cut to a smaller height, which hides the option group that
    // DoDataExchange then skips.
    if (m_mode != NewPageMode::kSaveAs) {
        ui::Rect window;
        GetWindowRect(&window);
        SetWindowPos(nullptr, 0, 0, window.Width(), kCutHeight, ui::SWP_NOMOVE | ui::SWP_NOZORDER);
    }
    const ui::UINT icon = m_mode == NewPageMode::kNew      ? kNewPageIcon
                          : m_mode == NewPageMode::kSaveAs ? kSavePageAsIcon
                                                           : kOpenPageIcon;
    if (ui::DlgItemRef<ui::Static> picture(this, kNewPageIconId); picture)
        picture->SetIcon(ui::LoadIcon(ui::GetResourceHandle(), icon));
    if (m_mode == NewPageMode::kOpen) {
        SendDlgItemMessage(kNewPageShortcutId, ui::EM_SETREADONLY, 1, 0);
        SendDlgItemMessage(kNewPageDescriptionId, ui::EM_SETREADONLY, 1, 0);
        FillSavedPages();
    } else {
        m_nameBox.SetWindowText(m_entry.name.c_str());
    }
    m_nameBox.SetFocus();
    // An end position of 0xFFFF selects the whole text, so typing replaces the proposed name.
    m_nameBox.SendMessage(ui::CB_SETEDITSEL, 0, ui::MAKELPARAM(0, 0xFFFF));
    SendDlgItemMessage(kNewPageShortcutId, ui::EM_LIMITTEXT, kShortcutTyping, 0);
    // False tells the dialog manager that the focus has already been set; true would move it to
    // the first control.
    return false;
}

// Lists saved pages except unusable ones and the page now shown, whose name is compared without
// regard to case. With nothing to list, OK is disabled.
void CTavDlgNewPage::FillSavedPages() {
    const std::string shown = activePageName ? activePageName() : std::string();
    for (const std::string& name : GetPageInfoSetting().SectionNames()) {
        PageInfoItem scratch;
        if (GetPageInfoSetting().LoadEntry(name, &scratch) == kPageUnusable) continue;
        if (!shown.empty() && base::CompareNoCase(name, shown) == 0) continue;
        m_nameBox.AddString(name.c_str());
    }
    if (m_nameBox.GetCount() == 0) {
        if (ui::Window* ok = GetDlgItem(ui::IDOK)) ok->EnableWindow(false);
        return;
    }
    m_nameBox.SetCurSel(0);
    // Selecting an entry from code sends no CBN_SELCHANGE, so the fields have to be filled by
    // hand.
    ShowSelectedEntry();
    if (ui::Window* remove = GetDlgItem(kNewPageDeleteId)) remove->ShowWindow(ui::SW_SHOW);
}

void CTavDlgNewPage::ShowSelectedEntry() {
    const int sel = m_nameBox.GetCurSel();
    if (sel < 0) return;
    PageInfoItem scratch;
    // A system page keeps what the edits show.
    if (GetPageInfoSetting().LoadEntry(m_nameBox.GetLBText(sel), &scratch) != kPageUser) return;
    SetDlgItemText(kNewPageShortcutId, scratch.shortcut.c_str());
    SetDlgItemText(kNewPageDescriptionId, scratch.description.c_str());
}

void CTavDlgNewPage::OnSelchangeName() { ShowSelectedEntry(); }

// The shortcut follows the name: each edit of the name replaces what the shortcut field holds, and
// an empty name clears it.
void CTavDlgNewPage::OnEditchangeName() {
    const std::string name = m_nameBox.GetWindowText();
    if (name.empty()) {
        SetDlgItemText(kNewPageShortcutId, "");
        return;
    }
    char key[kShortcutLetters + 1] = {};
    // The last argument packs two numbers, the letter limit in the high 16 bits and the name's
    // byte length in the low ones: 16 and 5 give 0x00100005. The buffer has one byte more than the
    // limit for the terminator.
    BuildPinyinKey(name.c_str(), key, (uint32_t(kShortcutLetters) << 16) | uint32_t(name.size()));
    SetDlgItemText(kNewPageShortcutId, key);
}

// The focus moves after the message box closes, so the user lands in the field to be corrected.
void CTavDlgNewPage::Refuse(const std::string& text, int focusId) {
    ui::MessageBox(m_hWnd, text, kCaption, ui::MB_OK | ui::MB_ICONEXCLAMATION);
    if (focusId == kNewPageNameId) {
        m_nameBox.SetFocus();
    } else if (ui::Window* field = GetDlgItem(focusId)) {
        field->SetFocus();
    }
}

void CTavDlgNewPage::OnOK() {
    if (!UpdateData(true)) return;
    m_entry.name = m_nameBox.GetWindowText();
    // A name picked from the list needs no check; the rules below concern names for new or saved
    // pages.
    if (m_mode == NewPageMode::kOpen) {
        EndDialog(ui::IDOK);
        return;
    }
    const PageNameProblem problem = CheckNewPageName(m_entry.name, m_entry.shortcut, isPageOpen);
    // A refused name keeps the dialog open with the typed text, and the focus goes to the field
    // the problem names.
    if (!problem.ok()) {
        Refuse(problem.message, problem.field == PageNameField::kShortcut ? kNewPageShortcutId
                                                                          : kNewPageNameId);
        return;
    }
    EndDialog(ui::IDOK);
}

void CTavDlgNewPage::OnDelete() {
    const int sel = m_nameBox.GetCurSel();
    if (sel < 0) return;
    const std::string name = m_nameBox.GetLBText(sel);
    // Ask first, then the protection, and only then is an open page saved and closed.
    const std::string question = "您确定删除页面\" " + name + " \"吗？";
    // No is the default button, so a stray Enter deletes nothing.
    if (ui::MessageBox(m_hWnd, question, kCaption, ui::MB_YESNO | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    PageInfoItem scratch;
    GetPageInfoSetting().LoadEntry(name, &scratch);
    // The page's own noOverwrite flag also blocks deletion, before preparePageForDelete gets to
    // act on the page.
    if (scratch.noOverwrite) {
        ui::MessageBox(m_hWnd, "系统页面，不能删除!", kCaption, ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    if (preparePageForDelete && !preparePageForDelete(name)) {
        ui::MessageBox(m_hWnd, "当前页面不能删除!", kCaption, ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    // A refusal of the store (a page of a protected group) is silent.
    if (!GetPageInfoSetting().DeleteUserPage(scratch)) return;
    // The shortcut is withdrawn only after the store has deleted the page; scratch still holds the
    // shortcut and name needed for that.
    RegisterPageShortcut({scratch.shortcut, scratch.name}, kWizardPageRemove);
    m_nameBox.DeleteString(ui::UINT(sel));
    // With the last page gone there is nothing to open or delete, so both buttons are disabled and
    // the fields emptied.
    if (m_nameBox.GetCount() == 0) {
        m_nameBox.Invalidate();
        if (ui::Window* remove = GetDlgItem(kNewPageDeleteId)) remove->EnableWindow(false);
        if (ui::Window* ok = GetDlgItem(ui::IDOK)) ok->EnableWindow(false);
        SetDlgItemText(kNewPageShortcutId, "");
        SetDlgItemText(kNewPageDescriptionId, "");
        return;
    }
    // Deleting the selected entry leaves no selection, so the first one is chosen and its fields
    // are shown.
    m_nameBox.SetCurSel(0);
    ShowSelectedEntry();
}

// Does nothing without a module. Positions and sizes are in dialog units, not pixels, and the name
// box defined here only marks the place and width for the one RecreateNameBox makes.
void RegisterNewPageDialog(ui::ResourceModule* module) {
    if (!module) return;
    ui::DialogTemplate t;
    t.id = kNewPageDialogId;
    t.caption = "新建页面";
    t.cx = 241;
    t.cy = 175;
    t.fontFace = "MS Shell Dlg";
    t.pointSize = 8;
    t.items = {
        ui::ComboBoxItem(kNewPageNameId, 63, 18, 111, 208, ui::CBS_SIMPLE | ui::CBS_AUTOHSCROLL),
        ui::EditText(kNewPageShortcutId, 63, 37, 111, 13, ui::ES_AUTOHSCROLL),
        ui::EditText(kNewPageDescriptionId, 63, 56, 111, 14, ui::ES_AUTOHSCROLL),
        ui::DefPushButton("确定", ui::IDOK, 183, 17, 50, 14),
        ui::PushButton("取消", ui::IDCANCEL, 183, 33, 50, 14),
        ui::PushButton("删除", kNewPageDeleteId, 183, 56, 50, 14, 0, ui::WS_VISIBLE),
        ui::LText("名称：", ui::IDC_STATIC, 34, 21, 25, 8),
        ui::LText("键盘精灵：", 10271, 18, 40, 41, 8),
        ui::LText("描述：", 10270, 34, 58, 25, 8),
        ui::Control("", kNewPageIconId, "Static", ui::SS_ICON, 6, 13, 21, 20),
        ui::CheckBox("页面关闭时，不自动保存。", kNewPageProtectedId, 25, 114, 132, 10),
        ui::GroupBox("其他选项：", ui::IDC_STATIC, 15, 98, 211, 66),
        ui::CheckBox("不允拆分窗口大小拖动。", kNewPageFixedSizeId, 25, 128, 132, 10),
        ui::EditText(kNewPageCategoryId, 75, 144, 139, 14, ui::ES_AUTOHSCROLL),
        ui::LText("报价分类名：", 10369, 25, 146, 49, 8)};
    ui::AddDialogTemplate(module, std::move(t));
    // OnInitDialog picks among these three icons by mode.
    module->AddIcon(kNewPageIcon, PageIcon('n'));
    module->AddIcon(kSavePageAsIcon, PageIcon('s'));
    module->AddIcon(kOpenPageIcon, PageIcon('o'));
}
