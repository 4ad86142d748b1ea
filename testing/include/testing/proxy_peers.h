// Real proxies from the system (dante, microsocks, tinyproxy) started on loopback ports with
// configuration files of their own, for the transport tests of every module.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/process.h"

namespace test_peers {

// Runs real proxy programs for the length of a test. Each Start helper takes a free loopback port,
// builds the arguments or a configuration file around it, and hands both to ProxyProcess::Start,
// which polls the port until a connection succeeds. The ProxyProcess object owns the child and
// ends it on destruction, so it must outlive the connections made through it.
inline uint16_t FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which makes bind choose a free one; getsockname then writes the chosen
    // number into sin.
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sin;
    ::bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len);
    ::close(fd);
    return ntohs(sin.sin_port);
}

// Makes a full TCP connection and closes it at once, so the proxy sees one short client without
// data for the successful probe.
inline bool PortAccepts(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(port);
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) == 0;
    ::close(fd);
    return ok;
}

class ProxyProcess {
  public:
    ProxyProcess() = default;
    ~ProxyProcess() { Stop(); }
    // A copy would hold the same process id, and both destructors would try to end it.
    ProxyProcess(const ProxyProcess&) = delete;
    ProxyProcess& operator=(const ProxyProcess&) = delete;

    static bool Installed(const std::string& binary) { return ::access(binary.c_str(), X_OK) == 0; }

    // Starts the program and waits until it listens on the port.
    bool Start(const std::vector<std::string>& argv, uint16_t port, std::string* error) {
        // Overwrites pid_, so an object that already runs a proxy needs Stop before it is started
        // again.
        pid_ = base::StartProgramArgs(argv, true, error);
        if (pid_ <= 0) return false;
        port_ = port;
        // Up to 100 probes with 50 ms between them, so a silent proxy is given up after about five
        // seconds.
        for (int i = 0; i < 100; ++i) {
            if (PortAccepts(port)) return true;
            // A program that has exited, for instance over a bad configuration, ends the wait
            // early.
            if (!base::IsProcessRunning(pid_)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        *error = argv[0] + " did not start listening on port " + std::to_string(port);
        Stop();
        return false;
    }
    // Resetting pid_ makes repeated calls harmless, including the destructor's after a failed
    // Start; port_ keeps its last value.
    void Stop() {
        if (pid_ > 0) base::EndProcess(pid_, 3000);
        pid_ = -1;
    }
    uint16_t port() const { return port_; }

  private:
    base::ProcessId pid_ = -1;
    uint16_t port_ = 0;
};

inline std::string WriteProxyConfig(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + name;
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the proxy opens the file.
    std::ofstream(path) << text;
    return path;
}

inline const char* kDante = "/usr/sbin/danted";
inline const char* kMicrosocks = "/usr/bin/microsocks";
inline const char* kTinyproxy = "/usr/bin/tinyproxy";

// SOCKS4, SOCKS4A and SOCKS5 without authentication.
inline bool StartDante(ProxyProcess* p, std::string* error) {
    uint16_t port = FreePort();
    std::string conf = "logoutput: stderr\ninternal: 127.0.0.1 port = " + std::to_string(port) +
                       "\nexternal: 127.0.0.1\nsocksmethod: none\nclientmethod: none\n";
    // The user lines are added only under root, where the proxy can switch to another account.
    if (::geteuid() == 0) conf += "user.privileged: root\nuser.unprivileged: nobody\n";
    conf +=
        "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
        "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 protocol: tcp }\n";
    std::string path = WriteProxyConfig("dante-" + std::to_string(port) + ".conf", conf);
    // The port number in both file names keeps proxies running side by side from sharing a
    // configuration or pid file.
    return p->Start({kDante, "-f", path, "-p", path + ".pid"}, port, error);
}

// SOCKS5, with user and password when given.
inline bool StartMicrosocks(ProxyProcess* p, const std::string& user, const std::string& password,
                            std::string* error) {
    uint16_t port = FreePort();
    std::vector<std::string> argv = {kMicrosocks, "-i", "127.0.0.1", "-p", std::to_string(port)};
    // With an empty user the password is ignored and no authentication is asked for.
    if (!user.empty()) argv.insert(argv.end(), {"-u", user, "-P", password});
    return p->Start(argv, port, error);
}

// HTTP CONNECT and plain forwarding, with Basic authorisation.
inline bool StartTinyproxy(ProxyProcess* p, const std::string& user, const std::string& password,
                           std::string* error) {
    uint16_t port = FreePort();
    std::string conf = "Port " + std::to_string(port) +
                       "\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\nMaxClients 20\n"
                       "DisableViaHeader Yes\n";
    if (!user.empty()) conf += "BasicAuth " + user + " " + password + "\n";
    if (::geteuid() == 0) conf += "User nobody\nGroup nogroup\n";
    std::string path = WriteProxyConfig("tinyproxy-" + std::to_string(port) + ".conf", conf);
    // The -d option keeps tinyproxy in the foreground, so pid_ stays the process that serves the
    // port.
    return p->Start({kTinyproxy, "-d", "-c", path}, port, error);
}

}  // namespace test_peers
