// Thread queues: posted and sent messages, timers, waiting, registered messages.
//
// A thread waits either in the toolkit's event dispatcher (the UI thread, and any thread that has
// one) or on its queue's condition variable. Posting wakes both ways. When the toolkit's own loop
// runs instead of ours (a toolkit modal dialog, the base event loop), a small pump object drains
// our queue from the toolkit's events, so that messages never stall.
#include <pthread.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <unordered_map>

#include "base/sync.h"
#include "base/text.h"
#include "core.h"
#include "ui/loop.h"

namespace ui::core {
namespace {

// Keeps one queue per thread and feeds the message loop from it. Queue creates the calling
// thread's queue on first use, posts and sends from other threads enter under its mutex and call
// Wake, and TakeNext picks the next message in a fixed order: sends, posted, input, quit, paint,
// timers. GetMessage alternates TakeNext with WaitForWork, while DrainOutsideLoops does the same
// work when the toolkit's loop runs. SendAcross blocks the sender but keeps serving its own
// incoming sends. Input, timers and key texts are used without a lock and belong to the owner
// thread alone.
const QEvent::Type kWakeEvent = QEvent::Type(QEvent::User + 0x5A1);

// Lives on the queue's thread and turns a wake event into a drain of the queue. It holds a plain
// pointer, so ReleasePump must delete it before the queue goes.
class QueuePump : public QObject {
  public:
    explicit QueuePump(ThreadQueue* q) : q_(q) {}
    bool event(QEvent* e) override {
        if (e->type() == kWakeEvent) {
            // Cleared before the drain, so that a message posted while it runs can queue a new
            // wake event.
            q_->wakePending = false;
            // When the depth is not 0, one of our own loops is inside processEvents and takes the
            // messages itself after it returns.
            if (q_->ourWaitDepth == 0) DrainOutsideLoops(*q_);
            return true;
        }
        return QObject::event(e);
    }

