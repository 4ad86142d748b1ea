// The worker-thread base of the quotation client: a wake-up event, the thread, a state word and
// the worker's run flag. Stopping clears the run flag, wakes the worker, marks the state as
// stopping and waits for the thread to end (a wait on the user-interface thread keeps serving the
// messages sent to it, so a worker that is sending to a window can still finish).
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "base/sync.h"
#include "base/thread.h"

class TavThread {
  public:
    static constexpr int kStateStopping = 3;

    TavThread();
    // Stops a running thread.
    virtual ~TavThread();
    TavThread(const TavThread&) = delete;
    TavThread& operator=(const TavThread&) = delete;

    // Runs `body` on a worker thread; `runFlag` (owned by the worker object, may be null) is
    // cleared by Stop. False when a thread already runs or cannot be started.
    bool StartThread(std::function<void()> body, std::atomic<int>* runFlag);
    // 1 when a thread was stopped, 0 when none was running.
    virtual int Stop();

    bool IsRunning() const { return thread_ != nullptr && thread_->IsRunning(); }
    int state() const { return state_.load(); }
    // The worker waits on it between rounds; Stop signals it.
    base::Event& wakeEvent() { return *wake_; }

  private:
    int StopThread();

    std::unique_ptr<base::Event> wake_;
    std::unique_ptr<base::Thread> thread_;
    std::atomic<int> state_{0};
    std::atomic<int>* runFlag_ = nullptr;
};
