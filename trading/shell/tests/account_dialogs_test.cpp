// The password change and reset dialogs and the communication settings against the test
// trading server.
#include "trading/shell/account_dialogs.h"

#include <string>
#include <vector>

#include "base/profile.h"
#include "shell_test_support.h"
#include "trading/shell/input_script.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/verification_code.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/test_driver.h"

namespace {

using namespace shell_test;
using namespace trading::shell;

// The shown window that holds a control of that id.
ui::HWND WindowWith(int id) {
    // The first match wins, so an id used to find a dialog must not also occur in another visible
    // window. The scripts poll this until it is no longer 0, which is how they notice that a
    // dialog has opened.
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (ui::GetDlgItem(h, id) && ui::IsWindowVisible(h)) return h;
    return 0;
}

class AccountDialogsTest : public ::testing::Test {
  protected:
    // The server has to run before the configuration is written, because LoginIp takes the address
    // from the running server.
    void SetUp() override {
        ASSERT_TRUE(Folder().ok);
        ui::test::InitHeadless();
        server_ = StartServer();
        ASSERT_TRUE(server_);
        WriteConfig(LoginIp(*server_));
        PrepareSettings();
        // The hook answers Yes to a yes/no box and OK to any other, so no box waits for a user.
        // The mask leaves only the button type, so an icon flag does not spoil the comparison. The
        // texts pile up in boxes_, and back() is the latest one.
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes_.push_back(call.text);
            return (call.type & ui::MB_TYPEMASK) == ui::MB_YESNO ? ui::IDYES : ui::IDOK;
        });
    }
    void TearDown() override {
        // The hook holds this fixture's pointer, so it must go before the fixture does. TearDown
        // also runs after a failed assertion in SetUp, which is why server_ may still be null
        // below.
        ui::test::SetMessageBoxHook(nullptr);
        if (server_) server_->Stop();
    }
    std::unique_ptr<trade_server::TradeServer> server_;
    std::vector<std::string> boxes_;
};

TEST_F(AccountDialogsTest, TradePasswordResetTakesTheSmsSerialToTheNewPassword) {
    // Only the first step, oper_flag 1, is given a serial number. The second gets a reply without
    // fields, which the dialog takes as success.
    server_->On("2202", [](const trade_server::Request& r) {
        trade_server::Reply reply;
        if (r.Param("oper_flag") == "1") reply.Add("serial_no", "SMS001");
        return reply;
    });
    SessionManager().LoadNetSettings();
    InputScript script;
    script.WaitFor([] { return WindowWith(1388) != 0; })
        .Then([&] {
            const ui::HWND dlg = WindowWith(1388);
            ui::UpdateWindow(dlg);
            ui::test::SavePng(ui::test::RenderWindow(dlg), PictureDir() + "reset.png");
            EXPECT_EQ(ui::GetWindowText(ui::GetDlgItem(dlg, 1108)), kUser);
            ui::SetWindowText(ui::GetDlgItem(dlg, 1388), "测试客户");
            ui::SendMessage(ui::GetDlgItem(dlg, 1390), ui::CB_SETCURSEL, 0, 0);
            for (int id : {1392, 1394, 1396}) ui::SetWindowText(ui::GetDlgItem(dlg, id), "123");
            ui::SetWindowText(ui::GetDlgItem(dlg, 1398), "a@b.cn");
            ui::SetWindowText(ui::GetDlgItem(dlg, 1400), "xxxx");  // a wrong code first
            // SendMessage returns after the dialog has handled OK, so the box text and the
            // server's request list can be checked at once. The wrong code has to be refused
            // before a 2202 request goes out.
            ui::SendMessage(dlg, ui::WM_COMMAND, ui::IDOK, 0);
            EXPECT_EQ(boxes_.back(), "请输入正确的验证码！");
            EXPECT_TRUE(server_->RequestsOf("2202").empty());
        })
        .Then([&] {
            const ui::HWND dlg = WindowWith(1388);
            // The code as the picture shows it: the dialog keeps it in its picture window.
            std::string code;
            // The code is read only now, after the refused attempt, so it is the one the picture
            // holds at this moment. If no child has id 1223, the string stays empty and OK is
            // refused again.
            for (ui::HWND h : ui::GetChildWindows(dlg))
                if (ui::GetDlgCtrlID(h) == 1223)
                    code = static_cast<CodePicture*>(ui::Window::FromHandlePermanent(h))->Code();
            ui::SetWindowText(ui::GetDlgItem(dlg, 1400), code);
            // Posted, not sent: this OK leads to the next dialog, and the step has to return so
            // that the script can go on to wait for control 1405.
            ui::PostMessage(dlg, ui::WM_COMMAND, ui::IDOK, 0);
        })
        .WaitFor([] { return WindowWith(1405) != 0; })
        .Then([&] {
            const ui::HWND input = WindowWith(1405);
            ui::SetWindowText(ui::GetDlgItem(input, 1405), "654321");
            // Both entries match, so it is the run of consecutive digits that gets refused. The
            // dialog stays open, and the same fields are filled again with an accepted password.
            ui::SetWindowText(ui::GetDlgItem(input, 1407), "123456");
            ui::SetWindowText(ui::GetDlgItem(input, 1409), "123456");
            ui::SendMessage(input, ui::WM_COMMAND, ui::IDOK, 0);
            EXPECT_EQ(boxes_.back(), "密码不能为连续的数字！");
            ui::SetWindowText(ui::GetDlgItem(input, 1407), "new123");
            ui::SetWindowText(ui::GetDlgItem(input, 1409), "new123");
            ui::PostMessage(input, ui::WM_COMMAND, ui::IDOK, 0);
        });
    // Start comes before the call that opens the dialog, since the steps act on windows that exist
    // only while RunPasswordReset is running.
    script.Start();
    EXPECT_TRUE(RunPasswordReset(kUser, false));
    const auto requests = server_->RequestsOf("2202");
    // Exactly two requests show that neither the wrong code nor the refused 123456 reached the
    // server. The second must carry SMS001 back from the first reply, and the new password as its
    // Md5Text digest.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Param("oper_flag"), "1");
    EXPECT_EQ(requests[0].Param("cert_type_id"), "s");
    EXPECT_EQ(requests[1].Param("oper_flag"), "2");
    EXPECT_EQ(requests[1].Param("serial_no"), "SMS001");
    EXPECT_EQ(requests[1].Param("exch_pwd"), trading::Md5Text("new123", false));
    EXPECT_EQ(boxes_.back(), "密码重置成功，请使用新密码进行登陆！");
}