  private:
    ThreadQueue* q_;
};

struct QueueTable {
    std::mutex mu;
    // Weak references, so that the table does not keep a finished worker's queue alive.
    std::unordered_map<std::uint32_t, std::weak_ptr<ThreadQueue>> byTid;
    std::shared_ptr<ThreadQueue> mainQueue;  // never released
};
QueueTable& Table() {
    // Allocated once and not deleted, so that destructors running at exit can still use it.
    static QueueTable* t = new QueueTable;
    return *t;
}

void CompleteAborted(SentMsg& s) {
    int expected = SentMsg::kQueued;
    // Only a send that has not started can be cancelled. One that is running or finished keeps its
    // state, and its sender is answered by ServeSends.
    if (!s.state.compare_exchange_strong(expected, SentMsg::kAborted)) return;
    if (s.sender) {
        { std::lock_guard<std::mutex> lock(s.sender->mu); }
        // The sender tests the state under its own mutex. Taking and dropping that mutex first
        // means the sender has either seen the new state or is already waiting, so this
        // notification cannot fall between its test and its sleep.
        s.sender->cv.notify_all();
    }
}

// Deletes the thread's pump and toolkit timer (on its own thread); wakes then reach the
// condition variable alone. A wake event still queued for the pump goes with it.
void ReleasePump(ThreadQueue& q) {
    QObject* pump = nullptr;
    {
        // Wake posts to the pump under this same lock. After the pointer is cleared here no other
        // thread can reach the object, and the delete can run outside the lock.
        std::lock_guard<std::mutex> lock(q.mu);
        pump = q.pump;
        q.pump = nullptr;
    }
    q.qtTimer = nullptr;  // a child of the pump
    q.wakePending = false;
    delete pump;
}

// Ends a queue on its own thread: windows first, while messages still work, then the pending
// messages and sends, then the table entry and the pump.
void TearDown(const std::shared_ptr<ThreadQueue>& q) {
    // On Linux the main thread's id equals the process id.
    const bool mainThread = q->tid == std::uint32_t(getpid());
    if (!mainThread) {
        // A worker's windows die with it, top-level ones first (children go with them).
        for (auto& d : WindowsOfThread(q->tid)) {
            if (!d->dead && d->parent == 0) ui::DestroyWindow(d->hwnd);
        }
        // Takes what the first pass left, such as a child whose parent is not among the windows
        // destroyed there.
        for (auto& d : WindowsOfThread(q->tid)) {
            if (!d->dead) ui::DestroyWindow(d->hwnd);
        }
    }
    std::deque<PostedMsg> posted;
    std::deque<std::shared_ptr<SentMsg>> sends;
    {
        std::lock_guard<std::mutex> lock(q->mu);
        // Posting and sending test this flag under the same lock, so nothing can enter the queue
        // once its contents are swapped out.
        q->alive = false;
        posted.swap(q->posted);
        sends.swap(q->sends);
    }
    // Payloads are freed outside the lock, since a release function is foreign code that may post
    // or send.
    for (auto& p : posted) {
        if (p.release) p.release(p.msg.lParam);
    }
    // The waiting senders get a failed send instead of waiting for a thread that no longer serves
    // them.
    for (auto& s : sends) CompleteAborted(*s);
    {
        std::lock_guard<std::mutex> lock(Table().mu);
        Table().byTid.erase(q->tid);
    }
    // The main thread's queue itself stays (windows may die in static destructors after this),
    // but without its pump: the toolkit objects are released here, while the toolkit still runs.
    q->ended = true;
    // The ended flag set just before keeps EnsurePump from making a new pump afterwards.
    ReleasePump(*q);
}

// Set once the thread's holder has torn its queue down; plain pointers and flags, readable by
// the destructors that run after the holder's.
thread_local bool t_exited = false;
// Points to a heap copy of the shared pointer, owned by the thread-specific data of EndedKey.
thread_local std::shared_ptr<ThreadQueue>* t_ended = nullptr;
// The holder's queue while it lives: what every message reads, in one look at thread data.
thread_local ThreadQueue* t_live = nullptr;

// Keeps a worker's torn-down queue for such destructors, until the thread's last data goes
// (thread-specific data is freed after the thread_local objects).
pthread_key_t EndedKey() {
    // The static initializer creates the key once for the process; each thread stores its own
    // value under it.
    static const pthread_key_t key = [] {
        pthread_key_t k;
        pthread_key_create(&k, [](void* p) {
            t_ended = nullptr;
            delete static_cast<std::shared_ptr<ThreadQueue>*>(p);
        });
        return k;
    }();
    return key;
}

// Owns the thread's queue and tears it down when the thread ends.
struct ThreadHolder {
    std::shared_ptr<ThreadQueue> q;
    ~ThreadHolder() {
        if (!q) return;
        // Runs while t_live is still set, so windows destroyed in it find their queue through
        // Queue as usual.
        TearDown(q);
        // The main thread's queue stays in the table.
        if (q->tid != std::uint32_t(getpid())) {
            t_ended = new std::shared_ptr<ThreadQueue>(std::move(q));
            pthread_setspecific(EndedKey(), t_ended);
        }
        // From here on QueueRef answers from t_ended or the table, as t_exited tells it to.
        q.reset();
        t_live = nullptr;
        t_exited = true;
    }
};
thread_local ThreadHolder t_holder;

// The application object is going away (on the UI thread): the UI thread's pump goes first.
void ReleaseUiPump() {
    // t_exited is tested first, because t_holder may already be destroyed and must not be touched
    // then.
    if (!t_exited && t_holder.q) ReleasePump(*t_holder.q);
}

// Both are needed: the application object, and a dispatcher on this very thread. A plain worker
// without one waits on the condition variable.
bool ThreadHasDispatcher() {
    return QCoreApplication::instance() != nullptr &&
           QAbstractEventDispatcher::instance(QThread::currentThread()) != nullptr;
}

// Gives the thread its pump and toolkit timer once the toolkit runs there.
void EnsurePump(ThreadQueue& q) {
    // Called again on later uses, since a queue may be made before the toolkit is up. An ended
    // queue gets no new pump.
    if (q.pump || q.ended || !ThreadHasDispatcher()) return;
    auto* pump = new QueuePump(&q);
    q.qtTimer = new QTimer(pump);
    // Fires once per arming; ArmQtTimer sets it anew for the next due time.
    q.qtTimer->setSingleShot(true);
    q.qtTimer->setTimerType(Qt::PreciseTimer);
    ThreadQueue* qp = &q;
    QObject::connect(q.qtTimer, &QTimer::timeout, pump, [qp] {
        if (qp->ourWaitDepth == 0) DrainOutsideLoops(*qp);
    });
    q.isUi = QThread::currentThread() == QCoreApplication::instance()->thread();
    if (q.isUi) qAddPostRoutine(&ReleaseUiPump);  // runs as the application object is destroyed
    {
        // Other threads read the pointer in Wake under this lock. The block ends before the call
        // to Wake, which takes the same mutex.
        std::lock_guard<std::mutex> lock(q.mu);
        q.pump = pump;
    }
    // Something may already wait.
    Wake(q);
}

// A filter of 0 and 0 lets all messages through; otherwise both ends belong to the range.
bool InRange(UINT m, UINT min, UINT max) {
    return (min == 0 && max == 0) || (m >= min && m <= max);
}

// 0 accepts every message and -1 only those without a window. A window matches by its own handle
// alone, so messages of its children do not pass.
bool HwndMatches(HWND h, HWND filter) {
    if (filter == 0) return true;
    if (filter == HWND(-1)) return h == 0;
    return h == filter;
}

// Scans the whole list, which is not sorted by time. With no timers it returns the largest time
// point, so callers look at any before they calculate with it.
Clock::time_point EarliestDue(ThreadQueue& q, bool* any) {
    *any = false;
    Clock::time_point best = Clock::time_point::max();
    for (auto& t : q.timers) {
        *any = true;
        best = std::min(best, t.due);
    }
    return best;
}

// Milliseconds cut to 32 bits, which wrap after about 49.7 days. Unsigned subtraction still gives
// the right span across the wrap: 0x10 - 0xFFFFFFF0 is 0x20, or 32 ms.
std::uint32_t NowTicks() {
    return std::uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count());
}

}  // namespace

// Returns a reference to the thread's own counter, so that callers can raise and lower it.
// WaitForWork reads it before it deletes toolkit objects.
int& InQtHandlerDepth() {
    static thread_local int depth = 0;
    return depth;
}

ThreadQueue& Queue() {
    // Every message asks for it: the live queue without a count of its own. Past the holder's
    // end, the torn-down queue is kept by t_ended or the table.
    if (ThreadQueue* q = t_live) {
        // A queue made before the toolkit started has no pump yet, so each use tries again until
        // there is one.
        if (!q->pump) EnsurePump(*q);
        return *q;
    }
    return *QueueRef();
}

