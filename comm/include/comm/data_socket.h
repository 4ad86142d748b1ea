// The socket of a session's connecting end: a non-blocking socket on the event loop of the
// session's thread whose events become calls of its owner. Send and Receive never wait: a write
// that the socket cannot take now returns -1 with 10035 and the owner hears OnSendData when it can;
// partial writes return the count written.
#pragma once

#include "net/async_socket.h"

// What the socket tells its session.
class CDataSocketOwner {
  public:
    virtual void OnConnect(bool connected) = 0;
    virtual void OnReceive() = 0;
    virtual void OnSendData() = 0;
    virtual void OnClose() = 0;

  protected:
    ~CDataSocketOwner() = default;
};

class CDataSocket : public net::AsyncSocket {
  public:
    explicit CDataSocket(CDataSocketOwner* owner) : owner_(owner) {}

    // One write: the count written (possibly less than `length`), or -1 with the last error
    // (10035 when the socket can take nothing now). Other errors are reported to the run log.
    int Send(const void* data, int length, int flags = 0);
    // One read: the count, 0 when the peer has closed, or -1 with the last error (10035 when
    // nothing waits). Errors other than 10035 are reported to the run log.
    int Receive(void* buffer, int size, int flags = 0);

    // The outcome of the last connect (0, or the Winsock number).
    int connectError() const { return connectError_; }

  protected:
    void OnConnect(int error) override;
    void OnReceive(int error) override;
    void OnSend(int error) override;
    void OnClose(int error) override;

  private:
    CDataSocketOwner* owner_;
    int connectError_ = 0;
};
