/*
 * Runs the login dialog: it collects login mode, user name, password and picture code, checks them
 * locally, and then tries the configured servers until one gives a final answer. OnInitDialog
 * fills the controls from ini files and starts a timer that renews the code and empties the typed
 * password. OnLogin carries the main path, from CheckInput through Authenticate to UserLogin, and
 * closes the dialog with IDOK only when all of them have succeeded. From the authentication on, a
 * failure passes through Fail, which draws a new code, so the user has to type a code again before
 * another attempt.
 */
#include "trading/shell/login_dialog.h"

#include <iterator>
#include <optional>

#include "base/profile.h"
#include "trading/log_writer.h"
#include "trading/packet.h"
#include "trading/shell/account_dialogs.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/popup_base.h"
#include "trading/shell/shell_session.h"
#include "ui/bitmap_io.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_box.h"

namespace trading::shell {

namespace {

constexpr ui::UINT kLoginTemplate = 148;
constexpr std::uintptr_t kRenewTimer = 1;
constexpr ui::UINT kRenewPeriodMs = 300000;

ui::DialogTemplate LoginTemplate() {
    ui::DialogTemplate t =
        ShellTemplate(kLoginTemplate, "交易端登录窗口", ui::kDialogStyle | ui::DS_CENTER, 250, 150);
    t.items = {
        ui::LText("静态", kPromptBanner, 10, 4, 230, 14, 0, ui::WS_VISIBLE),
        ui::RText("登录方式：", 1326, 20, 26, 55, 10),
        ui::ComboBoxItem(kLoginModeCombo, 80, 24, 120, 80, ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP),
        ui::RText("用  户  名：", 1008, 20, 44, 55, 10),
        ui::EditText(kUserEdit, 80, 42, 120, 13, ui::ES_AUTOHSCROLL),
        ui::RText("登录密码：", 1020, 20, 62, 55, 10),
        ui::EditText(kPasswordEdit, 80, 60, 96, 13, ui::ES_PASSWORD | ui::ES_AUTOHSCROLL),
        ui::PushButton(".....", kKeyboardButton, 180, 60, 20, 13, 0, ui::WS_TABSTOP),
        ui::RText("验  证  码：", 1021, 20, 80, 55, 10),
        ui::EditText(kCodeEdit, 80, 78, 50, 13, ui::ES_AUTOHSCROLL),
        ui::LText("", kCodePicture, 134, 76, 44, 16, ui::SS_NOTIFY),
        ui::LText("点击刷新", kCodeRefresh, 182, 80, 40, 10, ui::SS_NOTIFY),
        ui::AutoCheckBox("启用证书", kCertificateCheck, 80, 96, 60, 10, 0, ui::WS_VISIBLE),
        ui::DefPushButton("登 录", kLoginButton, 30, 112, 50, 16),
        ui::PushButton("退 出", ui::IDCANCEL, 90, 112, 50, 16),
        ui::PushButton("通讯设置", kCommSettingsButton, 150, 112, 56, 16),
        ui::PushButton("找回密码", kResetPasswordButton, 150, 131, 56, 14),
    };
    return t;
}

// Cuts spaces at both ends and leaves inner ones: for " ab c " b is 1 and the last non-blank is at
// 4, so substr takes 4 characters, "ab c". A string of blanks gives an empty one.
std::string TrimBlanks(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

void Box(ui::HWND owner, const std::string& text, const std::string& caption = "") {
    ui::MessageBox(owner, text, caption, ui::MB_OK);
}

}  // namespace

// Tests run in a fixed order and the first failure is reported, so one box appears per attempt.
// Any space in the name is refused, at its ends too; the password length is counted in bytes, with
// 6 and 16 both accepted.
LoginInputError CheckLoginInput(const std::string& user, const std::string& password,
                                const std::string& typedCode, const std::string& shownCode) {
    if (user.empty()) return LoginInputError::kUserEmpty;
    if (user.find(' ') != std::string::npos) return LoginInputError::kUserBlank;
    if (password.size() < 6 || password.size() > 16) return LoginInputError::kPasswordLength;
    if (!CodeMatches(typedCode, shownCode)) return LoginInputError::kCodeWrong;
    return LoginInputError::kNone;
}

BEGIN_MESSAGE_MAP(CLoginDlg, CBaseDialog)
ON_COMMAND(kLoginButton, OnLogin)
ON_CONTROL(ui::STN_CLICKED, kCodePicture, OnRefreshCode)
ON_CONTROL(ui::STN_CLICKED, kCodeRefresh, OnRefreshCode)
ON_COMMAND(kKeyboardButton, OnKeyboard)
ON_CONTROL(ui::CBN_SELCHANGE, kLoginModeCombo, OnModeChanged)
ON_COMMAND(kCommSettingsButton, OnCommSettings)
ON_COMMAND(kResetPasswordButton, OnResetPassword)
ON_CONTROL(ui::EN_SETFOCUS, kCodeEdit, OnCodeFocus)
ON_WM_TIMER()
ON_WM_MOVE()
ON_WM_PAINT()
ON_MESSAGE(kKeyboardClosedMessage, OnKeyboardClosed)
END_MESSAGE_MAP()

namespace {
CLoginDlg* g_activeLogin = nullptr;
}  // namespace

namespace {
constexpr ui::COLORREF kLoginBackground = ui::RGB(0xE8, 0xF0, 0xFA);
}  // namespace

CLoginDlg::CLoginDlg() {
    InitModalIndirect(LoginTemplate());
    SetBackgroundColor(kLoginBackground);
}

// The global is reset only if it still points here, so destroying an older dialog does not hide a
// newer one.
CLoginDlg::~CLoginDlg() {
    if (g_activeLogin == this) g_activeLogin = nullptr;
    if (backgroundPicture_) ui::DeleteObject(backgroundPicture_);
}

// The object can outlive its window, so the handle is tested too and callers get null once the
// window is gone.
CLoginDlg* CLoginDlg::Active() {
    return g_activeLogin && g_activeLogin->m_hWnd ? g_activeLogin : nullptr;
}

std::string CLoginDlg::ReadUserIni(const char* key) const {
    return base::ProfileFile(AppSettings().GetUserIniPath()).GetString("Display", key, "");
}

// The combo's item data is an index into modeCodes_, which holds the code passed to Authenticate.
// No selection or an index out of range gives an empty string.
std::string CLoginDlg::GetLoginMode() {
    ui::DlgItemRef<ui::ComboBox> combo(this, kLoginModeCombo);
    const int sel = combo ? combo->GetCurSel() : -1;
    if (sel < 0) return {};
    const size_t index = combo->GetItemData(sel);
    return index < modeCodes_.size() ? modeCodes_[index] : std::string();
}

// Names and codes are two parallel lists in LoginType.ini. If their lengths differ, no pairing can
// be relied on and the combo stays empty; GetLoginMode then returns an empty string.
void CLoginDlg::LoadLoginTypes() {
    base::ProfileFile types(AppSettings().GetAppDir() + "\\LoginType.ini");
    ArrayListMsg names, codes;
    names.Parse(types.GetString("Info", "AllNames", ""));
    codes.Parse(types.GetString("Info", "AllTypes", ""));
    if (names.size() != codes.size()) return;
    ui::DlgItemRef<ui::ComboBox> combo(this, kLoginModeCombo);
    for (size_t i = 0; i < names.size(); ++i) {
        const int pos = combo->InsertString(static_cast<int>(i), names.GetStringEx(i).c_str());
        // The index is stored rather than taken from the position, so an entry still finds its
        // code if the control places it elsewhere. It has to be read before push_back, while
        // size() equals the index of the code about to be added.
        combo->SetItemData(pos, modeCodes_.size());
        modeCodes_.push_back(codes.GetStringEx(i));
    }
}

bool CLoginDlg::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    g_activeLogin = this;
    picture_.Setup(this, kCodePicture);
    picture_.SetShown(false);
    picture_.GenerateAndDraw();
    GetDlgItem(kCodeRefresh)->ShowWindow(ui::SW_HIDE);
    SetTimer(kRenewTimer, kRenewPeriodMs);
    // When not started stand-alone, the dialog is kept above other windows; the flags leave its
    // position and size alone.
    if (!AppSettings().IsStandAlone())
        ui::SetWindowPos(m_hWnd, ui::HWND_TOPMOST, 0, 0, 0, 0, ui::SWP_NOMOVE | ui::SWP_NOSIZE);
    password_.SubclassDlgItem(kPasswordEdit, this);
    SetUpImageButtons();
    if (!background_.empty()) backgroundPicture_ = ui::LoadImageFile(background_);
    password_.SetFilter(FilterMode::kLettersAndDigits, 16);
    password_.SetLimitText(16);
    ui::DlgItemRef<ui::Edit>(this, kUserEdit)->SetLimitText(20);

