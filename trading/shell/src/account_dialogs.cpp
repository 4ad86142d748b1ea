/*
 * Runs three modal dialogs: changing a login or fund password, entering an e-mail address, and
 * editing the network operator and proxy. A dialog builds its template in its constructor, and the
 * Run functions at the end create it on the stack and call DoModal. Input is checked locally
 * first; passwords and the e-mail address then go to the server through the shared session, while
 * operator and proxy choices go to the settings files. IDOK is reached only after the work
 * succeeded, which is what RunPasswordChange reports to its caller. The password rules and the
 * operator lookup stand outside the dialogs as plain functions.
 */
#include "trading/shell/account_dialogs.h"

#include <cstdlib>
#include <vector>

#include "base/profile.h"
#include "trading/login_transactions.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/base_dialog.h"
#include "trading/shell/shell_helpers.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/soft_keyboard.h"
#include "trading/shell/verification_code.h"
#include "trading/startup_tables.h"
#include "trading/trans_records.h"
#include "ui/message_box.h"

namespace trading {
// The password change: login passwords as full digests, fund passwords as short ones.
#define TRF_REQ2022(X)    \
    X(int, oper_flag)     \
    X(RecText, acct_no)   \
    X(RecText, acct_type) \
    X(RecText, old_exch_pwd) X(RecText, exch_pwd) X(RecText, old_fund_pwd) X(RecText, fund_pwd)
TRADING_REQUEST(Req2022ChangePwd, TRF_REQ2022)
}  // namespace trading

namespace trading::shell {

namespace {

void Box(ui::HWND owner, const std::string& text, const std::string& caption = "") {
    ui::MessageBox(owner, text, caption, ui::MB_OK);
}

// The kind decides the form of the digest: the flag handed to Md5Text is true for fund passwords
// only. Old and new password must pass through here with the same kind, or the two digests of one
// request would differ in form.
std::string Digest(const std::string& password, PasswordKind kind) {
    return Md5Text(password, kind == PasswordKind::kFund);
}

// ---- password change ------------------------------------------------------------------------

enum ChangeControl : int {
    kOldPassword = 1276,
    kNewPassword = 1277,
    kConfirmPassword = 1278,
    kOldKeyboard = 1044,
    kNewKeyboard = 1226,
    kConfirmKeyboard = 1227,
    kChangeOk = 1063,
};

// One dialog serves both kinds of password; kind_ picks the title, the digest form and the pair of
// request fields that is filled. A single soft keyboard is shared by the three edits and moved
// between them.
class CHJMMXGDlg : public CBaseDialog {
  public:
    explicit CHJMMXGDlg(PasswordKind kind) : kind_(kind) {
        ui::DialogTemplate t = ShellTemplate(170, "", ui::kDialogStyle | ui::DS_CENTER, 200, 100);
        t.items = {
            ui::RText("原密码：", ui::IDC_STATIC, 10, 12, 50, 10),
            ui::EditText(kOldPassword, 64, 10, 90, 13, ui::ES_PASSWORD | ui::ES_AUTOHSCROLL),
            ui::PushButton(".....", kOldKeyboard, 158, 10, 22, 13),
            ui::RText("新密码：", ui::IDC_STATIC, 10, 32, 50, 10),
            ui::EditText(kNewPassword, 64, 30, 90, 13, ui::ES_PASSWORD | ui::ES_AUTOHSCROLL),
            ui::PushButton(".....", kNewKeyboard, 158, 30, 22, 13),
            ui::RText("确认密码：", ui::IDC_STATIC, 10, 52, 50, 10),
            ui::EditText(kConfirmPassword, 64, 50, 90, 13, ui::ES_PASSWORD | ui::ES_AUTOHSCROLL),
            ui::PushButton(".....", kConfirmKeyboard, 158, 50, 22, 13),
            ui::PushButton("确定", kChangeOk, 44, 76, 50, 15),
            ui::PushButton("取消", ui::IDCANCEL, 106, 76, 50, 15),
        };
        // The template has to be complete here, since DoModal creates the window from it later.
        InitModalIndirect(t);
    }

