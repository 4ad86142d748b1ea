// What the connection layer reads of the program's settings and whom it tells about the push
// connection. The program's settings object and the session manager provide these; until one is
// installed the defaults below apply (no proxy, no session, nothing told).
#pragma once

#include <string>
#include <utility>

namespace trading {

// Proxy types, numbered as the settings keep them.
enum class ProxyType : int { kNone = 0, kHttp = 1, kSocks4 = 2, kSocks5 = 3 };

// A type through which connections open a tunnel.
inline bool IsTunnelProxy(ProxyType type) {
    return type == ProxyType::kHttp || type == ProxyType::kSocks4 || type == ProxyType::kSocks5;
}

struct ProxySettings {
    ProxyType type = ProxyType::kNone;
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
};

class SessionEnvironment {
  public:
    virtual ~SessionEnvironment() = default;
    // Config.ini (Windows form).
    virtual std::string ConfigIniPath() const = 0;
    // The session id of the authentication and the account id of the session.
    virtual std::string SessionId() const = 0;
    virtual std::string AccountId() const = 0;
    virtual ProxySettings Proxy() const = 0;
    // The broadcast address that a proxy tunnels to; the connection manager sets it.
    virtual void SetPushTargetThroughProxy(const std::string& host, int port) = 0;
    virtual std::pair<std::string, int> PushTargetThroughProxy() const = 0;
    // Config.ini "Info"/"Print" is "1".
    virtual bool PrintPackets() const = 0;
};

class SessionNotifier {
  public:
    virtual ~SessionNotifier() = default;
    // The transaction table is bound again (after a reconnection to another server).
    virtual void BindTranCodes() = 0;
    // The push port could not be opened ("打开广播端口失败！").
    virtual void ShowPushPortFailure() = 0;
    // The push connection came up (1) or went down (2): message 1148 to the windows of kind 57.
    virtual void OnPushConnectionState(int state) = 0;
};

// Installed once at start-up (null puts the defaults back); the objects outlive their use.
void InstallSessionEnvironment(SessionEnvironment* env);
void InstallSessionNotifier(SessionNotifier* notifier);
SessionEnvironment& SessionEnv();
// Null when none is installed.
SessionNotifier* Notifier();

}  // namespace trading
