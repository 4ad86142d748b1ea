/*
 * Keeps one server connection alive for each server type. CCommDataManager maps a type to a
 * CommThreadData keeper, which owns a CommConnection and a one-second timer; Tick watches the
 * session and, when it is gone, logs in again or goes on to the next server. Library notifications
 * come in through OnCommNotify, which finds the keeper by session handle and hands them to the
 * CCommDataNotify object. Settings store, site data and status tables are shared by the whole
 * process, and keepers write the tables only for the process manager. CommIniPath must name the
 * settings file before Store is used.
 */
#include "common/comm_manager.h"

#include <cstring>

#include "base/live_objects.h"
#include "base/profile.h"
#include "base/sync.h"
#include "base/text.h"
#include "common/app_directory.h"
#include "common/code_info.h"
#include "common/config_store.h"
#include "common/run_log.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace {

constexpr const char* kReportModule = "DAZodiv";
constexpr const char* kReportFile = "CommDataManager";
constexpr const char* kMarketSwitchSection = "通讯设置-市场分类开关";
constexpr int kTableSize = 9;

// Library notification codes that carry a CommConnection instead of a record.
constexpr uintptr_t kCodeConnect = 1024;
constexpr uintptr_t kCodeIsConnected = 1025;
constexpr uintptr_t kCodeDisconnect = 1026;

// Both arrays are indexed by server type. connected says whether a type has a session, serverFlags
// holds the bit set that ServesType reads.
struct StatusTables {
    int connected[kTableSize] = {};
    int serverFlags[kTableSize] = {};
};

StatusTables& Tables() {
    static StatusTables tables;
    return tables;
}

bool& ProbeSwitch() {
    static bool on = false;
    return on;
}

ui::UINT& NotifyMessageSlot() {
    static ui::UINT message = 0;
    return message;
}

std::string FieldText(const char* field, size_t width) {
    return std::string(field, strnlen(field, width));
}

template <size_t N>
void CopyField(char (&field)[N], const char* text) {
    // Clearing first leaves nothing of a longer earlier text behind. A text of N bytes or more
    // fills the field without a closing NUL, so readers must limit themselves by the width, as
    // FieldText does.
    std::memset(field, 0, N);
    std::memcpy(field, text, strnlen(text, N));
}

std::string ServerNameOf(const tagConnectParam& param) {
    return FieldText(param.serverName, sizeof param.serverName);
}

CQXConfigBase& Store() {
    // One store over the manager's settings file; the path can be changed by the host.
    static CQXConfigBase* store = nullptr;
    static std::string path;
    // A changed path builds a new store and ends the old one, so a reference from an earlier call
    // must not be kept across a change of CommIniPath.
    if (store == nullptr || path != CommIniPath()) {
        delete store;
        path = CommIniPath();
        store = new CQXConfigBase(path);
    }
    return *store;
}

// With onlyGiven, empty texts and port 0 leave the target's values alone; without it they
// overwrite them.
void CopyLogin(tagConnectParam* param, const LoginTarget& login, bool onlyGiven) {
    if (!onlyGiven || login.user[0] != '\0') CopyField(param->user, login.user);
    if (!onlyGiven || login.password[0] != '\0') CopyField(param->password, login.password);
    if (!onlyGiven || login.address[0] != '\0') CopyField(param->address, login.address);
    if (!onlyGiven || login.port != 0) param->port = login.port;
}

}  // namespace

// --- server codes ---

int ServerCodeOfType(int type) {
    switch (type) {
        case kServerQuote:
            return 258;
        case kServerFutures:
            return 264;
        case kServerInfo:
            return 267;
        case kServerForex:
            return 265;
        case kServerHongKong:
            return 263;
        case kServerForeign:
            return 266;
        case kServerGold:
            return 272;
        default:
            return 0;
    }
}

int ServerTypeOfCode(int32_t serverCode) {
    for (int type = 1; type <= 8; ++type) {
        // Without the test for 0, a serverCode of 0 would match any type that has no code.
        if (ServerCodeOfType(type) != 0 && ServerCodeOfType(type) == serverCode) return type;
    }
    return 0;
}

// --- process-wide state ---

