// Messages: registered numbers, posting from many threads, queue order, cross-thread sends
// served while the owner polls and while the sender waits, time-outs and aborts, WM_QUIT.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/clock.h"
#include "base/event_loop.h"
#include "base/sync.h"
#include "window_test_util.h"

namespace wintest {
namespace {

using namespace std::chrono_literals;
using QueueTest = UiTest;

void DrainQueue() {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) break;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

TEST_F(QueueTest, RegisteredMessagesAreConsecutiveAndIgnoreCase) {
    const UINT a = RegisterWindowMessage("UiTest Compile Data");
    const UINT b = RegisterWindowMessage("UiTest Compile Update Data");
    EXPECT_GE(a, WM_REGISTERED_FIRST);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(RegisterWindowMessage("uitest COMPILE data"), a);
    EXPECT_EQ(GetRegisteredMessageName(b), "UiTest Compile Update Data");
    EXPECT_EQ(RegisterWindowMessage("UiTest 中文名"), b + 1);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    // The same table from any thread.
    UINT other = 0;
    std::thread t([&] { other = RegisterWindowMessage("UITEST COMPILE UPDATE DATA"); });
    t.join();
    EXPECT_EQ(other, b);
}

TEST_F(QueueTest, PostsFromManyThreadsKeepEachSendersOrder) {
    Probe w;
    ASSERT_TRUE(w.CreateMessageOnly());
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> ts;
    for (int t = 0; t < kThreads; ++t) {
        ts.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                ASSERT_TRUE(PostMessage(w.m_hWnd, WM_USER, WPARAM(t), LPARAM(i)));
        });
    }
    for (auto& t : ts) t.join();
    DrainQueue();
    auto got = w.Of(WM_USER);
    ASSERT_EQ(got.size(), std::size_t(kThreads * kEach));
    std::vector<LPARAM> next(kThreads, 0);
    for (auto& g : got) EXPECT_EQ(g.lParam, next[g.wParam]++);
}

TEST_F(QueueTest, OwnedPayloadsAreFreedAfterDispatchOrWhenTheWindowDied) {
    static std::vector<LPARAM> freed;
    freed.clear();
    Probe w;
    ASSERT_TRUE(w.CreateMessageOnly());
    auto release = [](LPARAM p) { freed.push_back(p); };
    ASSERT_TRUE(PostMessageOwned(w.m_hWnd, WM_USER, 0, 11, release));
    ASSERT_TRUE(PostMessageOwned(w.m_hWnd, WM_USER, 0, 12, release));
    DrainQueue();
    EXPECT_EQ(w.Count(WM_USER), 2);
    EXPECT_EQ(freed, (std::vector<LPARAM>{11, 12}));
    ASSERT_TRUE(PostMessageOwned(w.m_hWnd, WM_USER, 0, 13, release));
    const HWND h = w.m_hWnd;
    w.DestroyWindow();
    DrainQueue();
    EXPECT_EQ(freed.back(), 13);
    EXPECT_FALSE(PostMessageOwned(h, WM_USER, 0, 14, release));  // refused: freed at once
    EXPECT_EQ(freed.back(), 14);
}

TEST_F(QueueTest, PostedBeforeInputBeforePaintBeforeTimer) {
    Probe w;
    ASSERT_TRUE(MakeTop(w, 0, 0, 100, 100));
    ui::test::PumpUntilIdle();
    w.log.clear();
    w.SetTimer(7, 1);
    std::this_thread::sleep_for(5ms);
    w.Invalidate();
    ui::test::MouseMove(w.m_hWnd, Point(5, 5));
    PostMessage(w.m_hWnd, WM_USER + 1, 0, 0);
    PostMessage(w.m_hWnd, WM_USER + 2, 0, 0);
    std::vector<UINT> order;
    MSG m;
    for (int i = 0; i < 5 && GetMessage(&m, 0, 0, 0); ++i) {
        order.push_back(m.message);
        DispatchMessage(&m);
    }
    w.KillTimer(7);
    EXPECT_EQ(order,
              (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_MOUSEMOVE, WM_PAINT, WM_TIMER}));
}