  protected:
    DECLARE_MESSAGE_MAP()
    bool OnInitDialog() override {
        CBaseDialog::OnInitDialog();
        SetWindowText(kind_ == PasswordKind::kLogin ? "登录密码修改" : "资金密码修改");
        int i = 0;
        for (int id : {int(kOldPassword), int(kNewPassword), int(kConfirmPassword)}) {
            // The index i pairs an edit with its id in list order. The filter and the text limit
            // both stop at 16 characters; the lower bound of 6 is checked only on submission, by
            // PasswordChangeError.
            edits_[i].SubclassDlgItem(static_cast<ui::UINT>(id), this);
            edits_[i].SetFilter(FilterMode::kLettersAndDigits, 16);
            edits_[i].SetLimitText(16);
            ++i;
        }
        return true;
    }
    void OnOK() override {}  // Enter never ends the dialog: IDOK means a changed password
    // The soft keyboard is closed before the dialog ends, so that it does not outlive the edit it
    // types into.
    void OnCancel() override {
        keyboard_.Close();
        CBaseDialog::OnCancel();
    }
    // Checks the three fields, sends the digests, and ends the dialog with IDOK only when the
    // server accepts. On a failure it returns early with the dialog open and the fields as typed,
    // so the customer can correct and retry.
    void OnChange() {
        keyboard_.Close();
        const std::string oldPw = GetDlgItemText(kOldPassword);
        const std::string newPw = GetDlgItemText(kNewPassword);
        const std::string error =
            PasswordChangeError(oldPw, newPw, GetDlgItemText(kConfirmPassword));
        if (!error.empty()) {
            Box(m_hWnd, error);
            return;
        }
        Req2022ChangePwd request;
        request.oper_flag = 1;
        request.acct_no = AppSettings().AccountId();
        // Only the pair that belongs to the kind is filled; the other two password fields of the
        // request stay as they were constructed.
        if (kind_ == PasswordKind::kLogin) {
            request.old_exch_pwd = Digest(oldPw, kind_);
            request.exch_pwd = Digest(newPw, kind_);
        } else {
            request.old_fund_pwd = Digest(oldPw, kind_);
            request.fund_pwd = Digest(newPw, kind_);
        }
        CTraderCpMgr& mgr = SessionManager();
        RspCommon response;
        // Two failures are told apart: a non-zero result here means the exchange itself failed,
        // while a refusal by the server arrives as a response code and is handled by CheckRspCode
        // below.
        if (SendRequest(mgr, response, request, "2022", 0, true) != 0) {
            Box(m_hWnd, "连接服务器失败！");
            return;
        }
        if (!mgr.CheckRspCode(response.rsp_code, response.rsp_msg, true)) return;
        Box(m_hWnd, "修改密码成功！");
        // The session keeps the digest of the login password. Without this update it would go on
        // holding the digest of the old one. A fund password is not kept there.
        if (kind_ == PasswordKind::kLogin) AppSettings().SetPasswordDigest(Digest(newPw, kind_));
        for (int id : {int(kOldPassword), int(kNewPassword), int(kConfirmPassword)})
            SetDlgItemText(id, "");
        EndDialog(ui::IDOK);
    }
    void OnKeyboardButton(ui::UINT id) {
        // Maps a button to its edit: 1044 to 1276, 1226 to 1277, and the remaining button, 1227,
        // to 1278. A fourth button would fall into the last case unless it is added here.
        const int edit = id == kOldKeyboard   ? kOldPassword
                         : id == kNewKeyboard ? kNewPassword
                                              : kConfirmPassword;
        keyboard_.Retarget(this, edit);
    }
    // The keyboard is closed rather than carried along when the dialog moves; Default then lets
    // the normal handling of the message go on.
    void OnMove(int, int) {
        keyboard_.Close();
        Default();
    }
    // The keyboard is already closed when this message arrives, so the slot only forgets it and
    // does not close it again.
    ui::LRESULT OnKeyboardClosed(ui::WPARAM, ui::LPARAM) {
        keyboard_.Forget();
        return 1;
    }

