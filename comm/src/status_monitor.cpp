/*
 * Copies notification records into a mutex-guarded queue and wakes a consumer through a callback.
 * Record keeps events only between Attach and Detach, both of which empty the queue. The wake
 * comes only when an event enters an empty queue, so one wake may stand for several events and
 * Take hands over all of them.
 */
#include "comm/status_monitor.h"

#include <algorithm>
#include <utility>

void CommStatusMonitor::Attach(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(mutex_);
    wake_ = std::move(wake);
    queue_.clear();
    active_ = true;
}

void CommStatusMonitor::Detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    active_ = false;
    wake_ = nullptr;
    queue_.clear();
}

void CommStatusMonitor::Record(const CommNotifyData& record, bool hasEnd,
                               const std::string& address, uint16_t port) {
    StatusEvent e;
    e.record = record;
    // The caller's pointers may not outlive this call; text and bytes are copied instead.
    e.record.data = nullptr;
    e.record.pointer = nullptr;
    e.hasEnd = hasEnd;
    e.address = address;
    e.port = port;
    if (record.kind == kNotifyError && record.pointer != nullptr) {
        e.text.assign(static_cast<const char*>(record.pointer), record.length);
    }
    if ((record.kind == kNotifyReceived || record.kind == kNotifySent) && record.data != nullptr) {
        // A sent record points at the whole item, a received one at what has arrived.
        const size_t have = record.kind == kNotifySent ? record.total : record.done;
        const size_t n = std::min<size_t>(have, kMaxCopiedBytes);
        e.bytes.assign(record.data, record.data + n);
    }
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!active_) return;
        if (queue_.empty()) wake = wake_;
        queue_.push_back(std::move(e));
    }
    // Called outside the lock, so the callback may call Take without deadlock. It can still run
    // just after Detach.
    if (wake) wake();
}

std::deque<StatusEvent> CommStatusMonitor::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(queue_, {});
}
