// The trading session's process-wide objects in one context: the log writers, the network
// monitor, the timer manager, the I/O thread, the connection manager, the request handlers, the
// short-connection receiver, the notice queue, the reference data, the risk tips and the code
// lookups. They are made in that order when the context is made, and End stops their threads
// in an explicit order before any of them is destroyed (in the reverse order of making): a
// thread never outlives an object it reaches. The program's root makes the context, installs it
// and ends it when the program ends.
#pragma once

#include <memory>

namespace trading {

class CLogger;
class CMyLogEx;
class CPyrrel;
class CVornTimerMgrImp;
class CSelectorIo;
class CCommHandler;
class CDelayReqHandler;
class CRealTimeReqHandler;
class CSufRecvHandler;
class CTradeTipQueue;
class CCodeTableMgr;
class CCodeTableMgrOld;
class CProdCodeMgr;
class CVarietyMgr;
class RiskDegreeList;
class CWindVaneMgr;
class CSoftKeyboardSwitch;
class CTakeSheetQuery;
class CQuotePriceHelper;
class CPositionLookup;

class SessionContext {
  public:
    SessionContext();
    // Ends the context (when not ended yet), then destroys its objects in the reverse order of
    // making; an installed context is forgotten once they are gone.
    ~SessionContext();
    SessionContext(const SessionContext&) = delete;
    SessionContext& operator=(const SessionContext&) = delete;

    // The end of the session: the delay and real-time handler threads end (waiting for a query
    // that runs), the push connection closes on the I/O thread, the I/O thread ends for good and
    // the log writers end after their last lines. Nothing of the session runs on a thread of its
    // own afterwards. Harmless to call again.
    void End();

    CLogger& frameworkLog() { return *frameworkLog_; }
    CMyLogEx& transactionLog() { return *transactionLog_; }
    CPyrrel& networkMonitor() { return *networkMonitor_; }
    CVornTimerMgrImp& timers() { return *timers_; }
    CSelectorIo& io() { return *io_; }
    CCommHandler& comm() { return *comm_; }
    CDelayReqHandler& delayHandler() { return *delayHandler_; }
    CRealTimeReqHandler& realTimeHandler() { return *realTimeHandler_; }
    CSufRecvHandler& shortReceiver() { return *shortReceiver_; }
    CTradeTipQueue& tips() { return *tips_; }
    CCodeTableMgr& codeTables() { return *codeTables_; }
    CCodeTableMgrOld& oldCodeTables() { return *oldCodeTables_; }
    CProdCodeMgr& prodCodes() { return *prodCodes_; }
    CVarietyMgr& varieties() { return *varieties_; }
    RiskDegreeList& riskDegrees() { return *riskDegrees_; }
    CWindVaneMgr& windVanes() { return *windVanes_; }
    CSoftKeyboardSwitch& softKeyboard() { return *softKeyboard_; }
    CTakeSheetQuery& takeSheetQuery() { return *takeSheetQuery_; }
    CQuotePriceHelper& quotePrices() { return *quotePrices_; }
    CPositionLookup& positions() { return *positions_; }

  private:
    // Declared in the order of making; destroyed in the reverse order.
    std::unique_ptr<CLogger> frameworkLog_;
    std::unique_ptr<CMyLogEx> transactionLog_;
    std::unique_ptr<CPyrrel> networkMonitor_;
    std::unique_ptr<CVornTimerMgrImp> timers_;
    std::unique_ptr<CSelectorIo> io_;
    std::unique_ptr<CCommHandler> comm_;
    std::unique_ptr<CDelayReqHandler> delayHandler_;
    std::unique_ptr<CRealTimeReqHandler> realTimeHandler_;
    std::unique_ptr<CSufRecvHandler> shortReceiver_;
    std::unique_ptr<CTradeTipQueue> tips_;
    std::unique_ptr<CCodeTableMgr> codeTables_;
    std::unique_ptr<CCodeTableMgrOld> oldCodeTables_;
    std::unique_ptr<CProdCodeMgr> prodCodes_;
    std::unique_ptr<CVarietyMgr> varieties_;
    std::unique_ptr<RiskDegreeList> riskDegrees_;
    std::unique_ptr<CWindVaneMgr> windVanes_;
    std::unique_ptr<CSoftKeyboardSwitch> softKeyboard_;
    std::unique_ptr<CTakeSheetQuery> takeSheetQuery_;
    std::unique_ptr<CQuotePriceHelper> quotePrices_;
    std::unique_ptr<CPositionLookup> positions_;
    bool ended_ = false;
};

// Makes `context` the session of the process (the program's root does, before anything of the
// session is used).
void InstallSession(SessionContext* context);

// The session of the process: the installed one, else one made on first use that lives to the
// end of the process (a test or a tool without a root), which its user ends.
SessionContext& CurrentSession();

}  // namespace trading
