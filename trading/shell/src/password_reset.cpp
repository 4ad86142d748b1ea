// The reset of a forgotten login (trade) or fund password: the identity and a verification code
// ask the authentication server for an SMS (and e-mail) code, with which the new password is set.
#include <array>
#include <string>
#include <vector>

#include "trading/login_transactions.h"
#include "trading/shell/account_dialogs.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/base_dialog.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/soft_keyboard.h"
#include "trading/shell/verification_code.h"
#include "trading/trans_records.h"
#include "ui/commctrl.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

namespace trading::shell {

namespace {

// Values for oper_flag. The three sending operations go out with the whole identity from
// IdentityRequest; the two resetting ones carry the customer number, a serial number, the received
// code and the hashed password instead.
enum ResetOperation : int {
    kSendTradeSms = 1,
    kResetTrade = 2,
    kSendFundSms = 3,
    kSendFundMail = 4,
    kResetFund = 5,
};

struct CertType {
    const char* code;
    const char* name;
};
// The order is also that of the list on the form: OnInitDialog adds the names in it and
// ReadIdentity uses the selected index directly here. Selection 2 gives code h. Giving the combo
// box a sorting style would therefore send wrong codes.
constexpr std::array<CertType, 6> kCertTypes = {{{"s", "身份证"},
                                                 {"y", "营业执照"},
                                                 {"h", "护照"},
                                                 {"j", "军官证"},
                                                 {"t", "台胞证"},
                                                 {"x", "回乡证"}}};

void Box(ui::HWND owner, const std::string& text, const std::string& caption = "") {
    ui::MessageBox(owner, text, caption, ui::MB_OK);
}

// The identity a reset is asked with.
struct Identity {
    std::string customer, name, certType, certNumber, bankCard, mobile, email;
};

// The customer number goes into acct_no and the bank card into account_no; the two names are
// easily mixed up. Serial number, code and password fields keep their defaults, as they belong to
// the resetting operations.
Req2202ResetPwd IdentityRequest(int operation, const Identity& id) {
    Req2202ResetPwd r;
    r.oper_flag = operation;
    r.acct_no = id.customer;
    r.cust_name = id.name;
    r.cert_type_id = id.certType;
    r.cert_num = id.certNumber;
    r.account_no = id.bankCard;
    r.email = id.email;
    r.mobile_phone = id.mobile;
    return r;
}

// The reset dialogs' common password rules; the message of the first broken one, or empty.
std::string ResetPasswordError(const std::string& password, const std::string& confirmation) {
    if (password.empty()) return "请输入新交易密码！";
    // Both ends are allowed: 6 and 16 characters pass, 5 and 17 don't.
    if (password.size() < 6 || password.size() > 16) return "密码长度必须在6-16之间！ ";
    const std::string rule = NewPasswordRuleError(password);
    if (!rule.empty()) return rule;
    // Only an empty confirmation is reported here; whether it equals the password is compared by
    // the callers, each with its own message. Both dialogs also compare the returned text with
    // this literal to choose the field that gets the focus, so the wording has to be the same in
    // all three places.
    if (confirmation.empty()) return "请输入确认交易密码！";
    return {};
}

// Remembers which server answered the request for a code, so that the second dialog goes straight
// to it with the reset or a resend instead of trying the list again.
struct Server {
    std::string host;
    int port = 0;
};

// ---- the new trade password -----------------------------------------------------------------

enum InputControl : int {
    kSmsCode = 1405,
    kNewTradePassword = 1407,
    kConfirmTradePassword = 1409,
    // The two keyboard buttons have to keep neighbouring numbers: the message map takes them as a
    // range, and OnKeyboard treats the one that isn't kNewKeyboard as the confirmation's.
    kNewKeyboard = 1225,
    kConfirmKeyboard = 1226,
};

// Second step of a trade password reset: takes the SMS code and the new password and sends them
// with the serial number received when the SMS was asked for. It ends with IDOK only after the
// server has accepted the reset; a failed check or request leaves it open for another try.
class CResetPwsInputDlg : public CBaseDialog {
  public:
    CResetPwsInputDlg(std::string customer, Server server, std::string serial)
        : customer_(std::move(customer)), server_(std::move(server)), serial_(std::move(serial)) {
        ui::DialogTemplate t =
            ShellTemplate(153, "重置密码修改", ui::kDialogStyle | ui::DS_CENTER, 220, 100);
        t.items = {
            ui::RText("*手机验证码：", ui::IDC_STATIC, 6, 12, 64, 10),
            ui::EditText(kSmsCode, 74, 10, 90, 13, ui::ES_AUTOHSCROLL),
            ui::RText("新交易密码：", ui::IDC_STATIC, 6, 32, 64, 10),
            ui::EditText(kNewTradePassword, 74, 30, 90, 13, ui::ES_PASSWORD | ui::ES_AUTOHSCROLL),
            ui::PushButton(".....", kNewKeyboard, 168, 30, 22, 13),
            ui::RText("确认交易密码：", ui::IDC_STATIC, 6, 52, 64, 10),
            ui::EditText(kConfirmTradePassword, 74, 50, 90, 13,
                         ui::ES_PASSWORD | ui::ES_AUTOHSCROLL),
            ui::PushButton(".....", kConfirmKeyboard, 168, 50, 22, 13),
            ui::DefPushButton("确定", ui::IDOK, 56, 76, 50, 15),
            ui::PushButton("取消", ui::IDCANCEL, 116, 76, 50, 15),
        };
        InitModalIndirect(t);
    }

