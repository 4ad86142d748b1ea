// The settings object: login servers, Config.ini switches, the user's settings file, the proxy
// and names that become paths.
#include "trading/shell/app_settings.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <thread>

#include "base/file.h"
#include "base/profile.h"
#include "common/password_protection.h"
#include "shell_test_support.h"
#include "ui/message_box.h"

namespace {

using namespace shell_test;
using trading::shell::AppSettings;
using trading::shell::CAppSettings;
using trading::shell::LoginServerEntry;

// The name is appended as it is, so ProgramFolder() has to end with a separator.
std::string Path(const std::string& name) { return base::ProgramFolder() + name; }

TEST(LoginServersTest, PortsCommonOrOwnAndUnusableEntriesSkipped) {
    ASSERT_TRUE(Folder().ok);
    // A common port overrides the ports in the list: with 9000, a:9001 becomes a:9000. Without
    // one, each entry needs its own, so a bare "a" is dropped. The fourth case holds an empty
    // entry, one without a host, one whose port is no number and one with three parts. Blanks
    // around host and port are trimmed.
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
        // The return value says whether at least one usable server was found, so a list of nothing
        // but bad entries counts as a failure.
        EXPECT_EQ(any, !c.expected.empty());
    }
}

TEST(AppSettingsTest, ConfigSwitchesCountOnlyAnExactOne) {
    ASSERT_TRUE(Folder().ok);
    CAppSettings s;
    s.SetAppDir(base::ProgramFolder());
    s.InitPaths();
    // The quotes keep the trailing blank in the value, which would otherwise risk being trimmed
    // before the comparison. StopPL is set without PreOrder to show that it does not count alone.
    WriteFile(Folder().dir + "Config.ini", "[Info]\r\nPrint=\"1 \"\r\nPrint1=1\r\nStopPL=1\r\n");
    s.LoadConfigFlags();
    EXPECT_FALSE(s.Print());  // "1 " with its blank is not "1"
    EXPECT_TRUE(s.PushPrint());
    EXPECT_FALSE(s.PreOrder());
    EXPECT_FALSE(s.StopPL());  // no PreOrder: no stop-loss either
    WriteFile(Folder().dir + "Config.ini", "[Info]\r\nStopPL=1\r\nPreOrder=1\r\n");
    // Loading again on the same object must replace the earlier flags: StopPL was false a moment
    // ago and turns true now that PreOrder is set too.
    s.LoadConfigFlags();
    EXPECT_TRUE(s.PreOrder());
    EXPECT_TRUE(s.StopPL());
    // Whether a field is an amount can depend on the table: curr_can_use counts for AcctFundHis
    // but not for AcctFund, while price counts even for a made-up table name.
    EXPECT_TRUE(s.IsAmountField("curr_can_use", "AcctFundHis"));
    EXPECT_FALSE(s.IsAmountField("curr_can_use", "AcctFund"));
    EXPECT_TRUE(s.IsAmountField("price", "anything"));
}

