// Shared pieces of the trading session tests: key material made with the openssl command, a
// program folder with a Config.ini, a settings double, a notifier double, real proxies on
// loopback, and a small command runner.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/path.h"
#include "base/process.h"
#include "trade_server/trade_server.h"
#include "trading/session_env.h"
#include "testing/proxy_peers.h"

namespace session_test {

// Runs a shell command; its exit status (0 success).
inline int Run(const std::string& command) {
    return std::system((command + " 2>/dev/null").c_str());
}

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

// The keys of one test run, made once with the openssl command in a folder of their own, which is
// also the program folder of the tests (the transports look for client.pfx and server.crt there).
struct KeyMaterial {
    std::string dir;         // native, ending in '/'
    std::string serverKey;   // PEM private key of server.crt
    std::string serverCert;  // server.crt
    std::string clientKey;   // PEM private key of client.pfx
    std::string clientCert;  // its certificate
    std::string clientPfx;   // client.pfx, password 907158
    std::string bigKey;      // a 2048-bit pair: key, certificate, PKCS#12
    std::string bigCert;
    std::string bigPfx;
    bool ok = false;
};

inline const KeyMaterial& Keys() {
    static KeyMaterial keys = [] {
        KeyMaterial k;
        k.dir = ::testing::TempDir() + "trading-keys-" + std::to_string(::getpid()) + "/";
        Run("mkdir -p '" + k.dir + "'");
        k.serverKey = k.dir + "server.key";
        k.serverCert = k.dir + "server.crt";
        k.clientKey = k.dir + "client.key";
        k.clientCert = k.dir + "client.crt";
        k.clientPfx = k.dir + "client.pfx";
        k.bigKey = k.dir + "big.key";
        k.bigCert = k.dir + "big.crt";
        k.bigPfx = k.dir + "big.pfx";
        auto pair = [&](const std::string& key, const std::string& cert, int bits, const char* cn) {
            return Run("openssl req -x509 -newkey rsa:" + std::to_string(bits) +
                       " -nodes -days 2 -subj /CN=" + cn + " -keyout '" + key + "' -out '" + cert +
                       "'") == 0;
        };
        auto pfx = [&](const std::string& key, const std::string& cert, const std::string& out) {
            return Run("openssl pkcs12 -export -inkey '" + key + "' -in '" + cert + "' -out '" +
                       out + "' -passout pass:907158") == 0;
        };
        k.ok = pair(k.serverKey, k.serverCert, 1024, "server") &&
               pair(k.clientKey, k.clientCert, 1024, "client") &&
               pfx(k.clientKey, k.clientCert, k.clientPfx) &&
               pair(k.bigKey, k.bigCert, 2048, "big") && pfx(k.bigKey, k.bigCert, k.bigPfx);
        base::SetProgramFolder(k.dir.substr(0, k.dir.size() - 1));
        static std::string dir = k.dir;
        std::atexit([] { Run("rm -rf '" + dir + "'"); });
        return k;
    }();
    return keys;
}

// The Windows-form path of a file in the program folder.
inline std::string ProgramPath(const std::string& name) { return base::ProgramFolder() + name; }

// A Config.ini in the program folder with the shipped transport settings; `extra` is appended.
inline std::string WriteConfigIni(const std::string& extra = {}) {
    const KeyMaterial& k = Keys();
    std::string text =
        "[Info]\nPrint=0\n"
        "[IFB1C]\nprivate_key=client.pfx\npublic_key=server.crt\nprivate_pwd=907158\n"
        "[IFB2C]\nSessionID=90817263\n3DesKey=815093361758024691357086\n3DesIV=90817263\n"
        "[IFB3C]\nSessionID=90817263\n3DesKey=815093361758024691357086\n3DesIV=90817263\n"
        "[IFB4C]\nSessionID=3377715260\n3DesKey=815093361758024691357086\n3DesIV=90817263\n"
        "ReplyKey=815093361758024691357086\n"
        "[ReplyDecoder]\nKeyA=815093361758024691357086\nKeyB=815093361758024691357086\n"
        "IV=90817263\n"
        "[IFYC]\nreconnect_ms=200\ntunnel_timeout_ms=3000\n"
        "[logger]\npath=log\\framework\\\nlevel=5\nkeep_days=0\n" +
        extra;
    WriteFileBytes(k.dir + "Config.ini", text);
    return ProgramPath("Config.ini");
}

inline trade_server::Keys ServerKeys() {
    trade_server::Keys keys;
    keys.serverKeyPem = Keys().serverKey;
    keys.clientCertPem = Keys().clientCert;
    return keys;
}

// The program settings as the connection layer reads them.
class TestEnv : public trading::SessionEnvironment {
  public:
    TestEnv() { trading::InstallSessionEnvironment(this); }
    ~TestEnv() override { trading::InstallSessionEnvironment(nullptr); }