TEST_F(QueueTest, CrossThreadSendRunsOnTheOwnerWhileItPollsAndServesTheSendersWindows) {
    struct Record {
        int in = 0;
        int out = 0;
    };
    Probe mine;
    ASSERT_TRUE(MakeTop(mine));
    const std::uint32_t me = GetCurrentThreadId();
    std::atomic<HWND> workerWindow{0};
    std::atomic<bool> done{false};
    std::uint32_t ranOn = 0;
    bool inSend = false;
    LRESULT backAnswer = 0;
    mine.answer = [&](UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_USER) return std::nullopt;
        ranOn = GetCurrentThreadId();
        inSend = InSendMessage();
        auto* rec = ui::UnpackPtr<Record>(l);
        rec->out = rec->in * 10;  // the sender's stack record is valid during the call
        // Sending back to the worker's window while the worker waits for this answer.
        backAnswer = SendMessage(workerWindow, WM_USER + 1, 0, 0);
        return LRESULT(-42);
    };
    LRESULT result = 0;
    Record rec;
    std::thread worker([&] {
        Probe theirs;
        theirs.answer = [](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_USER + 1) return 77;
            return std::nullopt;
        };
        theirs.CreateMessageOnly();
        workerWindow = theirs.m_hWnd;
        rec.in = 4;
        result = SendMessage(mine.m_hWnd, WM_USER, 0, ui::PackPtr(&rec));
        done = true;
    });
    // The owner's own polling loop: peek, dispatch, sleep.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!done && std::chrono::steady_clock::now() < until) {
        DrainQueue();
        std::this_thread::sleep_for(1ms);
    }
    worker.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(result, -42);
    EXPECT_EQ(rec.out, 40);
    EXPECT_EQ(ranOn, me);
    EXPECT_TRUE(inSend);
    EXPECT_EQ(backAnswer, 77);
    EXPECT_FALSE(InSendMessage());
}

TEST_F(QueueTest, BlockingWaitsOfTheOwnerStillAnswerCrossThreadSends) {
    Probe mine;
    ASSERT_TRUE(MakeTop(mine));
    int calls = 0;
    mine.answer = [&](UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_USER) return std::nullopt;
        ++calls;
        return LRESULT(w + 1);
    };
    base::Event finished(true, false);
    std::atomic<LRESULT> first{0}, second{0};
    std::thread worker([&] {
        first = SendMessage(mine.m_hWnd, WM_USER, 1, 0);
        second = SendMessage(mine.m_hWnd, WM_USER, 2, 0);
        finished.Set();
    });
    // The owner blocks in an event wait and then a sleep, never in a message loop of its own.
    EXPECT_EQ(finished.Wait(5000), base::kWaitObject0);
    base::Sleep(10);
    // Should the waits not have served the sends, answer them now so the worker can be joined.
    while (!finished.IsSet()) DrainQueue();
    worker.join();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 3);
    EXPECT_EQ(calls, 2);
}

// A send served while PumpUntil waits ends the wait by itself (no posted message wakes it): in
// the toolkit's wait of this thread and in the plain wait of a thread without one.
TEST_F(QueueTest, PumpUntilChecksAgainAfterServingASend) {
    auto pumpWhileSent = [](std::uint32_t* ranOn) {
        Probe w;
        if (!w.CreateMessageOnly()) return false;
        std::atomic<bool> got{false};
        w.answer = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m != WM_USER) return std::nullopt;
            *ranOn = GetCurrentThreadId();
            got = true;
            return 1;
        };
        std::mutex mu;
        std::condition_variable cv;
        bool ended = false;
        bool woken = false;
        std::thread sender([&] {
            std::this_thread::sleep_for(30ms);  // the owner waits by now
            SendMessage(w.m_hWnd, WM_USER, 0, 0);
            // Should the send not end the wait, a posted message ends it after a while.
            std::unique_lock<std::mutex> lock(mu);
            if (!cv.wait_for(lock, 5s, [&] { return ended; })) {
                woken = true;
                PostMessage(w.m_hWnd, WM_NULL, 0, 0);
            }
        });
        PumpUntil([&] { return got.load(); });
        {
            std::lock_guard<std::mutex> lock(mu);
            ended = true;
        }
        cv.notify_all();
        sender.join();
        return !woken;
    };
    std::uint32_t ranOn = 0;
    EXPECT_TRUE(pumpWhileSent(&ranOn));
    EXPECT_EQ(ranOn, GetCurrentThreadId());
    std::uint32_t workerId = 0, workerRanOn = 0;
    bool workerEnded = false;
    std::thread worker([&] {
        workerId = GetCurrentThreadId();
        workerEnded = pumpWhileSent(&workerRanOn);
    });
    worker.join();
    EXPECT_TRUE(workerEnded);
    EXPECT_EQ(workerRanOn, workerId);
}

