/*
 * Drives a non-blocking TCP socket from the event loop of the thread that created or attached it,
 * turning readiness into OnConnect, OnReceive, OnSend and OnClose. A state and two armed flags
 * decide what the loop watches: a notification disarms its flag, and a later Receive or an
 * unfinished Send arms it again. Changes to the state or a flag reach the loop only through
 * UpdateWatch. Create or Attach has to come before Send, Receive or Connect, and Connect needs a
 * freshly created socket.
 */
#include "net/async_socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "base/event_loop.h"
#include "net/address.h"
#include "net/socket_error.h"
#include "socket_util.h"

namespace net {

using base::EventLoop;

namespace {

// Outcomes that a non-blocking connect may also report at once; the framework's socket brings
// them with the connect notification, so they are delivered that way here too.
bool IsConnectOutcome(int err) {
    // Errors outside this list make Connect fail at once instead of through OnConnect.
    switch (err) {
        case ECONNREFUSED:
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ETIMEDOUT:
        case ECONNRESET:
        case ENETDOWN:
        case EACCES:
        case EPERM:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Callbacks handed to the loop hold a weak pointer to this token; it expires with the object, so a
// late callback does nothing.
AsyncSocket::AsyncSocket() : alive_(std::make_shared<char>(0)) {}

AsyncSocket::~AsyncSocket() {
    Close();
    alive_.reset();
}

void AsyncSocket::OnConnect(int) {}
void AsyncSocket::OnReceive(int) {}
void AsyncSocket::OnSend(int) {}
void AsyncSocket::OnClose(int) {}

int AsyncSocket::GetLastError() { return LastSocketError(); }

bool AsyncSocket::Create(unsigned events) {
    Close();
    int fd = detail::NewTcpSocket();
    if (fd < 0) return false;
    fd_ = fd;
    loop_ = EventLoop::Current();
    state_ = State::kCreated;
    selected_ = events;
    // A new number for each descriptor lets a posted connect result notice that the socket was
    // closed or created again in the meantime.
    ++serial_;
    Watch();
    SetLastSocketError(kSocketOk);
    return true;
}

bool AsyncSocket::Attach(int fd) {
    Close();
    fd_ = fd;
    loop_ = EventLoop::Current();
    state_ = State::kConnected;
    selected_ = kFdAll;
    readArmed_ = true;
    writeArmed_ = true;  // an accepted connection can take data: OnSend comes first
    ++serial_;
    Watch();
    return true;
}

// Registers with no events and then lets UpdateWatch choose them, so the descriptor, loop, state
// and armed flags must be set before this call.
void AsyncSocket::Watch() {
    std::weak_ptr<char> alive = alive_;
    watch_ = loop_->WatchFd(fd_, 0, [this, alive](unsigned condition) {
        if (!alive.expired()) OnReady(condition);
    });
    UpdateWatch();
}

// Works out the whole event set afresh from the state, the armed flags and the selection. Outside
// kConnecting and kConnected the set is empty: the watch stays registered but asks for nothing.
void AsyncSocket::UpdateWatch() {
    if (!watch_) return;
    unsigned events = 0;
    if (state_ == State::kConnecting) {
        events = EventLoop::kWritable;  // completion, either way
    } else if (state_ == State::kConnected) {
        // A closing peer shows up as readability, so selecting kFdClose alone also keeps the read
        // side watched.
        if (readArmed_ && (selected_ & (kFdRead | kFdClose))) events |= EventLoop::kReadable;
        if (writeArmed_ && (selected_ & kFdWrite)) events |= EventLoop::kWritable;
    }
    loop_->SetWatchEvents(watch_, events);
}

bool AsyncSocket::Connect(std::string_view host, uint16_t port) {
    if (fd_ < 0) {
        SetLastSocketError(kWsaENotSock);
        return false;
    }
    if (state_ != State::kCreated) {
        bool pending = state_ == State::kConnecting || state_ == State::kConnectPosted;
        SetLastSocketError(pending ? kWsaEAlready : kWsaEIsConn);
        return false;
    }
    uint32_t address = 0;
    // The lookup runs on this thread and holds up its loop until it ends. A failure leaves the
    // state at kCreated, so Connect may be tried again.
    int rc = ResolveIpv4(host, &address);
    if (rc != kSocketOk) {
        SetLastSocketError(rc);
        return false;
    }
    sockaddr_in sin = detail::MakeAddress(address, port);
    int result = ::connect(fd_, reinterpret_cast<sockaddr*>(&sin), sizeof(sin));
    int err = result == 0 ? 0 : errno;
    if (result == 0 || err == EINPROGRESS || err == EINTR) {
        // Done or under way: the writable watch brings the outcome (SO_ERROR) in either case.
        state_ = State::kConnecting;
        UpdateWatch();
    } else if (IsConnectOutcome(err)) {
        // The result goes through the loop instead of a direct OnConnect call. State and serial
        // are checked again when the task runs, because Close or a new Create may come first.
        state_ = State::kConnectPosted;
        int error = SocketErrorFromErrno(err);
        std::weak_ptr<char> alive = alive_;
        uint64_t serial = serial_;
        loop_->Post([this, alive, serial, error] {
            if (!alive.expired() && serial == serial_ && state_ == State::kConnectPosted)
                ConnectDone(error);
        });
    } else {
        detail::FailErrno(err);
        return false;
    }
    // Even a connect that succeeded at once ends here: the caller sees false with this error and
    // learns the outcome from OnConnect.
    SetLastSocketError(kWsaEWouldBlock);
    return false;
}

// The handler is called last because it may close or delete the socket; no member is touched after
// it.
void AsyncSocket::ConnectDone(int error) {
    if (error == kSocketOk) {
        state_ = State::kConnected;
        readArmed_ = true;
        writeArmed_ = true;  // OnSend(0) follows the connect
    } else {
        state_ = State::kFailed;
    }
    UpdateWatch();
    if (selected_ & kFdConnect) OnConnect(error);
}

// Both directions are disarmed before the handler runs, so a closure is reported once. The
// descriptor stays open until Close, and Send and Receive still accept this state.
void AsyncSocket::PeerClosed(int error) {
    state_ = State::kPeerClosed;
    readArmed_ = false;
    writeArmed_ = false;
    UpdateWatch();
    if (selected_ & kFdClose) OnClose(error);
}

void AsyncSocket::OnReady(unsigned condition) {
    if (fd_ < 0) return;
    if (state_ == State::kConnecting) {
        int soError = 0;
        socklen_t len = sizeof(soError);
        // Writability says only that the connect has ended; SO_ERROR tells how, with 0 for
        // success.
        if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
        ConnectDone(SocketErrorFromErrno(soError));
        return;
    }
    if (state_ != State::kConnected) return;
    if (condition == EventLoop::kReadable) {
        char probe;
        // Peeking leaves the byte queued for Receive, yet tells data (1), an orderly close (0) and
        // an error (-1) apart. EAGAIN and EINTR leave the read side armed for another try.
        ssize_t n = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) {
            // Like the framework's read event: once, until the handler receives.
            readArmed_ = false;
            UpdateWatch();
            if (selected_ & kFdRead) OnReceive(0);
        } else if (n == 0) {
            PeerClosed(kSocketOk);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            PeerClosed(SocketErrorFromErrno(errno));
        }
    } else if (condition == EventLoop::kWritable) {
        // A connected socket is writable most of the time, so the flag drops before the handler
        // runs; Send sets it again when the system takes less than it was offered.
        writeArmed_ = false;
        UpdateWatch();
        OnSend(0);
    }
}

int AsyncSocket::Send(const void* data, int length, int flags) {
    if (fd_ < 0) {
        SetLastSocketError(kWsaENotSock);
        return -1;
    }
    if (state_ != State::kConnected && state_ != State::kPeerClosed) {
        SetLastSocketError(kWsaENotConn);
        return -1;
    }
    if (length < 0 || (length > 0 && !data)) {
        SetLastSocketError(kWsaEFault);
        return -1;
    }
    ssize_t n;
    do {
        n = ::send(fd_, data, static_cast<size_t>(length),
                   MSG_NOSIGNAL | MSG_DONTWAIT | (flags & kMsgOob));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        int err = errno;
        if (err == EAGAIN || err == EWOULDBLOCK) {
            writeArmed_ = true;
            UpdateWatch();
        }
        detail::FailErrno(err);
        return -1;
    }
    // If 4000 of 10000 bytes are taken, the caller gets 4000 and, with kFdWrite selected, an
    // OnSend(0) once there is room for the other 6000.
    if (n < length) {
        writeArmed_ = true;
        UpdateWatch();
    }
    SetLastSocketError(kSocketOk);
    return static_cast<int>(n);
}

int AsyncSocket::Receive(void* buffer, int size, int flags) {
    if (fd_ < 0) {
        SetLastSocketError(kWsaENotSock);
        return -1;
    }
    if (state_ != State::kConnected && state_ != State::kPeerClosed) {
        SetLastSocketError(kWsaENotConn);
        return -1;
    }
    if (size < 0 || (size > 0 && !buffer)) {
        SetLastSocketError(kWsaEFault);
        return -1;
    }
    ssize_t n;
    do {
        n = ::recv(fd_, buffer, static_cast<size_t>(size),
                   MSG_DONTWAIT | (flags & (kMsgOob | kMsgPeek)));
    } while (n < 0 && errno == EINTR);
    // Saved now because UpdateWatch may overwrite errno before the error is reported.
    int err = n < 0 ? errno : 0;
    // Arms again whatever the result, so data that did not fit the buffer brings another
    // OnReceive.
    if (state_ == State::kConnected && !readArmed_) {
        readArmed_ = true;  // the next read event may come
        UpdateWatch();
    }
    if (n < 0) {
        detail::FailErrno(err);
        return -1;
    }
    SetLastSocketError(kSocketOk);
    return static_cast<int>(n);
}

bool AsyncSocket::AsyncSelect(unsigned events) {
    if (fd_ < 0) {
        SetLastSocketError(kWsaENotSock);
        return false;
    }
    selected_ = events;
    if (state_ == State::kConnected) {
        // Selecting kFdWrite again on a connected socket is a way to ask for a fresh OnSend(0).
        if (events & kFdWrite) writeArmed_ = true;
        if (events & kFdRead) readArmed_ = true;
    }
    UpdateWatch();
    SetLastSocketError(kSocketOk);
    return true;
}

bool AsyncSocket::ShutDown(int how) {
    if (fd_ < 0) {
        SetLastSocketError(kWsaENotSock);
        return false;
    }
    int mode = how == kReceives ? SHUT_RD : how == kBoth ? SHUT_RDWR : SHUT_WR;
    if (::shutdown(fd_, mode) != 0) {
        detail::FailErrno(errno);
        return false;
    }
    SetLastSocketError(kSocketOk);
    return true;
}

void AsyncSocket::Close() {
    if (watch_) {
        loop_->Unwatch(watch_);  // before the descriptor goes
        watch_ = 0;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    state_ = State::kNone;
    readArmed_ = false;
    writeArmed_ = false;
    // Makes a connect result still waiting in the loop's queue out of date.
    ++serial_;
}

}  // namespace net
