// The trading session manager: one object through which every request/response transaction of
// the trading client passes. It keeps the shared request header and the serial counter (under
// the header lock), binds each transaction code to a connection slot of the connection manager,
// sends one request synchronously on the caller's thread, answers from "Simulate//data.ini" in
// simulation mode, and logs every transaction with its secrets masked. It also owns the
// session's stores and hands pushed packets to the push dispatch.
//
// Threads: requests run on any thread (windows, the delayed request handler, the auto-send
// thread). The transaction table holds slot numbers, never points: each send takes the slot's
// current point as a shared reference, so a point replaced meanwhile (server switch,
// reconnection) stays alive until that send ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "trading/comm_handler.h"
#include "trading/cust_data_store.h"
#include "trading/fee_estimate.h"
#include "trading/packet.h"
#include "trading/packet_receiver.h"
#include "trading/push_dispatch.h"
#include "trading/reference_data.h"
#include "trading/req_handler.h"
#include "trading/session_data.h"
#include "trading/session_services.h"
#include "trading/trans_calls.h"
#include "trading/trans_records.h"
#include "trading/user_options.h"
#include "trading/utility.h"
#include "ui/types.h"

namespace trading {

class CLogBaseEx;

// One row of the transaction table: a code and the server kind that answers it (0
// authentication, 1 transaction, 2 query, 3 risk).
struct TranCodeEntry {
    const char* code;
    int32_t kind;
    int32_t reserved;
};
inline constexpr int kTranCodeCount = 53;
extern const TranCodeEntry kTranCodeTable[kTranCodeCount];

// The session values the authentication and the login store in the program's settings.
struct SessionValues {
    std::string userId;
    std::string passwordDigest;
    std::string sessionId;
    std::string sessionKey;
    std::string netAgent;
    std::string bankNo;
    std::string netEnvironment;
    std::string exchDate;
    std::string lastExchDate;
    std::string marketState;
    std::string userName;
    std::string acctType;
    int unconfirmedStatements = 0;
    ArrayListMsg takeMen;
    ArrayListMsg unreadBulletins;
    std::string organisationName;
    int bankTransferMenu = 0;
    bool serverPreOrder = false;
};

// What the session manager reads and writes of the program's settings object (beyond the
// fields the stores and typed calls read). Called from any thread that sends requests, so the
// implementation guards the session values; the installed SessionEnvironment must answer the
// session id and account id stored here.
class SessionSettings : public TradeSettings {
  public:
    // Simulation mode: replies come from "Simulate//data.ini".
    virtual bool IsSimulate() const = 0;
    // The session values; the settings object keeps them for the whole program.
    virtual SessionValues Session() const = 0;
    virtual void SetSession(const SessionValues& values) = 0;
    // The user's settings file (Windows form) and the switch to the user's own file.
    virtual std::string UserIniPath() const = 0;
    virtual void SetUserIni(const std::string& userId) = 0;
    // The display and order options read at login.
    virtual void SetUserOptions(const UserOptions& options) = 0;
    // The organisation name shown to the customer (a setting of the build).
    virtual std::string OrganisationName() const = 0;
};

// Message boxes of the session: the plain and topmost boxes and the yes/no question.
class SessionPrompts : public UserPrompts {
  public:
    // A yes/no warning box; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& title) = 0;
};

// What the login starts or asks of the order entry and the shell.
class LoginHooks {
  public:
    virtual ~LoginHooks() = default;
    // The stop-loss/take-profit manager reloads the customer's settings.
    virtual void ReloadStopPL() = 0;
    // The auto-send thread gets the trigger list and starts.
    virtual void StartAutoSend() = 0;
    // The main window of the application thread (0 when there is none).
    virtual ui::HWND MainWindow() = 0;
    // Starts a program of the program folder directly (no shell) with its parameters; false
    // when it could not be started.
    virtual bool StartProgram(const std::string& path, const std::string& parameters) = 0;
};

// `settings` is required; the others may be null (no box, no hook, the process-wide objects).
struct SessionManagerServices {
    CCommHandler* comm = nullptr;  // null: the process-wide connection manager
    CLogBaseEx* log = nullptr;     // null: the transaction log
    SessionSettings* settings = nullptr;
    SessionPrompts* prompts = nullptr;
    LoginHooks* hooks = nullptr;
    WindVaneWindows* vanes = nullptr;  // null: no vane window is restored
    // Handed to the push dispatch; null: the refreshes go to the delayed handler below.
    RefreshRequests* refresh = nullptr;
    CondOrderTriggers* triggers = nullptr;
    StopPLService* stopPL = nullptr;
    // Null: the process-wide delayed handler. The session manager installs its customer-data
    // query there for its own lifetime.
    CDelayReqHandler* delayHandler = nullptr;
};

class CTraderCpMgr : public CPacketReceiver, public CTranSender, public SystemParams {
  public:
    explicit CTraderCpMgr(SessionManagerServices services);
    ~CTraderCpMgr() override;
    CTraderCpMgr(const CTraderCpMgr&) = delete;
    CTraderCpMgr& operator=(const CTraderCpMgr&) = delete;

