// The login dialog against the test trading server: the input check, the server list, the
// server's refusal shown as its text, the soft keyboard, and a successful login.
#include "trading/shell/login_dialog.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/file.h"
#include "base/path.h"
#include "base/profile.h"
#include "shell_test_support.h"
#include "trading/shell/input_script.h"
#include "trading/shell/main_dialog.h"
#include "trading/shell/shell_session.h"
#include "ui/bitmap_io.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/test_driver.h"

namespace {

using namespace shell_test;
using namespace trading::shell;

// Each row breaks at most one rule and leaves the other fields valid, so the error names that
// rule. The password rows have 5 and 17 characters, just outside a range that accepts the 6 of
// "abc123".
TEST(LoginInputTest, RulesInTheirOrder) {
    struct Case {
        const char* user;
        const char* password;
        const char* typed;
        LoginInputError error;
    } cases[] = {
        {"", "abc123", "aBcD", LoginInputError::kUserEmpty},
        {"C0 01", "abc123", "aBcD", LoginInputError::kUserBlank},
        {"C001 ", "abc123", "aBcD", LoginInputError::kUserBlank},  // checked before trimming
        {"C001", "abc12", "aBcD", LoginInputError::kPasswordLength},
        {"C001", "abcdefgh123456789", "aBcD", LoginInputError::kPasswordLength},
        {"C001", "abc123", "abce", LoginInputError::kCodeWrong},
        {"C001", "abc123", "abcd", LoginInputError::kNone},  // the case is not compared
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckLoginInput(c.user, c.password, c.typed, "aBcD"), c.error) << c.user;
}

TEST(VerificationCodeTest, FourLettersWithoutLookAlikesAndDigits) {
    // Neither "o"/"O" nor "I"/"l", which read alike on the noise.
    EXPECT_EQ(std::string(kCodeAlphabet).find_first_of("oOIl0123456789"), std::string::npos);
    // 52 letters of both cases less the four look-alikes leave 48.
    EXPECT_EQ(kCodeAlphabetSize, 48);
    // One code could miss a forbidden character by chance, so fifty are drawn.
    for (int i = 0; i < 50; ++i) {
        const std::string code = CCreateVerificationCode::Instance().Generate();
        ASSERT_EQ(code.size(), 4u);
        EXPECT_EQ(code.find_first_of("oOIl0123456789"), std::string::npos) << code;
        // Spreads the codes over time, so a generator that reads a clock does not see the same
        // instant fifty times.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class LoginDialogTest : public ::testing::Test {
  protected:
    // The server has to run before the configuration is written, because the configuration holds
    // its address. Both are in place before a test constructs its dialog.
    void SetUp() override {
        ASSERT_TRUE(Folder().ok);
        ui::test::InitHeadless();
        server_ = StartServer();
        ASSERT_TRUE(server_);
        WriteConfig(LoginIp(*server_));
        PrepareSettings();
        // A real message box would wait for a click and stall the test. The hook notes the text
        // and answers OK at once.
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes_.push_back(call.text);
            return ui::IDOK;
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it must be gone before the fixture is destroyed.
        ui::test::SetMessageBoxHook(nullptr);
        // TearDown also runs after a failed SetUp, when there may be no server.
        if (server_) server_->Stop();
    }
    // Fills the fields (the code as shown) and asks for the login.
    static void Fill(CLoginDlg& dlg, const std::string& user, const std::string& password) {
        dlg.SetDlgItemText(kUserEdit, user);
        dlg.SetDlgItemText(kPasswordEdit, password);
        // Taking the code from the dialog gets past the local check, so the outcome depends on the
        // user and password.
        dlg.SetDlgItemText(kCodeEdit, dlg.ShownCode());
    }
    // Compares whole texts; a box that merely contains the text does not count.
    bool Saw(const std::string& text) const {
        for (const auto& b : boxes_)
            if (b == text) return true;
        return false;
    }

    std::unique_ptr<trade_server::TradeServer> server_;
    std::vector<std::string> boxes_;
};

TEST_F(LoginDialogTest, RefusalShowsOnlyTheServersTextThenTheRightPasswordLogsIn) {
    CLoginDlg dlg;
    InputScript script;
    std::string firstCode;
    // DoModal blocks the test body, so the steps run from inside its message loop. The first one
    // waits until the window exists and is visible.
    script.WaitFor([&] { return dlg.m_hWnd && dlg.IsWindowVisible(); })
        .Then([&] {
            ui::test::SavePng(ui::test::RenderWindow(dlg.m_hWnd),
                              PictureDir() + "login_dialog.png");
            firstCode = dlg.ShownCode();
            Fill(dlg, kUser, "wrong99");
            // Sent, not posted: the refusal has been handled and its box recorded before the next
            // step looks.
            dlg.SendMessage(ui::WM_COMMAND, kLoginButton, 0);
        })
        .Then([&] {
            // The server's text alone, not a second box after it.
            EXPECT_EQ(boxes_, std::vector<std::string>{
                                  "\xD3\xC3\xBB\xA7\xC3\xFB\xBB\xF2\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3"})
                << "the server's text";  // 用户名或密码错误
            EXPECT_TRUE(dlg.IsWindow());  // still open, with a new code
            // Fills in everything again, which also picks up the code shown now.
            Fill(dlg, kUser, kPassword);
            // Posted, so this step returns before the successful login closes the dialog.
            dlg.PostMessage(ui::WM_COMMAND, kLoginButton, 0);
        });
    // Must come before DoModal, which does not return until the dialog closes.
    script.Start();
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_TRUE(script.Done());
    // Both attempts send 8006, but the refused one stops there, so 8001 is counted once.
    EXPECT_EQ(server_->RequestsOf("8006").size(), 2u);
    EXPECT_EQ(server_->RequestsOf("8001").size(), 1u);
    // The customer code is remembered in the user's settings file.
    EXPECT_EQ(
        base::ProfileFile(AppSettings().GetUserIniPath()).GetString("Display", "cust_code", ""),
        kUser);
    // The session is not owned by the dialog and outlives it. Ending it here keeps a live login
    // and its connection out of the following tests.
    trading::shell::SessionManager().Logout();
    trading::shell::SessionManager().Comm().Finish();
}

TEST_F(LoginDialogTest, NoServersConfiguredSendsNothing) {
    // Replaces the address written by SetUp, before the dialog is constructed.
    WriteConfig("");
    CLoginDlg dlg;
    InputScript script;
    script.WaitFor([&] { return dlg.m_hWnd && dlg.IsWindowVisible(); }).Then([&] {
        Fill(dlg, kUser, kPassword);
        dlg.SendMessage(ui::WM_COMMAND, kLoginButton, 0);
        // The hook has already answered the box, so its text can be checked straight after the
        // send.
        EXPECT_TRUE(Saw("请配置正确的服务地址!"));
        // The failed attempt leaves the dialog open, and DoModal would not return without this.
        dlg.EndDialog(ui::IDCANCEL);
    });
    script.Start();
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    // The server is running, so an empty list means that the dialog sent nothing, not that nobody
    // listened.
    EXPECT_TRUE(server_->RequestsOf("8006").empty());
}

TEST_F(LoginDialogTest, SoftKeyboardTypesThePassword) {
    CLoginDlg dlg;
    InputScript script;
    script.WaitFor([&] { return dlg.m_hWnd && dlg.IsWindowVisible(); })
        .Then([&] {
            dlg.SetDlgItemText(kUserEdit, kUser);
            dlg.SendMessage(ui::WM_COMMAND, kKeyboardButton, 0);
        })
        .Then([&] {
            // The keyboard: the shown window with the case key.
            ui::HWND keyboard = 0;
            // The keyboard is a top-level window of its own and is not found among the dialog's
            // controls.
            for (ui::HWND h : ui::GetTopLevelWindows()) {
                if (ui::GetDlgItem(h, kShiftKey) && ui::IsWindowVisible(h)) keyboard = h;
            }
            ASSERT_NE(keyboard, 0u);
            ui::test::SavePng(ui::test::RenderWindow(keyboard), PictureDir() + "keyboard.png");
            // Looks a key up by its caption, so the test does not depend on which id carries which
            // character. The search ends before kBackspaceKey, which leaves the command keys out.
            auto press = [&](char c) {
                for (int id = kFirstDigitKey; id < kBackspaceKey; ++id) {
                    if (ui::GetWindowText(ui::GetDlgItem(keyboard, id)) == std::string(1, c)) {
                        ui::SendMessage(keyboard, ui::WM_COMMAND, static_cast<ui::WPARAM>(id), 0);
                        return;
                    }
                }
                ADD_FAILURE() << "no key " << c;
            };
            for (char c : std::string(kPassword)) press(c);
            // The captions change with the case key, so 'X' can be found only after this.
            // Backspace then removes it, and the field must hold exactly the password again.
            ui::SendMessage(keyboard, ui::WM_COMMAND, kShiftKey, 0);
            press('X');
            ui::SendMessage(keyboard, ui::WM_COMMAND, kBackspaceKey, 0);
            EXPECT_EQ(dlg.GetDlgItemText(kPasswordEdit), kPassword);
            // The close key destroys the window, so the handle is no longer valid afterwards.
            ui::SendMessage(keyboard, ui::WM_COMMAND, kCloseKey, 0);
            EXPECT_FALSE(ui::IsWindow(keyboard));
            dlg.SetDlgItemText(kCodeEdit, dlg.ShownCode());
            // The password is not filled in here; the login succeeds with what the keyboard typed.
            dlg.PostMessage(ui::WM_COMMAND, kLoginButton, 0);
        });
    script.Start();
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    trading::shell::SessionManager().Logout();
    trading::shell::SessionManager().Comm().Finish();
}

// A one-colour picture file (grey, so that the channel order does not matter).
void WriteGreyBitmap(const std::string& path, int width, int height, int grey) {
    ui::PixelImage image;
    image.width = width;
    image.height = height;
    // Multiplying by 0x010101 copies the grey into all three channels: 0x40 gives 0x404040, and
    // with full alpha 0xFF404040.
    image.pixels.assign(size_t(width) * height, 0xFF000000u | uint32_t(grey) * 0x010101u);
    const ui::HBITMAP bitmap = ui::BitmapFromPixelImage(image);
    ASSERT_TRUE(ui::SaveBitmapFile(bitmap, path));
    ui::DeleteObject(bitmap);
}

TEST_F(LoginDialogTest, PicturesOfTheProgramFolderFaceTheButtonsAndTheBackground) {
    const std::string res = AppSettings().GetAppDir() + "Trade\\res\\";
    ASSERT_TRUE(base::MakePath(res));
    // The files must exist before the dialog is built. The two button pictures differ in grey, so
    // the pixel check below tells which one is drawn.
    WriteGreyBitmap(res + "login_1.bmp", 80, 24, 0x40);
    WriteGreyBitmap(res + "login_2.bmp", 80, 24, 0x80);
    WriteGreyBitmap(res + "bk_login.bmp", 40, 30, 0xC8);
    CLoginDlg dlg;
    dlg.SetBackground(res + "bk_login.bmp");
    InputScript script;
    script.WaitFor([&] { return dlg.m_hWnd && dlg.IsWindowVisible(); })
        .Then([&] {
            const ui::test::Image shot = ui::test::RenderWindow(dlg.m_hWnd);
            ui::test::SavePng(shot, PictureDir() + "login_dialog_pictures.png");
            ui::Window* login = dlg.GetDlgItem(kLoginButton);
            ui::Rect r;
            login->GetWindowRect(&r);
            // The rectangle comes in screen coordinates, while the rendered picture starts at the
            // dialog's client corner.
            dlg.ScreenToClient(&r);
            EXPECT_EQ(r.Width(), 80);  // sized to its picture
            EXPECT_EQ(r.Height(), 24);
            EXPECT_EQ(login->GetWindowText(), "   登 录");
            EXPECT_EQ(shot.Pixel(r.left + 2, r.top + 2), ui::RGB(0x40, 0x40, 0x40));
            // Two pixels in from the lower left corner only the stretched background is expected.
            EXPECT_EQ(shot.Pixel(2, shot.height - 2), ui::RGB(0xC8, 0xC8, 0xC8));
            // Without its pictures the exit button keeps its own size and caption.
            EXPECT_EQ(dlg.GetDlgItem(ui::IDCANCEL)->GetWindowText(), "退 出");
            dlg.SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
        });
    script.Start();
    dlg.DoModal();
    EXPECT_TRUE(script.Done());
    // The program folder is shared by the tests, so pictures left there would change the look of
    // later login dialogs.
    for (const char* name : {"login_1.bmp", "login_2.bmp", "bk_login.bmp"})
        base::File::Remove(res + name);
}

}  // namespace
