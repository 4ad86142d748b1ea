// The event loop over Qt Core: one application object per process, one dispatcher per thread.
#include "base/event_loop.h"

#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace base {

namespace {

// Process-wide application state; never destroyed, since the application outlives main().
struct AppState {
    std::mutex mutex;
    ApplicationFactory factory = nullptr;
    std::vector<std::string> args;
    // What the application object sees; both must outlive it.
    int argc = 0;
    // Points into the strings of args, so args must not change once the application exists.
    std::vector<char*> argv;
};

AppState& App() {
    static AppState* state = new AppState;
    return *state;
}

std::string ProgramPath() {
    char buf[4096];
    // readlink does not terminate the text, so the length it returns is what delimits the path.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return "program";
    return std::string(buf, static_cast<size_t>(n));
}

QEvent::Type TaskEventType() {
    // The static registers the type once for the process; a second registration would give another
    // number, and LoopObject would not recognise the events.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Carries a task through Qt's event queue. Qt deletes the event after delivery, or when its
// receiver goes away, and the task goes with it.
class TaskEvent : public QEvent {
  public:
    explicit TaskEvent(EventLoop::Task t) : QEvent(TaskEventType()), task(std::move(t)) {}
    EventLoop::Task task;
};

// Callbacks run inside Qt's dispatch, which an exception must never cross.
template <typename F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "event loop: %s threw: %s\n", what, e.what());
    } catch (...) {
        std::fprintf(stderr, "event loop: %s threw an unknown exception\n", what);
    }
}

// Qt timers take an int. Thirty days, 2592000000 ms, is cut to 2147483647, a little under 25 days;
// negative intervals fire as soon as possible.
int ClampInterval(int64_t ms) {
    if (ms < 0) return 0;
    if (ms > INT32_MAX) return INT32_MAX;
    return static_cast<int>(ms);
}

// Called with the state's mutex held; the application is never destroyed.
void CreateApplication(AppState& app) {
    if (app.args.empty()) app.args.push_back(ProgramPath());
    app.argv.clear();
    // The pointers are taken after the last change to args, since adding a string could move the
    // others. The closing null is not counted in argc.
    for (std::string& a : app.args) app.argv.push_back(a.data());
    app.argv.push_back(nullptr);
    app.argc = static_cast<int>(app.args.size());
    if (app.factory) app.factory(&app.argc, app.argv.data());
    // Covers both a missing factory and one that created nothing. Qt keeps a reference to argc,
    // which is why it lives in the state and not on the stack.
    if (!QCoreApplication::instance()) new QCoreApplication(app.argc, app.argv.data());
}

}  // namespace

bool SetApplicationFactory(ApplicationFactory factory) {
    std::lock_guard lock(App().mutex);
    // The factory is consulted once, when the application is created, so a later one is refused
    // and not silently ignored.
    if (QCoreApplication::instance()) return false;
    App().factory = factory;
    return true;
}

void SetApplicationArguments(int argc, const char* const* argv) {
    std::lock_guard lock(App().mutex);
    if (QCoreApplication::instance()) return;
    App().args.clear();
    // Also stops at a null entry, so argc may be larger than the real list.
    for (int i = 0; i < argc && argv && argv[i]; ++i) App().args.emplace_back(argv[i]);
}