    std::string ConfigIniPath() const override { return ProgramPath("Config.ini"); }
    std::string SessionId() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return sessionId;
    }
    std::string AccountId() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return accountId;
    }
    trading::ProxySettings Proxy() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return proxy;
    }
    void SetPushTargetThroughProxy(const std::string& host, int port) override {
        std::lock_guard<std::mutex> lock(mutex_);
        pushTarget = {host, port};
    }
    std::pair<std::string, int> PushTargetThroughProxy() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return pushTarget;
    }
    bool PrintPackets() const override { return print; }

    void Set(const std::string& session, const std::string& account) {
        std::lock_guard<std::mutex> lock(mutex_);
        sessionId = session;
        accountId = account;
    }
    void SetProxy(const trading::ProxySettings& p) {
        std::lock_guard<std::mutex> lock(mutex_);
        proxy = p;
    }

    mutable std::mutex mutex_;
    std::string sessionId;
    std::string accountId;
    trading::ProxySettings proxy;
    std::pair<std::string, int> pushTarget{"", 0};
    bool print = false;
};

class TestNotifier : public trading::SessionNotifier {
  public:
    TestNotifier() { trading::InstallSessionNotifier(this); }
    ~TestNotifier() override { trading::InstallSessionNotifier(nullptr); }
    void BindTranCodes() override { ++binds; }
    void ShowPushPortFailure() override { ++pushFailures; }
    void OnPushConnectionState(int state) override {
        std::lock_guard<std::mutex> lock(mutex);
        states.push_back(state);
    }
    std::vector<int> States() {
        std::lock_guard<std::mutex> lock(mutex);
        return states;
    }
    std::atomic<int> binds{0};
    std::atomic<int> pushFailures{0};
    std::mutex mutex;
    std::vector<int> states;
};

// Polls until the condition holds or the time runs out.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// Real proxies on loopback, shared with the communication library's tests.
using test_peers::FreePort;
using test_peers::kDante;
using test_peers::kMicrosocks;
using test_peers::kTinyproxy;
using test_peers::PortAccepts;
using test_peers::ProxyProcess;
using test_peers::StartDante;
using test_peers::StartMicrosocks;
using test_peers::StartTinyproxy;
using test_peers::WriteProxyConfig;

// A proxy of our own for refusals no installed proxy gives: it reads what the client sends up to
// `expect` bytes (or a blank line for HTTP) and answers with `answer`, then closes.
class RefusingProxy {
  public:
    RefusingProxy(std::string answer, bool http) : answer_(std::move(answer)), http_(http) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sin;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&sin), sizeof sin);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&sin), &len);
        port_ = ntohs(sin.sin_port);
        thread_ = std::thread([this] { Loop(); });
    }
    ~RefusingProxy() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    uint16_t port() const { return port_; }
    int accepted() const { return accepted_.load(); }
    std::string received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

  private:
    void Loop() {
        while (!stop_) {
            pollfd p = {listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int c = ::accept(listener_, nullptr, nullptr);
            if (c < 0) continue;
            ++accepted_;
            std::string got;
            char buf[512];
            for (int i = 0; i < 50; ++i) {
                pollfd q = {c, POLLIN, 0};
                if (::poll(&q, 1, 20) <= 0) {
                    if (!got.empty()) break;
                    continue;
                }
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                got.append(buf, static_cast<size_t>(n));
                if (http_ && got.find("\r\n\r\n") != std::string::npos) break;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_ += got;
            }
            ::send(c, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ::close(c);
        }
    }

    std::string answer_;
    bool http_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};

}  // namespace session_test
