/*
 * Checks the event loop: posted tasks, timers, descriptor watches, nested runs and use from
 * several threads. Most tests share the main thread's loop, which outlives them, so the fixture
 * first empties its queue. Callbacks run only while a test drives the loop, through RunUntil,
 * ProcessPending or Run, and they report back through captured locals. Waits for something to
 * happen use a long limit, while checks that nothing happens run the loop for a short fixed time.
 * The application factory is tested in a separate process because it takes effect once per
 * process.
 */
#include "base/event_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace base {
namespace {

constexpr int64_t kPatience = 10000;  // ms; only a hang ever reaches it

class EventLoopTest : public ::testing::Test {
  protected:
    // ProcessPending returns true when it ran something, so the loop repeats until the queue is
    // empty. A leftover callback could otherwise run in the middle of the next test.
    void SetUp() override {
        loop = EventLoop::Main();
        ASSERT_TRUE(loop->IsLoopThread());
        // Drain what earlier tests left behind.
        while (loop->ProcessPending()) {
        }
    }
    EventLoop* loop = nullptr;
};

TEST_F(EventLoopTest, MainIsCurrentOnItsThreadAndOtherThreadsGetTheirOwn) {
    EXPECT_EQ(EventLoop::Current(), loop);
    EventLoop* other = nullptr;
    bool otherOwns = false, mainOwnsThere = true;
    std::thread t([&] {
        other = EventLoop::Current();
        otherOwns = other->IsLoopThread();
        mainOwnsThere = loop->IsLoopThread();
    });
    t.join();
    // Only the address is compared: the other loop belonged to a thread that has ended, so the
    // pointer must not be dereferenced here.
    EXPECT_NE(other, loop);
    EXPECT_TRUE(otherOwns);
    EXPECT_FALSE(mainOwnsThere);
}

TEST_F(EventLoopTest, TasksPostedFromAnotherThreadRunOnTheLoopThreadInOrder) {
    // A plain vector is enough, because the tasks that fill it run on the loop thread, which is
    // also the one that reads it.
    std::vector<int> seen;
    std::atomic<bool> wrongThread{false};
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) {
            // The index is captured by value; by reference, the tasks would read a variable that
            // is gone when they run.
            loop->Post([&, i] {
                if (!loop->IsLoopThread()) wrongThread = true;
                seen.push_back(i);
            });
        }
    });
    // The loop is not run until the poster has finished, so all 100 tasks wait in the queue and
    // their order is that of posting.
    poster.join();
    ASSERT_TRUE(loop->RunUntil([&] { return seen.size() == 100; }, kPatience));
    EXPECT_FALSE(wrongThread);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
}

TEST_F(EventLoopTest, ProcessPendingRunsQueuedTasksWithoutWaiting) {
    EXPECT_FALSE(loop->ProcessPending());  // nothing queued: returns at once
    int runs = 0;
    loop->Post([&] { ++runs; });
    loop->Post([&] { ++runs; });
    // One call runs both queued tasks.
    EXPECT_TRUE(loop->ProcessPending());
    EXPECT_EQ(runs, 2);
}

TEST_F(EventLoopTest, RunUntilGivesUpAfterTheTimeOut) {
    EXPECT_FALSE(loop->RunUntil([] { return false; }, 30));
    // With a limit of 0 the condition is still tested once, so one that already holds counts as
    // success.
    EXPECT_TRUE(loop->RunUntil([] { return true; }, 0));
}

