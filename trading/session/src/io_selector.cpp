#include "trading/io_selector.h"

#include <memory>

#include "base/sync.h"
#include "trading/utility.h"

namespace trading {

CSelectorIo& CSelectorIo::Instance() {
    static CSelectorIo selector;
    return selector;
}

CSelectorIo::CSelectorIo() = default;

CSelectorIo::~CSelectorIo() {
    base::EventLoop* loop = loop_.load();
    if (loop) loop->Quit();
    thread_.Join();
}

void CSelectorIo::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (loop_.load()) return;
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

void CSelectorIo::Post(std::function<void()> task) { Loop()->Post(std::move(task)); }

void CSelectorIo::RunAndWait(const std::function<void()>& task) {
    if (IsIoThread()) {
        task();
        return;
    }
    auto done = std::make_shared<base::Event>(true, false);
    Loop()->Post([task, done] {
        task();
        done->Set();
    });
    done->Wait();
}

int CVornTimerMgrImp::Start() {
    CSelectorIo::Instance().Start();
    return 0;
}

CVornTimerMgrImp& TimerManager() { return CSingleton<CVornTimerMgrImp>::Instance(); }

}  // namespace trading