std::shared_ptr<ThreadQueue> QueueRef() {
    if (t_exited) {
        // Destructors after the holder's (static ones on the main thread): the torn-down queue,
        // without a pump.
        if (t_ended) return *t_ended;
        std::lock_guard<std::mutex> lock(Table().mu);
        return Table().mainQueue;
    }
    // First use on this thread: the queue is entered in the table, where other threads can find
    // it, and then handed to the holder.
    if (!t_holder.q) {
        const bool mainThread = ui::GetCurrentThreadId() == std::uint32_t(getpid());
        auto q = std::make_shared<ThreadQueue>();
        q->tid = ui::GetCurrentThreadId();
        {
            std::lock_guard<std::mutex> lock(Table().mu);
            Table().byTid[q->tid] = q;
            // The main thread's queue outlives every static: windows may die in their
            // destructors.
            if (mainThread) Table().mainQueue = q;
        }
        t_holder.q = q;
        t_live = q.get();
    }
    EnsurePump(*t_holder.q);
    return t_holder.q;
}

// Gives a counted reference, so that the queue stays valid while the caller posts to it. Null
// means that the thread has made no queue or has ended it.
std::shared_ptr<ThreadQueue> QueueOfThread(std::uint32_t tid) {
    std::lock_guard<std::mutex> lock(Table().mu);
    auto it = Table().byTid.find(tid);
    return it == Table().byTid.end() ? nullptr : it->second.lock();
}

// Callers change the queue under its mutex first and release it before this call, which locks it
// again.
void Wake(ThreadQueue& q) {
    q.cv.notify_all();
    std::lock_guard<std::mutex> lock(q.mu);
    // Many wakes share one event: only the call that turns the flag from false to true posts. The
    // pump clears it when the event arrives.
    if (q.pump && !q.wakePending.exchange(true)) {
        QCoreApplication::postEvent(q.pump, new QEvent(kWakeEvent));
    }
}

bool IsInputMessage(UINT m) {
    // Mouse messages on a child's caption and frame (WM_NCMOUSEMOVE .. WM_NCMBUTTONDBLCLK) are
    // input too: the filters that hide tips or count idle time see them.
    return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
           (m >= 0x00A0 && m <= 0x00A9) || m == WM_IME_CHAR;
}

// Adds to the calling thread's own queue, so the input list needs no lock.
void PostInput(const MSG& msg) {
    ThreadQueue& q = Queue();
    InputMsg in;
    in.msg = msg;
    {
        std::lock_guard<std::mutex> lock(AsyncKeysMutex());
        // The key state is stored with the message and becomes the thread's state only when
        // TakeNext removes it, so a handler sees the keys as they were at that moment.
        in.keys = AsyncKeys();
    }
    if (msg.message == WM_MOUSEMOVE && !q.input.empty()) {
        InputMsg& last = q.input.back();
        // Only the last entry is compared, so a click between two moves keeps both of them. Equal
        // wParam means that the same buttons and modifiers are down. No wake is needed, since the
        // entry replaced here already caused one.
        if (last.msg.message == WM_MOUSEMOVE && last.msg.hwnd == msg.hwnd &&
            last.msg.wParam == msg.wParam) {
            last = in;  // only the newest position of a run of moves matters
            return;
        }
    }
    q.input.push_back(in);
    Wake(q);
}

// Runs the waiting sends one by one until the list is empty. Each is taken out under the lock and
// run without it, so the window procedure can post and send freely.
void ServeSends(ThreadQueue& q) {
    for (;;) {
        std::shared_ptr<SentMsg> s;
        {
            std::lock_guard<std::mutex> lock(q.mu);
            if (q.sends.empty()) return;
            s = q.sends.front();
            q.sends.pop_front();
        }
        int expected = SentMsg::kQueued;
        // Fails for a send that was aborted while queued. Winning the change to running also means
        // that a sender whose time runs out must now wait for the end.
        if (!s->state.compare_exchange_strong(expected, SentMsg::kRunning)) continue;
        ++q.sendsServed;
        LRESULT r = 0;
        auto finish = [&] {
            if (s->sender) {
                {
                    // The sender tests the state under its own mutex, so the result must be stored
                    // and the state changed under that lock, in this order.
                    std::lock_guard<std::mutex> lock(s->sender->mu);
                    s->result = r;
                    s->state = SentMsg::kDone;
                }
                s->sender->cv.notify_all();
            } else {
                s->state = SentMsg::kDone;
            }
        };
        try {
            auto d = FindOwn(s->hwnd);
            // If the window has gone meanwhile, nothing runs and the sender still gets an answer,
            // with result 0.
            if (d && !d->dead) {
                ++q.inSendDepth;
                // Lowers the depth again even when the handler throws.
                struct Dec {
                    int& v;
                    ~Dec() { --v; }
                } dec{q.inSendDepth};
                if (s->task) {
                    (*s->task)();
                } else {
                    r = Deliver(*d, s->message, s->wParam, s->lParam);
                }
            }
        } catch (...) {
            // The sender is released before the exception travels on in this thread; otherwise it
            // would wait forever.
            finish();
            throw;
        }
        finish();
    }
}

// Tells whether a wait would be pointless. It removes nothing and ignores the filters.
bool HasWork(ThreadQueue& q) {
    {
        std::lock_guard<std::mutex> lock(q.mu);
        if (!q.posted.empty() || !q.sends.empty() || q.quitPending) return true;
    }
    if (!q.input.empty()) return true;
    std::vector<HWND> paints;
    {
        std::lock_guard<std::mutex> lock(q.mu);
        // Copied, so that the window lookups below run without the queue's lock.
        paints = q.needsPaint;
    }
    for (HWND h : paints) {
        auto d = Find(h);
        if (d && !d->dead && HasPaint(*d)) return true;
    }
    auto now = Clock::now();
    for (auto& t : q.timers) {
        if (t.due <= now) return true;
    }
    return false;
}