  private:
    PasswordKind kind_;
    // Members rather than locals, because a subclassed control needs its object for as long as the
    // window lives. The size must match the id list in OnInitDialog.
    CFilterEdit edits_[3];
    KeyboardSlot keyboard_;
};

// The first range holds a single id on purpose: a range handler receives the id of the button,
// which OnKeyboardButton needs, and 1044 is not adjacent to 1226 and 1227.
BEGIN_MESSAGE_MAP(CHJMMXGDlg, CBaseDialog)
ON_COMMAND(kChangeOk, OnChange)
ON_COMMAND_RANGE(kOldKeyboard, kOldKeyboard, OnKeyboardButton)
ON_COMMAND_RANGE(kNewKeyboard, kConfirmKeyboard, OnKeyboardButton)
ON_WM_MOVE()
ON_MESSAGE(kKeyboardClosedMessage, OnKeyboardClosed)
END_MESSAGE_MAP()

// ---- e-mail ---------------------------------------------------------------------------------

constexpr int kEmailEdit = 1398;

class CChangeEmailDlg : public CBaseDialog {
  public:
    CChangeEmailDlg() {
        ui::DialogTemplate t =
            ShellTemplate(154, "填写邮箱", ui::kDialogStyle | ui::DS_CENTER, 220, 80);
        t.items = {
            ui::LText("为了便于您找回密码，请填写有效的电子邮箱！", 1290, 10, 8, 200, 10),
            ui::RText("*电子邮箱：", ui::IDC_STATIC, 10, 28, 50, 10),
            ui::EditText(kEmailEdit, 64, 26, 140, 13, ui::ES_AUTOHSCROLL),
            ui::DefPushButton("确定", ui::IDOK, 50, 54, 50, 15),
            ui::PushButton("取消", ui::IDCANCEL, 118, 54, 50, 15),
        };
        InitModalIndirect(t);
    }

  protected:
    // Replaces the default closing on Enter or the OK button. An empty or malformed address gives
    // a message and puts the focus back into the edit; a non-zero result of the server call leaves
    // the dialog open without a further message from here.
    void OnOK() override {
        const std::string email = GetDlgItemText(kEmailEdit);
        if (email.empty()) {
            Box(m_hWnd, "电子邮箱不能为空！");
            GotoDlgCtrl(GetDlgItem(kEmailEdit));
            return;
        }
        if (!IsValidEmail(email)) {
            Box(m_hWnd, "请输入有效的电子邮箱！");
            GotoDlgCtrl(GetDlgItem(kEmailEdit));
            return;
        }
        RspCommon response;
        if (SessionManager().Calls().Messages().Handle2021(email, response) != 0) return;
        Box(m_hWnd, "电子邮箱设置成功！");
        EndDialog(ui::IDOK);
    }
};

// ---- communication settings -------------------------------------------------------------------

enum CommControl : int {
    kOperatorList = 1383,
    kProxyTypeList = 1338,
    kProxyHost = 1335,
    kProxyPort = 1336,
    kProxyUser = 1337,
    kProxyPassword = 1043,
    kUseSystemProxy = 1341,
};

// Edits a copy of the settings held in the controls. Nothing is stored until OnOK, and OnCancel
// compares the controls with the saved proxy to decide whether to ask first.
class CCommSettingDlg : public CBaseDialog {
  public:
    CCommSettingDlg() {
        ui::DialogTemplate t =
            ShellTemplate(193, "通讯设置", ui::kDialogStyle | ui::DS_CENTER, 220, 178);
        t.items = {
            ui::RText("网络运营商", ui::IDC_STATIC, 12, 19, 50, 10),
            ui::ComboBoxItem(kOperatorList, 66, 17, 120, 60, ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP),
            ui::RText("类型", ui::IDC_STATIC, 12, 57, 50, 10),
            ui::ComboBoxItem(kProxyTypeList, 66, 55, 120, 80,
                             ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP),
            ui::RText("地址", ui::IDC_STATIC, 12, 75, 50, 10),
            ui::EditText(kProxyHost, 66, 73, 120, 13, ui::ES_AUTOHSCROLL),
            ui::RText("端口", ui::IDC_STATIC, 12, 93, 50, 10),
            ui::EditText(kProxyPort, 66, 91, 60, 13, ui::ES_NUMBER),
            ui::RText("用户名", ui::IDC_STATIC, 12, 111, 50, 10),
            ui::EditText(kProxyUser, 66, 109, 120, 13, ui::ES_AUTOHSCROLL),
            ui::RText("密码", ui::IDC_STATIC, 12, 129, 50, 10),
            ui::EditText(kProxyPassword, 66, 127, 120, 13, ui::ES_PASSWORD | ui::ES_AUTOHSCROLL),
            ui::AutoCheckBox("使用浏览器设置", kUseSystemProxy, 66, 141, 100, 10),
            ui::DefPushButton("应用", ui::IDOK, 50, 158, 50, 15),
            ui::PushButton("关闭", ui::IDCANCEL, 118, 158, 50, 15),
            ui::GroupBox("服务设置", ui::IDC_STATIC, 6, 4, 208, 34),
            ui::GroupBox("代理设置", ui::IDC_STATIC, 6, 42, 208, 110),
        };
        InitModalIndirect(t);
    }

