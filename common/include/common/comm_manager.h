// The connection manager of the quotation client: one keeper per server type holds a session of
// the communication library, watches it on a one-second window timer, probes it, and reconnects
// to the current, a random or the next configured server. The manager creates the keepers from
// the settings, answers lookups, and passes the library's "TAV Comm Data" notifications on to the
// page frame's CCommDataNotify. Everything here belongs to the user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/comm_binding.h"
#include "common/comm_data_notify.h"
#include "common/connect_param.h"
#include "common/site_info.h"
#include "common/tav_thread.h"
#include "ui/types.h"

struct CodeInfo;
class CCommDataManager;
class CommThreadData;

// The server codes that go into the server-kind field of a type's connections (0: the type has
// no keeper).
int ServerCodeOfType(int type);
// The type of a server code (258 -> 1, ...), 0 for any other code.
int ServerTypeOfCode(int32_t serverCode);

#pragma pack(push, 1)
// What a login dialog hands to the keepers.
struct LoginTarget {
    uint8_t reserved1[6];
    char user[64];      // 6
    char password[64];  // 70
    uint16_t port;      // 134
    char address[128];  // 136
};
#pragma pack(pop)
static_assert(sizeof(LoginTarget) == 264);

// One session of the library: its handle, its own binding and the parameter block handed over.
class CommConnection {
  public:
    CommConnection();
    ~CommConnection();
    CommConnection(const CommConnection&) = delete;
    CommConnection& operator=(const CommConnection&) = delete;

    bool HasHandle() const { return handle_ != 0; }
    bool IsHandle(TavHandle handle) const { return handle != 0 && handle == handle_; }
    bool IsNotifyFor(const CommNotifyData* record) const;
    TavHandle handle() const { return handle_; }

    int Init(const std::string& profilePath);
    // Connects with the parameter block; the library writes the new handle into the holder. A
    // handle still held is released first (a closed session would otherwise stay in the library).
    int Connect();
    int IsConnected();
    int GetStatus(int what);
    // Closes the session and forgets the handle whatever the result.
    int Disconnect();
    int Send(const void* data, int length);
    int SendFile(int value);
    // Forgets the handle without a call (the library released it).
    void ForgetHandle() { handle_ = 0; }
    int ShowOptions(int flags);

    tagConnectParam param{};
    // The host's cookie for the cookie login; handed over by Connect.
    std::vector<uint8_t> cookie;

  private:
    TavHandle handle_ = 0;
    std::unique_ptr<CApiCommunication> binding_;
    uint32_t slotKey_ = 0;
    uint32_t cookieKey_ = 0;
};

// Keeps the connection of one server type alive. Its worker-thread base never starts a thread:
// the keeper runs on its window timer.
class CommThreadData : public TavThread {
  public:
    // With a window and a server code the connection is made (CreateConnection) and the timer
    // started when the manager holds no timers and starts them on creation.
    CommThreadData(int type, ui::HWND window, int32_t serverCode, const LoginTarget* login,
                   CCommDataManager* manager);
    ~CommThreadData() override;
    CommThreadData(const CommThreadData&) = delete;
    CommThreadData& operator=(const CommThreadData&) = delete;

    bool CreateConnection(ui::HWND window, int32_t serverCode, const LoginTarget* login,
                          CCommDataManager* manager);
    // On: (re)starts the one-second timer on the keeper's window; off: stops it. Then, for the
    // process-wide manager's keepers, the connected table entry of the type is refreshed.
    uintptr_t SetTimer(bool on);
    // The timer's procedure; the timer id is the keeper.
    static void TimerProc(ui::HWND window, ui::UINT message, uintptr_t keeper, uint32_t time);

    int type() const { return type_; }
    int32_t serverCode() const { return serverCode_; }
    ui::HWND window() const { return window_; }
    CommConnection* connection() const { return connection_.get(); }
    CCommDataManager* manager() const { return manager_; }
    uintptr_t timerId() const { return timerId_; }

    bool startPending = false;
    std::string currentServer;
    bool firstAttemptDone = false;
    int8_t wait = 0;
    // Set by the page frame on an error notification; shown instead of "断开".
    std::string lastError;
    uint16_t serverFlags = 0;

  private:
    void Tick();
    bool UpdatesTables() const;

    ui::HWND window_ = 0;
    int type_ = 0;
    int32_t serverCode_ = 0;
    std::unique_ptr<CommConnection> connection_;
    uintptr_t timerId_ = 0;
    CCommDataManager* manager_ = nullptr;
};

class CCommDataManager {
  public:
    CCommDataManager();
    virtual ~CCommDataManager();
    CCommDataManager(const CCommDataManager&) = delete;
    CCommDataManager& operator=(const CCommDataManager&) = delete;

    // Keepers for the switches that are on: quote always; information, futures, forex, Hong
    // Kong, foreign and gold only when their key in "通讯设置-市场分类开关" of ZephyStar.ini is
    // not 0 (default 1). Returns the number of keepers.
    int CreateServerConnections(ui::HWND window, ui::UINT notifyMessage, bool quote, bool info,
                                bool futures, bool forex, bool hongKong, bool foreign, bool gold,
                                bool holdTimers, const LoginTarget* login);
    // False without a window; an existing keeper of the type stays.
    bool CreateConnection(int type, ui::HWND window, int32_t serverCode, const LoginTarget* login);

