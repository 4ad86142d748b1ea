/*
 * Listens on the loopback address and hands accepted connections to an AsyncSocket or a
 * BlockingSocket, which then owns the descriptor. Both Accept forms go through AcceptFd; one
 * returns at once, the other polls until its deadline. NotifyOnLoop takes effect only after Listen
 * and lasts until it is called again or the listener closes. `loop_` is used only while `watch_`
 * is nonzero.
 */
#include "net/listen_socket.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "base/event_loop.h"
#include "net/async_socket.h"
#include "net/blocking_socket.h"
#include "net/socket_error.h"
#include "socket_util.h"

namespace net {

ListenSocket::~ListenSocket() { Close(); }

bool ListenSocket::Listen(uint16_t port, int backlog) {
    Close();
    int fd = detail::NewTcpSocket();
    if (fd < 0) return false;
    int on = 1;
    // Allows binding the port again while earlier connections on it are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in sin = detail::MakeAddress(htonl(INADDR_LOOPBACK), port);
    socklen_t len = sizeof(sin);
    // getsockname writes the bound address back into `sin`, so port 0 turns into the port the
    // system chose.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof(sin)) != 0 ||
        ::listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len) != 0) {
        int err = errno;
        ::close(fd);
        detail::FailErrno(err);
        return false;
    }
    fd_ = fd;
    port_ = ntohs(sin.sin_port);
    SetLastSocketError(kSocketOk);
    return true;
}

void ListenSocket::NotifyOnLoop(std::function<void()> onAcceptable) {
    if (watch_) {
        loop_->Unwatch(watch_);
        watch_ = 0;
    }
    handler_.reset();
    if (!onAcceptable || fd_ < 0) return;
    loop_ = base::EventLoop::Current();
    handler_ = std::make_shared<std::function<void()>>(std::move(onAcceptable));
    // The loop's callback holds only a weak pointer, so once handler_ is reset by Close or a new
    // NotifyOnLoop, a late call finds nothing to run.
    std::weak_ptr<std::function<void()>> handler = handler_;
    watch_ = loop_->WatchFd(fd_, base::EventLoop::kReadable, [handler](unsigned) {
        // The handler may close or delete this listener: keep the function alive for the call.
        if (auto h = handler.lock()) (*h)();
    });
}

int ListenSocket::AcceptFd() {
    for (;;) {
        int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) return fd;
        if (errno == EINTR) continue;
        // A connection that was reset while queued is simply gone.
        if (errno == ECONNABORTED) errno = EAGAIN;
        return -1;
    }
}

bool ListenSocket::Accept(AsyncSocket* into) {
    if (fd_ < 0 || !into) {
        SetLastSocketError(fd_ < 0 ? kWsaENotSock : kWsaEFault);
        return false;
    }
    int fd = AcceptFd();
    if (fd < 0) {
        detail::FailErrno(errno);
        return false;
    }
    into->Attach(fd);
    SetLastSocketError(kSocketOk);
    return true;
}

bool ListenSocket::Accept(BlockingSocket* into, int timeoutSeconds) {
    if (fd_ < 0 || !into) {
        SetLastSocketError(fd_ < 0 ? kWsaENotSock : kWsaEFault);
        return false;
    }
    detail::Deadline deadline = detail::Deadline::InSeconds(timeoutSeconds);
    for (;;) {
        // Accepting comes before waiting, so a queued connection is taken without a poll. If it
        // vanishes after the poll, AcceptFd reports EAGAIN and the loop waits on the time left.
        int fd = AcceptFd();
        if (fd >= 0) {
            into->Attach(fd);
            SetLastSocketError(kSocketOk);
            return true;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            detail::FailErrno(errno);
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
}

void ListenSocket::Close() {
    // The watch goes before the descriptor is closed, as the system may soon give the same number
    // to another socket.
    if (watch_) {
        loop_->Unwatch(watch_);
        watch_ = 0;
    }
    handler_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    port_ = 0;
}

}  // namespace net