std::string& CommIniPath() {
    static std::string path;
    return path;
}

std::string& ZephyStarIniPath() {
    static std::string path;
    return path;
}

ui::UINT CommNotifyMessage() { return NotifyMessageSlot(); }

SitePublicInfo& ProcessSiteInfo() {
    static SitePublicInfo site{};
    static bool loaded = false;
    if (!loaded) {
        // Set before the read, so a read that fails is not tried again on every call;
        // ReloadProcessSiteInfo does that on request.
        loaded = true;
        if (CommIniPath().empty())
            CommIniPath() = GetAppSubDirectory(kSubDirSetting) + "Communication.ini";
        Store().ReadSiteInfo(&site);
    }
    return site;
}

bool ReloadProcessSiteInfo() {
    SitePublicInfo& site = ProcessSiteInfo();
    SitePublicInfo fresh{};
    if (Store().ReadSiteInfo(&fresh) == 0) return false;
    site = fresh;
    return true;
}

void SetCommProbeSwitch(bool on) { ProbeSwitch() = on; }
bool GetCommProbeSwitch() { return ProbeSwitch(); }

void SetConnectedStatus(int type, int value) {
    // Type -1 clears both tables, whatever value says; other types outside the table are ignored.
    if (type == -1) {
        std::fill(std::begin(Tables().connected), std::end(Tables().connected), 0);
        std::fill(std::begin(Tables().serverFlags), std::end(Tables().serverFlags), 0);
    } else if (type >= 0 && type < kTableSize) {
        Tables().connected[type] = value;
    }
}

int GetConnectedStatus(int type) {
    return type >= 0 && type < kTableSize ? Tables().connected[type] : 0;
}

void SetServerFlagsStatus(int type, int value) {
    if (type == -1) {
        SetConnectedStatus(-1, 0);
    } else if (type >= 0 && type < kTableSize) {
        Tables().serverFlags[type] = value;
    }
}

int GetServerFlagsStatus(int type) {
    return type >= 0 && type < kTableSize ? Tables().serverFlags[type] : 0;
}

int ServesType(int type, int flags) {
    // Gives the bit itself, not 1: flags 0x28 yield 0x08 for kServerFutures, 0x20 for kServerGold
    // and 0 for kServerQuote. Callers compare with 0.
    switch (type) {
        case kServerQuote:
            return flags & 0x01;
        case kServerHongKong:
            return flags & 0x02;
        case kServerForeign:
            return flags & 0x04;
        case kServerFutures:
            return flags & 0x08;
        case kServerForex:
            return flags & 0x10;
        case kServerGold:
            return flags & 0x20;
        default:
            return 0;
    }
}

bool TypeServedByOwnServer(int type) { return ServesType(type, GetServerFlagsStatus(type)) != 0; }

int GetServerTypeOfCode(const CodeInfo* code) { return code != nullptr ? 1 : -1; }

void StampServerType(uint8_t* head, size_t size, int32_t serverCode) {
    if (head == nullptr || size < 28) return;
    const int type = ServerTypeOfCode(serverCode);
    // The type takes the upper six bits and the lower two stay: type 5 over 0x02 gives 0x16. An
    // unknown code stamps 0, which GetHeadServerType reads as no stamp.
    head[3] = static_cast<uint8_t>((head[3] & 0x03) | ((type & 0x3F) << 2));
}

int GetHeadServerType(const uint8_t* head, size_t size) {
    if (head == nullptr || size < 16) return -1;
    // Undoes StampServerType, 0x16 >> 2 being 5. The shift is signed, so stamps of 32 and up come
    // back negative.
    const int stamped = static_cast<int8_t>(head[3]) >> 2;
    if (stamped != 0) return stamped;
    const uint16_t requestType = static_cast<uint16_t>(head[0] | (head[1] << 8));
    // An unstamped head counts as type 1 unless its little-endian request type is 0x8FFE or it is
    // too short to be stamped.
    if (requestType == 0x8FFE || size < 28) return -1;
    return 1;
}

// --- CommConnection ---