    // ---- request path ----
    // Prepares a login: clears the logged-in mark, seeds the serial, loads Config.ini, resets
    // the header, configures the connection manager and registers for pushes. 0, or -1 when
    // Config.ini cannot be loaded (header untouched).
    int LoadNetSettings();
    std::string NextSerialNo(bool advance);
    int BindTranCodes();
    // The point now in the code's slot; null when the code is not bound or the slot is empty.
    std::shared_ptr<CConnectPointSync> GetTranPoint(const std::string& code) const;
    int SendPacket(CTradePacket& request, CTradePacket& response, const std::string& code,
                   int timeout, bool useDefaultPoint) override;
    // As SendPacket, the request's copy of the header carrying `kind27` at offset 27.
    int SendPacketOfKind(CTradePacket& request, CTradePacket& response, const std::string& code,
                         int timeout, bool useDefaultPoint, const std::string& kind27);
    std::string HeaderBranchId() const override;
    std::string HeaderUserId() const override;
    // The paged query (6002) with extra text parameters; 0, -2 without a point, else the error.
    int SendQuery(const tagReqHead& head, const Req6002Query& request, tagRspHead& rspHead,
                  Rsp6002Query& response,
                  const std::vector<std::pair<std::string, std::string>>& extra, int timeout);
    bool CheckRspCode(const std::string& code, const std::string& message, bool show);
    void SwitchServer();
    int SimulateResponse(CTradePacket& response, const CTradePacket& request,
                         const std::string& code);
    // A copy of the shared header (under the header lock).
    tagReqHead Header() const;
    void SetDefaultTimeout(int timeout) { defaultTimeout_ = timeout; }

    // ---- login and session transactions ----
    int Authenticate(const std::string& userId, const std::string& password,
                     const std::string& host, int port, const std::string& loginMode,
                     bool certificate);
    int UserLogin(bool& needSetEmail, const std::string& loginMode);
    int Logout();
    int ResetPassword(const std::string& userId, const std::string& host, int port,
                      const Req2202ResetPwd& request, Rsp2202ResetPwd& response);
    void LoadDirectMode(const HashtableMsg& servers);
    std::string GetParaValue(const std::string& paraId, const std::string& def) override;
    int CheckPassword(const std::string& password) const;
    void SaveServerVersion(const std::string& version);
    int StartUpdater();
    void SeedOrderNoBase();
    void PreloadQuotations();
    bool IsLoggedIn() const { return loggedIn_.load(); }
    // The last login reply's values that the stores do not keep.
    Rsp8001Login LoginReply() const;

    // ---- user options ----
    void LoadUiSettings();

    // ---- helper operations ----
    bool AddInOutRecord(const std::string& serial, const std::string& amount, bool incoming);
    std::string FormatInOutRecords() const;
    void SaveInOutRecords();
    bool LoadVarietySubstitutes();
    std::string FindSubstituteVariety(const std::string& prodCode, const std::string& seq) const;
    bool SubstituteInStorage(const std::string& prodCode, std::string& varietyName,
                             const std::string& seq) const;
    std::string GetSubstituteVariety(const std::string& prodCode);
    void RegisterOrderKinds(ui::HWND hwnd, bool add, const std::string& market);
    void RegisterCancelKinds(ui::HWND hwnd, bool add, const std::string& market);
    void RegisterMatchKinds(ui::HWND hwnd, bool add, const std::string& market);
    void RegisterTradeKinds(ui::HWND hwnd, bool add);
    void SetSingleWnd(int id, ui::HWND hwnd) { windows_.SetSingleWnd(id, hwnd); }
    bool IsOrderOpen(const std::string& orderNo) const;
    std::string FormatOrderNoBase();

    // ---- pushes ----
    int OnPush(CPacket& packet) override;
    // Stops handing pushes to the dispatch and sending notices (the program is closing).
    void BeginShutdown();

    // ---- the session's stores ----
    CSessionData& Data() { return data_; }
    CReferenceData& Refs() { return refs_; }
    CWindowRegistry& Windows() { return windows_; }
    CCustDataStore& CustData() { return custData_; }
    CTradeEstimates& Estimates() { return estimates_; }
    CTranCalls& Calls() { return calls_; }
    CCommHandler& Comm() { return *comm_; }

  private:
    void Log(const std::string& title, const std::string& text);
    void WriteHeadFields(const std::string& code, CTradePacket& packet,
                         const std::string& kind27 = std::string());
    bool PrintSwitch() const;
    std::string ProxyResolve(const std::string& host) const;
    void WriteAuthHeader(const std::string& userId);
    // The delayed handler's merged refresh: transaction 1020 over the second transaction point.
    void RefreshCustInfo(const CustInfoRefresh& refresh);

    SessionManagerServices s_;
    CCommHandler* comm_;
    CLogBaseEx* log_;
    CDelayReqHandler* delay_;
    DelayReqRefresh delayRefresh_;  // the pushes' refreshes unless the host gives its own

    CSessionData data_;
    CReferenceData refs_;
    CWindowRegistry windows_;
    CCustDataStore custData_;
    CTradeEstimates estimates_;
    CTranCalls calls_;
    CPushDispatch dispatch_;

    mutable std::mutex helperLock_;  // in/out records, parameter cache, substitutes, login reply
    std::map<std::string, std::string> inOutRecords_;
    std::map<std::string, std::string> paraCache_;
    HashtableMsg varietySubstitutes_;
    Rsp8001Login loginReply_;

    std::map<std::string, int> tranMap_;  // code -> point slot
    mutable std::mutex tranLock_;
    std::unique_ptr<CConfigImpl> serverConfig_;
    std::atomic<bool> loggedIn_{false};
    std::atomic<bool> shutdown_{false};
    std::atomic<bool> registered_{false};
    std::atomic<bool> boundLookups_{false};

    mutable CVornMutex headLock_;  // the header and the serial counter
    tagReqHead head_{};
    uint64_t serial_ = 0;
    int defaultTimeout_ = 5;
};

// `digits` random lower-case hexadecimal digits, the first from 0 to e.
std::string RandomHexText(int digits);
// The value of a hexadecimal text; all bits set at the first character that is no digit.
uint64_t ParseHex64(const std::string& text);

}  // namespace trading