TEST(AppSettingsTest, UserSettingsFileIsCopiedOnceAndOnlyForPlainNames) {
    ASSERT_TRUE(Folder().ok);
    CAppSettings s;
    s.SetAppDir(base::ProgramFolder());
    WriteFile(Folder().dir + "config_user.ini", "[Display]\r\nScreenTimeout=5\r\n");
    // A file left by an earlier run would be kept by SetUserIni, and the copy from config_user.ini
    // would not be tested.
    base::File::Remove(Path("U77.ini"));
    s.SetUserIni("U77");
    EXPECT_EQ(s.GetUserIniPath(), Path("U77.ini"));
    EXPECT_EQ(ReadFile(Folder().dir + "U77.ini"), "[Display]\r\nScreenTimeout=5\r\n");
    // A second login keeps the user's own file.
    base::ProfileFile(Path("U77.ini")).WriteString("Display", "ScreenTimeout", "9");
    // The template still says 5, so reading 9 afterwards proves that the existing file was not
    // copied over.
    s.SetUserIni("U77");
    EXPECT_EQ(base::ProfileFile(Path("U77.ini")).GetString("Display", "ScreenTimeout", ""), "9");

    // Names from the keyboard or the server never become paths outside the folder.
    for (const char* bad : {"..\\evil", "a/b", "c:x", "..", "x\ty", ""}) {
        // A fresh object for each name makes sure that the result comes from this name and not
        // from an earlier call. A refused name leaves the shared config_user.ini in use, and a
        // refused user id gives an empty data path.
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
    // A plain user id gets a folder of its own below the program folder, and that folder must
    // exist by the time the path has been handed out.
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

    // A second object reads the settings back, so the values can only have come from the file and
    // not from the memory of the one that saved them.
    CAppSettings r;
    r.SetAppDir(base::ProgramFolder());
    r.LoadProxySettings();
    EXPECT_EQ(r.ProxyConfig().type, trading::ProxyType::kSocks5);
    EXPECT_EQ(r.ProxyConfig().host, "10.0.0.5");
    EXPECT_EQ(r.ProxyConfig().port, 1080);
    EXPECT_EQ(r.ProxyConfig().password, "s3cret");

    // The password here is in plain text and must be read unchanged. With use_ie=1 the http_proxy
    // variable replaces the file's host and port: the scheme and the trailing slash are dropped,
    // and 3128 takes the place of 8080.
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

    // Without a file the load must leave a usable state: no proxy and an empty host. The variable
    // is unset by now, so it cannot supply a host either.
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
    // No user has been set on this object, so the switches go to config_user.ini. Each switch has
    // its own section there and is written as 0 or 1; the value in Options() changes as well,
    // without a reload.
    s.SaveSwitch(trading::shell::SavedSwitch::ConfirmUnorder, false);
    s.SaveSwitch(trading::shell::SavedSwitch::TipsOrderMatch, true);
    const base::ProfileFile f(Path("config_user.ini"));
    EXPECT_EQ(f.GetString("OrderModify", "ConfirmUnorder", ""), "0");
    EXPECT_EQ(f.GetString("Order", "TipsOrderMatch", ""), "1");
    EXPECT_FALSE(s.Options().ConfirmUnorder);
}

// A one-request web server on loopback that answers with `body`.
class OnePageServer {
  public:
    // The address is zeroed, so bind gets port 0 and the system picks a free port, which
    // getsockname reads back. Any failure leaves port_ at 0 and starts no thread. Listening begins
    // before the thread does, so a client that connects early waits in the queue until accept.
    explicit OnePageServer(std::string body) : body_(std::move(body)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 1) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            char buf[2048];
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n > 0) request_.assign(buf, size_t(n));
            // The reply gives no length; closing the connection marks the end of the body.
            // MSG_NOSIGNAL turns a client that has already gone into a failed send instead of a
            // signal that would end the test process.
            const std::string reply = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body_;
            ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(c);
        });
    }
    ~OnePageServer() {
        // The join waits until the thread has served its client, and only then is the listening
        // socket closed. Once the server has started, a request must therefore reach it before it
        // is destroyed.
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    // What the client sent; valid once the exchange is over.
    std::string Request() {
        // Joining first means that the thread has finished writing request_ before it is read.
        // After that the thread is no longer joinable, so a second call and the destructor skip
        // the wait.
        if (thread_.joinable()) thread_.join();
        return request_;
    }

  private:
    std::string body_;
    std::string request_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST(AppSettingsTest, PublicAddressIsPickedOutOfTheConfiguredPage) {
    ASSERT_TRUE(Folder().ok);
    // The test overwrites the shared Config.ini, so its content is kept here and written back at
    // the end for the tests that follow.
    const std::string saved = ReadFile(Folder().dir + "Config.ini");
    std::vector<std::string> boxes;
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& call) {
        boxes.push_back(call.text);
        return ui::IDOK;
    });
    struct Case {
        const char* body;
        // The second page contains a full stop but no address, so a dot alone must not be taken
        // for one.
        const char* expected;
    } cases[] = {
        {"<html>当前 IP：198.51.100.23 来自：某地</html>", "198.51.100.23"},
        {"<html>没有地址.</html>", ""},
    };
    for (const Case& c : cases) {
        boxes.clear();
        OnePageServer server(c.body);
        ASSERT_NE(server.port(), 0);
        WriteFile(Folder().dir + "Config.ini", "[INFO]\r\nWEB_IP=http://127.0.0.1:" +
                                                   std::to_string(server.port()) + "/ip\r\n");
        CAppSettings s;
        s.SetAppDir(base::ProgramFolder());
        s.InitPaths();
        EXPECT_EQ(s.GetPublicIp(), c.expected);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check. The Host line carries no port, although the configured page has one.
        EXPECT_EQ(server.Request().rfind("GET /ip HTTP/1.1\r\nHost:127.0.0.1", 0), 0u);
        if (*c.expected) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            // The box quotes the raw reply, status line included, so that the user can see what
            // the page sent instead of an address.
            EXPECT_EQ(boxes[0].rfind("获取不到IP地址,爬取的数据为HTTP/1.1 200 OK", 0), 0u);
            EXPECT_NE(boxes[0].find("没有地址."), std::string::npos);
        }
    }
    // No page configured: nothing fetched, said so.
    WriteFile(Folder().dir + "Config.ini", "[INFO]\r\n");
    // The last case left its own box in the list, which would spoil the count below.
    boxes.clear();
    CAppSettings s;
    s.SetAppDir(base::ProgramFolder());
    s.InitPaths();
    EXPECT_EQ(s.PublicIp(), "");
    EXPECT_EQ(boxes.size(), 1u);
    // The hook refers to the local boxes, so it must be removed before the function returns.
    ui::test::SetMessageBoxHook(nullptr);
    WriteFile(Folder().dir + "Config.ini", saved);
}