CommConnection::CommConnection() : binding_(std::make_unique<CApiCommunication>()) {
    // The address of handle_ is registered and param gets the key for it, so the object must stay
    // where it is; the destructor revokes the key.
    slotKey_ = base::RegisterLiveObject(&handle_, kHandleSlotKind);
    param.handleSlot = slotKey_;
}

CommConnection::~CommConnection() {
    // Runs while both keys are still registered, so the session ends before what it refers to is
    // withdrawn.
    if (binding_ && handle_ != 0) binding_->Disconnect(handle_);
    base::RevokeLiveObject(cookieKey_);
    base::RevokeLiveObject(slotKey_);
}

bool CommConnection::IsNotifyFor(const CommNotifyData* record) const {
    return record != nullptr && IsHandle(record->session);
}

int CommConnection::Init(const std::string& profilePath) {
    return binding_ ? binding_->CommInit(profilePath.c_str(), &param) : 0;
}

int CommConnection::Connect() {
    if (!binding_) return 0;
    if (handle_ != 0) {
        // The 0 lets the library release the old session, as in OnCommNotify, before the handle is
        // dropped for the new one.
        binding_->SendFile(handle_, 0);
        handle_ = 0;
    }
    if (!cookie.empty()) {
        // The cookie's buffer may have moved or grown since the last attempt, so it is registered
        // afresh under a new key.
        base::RevokeLiveObject(cookieKey_);
        cookieKey_ = base::RegisterLiveObject(cookie.data(), kCookieSourceKind);
        // The length field has 16 signed bits: a cookie of 40000 bytes is announced as 32767.
        param.cookieLength = static_cast<int16_t>(cookie.size() > 32767 ? 32767 : cookie.size());
        param.cookiePointer = cookieKey_;
    }
    param.handleSlot = slotKey_;
    return binding_->Connect(&param);
}

int CommConnection::IsConnected() { return binding_ ? binding_->IsConnect(handle_) : 0; }

int CommConnection::GetStatus(int what) {
    return binding_ ? binding_->GetConnectStatus(handle_, what) : -1;
}

int CommConnection::Disconnect() {
    int result = binding_ ? binding_->Disconnect(handle_) : 0;
    // Forgotten even when the library reports failure, so later calls cannot reach the old
    // session.
    handle_ = 0;
    return result;
}

int CommConnection::Send(const void* data, int length) {
    if (!binding_ || handle_ == 0) return 0;
    return binding_->SendData(handle_, data, length);
}

int CommConnection::SendFile(int value) {
    return binding_ ? binding_->SendFile(handle_, value) : 0;
}

int CommConnection::ShowOptions(int flags) {
    if (!binding_) return 0;
    return binding_->SetCommOptions(0, param.serverName, param.notifyWindow, flags, &param);
}

// --- CommThreadData ---

CommThreadData::CommThreadData(int type, ui::HWND window, int32_t serverCode,
                               const LoginTarget* login, CCommDataManager* manager)
    : window_(window), type_(type), serverCode_(serverCode), manager_(manager) {
    startPending = true;
    if (window != 0 && serverCode != 0) {
        CreateConnection(window, serverCode, login, manager);
        // A keeper without a window or code stays empty and gets no timer. When the manager holds
        // timers, SetCheckTimer starts them later.
        if (manager != nullptr && !manager->holdTimers() && manager->startTimersOnCreation()) {
            SetTimer(true);
        }
    }
}

CommThreadData::~CommThreadData() {
    // The timer's id is this object's address, which TimerProc turns back into a pointer, so the
    // timer must be gone before the memory is.
    if (timerId_ != 0) ui::KillTimer(window_, reinterpret_cast<uintptr_t>(this));
    connection_.reset();
}

bool CommThreadData::UpdatesTables() const {
    return manager_ != nullptr && manager_->isProcessManager();
}

