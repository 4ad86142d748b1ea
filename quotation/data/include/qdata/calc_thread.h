// The thread of a calculation job and its state word. The starter and the thread share the word:
// the starter writes 1 before the start and 2 to ask for a stop; the thread writes -2 when it
// begins and 0 when it ends. Waits on the user-interface thread keep serving the messages the
// job sends to its windows.
#pragma once

#include <atomic>
#include <functional>

#include "base/thread.h"

namespace qdata {

enum class CalcState : int { kIdle = 0, kStarting = 1, kRunning = -2, kStopRequested = 2 };

class CalcThread {
  public:
    CalcThread() = default;
    // Asks a running job to stop and waits until its thread has ended.
    ~CalcThread();
    CalcThread(const CalcThread&) = delete;
    CalcThread& operator=(const CalcThread&) = delete;

    // Starts `body` on a new thread and waits (20 ms steps) until it runs or has ended: 1, or
    // 0 when no thread could be made. The body runs with the state word -2 and the word is 0
    // after it, whatever it throws.
    int Run(std::function<void()> body);
    // A running job is asked to stop and given 100 ms; nothing otherwise.
    void RequestStop();
    // Waits until the thread has ended; true when it did within the time.
    bool WaitIdle(uint32_t timeoutMs);

    CalcState state() const { return CalcState(state_.load()); }
    // The job goes on while this holds (the thread checks it between instruments and
    // conditions).
    bool KeepRunning() const { return state_.load() == int(CalcState::kRunning); }

  private:
    std::atomic<int> state_{int(CalcState::kIdle)};
    base::Thread thread_;
};

}  // namespace qdata
