#include "base/thread.h"

#include <system_error>

namespace base {

Thread::~Thread() {
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) {
        // The body destroys its own object: it cannot wait for itself.
        thread_.detach();
        return;
    }
    Join();
}

bool Thread::Start(std::function<void()> body, int /*priority*/) {
    if (thread_.joinable() || !body) return false;
    auto finished = std::make_shared<Event>(true);
    Event started(true);
    id_.store(0);
    try {
        thread_ = std::thread([this, done = finished, &started, body = std::move(body)] {
            id_.store(CurrentThreadId());
            started.Set();
            struct SetOnExit {
                Event* e;
                ~SetOnExit() { e->Set(); }
            } guard{done.get()};
            body();
        });
    } catch (const std::system_error&) {
        return false;
    }
    finished_ = std::move(finished);
    // Wait until the id is known, so that Id() is valid once Start returns.
    started.Wait();
    return true;
}

bool Thread::Join(uint32_t timeoutMs) {
    if (!thread_.joinable()) return true;
    if (thread_.get_id() == std::this_thread::get_id()) return false;
    if (finished_->Wait(timeoutMs) != kWaitObject0) return false;
    thread_.join();
    return true;
}

bool Thread::IsRunning() const { return thread_.joinable() && !finished_->IsSet(); }

}  // namespace base
