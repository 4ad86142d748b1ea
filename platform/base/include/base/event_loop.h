// The process's event loop and the per-thread loops of worker threads.
//
// Every thread that waits for timers, sockets or posted tasks does so through an EventLoop. The
// application's thread has the main loop (EventLoop::Main()); a worker thread gets its own loop
// with its own timers and descriptor watches the first time it calls EventLoop::Current().
//
// Contract with the window layer (platform/ui):
// - The process has exactly one application object. The first use of any loop creates it, unless
//   one exists already: when a factory was installed with SetApplicationFactory(), the factory
//   makes it (the window layer makes its widget application there); otherwise a window-less core
//   application is made. A window layer that creates its application itself before the first use
//   of a loop is fine as well. Either way, the thread that creates the application owns the main
//   loop; that must be the process's main thread.
// - All loops of a thread share the thread's one event dispatcher. Run(), RunUntil() and
//   ProcessPending() therefore dispatch everything that is queued for the thread, including the
//   window layer's own events and posted messages, and the window layer's own loops (modal loops,
//   message boxes, its main message loop) serve this layer's tasks, timers and descriptor watches.
//   The window layer can also put its own queue processing on the loop by posting a task.
// - Quit() ends the innermost Run() of its loop. Nobody may call the application's own
//   quit()/exit(): those end every loop of the main thread and keep later loops from starting.
//   The window layer turns off quit-on-last-window-closed for the same reason.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace base {

// Makes the process's application object from the arguments; returns it (any non-null value),
// or null to fall back to the window-less application. argc and argv stay valid for the
// process's lifetime. It runs on the thread of the first loop use and must not use a loop itself.
using ApplicationFactory = void* (*)(int* argc, char** argv);

// Installs the factory. False (and no effect) when the application exists already.
bool SetApplicationFactory(ApplicationFactory factory);

// Keeps a copy of the program's arguments for the application object (which needs arguments
// that outlive it). Without a call the application gets the program's path as its only argument.
// No effect once the application exists.
void SetApplicationArguments(int argc, const char* const* argv);

// Creates the application object now when there is none yet (see the contract above). The first
// call also puts number formatting back to the C locale (LC_NUMERIC), which the application's
// construction takes from the environment.
void EnsureApplication();

class EventLoop {
  public:
    using Task = std::function<void()>;
    using TimerId = uint64_t;  // never 0
    using WatchId = uint64_t;  // never 0

    // Conditions of a descriptor watch.
    enum : unsigned { kReadable = 1, kWritable = 2 };

    // The loop of the application's thread (creating the application when needed).
    static EventLoop* Main();
    // The loop of the calling thread: the main loop on the application's thread, otherwise the
    // thread's own loop, made on first use and destroyed when the thread ends (after everything
    // the thread created on it, such as sockets, must be gone).
    static EventLoop* Current();

    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;
    ~EventLoop();

    // True on the thread this loop belongs to.
    bool IsLoopThread() const;

    // Queues a task to run on the loop's thread; callable from any thread. Tasks run in the order
    // they were posted whenever the thread dispatches events.
    void Post(Task task);

    // Timers fire on the loop's thread while it dispatches. A single-shot timer is gone once it
    // has fired; a repeating one fires until cancelled (also from inside its own callback).
    // Intervals are milliseconds, negative ones count as 0. Callable from any thread: from
    // another thread the timer is made by a posted task, and the id is valid at once.
    TimerId SetTimer(int64_t intervalMs, bool repeat, Task callback);
    TimerId SingleShot(int64_t intervalMs, Task callback) {
        return SetTimer(intervalMs, false, std::move(callback));
    }
    TimerId Repeating(int64_t intervalMs, Task callback) {
        return SetTimer(intervalMs, true, std::move(callback));
    }
    // True when the timer was live and is now cancelled (or, from another thread, when the
    // request was queued). Cancelling an unknown or finished timer is harmless.
    bool CancelTimer(TimerId id);

    // Watches a descriptor: `callback` gets kReadable or kWritable while the condition holds and
    // is enabled (level-triggered: the callback should consume the condition or switch it off).
    // Errors and hang-ups of the descriptor count as readable. The descriptor stays the caller's;
    // remove the watch before closing it. Callable from any thread, like timers.
    WatchId WatchFd(int fd, unsigned events, std::function<void(unsigned ready)> callback);
    // Changes the enabled conditions (0 pauses the watch).
    bool SetWatchEvents(WatchId id, unsigned events);
    // Removes the watch; safe inside its own callback. No callback follows.
    bool Unwatch(WatchId id);

    // Dispatches until Quit(); returns Quit's code. A Quit() that came while no Run() was active
    // makes the next Run() return at once. Nested Run()s are allowed; Quit ends the innermost.
    int Run();
    // Ends the innermost Run() with `code`; from another thread the request is posted.
    void Quit(int code = 0);

    // One pass: dispatches what is pending now without waiting; true when anything was handled.
    bool ProcessPending();

    // Dispatches until `done` returns true (checked before the first pass and after every
    // pass) or `timeoutMs` passes (negative: no limit). Returns whether `done` held. Waiting
    // passes end only on an event of this thread: another thread that changes what `done`
    // looks at posts a task (an empty one will do) to have it seen.
    bool RunUntil(const std::function<bool()>& done, int64_t timeoutMs);

    struct Impl;

  private:
    EventLoop();
    std::unique_ptr<Impl> impl_;
};

}  // namespace base
