#include "trading/session_context.h"

#include <atomic>

#include "trading/code_lookup.h"
#include "trading/comm_handler.h"
#include "trading/io_selector.h"
#include "trading/log_writer.h"
#include "trading/net_monitor.h"
#include "trading/notice_queue.h"
#include "trading/reference_data.h"
#include "trading/req_handler.h"
#include "trading/risk_tips.h"
#include "trading/short_transport.h"
#include "trading/utility.h"

namespace trading {

SessionContext::SessionContext()
    : frameworkLog_(std::make_unique<CLogger>()),
      transactionLog_(std::make_unique<CMyLogEx>()),
      networkMonitor_(std::make_unique<CPyrrel>()),
      timers_(std::make_unique<CVornTimerMgrImp>()),
      io_(std::make_unique<CSelectorIo>()),
      comm_(std::make_unique<CCommHandler>()),
      delayHandler_(std::make_unique<CDelayReqHandler>()),
      realTimeHandler_(std::make_unique<CRealTimeReqHandler>()),
      shortReceiver_(std::make_unique<CSufRecvHandler>()),
      tips_(std::make_unique<CTradeTipQueue>()),
      codeTables_(std::make_unique<CCodeTableMgr>()),
      oldCodeTables_(std::make_unique<CCodeTableMgrOld>()),
      prodCodes_(std::make_unique<CProdCodeMgr>()),
      varieties_(std::make_unique<CVarietyMgr>()),
      riskDegrees_(std::make_unique<RiskDegreeList>()),
      windVanes_(std::make_unique<CWindVaneMgr>()),
      softKeyboard_(std::make_unique<CSoftKeyboardSwitch>()),
      takeSheetQuery_(std::make_unique<CTakeSheetQuery>()),
      quotePrices_(std::make_unique<CQuotePriceHelper>()),
      positions_(std::make_unique<CPositionLookup>()) {}

namespace {

std::atomic<SessionContext*> g_installed{nullptr};

}  // namespace

SessionContext::~SessionContext() {
    End();
    // In the reverse order of making, so that what one destructor still reaches is there; the
    // context stays the installed one until its last object is gone.
    positions_.reset();
    quotePrices_.reset();
    takeSheetQuery_.reset();
    softKeyboard_.reset();
    windVanes_.reset();
    riskDegrees_.reset();
    varieties_.reset();
    prodCodes_.reset();
    oldCodeTables_.reset();
    codeTables_.reset();
    tips_.reset();
    shortReceiver_.reset();
    realTimeHandler_.reset();
    delayHandler_.reset();
    comm_.reset();
    io_.reset();
    timers_.reset();
    networkMonitor_.reset();
    transactionLog_.reset();
    frameworkLog_.reset();
    SessionContext* self = this;
    g_installed.compare_exchange_strong(self, nullptr);
}

void SessionContext::End() {
    if (ended_) return;
    ended_ = true;
    // The handlers first: a refresh query runs over the connection manager's points.
    delayHandler_->EndThread();
    realTimeHandler_->EndThread();
    // The push connection's sockets and timers live on the I/O thread's loop, which must not
    // end before them.
    comm_->Finish();
    // The I/O thread is joined before the network monitor and the timers it reaches go.
    io_->Stop();
    // Nothing of the session writes from a thread of its own any more.
    frameworkLog_->Stop();
    transactionLog_->EndThread();
}

void InstallSession(SessionContext* context) { g_installed = context; }

SessionContext& CurrentSession() {
    if (SessionContext* installed = g_installed.load()) return *installed;
    // Never destroyed: without a root nobody ends it, and threads may reach it up to the exit.
    static SessionContext* fallback = new SessionContext;
    return *fallback;
}

CLogger& FrameworkLog() { return CurrentSession().frameworkLog(); }
CMyLogEx& TransactionLog() { return CurrentSession().transactionLog(); }
CPyrrel& NetworkMonitor() { return CurrentSession().networkMonitor(); }
CVornTimerMgrImp& TimerManager() { return CurrentSession().timers(); }

}  // namespace trading