  protected:
    DECLARE_MESSAGE_MAP()
    bool OnInitDialog() override {
        CBaseDialog::OnInitDialog();
        for (int i = 0; i < 2; ++i) {
            // Subclassing needs existing controls, so it is done here and not in the constructor,
            // which only builds the template.
            edits_[i].SubclassDlgItem(i == 0 ? kNewTradePassword : kConfirmTradePassword, this);
            edits_[i].SetFilter(FilterMode::kLettersAndDigits, 16);
            // Matches the upper bound in ResetPasswordError, so typing can't exceed it; the lower
            // bound of 6 is left to OnOK.
            edits_[i].SetLimitText(16);
        }
        return true;
    }
    // Goes from local checks to the server: code present, password rules, both entries equal, then
    // the request. The first failure shows its message, moves the focus to the field concerned and
    // returns with the dialog still open.
    void OnOK() override {
        const std::string code = GetDlgItemText(kSmsCode);
        const std::string password = GetDlgItemText(kNewTradePassword);
        const std::string confirmation = GetDlgItemText(kConfirmTradePassword);
        if (code.empty()) {
            Fail("请输入短信验证码！", kSmsCode);
            return;
        }
        const std::string error = ResetPasswordError(password, confirmation);
        if (!error.empty()) {
            // ResetPasswordError returns only a text, so the field is found by comparing it with
            // the one message about the confirmation; the other messages concern the new password.
            Fail(error,
                 error == "请输入确认交易密码！" ? kConfirmTradePassword : kNewTradePassword);
            return;
        }
        if (password != confirmation) {
            Fail("确认交易密码与交易密码不相同！", kConfirmTradePassword);
            return;
        }
        Req2202ResetPwd request;
        request.oper_flag = kResetTrade;
        request.acct_no = customer_;
        // Goes back with the typed code so the server can match it to the SMS request that
        // returned this number.
        request.serial_no = serial_;
        request.code_value = code;
        // The request carries the result of Md5Text, not the typed password. The second argument
        // is false here and true for the fund password, so the two calls can't be swapped.
        request.exch_pwd = Md5Text(password, false);
        Rsp2202ResetPwd response;
        if (SessionManager().ResetPassword(customer_, server_.host, server_.port, request,
                                           response) != 0)
            return;
        // The soft keyboard belongs to a field of this dialog, so it is closed on success before
        // the message box appears and on cancel before the dialog goes.
        keyboard_.Close();
        Box(m_hWnd, "密码重置成功，请使用新密码进行登陆！");
        EndDialog(ui::IDOK);
    }
    void OnCancel() override {
        keyboard_.Close();
        CBaseDialog::OnCancel();
    }
    void OnKeyboard(ui::UINT id) {
        // One slot serves both password fields; the button pressed decides which field is handed
        // to it.
        keyboard_.Toggle(this, id == kNewKeyboard ? kNewTradePassword : kConfirmTradePassword);
    }
    // Moving the dialog closes the keyboard instead of carrying it along. Default() then gives
    // WM_MOVE its normal handling.
    void OnMove(int, int) {
        keyboard_.Close();
        Default();
    }
    ui::LRESULT OnKeyboardClosed(ui::WPARAM, ui::LPARAM) {
        keyboard_.Forget();
        return 1;
    }