// The check is given a plain function, which cannot capture anything, so the number of calls and
// the answer to give are kept in globals.
int g_asked = 0;
bool g_goOn = false;
bool AskGoOn() {
    ++g_asked;
    return g_goOn;
}

TEST(AppSettingsTest, WriteCheckAsksOnlyWhenTheFolderCannotBeWritten) {
    ASSERT_TRUE(Folder().ok);
    CAppSettings s;
    s.SetAppDir(base::ProgramFolder());
    // Writable, and a check file left from an earlier run: no question, the file is gone.
    g_asked = 0;
    // The first call normally finds no check file and the second finds one already there. Both
    // must succeed without asking, and the file must not stay behind.
    EXPECT_TRUE(s.CheckProgramDirWritable(Path("testCreate.ini"), &AskGoOn));
    WriteFile(Folder().dir + "testCreate.ini", "");
    EXPECT_TRUE(s.CheckProgramDirWritable(Path("testCreate.ini"), &AskGoOn));
    EXPECT_FALSE(base::File::Exists(Path("testCreate.ini")));
    EXPECT_EQ(g_asked, 0);
    EXPECT_TRUE(s.Administrator());
    // A folder that cannot be written: read-only where the rights are enforced; for the
    // superuser a "folder" that is a plain file fails the same way.
    const std::string ro = Folder().dir + "readonly/";
    ASSERT_EQ(shell_test::Run("mkdir -p '" + ro + "'"), 0);
    ASSERT_EQ(::chmod(ro.c_str(), 0555), 0);
    std::string check = Path("readonly\\testCreate.ini");
    // The superuser passes this test in spite of mode 0555. The path then leads through a plain
    // file, where nothing can be created whatever the rights.
    if (::access(ro.c_str(), W_OK) == 0) {
        WriteFile(Folder().dir + "notafolder", "");
        check = Path("notafolder\\testCreate.ini");
    }
    g_goOn = false;
    // The answer decides the return value. Refusing gives false and leaves Administrator() as the
    // successful checks set it; going on gives true but turns Administrator() off. The counter is
    // not reset in between, so it reads 1 and then 2.
    EXPECT_FALSE(s.CheckProgramDirWritable(check, &AskGoOn));
    EXPECT_EQ(g_asked, 1);
    EXPECT_TRUE(s.Administrator());
    g_goOn = true;
    EXPECT_TRUE(s.CheckProgramDirWritable(check, &AskGoOn));
    EXPECT_EQ(g_asked, 2);
    EXPECT_FALSE(s.Administrator());
    ::chmod(ro.c_str(), 0755);
}

}  // namespace
