/*
 * Keeps the live sessions in a table keyed by handle and carries the host's calls to them. Connect
 * may first have a line dialled; CreateSession then picks login and proxy, publishes the handle
 * and opens the session. The live table and the last error text are shared under mutex_. A session
 * deleted while it is still busy moves from live_ to dying_, and a flush posted to the event loop
 * frees it once it is idle.
 */
#include "comm/communication.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/clock.h"
#include "base/environment.h"
#include "base/event_loop.h"
#include "base/live_objects.h"
#include "base/profile.h"
#include "base/text.h"
#include "comm/login_packets.h"
#include "comm/session.h"
#include "common/app_directory.h"
#include "common/config_store.h"
#include "ui/message_queue.h"

namespace {

// The names the library registers when it starts; several modules register the same names, which
// gives them the same numbers.
constexpr const char* kRegisteredMessages[] = {
    kTavCommDataMessage,    "TAV ZOR HqjyData",
    "DataTip Explorer",     "DataTip Pre",
    "DataTip Next",         "DataTip Close",
    "Open DataTip",         "DLL MSG NOTIFY",
    "DOWNLOAD_QX_MESSAGE",  "Compile Data",
    "Compile Update Data",  "Compile Drag Data",
    "TAV_FIND_DATA_MSG",    "TAV_ZiXun_Data_Request",
    "TAV_DOWNLOADDATA_MSG", "TAV_DOWNLOADDATA_Other_MSG",
};

constexpr const char* kCookieSwitchKey = "外部验证连接转发";

// A field that is filled to its width carries no terminator, so the scan stops at the width: four
// bytes "abcd" in a field of four give "abcd".
std::string FieldText(const char* field, size_t width) {
    return std::string(field, strnlen(field, width));
}

}  // namespace

// --- CommLog ---

void CommLog::Packet(bool sent, const uint8_t* bytes, size_t length, int level,
                     const std::string& path) {
    // Levels 1 to 4 are logged; anything else returns before the file is even opened.
    if (bytes == nullptr || length < 1 || level <= 0 || level >= 5) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // The file gets a single attempt, made with the first logged packet's path. tried_ is set
    // before Open, so after a failure later packets stop at the IsOpen check instead of trying
    // again.
    if (!tried_) {
        tried_ = true;
        file_.Open(path, base::File::modeWrite | base::File::modeCreate |
                             base::File::shareDenyNone | base::File::typeBinary);
    }
    if (!file_.IsOpen()) return;
    // The packet bytes written below come from this masked copy, not from the caller's buffer.
    const comm::Bytes masked = MaskSecretsForLog(bytes, length);
    const base::LocalTime t = base::LocalTimeNow();
    // Date and time are packed into decimal numbers without leading zeros: 14:07:09 becomes 140709
    // and 09:05:03 becomes 90503.
    std::string head =
        base::Format("%s: %d-%d : %d : ", sent ? "S" : "R", t.year * 10000 + t.month * 100 + t.day,
                     t.hour * 10000 + t.minute * 100 + t.second, static_cast<int>(length));
    head.pop_back();  // written without its trailing blank
    // Level 2 writes the whole packet, the other levels at most 13 bytes, although the head states
    // the full length in both cases.
    const size_t shown = level == 2 ? masked.size() : std::min<size_t>(13, masked.size());
    static const uint8_t kEnd[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    try {
        file_.Write(head);
        file_.Write(masked.data(), shown);
        file_.Write(kEnd, sizeof kEnd);
    } catch (const base::FileException&) {
        // A failed write gives up the file and keeps the exception away from the sending or
        // receiving code.
        file_.Abort();
    }
}

// --- CQXCommunication ---

CQXCommunication::CQXCommunication() {
    for (const char* name : kRegisteredMessages) {
        ui::UINT id = ui::RegisterWindowMessage(name);
        // Compares addresses, not text: the table's first entry is initialised from this same
        // constant, so the pointers are equal for that entry.
        if (name == kTavCommDataMessage) notifyMessage_ = id;
    }
    const std::string setting = GetAppSubDirectory(kSubDirSetting);
    profilePath_ = setting + "Communication.ini";
    zephyrPath_ = setting + "ZephyStar.ini";
    // Reads from profilePath_, so the path has to be set before this call.
    ReloadSiteInfo();
    cookieSwitch_ = base::ReadProfileInt(kCookieSwitchKey, kCookieSwitchKey, 0, zephyrPath_) != 0;
}

CQXCommunication::~CQXCommunication() {
    // The table is emptied under the lock but the sessions are destroyed after it is released. A
    // session destructor that calls back into this object can then take mutex_, which is not
    // recursive.
    std::map<TavHandle, std::unique_ptr<CSession>> live;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        live.swap(live_);
    }
    live.clear();
    dying_.clear();
}