TEST_F(AccountDialogsTest, CommunicationSettingsStoreTheProxyWithItsPasswordProtected) {
    InputScript script;
    script.WaitFor([] { return WindowWith(1338) != 0; }).Then([&] {
        const ui::HWND dlg = WindowWith(1338);
        ui::UpdateWindow(dlg);
        ui::test::SavePng(ui::test::RenderWindow(dlg), PictureDir() + "comm_settings.png");
        // Operator: none stored selects the last one (中国移动).
        EXPECT_EQ(ui::SendMessage(ui::GetDlgItem(dlg, 1383), ui::CB_GETCURSEL, 0, 0), 2);
        // Selecting an entry with CB_SETCURSEL raises no CBN_SELCHANGE, so the notification is
        // sent by hand for the dialog to react as it would to a user. Entry 3 is the one later
        // found as proxytype=3.
        ui::SendMessage(ui::GetDlgItem(dlg, 1338), ui::CB_SETCURSEL, 3, 0);
        ui::SendMessage(dlg, ui::WM_COMMAND, ui::MAKEWPARAM(1338, ui::CBN_SELCHANGE),
                        static_cast<ui::LPARAM>(ui::GetDlgItem(dlg, 1338)));
        // The address is still empty here, so OK must complain and leave the dialog open for the
        // values filled in below.
        ui::SendMessage(dlg, ui::WM_COMMAND, ui::IDOK, 0);
        EXPECT_EQ(boxes_.back(), "地址不能为空");
        ui::SetWindowText(ui::GetDlgItem(dlg, 1335), "10.1.1.1");
        ui::SetWindowText(ui::GetDlgItem(dlg, 1336), "1080");
        ui::SetWindowText(ui::GetDlgItem(dlg, 1043), "pxpass");
        ui::PostMessage(dlg, ui::WM_COMMAND, ui::IDOK, 0);
    });
    script.Start();
    RunCommSettings();
    // The file is read as raw text so that the plain password can be searched for in all of it,
    // whatever key it might be under. The settings object must still return it readable.
    const std::string proxy = ReadFile(Folder().dir + "proxy.ini");
    EXPECT_NE(proxy.find("proxytype=3"), std::string::npos);
    EXPECT_NE(proxy.find("ip=10.1.1.1"), std::string::npos);
    EXPECT_EQ(proxy.find("pxpass"), std::string::npos);
    EXPECT_EQ(
        base::ProfileFile(AppSettings().GetConfigIni()).GetString("Info", "LOGIN.net_agent", ""),
        "4");
    EXPECT_EQ(AppSettings().ProxyConfig().password, "pxpass");
    // The later tests connect directly.
    AppSettings().SaveProxy(trading::ProxySettings{}, false);
}

}  // namespace

namespace {

using namespace shell_test;

TEST_F(AccountDialogsTest, CacheClearingEmptiesTheCheckedSetsOnly) {
    WriteFile(Folder().dir + "ServerData.ini",
              "[Info]\r\ncity_code=A\r\nprod_code=B\r\nBranch=C\r\n");
    InputScript script;
    script.WaitFor([] { return WindowWith(1027) != 0; }).Then([&] {
        const ui::HWND dlg = WindowWith(1027);
        // Nothing is checked yet, so the command only raises a box. It clears once two of the sets
        // are checked, and the dialog stays open until the posted cancel.
        ui::SendMessage(dlg, ui::WM_COMMAND, 1026, 0);
        EXPECT_EQ(boxes_.back(), "当前没有选中项！");
        ui::SendMessage(ui::GetDlgItem(dlg, 1051), ui::BM_SETCHECK, 1, 0);
        ui::SendMessage(ui::GetDlgItem(dlg, 1053), ui::BM_SETCHECK, 1, 0);
        ui::SendMessage(dlg, ui::WM_COMMAND, 1026, 0);
        ui::PostMessage(dlg, ui::WM_COMMAND, ui::IDCANCEL, 0);
    });
    script.Start();
    RunCacheClearing();
    const base::ProfileFile data(base::ProgramFolder() + "ServerData.ini");
    EXPECT_EQ(data.GetString("Info", "city_code", ""), "A");
    // The default "x" tells an emptied key from a deleted one: a missing key would give "x", so
    // the empty result means that the key is still there without a value.
    EXPECT_EQ(data.GetString("Info", "prod_code", "x"), "");
    EXPECT_EQ(data.GetString("Info", "Branch", "x"), "");
    EXPECT_EQ(boxes_.back(), "清除缓存数据成功！");
}

}  // namespace
