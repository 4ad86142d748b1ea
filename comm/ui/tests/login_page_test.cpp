// The login dialog: the servers of the data server type, the current server changed with the
// selection, the checks behind OK and what the caller's block receives.
#include <ui/commctrl.h>

#include "comm/ui/login_page.h"
#include "comm_ui_fixture.h"

namespace commui {
namespace {

using namespace ui;

// Runs the login dialog on a temporary set of servers. The tests write server and site records
// first, queue the steps that work the dialog, and then call Run, which blocks until a step closes
// it. Results are checked in the caller's block and in the stored site record.
class LoginPageTest : public CommUiTest {
  protected:
    static HWND Dialog() { return FindTopLevel("用户登录"); }
    // Returns what ShowLoginPage returns: 1 after OK and 0 after Cancel. Steps must be queued
    // before the call.
    static int Run(tagConnectParam* param) {
        Script::Get().WaitFirst([] { return Dialog() != 0; });
        return ShowLoginPage(param);
    }
    static void Select(HWND dlg, int index) {
        // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's choice would
        // cause is sent by hand. Without it the dialog would not learn of the new selection.
        SendMessage(GetDlgItem(dlg, kIdLoginServer), CB_SETCURSEL, WPARAM(index));
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(kIdLoginServer, CBN_SELCHANGE),
                    LPARAM(GetDlgItem(dlg, kIdLoginServer)));
    }
    void AddServerWithLogin(const std::string& section, const std::string& address,
                            const std::string& user, const std::string& password) {
        tagConnectParam r = ServerRecord(section, address, 7709);
        std::strncpy(r.user, user.c_str(), 63);
        std::strncpy(r.password, password.c_str(), 63);
        CQXConfigBase store(profile_);
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_GT(store.WriteServerParam(section.c_str(), r), 0);
    }
    // The common user and password are written even when the switch is off. They differ from the
    // servers' own, so a test can tell which login was used.
    void SetCommonLogin(bool on) {
        SitePublicInfo& site = CommSite();
        site.commonLogin = on ? 1 : 0;
        std::strcpy(site.commonUser, "张三");
        std::strcpy(site.commonPassword, "pw-common");
        WriteCommSite();
    }
};

TEST_F(LoginPageTest, SelectingAServerMakesItCurrentAndOkFillsTheCallersBlock) {
    AddServerWithLogin("行情-A", "10.0.0.1", "ua", "pa");
    AddServerWithLogin("行情-B", "10.0.0.2", "ub", "pb");
    // A server of another type, which must not appear among the entries.
    AddServer("资讯-C");
    SetCurrent(kServerQuote, "行情-A");
    SetCommonLogin(false);
    std::string label;
    std::vector<std::string> entries;
    std::string storedCurrent;
    std::string passwordAfterChange;
    Script::Get().Then([&] {
        const HWND dlg = Dialog();
        ASSERT_NE(dlg, 0u);
        label = GetDlgItemText(dlg, kIdSiteLabel);
        const HWND list = GetDlgItem(dlg, kIdLoginServer);
        for (int i = 0; i < int(SendMessage(list, CB_GETCOUNT)); ++i) {
            char text[64] = {};
            SendMessage(list, CB_GETLBTEXT, WPARAM(i), PackPtr(text));
            entries.push_back(text);
        }
        // Typed before the selection changes, so that the later reading shows whether the change
        // replaced it.
        SetItemText(dlg, kIdLoginPassword, "typed");
        Select(dlg, 1);
        // Read from the file while the dialog is still open: the selection is stored at once,
        // without waiting for OK.
        storedCurrent = StoredSite().currentServer[0];
        passwordAfterChange = GetDlgItemText(dlg, kIdLoginPassword);
        SavePicture(dlg, "login_dialog");
        ClickItem(dlg, IDOK);
    });
    tagConnectParam param{};
    EXPECT_EQ(Run(&param), 1);
    EXPECT_EQ(label, "行情站点：");
    // The names appear without their type prefix: "行情-A" is listed as "A".
    EXPECT_EQ(entries, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(storedCurrent, "行情-B");
    // A new selection puts the stored common password back.
    EXPECT_EQ(passwordAfterChange, "pw-common");
    EXPECT_STREQ(param.address, "10.0.0.2");
    EXPECT_EQ(param.port, 7709);
    // Without the common login the server's own user and password go.
    EXPECT_STREQ(param.user, "ub");
    EXPECT_STREQ(param.password, "pb");
}

TEST_F(LoginPageTest, CommonLoginGivesTheTypedUserAndAnEntryWithItsAddressFindsItsRecord) {
    AddServerWithLogin("行情-A", "10.0.0.1", "ua", "pa");
    SetCurrent(kServerQuote, "行情-A");
    SetCommonLogin(true);
    Script::Get().Then([&] {
        const HWND dlg = Dialog();
        ASSERT_NE(dlg, 0u);
        // The server test writes its entries as the name and the address in parentheses.
        const HWND list = GetDlgItem(dlg, kIdLoginServer);
        SendMessage(list, CB_RESETCONTENT);
        SendMessage(list, CB_ADDSTRING, 0, PackPtr("A(10.0.0.1)"));
        SendMessage(list, CB_SETCURSEL, 0);
        SetItemText(dlg, kIdLoginUser, "李四");
        SetItemText(dlg, kIdLoginPassword, "secret");
        ClickItem(dlg, IDOK);
    });
    tagConnectParam param{};
    EXPECT_EQ(Run(&param), 1);
    EXPECT_STREQ(param.address, "10.0.0.1");
    // The record holds "ua" and "pa"; with the common login on, the typed values take their place.
    EXPECT_STREQ(param.user, "李四");
    EXPECT_STREQ(param.password, "secret");
    // The typed login reaches the file with the record written after the dialog.
    EXPECT_STREQ(StoredSite().commonUser, "李四");
}

TEST_F(LoginPageTest, OkWithoutServersKeepsTheDialogAndCancelLeavesTheBlockAlone) {
    bool stillOpen = false;
    // OK and the look at the dialog are separate steps, so the second one sees the state after the
    // message box has been answered.
    Script::Get().Then([&] { ClickItem(Dialog(), IDOK); });
    Script::Get().Then([&] {
        stillOpen = Dialog() != 0;
        ClickItem(Dialog(), IDCANCEL);
    });
    tagConnectParam param{};
    EXPECT_EQ(Run(&param), 0);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(boxes, (std::vector<std::string>{"必须添加一个地址！"}));
    // The block was zeroed before the call, and Cancel must not have written an address into it.
    EXPECT_EQ(param.address[0], '\0');
}

TEST_F(LoginPageTest, SkippedBySiteRecord) {
    CommSite().skipLoginDialog = 1;
    WriteCommSite();
    tagConnectParam param{};
    // No step is queued here. The call must return 1 by itself, because nothing would close a
    // dialog if one opened.
    EXPECT_EQ(ShowLoginPage(&param), 1);
    EXPECT_EQ(Dialog(), 0u);
}

}  // namespace
}  // namespace commui
