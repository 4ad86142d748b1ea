/*
 * Translates errno values into Winsock error numbers and keeps a last error for each thread. The
 * translation is a plain switch that stores nothing, so a caller that wants the number remembered
 * passes the result to SetLastSocketError itself. Several errno values can share one number, so
 * the way back is not unique.
 */
#include "net/socket_error.h"

#include <cerrno>

namespace net {

int SocketErrorFromErrno(int err) {
    switch (err) {
        case 0:
            return kSocketOk;
        case EINTR:
            return kWsaEIntr;
        case EACCES:
        case EPERM:
            return kWsaEAcces;  // a packet filter's refusal
        case EFAULT:
            return kWsaEFault;
        case EINVAL:
            return kWsaEInval;
        case EMFILE:
        case ENFILE:
            return kWsaEMFile;
        case EAGAIN:
            return kWsaEWouldBlock;
#if EWOULDBLOCK != EAGAIN
        // Where both constants have one value, a second label would be a duplicate case and fail
        // to compile.
        case EWOULDBLOCK:
            return kWsaEWouldBlock;
#endif
        case EINPROGRESS:
            return kWsaEInProgress;
        case EALREADY:
            return kWsaEAlready;
        case ENOTSOCK:
        case EBADF:
            return kWsaENotSock;  // a closed handle is "not a socket" to the callers
        case EMSGSIZE:
            return kWsaEMsgSize;
        case EAFNOSUPPORT:
            return kWsaEAfNoSupport;
        case EADDRINUSE:
            return kWsaEAddrInUse;
        case EADDRNOTAVAIL:
            return kWsaEAddrNotAvail;
        case ENETDOWN:
            return kWsaENetDown;
        case ENETUNREACH:
            return kWsaENetUnreach;
        case ECONNABORTED:
            return kWsaEConnAborted;
        case ECONNRESET:
        case EPIPE:
            return kWsaEConnReset;
        case ENOBUFS:
        case ENOMEM:
            return kWsaENoBufs;
        case EISCONN:
            return kWsaEIsConn;
        case ENOTCONN:
            return kWsaENotConn;
        case ESHUTDOWN:
            return kWsaEShutdown;
        case ETIMEDOUT:
            return kWsaETimedOut;
        case ECONNREFUSED:
            return kWsaEConnRefused;
        case EHOSTUNREACH:
            return kWsaEHostUnreach;
        // An errno without a case reads the same as EINVAL.
        default:
            return kWsaEInval;
    }
}

namespace {
// Set and read on the same thread: an error from a worker does not show on another thread.
thread_local int lastError = 0;
}

int LastSocketError() { return lastError; }
void SetLastSocketError(int error) { lastError = error; }

}  // namespace net
