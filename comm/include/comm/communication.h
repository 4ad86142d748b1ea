// The library-wide communication object behind the exports: the live sessions by handle, the
// last-error text, the profile file and the settings read from it, the communication log, and the
// library's start-up (registered messages, settings paths, site record, cookie switch).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/file.h"
#include "comm/proxy_negotiation.h"
#include "comm/status_monitor.h"
#include "common/comm_binding.h"
#include "common/connect_param.h"
#include "common/site_info.h"
#include "ui/types.h"

class CSession;

inline constexpr const char* kBadHandleText = "非法的通讯句柄";
inline constexpr const char* kDisconnectedText = "连接断开";
inline constexpr const char* kGeneralErrorText = "一般性错误";
inline constexpr const char* kOutOfMemoryText = "内存不足";
// The last error after a connect whose settings ask for dial-up: there is no remote-access
// service on this system, so the session was opened directly (or through the proxy).
inline constexpr const char* kDialUpNotAvailableText = "本系统没有拨号网络服务，已直接连接";

// The communication log "CommData.dat" (or the file the profile names): one writer for the whole
// library, emptied once when it is first opened and appended to by every session. Secrets in
// login packets and proxy requests are blanked before they are written.
class CommLog {
  public:
    // level 2 writes whole packets, other levels 1 to 4 the first 13 bytes; 0 and 5 or more
    // nothing.
    void Packet(bool sent, const uint8_t* bytes, size_t length, int level, const std::string& path);

  private:
    std::mutex mutex_;
    base::File file_;
    bool tried_ = false;
};

// What TavDelphiConnect gets.
struct TavDelphiRequest {
    uint32_t code;
    const void* data;
    int32_t length;
    TavHandle handle;
};

// The colour scheme SetControlColor hands over: two header words and eight entries of five words.
struct ControlColorTable {
    uint32_t head[2];
    uint32_t entries[8][5];
};

// The library's windows behind the option flags; the library installs them at load.
struct CommWindowEntries {
    // The settings sheet for the record; the title goes into the caption; the notice to the
    // trading window is sent when asked for. 1 on OK.
    std::function<int(tagConnectParam*, const std::string& title, bool notifyTradingWindow)>
        settingsSheet;
    // The login dialog for the record; 1 on OK or when the site record skips it.
    std::function<int(tagConnectParam*)> loginPage;
    // The server reachability check without a configuration.
    std::function<void()> serverTest;
    // The status window for the session (shown again when it exists) and its end.
    std::function<void(TavHandle, int* testSwitch)> openStatus;
    std::function<void()> closeStatus;
    // The dial-up step before a connect: brings up `entry` (the system's default entry when
    // `systemDefault`). 1 when the line is up or nothing is to be dialled, 0 when cancelled or
    // failed, -1 when this system has no remote-access service.
    std::function<int(const std::string& entry, bool systemDefault)> dialUp;
};

class CQXCommunication {
  public:
    // The library's start-up: registers its window messages, takes "Communication.ini" of the
    // Setting folder as its profile and reads the site record and the cookie switch.
    CQXCommunication();
    // Deletes every live session.
    ~CQXCommunication();
    CQXCommunication(const CQXCommunication&) = delete;
    CQXCommunication& operator=(const CQXCommunication&) = delete;

    // The object behind the exports, made on first use and kept for the life of the process.
    static CQXCommunication& Instance();

    int CommInit(const char* profilePath, tagConnectParam* param);
    // `handleOut` (when given) receives the handle instead of the record's handle slot.
    int Connect(tagConnectParam* record, bool useSystemProxy, const ProxyParam* proxy,
                const uint8_t* initialData, int initialLength, TavHandle* handleOut = nullptr);
    int CreateSession(tagConnectParam* record, bool useSystemProxy, const ProxyParam* proxy,
                      const uint8_t* initialData, int initialLength,
                      TavHandle* handleOut = nullptr);
    int IsConnect(TavHandle handle);
    // 0 when done, 1 when the close waits for the end of the session's current notification.
    int Disconnect(TavHandle handle);
    int SendData(TavHandle handle, const void* data, int length);
    int SendFile(TavHandle handle, int value);
    int GetLastError(char* buffer, int size);
    void DeleteSession(TavHandle handle);
    int SetCommOptions(uint32_t option, const char* title, uintptr_t windowOrSession, int flags,
                       void* data);
    int GetConnectStatus(TavHandle handle, int query);
    int ReadRecvData(TavHandle handle, void* buffer, int size);
    void SetControlColor(int which, const void* colours);
    void SetWindowEntries(CommWindowEntries entries) { windows_ = std::move(entries); }
    void OpenStatusWindow(TavHandle session, int* testSwitch) {
        if (windows_.openStatus) windows_.openStatus(session, testSwitch);
    }
    void CloseStatusWindow() {
        if (windows_.closeStatus) windows_.closeStatus();
    }
    CommStatusMonitor& statusMonitor() { return statusMonitor_; }

    CSession* Find(TavHandle handle);
    size_t liveCount();

    // What the sessions use.
    ui::UINT notifyMessage() const { return notifyMessage_; }
    const std::string& profilePath() const { return profilePath_; }
    bool cookieSwitch() const { return cookieSwitch_; }
    void SetCookieSwitch(bool on) { cookieSwitch_ = on; }
    // TCP_NODELAY on session sockets (on by default; the benchmarks compare both).
    bool noDelay() const { return noDelay_; }
    void SetNoDelay(bool on) { noDelay_ = on; }
    // How long a connected session may stay in negotiation (proxy hand-shake, login) without
    // coming online before it is reported as failed and closed.
    int negotiationTimeoutMs() const { return negotiationTimeoutMs_; }
    void SetNegotiationTimeoutMs(int ms) { negotiationTimeoutMs_ = ms; }
    CommLog& log() { return log_; }
    const SitePublicInfo& siteInfo() const { return site_; }
    // The settings windows edit the record in place and write it back.
    SitePublicInfo& mutableSiteInfo() { return site_; }
    void ReloadSiteInfo();
    void SetLastError(const std::string& text);
    // A session whose deletion waited for the end of a notification is now idle.
    void SessionIdle(CSession* session);
    const ControlColorTable& controlColors() const { return colors_; }

  private:
    std::optional<ProxyParam> ChooseProxy(bool external, bool useSystemProxy,
                                          const ProxyParam* given) const;
    void FlushDying();

    std::mutex mutex_;  // the live list and the last error
    std::map<TavHandle, std::unique_ptr<CSession>> live_;
    std::vector<std::unique_ptr<CSession>> dying_;
    bool flushPosted_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::string lastError_;
    ui::UINT notifyMessage_ = 0;
    std::string profilePath_;
    std::string zephyrPath_;
    bool cookieSwitch_ = false;
    bool noDelay_ = true;
    int negotiationTimeoutMs_ = 30000;
    SitePublicInfo site_{};
    CommLog log_;
    ControlColorTable colors_{};
    CommWindowEntries windows_;
    CommStatusMonitor statusMonitor_;
    const void* colorTable_ = nullptr;
};