// The object is created on first use and never deleted, so its destructor does not run at process
// exit, when other statics may already be gone.
CQXCommunication& CQXCommunication::Instance() {
    static CQXCommunication* instance = new CQXCommunication();
    return *instance;
}

// Reads into a local record first, so a read that reports 0 leaves the previous settings in force.
void CQXCommunication::ReloadSiteInfo() {
    SitePublicInfo site{};
    CQXConfigBase store(profilePath_);
    if (store.ReadSiteInfo(&site) != 0) site_ = site;
}

void CQXCommunication::SetLastError(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    lastError_ = text;
}

// The lock covers the lookup only. The returned pointer is borrowed from live_ and is good only
// until the session is deleted.
CSession* CQXCommunication::Find(TavHandle handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = live_.find(handle);
    return it != live_.end() ? it->second.get() : nullptr;
}

size_t CQXCommunication::liveCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_.size();
}

// A null or empty path keeps the one chosen in the constructor. A new path is first read at the
// next ReloadSiteInfo.
int CQXCommunication::CommInit(const char* profilePath, tagConnectParam*) {
    SetLastError("");
    if (profilePath != nullptr && profilePath[0] != '\0') profilePath_ = profilePath;
    return 1;
}

// A non-null initialData marks a call whose proxy and dial-up choices come from the host; without
// it the site record decides. Returns 0 when the record is incomplete, dialling fails or no
// session opens.
int CQXCommunication::Connect(tagConnectParam* record, bool useSystemProxy, const ProxyParam* proxy,
                              const uint8_t* initialData, int initialLength, TavHandle* handleOut) {
    if (record == nullptr || record->address[0] == '\0' || record->port == 0) return 0;
    // The dial-up entry the settings ask for: a host's own choices name the system's default
    // entry through use-system-proxy; otherwise the site record's switches decide.
    bool systemDefault = false;
    std::string entry;
    if (initialData != nullptr) {
        systemDefault = useSystemProxy;
    } else {
        ReloadSiteInfo();
        if (site_.useBrowserSettings != 0) {
            systemDefault = true;
        } else if (site_.useDialUp != 0) {
            entry = FieldText(site_.dialEntry, sizeof site_.dialEntry);
        }
    }
    // Starts as success, so a call that asks for no line, or has no dialUp hook, goes straight on.
    // From the hook, 0 ends the connect and a negative value lets it continue without a line.
    int dialled = 1;
    if ((systemDefault || !entry.empty()) && windows_.dialUp) dialled = windows_.dialUp(entry, systemDefault);
    if (dialled == 0) return 0;
    // CreateSession clears the last error, so the dial-up text can only be set after it has
    // returned.
    const int result = CreateSession(record, useSystemProxy, proxy, initialData, initialLength, handleOut);
    // Without a remote-access service the session goes out directly; the host learns why no
    // line was dialled.
    if (dialled < 0 && result == 1) SetLastError(kDialUpNotAvailableText);
    return result;
}

// Picks the proxy, with no value meaning a direct connection. For an external call the system
// proxy comes first if asked for, then the given one; otherwise the browser settings take
// precedence over the site's stored proxy. When the system proxy is chosen but cannot be read,
// there is no fallback to the given or stored one.
std::optional<ProxyParam> CQXCommunication::ChooseProxy(bool external, bool useSystemProxy,
                                                        const ProxyParam* given) const {
    auto systemProxy = []() -> std::optional<ProxyParam> {
        base::SystemProxy found;
        if (!base::ReadSystemProxy(base::kSystemProxyAny, &found)) return std::nullopt;
        ProxyParam p;
        p.host = found.host;
        p.port = found.port;
        // Any kind other than HTTP is treated as SOCKS4.
        p.type = found.kind == base::kSystemProxyHttp ? comm::ProxyType::kHttpConnect : comm::ProxyType::kSocks4;
        return p;
    };
    if (external) {
        if (useSystemProxy) return systemProxy();
        if (given != nullptr) return *given;
        return std::nullopt;
    }
    if (site_.useBrowserSettings != 0) return systemProxy();
    if (site_.useProxy != 0) {
        const StoredProxyRecord& r = site_.proxy;
        ProxyParam p;
        p.user = FieldText(r.user, sizeof r.user);
        p.password = FieldText(r.password, sizeof r.password);
        p.host = FieldText(r.address, sizeof r.address);
        p.port = r.port;
        p.type = static_cast<comm::ProxyType>(r.type);
        return p;
    }
    return std::nullopt;
}