  protected:
    DECLARE_MESSAGE_MAP()
    bool OnInitDialog() override {
        CBaseDialog::OnInitDialog();
        CAppSettings& settings = AppSettings();
        ui::DlgItemRef<ui::ComboBox> types(this, kProxyTypeList);
        for (const char* name : kProxyTypes) types->AddString(name);
        const ProxySettings& proxy = settings.ProxyConfig();
        // The list index is used as the numeric value of ProxyType, here and in Fields, so the
        // order of kProxyTypes must follow the enumeration.
        types->SetCurSel(static_cast<int>(proxy.type));
        SetDlgItemText(kProxyHost, proxy.host);
        // Port 0 is shown as a blank field. Fields reads a blank back as 0, so an untouched dialog
        // does not count as changed on that account.
        SetDlgItemText(kProxyPort, proxy.port ? std::to_string(proxy.port) : std::string());
        SetDlgItemText(kProxyUser, proxy.user);
        SetDlgItemText(kProxyPassword, proxy.password);
        useSystem_ = settings.UseSystemProxy();
        ui::DlgItemRef<ui::ComboBox> ops(this, kOperatorList);
        for (const NetOperator& op : kNetOperators) ops->AddString(op.name);
        ops->SetCurSel(SelectNetOperator(
            base::ProfileFile(settings.GetConfigIni()).GetString("Info", "LOGIN.net_agent", "")));
        CheckDlgButton(kUseSystemProxy, useSystem_ ? 1 : 0);
        // Runs after the saved values were filled in, so the system's host and port replace them
        // on screen; user name and password stay the saved ones.
        if (useSystem_) TakeSystemProxy();
        UpdateEnabling();
        return true;
    }
    // Asks for confirmation, stores the operator, then checks and stores the proxy. The dialog
    // ends only when SaveProxy succeeded.
    void OnOK() override {
        if (ui::MessageBox(m_hWnd, "确认修改通讯设置?", "通讯设置",
                           ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
            return;
        CAppSettings& settings = AppSettings();
        const int op = ui::DlgItemRef<ui::ComboBox>(this, kOperatorList)->GetCurSel();
        // With nothing selected the index is negative, and the stored operator code is left
        // untouched.
        if (op >= 0 && op < static_cast<int>(kNetOperators.size()))
            base::ProfileFile(settings.GetConfigIni())
                .WriteString("Info", "LOGIN.net_agent", kNetOperators[size_t(op)].code);
        const ProxySettings proxy = Fields();
        if (proxy.type != ProxyType::kNone && proxy.host.empty()) {
            Box(m_hWnd, "地址不能为空");
            return;
        }
        if (!settings.SaveProxy(proxy, useSystem_)) {
            Box(m_hWnd, "代理设置保存失败");
            return;
        }
        EndDialog(ui::IDOK);
    }
    void OnCancel() override {
        const ProxySettings now = Fields();
        const ProxySettings& saved = AppSettings().ProxyConfig();
        const bool same = now.type == saved.type && now.host == saved.host &&
                          now.port == saved.port && now.user == saved.user &&
                          now.password == saved.password;
        // The question is asked only when a proxy field differs from the saved one; unchanged
        // fields close the dialog at once.
        if (same || ui::MessageBox(m_hWnd, "当前设置被修改，确认不保存修改退出?", "通讯设置",
                                   ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK)
            EndDialog(ui::IDCANCEL);
    }
    void OnTypeChanged() { UpdateEnabling(); }
    // Ticking the box overwrites host and port with the system's and selects list entry 1.
    // Unticking it leaves those values in the fields and only opens them for editing again.
    void OnSystemProxy() {
        useSystem_ = IsDlgButtonChecked(kUseSystemProxy) != 0;
        if (useSystem_) {
            TakeSystemProxy();
            ui::DlgItemRef<ui::ComboBox>(this, kProxyTypeList)->SetCurSel(1);
        }
        UpdateEnabling();
    }

  private:
    // Reads the controls into a ProxySettings without checking them. No selection counts as type
    // 0, and a port text without leading digits becomes 0.
    ProxySettings Fields() const {
        ProxySettings p;
        const int type = ui::DlgItemRef<ui::ComboBox>(this, kProxyTypeList)->GetCurSel();
        p.type = static_cast<ProxyType>(type < 0 ? 0 : type);
        p.host = GetDlgItemText(kProxyHost);
        p.port = std::atoi(GetDlgItemText(kProxyPort).c_str());
        p.user = GetDlgItemText(kProxyUser);
        p.password = GetDlgItemText(kProxyPassword);
        return p;
    }
    // When the system names no usable proxy, host and port keep what they show.
    void TakeSystemProxy() {
        std::string host;
        int port = 0;
        if (!CAppSettings::SystemProxy(&host, &port)) return;
        SetDlgItemText(kProxyHost, host);
        SetDlgItemText(kProxyPort, std::to_string(port));
    }
    // The type list is locked while the system proxy is used, and the four edits also while the
    // type is entry 0. It must run after a change of the type or of useSystem_; setting the
    // selection from code calls it directly.
    void UpdateEnabling() {
        const int type = ui::DlgItemRef<ui::ComboBox>(this, kProxyTypeList)->GetCurSel();
        const bool edits = type > 0 && !useSystem_;
        GetDlgItem(kProxyTypeList)->EnableWindow(!useSystem_);
        for (int id : {int(kProxyHost), int(kProxyPort), int(kProxyUser), int(kProxyPassword)})
            GetDlgItem(id)->EnableWindow(edits);
    }
    bool useSystem_ = false;
};

BEGIN_MESSAGE_MAP(CCommSettingDlg, CBaseDialog)
ON_CONTROL(ui::CBN_SELCHANGE, kProxyTypeList, OnTypeChanged)
ON_COMMAND(kUseSystemProxy, OnSystemProxy)
END_MESSAGE_MAP()

}  // namespace

// Returns the first error found, or an empty text when the change may be sent. Lengths are checked
// first, so a short confirmation is reported as too short rather than as a mismatch. The rules on
// content apply to the new password alone, so an old one that breaks them can still be replaced.
std::string PasswordChangeError(const std::string& oldPassword, const std::string& newPassword,
                                const std::string& confirmation) {
    if (oldPassword.size() < 6 || newPassword.size() < 6 || confirmation.size() < 6)
        return "密码不能小于6位";
    if (newPassword != confirmation) return "两次输入的密码不一致！";
    if (newPassword == oldPassword) return "新密码不能和旧的密码相同！";
    return NewPasswordRuleError(newPassword);
}

// The last rule already refuses a password made of digits only; the first two exist to give a more
// exact reason. "123456" is reported as a sequence, "111357" as three equal digits, and "abcdef"
// fails the last rule for want of a digit. "abc123" meets that rule.
std::string NewPasswordRuleError(const std::string& password) {
    if (IsAllDigits(password) && IsSequentialChars(password)) return "密码不能为连续的数字！";
    if (IsAllDigits(password) && HasRepeatedChars(password, 3))
        return "密码不能有连续三位相同的数字！";
    if (!HasDigit(password) || !HasLetter(password)) return "密码必须包含数字、英文字符！";
    return {};
}

// Compares the stored text as a prefix of the operator codes. The loop does not stop at a match,
// so the last matching entry wins, and an empty text, being a prefix of any code, selects the last
// operator. Returns -1 when nothing matches.
int SelectNetOperator(const std::string& stored) {
    int selected = -1;
    for (size_t i = 0; i < kNetOperators.size(); ++i) {
        if (std::string(kNetOperators[i].code).compare(0, stored.size(), stored) == 0)
            selected = static_cast<int>(i);
    }
    return selected;
}

// Blocks until the dialog closes. True means that the server accepted the new password; cancelling
// gives false.
bool RunPasswordChange(PasswordKind kind) {
    CHJMMXGDlg dlg(kind);
    return dlg.DoModal() == ui::IDOK;
}

void RunEmailSetting() {
    CChangeEmailDlg dlg;
    dlg.DoModal();
}

void RunCommSettings() {
    CCommSettingDlg dlg;
    dlg.DoModal();
}

}  // namespace trading::shell
