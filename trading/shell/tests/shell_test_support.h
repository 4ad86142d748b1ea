// Shared pieces of the trading shell's tests: a program folder of their own with the transport
// keys (made once with the openssl command), its Config.ini and login types, and a test trading
// server with a demonstration account.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "base/path.h"
#include "trade_server/trade_server.h"
#include "trading/login_transactions.h"
#include "trading/shell/app_settings.h"

namespace shell_test {

inline int Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline constexpr const char* kUser = "C001";
inline constexpr const char* kPassword = "demo123";

// The program folder (native, ending in '/'), with server.crt, client.pfx and the server's keys.
struct ProgramFolder {
    std::string dir;
    std::string serverKey;
    std::string clientCert;
    bool ok = false;
};

inline const ProgramFolder& Folder() {
    static ProgramFolder f = [] {
        ProgramFolder p;
        p.dir = ::testing::TempDir() + "korvane-" + std::to_string(::getpid()) + "/";
        Run("mkdir -p '" + p.dir + "'");
        p.serverKey = p.dir + "server.key";
        p.clientCert = p.dir + "client.crt";
        auto pair = [&](const std::string& key, const std::string& cert, const char* cn) {
            return Run("openssl req -x509 -newkey rsa:1024 -nodes -days 2 -subj /CN=" +
                       std::string(cn) + " -keyout '" + key + "' -out '" + cert + "'") == 0;
        };
        p.ok = pair(p.serverKey, p.dir + "server.crt", "server") &&
               pair(p.dir + "client.key", p.clientCert, "client") &&
               Run("openssl pkcs12 -export -inkey '" + p.dir + "client.key' -in '" + p.clientCert +
                   "' -out '" + p.dir + "client.pfx' -passout pass:907158") == 0;
        base::SetProgramFolder(p.dir.substr(0, p.dir.size() - 1));
        static std::string dir = p.dir;
        std::atexit([] { Run("rm -rf '" + dir + "'"); });
        return p;
    }();
    return f;
}

// Where the window tests write their pictures: SHELL_TEST_PICTURES (to look at them), else the
// test folder.
inline std::string PictureDir() {
    const char* dir = std::getenv("SHELL_TEST_PICTURES");
    return dir && *dir ? std::string(dir) + "/" : Folder().dir;
}

// Config.ini with the shipped transport settings and the login servers given.
inline void WriteConfig(const std::string& loginIp, const std::string& extraInfo = {}) {
    const ProgramFolder& f = Folder();
    WriteFile(
        f.dir + "Config.ini",
        "[Info]\r\nPrint=0\r\nLOGIN.ip=" + loginIp + "\r\n" + extraInfo +
            "[IFB1C]\r\nprivate_key=client.pfx\r\npublic_key=server.crt\r\nprivate_pwd=907158\r\n"
            "[IFB2C]\r\nSessionID=90817263\r\n3DesKey=815093361758024691357086\r\n3DesIV="
            "90817263\r\n"
            "[IFB3C]\r\nSessionID=90817263\r\n3DesKey=815093361758024691357086\r\n3DesIV="
            "90817263\r\n"
            "[IFB4C]\r\nSessionID=3377715260\r\n3DesKey=815093361758024691357086\r\n3DesIV="
            "90817263\r\n"
            "ReplyKey=815093361758024691357086\r\n"
            "[ReplyDecoder]\r\nKeyA=815093361758024691357086\r\nKeyB=815093361758024691357086\r\n"
            "IV=90817263\r\n[IFYC]\r\nreconnect_ms=200\r\ntunnel_timeout_ms=3000\r\n");
    // One login mode: the customer code ("客户号∧", "1∧" in GBK).
    WriteFile(f.dir + "LoginType.ini",
              "[Info]\r\nAllNames=\xBF\xCD\xBB\xA7\xBA\xC5\xA1\xC4\r\nAllTypes=1\xA1\xC4\r\n");
}

// A test trading server that accepts the demonstration account and answers the transactions
// of a login.
inline std::unique_ptr<trade_server::TradeServer> StartServer() {
    trade_server::Keys keys;
    keys.serverKeyPem = Folder().serverKey;
    keys.clientCertPem = Folder().clientCert;
    auto server = std::make_unique<trade_server::TradeServer>(keys);
    server->SetAccount(kUser, trading::Md5Text(kPassword, false));
    server->AnswerDemoTransactions();
    std::string error;
    if (!server->Start(&error)) return nullptr;
    return server;
}

// What the program's test script asks of the server beyond the login: the query and statement
// answers with the shipped column sets, and an exchange that deals its order and keeps the
// account. Without them the script waits for answers that never come.
// `distFolder` holds the shipped files (QueryConfig/).
inline void AnswerScriptQueries(trade_server::TradeServer& server, const std::string& distFolder) {
    server.AnswerReportTransactions();
    Run("mkdir -p '" + Folder().dir + "QueryConfig' && cp '" + distFolder + "'/QueryConfig/*.ini '" +
        Folder().dir + "QueryConfig/'");
}
inline void PrepareScriptServer(trade_server::TradeServer& server, const std::string& distFolder) {
    AnswerScriptQueries(server, distFolder);
    trade_server::DemoAccount account;
    account.instruments = {{"Au(T+D)", "黄金延期", "02", "AU", 0.01, 1000},
                           {"Au99.99", "黄金99.99", "00", "AU9999", 0.01, 1000}};
    server.KeepDemoAccount(account, 1);
}

// The quotations of the script's instruments, pushed every 100 ms while this lives: the script's
// orders take their prices from them.
class ScriptQuotations {
  public:
    explicit ScriptQuotations(trade_server::TradeServer& server)
        : thread_([this, &server] {
              while (running_) {
                  server.PushQuotation("onRecvDeferQuotation", "Au(T+D)",
                                       {{5, 300000}, {8, 299900}, {9, 5000}, {18, 300000},
                                        {19, 7000}, {30, 400000}, {31, 200000}, {37, 103000}});
                  server.PushQuotation("onRecvSpotQuotation", "Au99.99",
                                       {{5, 295000}, {8, 294900}, {9, 3000}, {18, 295000},
                                        {19, 4000}, {37, 103000}});
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              }
          }) {}
    ~ScriptQuotations() {
        running_ = false;
        thread_.join();
    }
    ScriptQuotations(const ScriptQuotations&) = delete;
    ScriptQuotations& operator=(const ScriptQuotations&) = delete;

  private:
    std::atomic<bool> running_{true};
    std::thread thread_;
};

// The seconds a scripted run of the program may take before it is stopped as hung.
inline constexpr int kScriptTimeLimit = 90;

inline std::string LoginIp(const trade_server::TradeServer& server) {
    return "127.0.0.1:" + std::to_string(server.port(trade_server::Port::kAuth));
}

// The process's settings pointed at the test folder.
inline void PrepareSettings() {
    trading::shell::CAppSettings& s = trading::shell::AppSettings();
    s.SetAppDir(base::ProgramFolder());
    s.InitPaths();
    s.LoadConfigFlags();
}

}  // namespace shell_test