// Sets the toolkit timer to the earliest due time, or stops it when there are no timers. Without a
// pump there is no toolkit timer to set.
void ArmQtTimer(ThreadQueue& q) {
    if (!q.qtTimer) return;
    bool any = false;
    auto due = EarliestDue(q, &any);
    if (!any) {
        q.qtTimer->stop();
        return;
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
    // A timer that was due 40 ms ago gives -40, which becomes 0 and fires on the next pass of the
    // toolkit's loop. The upper limit keeps the value inside an int.
    if (ms < 0) ms = 0;
    if (ms > 0x7FFFFFFF) ms = 0x7FFFFFFF;
    q.qtTimer->start(int(ms));
}

// May return with nothing to take, so callers look at the queue again and repeat.
void WaitForWork(ThreadQueue& q) {
    EnsurePump(q);
    if (q.pump) {
        ArmQtTimer(q);
        // Tested after the timer is armed and before the wait. A message posted later than this
        // test queues a wake event, which ends processEvents.
        if (HasWork(q)) return;
        // Makes the pump leave the messages in the queue for the loop that called this function.
        ++q.ourWaitDepth;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        --q.ourWaitDepth;
        // The toolkit holds back deleteLater requests until control returns to its own loop, which
        // does not happen while ours runs. They are carried out here, but not inside a toolkit
        // handler, whose objects may still be in use.
        if (InQtHandlerDepth() == 0) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return;
    }
    bool any = false;
    auto due = EarliestDue(q, &any);
    std::unique_lock<std::mutex> lock(q.mu);
    // Tested under the mutex that posting takes, so a message arriving just before the wait is not
    // missed.
    auto ready = [&] { return !q.posted.empty() || !q.sends.empty() || q.quitPending; };
    if (any) {
        q.cv.wait_until(lock, due, ready);
    } else {
        q.cv.wait(lock, ready);
    }
}

// Removes internal timers of the window as well. The toolkit timer is not set again; if it fires
// for a removed entry, the drain finds nothing due and arms it anew.
void RemoveTimersOf(ThreadQueue& q, HWND hwnd) {
    auto& t = q.timers;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd; }),
            t.end());
}

std::uint32_t StoreKeyText(ThreadQueue& q, std::string gbk) {
    std::uint32_t id = q.nextTextId++;
    // 0 in lPrivate means a message without stored text, so the counter passes over it when it
    // wraps.
    if (id == 0) id = q.nextTextId++;
    q.keyTexts.emplace_back(id, std::move(gbk));
    while (q.keyTexts.size() > 64) q.keyTexts.pop_front();  // untranslated keys leave no trace
    return id;
}

// Removes the text as it returns it, so translating the same message twice does not produce its
// characters twice. An unknown or dropped id gives an empty string.
std::string TakeKeyText(ThreadQueue& q, std::uint32_t id) {
    for (auto it = q.keyTexts.begin(); it != q.keyTexts.end(); ++it) {
        if (it->first == id) {
            std::string s = std::move(it->second);
            q.keyTexts.erase(it);
            return s;
        }
    }
    return {};
}

void AddNeedsPaint(ThreadQueue& q, HWND hwnd) {
    {
        std::lock_guard<std::mutex> lock(q.mu);
        // Each window is listed once, however often it is invalidated.
        if (std::find(q.needsPaint.begin(), q.needsPaint.end(), hwnd) != q.needsPaint.end()) return;
        q.needsPaint.push_back(hwnd);
    }
    // The owner thread looks at the list before it waits; only a call from another thread has to
    // wake it.
    if (q.tid != ui::GetCurrentThreadId()) Wake(q);
}

