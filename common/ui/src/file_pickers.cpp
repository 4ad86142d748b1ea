/*
 * Two dialogs are set up here: a file dialog whose record size depends on the platform, and a
 * folder browser whose template is built in code. The template must be registered before the
 * folder browser runs. In the browser, tree notifications pass through OnNotify to the handlers of
 * CTavFolderTree, and the path of a selected folder lands in the edit box. OnOK copies that text
 * into the string the caller supplied, so the string must outlive the dialog.
 */
#include "common/ui/file_pickers.h"

#include <ui/commctrl.h>

#include "common/gdi_helpers.h"
#include "common/ui/folder_tree.h"

// ---- CTavFileDialogBase ----------------------------------------------------------------------

CTavFileDialogBase::CTavFileDialogBase(bool open, const char* defaultExt, const char* fileName,
                                       std::uint32_t flags, const char* filter, ui::Window* parent)
    : ui::FileDialog(open, defaultExt, fileName, flags, filter, parent) {
    // The system dialog reads this field to learn which layout of the record it was given, so it
    // is set after the base constructor has run.
    m_ofn.lStructSize = IsWindowsPlatform(2) ? kRecordSize95 : kRecordSizeNT;
}

// ---- CPathDialog -----------------------------------------------------------------------------

void RegisterPathDialogTemplate(ui::ResourceModule* module) {
    ui::DialogTemplate t;
    t.id = kPathDialogTemplate;
    t.caption = "浏览文件夹";
    t.style = ui::kDialogStyle;
    t.cx = 220;
    t.cy = 196;
    t.fontFace = "宋体";
    t.pointSize = 9;
    // The edit box is disabled, so the user changes the path by selecting in the tree and not by
    // typing.
    t.items = {
        ui::Control("", kPathTreeId, ui::WC_TREEVIEW,
                    ui::TVS_HASBUTTONS | ui::TVS_HASLINES | ui::TVS_LINESATROOT | ui::WS_BORDER |
                        ui::WS_TABSTOP,
                    7, 7, 206, 134),
        ui::LText("文件夹:", ui::IDC_STATIC, 7, 148, 30, 9),
        ui::EditText(kPathEditId, 40, 146, 173, 12, ui::ES_AUTOHSCROLL | ui::WS_DISABLED),
        ui::PushButton("新建文件夹(&N)", kPathNewFolderId, 7, 175, 60, 14, ui::WS_DISABLED,
                       ui::WS_VISIBLE),
        ui::DefPushButton("确定", ui::IDOK, 109, 175, 50, 14),
        ui::PushButton("取消", ui::IDCANCEL, 163, 175, 50, 14),
    };
    ui::AddDialogTemplate(module, std::move(t));
}

BEGIN_MESSAGE_MAP(CPathDialog, ui::Dialog)
ON_COMMAND(kPathNewFolderId, OnNewFolder)
END_MESSAGE_MAP()

CPathDialog::CPathDialog(ui::Window* parent, std::string* result)
    : ui::Dialog(kPathDialogTemplate, parent), m_pResult(result) {}

bool CPathDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    // The tree is filled once the control is attached, because OnNotify skips the tree handlers
    // while m_tree has no window.
    if (m_tree.SubclassDlgItem(kPathTreeId, this)) {
        CTavFolderTree::EnableImages(m_tree);
        CTavFolderTree::PopulateTree(m_tree);
    }
    return true;
}

bool CPathDialog::OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* pResult) {
    auto* nm = reinterpret_cast<ui::NMTREEVIEW*>(lParam);
    if (nm && nm->hdr.idFrom == kPathTreeId && m_tree.m_hWnd) {
        ui::LRESULT r = 0;
        switch (nm->hdr.code) {
            case ui::TVN_ITEMEXPANDING:
                CTavFolderTree::OnFolderExpanding(m_tree, nm, &r);
                break;
            case ui::NM_RCLICK:
                CTavFolderTree::OnRightClick(m_tree, &r);
                break;
            // Tree items own heap records that are freed in this handler. Without this case each
            // removed item would leak its record.
            case ui::TVN_DELETEITEM:
                CTavFolderTree::OnDeleteShellItem(nm, &r);
                break;
            case ui::TVN_SELCHANGED: {
                std::string path;
                // A false result means the folder is gone or nothing is selected; the previous
                // path then stays in the box.
                if (CTavFolderTree::OnFolderSelected(m_tree, nm, &r, &path)) {
                    m_strPath = path;
                    SetDlgItemText(kPathEditId, m_strPath);
                }
                break;
            }
            default:
                return ui::Dialog::OnNotify(wParam, lParam, pResult);
        }
        // Zero lets the control carry on by itself; for TVN_ITEMEXPANDING it permits the
        // expansion.
        if (pResult) *pResult = 0;
        return true;
    }
    return ui::Dialog::OnNotify(wParam, lParam, pResult);
}

void CPathDialog::OnOK() {
    if (!UpdateData(true)) return;
    // The text is read before the base class ends the dialog. Cancel does not come through here,
    // so it leaves the caller's string as it was.
    if (m_pResult) *m_pResult = GetDlgItemText(kPathEditId);
    ui::Dialog::OnOK();
}

void CPathDialog::OnNewFolder() {}