void EnsureApplication() {
    static std::atomic<bool> ready{false};
    if (ready.load(std::memory_order_acquire)) return;
    AppState& app = App();
    std::lock_guard lock(app.mutex);
    // Another thread may have finished the work while this one waited for the mutex.
    if (ready.load(std::memory_order_relaxed)) return;
    if (!QCoreApplication::instance()) CreateApplication(app);
    // The application adopts the environment's locale; numbers in this system are always
    // written and read the C way. Also when the window layer made the application itself.
    std::setlocale(LC_NUMERIC, "C");
    ready.store(true, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------

class LoopObject;

// The state behind a loop. The pending set has its own mutex and the id counter is atomic, so
// other threads may use those; the maps, the retired list and the quit fields are changed only on
// the loop's thread, which other threads reach by posting a task.
struct EventLoop::Impl {
    struct Timer {
        int qtId = 0;
        bool repeat = false;
        std::shared_ptr<Task> callback;
    };
    // Qt's notifier handles one direction, so a watch owns two and switches them on or off as
    // wanted.
    struct Watch {
        int fd = -1;
        unsigned events = 0;
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
        std::shared_ptr<std::function<void(unsigned)>> callback;
    };

    // Its thread decides where posted tasks and timer events run.
    std::unique_ptr<LoopObject> object;
    QThread* thread = nullptr;
    // Timers and watches share the counter, so one pending set serves both. It starts at 1 because
    // 0 means no timer or watch.
    std::atomic<uint64_t> nextId{1};

    // Ids handed out to other threads whose timer or watch a posted task still has to make;
    // cancelling one before that removes it here.
    std::mutex pendingMutex;
    std::unordered_set<uint64_t> pending;

    // Loop thread only.
    std::unordered_map<TimerId, Timer> timers;
    // Leads from the id Qt reports in a timer event back to ours; entries are added and removed
    // together with those in timers.
    std::unordered_map<int, TimerId> timerByQtId;
    std::unordered_map<WatchId, Watch> watches;
    std::vector<std::unique_ptr<QSocketNotifier>> retired;
    bool sweepPosted = false;
    // The nested Run calls, innermost last.
    std::vector<QEventLoop*> running;
    // Remembers a Quit that came while no Run was active; the next Run consumes it.
    bool quitPending = false;
    int quitCode = 0;
    std::unique_ptr<QEventLoop> dispatcherKeeper;

    bool OnThread() const { return QThread::currentThread() == thread; }

    // Whoever erases the id decides its fate: the posted task then creates the timer or watch, or
    // a cancel stops it. The other side gets false, so the two cannot both succeed.
    bool TakePending(uint64_t id) {
        std::lock_guard lock(pendingMutex);
        return pending.erase(id) != 0;
    }
    void AddPending(uint64_t id) {
        std::lock_guard lock(pendingMutex);
        pending.insert(id);
    }

    void PostTask(Task task);
    void StartTimer(TimerId id, int64_t intervalMs, bool repeat, Task callback);
    bool StopTimer(TimerId id);
    void FireTimer(int qtId);
    void AddWatch(WatchId id, int fd, unsigned events, std::function<void(unsigned)> callback);
    bool ChangeWatch(WatchId id, unsigned events);
    bool RemoveWatch(WatchId id);
    void FireWatch(WatchId id, unsigned condition);
    void Retire(std::unique_ptr<QSocketNotifier> notifier);
    void DoQuit(int code);
};

// The loop's anchor on its thread: receives posted tasks and timer events.
class LoopObject : public QObject {
  public:
    explicit LoopObject(EventLoop::Impl* impl) : impl_(impl) {}

  protected:
    bool event(QEvent* e) override {
        if (e->type() == TaskEventType()) {
            Guarded("task", [&] {
                auto* te = static_cast<TaskEvent*>(e);
                if (te->task) te->task();
            });
            return true;
        }
        // Timer events take this route, as QObject::event calls timerEvent.
        return QObject::event(e);
    }
    void timerEvent(QTimerEvent* e) override { impl_->FireTimer(e->timerId()); }

  private:
    EventLoop::Impl* impl_;
};

void EventLoop::Impl::PostTask(Task task) {
    // postEvent may be called from any thread and takes ownership of the event. Tasks posted by
    // one thread run in the order of posting.
    QCoreApplication::postEvent(object.get(), new TaskEvent(std::move(task)));
}

void EventLoop::Impl::StartTimer(TimerId id, int64_t intervalMs, bool repeat, Task callback) {
    // Must run on the loop's thread, because Qt does not start a timer for an object of another
    // thread.
    int qtId = object->startTimer(ClampInterval(intervalMs), Qt::PreciseTimer);
    if (qtId == 0) return;
    Timer t;
    t.qtId = qtId;
    t.repeat = repeat;
    t.callback = std::make_shared<Task>(std::move(callback));
    timers.emplace(id, std::move(t));
    timerByQtId.emplace(qtId, id);
}

bool EventLoop::Impl::StopTimer(TimerId id) {
    auto it = timers.find(id);
    // The timer may have been requested by another thread whose task has not run yet; taking the
    // id out of the pending set cancels it.
    if (it == timers.end()) return TakePending(id);
    object->killTimer(it->second.qtId);
    timerByQtId.erase(it->second.qtId);
    timers.erase(it);
    return true;
}

void EventLoop::Impl::FireTimer(int qtId) {
    auto byQt = timerByQtId.find(qtId);
    if (byQt == timerByQtId.end()) return;
    auto it = timers.find(byQt->second);
    // The callback may cancel this or any timer, or set new ones: hold our own reference.
    std::shared_ptr<Task> callback = it->second.callback;
    // A one-shot timer is removed before its callback runs, so cancelling it from inside returns
    // false. The iterator is invalid from here on.
    if (!it->second.repeat) StopTimer(it->first);
    Guarded("timer", [&] {
        if (*callback) (*callback)();
    });
}

void EventLoop::Impl::AddWatch(WatchId id, int fd, unsigned events,
                               std::function<void(unsigned)> callback) {
    Watch w;
    w.fd = fd;
    w.events = events & (kReadable | kWritable);
    w.callback = std::make_shared<std::function<void(unsigned)>>(std::move(callback));
    w.read = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    w.write = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    // A new notifier starts enabled, so the unwanted direction has to be switched off at once.
    w.read->setEnabled((w.events & kReadable) != 0);
    w.write->setEnabled((w.events & kWritable) != 0);
    // The lambda holds the id and not the watch, so FireWatch can look up whether the watch still
    // exists. With the loop object as context, the connection ends when that object is destroyed.
    QObject::connect(w.read.get(), &QSocketNotifier::activated, object.get(),
                     [this, id] { FireWatch(id, kReadable); });
    QObject::connect(w.write.get(), &QSocketNotifier::activated, object.get(),
                     [this, id] { FireWatch(id, kWritable); });
    watches.emplace(id, std::move(w));
}

bool EventLoop::Impl::ChangeWatch(WatchId id, unsigned events) {
    auto it = watches.find(id);
    if (it == watches.end()) return false;
    Watch& w = it->second;
    // Events of 0 silence the watch but keep it registered, so it can be switched on again later.
    w.events = events & (kReadable | kWritable);
    w.read->setEnabled((w.events & kReadable) != 0);
    w.write->setEnabled((w.events & kWritable) != 0);
    return true;
}

bool EventLoop::Impl::RemoveWatch(WatchId id) {
    auto it = watches.find(id);
    if (it == watches.end()) return TakePending(id);
    Watch w = std::move(it->second);
    watches.erase(it);
    // A notifier may be the sender of the signal being handled right now: switch it off at once
    // (the descriptor may be closed next) and delete it later from a task of its own.
    Retire(std::move(w.read));
    Retire(std::move(w.write));
    return true;
}

void EventLoop::Impl::Retire(std::unique_ptr<QSocketNotifier> notifier) {
    notifier->setEnabled(false);
    // Cuts the notifier's connections, so it no longer reaches FireWatch while it waits for
    // deletion.
    QObject::disconnect(notifier.get(), nullptr, nullptr, nullptr);
    retired.push_back(std::move(notifier));
    // One sweep empties the whole list, so the two notifiers of a watch, or several watches
    // removed together, share a single task.
    if (!sweepPosted) {
        sweepPosted = true;
        PostTask([this] {
            sweepPosted = false;
            retired.clear();
        });
    }
}

void EventLoop::Impl::FireWatch(WatchId id, unsigned condition) {
    auto it = watches.find(id);
    // An earlier callback in the same round may have removed the watch or dropped this direction,
    // so both are checked again here.
    if (it == watches.end() || (it->second.events & condition) == 0) return;
    // Keeps the function alive if the callback removes its own watch.
    std::shared_ptr<std::function<void(unsigned)>> callback = it->second.callback;
    Guarded("descriptor watch", [&] {
        if (*callback) (*callback)(condition);
    });
}

void EventLoop::Impl::DoQuit(int code) {
    if (running.empty()) {
        quitPending = true;
        quitCode = code;
    } else {
        // Ends the innermost Run only; the outer ones go on.
        running.back()->exit(code);
    }
}

// ---------------------------------------------------------------------------------------------

EventLoop::EventLoop() : impl_(std::make_unique<Impl>()) {
    impl_->object = std::make_unique<LoopObject>(impl_.get());
    // The creating thread owns the loop, matching the thread of the object made just above.
    impl_->thread = QThread::currentThread();
}

EventLoop::~EventLoop() {
    // Timers and notifiers go first, while the object they are tied to still exists. Queued tasks
    // hold a plain pointer to impl_, so the object, and with it the queue, must go before impl_
    // does.
    for (auto& [id, t] : impl_->timers) impl_->object->killTimer(t.qtId);
    impl_->timers.clear();
    impl_->timerByQtId.clear();
    for (auto& [id, w] : impl_->watches) {
        w.read->setEnabled(false);
        w.write->setEnabled(false);
    }
    impl_->watches.clear();
    impl_->retired.clear();
    impl_->object.reset();  // drops the tasks still queued for it
    impl_->dispatcherKeeper.reset();
}

EventLoop* EventLoop::Main() {
    static std::once_flag once;
    static EventLoop* loop = nullptr;  // lives as long as the application: never destroyed
    std::call_once(once, [] {
        EnsureApplication();
        loop = new EventLoop();
        QThread* appThread = QCoreApplication::instance()->thread();
        // The first caller may be on another thread. The object is moved by the thread that
        // created it, as Qt demands, and the recorded owner has to follow or OnThread would be
        // wrong.
        if (appThread != QThread::currentThread()) {
            loop->impl_->object->moveToThread(appThread);
            loop->impl_->thread = appThread;
        }
    });
    return loop;
}

EventLoop* EventLoop::Current() {
    EnsureApplication();
    // The application's thread uses the one main loop, so it does not get a second loop of its
    // own.
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) return Main();
    static thread_local EventLoop* current = nullptr;
    if (!current) {
        current = new EventLoop();
        // An adopted thread gets its dispatcher with its first event loop object.
        current->impl_->dispatcherKeeper = std::make_unique<QEventLoop>();
        // Registered after Qt's own per-thread data, so destroyed before it at thread exit.
        struct Reaper {
            ~Reaper() {
                delete current;
                current = nullptr;
            }
        };
        static thread_local Reaper reaper;
        (void)reaper;
    }
    return current;
}

bool EventLoop::IsLoopThread() const { return impl_->OnThread(); }

// The task is queued even when called on the loop's own thread, so it does not run inside this
// call.
void EventLoop::Post(Task task) { impl_->PostTask(std::move(task)); }

EventLoop::TimerId EventLoop::SetTimer(int64_t intervalMs, bool repeat, Task callback) {
    TimerId id = impl_->nextId.fetch_add(1);
    if (impl_->OnThread()) {
        impl_->StartTimer(id, intervalMs, repeat, std::move(callback));
    } else {
        // The id must be pending before the task is posted; otherwise the loop could run the task
        // first, find no entry and not start the timer.
        impl_->AddPending(id);
        Impl* impl = impl_.get();
        impl_->PostTask([impl, id, intervalMs, repeat, cb = std::move(callback)]() mutable {
            if (impl->TakePending(id)) impl->StartTimer(id, intervalMs, repeat, std::move(cb));
        });
    }
    return id;
}

bool EventLoop::CancelTimer(TimerId id) {
    if (id == 0) return false;
    if (impl_->OnThread()) return impl_->StopTimer(id);
    // Still pending: the posted task will find its id gone and do nothing.
    if (impl_->TakePending(id)) return true;
    Impl* impl = impl_.get();
    // From another thread, true means that the request was queued, not that the timer existed; the
    // callback can still run before this task does.
    impl_->PostTask([impl, id] { impl->StopTimer(id); });
    return true;
}

EventLoop::WatchId EventLoop::WatchFd(int fd, unsigned events,
                                      std::function<void(unsigned ready)> callback) {
    // 0 is the failure value and is refused by Unwatch, so it can be passed there without harm.
    if (fd < 0) return 0;
    WatchId id = impl_->nextId.fetch_add(1);
    if (impl_->OnThread()) {
        impl_->AddWatch(id, fd, events, std::move(callback));
    } else {
        // Pending before posted, as in SetTimer.
        impl_->AddPending(id);
        Impl* impl = impl_.get();
        impl_->PostTask([impl, id, fd, events, cb = std::move(callback)]() mutable {
            if (impl->TakePending(id)) impl->AddWatch(id, fd, events, std::move(cb));
        });
    }
    return id;
}

bool EventLoop::SetWatchEvents(WatchId id, unsigned events) {
    if (impl_->OnThread()) return impl_->ChangeWatch(id, events);
    Impl* impl = impl_.get();
    // Queued behind the task of an earlier WatchFd from the same thread, so the watch is made
    // before its events change.
    impl_->PostTask([impl, id, events] { impl->ChangeWatch(id, events); });
    return true;
}

bool EventLoop::Unwatch(WatchId id) {
    if (id == 0) return false;
    if (impl_->OnThread()) return impl_->RemoveWatch(id);
    if (impl_->TakePending(id)) return true;
    Impl* impl = impl_.get();
    // The watch can still fire until this task runs, so the descriptor is in use until then even
    // though the call has returned.
    impl_->PostTask([impl, id] { impl->RemoveWatch(id); });
    return true;
}

int EventLoop::Run() {
    if (!impl_->OnThread()) {
        std::fprintf(stderr, "event loop: Run() called from a thread that does not own the loop\n");
        return -1;
    }
    // A Quit that came first ends this Run before any event is handled, and is used up by it.
    if (impl_->quitPending) {
        impl_->quitPending = false;
        return impl_->quitCode;
    }
    QEventLoop loop;
    // Registered before exec, so that a Quit from a callback finds this loop.
    impl_->running.push_back(&loop);
    int code = loop.exec();
    impl_->running.pop_back();
    return code;
}

void EventLoop::Quit(int code) {
    if (impl_->OnThread()) {
        impl_->DoQuit(code);
    } else {
        Impl* impl = impl_.get();
        // Which Run ends is settled when the task is executed, not when Quit is called.
        impl_->PostTask([impl, code] { impl->DoQuit(code); });
    }
}

bool EventLoop::ProcessPending() {
    if (!impl_->OnThread()) return false;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Handles what is ready without waiting; the result tells whether anything was processed.
    return dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
}

// Dispatches events until done() holds or the time is up; a negative time-out waits without limit.
// It is not entered in running, so a Quit meanwhile ends the enclosing Run or is kept for the next
// one.
bool EventLoop::RunUntil(const std::function<bool()>& done, int64_t timeoutMs) {
    if (!impl_->OnThread()) return false;
    if (done()) return true;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return false;
    using Clock = std::chrono::steady_clock;
    constexpr int64_t kLongest = int64_t{1} << 40;  // some 35 years: no overflow below
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(std::min(timeoutMs, kLongest));
    for (;;) {
        TimerId wake = 0;
        if (timeoutMs >= 0) {
            // Rounds up: with 0.4 ms left the result is 1, not 0, so the wait does not end before
            // the deadline.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return done();
            // Wakes the wait below at the deadline even when nothing else happens.
            wake = SetTimer(left.count(), false, [] {});
        }
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Other events may have ended the wait first. Without this, each round would leave a timer
        // behind; if it has already fired, the call finds nothing.
        if (wake) CancelTimer(wake);
        if (done()) return true;
    }
}

}  // namespace base