// Finds the next message that passes the filter. With remove false the message stays in place, but
// sends are served and internal timers run all the same.
bool TakeNext(ThreadQueue& q, MSG* msg, HWND filter, UINT min, UINT max, bool remove,
              bool includeQuit) {
    // Sends come first and ignore the filter, because another thread is blocked until they are
    // answered.
    ServeSends(q);
    // Posted messages.
    for (;;) {
        PostedMsg pm;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(q.mu);
            // The oldest match wins, so messages that pass the filter keep their order.
            for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
                if (HwndMatches(it->msg.hwnd, filter) && InRange(it->msg.message, min, max)) {
                    pm = *it;
                    if (remove) q.posted.erase(it);
                    found = true;
                    break;
                }
            }
        }
        if (!found) break;
        // Such a message is not returned to the caller when it is removed; the loop dispatches it
        // and looks for the next. A mere peek does return it and leaves the payload with the
        // queue.
        if (pm.release && remove) {
            // A message with a payload is handled here, so that the payload is always freed.
            struct Release {
                PostedMsg& p;
                ~Release() { p.release(p.msg.lParam); }
            } rel{pm};
            // If the window is gone the dispatch is skipped, while the guard above still frees the
            // payload.
            if (ui::IsWindow(pm.msg.hwnd) || pm.msg.hwnd == 0) ui::DispatchMessage(&pm.msg);
            continue;
        }
        *msg = pm.msg;
        // GetMessageTime and GetMessagePos report the last message removed, so a peek leaves them
        // unchanged.
        if (remove) {
            q.lastTime = msg->time;
            q.lastPos = msg->pt;
        }
        return true;
    }
    // Input.
    for (auto it = q.input.begin(); it != q.input.end(); ++it) {
        if (!HwndMatches(it->msg.hwnd, filter) || !InRange(it->msg.message, min, max)) continue;
        *msg = it->msg;
        if (!remove) return true;
        // From now on the thread's key state is the one recorded with this input.
        q.keys = it->keys;
        q.lastTime = msg->time;
        q.lastPos = msg->pt;
        q.input.erase(it);
        if (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) {
            OnMouseMessageTaken(q, *msg);
            // The hook above may turn the message into WM_NULL, which means it is used up, so the
            // search starts again.
            if (msg->message == WM_NULL)
                return TakeNext(q, msg, filter, min, max, remove, includeQuit);
        }
        return true;
    }
    // Quit.
    if (includeQuit && InRange(WM_QUIT, min, max)) {
        std::lock_guard<std::mutex> lock(q.mu);
        if (q.quitPending) {
            *msg = MSG{};
            msg->message = WM_QUIT;
            msg->wParam = WPARAM(q.quitCode);
            msg->time = NowTicks();
            if (remove) q.quitPending = false;
            return true;
        }
    }
    // Paint.
    if (InRange(WM_PAINT, min, max)) {
        std::vector<HWND> paints, stale;
        {
            std::lock_guard<std::mutex> lock(q.mu);
            paints = q.needsPaint;
        }
        bool found = false;
        for (HWND h : paints) {
            auto d = Find(h);
            bool has = false;
            if (d && !d->dead) {
                std::lock_guard<std::mutex> lock(RegistryMutex());
                has = !d->update.isEmpty();
            }
            if (!has) {
                stale.push_back(h);
                continue;
            }
            // A window with an update region that HasPaint turns down is passed over but not
            // counted as stale, so it stays listed.
            if (HwndMatches(h, filter) && HasPaint(*d)) {
                *msg = MSG{};
                msg->hwnd = h;
                msg->message = WM_PAINT;
                msg->time = NowTicks();
                msg->pt = LastCursorPos();
                found = true;
                break;
            }
        }
        if (!stale.empty()) {
            // Re-checked under the queue lock: an invalidation may have come meanwhile.
            std::vector<std::shared_ptr<WindowData>> ds;
            // The lookups come before the two locks, so that Find runs with neither of them held.
            for (HWND h : stale) ds.push_back(Find(h));
            std::lock_guard<std::mutex> lock(q.mu);
            // The queue's lock is taken before the registry's; code that needs both must keep this
            // order, or two threads could block each other.
            std::lock_guard<std::mutex> rlock(RegistryMutex());
            auto& np = q.needsPaint;
            for (std::size_t i = 0; i < stale.size(); ++i) {
                if (ds[i] && !ds[i]->dead && !ds[i]->update.isEmpty()) continue;
                np.erase(std::remove(np.begin(), np.end(), stale[i]), np.end());
            }
        }
        if (found) return true;
    }
    // Timers.
    auto now = Clock::now();
    for (std::size_t i = 0; i < q.timers.size(); ++i) {
        Timer& t = q.timers[i];
        if (t.due > now) continue;
        if (t.internal) {
            // The function is copied and its entry erased before the call, because it may add or
            // remove timers and so make the reference t invalid. An internal timer therefore runs
            // once, and the search then restarts on the changed list.
            auto fn = t.internal;
            q.timers.erase(q.timers.begin() + i);
            fn();
            return TakeNext(q, msg, filter, min, max, remove, includeQuit);
        }
        if (!HwndMatches(t.hwnd, filter) || !InRange(WM_TIMER, min, max)) continue;
        *msg = MSG{};
        msg->hwnd = t.hwnd;
        msg->message = WM_TIMER;
        msg->wParam = t.id;
        // Carries the callback to DispatchMessage, which calls it in place of the window.
        msg->lParam = PackPtr(t.proc);
        msg->time = NowTicks();
        msg->pt = LastCursorPos();
        if (remove) {
            // Counted from now and not from the old due time, so a late timer does not deliver a
            // burst. With a period of 100 ms, a tick due at 1000 and taken at 1350 is next due at
            // 1450.
            t.due = now + std::chrono::milliseconds(t.period);
            // Moved to the back, so that timers that fall due together take turns.
            Timer copy = std::move(t);
            q.timers.erase(q.timers.begin() + i);
            q.timers.push_back(std::move(copy));
        }
        return true;
    }
    return false;
}

// Does the work of a message loop while the toolkit's loop is in charge.
void DrainOutsideLoops(ThreadQueue& q) {
    MSG m;
    // The limit hands control back to the toolkit even if handlers keep posting. Quit is left out,
    // since it is meant for one of our own loops.
    for (int n = 0; n < 10000 && TakeNext(q, &m, 0, 0, 0, true, false); ++n) {
        if (!ui::WalkPreTranslate(&m)) {
            ui::TranslateMessage(&m);
            ui::DispatchMessage(&m);
        }
    }
    // The toolkit timer fires only once, and handlers may have changed the timers, so it is set
    // again after each drain.
    ArmQtTimer(q);
}

}  // namespace ui::core

