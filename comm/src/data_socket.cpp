/*
 * Stands between an asynchronous socket and its owner, logging failed transfers and passing events
 * on. An event error of -1 reaches the owner as a close, whichever event carried it.
 */
#include "comm/data_socket.h"

#include "common/run_log.h"
#include "net/socket_error.h"

namespace {

constexpr const char* kModule = "RiriDev";
constexpr const char* kSourceFile = "DataSocket";

}  // namespace

int CDataSocket::Send(const void* data, int length, int flags) {
    int n = net::AsyncSocket::Send(data, length, flags);
    if (n < 0) {
        int error = net::LastSocketError();
        // Would-block is the ordinary answer of a non-blocking socket and is not reported.
        if (error != net::kWsaEWouldBlock) {
            AppendErrorReport(kModule, kSourceFile, 237, "SOCKET_ERROR SendChunk");
            // Writing the report may change the last error, so the saved code is put back for the
            // caller.
            net::SetLastSocketError(error);
        }
    }
    return n;
}

int CDataSocket::Receive(void* buffer, int size, int flags) {
    int n = net::AsyncSocket::Receive(buffer, size, flags);
    if (n < 0) {
        int error = net::LastSocketError();
        if (error != net::kWsaEWouldBlock) {
            AppendErrorReport(kModule, kSourceFile, 277, "SOCKET_ERROR Receive");
            net::SetLastSocketError(error);
        }
    }
    return n;
}

void CDataSocket::OnConnect(int error) {
    // Stored first, so it is already set when the owner's callback runs.
    connectError_ = error;
    if (error == -1) {
        owner_->OnClose();
    } else {
        owner_->OnConnect(error == 0);
    }
}

void CDataSocket::OnReceive(int error) {
    if (error == -1) {
        owner_->OnClose();
    } else {
        // Errors other than -1 still lead to an ordinary receive.
        owner_->OnReceive();
    }
}

void CDataSocket::OnSend(int error) {
    if (error == -1) {
        owner_->OnClose();
    } else {
        owner_->OnSendData();
    }
}

void CDataSocket::OnClose(int) { owner_->OnClose(); }
