// What the sessions hand to the status window: a copy of every notification with the session's
// address, port and server kind, queued for the window and taken by it on its own thread's next
// turn. A session never waits for the window: it copies at most kMaxCopiedBytes of a packet and
// wakes the window once per batch.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/comm_binding.h"

struct StatusEvent {
    CommNotifyData record;  // data and pointer cleared: see bytes and text
    std::string text;       // the error text of kind 2
    std::vector<uint8_t> bytes;
    bool hasEnd = false;  // the session had its connecting end
    std::string address;
    uint16_t port = 0;
};

class CommStatusMonitor {
  public:
    static constexpr size_t kMaxCopiedBytes = 64 * 1024;

    // `wake` is called (from the recording thread) when the queue turns non-empty.
    void Attach(std::function<void()> wake);
    void Detach();
    bool active() const { return active_; }
    void Record(const CommNotifyData& record, bool hasEnd, const std::string& address,
                uint16_t port);
    std::deque<StatusEvent> Take();

  private:
    std::mutex mutex_;
    std::deque<StatusEvent> queue_;
    std::function<void()> wake_;
    bool active_ = false;
};
