/*
 * Owns the I/O thread with its event loop and hands tasks to it. The loop starts on first use,
 * because Post and RunAndWait get it through Loop, which calls Start when there is none. After
 * Stop no new loop is started, so once the old one has ended, tasks are dropped.
 */
#include "trading/io_selector.h"

#include <memory>

#include "base/sync.h"
#include "trading/session_context.h"
#include "trading/utility.h"

namespace trading {

CSelectorIo::CSelectorIo() = default;

CSelectorIo::~CSelectorIo() { Stop(); }

void CSelectorIo::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    // Not under the lock: the last tasks may still ask for the loop.
    base::EventLoop* loop = loop_.load();
    if (loop) loop->Quit();
    thread_.Join();  // returns at once on the I/O thread itself: its loop ends after the task
}

void CSelectorIo::Start() {
    // Held until the thread has published its loop, so a second caller cannot start another. The
    // thread body must therefore not take this mutex before it sets ready.
    std::lock_guard<std::mutex> lock(mutex_);
    if (loop_.load() || stopped_) return;
    base::EnsureApplication();
    auto ready = std::make_shared<base::Event>(true, false);
    thread_.Start([this, ready] {
        base::EventLoop* loop = base::EventLoop::Current();
        threadId_ = base::CurrentThreadId();
        loop_ = loop;
        ready->Set();
        loop->Run();
        loop_ = nullptr;
    });
    ready->Wait();
}

bool CSelectorIo::IsIoThread() const {
    return threadId_.load() != 0 && threadId_.load() == base::CurrentThreadId() &&
           loop_.load() != nullptr;
}

base::EventLoop* CSelectorIo::Loop() {
    if (!loop_.load()) Start();
    return loop_.load();
}

void CSelectorIo::Post(std::function<void()> task) {
    if (base::EventLoop* loop = Loop()) loop->Post(std::move(task));
}

void CSelectorIo::RunAndWait(const std::function<void()>& task) {
    // Waiting on the I/O thread would block the very loop that has to run the task, so it runs
    // directly.
    if (IsIoThread()) {
        task();
        return;
    }
    base::EventLoop* loop = Loop();
    if (!loop) return;
    auto done = std::make_shared<base::Event>(true, false);
    loop->Post([task, done] {
        task();
        done->Set();
    });
    done->Wait();
}

int CVornTimerMgrImp::Start() {
    CurrentSession().io().Start();
    return 0;
}

}  // namespace trading