namespace ui {

using namespace core;

std::uint32_t GetTickCount() { return NowTicks(); }

namespace {

// Lists the sender threads whose sends to other threads are refused, from AbortSends until
// AllowSends.
struct SendAbortTable {
    std::mutex mu;
    std::vector<std::uint32_t> refused;
};
SendAbortTable& Aborts() {
    static SendAbortTable* t = new SendAbortTable;
    return *t;
}
bool SendsRefused(std::uint32_t tid) {
    std::lock_guard<std::mutex> lock(Aborts().mu);
    auto& r = Aborts().refused;
    return std::find(r.begin(), r.end(), tid) != r.end();
}

}  // namespace

// Runs the message (or the task) on the owner's thread; false when it could not be delivered
// or timed out.
static bool SendAcross(const std::shared_ptr<WindowData>& d, UINT message, WPARAM wParam,
                       LPARAM lParam, int timeoutMs, LRESULT* result,
                       const std::function<void()>* task = nullptr) {
    ThreadQueue& me = Queue();
    std::shared_ptr<ThreadQueue> target = d->queue;
    if (!target || SendsRefused(me.tid)) return false;
    // Shared by both threads, because a sender whose time runs out may leave while the record is
    // still in the target's list.
    auto rec = std::make_shared<SentMsg>();
    rec->hwnd = d->hwnd;
    rec->message = message;
    rec->wParam = wParam;
    rec->lParam = lParam;
    // A counted reference keeps the sender's queue, with its mutex and condition variable, alive
    // until the target has answered.
    rec->sender = QueueRef();
    rec->senderThread = me.tid;
    rec->task = task;
    {
        std::lock_guard<std::mutex> lock(target->mu);
        // Tested under the lock that TearDown takes, so a record is either refused here or found
        // and aborted there.
        if (!target->alive) return false;
        target->sends.push_back(rec);
    }
    Wake(*target);
    // The owner may sit in a blocking wait of platform/base (an event, a sleep, a join); such
    // waits run the pump below, so the send is answered instead of deadlocking.
    base::WakeUiWaits();
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int state;
        {
            std::unique_lock<std::mutex> lock(me.mu);
            // Incoming sends end the wait too. If two threads send to each other, each serves the
            // other's request while it waits for its own answer.
            auto ready = [&] { return rec->state >= SentMsg::kDone || !me.sends.empty(); };
            if (timeoutMs >= 0) {
                me.cv.wait_until(lock, deadline, ready);
            } else {
                me.cv.wait(lock, ready);
            }
            state = rec->state;
        }
        if (state == SentMsg::kDone) {
            if (result) *result = rec->result;
            return true;
        }
        if (state == SentMsg::kAborted) return false;
        ServeSends(me);
        if (timeoutMs >= 0 && Clock::now() >= deadline) {
            // If the target has not started, the record is marked aborted and ServeSends will skip
            // it, although it stays in the list until then.
            int expected = SentMsg::kQueued;
            if (rec->state.compare_exchange_strong(expected, SentMsg::kAborted)) return false;
            // Already running: its records may live on this stack, so it is waited for.
            timeoutMs = -1;
        }
    }
}

namespace {
// Blocking waits of platform/base on the UI thread serve the sends queued for it.
void ServeUiThreadSends() { ServeSends(Queue()); }
// The comma expression installs the pump during static initialization; the constant exists only to
// make that call happen.
const bool kWaitPumpInstalled = (base::SetWaitPump(&ServeUiThreadSends), true);
}  // namespace

// Waits without a time limit, so fn may refer to the caller's local variables. Nothing tells the
// caller if the task was refused or aborted.
void core::SendTask(const std::shared_ptr<WindowData>& d, const std::function<void()>& fn) {
    SendAcross(d, 0, 0, 0, -1, nullptr, &fn);
}

// Returns 0 both for a failed send and for a handler that answered 0; SendMessageTimeout tells
// them apart.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT r = 0;
    SendMessageTimeout(hwnd, message, wParam, lParam, SMTO_NORMAL, 0xFFFFFFFFu, &r);
    return r;
}

bool SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT /*flags*/,
                        UINT timeoutMs, LRESULT* result) {
    if (result) *result = 0;
    if (hwnd == 0) return false;
    if (IsForeignHandle(hwnd)) {
        auto f = ForeignHooks().send;
        return f && f(hwnd, message, wParam, lParam, timeoutMs, result);
    }
    auto d = Find(hwnd);
    if (!d || d->dead) return false;
    // On the owner's thread this is a direct call that passes by the queue, and the time limit
    // does not apply.
    if (d->tid == GetCurrentThreadId()) {
        LRESULT r = Deliver(*d, message, wParam, lParam);
        if (result) *result = r;
        return true;
    }
    // The value with all bits set means no limit and becomes -1. Others are cut to the int range:
    // 5000 stays 5000, while 0x90000000 becomes 0x7FFFFFFF.
    int ms = timeoutMs == 0xFFFFFFFFu ? -1 : int(std::min<UINT>(timeoutMs, 0x7FFFFFFF));
    return SendAcross(d, message, wParam, lParam, ms, result);
}

// The refusal is entered before the sweep, so a send begun after that is turned away at the start.
// Queued ones are then cancelled, while one already running is left to finish.
void AbortSends(std::uint32_t senderThreadId) {
    {
        std::lock_guard<std::mutex> lock(Aborts().mu);
        auto& r = Aborts().refused;
        if (std::find(r.begin(), r.end(), senderThreadId) == r.end()) r.push_back(senderThreadId);
    }
    std::vector<std::shared_ptr<ThreadQueue>> queues;
    {
        std::lock_guard<std::mutex> lock(Table().mu);
        for (auto& [tid, w] : Table().byTid) {
            // Counted references are gathered first, so that the table's lock is not held while
            // the queues are locked one by one.
            if (auto q = w.lock()) queues.push_back(q);
        }
    }
    for (auto& q : queues) {
        std::vector<std::shared_ptr<SentMsg>> mine;
        {
            std::lock_guard<std::mutex> lock(q->mu);
            for (auto& s : q->sends) {
                if (s->senderThread == senderThreadId) mine.push_back(s);
            }
        }
        // Done after the queue's lock is released, since CompleteAborted takes the lock of the
        // sender's queue. The records stay listed, and ServeSends drops them by their state.
        for (auto& s : mine) CompleteAborted(*s);
    }
}

