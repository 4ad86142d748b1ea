// A joinable thread that never outlives its object: the destructor waits for the body to end.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "base/sync.h"

namespace base {

// Windows priority values; accepted and ignored (every thread runs at normal priority).
inline constexpr int kThreadPriorityLowest = -2;
inline constexpr int kThreadPriorityBelowNormal = -1;
inline constexpr int kThreadPriorityNormal = 0;
inline constexpr int kThreadPriorityAboveNormal = 1;
inline constexpr int kThreadPriorityHighest = 2;

class Thread {
  public:
    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs `body` on a new thread. False when a thread is still attached (join it first) or the
    // system refuses a new one.
    bool Start(std::function<void()> body, int priority = kThreadPriorityNormal);
    // Waits for the body to end and joins. True when no thread is attached afterwards; false on
    // time-out. Waits on the UI thread run the wait pump (base/sync.h).
    bool Join(uint32_t timeoutMs = kInfinite);
    // Started and its body has not ended yet.
    bool IsRunning() const;
    // Kernel thread id, 0 before the body has started.
    uint32_t Id() const { return id_.load(); }
    void SetPriority(int) {}

  private:
    std::thread thread_;
    std::shared_ptr<Event> finished_;  // manual reset, set when the body returns; shared with it
    std::atomic<uint32_t> id_{0};
};

}  // namespace base