int CQXCommunication::CreateSession(tagConnectParam* record, bool useSystemProxy,
                                    const ProxyParam* proxy, const uint8_t* initialData,
                                    int initialLength, TavHandle* handleOut) {
    if (record == nullptr) return 0;
    ReloadSiteInfo();
    std::string user;
    std::string password;
    // The record's own login is used only when its flag is set; otherwise the common login just
    // reloaded from the site settings applies.
    if (record->flags & kFlagOwnLogin) {
        user = FieldText(record->user, sizeof record->user);
        password = FieldText(record->password, sizeof record->password);
    } else {
        user = FieldText(site_.commonUser, sizeof site_.commonUser);
        password = FieldText(site_.commonPassword, sizeof site_.commonPassword);
    }
    SetLastError("");
    // The host's slot is a key of its handle word; a key that names nothing gets nothing.
    auto* slot =
        handleOut != nullptr
            ? handleOut
            : static_cast<TavHandle*>(base::LookupLiveObject(record->handleSlot, kHandleSlotKind));
    // Zeroed before the checks below, so a failure from here on leaves the host with 0 and not
    // with a stale handle.
    if (slot != nullptr) *slot = 0;
    const std::string address = FieldText(record->address, sizeof record->address);
    if (address.empty() || record->port == 0) return 0;

    std::unique_ptr<CSession> session;
    try {
        const ui::HWND notifyWindow = record->notifyWindow;  // a packed field: copied, not bound
        session = std::make_unique<CSession>(this, notifyWindow, notifyMessage_);
    } catch (const std::bad_alloc&) {
        SetLastError(kOutOfMemoryText);
        return 0;
    }
    session->flags = record->flags;
    if (initialData != nullptr) session->SetInitialData(initialData, initialLength);
    const std::optional<ProxyParam> chosen =
        ChooseProxy(initialData != nullptr, useSystemProxy, proxy);

    // Ownership moves into live_ before Open is called. The raw pointer stays usable because
    // moving the unique_ptr does not move the session itself.
    CSession* s = session.get();
    const TavHandle handle = s->handle();
    // Published before the session opens: its kind-1 notification already carries it.
    if (slot != nullptr) *slot = handle;
    {
        // The entry must exist before Open, so that a host calling back with the handle from a
        // notification is found. The lock is released first, or such a call would block on mutex_.
        std::lock_guard<std::mutex> lock(mutex_);
        live_[handle] = std::move(session);
    }
    if (s->Open(address, record->port, user, password, record->flags, chosen ? &*chosen : nullptr,
                record->serverKind, record) == nullptr) {
        // Taken out of the table under the lock and destroyed after it. The lookup is repeated
        // because the host may already have deleted the session from a notification during Open.
        std::unique_ptr<CSession> failed;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = live_.find(handle);
            if (it != live_.end()) {
                failed = std::move(it->second);
                live_.erase(it);
            }
        }
        if (slot != nullptr) *slot = 0;
        SetLastError(kGeneralErrorText);
        return 0;
    }
    return 1;
}

int CQXCommunication::IsConnect(TavHandle handle) {
    CSession* s = Find(handle);
    if (s == nullptr) {
        SetLastError(kBadHandleText);
        return 0;
    }
    return s->IsConnect();
}

// An unknown handle and a finished close both return 0; the last error tells them apart, being set
// for the first and empty for the second. A return of 1 means the session is still in the table.
int CQXCommunication::Disconnect(TavHandle handle) {
    CSession* s = Find(handle);
    if (s == nullptr) {
        SetLastError(kBadHandleText);
        return 0;
    }
    if (s->CloseNow() == 1) return 1;  // inside the session's own notification
    SetLastError("");
    DeleteSession(handle);
    return 0;
}

int CQXCommunication::SendData(TavHandle handle, const void* data, int length) {
    SetLastError("");
    CSession* s = Find(handle);
    if (s == nullptr) {
        SetLastError(kBadHandleText);
        return 0;
    }
    if (!s->IsConnect()) {
        SetLastError(kDisconnectedText);
        return 0;
    }
    // Reached only with a known, connected session; a result other than 0 goes back to the host
    // unchanged.
    int result = s->SendData(data, length);
    if (result == 0) SetLastError(kGeneralErrorText);
    return result;
}

int CQXCommunication::SendFile(TavHandle handle, int) {
    DeleteSession(handle);
    return 0;
}

// Returns 1 whenever a text is stored, even without a buffer, so a host can ask first and fetch
// later; reading does not clear the text. A long text is cut to leave room for the terminator:
// "error" in a buffer of 4 becomes "err".
int CQXCommunication::GetLastError(char* buffer, int size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lastError_.empty()) return 0;
    if (buffer != nullptr && size > 0) {
        const size_t n = std::min(lastError_.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, lastError_.data(), n);
        buffer[n] = '\0';
    }
    return 1;
}

