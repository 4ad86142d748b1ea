// A non-blocking TCP socket driven by the event loop of the thread that creates it, with the
// notifications of the framework's asynchronous socket.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace base {
class EventLoop;
}

namespace net {

class ListenSocket;

// Notifications arrive on the loop of the thread that called Create() (or accepted the
// connection), in the order the socket's events happen, and only while the socket is open:
// - OnConnect(error): the outcome of Connect(); 0 on success, else the Winsock number
//   (10061 refused, 10060 timed out, 10051 network unreachable, ...). On success OnSend(0)
//   follows, as on the framework's socket.
// - OnReceive(0): data waits. It comes again only after Receive() was called (as the framework
//   re-enables its read event), and then as long as data remains.
// - OnSend(0): the socket can take data. It comes after a successful connect (and for an accepted
//   connection), after a Send() that would block or took only part of the bytes, and after
//   AsyncSelect() with kFdWrite.
// - OnClose(error): the peer ended the connection, 0 when it closed it in order (after all its
//   data has been received), else the error (10054 reset). The socket stays open until Close().
// A handler may Close() or delete its socket; nothing of the socket is touched after that.
// All calls belong to the socket's thread.
class AsyncSocket {
  public:
    // Event bits, with the framework's values.
    enum : unsigned {
        kFdRead = 0x01,
        kFdWrite = 0x02,
        kFdOob = 0x04,
        kFdAccept = 0x08,
        kFdConnect = 0x10,
        kFdClose = 0x20,
        kFdAll = 0x3F,
    };
    // ShutDown directions, with the framework's values.
    enum { kReceives = 0, kSends = 1, kBoth = 2 };
    // Send and Receive flags (same values on both platforms).
    enum { kMsgOob = 0x1, kMsgPeek = 0x2 };

    AsyncSocket();
    virtual ~AsyncSocket();
    AsyncSocket(const AsyncSocket&) = delete;
    AsyncSocket& operator=(const AsyncSocket&) = delete;

    // Makes the stream socket on the calling thread's loop with the given events selected.
    bool Create(unsigned events = kFdAll);
    // Resolves `host` (name or dotted quad) and starts connecting. Never completes at once: false
    // with last error 10035 means started (OnConnect brings the outcome, also of a connect the
    // system finished or refused on the spot); false with another error means it could not
    // start (11001 unknown host, 10038 not created, 10056 already connected or connecting).
    bool Connect(std::string_view host, uint16_t port);

    // The count sent (possibly less than `length`), or -1 with the last error (10035 when the
    // socket can take nothing now; OnSend follows when it can). Never raises SIGPIPE.
    int Send(const void* data, int length, int flags = 0);
    // The count received, 0 when the peer has closed, or -1 with the last error (10035 when
    // nothing waits).
    int Receive(void* buffer, int size, int flags = 0);

    // Selects the events to notify; selecting kFdWrite on a connected socket brings an OnSend
    // as soon as the socket can take data, and kFdRead an OnReceive while data waits.
    bool AsyncSelect(unsigned events = kFdAll);
    bool ShutDown(int how = kSends);
    // Closes the socket; no notification follows. Harmless on a closed socket.
    void Close();

    int Handle() const { return fd_; }
    bool IsConnected() const { return state_ == State::kConnected; }
    static int GetLastError();

  protected:
    virtual void OnConnect(int error);
    virtual void OnReceive(int error);
    virtual void OnSend(int error);
    virtual void OnClose(int error);

  private:
    friend class ListenSocket;
    // kConnectPosted: the system decided the connect at once; its outcome is a posted task.
    enum class State {
        kNone,
        kCreated,
        kConnecting,
        kConnectPosted,
        kConnected,
        kPeerClosed,
        kFailed
    };

    bool Attach(int fd);  // an accepted connection
    void Watch();
    void UpdateWatch();
    void OnReady(unsigned condition);
    void ConnectDone(int error);
    void PeerClosed(int error);

    base::EventLoop* loop_ = nullptr;
    int fd_ = -1;
    State state_ = State::kNone;
    unsigned selected_ = 0;
    bool readArmed_ = false;
    bool writeArmed_ = false;
    uint64_t watch_ = 0;
    uint64_t serial_ = 0;          // one per Create/Attach, so stale posted events die
    std::shared_ptr<char> alive_;  // expires when the socket is destroyed
};

}  // namespace net