bool CommThreadData::CreateConnection(ui::HWND window, int32_t serverCode, const LoginTarget* login,
                                      CCommDataManager* manager) {
    if (connection_) return true;
    if (window == 0) return false;
    window_ = window;
    serverCode_ = serverCode;
    manager_ = manager;
    auto connection = std::make_unique<CommConnection>();
    tagConnectParam& p = connection->param;
    p.notifyWindow = window;
    p.flags = kFlagDefault;
    p.saveState = 0;
    p.port = 0;
    p.serverKind = serverCode;
    // A failed Init drops the new connection and leaves the keeper without one, so the call can be
    // repeated.
    if (connection->Init(CommIniPath()) == 0) return false;
    const bool loaded = Store().LoadCurrentServer(&p, type_);
    if (login != nullptr) {
        CopyLogin(&p, *login, false);
        ProcessSiteInfo().autoReconnect = 1;
    }
    connection_ = std::move(connection);
    // Tells whether a current server was found; the connection exists even when this is false.
    return loaded;
}

uintptr_t CommThreadData::SetTimer(bool on) {
    const uintptr_t id = reinterpret_cast<uintptr_t>(this);
    if (timerId_ != 0) ui::KillTimer(window_, id);
    timerId_ = on ? ui::SetTimer(window_, id, 1000, &CommThreadData::TimerProc) : 0;
    if (UpdatesTables()) {
        SetConnectedStatus(type_,
                           connection_ && connection_->HasHandle() && connection_->IsConnected());
    }
    return timerId_;
}

void CommThreadData::TimerProc(ui::HWND window, ui::UINT, uintptr_t keeper, uint32_t) {
    auto* self = reinterpret_cast<CommThreadData*>(keeper);
    if (window == 0 || self == nullptr) return;
    // An exception must not pass out into the system code that calls timer procedures, so it ends
    // here as a report.
    try {
        self->Tick();
    } catch (...) {
        AppendErrorReport(kReportModule, kReportFile, __LINE__,
                          "CommThreadData::TimerProc->这里出错了");
    }
}

void CommThreadData::Tick() {
    CommConnection* c = connection_.get();
    // Without an address and port there is nothing to connect to, and wait does not count down
    // either.
    if (c == nullptr || c->param.port == 0 || c->param.address[0] == '\0') return;
    // Counts ticks of one second. A wait of 3 skips three ticks and the fourth acts, which gives a
    // new session time to come up.
    if (wait > 0) {
        --wait;
        return;
    }
    const int status = c->GetStatus(0);
    if (status == kSessionNegotiating || status == kSessionConnecting) return;

    if (c->HasHandle() && c->IsConnected()) {
        if (!GetCommProbeSwitch()) {
            if (UpdatesTables()) SetConnectedStatus(type_, 1);
            return;
        }
        wait = 10;
        // No data and length -1: the library sends its keep-alive packet.
        if (c->Send(nullptr, -1) != 0) {
            if (UpdatesTables()) SetConnectedStatus(type_, 1);
            return;
        }
        // The probe failed: the session is closed and the same tick goes on to connect again
        // below.
        wait = 0;
        c->Disconnect();
        if (UpdatesTables()) SetConnectedStatus(type_, 0);
    } else if (UpdatesTables()) {
        SetConnectedStatus(type_, 0);
    }

    SitePublicInfo& site = ProcessSiteInfo();
    CQXConfigBase& store = Store();
    if (!firstAttemptDone && site.autoLogin != 0) {
        // Set before the attempt, so if it fails or no current server is found, later ticks go on
        // to the rotation below.
        firstAttemptDone = true;
        const int slot = SiteTypeSlot(type_);
        if (slot >= 0 && site.autoSelectSite[slot] != 0) {
            tagConnectParam server{};
            if (store.ReadRandomServer(&server, type_)) {
                CopyServerToParam(&c->param, &server, &site);
                store.SetCurrentServer(c->param.serverName, type_);
            }
        } else if (!store.LoadCurrentServer(&c->param, type_)) {
            return;
        }
        wait = 3;
        c->Connect();
        return;
    }

    // The rotation starts behind the site's current server and then follows currentServer, which
    // each step moves on and saves as the current choice. If there is no next server, the same
    // param is tried again.
    if (currentServer.empty()) {
        const char* field = CurrentServerField(&site, type_);
        if (field != nullptr) currentServer = FieldText(field, 128);
    }
    tagConnectParam next{};
    if (store.ReadNextServer(currentServer.c_str(), &next, type_)) {
        currentServer = ServerNameOf(next);
        CopyServerToParam(&c->param, &next, &site);
        store.SetCurrentServer(currentServer.c_str(), type_);
    }
    // Ten ticks for this server to answer before the next one has its turn.
    wait = 10;
    c->Connect();
}

