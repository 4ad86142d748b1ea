#include "qdata/calc_thread.h"

#include "base/clock.h"

namespace qdata {

namespace {
constexpr uint32_t kStartPollMs = 20;
constexpr uint32_t kStopGraceMs = 100;
}  // namespace

CalcThread::~CalcThread() {
    RequestStop();
    thread_.Join();
}

int CalcThread::Run(std::function<void()> body) {
    // The previous thread has ended (state 0): collect it before the next one.
    thread_.Join();
    state_.store(int(CalcState::kStarting));
    const bool started = thread_.Start([this, body = std::move(body)] {
        int starting = int(CalcState::kStarting);
        state_.compare_exchange_strong(starting, int(CalcState::kRunning));
        try {
            body();
        } catch (...) {
            // The job ends the regular way; its body released what it held.
        }
        state_.store(int(CalcState::kIdle));
    });
    if (!started) {
        state_.store(int(CalcState::kIdle));
        return 0;
    }
    while (state_.load() == int(CalcState::kStarting)) base::Sleep(kStartPollMs);
    return 1;
}

void CalcThread::RequestStop() {
    int running = int(CalcState::kRunning);
    if (state_.compare_exchange_strong(running, int(CalcState::kStopRequested))) base::Sleep(kStopGraceMs);
}

bool CalcThread::WaitIdle(uint32_t timeoutMs) {
    uint32_t waited = 0;
    while (state_.load() != int(CalcState::kIdle)) {
        if (waited >= timeoutMs) return false;
        base::Sleep(kStartPollMs);
        waited += kStartPollMs;
    }
    return thread_.Join();
}

}  // namespace qdata
