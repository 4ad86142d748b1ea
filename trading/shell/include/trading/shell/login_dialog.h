// The login dialog: login mode, customer code, password (typed or through the soft keyboard),
// verification code; authenticates against the configured login servers one after the other
// and logs the customer in.
#pragma once

#include <string>
#include <vector>

#include "trading/shell/base_dialog.h"
#include "trading/shell/owner_buttons.h"
#include "trading/shell/soft_keyboard.h"
#include "trading/shell/verification_code.h"

namespace trading::shell {

enum LoginControl : int {
    kLoginModeCombo = 1325,
    kUserEdit = 1220,
    kPasswordEdit = 1059,
    kKeyboardButton = 1225,
    kCodeEdit = 1222,
    kCodePicture = 1223,
    kCodeRefresh = 1224,
    kCertificateCheck = 1048,
    kPromptBanner = 1226,
    kLoginButton = 1221,
    kCommSettingsButton = 1339,
    kResetPasswordButton = 1403,
};

// What the input check found wrong; kNone when the input may be sent.
enum class LoginInputError { kNone, kUserEmpty, kUserBlank, kPasswordLength, kCodeWrong };
LoginInputError CheckLoginInput(const std::string& user, const std::string& password,
                                const std::string& typedCode, const std::string& shownCode);

class CLoginDlg : public CBaseDialog {
  public:
    CLoginDlg();
    ~CLoginDlg() override;
    // The login dialog now up, or null.
    static CLoginDlg* Active();
    void SetBackground(const std::string& path) { background_ = path; }
    const std::string& ShownCode() const { return picture_.Code(); }

    virtual std::string GetLoginMode();
    virtual void LoadLoginTypes();

  protected:
    DECLARE_MESSAGE_MAP()
    bool OnInitDialog() override;
    void SetUpImageButtons();
    void OnOK() override { OnLogin(); }
    void OnCancel() override;
    bool PreTranslateMessage(ui::MSG* msg) override;
    void OnLogin();
    void OnRefreshCode() { picture_.GenerateAndDraw(); }
    void OnKeyboard() { keyboard_.Toggle(this, kPasswordEdit); }
    void OnModeChanged();
    void OnCommSettings();
    void OnResetPassword();
    void OnCodeFocus();
    void OnTimer(std::uintptr_t id);
    void OnMove(int x, int y);
    void OnPaint();
    ui::LRESULT OnKeyboardClosed(ui::WPARAM, ui::LPARAM);

  private:
    bool CheckInput();
    void Fail();
    std::string ReadUserIni(const char* key) const;

    std::string background_;
    CodePicture picture_;
    CFilterEdit password_;
    // The keyboard, login, exit, communication settings and password reset buttons.
    CImageButton buttons_[5];
    CGuiLabel labels_[4];  // transparent over the background picture
    ui::HBITMAP backgroundPicture_ = 0;
    KeyboardSlot keyboard_;
    std::vector<std::string> modeCodes_;
};

}  // namespace trading::shell
