// Events, waits on one or several events, locks, and the wait pump of the UI thread.
//
// Waits on the UI thread and the pump: a thread that blocks in a plain wait can no longer serve
// messages that other threads send to its windows, and a worker that waits for such a send while
// the UI thread waits for the worker deadlocks. So every wait here (Event::Wait, WaitForEvents,
// Sleep, Thread::Join), when it runs on the UI thread and a pump is installed, calls the pump
// once as it starts and again each time WakeUiWaits() is called, until its own condition holds
// or its time runs out. The window layer installs the pump (serve the sends queued for the UI
// thread) and calls WakeUiWaits() whenever it queues one. Without a pump, or on other threads,
// the waits simply wait. The pump may re-enter waits; a pump's running time counts against the
// time-out of the wait that called it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <span>
#include <vector>

namespace base {

// Values as the Windows waits return them.
inline constexpr uint32_t kInfinite = 0xFFFFFFFF;
inline constexpr uint32_t kWaitObject0 = 0;  // + index of the signalled event
inline constexpr uint32_t kWaitTimeout = 258;
inline constexpr uint32_t kWaitFailed = 0xFFFFFFFF;

namespace detail {
struct Waiter;
}

class Event {
  public:
    // An auto-reset event is reset by the one wait that it releases; a manual-reset event stays
    // set until Reset().
    explicit Event(bool manualReset = false, bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // kWaitObject0 or kWaitTimeout.
    uint32_t Wait(uint32_t timeoutMs = kInfinite);

  private:
    friend uint32_t WaitForEvents(std::span<Event* const>, bool, uint32_t);
    friend struct WaitAccess;
    const bool manualReset_;
    bool set_;                              // guarded by the process-wide wait lock
    std::vector<detail::Waiter*> waiters_;  // same
};

// Waits until one (waitAll false) or all (waitAll true) of the events are set. Returns
// kWaitObject0 + the lowest index of a set event (waitAll: kWaitObject0), kWaitTimeout, or
// kWaitFailed for an empty list or a null entry. Auto-reset events are reset only by the wait
// that they release: waitAll takes all of them at once or none.
uint32_t WaitForEvents(std::span<Event* const> events, bool waitAll, uint32_t timeoutMs);
inline uint32_t WaitForEvents(std::initializer_list<Event*> events, bool waitAll,
                              uint32_t timeoutMs) {
    return WaitForEvents(std::span<Event* const>(events.begin(), events.size()), waitAll,
                         timeoutMs);
}

// The pump of UI-thread waits (see the top of this file). nullptr removes it.
using WaitPump = void (*)();
void SetWaitPump(WaitPump pump);
// The installed pump, so that code replacing it for a while can put it back.
WaitPump GetWaitPump();
// Makes the UI thread's waits run the pump once more. Any thread may call it.
void WakeUiWaits();

// The UI thread: the thread that called MarkUiThread(), or else the process's main thread.
void MarkUiThread();
bool IsUiThread();
// Kernel thread id of the caller.
uint32_t CurrentThreadId();

// Locks. Critical sections re-enter, hence RecursiveMutex; TimedMutex for waits with a limit.
using Mutex = std::mutex;
using RecursiveMutex = std::recursive_mutex;
using TimedMutex = std::timed_mutex;
using ConditionVariable = std::condition_variable;
using ConditionVariableAny = std::condition_variable_any;
using Lock = std::unique_lock<std::mutex>;

}  // namespace base
