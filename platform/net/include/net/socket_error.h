// Socket error numbers. The callers compare Winsock's numbers, so errno values are mapped to them
// once here; every socket call leaves its result in the calling thread's last error.
#pragma once

namespace net {

enum SocketError : int {
    kSocketOk = 0,
    kWsaEIntr = 10004,
    kWsaEAcces = 10013,
    kWsaEFault = 10014,
    kWsaEInval = 10022,
    kWsaEMFile = 10024,
    kWsaEWouldBlock = 10035,
    kWsaEInProgress = 10036,
    kWsaEAlready = 10037,
    kWsaENotSock = 10038,
    kWsaEMsgSize = 10040,
    kWsaEAfNoSupport = 10047,
    kWsaEAddrInUse = 10048,
    kWsaEAddrNotAvail = 10049,
    kWsaENetDown = 10050,
    kWsaENetUnreach = 10051,
    kWsaEConnAborted = 10053,
    kWsaEConnReset = 10054,
    kWsaENoBufs = 10055,
    kWsaEIsConn = 10056,
    kWsaENotConn = 10057,
    kWsaEShutdown = 10058,
    kWsaETimedOut = 10060,
    kWsaEConnRefused = 10061,
    kWsaEHostUnreach = 10065,
    kWsaHostNotFound = 11001,
};

// The Winsock number for an errno value (0 stays 0). An errno without a Winsock counterpart
// becomes kWsaEInval.
int SocketErrorFromErrno(int err);

// The calling thread's last socket error, as every call of this module leaves it.
int LastSocketError();
void SetLastSocketError(int error);

}  // namespace net