  private:
    void Fail(const std::string& text, int focus) {
        // The box is modal, so the focus moves only after it has been dismissed; set earlier, it
        // would be lost to the box.
        Box(m_hWnd, text);
        GotoDlgCtrl(GetDlgItem(focus));
    }
    std::string customer_;
    Server server_;
    std::string serial_;
    CFilterEdit edits_[2];
    KeyboardSlot keyboard_;
};

BEGIN_MESSAGE_MAP(CResetPwsInputDlg, CBaseDialog)
ON_COMMAND_RANGE(kNewKeyboard, kConfirmKeyboard, OnKeyboard)
ON_WM_MOVE()
ON_MESSAGE(kKeyboardClosedMessage, OnKeyboardClosed)
END_MESSAGE_MAP()

// ---- the new fund password ------------------------------------------------------------------

enum FundControl : int {
    kFundSmsCode = 1399,
    kFundMailCode = 1411,
    kNewFundPassword = 1410,
    kConfirmFundPassword = 1402,
    // The resend buttons have to stay neighbours, as the message map takes them as a range;
    // OnResend treats the one that isn't kResendSms as the mail button.
    kResendSms = 1200,
    kResendMail = 1201,
};

// Second step of a fund password reset, which needs two codes, one by SMS and one by e-mail, each
// with its own serial number. It keeps the whole identity and not just the customer number,
// because a resend repeats the identity request.
class CResetFundPWD : public CBaseDialog {
  public:
    CResetFundPWD(Identity identity, Server server, std::string smsSerial, std::string mailSerial)
        : id_(std::move(identity)),
          server_(std::move(server)),
          smsSerial_(std::move(smsSerial)),
          mailSerial_(std::move(mailSerial)) {
        ui::DialogTemplate t =
            ShellTemplate(214, "资金密码重置", ui::kDialogStyle | ui::DS_CENTER, 240, 118);
        t.items = {
            ui::RText("手机验证码", ui::IDC_STATIC, 6, 12, 60, 10),
            ui::EditText(kFundSmsCode, 70, 10, 90, 13, ui::ES_AUTOHSCROLL),
            ui::PushButton("重新发送", kResendSms, 166, 10, 50, 13),
            ui::RText("邮箱验证码", ui::IDC_STATIC, 6, 30, 60, 10),
            ui::EditText(kFundMailCode, 70, 28, 90, 13, ui::ES_AUTOHSCROLL),
            ui::PushButton("重新发送", kResendMail, 166, 28, 50, 13),
            ui::RText("新资金密码", ui::IDC_STATIC, 6, 50, 60, 10),
            ui::EditText(kNewFundPassword, 70, 48, 90, 13, ui::ES_PASSWORD | ui::ES_AUTOHSCROLL),
            ui::RText("确认资金密码", ui::IDC_STATIC, 6, 70, 60, 10),
            ui::EditText(kConfirmFundPassword, 70, 68, 90, 13,
                         ui::ES_PASSWORD | ui::ES_AUTOHSCROLL),
            ui::DefPushButton("确定", ui::IDOK, 66, 94, 50, 15),
            ui::PushButton("取消", ui::IDCANCEL, 126, 94, 50, 15),
        };
        InitModalIndirect(t);
    }