    CommConnection* GetConnection(int type, CommThreadData** keeper = nullptr) const;
    // The type's own connection when it is up, else the first other live connection whose
    // server serves the type, else none.
    CommConnection* GetActiveConnection(int type, CommThreadData** keeper = nullptr) const;
    CommConnection* FindConnectionByHandle(TavHandle handle, int* type = nullptr,
                                           CommThreadData** keeper = nullptr) const;
    CommConnection* FindConnectionByCode(int32_t serverCode,
                                         CommThreadData** keeper = nullptr) const;
    CommThreadData* GetKeeper(int type) const;
    // The first type without a handle whose start is pending (cleared); 0xFFFF in the low 16 bits
    // when none.
    int TakePendingType();
    int CountConnections(int* configured = nullptr) const;
    // One line per keeper: "<name>：连接[ n]" or "<name>：<last error or 断开>", joined by CR LF.
    std::string GetStatusText();
    // The status bar's connection menu, made as a new pop-up menu into *menu: per keeper an
    // entry to connect or disconnect its server (a sub-menu of the type's servers when it has
    // more than one, commands 0x1000 + 16 * k + type), and with `withCommands` the commands
    // "断开所有" (100), "通讯设置..." (110) and "全部重新连接..." (200). False without a menu.
    bool BuildConnectionMenu(std::uintptr_t* menu, bool withCommands);

    // Type -1: every keeper is disconnected and starts over. Otherwise the low four bits are the
    // type; a text naming another server switches to it first.
    void Reconnect(int type, const char* serverText = nullptr);
    // Type -1: every keeper's timer (and its start is pending again); else the keeper of the
    // type or, by code, of the server code.
    void SetCheckTimer(bool on, int type, bool byCode = false);
    void CloseAllConnections();

    // The library's notification (code = the message's first parameter, data its second) on its
    // way to the page frame: 1024/1025/1026 connect, query and disconnect the CommConnection
    // given as data; anything else is a CommNotifyData. Refuses other threads (0).
    virtual int OnCommNotify(CCommDataNotify* notify, uintptr_t code, intptr_t data);

    bool holdTimers() const { return holdTimers_; }
    bool startTimersOnCreation() const { return startTimersOnCreation_; }
    void SetStartTimersOnCreation(bool on) { startTimersOnCreation_ = on; }
    bool reconnectAllFlag() const { return reconnectAll_; }
    void SetReconnectAllFlag(bool on) { reconnectAll_ = on; }
    // True for the process-wide manager, whose keepers write the status tables.
    bool isProcessManager() const { return processManager_; }
    size_t keeperCount() const { return keepers_.size(); }

  private:
    friend CCommDataManager& GetCommDataManager();
    void Disconnect(CommThreadData* keeper);

    std::map<uint16_t, std::unique_ptr<CommThreadData>> keepers_;
    std::vector<std::unique_ptr<CommThreadData>> removed_;
    bool holdTimers_ = false;
    bool startTimersOnCreation_ = true;
    bool reconnectAll_ = false;
    bool processManager_ = false;
};

// The process-wide manager, made on first use; it is never destroyed before the process ends
// (the main frame closes its connections on exit).
CCommDataManager& GetCommDataManager();

// The paths the managers use: "Communication.ini" and "ZephyStar.ini" of the Setting folder,
// filled by the first manager when empty.
std::string& CommIniPath();
std::string& ZephyStarIniPath();
// The notify message the last CreateServerConnections stored.
ui::UINT CommNotifyMessage();

// The process-wide copy of the site record; read from CommIniPath() on first use.
SitePublicInfo& ProcessSiteInfo();
// Reads it again from the file (the settings changed).
bool ReloadProcessSiteInfo();

// The probe switch: while it is on, the keepers probe their live sessions (the page frame turns
// it off while it builds its initialisation request and on when it asks for the information
// page).
void SetCommProbeSwitch(bool on);
bool GetCommProbeSwitch();

void ReconnectServerType(CCommDataManager* manager, int type, const LoginTarget* login,
                         uint16_t extraFlags);
void ApplyLoginToConnection(CommConnection* connection, const LoginTarget* login);

// The status tables, indexed by server type 0 to 8. Index -1 clears the table; other indices
// outside 0 to 8 are ignored on write and read as 0.
void SetConnectedStatus(int type, int value);
int GetConnectedStatus(int type);
void SetServerFlagsStatus(int type, int value);
int GetServerFlagsStatus(int type);
// The server-flags entry of the type has the type's own flag.
bool TypeServedByOwnServer(int type);
// The type's bit of a login answer's flags word (types 3 and 7 have none).
int ServesType(int type, int flags);

// 1 for any instrument, -1 for none.
int GetServerTypeOfCode(const CodeInfo* code);
// Heads of at least 28 bytes get the server code's type in bits 2 to 7 of byte 3.
void StampServerType(uint8_t* head, size_t size, int32_t serverCode);
int GetHeadServerType(const uint8_t* head, size_t size);
