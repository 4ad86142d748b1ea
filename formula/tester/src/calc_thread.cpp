// The calculation thread of the backtest engine and its state word. One calculation runs at a
// time; each thread works on the engine it was started for. Waits on the user-interface thread
// keep serving the messages sent to it, since the thread sends its notifications and host
// requests synchronously to windows of that thread.
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "base/clock.h"
#include "base/text.h"
#include "base/thread.h"
#include "common/run_log.h"
#include "formula_tester/backtest_engine.h"
#include "ui/message_queue.h"

namespace {

std::timed_mutex gStateMutex;
int gState = kCalcIdle;
std::atomic<const CExchCalcMain*> gCalculating{nullptr};

struct CalcThreadSlot {
    std::unique_ptr<base::Thread> thread;
    const CExchCalcMain* engine = nullptr;
};
// Touched on the thread that starts and waits for calculations.
std::mutex gThreadsMutex;
std::vector<CalcThreadSlot>& Threads() {
    static auto* threads = new std::vector<CalcThreadSlot>();  // joined before the process ends
    return *threads;
}

void Report(int line, const std::string& text) {
    AppendErrorReport("RazuruzUdoRav", "ExchCalcMain", line, text);
}

// Whether the calling thread is one of the calculation threads.
thread_local bool tOnCalcThread = false;

int EndExchCalc(CExchCalcMain* engine, int code) {
    SetCalcState(kCalcIdle);
    for (int i = 0; i < 100 && !IsCalcState(kCalcIdle); ++i) {
        SetCalcState(kCalcIdle);
        base::Sleep(200);
    }
    gCalculating.store(nullptr);
    if (engine) {
        engine->ClearData();
        engine->Notify(kExchFailed, ui::LPARAM(code));
    }
    return code;
}

// Runs every combination (or the one plain run) of the engine's model.
void RunCalculation(CExchCalcMain* engine) {
    engine->ClearData();
    BacktestValues& values = engine->RunValues();
    engine->Notify(kExchStarted, 0);
    const int64_t c = engine->GetOptimize().CombinationCount();
    const bool single = engine->GetModel().IsSingleInstrument();
    auto runOnce = [&](int64_t i, int64_t n) {
        return single ? engine->CalcSingleStocks(i, n) : engine->CalcWholeMarket(i, n);
    };
    if (c < 1) {
        if (!engine->CreateRunEntry(-1, nullptr, nullptr)) {
            EndExchCalc(engine, kExchNoMemory);
            return;
        }
        if (const int r = runOnce(0, 1); r != 0) {
            Report(__LINE__, base::Format("单股票计算错误-%d ", r));
            EndExchCalc(engine, r);
            return;
        }
    } else {
        const TExchCaclResult* previous = nullptr;
        for (int64_t i = 0; i < c && !IsCalcState(kCalcStopRequested); ++i) {
            TExchCaclResult* run = engine->CreateRunEntry(i, single ? previous : nullptr, nullptr);
            if (!run) {
                EndExchCalc(engine, kExchNoMemory);
                return;
            }
            if (!engine->GetOptimize().ApplyCombination(i, run) || !engine->ApplyParamValues(run)) {
                Report(__LINE__, "参数优化错误");
                EndExchCalc(engine, kExchOtherFailure);
                return;
            }
            if (!single) values.sharedCash = values.initialCapital;
            if (const int r = runOnce(i, c); r != 0) {
                Report(__LINE__, base::Format("单股票计算错误-%d ", r));
                EndExchCalc(engine, r);
                return;
            }
            previous = run;
        }
    }
    SetCalcState(kCalcIdle);
    gCalculating.store(nullptr);
    engine->Notify(kExchFinished, 0);
}

void CaclMain(CExchCalcMain* engine, std::atomic<bool>* started) {
    tOnCalcThread = true;
    SetCalcState(kCalcRunning);
    started->store(true);
    if (!engine) engine = GetCurrentBacktestEngine();
    if (!engine || !engine->GetExp().formula) {
        EndExchCalc(engine, kExchNoData);
        return;
    }
    try {
        RunCalculation(engine);
    } catch (const std::exception& e) {
        Report(__LINE__, base::Format("CaclMain() other Exception: %s", e.what()));
        SetCalcState(kCalcIdle);
        EndExchCalc(engine, kExchOtherFailure);
    }
}

// Joins the threads that have ended; a thread still inside its last notification (the caller
// may be handling it right now) is left for later.
void ReapThreads() {
    std::vector<CalcThreadSlot> ended;
    {
        std::lock_guard<std::mutex> lock(gThreadsMutex);
        auto& threads = Threads();
        for (auto it = threads.begin(); it != threads.end();) {
            if (!it->thread->IsRunning()) {
                ended.push_back(std::move(*it));
                it = threads.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (CalcThreadSlot& slot : ended) slot.thread->Join();
}

}  // namespace

const CExchCalcMain* GetCalculatingEngine() { return gCalculating.load(); }

void SetCalcState(int value) {
    std::unique_lock<std::timed_mutex> lock(gStateMutex, std::chrono::milliseconds(3000));
    if (!lock.owns_lock()) {
        Report(__LINE__, "加锁失败");
        return;
    }
    gState = value;
}

int IsCalcState(int value) {
    std::unique_lock<std::timed_mutex> lock(gStateMutex, std::chrono::milliseconds(3000));
    if (!lock.owns_lock()) {
        Report(__LINE__, "加锁失败");
        return 0;
    }
    return gState == value ? 1 : 0;
}

int IsNotCalcState(int value) {
    std::unique_lock<std::timed_mutex> lock(gStateMutex, std::chrono::milliseconds(3000));
    if (!lock.owns_lock()) {
        Report(__LINE__, "加锁失败");
        return 0;
    }
    return gState != value ? 1 : 0;
}

int StopExchCalc() {
    for (int i = 0; i < 100 && IsCalcState(kCalcRunning); ++i) SetCalcState(kCalcStopRequested);
    return 0;
}

int StartExchCalc(CExchCalcMain* engine) {
    // Inside a message that a calculation thread is sending, that thread cannot end before
    // this returns: waiting for it would block both.
    if (ui::InSendMessage() && !IsCalcState(kCalcIdle)) return 1;
    StopExchCalc();
    // A calculation that was running ends at its next check (base::Sleep serves sent messages).
    while (!IsCalcState(kCalcIdle)) base::Sleep(20);
    ReapThreads();
    SetCalcState(kCalcStopRequested);
    if (!engine) engine = GetCurrentBacktestEngine();
    // The run's copy of the backtest values is taken here, on the thread that sets them.
    if (engine) engine->ResetRunValues();
    gCalculating.store(engine);
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto thread = std::make_unique<base::Thread>();
    if (!thread->Start([engine, started] { CaclMain(engine, started.get()); })) {
        gCalculating.store(nullptr);
        SetCalcState(kCalcIdle);
        return 1;
    }
    {
        std::lock_guard<std::mutex> lock(gThreadsMutex);
        Threads().push_back({std::move(thread), engine});
    }
    for (int i = 0; i < 10000 && !started->load(); ++i) base::Sleep(20);
    return started->load() ? 0 : 1;
}

void WaitExchCalc(const CExchCalcMain* engine) {
    if (tOnCalcThread) return;  // a thread cannot wait for itself
    if (GetCalculatingEngine() == engine) StopExchCalc();
    std::vector<CalcThreadSlot> mine;
    {
        std::lock_guard<std::mutex> lock(gThreadsMutex);
        auto& threads = Threads();
        for (auto it = threads.begin(); it != threads.end();) {
            if (it->engine == engine || engine == nullptr) {
                mine.push_back(std::move(*it));
                it = threads.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Joining serves the messages the thread still sends to this thread.
    for (CalcThreadSlot& slot : mine) slot.thread->Join();
}