  protected:
    DECLARE_MESSAGE_MAP()
    bool OnInitDialog() override {
        CBaseDialog::OnInitDialog();
        ui::DlgItemRef<ui::Edit>(this, kFundSmsCode)->SetLimitText(6);
        ui::DlgItemRef<ui::Edit>(this, kFundMailCode)->SetLimitText(6);
        for (int i = 0; i < 2; ++i) {
            edits_[i].SubclassDlgItem(i == 0 ? kNewFundPassword : kConfirmFundPassword, this);
            edits_[i].SetFilter(FilterMode::kLettersAndDigits, 16);
            edits_[i].SetLimitText(16);
        }
        return true;
    }
    void OnOK() override {
        const std::string password = GetDlgItemText(kNewFundPassword);
        const std::string confirmation = GetDlgItemText(kConfirmFundPassword);
        // The empty password is caught before ResetPasswordError because that function's message
        // for it speaks of the trade password.
        if (password.empty()) {
            ui::MessageBox(m_hWnd, "密码不能为空", "提示", ui::MB_OK);
            return;
        }
        const std::string error = ResetPasswordError(password, confirmation);
        if (!error.empty()) {
            Box(m_hWnd, error);
            GotoDlgCtrl(GetDlgItem(error == "请输入确认交易密码！" ? kConfirmFundPassword
                                                                   : kNewFundPassword));
            return;
        }
        // Compared only after the shared rules have passed, so both entries are known to be filled
        // in here.
        if (password != confirmation) {
            ui::MessageBox(m_hWnd, "两次密码输入不相同", "提示", ui::MB_OK);
            return;
        }
        Req2202ResetPwd request;
        request.oper_flag = kResetFund;
        request.acct_no = id_.customer;
        // Both serial numbers are read at this moment, so after a resend the reset goes out with
        // the newer one.
        request.serial_no = smsSerial_;
        request.code_value = GetDlgItemText(kFundSmsCode);
        request.mail_serial_no = mailSerial_;
        request.mail_code_value = GetDlgItemText(kFundMailCode);
        request.fund_pwd = Md5Text(password, true);
        Rsp2202ResetPwd response;
        if (SessionManager().ResetPassword(id_.customer, server_.host, server_.port, request,
                                           response) != 0)
            return;
        Box(m_hWnd, "资金密码重置成功！");
        EndDialog(ui::IDOK);
    }
    // Repeats one of the two sending operations at the server stored in server_. Success replaces
    // only that channel's serial number: a resent e-mail changes mailSerial_ and leaves smsSerial_
    // alone. If the request fails, both stay as they were.
    void OnResend(ui::UINT id) {
        const bool sms = id == kResendSms;
        Rsp2202ResetPwd response;
        if (SessionManager().ResetPassword(id_.customer, server_.host, server_.port,
                                           IdentityRequest(sms ? kSendFundSms : kSendFundMail, id_),
                                           response) != 0)
            return;
        ui::MessageBox(m_hWnd,
                       sms ? "短信已发送，请耐心等待，若长时间接收不到请点击重发"
                           : "邮件已发送，请耐心等待，若长时间接收不到请点击重发",
                       "提示", ui::MB_OK);
        const std::string serial = sms ? response.serial_no : response.mail_serial_no;
        // An answer without a serial number is reported and the previous number kept, so the
        // dialog isn't left with an empty one.
        if (serial.empty()) {
            ui::MessageBox(m_hWnd, sms ? "短信认证流水号为空" : "邮件认证流水号为空", "提示",
                           ui::MB_OK);
        } else {
            (sms ? smsSerial_ : mailSerial_) = serial;
        }
    }