void AllowSends(std::uint32_t senderThreadId) {
    std::lock_guard<std::mutex> lock(Aborts().mu);
    auto& r = Aborts().refused;
    r.erase(std::remove(r.begin(), r.end(), senderThreadId), r.end());
}

// The depth counts nested sends, so the answer stays true until the outermost one has returned.
bool InSendMessage() { return Queue().inSendDepth > 0; }

namespace {
// False means that the queue has ended and the message was not stored. The payload is not released
// here; that is left to the caller.
bool PostTo(ThreadQueue& q, const MSG& m, void (*release)(LPARAM)) {
    {
        std::lock_guard<std::mutex> lock(q.mu);
        if (!q.alive) return false;
        q.posted.push_back(PostedMsg{m, release});
    }
    Wake(q);
    return true;
}
MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = NowTicks();
    m.pt = LastCursorPos();
    return m;
}
}  // namespace

// Takes over the payload in lParam whatever happens: it is released after the dispatch, when the
// queue ends, or at once if the post fails.
bool PostMessageOwned(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                      void (*release)(LPARAM)) {
    bool ok = false;
    if (hwnd == 0) {
        // Without a window the message goes to the calling thread's own queue.
        ok = PostTo(Queue(), MakeMsg(0, message, wParam, lParam), release);
    } else if (!IsForeignHandle(hwnd)) {
        auto d = Find(hwnd);
        if (d && !d->dead && d->queue)
            ok = PostTo(*d->queue, MakeMsg(hwnd, message, wParam, lParam), release);
    }
    if (!ok && release) release(lParam);
    return ok;
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsForeignHandle(hwnd)) {
        auto f = ForeignHooks().post;
        return f && f(hwnd, message, wParam, lParam);
    }
    return PostMessageOwned(hwnd, message, wParam, lParam, nullptr);
}

bool PostThreadMessage(std::uint32_t threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    // Fails for a thread that has not used its queue yet, since the queue is made on first use.
    auto q = QueueOfThread(threadId);
    return q && PostTo(*q, MakeMsg(0, message, wParam, lParam), nullptr);
}

void PostQuitMessage(int exitCode) {
    ThreadQueue& q = Queue();
    {
        std::lock_guard<std::mutex> lock(q.mu);
        // A flag and not a posted message, so matching posted messages and input are taken first.
        // A second call before the loop ends only replaces the exit code.
        q.quitPending = true;
        q.quitCode = exitCode;
    }
    Wake(q);
}

bool PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    ThreadQueue& q = Queue();
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    // The queue is tried first; the toolkit is asked for more only when nothing in it matches.
    if (TakeNext(q, msg, hwnd, filterMin, filterMax, remove, true)) return true;
    if (q.pump) {
        // Let the toolkit hand in input and paint requests, without waiting.
        ++q.ourWaitDepth;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        --q.ourWaitDepth;
        return TakeNext(q, msg, hwnd, filterMin, filterMax, remove, true);
    }
    return false;
}

bool GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    ThreadQueue& q = Queue();
    for (;;) {
        if (TakeNext(q, msg, hwnd, filterMin, filterMax, true, true)) {
            // False only for WM_QUIT, which ends the usual loop; the exit code is then in wParam.
            return msg->message != WM_QUIT;
        }
        WaitForWork(q);
    }
}

void WaitMessage() {
    ThreadQueue& q = Queue();
    // Sends are answered here, as they count as work but give the caller no message to take.
    ServeSends(q);
    if (!HasWork(q)) WaitForWork(q);
}

// Returns the window procedure's result, or 0 when there is no window to deliver to.
LRESULT DispatchMessage(const MSG* msg) {
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        // The window may have been destroyed since the message was taken, in which case the
        // callback is not called.
        if (msg->hwnd == 0 || IsWindow(msg->hwnd))
            proc(msg->hwnd, WM_TIMER, msg->wParam, NowTicks());
        return 0;
    }
    if (msg->hwnd == 0) return 0;
    auto d = FindOwn(msg->hwnd);
    if (!d || d->dead) return 0;
    return Deliver(*d, msg->message, msg->wParam, msg->lParam);
}

// Turns a key press into character messages and returns whether it posted some. They go to the
// posted list, which TakeNext searches before input, so they arrive ahead of the next key.
bool TranslateMessage(const MSG* msg) {
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return false;
    ThreadQueue& q = Queue();
    std::string text;
    if (msg->lPrivate) {
        // The text stored with the key message is used up here, so a second call for the same
        // message finds none.
        text = TakeKeyText(q, msg->lPrivate);
    } else {
        // A key message made by hand: the characters of the plain keys.
        const int vk = int(msg->wParam);
        // The high bit of a key's state means that it is down; the low bit, tested for caps on the
        // next line, means that it is switched on.
        const bool shift = (q.keys.keys[0x10] & 0x80) != 0;
        const bool caps = (q.keys.keys[0x14] & 0x01) != 0;
        if (vk >= 'A' && vk <= 'Z') {
            // Shift and caps cancel each other. For 'A' (65), one of them alone gives 'A', and
            // both or neither give 65 + 32 = 97, which is 'a'.
            text = std::string(1, char((shift != caps) ? vk : vk + 32));
        } else if (vk >= '0' && vk <= '9' && !shift) {
            text = std::string(1, char(vk));
        } else if (vk >= 0x60 && vk <= 0x69) {
            // The numeric keypad: 0x65 gives '0' + 5, which is '5'.
            text = std::string(1, char('0' + vk - 0x60));
        } else if (vk == 0x20 || vk == 0x0D || vk == 0x08 || vk == 0x09 || vk == 0x1B) {
            text = std::string(1, char(vk));
        }
    }
    if (text.empty()) return false;
    const UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A lead byte and its partner travel as one message, so 0xC4 and 0xE3 become 0xC4E3. A
        // lead byte at the very end has no partner and is sent as a single character.
        if (base::IsLeadByte(c) && i + 1 < text.size()) {
            const auto t = static_cast<unsigned char>(text[i + 1]);
            PostMessage(msg->hwnd, WM_IME_CHAR, WPARAM((c << 8) | t), msg->lParam);
            i += 2;
        } else {
            PostMessage(msg->hwnd, charMsg, WPARAM(c), msg->lParam);
            i += 1;
        }
    }
    return true;
}