    LoadLoginTypes();
    ui::DlgItemRef<ui::ComboBox> combo(this, kLoginModeCombo);
    auto select = [&](const std::string& code) {
        for (int i = 0; i < combo->GetCount(); ++i) {
            const size_t index = combo->GetItemData(i);
            if (index < modeCodes_.size() && modeCodes_[index] == code) {
                combo->SetCurSel(i);
                return true;
            }
        }
        return false;
    };
    std::string user;
    // The remembered user name belongs to the remembered mode, so it is filled in only if that
    // mode is still offered. Otherwise code "1" is tried and the name stays empty.
    if (select(ReadUserIni("LoginMode"))) {
        user = ReadUserIni("cust_code");
    } else {
        select("1");
    }
    SetDlgItemText(kUserEdit, user);

    const std::string banner =
        base::ProfileFile(AppSettings().GetConfigIni()).GetString("PromptInfo", "info", "");
    if (!banner.empty()) {
        SetDlgItemText(kPromptBanner, banner);
        GetDlgItem(kPromptBanner)->ShowWindow(ui::SW_SHOW);
    }
    ModifyStyleEx(0, ui::WS_EX_APPWINDOW);
    picture_.SetShown(true);
    GetDlgItem(kCodeRefresh)->ShowWindow(ui::SW_SHOW);
    GetDlgItem(kCertificateCheck)->ShowWindow(ui::SW_HIDE);
    // With the name known, the focus goes to the password; returning false tells the dialog
    // manager to leave that focus as it is.
    if (!user.empty()) {
        GotoDlgCtrl(GetDlgItem(kPasswordEdit));
        return false;
    }
    return true;
}

// Enter logs in whichever control has the focus, so it does not press a focused button such as the
// one for exit.
bool CLoginDlg::PreTranslateMessage(ui::MSG* msg) {
    if (msg->message == ui::WM_KEYDOWN && msg->wParam == ui::VK_RETURN) {
        OnLogin();
        return true;
    }
    return CBaseDialog::PreTranslateMessage(msg);
}

bool CLoginDlg::CheckInput() {
    const std::string user = GetDlgItemText(kUserEdit);
    const std::string password = GetDlgItemText(kPasswordEdit);
    switch (CheckLoginInput(user, password, GetDlgItemText(kCodeEdit), picture_.Code())) {
        case LoginInputError::kNone:
            return true;
        case LoginInputError::kUserEmpty:
            Box(m_hWnd, "用户名不能为空！");
            GotoDlgCtrl(GetDlgItem(kUserEdit));
            return false;
        case LoginInputError::kUserBlank:
            Box(m_hWnd, "用户名不能含有空格！");
            GotoDlgCtrl(GetDlgItem(kUserEdit));
            return false;
        case LoginInputError::kPasswordLength:
            Box(m_hWnd, "密码长度在6-16之间！ ");
            return false;
        case LoginInputError::kCodeWrong:
            Box(m_hWnd, "验证码错误，请重新输入！", "登录");
            picture_.GenerateAndDraw();
            SetDlgItemText(kCodeEdit, "");
            GotoDlgCtrl(GetDlgItem(kCodeEdit));
            return false;
    }
    return false;
}

void CLoginDlg::Fail() { picture_.GenerateAndDraw(); }

void CLoginDlg::OnLogin() {
    // Held in an optional so that it can be ended ahead of the boxes in this function, not just at
    // its end.
    std::optional<ui::WaitCursor> wait;
    wait.emplace();
    keyboard_.Close();
    KillTimer(kRenewTimer);
    if (!CheckInput()) {
        wait.reset();
        return;
    }
    CAppSettings& settings = AppSettings();
    std::vector<LoginServerEntry> servers;
    if (!LoadLoginServers(settings.GetConfigIni(), servers)) {
        TransactionLog().Write("读取本地服务配置出错");
        wait.reset();
        Box(m_hWnd, "请配置正确的服务地址!");
        return;
    }
    const std::string user = TrimBlanks(GetDlgItemText(kUserEdit));
    const std::string password = TrimBlanks(GetDlgItemText(kPasswordEdit));
    const std::string mode = GetLoginMode();

    // The customer's own log folder: only for a name that may name a folder.
    if (IsSafeFileName(user)) {
        CMyLogEx& log = TransactionLog();
        log.SetLogFolder(settings.GetAppDir() + "log\\" + user + "\\", 1, "", 30);
        log.SetOldLogFile(settings.GetAppDir() + "Trade\\" + user + "_log.txt");
        log.Start();
    } else {
        // The name becomes part of a path, so one that IsSafeFileName refuses ends the attempt
        // before any server is asked.
        wait.reset();
        Box(m_hWnd, "用户名含有不允许的字符！");
        GotoDlgCtrl(GetDlgItem(kUserEdit));
        Fail();
        return;
    }

    CTraderCpMgr& mgr = SessionManager();
    mgr.LoadNetSettings();
    // Start value; if 1000 still stands after the loop, the attempt is reported as a network
    // failure.
    int result = 1000;
    for (const LoginServerEntry& server : servers) {
        result = mgr.Authenticate(user, password, server.host, server.port, mode, false);
        // 0, -2 and -3 are final and end the search; other results move on to the next server, and
        // the last one tried decides. With -1 from the first server and 0 from the second, the
        // login goes on; with -1 from both, the box says that authentication failed.
        if (result == 0 || result == -2 || result == -3) break;
    }
    if (result == 1000) {
        TransactionLog().Write("用户登录认证失败");
        wait.reset();
        Box(m_hWnd, "网络数据传输失败，请重试");
        Fail();
        return;
    }
    if (result == -1 || result == -2) {
        TransactionLog().Write("用户登录认证失败");
        wait.reset();
        // A refusal (-2) has shown the server's own text already: one box is enough.
        if (result == -1) Box(m_hWnd, "认证失败");
        Fail();
        return;
    }
    // Leaves -3 and unlisted codes, which fail without a box from here.
    if (result != 0) {
        wait.reset();
        Fail();
        return;
    }
    bool needEmail = false;
    // Authentication has passed; this logs the session in. -1 is failure, 1 demands a new password
    // first, and needEmail is filled in for the step at the end.
    const int login = mgr.UserLogin(needEmail, mode);
    wait.reset();
    if (login == -1) {
        TransactionLog().Write("用户登录失败");
        Box(m_hWnd, "登陆失败");
        Fail();
        return;
    }
    if (login == 1) {
        const int answer = ui::MessageBox(m_hWnd, "你需要修改密码才能登陆，确定修改？", "提示",
                                          ui::MB_YESNO | ui::MB_ICONINFORMATION);
        // Refusing the change, or not completing it, fails the login: the dialog stays open and
        // RunEmailSetting is not reached.
        if (answer != ui::IDYES || !RunPasswordChange(PasswordKind::kLogin)) {
            Fail();
            return;
        }
    }
    if (needEmail) RunEmailSetting();
    EndDialog(ui::IDOK);
}

void CLoginDlg::OnCancel() {
    keyboard_.Close();
    CBaseDialog::OnCancel();
}

// The remembered name fits just the mode it was saved with; for another mode the box is emptied.
void CLoginDlg::OnModeChanged() {
    SetDlgItemText(kUserEdit, ReadUserIni("LoginMode") == GetLoginMode() ? ReadUserIni("cust_code")
                                                                         : std::string());
}

void CLoginDlg::OnCommSettings() { RunCommSettings(); }

// Needs just the name. The network settings are loaded here as well, because OnLogin may not have
// run yet.
void CLoginDlg::OnResetPassword() {
    const std::string user = GetDlgItemText(kUserEdit);
    if (user.empty()) {
        Box(m_hWnd, "请输入用户名！");
        GotoDlgCtrl(GetDlgItem(kUserEdit));
        return;
    }
    SessionManager().LoadNetSettings();
    RunPasswordReset(user, false);
}

void CLoginDlg::OnCodeFocus() {
    picture_.SetShown(true);
    GetDlgItem(kCodeRefresh)->ShowWindow(ui::SW_SHOW);
}

// The typed code is emptied along with the password, since it belongs to the picture just
// replaced.
void CLoginDlg::OnTimer(std::uintptr_t id) {
    if (id != kRenewTimer) return;
    SetDlgItemText(kPasswordEdit, "");
    picture_.GenerateAndDraw();
    SetDlgItemText(kCodeEdit, "");
}

void CLoginDlg::OnMove(int, int) {
    keyboard_.Close();
    Default();
}

// faces and buttons_ run in parallel, as do labels and labels_, so a new row needs room in the
// member array.
void CLoginDlg::SetUpImageButtons() {
    // The pictures of the program folder; without them the buttons are drawn flat.
    struct Face {
        int id;
        const char* normal;
        const char* hot;
        const char* caption;  // over the picture, which carries an icon at its left
    } faces[] = {
        {kKeyboardButton, "keyboard.bmp", "", nullptr},
        {kLoginButton, "login_1.bmp", "login_2.bmp", "   登 录"},
        {ui::IDCANCEL, "exit_1.bmp", "exit_2.bmp", "   退 出"},
        {kCommSettingsButton, "proxy_1.bmp", "proxy_2.bmp", nullptr},
        {kResetPasswordButton, "reset_pws_1.bmp", "reset_pws_2.bmp", nullptr},
    };
    const int labels[] = {1326, 1008, 1020, 1021};
    for (size_t i = 0; i < std::size(labels); ++i) {
        if (!labels_[i].SubclassDlgItem(labels[i], this)) continue;
        labels_[i].SetTextFormat(ui::DT_RIGHT | ui::DT_VCENTER | ui::DT_SINGLELINE);
    }
    const std::string folder = AppSettings().GetAppDir() + "Trade\\res\\";
    for (size_t i = 0; i < std::size(faces); ++i) {
        CImageButton& button = buttons_[i];
        if (!button.SubclassDlgItem(faces[i].id, this)) continue;
        button.faceColor = ui::RGB(0xFA, 0xFC, 0xFF);
        button.hoverColor = ui::RGB(0xD6, 0xE6, 0xF8);
        button.pressedColor = ui::RGB(0xB8, 0xD0, 0xF0);
        button.borderColor = ui::RGB(0x7A, 0x96, 0xBC);
        // An empty hot name is passed on as an empty string; joined to the folder it would name
        // the folder itself.
        button.SetImages(folder + faces[i].normal,
                         *faces[i].hot ? folder + faces[i].hot : std::string());
        // Set only when the picture loaded, so a plain button keeps the template's text.
        if (button.HasImage() && faces[i].caption) button.SetWindowText(faces[i].caption);
    }
}

void CLoginDlg::OnPaint() {
    ui::PaintDC dc(m_hWnd);
    ui::Rect client;
    GetClientRect(&client);
    if (backgroundPicture_) {
        CPopupBaseDlg::StretchPicture(dc, backgroundPicture_, client);
        return;
    }
    dc.FillSolidRect(client, kLoginBackground);
    dc.FillSolidRect(ui::Rect(0, 0, client.right, 4), ui::RGB(0xB0, 0x20, 0x20));
}

ui::LRESULT CLoginDlg::OnKeyboardClosed(ui::WPARAM, ui::LPARAM) {
    keyboard_.Forget();
    return 1;
}

}  // namespace trading::shell
