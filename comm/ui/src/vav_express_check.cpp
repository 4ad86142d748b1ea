// The formula-verification dialog.
#include "comm/ui/vav_express_check.h"

#include <ui/commctrl.h>
#include <ui/message_queue.h>
#include <ui/messages.h>
#include <ui/resources.h>
#include <ui/styles.h>

#include <mutex>

#include "comm/ui/comm_settings.h"
#include "common/comm_binding.h"
#include "common/ui/dialog_head.h"

using namespace ui;

namespace {

DialogTemplate VavExpressTemplate() {
    DialogTemplate t =
        DialogHead(kTemplateVavExpressCheck, "公式验证", kDialogStyle | DS_CENTER, 180, 82);
    t.items = {
        LText("", kIdVavText, 7, 7, 166, 9),
        LText("用户ID：", IDC_STATIC, 7, 24, 34, 9),
        EditText(kIdVavUser, 44, 22, 129, 13, ES_AUTOHSCROLL | WS_TABSTOP),
        LText("密  码：", IDC_STATIC, 7, 42, 34, 9),
        EditText(kIdVavPassword, 44, 40, 129, 13, ES_AUTOHSCROLL | ES_PASSWORD | WS_TABSTOP),
        DefPushButton("确定", IDOK, 68, 61, 50, 14),
        PushButton("取消", IDCANCEL, 123, 61, 50, 14),
    };
    return t;
}

}  // namespace

// The message number comes from registering a name. Registration hands out the same number for the
// same name everywhere, so it matches what other code registers under kTavCommDataMessage.
CVavExpressCheck::CVavExpressCheck(const std::string& text, const std::string& caption, int value)
    : CTavBaseDialog(kTemplateVavExpressCheck, nullptr),
      text_(text),
      caption_(caption),
      value_(value),
      notifyMessage_(RegisterWindowMessage(kTavCommDataMessage)) {}

bool CVavExpressCheck::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    // The template creates this label empty. The text can only be set once the controls exist, so
    // it follows the base class's initialisation.
    SetDlgItemText(kIdVavText, text_);
    return true;
}

// notifyMessage_ is 0 when registration failed, and 0 is also WM_NULL. The second test keeps such
// a failure from swallowing WM_NULL, which then goes to the base class.
LRESULT CVavExpressCheck::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Session notifications are nothing to this dialog.
    if (message == notifyMessage_ && notifyMessage_ != 0) return 0;
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}

int RunVavExpressCheck(const char* text, const char* caption, int value, int* output) {
    static std::once_flag once;
    // The template must be registered before the dialog is shown, and registered once however
    // often or from however many threads this runs.
    std::call_once(once, [] { AddDialogTemplate(CommResourceModule(), VavExpressTemplate()); });
    ResourceScope resources(CommResourceModule());
    CVavExpressCheck dlg(text, caption, value);
    dlg.DoModal();
    // output may be null when the caller needs only the result.
    if (output != nullptr) *output = dlg.output();
    return dlg.result();
}