std::uint32_t GetMessageTime() { return Queue().lastTime; }
Point GetMessagePos() { return Queue().lastPos; }
// With nested messages this is the innermost one. The pointer is borrowed from the queue and must
// not be kept.
const MSG* GetCurrentMessage() {
    ThreadQueue& q = Queue();
    return q.current.empty() ? nullptr : q.current.back();
}

// ---- registered messages

namespace {
// A name's position gives its message number, so names are only added at the end and numbers stay
// valid while the process runs.
struct RegisteredTable {
    std::mutex mu;
    std::vector<std::string> names;
};
RegisteredTable& Registered() {
    static RegisteredTable* t = new RegisteredTable;
    return *t;
}
}  // namespace

UINT RegisterWindowMessage(const std::string& name) {
    if (name.empty()) return 0;
    RegisteredTable& t = Registered();
    std::lock_guard<std::mutex> lock(t.mu);
    for (std::size_t i = 0; i < t.names.size(); ++i) {
        // The same name in other letter case gets the same number. The first name gets
        // WM_REGISTERED_FIRST, the third that value plus 2.
        if (base::EqualsNoCase(t.names[i], name)) return UINT(WM_REGISTERED_FIRST + i);
    }
    // Both ends of the range are usable. If it ran from 100 to 103, four names would fit and the
    // fifth would get 0.
    if (t.names.size() > WM_REGISTERED_LAST - WM_REGISTERED_FIRST) return 0;
    t.names.push_back(name);
    return UINT(WM_REGISTERED_FIRST + t.names.size() - 1);
}

std::string GetRegisteredMessageName(UINT id) {
    RegisteredTable& t = Registered();
    std::lock_guard<std::mutex> lock(t.mu);
    // The lower bound is tested first, because the unsigned subtraction would wrap for a smaller
    // id.
    if (id < WM_REGISTERED_FIRST || id - WM_REGISTERED_FIRST >= t.names.size()) return {};
    return t.names[id - WM_REGISTERED_FIRST];
}

// ---- timers

std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t nIDEvent, UINT elapse, TIMERPROC proc) {
    ThreadQueue& q = Queue();
    if (hwnd != 0) {
        // A window timer lives in the calling thread's queue, so the window is looked up with
        // FindOwn and the call fails with 0 if it is not found or is dead.
        auto d = FindOwn(hwnd);
        if (!d || d->dead) return 0;
    }
    // An interval of 0 becomes 1 ms, so that a timer is not due again at the moment it is taken.
    elapse = std::clamp<UINT>(elapse, 1, 0x7FFFFFFF);
    const auto due = Clock::now() + std::chrono::milliseconds(elapse);
    if (hwnd == 0) {
        for (auto& t : q.timers) {
            // A thread timer is restarted only when its id is already in use. Otherwise the
            // requested id is ignored and a new one is chosen below.
            if (t.hwnd == 0 && !t.internal && t.id == nIDEvent && nIDEvent != 0) {
                t.period = elapse;
                t.proc = proc;
                t.due = due;
                ArmQtTimer(q);
                return nIDEvent;
            }
        }
        std::uintptr_t id;
        // Passes over 0, which means failure, and ids that another thread timer holds after the
        // counter has wrapped.
        do {
            id = q.nextThreadTimerId++;
        } while (id == 0 || std::any_of(q.timers.begin(), q.timers.end(),
                                        [&](const Timer& t) { return t.hwnd == 0 && t.id == id; }));
        nIDEvent = id;
    } else {
        for (auto& t : q.timers) {
            // Setting a window's timer again restarts it with the new interval and callback and
            // adds no second one.
            if (t.hwnd == hwnd && t.id == nIDEvent && !t.internal) {
                t.period = elapse;
                t.proc = proc;
                t.due = due;
                ArmQtTimer(q);
                return nIDEvent ? nIDEvent : 1;
            }
        }
    }
    Timer t;
    t.hwnd = hwnd;
    t.id = nIDEvent;
    t.period = elapse;
    t.proc = proc;
    t.due = due;
    q.timers.push_back(std::move(t));
    ArmQtTimer(q);
    // Id 0 is valid for a window timer, but returning it would look like a failure, so 1 is
    // returned. The entry keeps id 0, and KillTimer must be given 0.
    return nIDEvent ? nIDEvent : 1;
}

bool KillTimer(HWND hwnd, std::uintptr_t nIDEvent) {
    ThreadQueue& q = Queue();
    auto& ts = q.timers;
    auto it = std::find_if(ts.begin(), ts.end(), [&](const Timer& t) {
        // Internal timers cannot be stopped this way, even if window and id match.
        return t.hwnd == hwnd && t.id == nIDEvent && !t.internal;
    });
    if (it == ts.end()) return false;
    // WM_TIMER is made from this list when it is taken and is not stored in the queue, so no tick
    // of the removed timer is left behind.
    ts.erase(it);
    ArmQtTimer(q);
    return true;
}

}  // namespace ui