// --- CCommDataManager ---

CCommDataManager::CCommDataManager() {
    if (CommIniPath().empty()) {
        CommIniPath() = GetAppSubDirectory(kSubDirSetting) + "Communication.ini";
    }
    if (ZephyStarIniPath().empty()) {
        ZephyStarIniPath() = GetAppSubDirectory(kSubDirSetting) + "ZephyStar.ini";
    }
}

CCommDataManager::~CCommDataManager() {
    // Keepers left in the map go too: their timers name them, so none may outlive the manager.
    removed_.clear();
    keepers_.clear();
}

CCommDataManager& GetCommDataManager() {
    // Made once and never deleted. processManager_ is set before anyone can get hold of the
    // manager, because keepers ask it whether they may write the status tables.
    static CCommDataManager* manager = [] {
        auto* m = new CCommDataManager();
        m->processManager_ = true;
        return m;
    }();
    return *manager;
}

int CCommDataManager::CreateServerConnections(ui::HWND window, ui::UINT notifyMessage, bool quote,
                                              bool info, bool futures, bool forex, bool hongKong,
                                              bool foreign, bool gold, bool holdTimers,
                                              const LoginTarget* login) {
    NotifyMessageSlot() = notifyMessage;
    // Must be set before the loop, as the constructor of each keeper reads it to decide on its
    // timer.
    holdTimers_ = holdTimers;
    struct Wanted {
        bool on;
        int type;
        const char* key;  // null: always
    };
    const Wanted wanted[] = {
        {quote, kServerQuote, nullptr},      {info, kServerInfo, "资讯"},
        {futures, kServerFutures, "期货"},   {forex, kServerForex, "外汇"},
        {hongKong, kServerHongKong, "港股"}, {foreign, kServerForeign, "外盘"},
        {gold, kServerGold, "黄金"},
    };
    for (const Wanted& w : wanted) {
        if (!w.on) continue;
        // The switch defaults to 1, so a market is left out only when the settings file turns it
        // off with 0.
        if (w.key != nullptr &&
            base::ReadProfileInt(kMarketSwitchSection, w.key, 1, ZephyStarIniPath()) == 0) {
            continue;
        }
        CreateConnection(w.type, window, ServerCodeOfType(w.type), login);
    }
    return static_cast<int>(keepers_.size());
}

bool CCommDataManager::CreateConnection(int type, ui::HWND window, int32_t serverCode,
                                        const LoginTarget* login) {
    if (window == 0) return false;
    const auto key = static_cast<uint16_t>(type);
    if (keepers_.count(key) != 0) return true;
    keepers_[key] = std::make_unique<CommThreadData>(type, window, serverCode, login, this);
    // The result speaks of the keeper, not of its connection, which may have failed to come about.
    return true;
}

CommThreadData* CCommDataManager::GetKeeper(int type) const {
    auto it = keepers_.find(static_cast<uint16_t>(type));
    return it != keepers_.end() ? it->second.get() : nullptr;
}

CommConnection* CCommDataManager::GetConnection(int type, CommThreadData** keeper) const {
    CommThreadData* k = GetKeeper(type);
    if (keeper != nullptr) *keeper = k;
    return k != nullptr ? k->connection() : nullptr;
}

CommConnection* CCommDataManager::GetActiveConnection(int type, CommThreadData** keeper) const {
    CommThreadData* own = nullptr;
    CommConnection* c = GetConnection(type, &own);
    if (c != nullptr && c->HasHandle() && c->IsConnected()) {
        if (keeper != nullptr) *keeper = own;
        return c;
    }
    // The type has no session of its own, so another keeper's may do if its server carries the
    // type. For Hong Kong, a live quote session with serverFlags 0x03 fits, as 0x03 & 0x02 is not
    // 0.
    for (const auto& [t, k] : keepers_) {
        if (t == type) continue;
        CommConnection* other = k->connection();
        if (other != nullptr && other->HasHandle() && other->IsConnected() &&
            ServesType(type, k->serverFlags) != 0) {
            if (keeper != nullptr) *keeper = k.get();
            return other;
        }
    }
    if (keeper != nullptr) *keeper = nullptr;
    return nullptr;
}