  private:
    Identity id_;
    Server server_;
    std::string smsSerial_;
    std::string mailSerial_;
    CFilterEdit edits_[2];
};

BEGIN_MESSAGE_MAP(CResetFundPWD, CBaseDialog)
ON_COMMAND_RANGE(kResendSms, kResendMail, OnResend)
END_MESSAGE_MAP()

// ---- the reset request ----------------------------------------------------------------------

enum RequestControl : int {
    kCustomer = 1108,
    kCustName = 1388,
    kCertTypeList = 1390,
    kCertNumber = 1392,
    kBankCard = 1394,
    kMobile = 1396,
    kEmail = 1398,
    kCodeInput = 1400,
    kResetCodePicture = 1223,
    kResetCodeRefresh = 1224,
};

// First step of both resets: collects the identity and a picture code, asks the servers for the
// code, then opens the second dialog for the chosen mode. It ends with IDOK only if that dialog
// did; after a cancel there the form is still open with its identity fields filled.
class CResetPws : public CBaseDialog {
  public:
    CResetPws(std::string customer, bool fundMode)
        : customer_(std::move(customer)), fund_(fundMode) {
        ui::DialogTemplate t =
            ShellTemplate(152, "重置密码", ui::kDialogStyle | ui::DS_CENTER, 230, 190);
        // Adds a label and its edit for one line of the form. The label sits 2 units lower to line
        // up with the text inside the taller edit: y 26 puts the edit at 26 and the label at 28.
        auto row = [&](const char* label, int id, int y, std::uint32_t style = ui::ES_AUTOHSCROLL) {
            t.items.push_back(ui::RText(label, ui::IDC_STATIC, 6, y + 2, 60, 10));
            t.items.push_back(ui::EditText(id, 70, y, 130, 13, style));
        };
        // Read-only, because the customer number comes from the caller and is also what Send
        // passes to the session.
        row("*客户号：", kCustomer, 8, ui::ES_READONLY);
        row("*客户名称：", kCustName, 26);
        t.items.push_back(ui::RText("*证件类型：", ui::IDC_STATIC, 6, 46, 60, 10));
        t.items.push_back(ui::ComboBoxItem(kCertTypeList, 70, 44, 130, 80,
                                           ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP));
        row("*证件号码：", kCertNumber, 62);
        row("*银行卡号：", kBankCard, 80);
        row("*手机号码：", kMobile, 98);
        row("*电子邮箱：", kEmail, 116);
        t.items.push_back(ui::RText("*验证码：", ui::IDC_STATIC, 6, 136, 60, 10));
        t.items.push_back(ui::EditText(kCodeInput, 70, 134, 50, 13, ui::ES_AUTOHSCROLL));
        // A static control reports clicks only with SS_NOTIFY; without it STN_CLICKED wouldn't
        // reach OnRefreshCode from the picture or from the text beside it.
        t.items.push_back(ui::LText("", kResetCodePicture, 124, 132, 44, 16, ui::SS_NOTIFY));
        t.items.push_back(
            ui::LText("点击刷新", kResetCodeRefresh, 172, 136, 40, 10, ui::SS_NOTIFY));
        t.items.push_back(ui::DefPushButton("发送手机验证码", ui::IDOK, 40, 164, 70, 16));
        t.items.push_back(ui::PushButton("关闭", ui::IDCANCEL, 120, 164, 70, 16));
        InitModalIndirect(t);
    }

