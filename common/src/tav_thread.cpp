/*
 * Runs one worker thread at a time and ends it by a flag, an event and a join.
 */
#include "common/tav_thread.h"

TavThread::TavThread() : wake_(std::make_unique<base::Event>(false, false)) {}

TavThread::~TavThread() { StopThread(); }

bool TavThread::StartThread(std::function<void()> body, std::atomic<int>* runFlag) {
    if (thread_ != nullptr || !body) return false;
    runFlag_ = runFlag;
    if (runFlag_ != nullptr) runFlag_->store(1);
    state_.store(0);
    wake_->Reset();
    auto thread = std::make_unique<base::Thread>();
    if (!thread->Start(std::move(body))) return false;
    thread_ = std::move(thread);
    return true;
}

int TavThread::Stop() { return StopThread(); }

int TavThread::StopThread() {
    if (thread_ == nullptr) return 0;
    // Cleared before the event is set, so a body that the event wakes already reads 0 and can
    // leave before Join.
    if (runFlag_ != nullptr) runFlag_->store(0);
    wake_->Set();
    state_.store(kStateStopping);
    thread_->Join();
    thread_.reset();
    return 1;
}
