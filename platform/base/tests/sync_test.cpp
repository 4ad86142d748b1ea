/*
 * Exercises events, waits on several events, threads and the UI-thread wait pump, using short real
 * sleeps to bring about the intended order between threads. The earlier tests install no pump. The
 * last group installs ServeSends as the pump: a worker queues a closure with SendToUi and blocks,
 * and the main thread, marked as the UI thread, runs that closure from inside its own Wait, Sleep
 * or Join. The send queue and pump flags are globals shared by that group, so the fixture resets
 * the flags before each test.
 */
#include "base/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

#include "base/clock.h"
#include "base/thread.h"

namespace {

using base::Event;
using base::kWaitFailed;
using base::kWaitObject0;
using base::kWaitTimeout;

TEST(EventTest, AutoResetIsTakenByOneWait) {
    Event e;  // auto reset
    EXPECT_EQ(kWaitTimeout, e.Wait(0));
    e.Set();
    EXPECT_TRUE(e.IsSet());
    EXPECT_EQ(kWaitObject0, e.Wait(0));
    EXPECT_FALSE(e.IsSet());
    EXPECT_EQ(kWaitTimeout, e.Wait(0));

    Event m(true, true);  // manual reset, initially set
    EXPECT_EQ(kWaitObject0, m.Wait(0));
    EXPECT_EQ(kWaitObject0, m.Wait(0));
    m.Reset();
    EXPECT_EQ(kWaitTimeout, m.Wait(0));
}

TEST(EventTest, WaitTimesOutAfterItsTime) {
    Event e;
    uint64_t t0 = base::TickCount64();
    EXPECT_EQ(kWaitTimeout, e.Wait(50));
    EXPECT_GE(base::TickCount64() - t0, 50u);
}

TEST(EventTest, SetFromAnotherThreadWakesTheWait) {
    Event e;
    base::Thread t;
    ASSERT_TRUE(t.Start([&] {
        base::Sleep(20);
        e.Set();
    }));
    EXPECT_EQ(kWaitObject0, e.Wait(5000));
    EXPECT_TRUE(t.Join());
}

TEST(EventTest, AutoResetReleasesOneWaiterPerSetManualReleasesAll) {
    for (bool manual : {false, true}) {
        SCOPED_TRACE(manual ? "manual" : "auto");
        Event e(manual);
        std::atomic<int> released{0};
        base::Thread a, b;
        auto body = [&] {
            if (e.Wait(3000) == kWaitObject0) ++released;
        };
        ASSERT_TRUE(a.Start(body));
        ASSERT_TRUE(b.Start(body));
        base::Sleep(30);  // both are waiting
        e.Set();
        const int expected = manual ? 2 : 1;
        // Polls for up to about 3 seconds (300 rounds of 10 ms) but stops once the expected count
        // is reached, so a slow thread start costs time rather than a failure.
        for (int i = 0; i < 300 && released.load() < expected; ++i) base::Sleep(10);
        base::Sleep(50);  // room for a wrong second release
        EXPECT_EQ(expected, released.load());
        // With auto reset this frees the waiter still blocked, bringing the total to 2; with
        // manual reset both have already been released and the count stays at 2.
        e.Set();
        a.Join();
        b.Join();
        EXPECT_EQ(2, released.load());
    }
}

TEST(WaitForEventsTest, AnyReturnsTheLowestSetIndexAndTakesOnlyIt) {
    Event e0, e1, e2(true);
    e1.Set();
    e2.Set();
    // e1 and e2 are both set, so index 1 wins. Being auto reset, e1 is consumed, which lets the
    // next call report e2 as index 2.
    EXPECT_EQ(kWaitObject0 + 1, base::WaitForEvents({&e0, &e1, &e2}, false, 0));
    EXPECT_FALSE(e1.IsSet());
    EXPECT_TRUE(e2.IsSet());
    EXPECT_EQ(kWaitObject0 + 2, base::WaitForEvents({&e0, &e1, &e2}, false, 0));
    EXPECT_TRUE(e2.IsSet());  // manual: stays
    e2.Reset();
    EXPECT_EQ(kWaitTimeout, base::WaitForEvents({&e0, &e1, &e2}, false, 30));

    base::Thread t;
    ASSERT_TRUE(t.Start([&] {
        base::Sleep(20);
        e2.Set();
    }));
    EXPECT_EQ(kWaitObject0 + 2, base::WaitForEvents({&e0, &e1, &e2}, false, 5000));
    t.Join();
}

TEST(WaitForEventsTest, AllTakesEverythingAtOnceOrNothing) {
    Event e0, e1, m(true, true);
    e0.Set();
    // e1 missing: times out and leaves e0 set.
    EXPECT_EQ(kWaitTimeout, base::WaitForEvents({&e0, &e1, &m}, true, 30));
    EXPECT_TRUE(e0.IsSet());

    base::Thread t;
    ASSERT_TRUE(t.Start([&] {
        base::Sleep(20);
        e1.Set();
    }));
    // A wait for all reports plain kWaitObject0 with no index added. Success clears both
    // auto-reset events together, while the manual one stays set.
    EXPECT_EQ(kWaitObject0, base::WaitForEvents({&e0, &e1, &m}, true, 5000));
    t.Join();
    EXPECT_FALSE(e0.IsSet());
    EXPECT_FALSE(e1.IsSet());
    EXPECT_TRUE(m.IsSet());
}

TEST(WaitForEventsTest, BadListsFail) {
    // Auto reset and initially set, so a failing call that consumed it would show in the final
    // check.
    Event e(false, true);
    EXPECT_EQ(kWaitFailed, base::WaitForEvents(std::span<Event* const>(), false, 0));
    EXPECT_EQ(kWaitFailed, base::WaitForEvents({&e, nullptr}, false, 0));
    EXPECT_TRUE(e.IsSet());
}

TEST(ThreadTest, JoinsAndNeverOutlivesItsObject) {
    std::atomic<bool> ended{false};
    {
        base::Thread t;
        ASSERT_TRUE(t.Start(
            [&] {
                base::Sleep(50);
                ended = true;
            },
            base::kThreadPriorityHighest));
        EXPECT_NE(0u, t.Id());
        EXPECT_NE(base::CurrentThreadId(), t.Id());
        EXPECT_TRUE(t.IsRunning());
        EXPECT_FALSE(t.Start([] {}));  // still attached
        // The body is still in its 50 ms sleep, so a zero-time Join gives up and leaves the thread
        // attached for the destructor.
        EXPECT_FALSE(t.Join(0));
    }  // the destructor waits
    EXPECT_TRUE(ended.load());

    base::Thread t;
    EXPECT_TRUE(t.Join());  // nothing attached
    // A plain int is enough because each Join completes before the next start or the final read.
    int runs = 0;
    ASSERT_TRUE(t.Start([&] { ++runs; }));
    EXPECT_TRUE(t.Join());
    EXPECT_FALSE(t.IsRunning());
    ASSERT_TRUE(t.Start([&] { ++runs; }));  // may start again once joined
    EXPECT_TRUE(t.Join());
    EXPECT_EQ(2, runs);
}

TEST(ThreadTest, UiThreadIsTheMainThreadUnlessMarked) {
    EXPECT_TRUE(base::IsUiThread());
    // Starts as true so that the false checked below can only come from the worker.
    bool onWorker = true;
    base::Thread t;
    ASSERT_TRUE(t.Start([&] { onWorker = base::IsUiThread(); }));
    t.Join();
    EXPECT_FALSE(onWorker);

    // Only one thread holds the mark: marking the worker takes it from the main thread, which must
    // then mark itself again.
    ASSERT_TRUE(t.Start([] { base::MarkUiThread(); }));
    t.Join();
    EXPECT_FALSE(base::IsUiThread());
    base::MarkUiThread();
    EXPECT_TRUE(base::IsUiThread());
}

// A stand-in for the window layer: sends queued for the UI thread, served by the pump.
std::mutex g_sendLock;
std::deque<std::function<void()>> g_sends;
std::atomic<int> g_pumpCalls{0};
std::atomic<bool> g_pumpOffUiThread{false};

void ServeSends() {
    ++g_pumpCalls;
    if (!base::IsUiThread()) g_pumpOffUiThread = true;
    for (;;) {
        std::function<void()> task;
        {
            // The lock covers only taking the task. Running it under the lock would block other
            // senders, and a task that queued another send would deadlock.
            std::lock_guard<std::mutex> lock(g_sendLock);
            if (g_sends.empty()) return;
            task = std::move(g_sends.front());
            g_sends.pop_front();
        }
        task();
    }
}

// "Sends" a task to the UI thread and waits for it to run there.
void SendToUi(std::function<void()> task) {
    Event done;
    {
        std::lock_guard<std::mutex> lock(g_sendLock);
        // Capturing by reference works because this frame stays blocked in Wait until the closure
        // has run the task and set the event.
        g_sends.push_back([&] {
            task();
            done.Set();
        });
    }
    // Wake only after queuing, so that the woken UI thread finds the task.
    base::WakeUiWaits();
    done.Wait();
}

class WaitPumpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        base::MarkUiThread();
        g_pumpCalls = 0;
        g_pumpOffUiThread = false;
        base::SetWaitPump(&ServeSends);
    }
    void TearDown() override { base::SetWaitPump(nullptr); }
};

