// A blocking TCP socket for worker threads: every wait has a time-out in seconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace net {

class ListenSocket;

// Time-outs are whole seconds; 0 or less waits without limit. A call that runs out of time fails
// with 10060. Failures leave the Winsock number in the thread's last error.
class BlockingSocket {
  public:
    enum { kReceives = 0, kSends = 1, kBoth = 2 };

    BlockingSocket() = default;
    ~BlockingSocket();
    BlockingSocket(const BlockingSocket&) = delete;
    BlockingSocket& operator=(const BlockingSocket&) = delete;
    BlockingSocket(BlockingSocket&& other) noexcept;
    BlockingSocket& operator=(BlockingSocket&& other) noexcept;

    // Resolves `host` and connects within the time-out; closes any earlier connection first.
    bool Connect(std::string_view host, uint16_t port, int timeoutSeconds);
    // Sends every byte within the time-out, or fails.
    bool SendAll(const void* data, size_t length, int timeoutSeconds);
    // Waits up to the time-out for data: the count received (at most `size`), 0 when the peer has
    // closed, -1 on an error or time-out.
    int Receive(void* buffer, size_t size, int timeoutSeconds);
    // Receives exactly `size` bytes within the time-out; a peer that closes first is 10054.
    bool ReceiveAll(void* buffer, size_t size, int timeoutSeconds);
    bool ShutDown(int how = kSends);
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    int Handle() const { return fd_; }

  private:
    friend class ListenSocket;
    void Attach(int fd);

    int fd_ = -1;
};

}  // namespace net