CommConnection* CCommDataManager::FindConnectionByHandle(TavHandle handle, int* type,
                                                         CommThreadData** keeper) const {
    for (const auto& [t, k] : keepers_) {
        CommConnection* c = k->connection();
        if (c != nullptr && c->IsHandle(handle)) {
            if (type != nullptr) *type = t;
            if (keeper != nullptr) *keeper = k.get();
            return c;
        }
    }
    // type and keeper stay untouched here, so the caller must preset them.
    return nullptr;
}

CommConnection* CCommDataManager::FindConnectionByCode(int32_t serverCode,
                                                       CommThreadData** keeper) const {
    for (const auto& [t, k] : keepers_) {
        if (k->serverCode() == serverCode) {
            if (keeper != nullptr) *keeper = k.get();
            return k->connection();
        }
    }
    return nullptr;
}

int CCommDataManager::TakePendingType() {
    for (const auto& [t, k] : keepers_) {
        CommConnection* c = k->connection();
        if (c != nullptr && !c->HasHandle() && k->startPending) {
            // Each keeper is handed out once; SetCheckTimer for all types makes it available
            // again. 0xFFFF means that none is left.
            k->startPending = false;
            return t;
        }
    }
    return 0xFFFF;
}

int CCommDataManager::CountConnections(int* configured) const {
    int connected = 0;
    int others = 0;
    for (const auto& [t, k] : keepers_) {
        if (GetConnectedStatus(t) != 0) {
            ++connected;
        } else if (CommConnection* c = k->connection();
                   c != nullptr && c->param.port != 0 && c->param.serverName[0] != '\0') {
            ++others;
        }
    }
    if (configured != nullptr) *configured = others;
    return connected;
}