TEST_F(WaitPumpTest, UiWaitServesSendsOfTheWorkerItWaitsFor) {
    Event workerDone;
    bool ranOnUi = false;
    base::Thread worker;
    ASSERT_TRUE(worker.Start([&] {
        base::Sleep(20);  // the UI thread is already blocked
        SendToUi([&] { ranOnUi = base::IsUiThread(); });
        workerDone.Set();
    }));
    // A plain blocking wait would deadlock here and time out.
    EXPECT_EQ(kWaitObject0, workerDone.Wait(5000));
    EXPECT_TRUE(ranOnUi);
    EXPECT_TRUE(worker.Join());
    EXPECT_FALSE(g_pumpOffUiThread.load());
}

TEST_F(WaitPumpTest, SendQueuedBeforeTheWaitIsServed) {
    bool ran = false;
    {
        std::lock_guard<std::mutex> lock(g_sendLock);
        g_sends.push_back([&] { ran = true; });
    }
    base::WakeUiWaits();
    base::Sleep(1);
    EXPECT_TRUE(ran);

    ran = false;
    {
        std::lock_guard<std::mutex> lock(g_sendLock);
        g_sends.push_back([&] { ran = true; });
    }
    // Nothing sets this event and no wake precedes the wait, so the queued task can run only if
    // Wait pumps before timing out.
    Event never;
    EXPECT_EQ(kWaitTimeout, never.Wait(0));  // even a poll serves it
    EXPECT_TRUE(ran);
}

TEST_F(WaitPumpTest, JoinOnTheUiThreadServesSends) {
    int answer = 0;
    base::Thread worker;
    // The worker cannot finish until its send has run on the main thread, so Join itself must pump
    // or it would time out.
    ASSERT_TRUE(worker.Start([&] { SendToUi([&] { answer = 42; }); }));
    EXPECT_TRUE(worker.Join(5000));
    EXPECT_EQ(42, answer);
}

TEST_F(WaitPumpTest, OtherThreadsDoNotPump) {
    base::Thread worker;
    ASSERT_TRUE(worker.Start([] {
        // Both the wait and the sleep run on an unmarked thread; a pump call from either would set
        // g_pumpOffUiThread.
        Event e;
        e.Wait(10);
        base::Sleep(10);
    }));
    worker.Join();
    EXPECT_FALSE(g_pumpOffUiThread.load());
}

}  // namespace