TEST_F(QueueTest, SendTimeoutDropsAnUnstartedMessageAndAbortFreesABlockedSender) {
    Probe w;
    ASSERT_TRUE(w.CreateMessageOnly());
    bool ok = true;
    std::thread t([&] {
        LRESULT r = 5;
        ok = SendMessageTimeout(w.m_hWnd, WM_USER, 0, 0, SMTO_NORMAL, 30, &r);
        EXPECT_EQ(r, 0);
    });
    t.join();  // this thread never pumped meanwhile
    EXPECT_FALSE(ok);
    DrainQueue();
    EXPECT_EQ(w.Count(WM_USER), 0);  // timed out before it started: never runs

    std::atomic<std::uint32_t> workerId{0};
    std::atomic<bool> returned{false};
    LRESULT answer = 1;
    std::thread blocked([&] {
        workerId = GetCurrentThreadId();
        answer = SendMessage(w.m_hWnd, WM_USER + 1, 0, 0);
        returned = true;
    });
    while (!workerId) std::this_thread::yield();
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(returned);
    AbortSends(workerId);  // e.g. before joining a worker that may be sending to us
    blocked.join();
    AllowSends(workerId);
    EXPECT_TRUE(returned);
    EXPECT_EQ(answer, 0);
    DrainQueue();
    EXPECT_EQ(w.Count(WM_USER + 1), 0);
}

TEST_F(QueueTest, QuitEndsGetMessageAndPumpMessagePostsItAgain) {
    PostQuitMessage(3);
    MSG m;
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    PostQuitMessage(4);
    EXPECT_FALSE(PumpMessage());
    EXPECT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));  // posted again for the loop outside
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 4u);
    PostQuitMessage(5);
    EXPECT_EQ(RunMessageLoop(), 5);
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, PeekFiltersByWindowAndRange) {
    Probe a, b;
    ASSERT_TRUE(a.CreateMessageOnly());
    ASSERT_TRUE(b.CreateMessageOnly());
    PostMessage(a.m_hWnd, WM_USER + 1, 0, 0);
    PostMessage(b.m_hWnd, WM_USER + 2, 0, 0);
    PostThreadMessage(GetCurrentThreadId(), WM_USER + 3, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, b.m_hWnd, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 2);
    ASSERT_TRUE(PeekMessage(&m, HWND(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 3);
    EXPECT_EQ(m.hwnd, 0u);
    EXPECT_FALSE(PeekMessage(&m, 0, WM_USER + 5, WM_USER + 9, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, 0, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(m.hwnd, b.m_hWnd);
    DrainQueue();
    EXPECT_EQ(a.Count(WM_USER + 1), 1);
}

TEST_F(QueueTest, TheBaseEventLoopAndOurLoopsServeEachOther) {
    Probe w;
    ASSERT_TRUE(w.CreateMessageOnly());
    base::EventLoop* loop = base::EventLoop::Main();
    ASSERT_NE(loop, nullptr);
    bool task = false;
    loop->Post([&] { task = true; });
    EXPECT_TRUE(PumpUntil([&] { return task; }, 2000));  // our loop runs the loop's tasks
    // The base loop dispatches our posted messages, timers and paints.
    PostMessage(w.m_hWnd, WM_USER, 0, 0);
    EXPECT_TRUE(loop->RunUntil([&] { return w.Count(WM_USER) == 1; }, 2000));
    w.SetTimer(1, 2);
    EXPECT_TRUE(loop->RunUntil([&] { return w.Count(WM_TIMER) >= 2; }, 2000));
    w.KillTimer(1);
    // A worker's send reaches us while we wait in the base loop.
    LRESULT answer = 0;
    std::atomic<bool> done{false};
    std::thread t([&] {
        answer = SendMessage(w.m_hWnd, WM_USER + 5, 0, 0);
        done = true;
        base::EventLoop::Main()->Post([] {});
    });
    w.answer = [](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 5) return 31;
        return std::nullopt;
    };
    EXPECT_TRUE(loop->RunUntil([&] { return done.load(); }, 2000));
    t.join();
    EXPECT_EQ(answer, 31);
}

}  // namespace
}  // namespace wintest
