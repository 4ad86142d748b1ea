// The column settings dialog: a column's name and width, stored in its dictionary definition.
#include "grid/column_setting_dialog.h"

#include <cstdlib>

#include "grid/column_dictionary.h"
#include "ui/message_box.h"

namespace {

// A function-local static is built on first use, so an opener can be set even during static
// initialisation elsewhere.
ColumnFormatOpener& FormatOpener() {
    static ColumnFormatOpener opener;
    return opener;
}

}  // namespace

void SetColumnFormatOpener(ColumnFormatOpener opener) { FormatOpener() = std::move(opener); }

int RunColumnFormat(const ColumnFormatRequest& request, ui::Window* parent) {
    // An installed opener replaces the built-in dialog entirely, and its result is returned
    // unchanged.
    if (FormatOpener()) return FormatOpener()(request, parent);
    CDlgTableColSetting dialog(request.columnId, request.groupName, parent);
    return dialog.DoModal();
}

CDlgTableColSetting::CDlgTableColSetting(uint16_t columnId, std::string groupName, ui::Window* parent)
    : CTavBaseDialog(kColumnSettingDialogId, parent), columnId_(columnId), groupName_(std::move(groupName)) {}

bool CDlgTableColSetting::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    SetDlgItemText(kColumnSettingGroup, groupName_.c_str());
    SetDlgItemText(kColumnSettingName, GetColumnName(columnId_).c_str());
    const GridColumnDef* def = GetColumnDef(columnId_);
    // An unknown column still opens, showing width 8; OnOK then closes it as a cancel.
    SetDlgItemInt(kColumnSettingWidth, ui::UINT(def ? def->widthChars : 8), false);
    return true;
}

void CDlgTableColSetting::OnOK() {
    // The definition is looked up again instead of being kept since OnInitDialog, so no pointer is
    // held while the dialog is open.
    GridColumnDef* def = GetColumnDef(columnId_);
    if (!def) {
        CTavBaseDialog::OnCancel();
        return;
    }
    const std::string name = GetDlgItemText(kColumnSettingName);
    // A name of spaces alone is refused, but other names are stored with their leading and
    // trailing spaces.
    if (name.empty() || name.find_first_not_of(' ') == std::string::npos) {
        ui::MessageBox(m_hWnd, "字段名称不能为空!", "字段设置", ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    const std::string widthText = GetDlgItemText(kColumnSettingWidth);
    char* end = nullptr;
    const long width = std::strtol(widthText.c_str(), &end, 10);
    // strtol stops at the first character it can't use, so "12a" leaves end at 'a' and is refused.
    // Both fields are checked before either is stored, so a refusal keeps the dialog open and the
    // definition untouched.
    if (widthText.empty() || *end || width < 1 || width > kMaxColumnWidthChars) {
        ui::MessageBox(m_hWnd, "显示宽度应为1到60个字符!", "字段设置", ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    def->text = name;
    def->widthChars = int8_t(width);
    // Comes after both assignments, because the call receives only the id and not the new values.
    WriteColumnProperty(columnId_, nullptr, nullptr);
    CTavBaseDialog::OnOK();
}

// The constructor names its template by kColumnSettingDialogId alone, so the id here must match
// it, and the control ids must match those used in OnInitDialog and OnOK.
void RegisterColumnSettingDialog(ui::ResourceModule* module) {
    ui::DialogTemplate t;
    t.id = kColumnSettingDialogId;
    t.caption = "字段设置";
    t.cx = 186;
    t.cy = 86;
    t.fontFace = "宋体";
    t.items = {ui::LText("字段分组:", ui::IDC_STATIC, 10, 12, 44, 10),
               ui::LText("", kColumnSettingGroup, 58, 12, 118, 10),
               ui::LText("字段名称:", ui::IDC_STATIC, 10, 30, 44, 10),
               ui::EditText(kColumnSettingName, 58, 28, 118, 13, ui::ES_AUTOHSCROLL),
               ui::LText("显示宽度:", ui::IDC_STATIC, 10, 48, 44, 10),
               ui::EditText(kColumnSettingWidth, 58, 46, 40, 13, ui::ES_AUTOHSCROLL),
               ui::LText("个字符", ui::IDC_STATIC, 102, 48, 40, 10),
               ui::DefPushButton("确定", ui::IDOK, 72, 66, 50, 15),
               ui::PushButton("取消", ui::IDCANCEL, 126, 66, 50, 15)};
    ui::AddDialogTemplate(module, std::move(t));
}