TEST_F(EventLoopTest, SingleShotTimersFireOnceAndInOrderOfExpiry) {
    std::vector<int> fired;
    // The later timer is set first, so firing in order of creation would give 40 before 1 and
    // fail.
    loop->SingleShot(40, [&] { fired.push_back(40); });
    loop->SingleShot(1, [&] { fired.push_back(1); });
    EventLoop::TimerId cancelled = loop->SingleShot(5, [&] { fired.push_back(5); });
    // Cancelling a pending timer returns true and cancelling it again returns false, which lets a
    // caller tell whether there was still something to stop.
    EXPECT_TRUE(loop->CancelTimer(cancelled));
    EXPECT_FALSE(loop->CancelTimer(cancelled));
    ASSERT_TRUE(loop->RunUntil([&] { return fired.size() == 2; }, kPatience));
    EXPECT_EQ(fired, (std::vector<int>{1, 40}));
    loop->RunUntil([] { return false; }, 60);  // give a wrong second firing its chance
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(EventLoopTest, RepeatingTimerRunsUntilItCancelsItselfAndMayBeReplacedInside) {
    int ticks = 0, replacementTicks = 0;
    EventLoop::TimerId id = 0, replacement = 0;
    // The handler reads id by reference. That works because it cannot run before the loop is
    // driven below, and by then the assignment is done.
    id = loop->Repeating(1, [&] {
        if (++ticks == 3) {
            EXPECT_TRUE(loop->CancelTimer(id));
            // A new period, set from inside the handler (the heartbeat's hook does this).
            replacement = loop->Repeating(2, [&] { ++replacementTicks; });
        }
    });
    // Waiting for two ticks of the 2 ms replacement leaves time for the cancelled 1 ms timer to
    // tick a fourth time if it were still active.
    ASSERT_TRUE(loop->RunUntil([&] { return replacementTicks >= 2; }, kPatience));
    EXPECT_EQ(ticks, 3);
    // The replacement refers to locals of this test, so it has to be cancelled before they go out
    // of scope; the loop lives on.
    EXPECT_TRUE(loop->CancelTimer(replacement));
    EXPECT_NE(id, replacement);
}

TEST_F(EventLoopTest, TimerSetAndCancelledFromAnotherThread) {
    std::atomic<bool> fired{false}, cancelledFired{false};
    std::thread t([&] {
        loop->SingleShot(1, [&] { fired = loop->IsLoopThread(); });
        EventLoop::TimerId doomed = loop->SingleShot(1, [&] { cancelledFired = true; });
        // The main thread is blocked in join and does not drive its loop, so the doomed timer
        // cannot fire before this cancel, however slow the thread is.
        loop->CancelTimer(doomed);
    });
    t.join();
    ASSERT_TRUE(loop->RunUntil([&] { return fired.load(); }, kPatience));
    loop->RunUntil([] { return false; }, 30);
    EXPECT_FALSE(cancelledFired);
}

TEST_F(EventLoopTest, RunReturnsTheQuitCode) {
    loop->SingleShot(1, [&] { loop->Quit(7); });
    EXPECT_EQ(loop->Run(), 7);
    // A quit that comes before the loop runs ends the next Run at once.
    loop->Quit(3);
    EXPECT_EQ(loop->Run(), 3);
    // From another thread.
    std::thread t([&] { loop->Quit(11); });
    // The quit may arrive before Run starts or while it waits; both must return 11.
    EXPECT_EQ(loop->Run(), 11);
    t.join();
}

// The outer Run executes the task, which starts an inner Run. The posted Quit(1) executes inside
// that inner Run and ends it, so 1 is stored first. Quit(2) is then called back in the task and
// ends the outer Run, which stores 2.
TEST_F(EventLoopTest, QuitEndsOnlyTheInnermostRun) {
    std::vector<int> codes;
    loop->Post([&] {
        loop->Post([&] { loop->Quit(1); });
        codes.push_back(loop->Run());
        loop->Quit(2);
    });
    codes.push_back(loop->Run());
    EXPECT_EQ(codes, (std::vector<int>{1, 2}));
}

// Owns both ends of a pipe: index 0 is read from, index 1 written to. The ends start at -1 so that
// the destructor closes nothing if pipe() failed.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0) close(fd);
    }
};

TEST_F(EventLoopTest, WatchReportsReadableAndWritableAndCanBePausedAndRemoved) {
    Pipe p;
    std::vector<unsigned> ready;
    EventLoop::WatchId id = 0;
    id = loop->WatchFd(p.fds[0], EventLoop::kReadable, [&](unsigned what) {
        ready.push_back(what);
        char c;
        // Takes the byte out, since a descriptor with unread data stays readable and would be
        // reported again.
        ASSERT_EQ(read(p.fds[0], &c, 1), 1);
    });
    // An id of 0 would mean that no watch was made.
    ASSERT_NE(id, 0u);
    loop->ProcessPending();
    EXPECT_TRUE(ready.empty());  // nothing to read yet
    ASSERT_EQ(write(p.fds[1], "x", 1), 1);
    ASSERT_TRUE(loop->RunUntil([&] { return ready.size() == 1; }, kPatience));
    EXPECT_EQ(ready[0], unsigned{EventLoop::kReadable});

    // Paused: data waits, no callback; resumed: it comes.
    EXPECT_TRUE(loop->SetWatchEvents(id, 0));
    ASSERT_EQ(write(p.fds[1], "y", 1), 1);
    loop->RunUntil([] { return false; }, 30);
    EXPECT_EQ(ready.size(), 1u);
    EXPECT_TRUE(loop->SetWatchEvents(id, EventLoop::kReadable));
    ASSERT_TRUE(loop->RunUntil([&] { return ready.size() == 2; }, kPatience));

    EXPECT_TRUE(loop->Unwatch(id));
    EXPECT_FALSE(loop->Unwatch(id));
    ASSERT_EQ(write(p.fds[1], "z", 1), 1);
    loop->RunUntil([] { return false; }, 30);
    // The "z" is still unread in the pipe, so the count stays at 2 only because the watch is gone.
    EXPECT_EQ(ready.size(), 2u);

    // The write end of a pipe is writable at once.
    bool writable = false;
    EventLoop::WatchId w = 0;
    w = loop->WatchFd(p.fds[1], EventLoop::kWritable, [&](unsigned what) {
        writable = what == EventLoop::kWritable;
        // The write end stays writable, so the handler pauses its own watch to avoid being called
        // over and over.
        loop->SetWatchEvents(w, 0);
    });
    ASSERT_TRUE(loop->RunUntil([&] { return writable; }, kPatience));
    loop->Unwatch(w);
}

