// The connection framework's I/O thread: one event loop on which the long connection, its timers
// and its proxy tunnel run, and the timer manager whose "second" the heartbeat counts in.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "base/event_loop.h"
#include "base/thread.h"

namespace trading {

class CSelectorIo {
  public:
    CSelectorIo();
    ~CSelectorIo();  // ends the loop and joins the thread
    CSelectorIo(const CSelectorIo&) = delete;
    CSelectorIo& operator=(const CSelectorIo&) = delete;

    // Starts the thread (first call only). The first call must come from the process's main
    // thread when no event loop exists yet: the application object is made there.
    void Start();
    // Ends the loop and joins the thread for good: later starts are refused, later tasks are
    // dropped (the end of the process).
    void Stop();
    bool IsRunning() const { return loop_.load() != nullptr; }
    bool IsIoThread() const;
    // The I/O thread's loop (starting the thread when needed); null once stopped.
    base::EventLoop* Loop();
    void Post(std::function<void()> task);
    // Runs the task on the I/O thread and waits for it; on the I/O thread itself it runs at
    // once. A wait on the UI thread keeps serving the messages other threads send to it.
    // Nothing runs once stopped.
    void RunAndWait(const std::function<void()>& task);

  private:
    std::mutex mutex_;
    base::Thread thread_;
    std::atomic<base::EventLoop*> loop_{nullptr};
    std::atomic<uint32_t> threadId_{0};
    bool stopped_ = false;  // guarded by mutex_
};

// The timer manager of the framework: its start makes the I/O thread run, where the timers are.
class CVornTimerMgrImp {
  public:
    int Start();
    // The length of one timer second in milliseconds (1000; tests shorten it).
    void SetTickMs(uint32_t ms) { tickMs_ = ms; }
    uint32_t TickMs() const { return tickMs_.load(); }

  private:
    std::atomic<uint32_t> tickMs_{1000};
};

CVornTimerMgrImp& TimerManager();

}  // namespace trading
