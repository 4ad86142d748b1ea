// The window templates of the library's settings windows, in its own resource module.
#include <ui/commctrl.h>
#include <ui/dialog.h>
#include <ui/resources.h>
#include <ui/styles.h>

#include <mutex>

#include "comm/ui/comm_settings.h"
#include "common/ui/dialog_head.h"
#include "common/ui/shared_resources.h"

using namespace ui;

namespace {

// Builds the address page, the advanced page, the add-server dialog and the login dialog as
// templates in memory. Each builder returns a head plus a list of controls, placed in dialog
// units. RegisterCommWindowTemplates puts the results into the library's resource module, and has
// to run before one of these dialogs is created from its id.
constexpr std::uint32_t kPageStyle = kChildDialogStyle;

// Has the same child style and 235 by 156 size as SettingPage, so a change of size belongs in
// both. The list and the button row both end at 228 (7 + 221 and 184 + 44), which leaves a margin
// of 7 on the right.
DialogTemplate AddressPage() {
    DialogTemplate t = DialogHead(kTemplateAddressPage, "行情地址", kPageStyle, 235, 156);
    t.items = {
        Control("", kIdServerList, WC_LISTVIEW,
                LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 7, 221,
                108),
        AutoCheckBox("设置为主登录服务器", kIdMainLogin, 7, 120, 120, 10),
        PushButton("设置为默认(&S)", kIdSetDefault, 7, 136, 66, 14),
        PushButton("增加(&A)", kIdAddServer, 84, 136, 44, 14),
        PushButton("修改(&M)", kIdModifyServer, 134, 136, 44, 14),
        PushButton("删除(&D)", kIdDeleteServer, 184, 136, 44, 14),
    };
    return t;
}

// The last check box is indented by 12 units, 22 against 10, because its text continues the
// reconnect option above it. The 80 units of the combo box include its dropped list, not just the
// closed field.
DialogTemplate SettingPage() {
    DialogTemplate t = DialogHead(kTemplateSettingPage, "高级设置", kPageStyle, 235, 156);
    t.items = {
        AutoCheckBox("使用浏览器的网络设置", kIdUseBrowser, 10, 12, 120, 10),
        AutoCheckBox("使用拨号网络", kIdUseDialUp, 10, 32, 70, 10),
        ComboBoxItem(kIdDialEntry, 84, 30, 140, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        AutoCheckBox("使用代理服务器", kIdUseProxy, 10, 52, 80, 10),
        PushButton("设置(&S)", kIdProxyList, 174, 50, 50, 14),
        AutoCheckBox("断线时自动重连", kIdAutoReconnect, 10, 80, 90, 10),
        AutoCheckBox("且自动选择最快站点", kIdReconnectFastest, 22, 98, 110, 10),
    };
    return t;
}

// Trailing WS_VISIBLE arguments hide a control while its id stays usable for reading and writing.
// The hidden items overlap: the line-kind box spans 74 to 154 at the height of the user and
// password fields, so showing one of them needs a new layout. ES_NUMBER limits typing in the port
// field to digits but checks no range.
DialogTemplate AddServerDialog() {
    DialogTemplate t =
        DialogHead(kTemplateAddServer, "添加信息", kDialogStyle | DS_CENTER, 229, 121);
    t.items = {
        LText("站点信息", IDC_STATIC, 7, 7, 40, 9),
        Control("", IDC_STATIC, "Static", SS_ETCHEDHORZ, 50, 11, 172, 1),
        LText("站点名称(&N):", IDC_STATIC, 14, 24, 56, 9),
        EditText(kIdServerName, 74, 22, 146, 13, ES_AUTOHSCROLL | WS_TABSTOP),
        LText("站点地址(&A):", IDC_STATIC, 14, 43, 56, 9),
        EditText(kIdServerAddress, 74, 41, 146, 13, ES_AUTOHSCROLL | WS_TABSTOP),
        LText("端 口 号(&P):", IDC_STATIC, 14, 62, 56, 9),
        EditText(kIdServerPort, 74, 60, 60, 13, ES_AUTOHSCROLL | ES_NUMBER | WS_TABSTOP),
        // Kept with the record but not shown.
        EditText(kIdServerUser, 74, 79, 60, 13, ES_AUTOHSCROLL, WS_VISIBLE),
        EditText(kIdServerPassword, 140, 79, 60, 13, ES_AUTOHSCROLL | ES_PASSWORD, WS_VISIBLE),
        AutoCheckBox("保存密码", kIdSavePassword, 140, 62, 60, 10, 0, WS_VISIBLE),
        LText("运 营 商(&S):", IDC_STATIC, 14, 81, 56, 9, 0, WS_VISIBLE),
        ComboBoxItem(kIdLineKind, 74, 79, 80, 60, CBS_DROPDOWNLIST | WS_VSCROLL, WS_VISIBLE),
        DefPushButton("确定", IDOK, 116, 100, 50, 14),
        PushButton("取消", IDCANCEL, 172, 100, 50, 14),
    };
    return t;
}

// Names its font, while the other builders leave it to DialogHead; dialog units scale with the
// font, so changing it resizes the whole layout. The site label has its own id and can be reached
// by code, unlike the labels that share IDC_STATIC.
DialogTemplate LoginDialog() {
    DialogTemplate t = DialogHead(kTemplateLogin, "用户登录", kDialogStyle | DS_CENTER, 213, 89,
                                  "MS Shell Dlg", 8);
    t.items = {
        LText("站点地址：", kIdSiteLabel, 10, 10, 46, 9),
        ComboBoxItem(kIdLoginServer, 58, 8, 94, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        LText("用户名称：", IDC_STATIC, 10, 28, 46, 9),
        EditText(kIdLoginUser, 58, 26, 94, 13, ES_AUTOHSCROLL | WS_TABSTOP),
        LText("用户密码：", IDC_STATIC, 10, 46, 46, 9),
        EditText(kIdLoginPassword, 58, 44, 94, 13, ES_AUTOHSCROLL | ES_PASSWORD | WS_TABSTOP),
        AutoCheckBox("启动时自动登录", kIdAutoLogin, 58, 63, 90, 10),
        LText("界面风格：", IDC_STATIC, 10, 80, 46, 9, 0, WS_VISIBLE),
        ComboBoxItem(kIdPageStyle, 58, 78, 94, 80, CBS_DROPDOWNLIST | WS_VSCROLL, WS_VISIBLE),
        DefPushButton("确认", IDOK, 158, 7, 48, 14),
        PushButton("取消", IDCANCEL, 158, 25, 48, 14),
        PushButton("设置", kIdLoginSettings, 158, 43, 48, 14),
        PushButton("优选", kIdLoginServerTest, 158, 61, 48, 14),
    };
    return t;
}

}  // namespace

HINSTANCE CommResourceModule() { return GetResourceModule("Linvora"); }

// Repeated calls are expected: the once flag lets the first one do the work, and a concurrent
// caller waits until it has finished.
void RegisterCommWindowTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        ResourceModule* module = CommResourceModule();
        RegisterCommonUiResources(module);
        AddDialogTemplate(module, AddressPage());
        AddDialogTemplate(module, SettingPage());
        AddDialogTemplate(module, AddServerDialog());
        AddDialogTemplate(module, LoginDialog());
    });
}
