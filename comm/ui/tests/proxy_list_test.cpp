// The proxy list and the proxy dialog: the site's proxy taken in, a new proxy made the default
// at once with proxy.ini rewritten, the password never stored in the clear, and bad entries
// refused.
#include "comm/ui/proxy_dialogs.h"
#include "comm/ui/proxy_settings.h"
#include "comm_ui_fixture.h"
#include "common/password_protection.h"

namespace commui {
namespace {

using namespace ui;

// Works the proxy list and the dialog it opens for one proxy. Steps are queued first and Run then
// blocks until the list closes; afterwards the tests compare the stored records, the site record
// and proxy.ini, which have to agree on the default proxy.
class ProxyListTest : public CommUiTest {
  protected:
    static HWND List() { return FindTopLevel("代理服务器"); }
    static HWND Setting() { return FindTopLevel("设置代理服务器"); }
    // Gives null when the list is not open or the window is of another class.
    static ZORDlgProxyList* ListDialog() {
        return dynamic_cast<ZORDlgProxyList*>(Window::FromHandle(List()));
    }
    int Run() {
        Script::Get().WaitFirst([] { return List() != 0; });
        return RunProxyListDialog(nullptr);
    }
    std::string ProxyIni(const char* key) {
        std::string value;
        ReadConfigString("proxy", key, &value, GetAppDirectory() + "proxy.ini");
        return value;
    }
};

TEST_F(ProxyListTest, TheSitesProxyBecomesTheOnlyRowAndTheDefault) {
    std::strcpy(CommSite().proxy.address, "10.1.1.1");
    CommSite().proxy.port = 1080;
    WriteCommSite();
    std::vector<std::string> rows;
    int image = -1;
    Script::Get().Then([&] {
        ListCtrl& list = ListDialog()->List();
        for (int i = 0; i < list.GetItemCount(); ++i) rows.push_back(list.GetItemText(i, 0));
        image = list.GetItemImage(0);
        ClickItem(List(), IDOK);
    });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(rows, (std::vector<std::string>{"代理1-10.1.1.1"}));
    EXPECT_EQ(image, 0);
    EXPECT_EQ(ProxyIni("ip"), "10.1.1.1");
}

TEST_F(ProxyListTest, AnAddedProxyIsTheDefaultAndItsPasswordIsNeverInTheClear) {
    WriteCommSite();
    Script::Get().Then([&] { ClickItem(List(), kIdAddServer); });
    Script::Get().WaitFor([] { return Setting() != 0; });
    // Queues two steps, one to fill the fields and one to press OK. The first captures by value
    // because it runs long after this call has returned and its port parameter is gone.
    auto fill = [&](const char* port) {
        Script::Get().Then([=] {
            const HWND dlg = Setting();
            ASSERT_NE(dlg, 0u);
            SetItemText(dlg, kIdProxyName, "office");
            SetItemText(dlg, kIdProxyAddress, "127.0.0.1");
            SetItemText(dlg, kIdProxyPort, port);
            SetItemText(dlg, kIdProxyUser, "u1");
            SetItemText(dlg, kIdProxyPassword, "s3cret");
            ClickItem(dlg, kIdProxySocks5);
        });
        Script::Get().Then([] { ClickItem(Setting(), IDOK); });
    };
    // Port 0 is refused and the dialog stays open, so the second filling works on the same dialog
    // and 3128 goes through. That is why exactly one box is expected.
    fill("0");
    fill("3128");
    Script::Get().Then([&] { ClickItem(List(), IDOK); });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(boxes, (std::vector<std::string>{"请输入代理服务器的端口号!"}));
    StoredProxyRecord stored{};
    ASSERT_TRUE(ReadProxyRecord("代理1-office", &stored));
    // ReadProxyRecord gives the password back readable; the raw read below shows the form it has
    // on disk.
    EXPECT_STREQ(stored.password, "s3cret");
    EXPECT_EQ(stored.port, 3128);
    // 2 is the stored type for the SOCKS5 button clicked above.
    EXPECT_EQ(stored.type, 2);
    // On disk: protected in the record, in the site record and in proxy.ini.
    StoredProxyRecord raw{};
    // Reads the bytes directly, because ReadProxyRecord would hide the protection.
    GetPrivateProfileBinary("代理1-office", "代理1-office", &raw, sizeof raw, profile_);
    EXPECT_TRUE(IsProtectedPasswordField(raw.password, sizeof raw.password));
    EXPECT_TRUE(IsProtectedPasswordText(ProxyIni("password")));
    EXPECT_EQ(ProxyIni("ip"), "127.0.0.1");
    EXPECT_EQ(ProxyIni("port"), "3128");
    EXPECT_STREQ(StoredSite().proxy.address, "127.0.0.1");
}

}  // namespace
}  // namespace commui
