// The session's threads at the end of the process: a process-wide object that a thread made or
// used after the thread started must not be torn down while the thread still works with it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/sync.h"
#include "trading/io_selector.h"
#include "trading/req_handler.h"
#include "trading/utility.h"

namespace trading {
namespace {

// A process-wide object of the session's kind that tells when it is destroyed.
struct ExitProbe {
    ~ExitProbe() { destroyed = true; }
    void Use() {
        if (destroyed) std::_Exit(3);
    }
    static inline std::atomic<bool> destroyed{false};
};

// Made on first use (on the thread), used again once main has ended.
void UseProbeAcrossExit(base::Event& started) {
    CSingleton<ExitProbe>::Instance().Use();
    started.Set();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    CSingleton<ExitProbe>::Instance().Use();
}

// The I/O thread makes the probe and is still busy with it when main ends.
void IoThreadBusyAtExit(base::Event& started) {
    CSelectorIo::Instance().Start();
    CSelectorIo::Instance().Post([&started] { UseProbeAcrossExit(started); });
}

// The delay handler's query is running when main ends; it made the probe on its way.
void DelayQueryRunningAtExit(base::Event& started) {
    CDelayReqHandler& handler = CDelayReqHandler::Instance();
    handler.SetQueryFunction([&started](const CustInfoRefresh&) { UseProbeAcrossExit(started); });
    handler.Start("0");
    handler.RequestAll();
}

TEST(SessionExitTest, ThreadsEndBeforeTheObjectsTheyUseAreDestroyed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        void (*begin)(base::Event&);
    };
    for (const Case& c :
         {Case{"I/O thread", IoThreadBusyAtExit}, Case{"delay handler", DelayQueryRunningAtExit}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                base::Event started(true, false);
                c.begin(started);
                started.Wait();
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
}  // namespace trading