  protected:
    DECLARE_MESSAGE_MAP()
    bool OnInitDialog() override {
        CBaseDialog::OnInitDialog();
        picture_.Setup(this, kResetCodePicture);
        picture_.GenerateAndDraw();
        // The refresh text stays hidden until the code field changes; OnCodeChanged shows it.
        GetDlgItem(kResetCodeRefresh)->ShowWindow(ui::SW_HIDE);
        ui::DlgItemRef<ui::ComboBox> types(this, kCertTypeList);
        for (const CertType& c : kCertTypes) types->AddString(c.name);
        // Pairs of a control and its longest input. An edit control's limit holds for typing, not
        // for text set by the program, so a longer user name filled in below isn't cut.
        const std::pair<int, int> limits[] = {{kCustName, 20}, {kCertNumber, 30}, {kBankCard, 20},
                                              {kMobile, 11},   {kEmail, 30},      {kCodeInput, 4}};
        for (const auto& [id, limit] : limits)
            ui::DlgItemRef<ui::Edit>(this, id)->SetLimitText(static_cast<ui::UINT>(limit));
        SetDlgItemText(kCustomer, customer_);
        // Fund mode uses the same form with other captions. The name is filled in from the session
        // but can still be edited.
        if (fund_) {
            SetWindowText("资金密码重置");
            SetDlgItemText(ui::IDOK, "发送验证码");
            SetDlgItemText(kCustName, AppSettings().Session().userName);
        }
        return true;
    }
    // Input is checked first, so an empty field or a wrong picture code costs no request. In fund
    // mode the e-mail is asked for only after the SMS request has given a serial number, and the
    // second dialog opens only with both.
    void OnOK() override {
        Identity id;
        if (!ReadIdentity(&id)) return;
        std::vector<LoginServerEntry> servers;
        if (!LoadLoginServers(AppSettings().GetConfigIni(), servers)) {
            Box(m_hWnd, "请配置正确的服务地址!");
            return;
        }
        // A picture code that has passed is replaced before the request goes out, so another
        // attempt, after a failure or a cancelled second dialog, has to be made with the new
        // picture.
        picture_.GenerateAndDraw();
        Server answered;
        Rsp2202ResetPwd sms;
        if (!Send(servers, IdentityRequest(fund_ ? kSendFundSms : kSendTradeSms, id), &answered,
                  &sms))
            return;
        // Without this number the second step couldn't tell the server which SMS the typed code
        // belongs to, so it isn't opened.
        if (sms.serial_no.empty()) {
            ui::MessageBox(m_hWnd, "短信认证流水号为空！", "错误", ui::MB_OK);
            return;
        }
        if (!fund_) {
            CResetPwsInputDlg input(id.customer, answered, sms.serial_no);
            // Cancelling the second dialog keeps this one open, and the request can be made again.
            if (input.DoModal() == ui::IDOK) EndDialog(ui::IDOK);
            return;
        }
        Rsp2202ResetPwd mail;
        if (!Send(servers, IdentityRequest(kSendFundMail, id), &answered, &mail)) return;
        if (mail.mail_serial_no.empty()) {
            ui::MessageBox(m_hWnd, "邮件认证流水号为空！", "错误", ui::MB_OK);
            return;
        }
        CResetFundPWD input(id, answered, sms.serial_no, mail.mail_serial_no);
        if (input.DoModal() == ui::IDOK) EndDialog(ui::IDOK);
    }
    // A number belongs to one kind of document, so choosing another kind clears it; ReadIdentity
    // then refuses the empty field until a new one is typed.
    void OnCertTypeChanged() { SetDlgItemText(kCertNumber, ""); }
    // Runs on every change of the code field, including the clearing done by ReadIdentity after a
    // wrong code.
    void OnCodeChanged() {
        picture_.SetShown(true);
        GetDlgItem(kResetCodeRefresh)->ShowWindow(ui::SW_SHOW);
    }
    void OnRefreshCode() { picture_.GenerateAndDraw(); }

