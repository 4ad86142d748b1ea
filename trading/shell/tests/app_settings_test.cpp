// The settings object: login servers, Config.ini switches, the user's settings file, the proxy
// and names that become paths.
#include "trading/shell/app_settings.h"

#include <cstdlib>

#include "base/file.h"
#include "base/profile.h"
#include "common/password_protection.h"
#include "shell_test_support.h"

namespace {

using namespace shell_test;
using trading::shell::AppSettings;
using trading::shell::CAppSettings;
using trading::shell::LoginServerEntry;

std::string Path(const std::string& name) { return base::ProgramFolder() + name; }

TEST(LoginServersTest, PortsCommonOrOwnAndUnusableEntriesSkipped) {
    ASSERT_TRUE(Folder().ok);
    struct Case {
        const char* ip;
        const char* port;
        std::vector<std::string> expected;  // "host:port"
    } cases[] = {
        {"a:9001, b:9002", "", {"a:9001", "b:9002"}},
        {"a:9001, b:9002", "9000", {"a:9000", "b:9000"}},
        {"a", "", {}},
        {" , :9001, c:x, d:9003:1", "", {}},
        {"", "9000", {}},
        {" e ", "9000 ", {"e:9000"}},
    };
    for (const Case& c : cases) {
        WriteFile(Folder().dir + "servers.ini",
                  std::string("[Info]\r\nLOGIN.ip=") + c.ip + "\r\nLOGIN.port=" + c.port + "\r\n");
        std::vector<LoginServerEntry> out;
        const bool any = trading::shell::LoadLoginServers(Path("servers.ini"), out);
        std::vector<std::string> got;
        for (const auto& e : out) got.push_back(e.host + ":" + std::to_string(e.port));
        EXPECT_EQ(got, c.expected) << c.ip << " / " << c.port;
        EXPECT_EQ(any, !c.expected.empty());
    }
}

TEST(AppSettingsTest, ConfigSwitchesCountOnlyAnExactOne) {
    ASSERT_TRUE(Folder().ok);
    CAppSettings s;
    s.SetAppDir(base::ProgramFolder());
    s.InitPaths();
    WriteFile(Folder().dir + "Config.ini", "[Info]\r\nPrint=\"1 \"\r\nPrint1=1\r\nStopPL=1\r\n");
    s.LoadConfigFlags();
    EXPECT_FALSE(s.Print());  // "1 " with its blank is not "1"
    EXPECT_TRUE(s.PushPrint());
    EXPECT_FALSE(s.PreOrder());
    EXPECT_FALSE(s.StopPL());  // no PreOrder: no stop-loss either
    WriteFile(Folder().dir + "Config.ini", "[Info]\r\nStopPL=1\r\nPreOrder=1\r\n");
    s.LoadConfigFlags();
    EXPECT_TRUE(s.PreOrder());
    EXPECT_TRUE(s.StopPL());
    EXPECT_TRUE(s.IsAmountField("curr_can_use", "AcctFundHis"));
    EXPECT_FALSE(s.IsAmountField("curr_can_use", "AcctFund"));
    EXPECT_TRUE(s.IsAmountField("price", "anything"));
}

TEST(AppSettingsTest, UserSettingsFileIsCopiedOnceAndOnlyForPlainNames) {
    ASSERT_TRUE(Folder().ok);
    CAppSettings s;
    s.SetAppDir(base::ProgramFolder());
    WriteFile(Folder().dir + "config_user.ini", "[Display]\r\nScreenTimeout=5\r\n");
    base::File::Remove(Path("U77.ini"));
    s.SetUserIni("U77");
    EXPECT_EQ(s.GetUserIniPath(), Path("U77.ini"));
    EXPECT_EQ(ReadFile(Folder().dir + "U77.ini"), "[Display]\r\nScreenTimeout=5\r\n");
    // A second login keeps the user's own file.
    base::ProfileFile(Path("U77.ini")).WriteString("Display", "ScreenTimeout", "9");
    s.SetUserIni("U77");
    EXPECT_EQ(base::ProfileFile(Path("U77.ini")).GetString("Display", "ScreenTimeout", ""), "9");

    // Names from the keyboard or the server never become paths outside the folder.
    for (const char* bad : {"..\\evil", "a/b", "c:x", "..", "x\ty", ""}) {
        CAppSettings t;
        t.SetAppDir(base::ProgramFolder());
        t.SetUserIni(bad);
        EXPECT_EQ(t.GetUserIniPath(), Path("config_user.ini")) << bad;
        EXPECT_FALSE(trading::shell::IsSafeFileName(bad)) << bad;
        trading::SessionValues v;
        v.userId = bad;
        t.SetSession(v);
        EXPECT_EQ(t.GetUserDataIni(), "") << bad;
    }
    trading::SessionValues v;
    v.userId = "C001";
    s.SetSession(v);
    EXPECT_EQ(s.GetUserDataIni(), Path("C001\\userdata.ini"));
    EXPECT_TRUE(base::IsFolder(Path("C001")));
}

TEST(AppSettingsTest, ProxyPasswordIsStoredProtectedAndPlainValuesStillRead) {
    ASSERT_TRUE(Folder().ok);
    CAppSettings s;
    s.SetAppDir(base::ProgramFolder());
    trading::ProxySettings p;
    p.type = trading::ProxyType::kSocks5;
    p.host = "10.0.0.5";
    p.port = 1080;
    p.user = "bob";
    p.password = "s3cret";
    ASSERT_TRUE(s.SaveProxy(p, false));
    const std::string stored = ReadFile(Folder().dir + "proxy.ini");
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    EXPECT_NE(stored.find("proxytype=3"), std::string::npos);

    CAppSettings r;
    r.SetAppDir(base::ProgramFolder());
    r.LoadProxySettings();
    EXPECT_EQ(r.ProxyConfig().type, trading::ProxyType::kSocks5);
    EXPECT_EQ(r.ProxyConfig().host, "10.0.0.5");
    EXPECT_EQ(r.ProxyConfig().port, 1080);
    EXPECT_EQ(r.ProxyConfig().password, "s3cret");

    WriteFile(Folder().dir + "proxy.ini",
              "[proxy]\r\nproxytype=1\r\nip=h\r\nport=8080\r\npassword=plain\r\nuse_ie=1\r\n");
    ::setenv("http_proxy", "http://10.0.0.1:3128/", 1);
    CAppSettings q;
    q.SetAppDir(base::ProgramFolder());
    q.LoadProxySettings();
    EXPECT_EQ(q.ProxyConfig().password, "plain");
    EXPECT_EQ(q.ProxyConfig().host, "10.0.0.1");
    EXPECT_EQ(q.ProxyConfig().port, 3128);
    ::setenv("http_proxy", "a:b:c", 1);
    CAppSettings k;
    k.SetAppDir(base::ProgramFolder());
    k.LoadProxySettings();
    EXPECT_EQ(k.ProxyConfig().host, "h");  // three parts: the file's values stay
    ::unsetenv("http_proxy");

    base::File::Remove(Path("proxy.ini"));
    CAppSettings none;
    none.SetAppDir(base::ProgramFolder());
    none.LoadProxySettings();
    EXPECT_EQ(none.ProxyConfig().type, trading::ProxyType::kNone);
    EXPECT_EQ(none.ProxyConfig().host, "");
}

TEST(AppSettingsTest, SavedSwitchesGoToTheUsersFile) {
    ASSERT_TRUE(Folder().ok);
    CAppSettings s;
    s.SetAppDir(base::ProgramFolder());
    s.SaveSwitch(trading::shell::SavedSwitch::ConfirmUnorder, false);
    s.SaveSwitch(trading::shell::SavedSwitch::TipsOrderMatch, true);
    const base::ProfileFile f(Path("config_user.ini"));
    EXPECT_EQ(f.GetString("OrderModify", "ConfirmUnorder", ""), "0");
    EXPECT_EQ(f.GetString("Order", "TipsOrderMatch", ""), "1");
    EXPECT_FALSE(s.Options().ConfirmUnorder);
}

}  // namespace
