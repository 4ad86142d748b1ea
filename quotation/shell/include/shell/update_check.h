// The update check of the quotation client: on a thread of its own it asks the update server
// named in update.ini for its update.ini and compares the versions; when ours is older the
// update is pending (the trading client then waits) and the first-stage updater starts with
// " 1". Any failure means no update.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace shell {

// update.ini of the program folder, section "Update".
struct UpdateSettings {
    long version = 0;    // "VERSION"
    std::string host;    // "IP": a host name or address, optionally ":port"
    uint16_t port = 80;
    std::string updater;  // "Ostrel": the first-stage updater, a file of the program folder
};
UpdateSettings ReadUpdateSettings();

// The "VERSION" of the [Update] section in the body of an HTTP answer ("HTTP/1.x 200" only);
// nothing for any other answer.
std::optional<long> ParseRemoteVersion(std::string_view response);

// A plain GET of `path` on host:port, read until the server closes (at most `limit` bytes);
// empty on any failure. Runs on the calling thread: never on the user-interface thread.
std::string HttpGetText(const std::string& host, uint16_t port, const std::string& path,
                        size_t limit);

class UpdateCheck {
  public:
    UpdateCheck() = default;
    ~UpdateCheck();  // waits for the thread
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    // Starts the thread (once); nothing happens without a configured host.
    void Start();
    bool IsPending() const { return m_pending; }
    bool IsDone() const { return m_done; }
    // The updater that was started (its program folder path), empty when none.
    std::string StartedUpdater() const;

  private:
    void Run(UpdateSettings settings);

    std::thread m_thread;
    std::atomic<bool> m_pending{false};
    std::atomic<bool> m_done{false};
    std::string m_started;  // written by the thread before m_done
};

}  // namespace shell
