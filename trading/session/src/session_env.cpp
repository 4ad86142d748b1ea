/*
 * Provides the session's environment and notifier through atomic pointers that can be swapped at
 * run time. Without an installed environment the built-in defaults answer; a missing notifier is
 * passed on as null, which callers must check.
 */
#include "trading/session_env.h"

#include <atomic>
#include <mutex>

#include "base/path.h"

namespace trading {
namespace {

class DefaultEnvironment : public SessionEnvironment {
  public:
    std::string ConfigIniPath() const override { return base::ProgramFolder() + "Config.ini"; }
    std::string SessionId() const override { return {}; }
    std::string AccountId() const override { return {}; }
    ProxySettings Proxy() const override { return {}; }
    void SetPushTargetThroughProxy(const std::string& host, int port) override {
        // Host and port change together under the lock, so a reader cannot get the host of one
        // target with the port of another.
        std::lock_guard<std::mutex> lock(mutex_);
        target_ = {host, port};
    }
    std::pair<std::string, int> PushTargetThroughProxy() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return target_;
    }
    bool PrintPackets() const override { return false; }

  private:
    mutable std::mutex mutex_;
    std::pair<std::string, int> target_{"", 0};
};

DefaultEnvironment& Defaults() {
    static DefaultEnvironment* env = new DefaultEnvironment();  // outlives every user
    return *env;
}

std::atomic<SessionEnvironment*> g_env{nullptr};
std::atomic<SessionNotifier*> g_notifier{nullptr};

}  // namespace

// Only the pointer is stored: the object must outlive its use. Null brings back the defaults.
void InstallSessionEnvironment(SessionEnvironment* env) { g_env = env; }
void InstallSessionNotifier(SessionNotifier* notifier) { g_notifier = notifier; }

SessionEnvironment& SessionEnv() {
    SessionEnvironment* env = g_env.load();
    return env ? *env : Defaults();
}

SessionNotifier* Notifier() { return g_notifier.load(); }

}  // namespace trading