std::string CCommDataManager::GetStatusText() {
    std::string text;
    for (const auto& [t, k] : keepers_) {
        CommConnection* c = k->connection();
        // Reloads param from the settings as a side effect; a type without a current server gets
        // no line.
        if (c == nullptr || !Store().LoadCurrentServer(&c->param, t)) continue;
        std::string line = ServerNameOf(c->param) + "：";
        if (c->HasHandle() && c->IsConnected()) {
            line += "连接";
            if (c->param.displayNumber != 0) line += base::Format(" %i", c->param.displayNumber);
        } else {
            line += k->lastError.empty() ? std::string("断开") : k->lastError;
        }
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    return text;
}

bool CCommDataManager::BuildConnectionMenu(std::uintptr_t* menu, bool withCommands) {
    if (menu == nullptr) return false;
    // The caller's old menu is destroyed and its handle replaced; the new menu belongs to the
    // caller.
    if (*menu != 0) ui::DestroyMenu(*menu);
    *menu = ui::CreatePopupMenu();
    if (*menu == 0) return false;
    int connected = 0;
    for (const auto& [t, k] : keepers_) {
        CommConnection* c = k->connection();
        if (c == nullptr) continue;
        Store().LoadCurrentServer(&c->param, t);
        const bool up = c->HasHandle() && c->IsConnected();
        if (up) ++connected;
        const std::string action = up ? "断开" : "连接";
        const std::string state = up ? " 已连接" : " 没有连接";
        const std::string current = ServerNameOf(c->param);
        std::vector<std::string> names;
        if (Store().GetServerNames(&names, t) > 1) {
            ui::HMENU servers = ui::CreatePopupMenu();
            int k = 0;
            for (const std::string& name : names) {
                if (name.empty()) continue;
                // The low four bits carry the type, which Reconnect takes out with & 0xF, and the
                // rest the place among the non-empty names: the third name of type 5 gets 0x1000 +
                // 32 + 5 = 0x1025.
                const ui::UINT id = 0x1000 + 16 * k + t;
                ++k;
                if (name == current) {
                    ui::AppendMenu(servers, ui::MF_STRING | ui::MF_CHECKED, id, action + name);
                } else {
                    ui::AppendMenu(servers, ui::MF_STRING, id, name);
                }
            }
            ui::AppendMenu(*menu, ui::MF_POPUP, servers, current + state);
        } else {
            ui::AppendMenu(*menu, ui::MF_STRING, static_cast<ui::UINT>(t), action + current);
        }
    }
    if (withCommands) {
        if (ui::GetMenuItemCount(*menu) > 0) ui::AppendMenu(*menu, ui::MF_SEPARATOR, 0);
        if (connected > 1) ui::AppendMenu(*menu, ui::MF_STRING, 100, "断开所有");
        ui::AppendMenu(*menu, ui::MF_STRING, 110, "通讯设置...");
        ui::AppendMenu(*menu, ui::MF_STRING, 200, "全部重新连接...");
    }
    return true;
}

void CCommDataManager::Disconnect(CommThreadData* keeper) {
    // With this reset the next tick may log in automatically again instead of rotating. The keeper
    // must have a connection; callers check that.
    keeper->firstAttemptDone = false;
    keeper->serverFlags = 0;
    keeper->connection()->Disconnect();
    if (processManager_) SetConnectedStatus(keeper->type(), 0);
}

void CCommDataManager::Reconnect(int type, const char* serverText) {
    // For all types this only disconnects; connecting again is left to the timers.
    if (type == -1) {
        for (const auto& [t, k] : keepers_) {
            if (k->connection() != nullptr) Disconnect(k.get());
        }
        return;
    }
    const int own = type & 0xF;
    CommThreadData* k = nullptr;
    CommConnection* c = GetConnection(own, &k);
    if (c == nullptr) return;
    // Uses strstr, not equality, because a menu text can hold the action in front of the name. A
    // text without the current name asks for another server, which is read by name, made current
    // and connected below.
    if (serverText != nullptr && std::strstr(serverText, c->param.serverName) == nullptr) {
        c->Disconnect();
        tagConnectParam server{};
        if (Store().ReadServerParam(serverText, &server, own)) {
            k->currentServer = ServerNameOf(server);
            CopyServerToParam(&c->param, &server, &ProcessSiteInfo());
            Store().SetCurrentServer(k->currentServer.c_str(), own);
        }
    }
    // Works as a switch: a live session is closed, otherwise a connection is started with three
    // ticks of grace and its timer running.
    if (c->HasHandle() && c->IsConnected()) {
        Disconnect(k);
    } else {
        k->wait = 3;
        c->Connect();
        SetCheckTimer(true, own, false);
    }
}

void CCommDataManager::SetCheckTimer(bool on, int type, bool byCode) {
    if (type == -1) {
        for (const auto& [t, k] : keepers_) {
            if (k->connection() == nullptr) continue;
            k->SetTimer(on);
            k->startPending = true;
        }
        return;
    }
    CommThreadData* k = nullptr;
    // With byCode, type holds a server code such as 258, not a server type.
    if (byCode) {
        FindConnectionByCode(type, &k);
    } else {
        k = GetKeeper(type);
    }
    if (k != nullptr) k->SetTimer(on);
}

void CCommDataManager::CloseAllConnections() {
    removed_.clear();
    while (!keepers_.empty()) {
        auto it = keepers_.begin();
        std::unique_ptr<CommThreadData> k = std::move(it->second);
        // Out of the map first, so a notification that comes in during Disconnect no longer finds
        // this keeper.
        keepers_.erase(it);
        k->SetTimer(false);
        CommConnection* c = k->connection();
        if (c != nullptr && c->HasHandle()) {
            const std::string name = ServerNameOf(c->param);
            c->Disconnect();
            AppendErrorReport(kReportModule, kReportFile, __LINE__, name);
        }
        // Kept until all sessions are closed; only then are the keepers destroyed, one by one.
        removed_.push_back(std::move(k));
    }
    while (!removed_.empty()) removed_.pop_back();
}

int CCommDataManager::OnCommNotify(CCommDataNotify* notify, uintptr_t code, intptr_t data) {
    if (!base::IsUiThread() || data == 0) return 0;
    // For these three codes data packs a connection, otherwise a record, so the code must be
    // tested before the pointer is used.
    if (code == kCodeConnect || code == kCodeIsConnected || code == kCodeDisconnect) {
        auto* c = ui::UnpackPtr<CommConnection>(data);
        if (code == kCodeConnect) return c->Connect();
        if (code == kCodeIsConnected) return c->HasHandle() && c->IsConnected() ? 1 : 0;
        return c->Disconnect();
    }
    const auto* record = ui::UnpackPtr<const CommNotifyData>(data);
    if (notify == nullptr || record->size < 16) return 0;
    int type = 0;
    CommThreadData* keeper = nullptr;
    CommConnection* c = FindConnectionByHandle(record->session, &type, &keeper);
    // An unknown session cannot be given a type, so both handlers get the event and their answers
    // are dropped.
    if (c == nullptr) {
        notify->OnCommEvent(code, data);
        notify->OnInfoEvent(code, data);
        return 0;
    }
    // Shorter records end before status, which then counts as 0.
    const int status = record->size >= 20 ? record->status : 0;
    if (record->kind == kNotifyDisconnected && status != 0) {
        // The peer or an error closed it: the library may release the session now.
        c->SendFile(0);
        c->ForgetHandle();
    }
    if (record->kind == kNotifyLoginAnswer && processManager_) SetConnectedStatus(type, 1);
    // saveState 100 comes from ApplyLoginToConnection and marks a login not yet stored. The first
    // login answer or data shows that it works. The mark is reset before writing, so this happens
    // once and the mark itself is not stored.
    if ((record->kind == kNotifyLoginAnswer || record->kind == kNotifyReceived) &&
        c->param.saveState == 100) {
        c->param.saveState = 0;
        Store().WriteServerParam(c->param.serverName, c->param);
    }
    switch (type) {
        case kServerQuote:
        case kServerFutures:
        case kServerForex:
        case kServerHongKong:
        case kServerForeign:
        case kServerGold:
            return notify->OnCommEvent(code, data);
        case kServerInfo:
            return notify->OnInfoEvent(code, data);
        default:
            return 0;
    }
}

// --- free operations ---

void ReconnectServerType(CCommDataManager* manager, int type, const LoginTarget* login,
                         uint16_t extraFlags) {
    if (manager == nullptr) return;
    CommThreadData* k = nullptr;
    CommConnection* c = manager->GetConnection(type, &k);
    if (c == nullptr) return;
    // Closed before param changes, so a missing current server leaves the type disconnected.
    if (c->HasHandle()) c->Disconnect();
    if (login != nullptr) {
        CopyLogin(&c->param, *login, false);
        ProcessSiteInfo().autoReconnect = 1;
    } else if (!Store().LoadCurrentServer(&c->param, type)) {
        return;
    }
    c->param.flags = static_cast<uint16_t>(c->param.flags | extraFlags);
    k->wait = 3;
    c->Connect();
}

void ApplyLoginToConnection(CommConnection* connection, const LoginTarget* login) {
    if (connection == nullptr) return;
    if (connection->HasHandle()) connection->Disconnect();
    // Blank fields keep the connection's present values, unlike in ReconnectServerType.
    if (login != nullptr) CopyLogin(&connection->param, *login, true);
    ProcessSiteInfo().autoReconnect = 1;
    // Store the record once the server has accepted it.
    connection->param.saveState = 100;
    connection->Connect();
}

// --- CCommDataNotify defaults ---

int CCommDataNotify::ReconnectType(int type, uint16_t, bool closeAllFirst) {
    CCommDataManager& manager = GetCommDataManager();
    CommThreadData* k = nullptr;
    CommConnection* c = manager.GetConnection(type, &k);
    if (c == nullptr) return 0;
    // Closes the sessions of all types, this one's included, before just this type connects again.
    if (closeAllFirst) manager.Reconnect(-1);
    if (c->HasHandle()) c->Disconnect();
    if (!Store().LoadCurrentServer(&c->param, type)) return 0;
    k->wait = 3;
    return c->Connect();
}

// The defaults take no event; for a known session OnCommNotify passes on whatever an override
// returns.
int CCommDataNotify::OnCommEvent(uintptr_t, intptr_t) { return 0; }
int CCommDataNotify::OnInfoEvent(uintptr_t, intptr_t) { return 0; }