  private:
    // The servers in order until one answers (0) or refuses (-2); true on 0.
    bool Send(const std::vector<LoginServerEntry>& servers, const Req2202ResetPwd& request,
              Server* answered, Rsp2202ResetPwd* response) {
        // If the first server gives, say, -1 and the second 0, the second one's address goes into
        // answered and a third isn't asked. An empty list gives false, and answered is left alone
        // whenever the result is false.
        for (const LoginServerEntry& s : servers) {
            const int result =
                SessionManager().ResetPassword(customer_, s.host, s.port, request, *response);
            if (result == 0) {
                *answered = {s.host, s.port};
                return true;
            }
            // A refusal ends the search, as the request did reach a server and was turned down
            // there.
            if (result == -2) return false;
        }
        return false;
    }
    // Fills id from the form and returns false at the first failure, which it has already reported
    // to the user. The picture code is tested last, so a forgotten field doesn't cost the user a
    // new picture.
    bool ReadIdentity(Identity* id) {
        id->customer = GetDlgItemText(kCustomer);
        id->name = GetDlgItemText(kCustName);
        const int type = ui::DlgItemRef<ui::ComboBox>(this, kCertTypeList)->GetCurSel();
        // GetCurSel gives a negative index while nothing is chosen; the empty code then fails the
        // certificate type check below.
        id->certType = type >= 0 ? kCertTypes[static_cast<size_t>(type)].code : "";
        id->certNumber = GetDlgItemText(kCertNumber);
        id->bankCard = GetDlgItemText(kBankCard);
        id->mobile = GetDlgItemText(kMobile);
        id->email = GetDlgItemText(kEmail);
        // The entries follow the form from top to bottom, so with several empty fields the topmost
        // is reported first.
        const std::pair<const std::string*, std::pair<const char*, int>> checks[] = {
            {&id->customer, {"客户号不能为空！", kCustomer}},
            {&id->name, {"客户名称不能为空！", kCustName}},
            {&id->certType, {"请选择证件类型！", kCertTypeList}},
            {&id->certNumber, {"证件号码不能为空！", kCertNumber}},
            {&id->bankCard, {"银行卡号不能为空！", kBankCard}},
            {&id->mobile, {"手机号码不能为空！", kMobile}},
            {&id->email, {"电子邮箱不能为空！", kEmail}},
        };
        for (const auto& [value, failure] : checks) {
            if (value->empty()) {
                Box(m_hWnd, failure.first);
                GotoDlgCtrl(GetDlgItem(failure.second));
                return false;
            }
        }
        if (!CodeMatches(GetDlgItemText(kCodeInput), picture_.Code())) {
            Box(m_hWnd, "请输入正确的验证码！");
            // A wrong entry brings a new picture, so the old one can't be tried again and again.
            // The field is cleared and focused for the next try.
            picture_.GenerateAndDraw();
            SetDlgItemText(kCodeInput, "");
            GotoDlgCtrl(GetDlgItem(kCodeInput));
            return false;
        }
        return true;
    }

    std::string customer_;
    // True for the fund password, false for the trade password; decides the captions, the sending
    // operation and the second dialog.
    bool fund_;
    CodePicture picture_;
};

BEGIN_MESSAGE_MAP(CResetPws, CBaseDialog)
ON_CONTROL(ui::CBN_SELCHANGE, kCertTypeList, OnCertTypeChanged)
ON_CONTROL(ui::EN_CHANGE, kCodeInput, OnCodeChanged)
ON_CONTROL(ui::STN_CLICKED, kResetCodePicture, OnRefreshCode)
ON_CONTROL(ui::STN_CLICKED, kResetCodeRefresh, OnRefreshCode)
END_MESSAGE_MAP()

}  // namespace

// Returns only when the dialogs are closed. True means that the server has accepted the new
// password; closing the form without that gives false.
bool RunPasswordReset(const std::string& customerCode, bool fundMode) {
    CResetPws dlg(customerCode, fundMode);
    return dlg.DoModal() == ui::IDOK;
}

}  // namespace trading::shell
