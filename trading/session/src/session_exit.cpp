#include "trading/session_exit.h"

#include <cstdlib>
#include <mutex>

#include "trading/comm_handler.h"
#include "trading/io_selector.h"
#include "trading/log_writer.h"
#include "trading/req_handler.h"
#include "trading/utility.h"

namespace trading {

void RegisterSessionExit() {
    static std::once_flag once;
    std::call_once(once, [] { std::atexit([] { StopSessionThreads(); }); });
}

void StopSessionThreads() {
    // The handlers first: a refresh query runs over the connection manager's points.
    CDelayReqHandler::Instance().EndThread();
    CRealTimeReqHandler::Instance().EndThread();
    // The push connection's sockets and timers live on the I/O thread's loop, which must not
    // end before them.
    CCommHandler::Instance().Finish();
    CSelectorIo::Instance().Stop();
    // Nothing of the session writes from a thread of its own any more.
    FrameworkLog().Stop();
    TransactionLog().EndThread();
}

}  // namespace trading
