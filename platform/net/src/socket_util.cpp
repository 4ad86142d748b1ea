/*
 * Creates non-blocking sockets, records their errors and waits on them with poll. WaitFor takes
 * the time left from a Deadline anew in each round, so interrupted or early wake-ups do not
 * lengthen the wait.
 */
#include "socket_util.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "net/socket_error.h"

namespace net::detail {

int NewTcpSocket() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) FailErrno(errno);
    return fd;
}

sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(port);
    // Already in network order, unlike the port, so it is not swapped.
    sin.sin_addr.s_addr = address;
    return sin;
}

int FailErrno(int err) {
    int e = SocketErrorFromErrno(err);
    SetLastSocketError(e);
    return e;
}

Deadline Deadline::InSeconds(int seconds) {
    Deadline d;
    if (seconds > 0) {
        d.limited_ = true;
        d.at_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    }
    return d;
}

int Deadline::RemainingMs() const {
    if (!limited_) return -1;
    // Rounding up turns 0.3 ms into 1, which keeps WaitFor from spinning on zero time-outs just
    // before the end.
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(at_ - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT_MAX));
}

int WaitFor(int fd, short events, const Deadline& deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int timeout = deadline.RemainingMs();
        int rc = poll(&p, 1, timeout);
        if (rc > 0) return 1;  // errors and hang-ups count as ready: the next call reports them
        if (rc == 0) {
            if (timeout == 0 || deadline.RemainingMs() == 0) return 0;
            continue;  // woke a little early
        }
        // A signal is no failure: poll again with the time that is left.
        if (errno != EINTR) return -1;
    }
}

}  // namespace net::detail
