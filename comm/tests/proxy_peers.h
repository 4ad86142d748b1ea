// Real proxies from the system (dante, microsocks, tinyproxy) started on loopback ports with
// configuration files of their own, for the transport tests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/process.h"
#include "testing/proxy_peers.h"

namespace wire_test {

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

// A proxy of our own for what no installed proxy does: each accepted connection goes to the
// handler, which reads the request, answers it and returns whether to relay the connection to
// the relay port. Connections are served one after the other on one thread.
class ScriptedProxy {
  public:
    using Handler = std::function<bool(int fd, int index)>;

    ScriptedProxy(uint16_t relayPort, Handler handler)
        : relayPort_(relayPort), handler_(std::move(handler)) {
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
    ~ScriptedProxy() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    uint16_t port() const { return port_; }

    // Reads up to and including the first `terminator` (or `count` bytes when no terminator).
    static std::string ReadUntil(int fd, const std::string& terminator, size_t count = 0) {
        std::string got;
        char c;
        while (::recv(fd, &c, 1, 0) == 1) {
            got += c;
            if (!terminator.empty() && got.size() >= terminator.size() &&
                got.compare(got.size() - terminator.size(), terminator.size(), terminator) == 0)
                break;
            if (terminator.empty() && got.size() == count) break;
        }
        return got;
    }

  private:
    void Loop() {
        for (int index = 0; !stop_; ++index) {
            pollfd p = {listener_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                --index;
                continue;
            }
            int c = ::accept(listener_, nullptr, nullptr);
            if (c < 0) continue;
            if (handler_(c, index)) Relay(c);
            ::close(c);
        }
    }
    void Relay(int c) {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(relayPort_);
        if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
            pollfd fds[2] = {{c, POLLIN, 0}, {s, POLLIN, 0}};
            char buf[65536];
            while (!stop_) {
                int rc = ::poll(fds, 2, 100);
                if (rc < 0) break;
                if (rc == 0) continue;
                int from = (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ? 0 : 1;
                ssize_t n = ::recv(fds[from].fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                ::send(fds[1 - from].fd, buf, static_cast<size_t>(n), MSG_NOSIGNAL);
            }
        }
        ::close(s);
    }

    uint16_t relayPort_;
    Handler handler_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace wire_test