// Takes the handle out of live_ first, so from then on Find no longer knows it and a second delete
// does nothing. An idle session is destroyed on return, outside the lock.
void CQXCommunication::DeleteSession(TavHandle handle) {
    std::unique_ptr<CSession> session;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = live_.find(handle);
        if (it == live_.end()) return;
        session = std::move(it->second);
        live_.erase(it);
    }
    if (session->IsIdle()) return;  // deleted here; its socket closes and posts kind 8
    // The host deletes it from inside one of its notifications: it goes once that has returned.
    session->deletePending = true;
    session->CloseNow();
    // dying_ now owns the object and keeps it alive under the notification that is still running
    // on it.
    dying_.push_back(std::move(session));
}

// Freeing is posted, not done here, so a session that calls this is not destroyed inside its own
// call. flushPosted_ folds several reports into one flush.
void CQXCommunication::SessionIdle(CSession*) {
    if (flushPosted_) return;
    flushPosted_ = true;
    // Lets the task find out that this object is gone before it touches a member.
    std::weak_ptr<int> alive = alive_;
    base::EventLoop::Current()->Post([this, alive] {
        if (alive.expired()) return;
        // Cleared before the flush, so that a session turning idle during it can post another.
        flushPosted_ = false;
        FlushDying();
    });
}

// Splits dying_ by idleness and stores the remaining list before the idle sessions are destroyed,
// so their destructors meet a list that is already consistent.
void CQXCommunication::FlushDying() {
    std::vector<std::unique_ptr<CSession>> keep;
    std::vector<std::unique_ptr<CSession>> gone;
    for (auto& s : dying_) (s->IsIdle() ? gone : keep).push_back(std::move(s));
    dying_ = std::move(keep);
    gone.clear();
}

// An unknown handle gives -1 and leaves the last error alone.
int CQXCommunication::GetConnectStatus(TavHandle handle, int query) {
    CSession* s = Find(handle);
    return s != nullptr ? s->GetConnectStatus(query) : -1;
}

int CQXCommunication::ReadRecvData(TavHandle handle, void* buffer, int size) {
    CSession* s = Find(handle);
    if (s == nullptr || buffer == nullptr || size <= 0) return 0;
    return s->ReadRecvData(buffer, size);
}

// One entry for several commands. With option 0 and neither title nor data, the call concerns a
// session: flags 5 reads windowOrSession as a pointer to an array, other flags read it as a handle
// and set its log mode. Otherwise the flag bits are tested in the order below and the first match
// decides, so 0x12 opens the sheet of 0x02 and never reaches 0x10.
int CQXCommunication::SetCommOptions(uint32_t option, const char* title, uintptr_t windowOrSession,
                                     int flags, void* data) {
    if (option == 0 && title == nullptr && data == nullptr) {
        if (windowOrSession == 0) return 0;
        if (flags == 5) {
            // The status window's pointer array: {session handle, value[, parent]}. The window
            // comes with the library's windows; the handle is checked all the same.
            const auto* array = reinterpret_cast<const uintptr_t*>(windowOrSession);
            if (Find(static_cast<TavHandle>(array[0])) == nullptr) return 0;
            OpenStatusWindow(static_cast<TavHandle>(array[0]), reinterpret_cast<int*>(array[1]));
            return 1;
        }
        CSession* s = Find(static_cast<TavHandle>(windowOrSession));
        if (s == nullptr) return 0;
        s->SetLogMode(flags);
        return 1;
    }
    SetLastError("");
    auto* record = static_cast<tagConnectParam*>(data);
    if (flags & 0x02) {
        return windows_.settingsSheet ? windows_.settingsSheet(record, "", true) : 0;
    }
    if (flags & 0x08) {
        if (windows_.serverTest) windows_.serverTest();
        return 1;
    }
    if (flags & 0x04) {
        ReloadSiteInfo();
        return 0;
    }
    if (flags & 0x01) {
        if (record == nullptr) return 0;
        ReloadSiteInfo();
        if (windows_.loginPage) return windows_.loginPage(record);
        // Set after ReloadSiteInfo, which may replace the whole of site_. Without a login page,
        // the result tells whether the settings allow the dialog to be skipped.
        site_.loginDialogInUse = 1;
        return site_.skipLoginDialog != 0 ? 1 : 0;
    }
    if (flags & 0x10) {
        return windows_.settingsSheet ? windows_.settingsSheet(record, "高级设置", false) : 0;
    }
    return 0;
}

// For 1 only the pointer is kept, so the caller's table must outlive its use, and null is stored
// as well. Any other value copies sizeof colors_ bytes, which the caller must supply; null then
// changes nothing.
void CQXCommunication::SetControlColor(int which, const void* colours) {
    if (which == 1) {
        colorTable_ = colours;
        return;
    }
    if (colours == nullptr) return;
    std::memcpy(&colors_, colours, sizeof colors_);
}
