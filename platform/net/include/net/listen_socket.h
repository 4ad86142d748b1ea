// A listening TCP socket on 127.0.0.1, for the local peers the tests run against.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace base {
class EventLoop;
}

namespace net {

class AsyncSocket;
class BlockingSocket;

class ListenSocket {
  public:
    ListenSocket() = default;
    ~ListenSocket();
    ListenSocket(const ListenSocket&) = delete;
    ListenSocket& operator=(const ListenSocket&) = delete;

    // Listens on 127.0.0.1:port; port 0 takes any free port (GetPort() tells which).
    bool Listen(uint16_t port = 0, int backlog = 64);
    uint16_t GetPort() const { return port_; }

    // Calls `onAcceptable` on the calling thread's loop while a connection waits; the handler is
    // expected to Accept it. An empty function stops the notification.
    void NotifyOnLoop(std::function<void()> onAcceptable);

    // Takes a waiting connection into `into` (closing what it held) without waiting: false with
    // 10035 when none waits. The accepted socket lives on the calling thread's loop with every
    // event selected; its first notification is OnSend(0).
    bool Accept(AsyncSocket* into);
    // Waits up to the time-out (seconds; 0 or less: no limit) for a connection.
    bool Accept(BlockingSocket* into, int timeoutSeconds);

    void Close();
    int Handle() const { return fd_; }

  private:
    int AcceptFd();

    int fd_ = -1;
    uint16_t port_ = 0;
    uint64_t watch_ = 0;
    base::EventLoop* loop_ = nullptr;  // the loop watching for connections
    std::shared_ptr<std::function<void()>> handler_;
};

}  // namespace net
