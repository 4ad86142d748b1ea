/*
 * Gives worker threads connect, send and receive calls that return once they are done, have failed
 * or have run out of time. Each timed operation turns its time-out into one deadline at the start,
 * makes the system call without blocking, and polls only when that call cannot finish yet. The
 * waits within one call share that deadline instead of each starting afresh. The object owns its
 * descriptor: moving hands it over, and connecting, attaching or destruction closes the one held
 * before.
 */
#include "net/blocking_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "net/address.h"
#include "net/socket_error.h"
#include "socket_util.h"

namespace net {

// The descriptor is non-blocking underneath; every wait is a poll() bounded by the deadline.

BlockingSocket::~BlockingSocket() { Close(); }

// Leaves `other` with -1, so its destructor does not close the descriptor that now belongs here.
BlockingSocket::BlockingSocket(BlockingSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

BlockingSocket& BlockingSocket::operator=(BlockingSocket&& other) noexcept {
    // Self-assignment is skipped because Close would drop the very descriptor about to be taken.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

// Takes ownership of `fd`, which Close or the destructor later closes.
void BlockingSocket::Attach(int fd) {
    Close();
    fd_ = fd;
}

void BlockingSocket::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool BlockingSocket::Connect(std::string_view host, uint16_t port, int timeoutSeconds) {
    Close();
    // The clock starts before the lookup, so time spent resolving shortens what is left for the
    // connect.
    detail::Deadline deadline = detail::Deadline::InSeconds(timeoutSeconds);
    uint32_t address = 0;
    if (ResolveIpv4(host, &address) != kSocketOk) return false;
    int fd = detail::NewTcpSocket();
    if (fd < 0) return false;
    sockaddr_in sin = detail::MakeAddress(address, port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sin), sizeof(sin)) != 0) {
        int err = errno;
        // Either error means the connect carries on in the background, so the code waits for its
        // end instead of calling connect again.
        if (err != EINPROGRESS && err != EINTR) {
            ::close(fd);
            detail::FailErrno(err);
            return false;
        }
        int rc = detail::WaitFor(fd, POLLOUT, deadline);
        if (rc <= 0) {
            // Kept before close(), which may overwrite errno.
            err = errno;
            ::close(fd);
            if (rc == 0)
                SetLastSocketError(kWsaETimedOut);
            else
                detail::FailErrno(err);
            return false;
        }
        // Writable means the connect has ended, not that it succeeded; SO_ERROR holds the outcome.
        int soError = 0;
        socklen_t len = sizeof(soError);
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
        if (soError != 0) {
            ::close(fd);
            detail::FailErrno(soError);
            return false;
        }
    }
    // Stored only now, so a Connect that fails leaves the object closed.
    fd_ = fd;
    SetLastSocketError(kSocketOk);
    return true;
}

bool BlockingSocket::SendAll(const void* data, size_t length, int timeoutSeconds) {
    if (fd_ < 0) {
        SetLastSocketError(kWsaENotSock);
        return false;
    }
    if (length > 0 && !data) {
        SetLastSocketError(kWsaEFault);
        return false;
    }
    detail::Deadline deadline = detail::Deadline::InSeconds(timeoutSeconds);
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    // If 6 of 10 bytes are taken, `done` becomes 6 and the next send offers 4 bytes from p + 6. A
    // length of 0 succeeds without sending.
    while (done < length) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; the default
        // SIGPIPE would end the process.
        ssize_t n = ::send(fd_, p + done, length - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        int err = errno;
        if (err == EINTR) continue;
        if (err != EAGAIN && err != EWOULDBLOCK) {
            detail::FailErrno(err);
            return false;
        }
        int rc = detail::WaitFor(fd_, POLLOUT, deadline);
        if (rc == 0) {
            SetLastSocketError(kWsaETimedOut);
            return false;
        }
        if (rc < 0) {
            detail::FailErrno(errno);
            return false;
        }
    }
    SetLastSocketError(kSocketOk);
    return true;
}

int BlockingSocket::Receive(void* buffer, size_t size, int timeoutSeconds) {
    if (fd_ < 0) {
        SetLastSocketError(kWsaENotSock);
        return -1;
    }
    if (size > 0 && !buffer) {
        SetLastSocketError(kWsaEFault);
        return -1;
    }
    // The count is returned as an int, so a larger buffer is filled with at most 2147483647 bytes
    // per call.
    if (size > INT32_MAX) size = INT32_MAX;
    detail::Deadline deadline = detail::Deadline::InSeconds(timeoutSeconds);
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, size, MSG_DONTWAIT);
        if (n >= 0) {
            SetLastSocketError(kSocketOk);
            return static_cast<int>(n);
        }
        int err = errno;
        if (err == EINTR) continue;
        if (err != EAGAIN && err != EWOULDBLOCK) {
            detail::FailErrno(err);
            return -1;
        }
        // Readiness is a hint, not a promise: the loop calls recv again, and if there is still
        // nothing it waits on the time that remains.
        int rc = detail::WaitFor(fd_, POLLIN, deadline);
        if (rc == 0) {
            SetLastSocketError(kWsaETimedOut);
            return -1;
        }
        if (rc < 0) {
            detail::FailErrno(errno);
            return -1;
        }
    }
}

// Gathers pieces at p + done until the block is whole. After a failure the bytes read so far have
// left the stream and their count is not returned, so the caller cannot resume in mid-block.
bool BlockingSocket::ReceiveAll(void* buffer, size_t size, int timeoutSeconds) {
    if (fd_ < 0) {
        SetLastSocketError(kWsaENotSock);
        return false;
    }
    if (size > 0 && !buffer) {
        SetLastSocketError(kWsaEFault);
        return false;
    }
    detail::Deadline deadline = detail::Deadline::InSeconds(timeoutSeconds);
    char* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::recv(fd_, p + done, size - done, MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n == 0) {
            SetLastSocketError(kWsaEConnReset);  // closed before the whole block came
            return false;
        }
        int err = errno;
        if (err == EINTR) continue;
        if (err != EAGAIN && err != EWOULDBLOCK) {
            detail::FailErrno(err);
            return false;
        }
        int rc = detail::WaitFor(fd_, POLLIN, deadline);
        if (rc == 0) {
            SetLastSocketError(kWsaETimedOut);
            return false;
        }
        if (rc < 0) {
            detail::FailErrno(errno);
            return false;
        }
    }
    SetLastSocketError(kSocketOk);
    return true;
}

bool BlockingSocket::ShutDown(int how) {
    if (fd_ < 0) {
        SetLastSocketError(kWsaENotSock);
        return false;
    }
    // Any value other than kReceives and kBoth shuts down sending. The descriptor stays open until
    // Close.
    int mode = how == kReceives ? SHUT_RD : how == kBoth ? SHUT_RDWR : SHUT_WR;
    if (::shutdown(fd_, mode) != 0) {
        detail::FailErrno(errno);
        return false;
    }
    SetLastSocketError(kSocketOk);
    return true;
}

}  // namespace net
