// Descriptor-level helpers shared by the socket classes.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>

namespace net::detail {

// A non-blocking, close-on-exec TCP socket, or -1 with the last error set.
int NewTcpSocket();
sockaddr_in MakeAddress(uint32_t address, uint16_t port);
// Sets the thread's last error to the Winsock number of `err` and returns it.
int FailErrno(int err);

class Deadline {
  public:
    // 0 or less: no limit.
    static Deadline InSeconds(int seconds);
    // Milliseconds left for poll(): -1 without a limit, 0 when passed.
    int RemainingMs() const;

  private:
    bool limited_ = false;
    std::chrono::steady_clock::time_point at_{};
};

// Waits until `events` (POLLIN, POLLOUT) hold on fd: 1 ready, 0 the deadline passed, -1 error
// with errno set.
int WaitFor(int fd, short events, const Deadline& deadline);

}  // namespace net::detail
