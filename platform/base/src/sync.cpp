#include "base/sync.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "base/clock.h"

namespace base {
namespace detail {

// One blocked wait. Events know their waiters, so that Set wakes only the waits that watch it.
struct Waiter {
    std::condition_variable cv;
};

}  // namespace detail

namespace {

// All event state sits under one lock: a wait on several events then checks and takes them
// atomically without lock ordering.
std::mutex& WaitLock() {
    static auto* lock = new std::mutex;  // never destroyed: waits may run during exit
    return *lock;
}

std::atomic<WaitPump> g_pump{nullptr};
// Under WaitLock(): how often WakeUiWaits() was called, and the UI-thread waits to wake.
uint64_t g_wakeCount = 0;
std::vector<detail::Waiter*>& UiWaiters() {
    static auto* waiters = new std::vector<detail::Waiter*>;
    return *waiters;
}

std::atomic<uint32_t> g_uiThread{0};

void Unlink(std::vector<detail::Waiter*>& list, detail::Waiter* w) {
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

}  // namespace

struct WaitAccess {
    // Takes what the wait needs when it is there. Returns the index or -1. Caller holds the lock.
    static int TryTake(std::span<Event* const> events, bool waitAll) {
        if (waitAll) {
            for (Event* e : events)
                if (!e->set_) return -1;
            for (Event* e : events)
                if (!e->manualReset_) e->set_ = false;
            return 0;
        }
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i]->set_) {
                if (!events[i]->manualReset_) events[i]->set_ = false;
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // The one wait of this file. An empty list waits for the time-out only (Sleep).
    static uint32_t Wait(std::span<Event* const> events, bool waitAll, uint32_t timeoutMs) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        const bool infinite = timeoutMs == kInfinite;
        const bool ui = g_pump.load() != nullptr && IsUiThread();

        detail::Waiter self;
        std::unique_lock<std::mutex> lock(WaitLock());
        bool linked = false;
        auto unlink = [&] {
            if (!linked) return;
            for (Event* e : events) Unlink(e->waiters_, &self);
            if (ui) Unlink(UiWaiters(), &self);
            linked = false;
        };
        // Force a pump as the wait starts: a send queued before it began must be served too.
        uint64_t pumpedAt = g_wakeCount - 1;
        for (;;) {
            int taken = TryTake(events, waitAll);
            if (taken >= 0) {
                unlink();
                return kWaitObject0 + static_cast<uint32_t>(taken);
            }
            if (ui && pumpedAt != g_wakeCount) {
                pumpedAt = g_wakeCount;
                WaitPump pump = g_pump.load();
                if (pump != nullptr) {
                    lock.unlock();
                    pump();
                    lock.lock();
                    continue;  // the pump may have set what we wait for
                }
            }
            if (!infinite && Clock::now() >= deadline) {
                unlink();
                return kWaitTimeout;
            }
            if (!linked) {
                for (Event* e : events) e->waiters_.push_back(&self);
                if (ui) UiWaiters().push_back(&self);
                linked = true;
            }
            if (infinite)
                self.cv.wait(lock);
            else
                self.cv.wait_until(lock, deadline);
        }
    }
};

Event::Event(bool manualReset, bool initiallySet) : manualReset_(manualReset), set_(initiallySet) {}

Event::~Event() = default;

void Event::Set() {
    std::lock_guard<std::mutex> lock(WaitLock());
    set_ = true;
    for (detail::Waiter* w : waiters_) w->cv.notify_one();
}

void Event::Reset() {
    std::lock_guard<std::mutex> lock(WaitLock());
    set_ = false;
}

bool Event::IsSet() const {
    std::lock_guard<std::mutex> lock(WaitLock());
    return set_;
}

uint32_t Event::Wait(uint32_t timeoutMs) {
    Event* self = this;
    return WaitAccess::Wait(std::span<Event* const>(&self, 1), false, timeoutMs);
}

uint32_t WaitForEvents(std::span<Event* const> events, bool waitAll, uint32_t timeoutMs) {
    if (events.empty()) return kWaitFailed;
    for (Event* e : events)
        if (e == nullptr) return kWaitFailed;
    return WaitAccess::Wait(events, waitAll, timeoutMs);
}

void Sleep(uint32_t ms) {
    if (g_pump.load() != nullptr && IsUiThread()) {
        WaitAccess::Wait({}, false, ms);
        return;
    }
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetWaitPump(WaitPump pump) {
    g_pump.store(pump);
    WakeUiWaits();
}

WaitPump GetWaitPump() { return g_pump.load(); }

void WakeUiWaits() {
    std::lock_guard<std::mutex> lock(WaitLock());
    ++g_wakeCount;
    for (detail::Waiter* w : UiWaiters()) w->cv.notify_one();
}

uint32_t CurrentThreadId() {
    thread_local const uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
}

void MarkUiThread() { g_uiThread.store(CurrentThreadId()); }

bool IsUiThread() {
    uint32_t ui = g_uiThread.load();
    uint32_t self = CurrentThreadId();
    if (ui != 0) return self == ui;
    return self == static_cast<uint32_t>(getpid());
}

}  // namespace base