TEST_F(EventLoopTest, WatchRemovedInsideItsOwnCallbackThenDescriptorClosed) {
    auto p = std::make_unique<Pipe>();
    int calls = 0;
    EventLoop::WatchId id = 0;
    id = loop->WatchFd(p->fds[0], EventLoop::kReadable, [&](unsigned) {
        ++calls;
        // Unwatch comes before the close, so the loop does not keep watching a closed descriptor
        // number. The handler uses its captures after this call, so the loop must keep the
        // callback alive until it returns.
        loop->Unwatch(id);
        p.reset();  // closes both ends while the notifier is being dispatched
    });
    ASSERT_EQ(write(p->fds[1], "x", 1), 1);
    ASSERT_TRUE(loop->RunUntil([&] { return calls == 1; }, kPatience));
    loop->RunUntil([] { return false; }, 30);
    EXPECT_EQ(calls, 1);
}

TEST_F(EventLoopTest, WorkerThreadRunsItsOwnTimersAndWatchesAndQuitsOnRequest) {
    Pipe p;
    // Carries the worker's loop pointer to the main thread. It is set after the timer and the
    // watch are in place, so a non-null value means the worker is ready.
    std::atomic<EventLoop*> worker{nullptr};
    std::atomic<int> ticks{0};
    std::atomic<bool> readSeen{false}, callbacksOnWorker{true};
    int code = -1;
    std::thread t([&] {
        EventLoop* mine = EventLoop::Current();
        mine->Repeating(1, [&] {
            if (!mine->IsLoopThread()) callbacksOnWorker = false;
            ++ticks;
            // The empty task wakes the main loop, which then tests its RunUntil condition again.
            loop->Post([] {});  // the main thread waits on its own loop
        });
        mine->WatchFd(p.fds[0], EventLoop::kReadable, [&](unsigned) {
            char c;
            if (read(p.fds[0], &c, 1) == 1) readSeen = true;
            if (!mine->IsLoopThread()) callbacksOnWorker = false;
            loop->Post([] {});
        });
        worker = mine;
        loop->Post([] {});
        // code is a plain int: the main thread reads it only after join, which orders the write
        // before the read.
        code = mine->Run();
        // The loop, its timer and watch go away with the thread.
    });
    ASSERT_TRUE(loop->RunUntil([&] { return worker.load() != nullptr; }, kPatience));
    ASSERT_EQ(write(p.fds[1], "x", 1), 1);
    ASSERT_TRUE(loop->RunUntil([&] { return ticks >= 3 && readSeen; }, kPatience));
    // The worker stays in Run until this call, so its loop still exists and the pointer is valid.
    worker.load()->Quit(5);
    t.join();
    EXPECT_EQ(code, 5);
    EXPECT_TRUE(callbacksOnWorker);
}

// The second task can only run if the loop caught the exception of the first and went on.
TEST_F(EventLoopTest, AnExceptionInATaskDoesNotEscapeTheLoop) {
    bool after = false;
    loop->Post([] { throw std::runtime_error("task failure"); });
    loop->Post([&] { after = true; });
    EXPECT_TRUE(loop->RunUntil([&] { return after; }, kPatience));
}

// The window layer's hook: the factory is asked first, with the kept arguments.
int FactoryScenario() {
    static int calls = 0;
    static std::string seen;
    {
        std::string first = "prog", second = "-x";
        const char* args[] = {first.c_str(), second.c_str()};
        SetApplicationArguments(2, args);
    }  // the copies are kept, not the caller's strings
    SetApplicationFactory([](int* argc, char** argv) -> void* {
        ++calls;
        for (int i = 0; i < *argc; ++i) seen += std::string(argv[i]) + ";";
        return nullptr;  // declines: the window-less application is made instead
    });
    EnsureApplication();
    // Setting a factory must be refused once the application exists. LC_NUMERIC has to be "C" so
    // that number formatting and parsing in the C library keep the decimal point.
    bool ok = calls == 1 && seen == "prog;-x;" && !SetApplicationFactory(nullptr) &&
              EventLoop::Main()->IsLoopThread() &&
              std::strcmp(std::setlocale(LC_NUMERIC, nullptr), "C") == 0;
    return ok ? 0 : 1;
}

// In a fresh process, since a process has only one application.
TEST(EventLoopDeathTest, FactoryIsAskedForTheApplicationWithTheKeptArguments) {
    // The threadsafe style runs the test binary again for the child, so no earlier test has
    // created an application there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(FactoryScenario()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace base
