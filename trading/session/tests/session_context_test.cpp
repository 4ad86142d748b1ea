// The session context's end: the session's threads end before any object they reach is
// destroyed, and the process then exits cleanly.
#include "trading/session_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/sync.h"
#include "trading/io_selector.h"
#include "trading/net_monitor.h"
#include "trading/req_handler.h"

namespace trading {
namespace {

// A task that is still busy with the network monitor when the context ends: it reports the
// monitor's value once more after a pause, and marks that it got through.
void UseMonitorAcrossEnd(SessionContext& context, base::Event& started,
                         std::atomic<bool>& finished) {
    context.networkMonitor().Update(CNMO{"1", "1.probe", "a", 0, ""});
    started.Set();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    context.networkMonitor().Update(CNMO{"1", "1.probe", "b", 0, ""});
    finished = true;
}

// The I/O thread is busy with the monitor when the context ends.
void IoThreadBusyAtEnd(SessionContext& context, base::Event& started, std::atomic<bool>& finished) {
    context.io().Start();
    context.io().Post([&] { UseMonitorAcrossEnd(context, started, finished); });
}

// The delay handler's query is running when the context ends.
void DelayQueryRunningAtEnd(SessionContext& context, base::Event& started,
                            std::atomic<bool>& finished) {
    CDelayReqHandler& handler = context.delayHandler();
    handler.SetQueryFunction(
        [&](const CustInfoRefresh&) { UseMonitorAcrossEnd(context, started, finished); });
    handler.Start("0");
    handler.RequestAll();
}

struct Case {
    const char* name;
    void (*begin)(SessionContext&, base::Event&, std::atomic<bool>&);
};
const Case kCases[] = {{"I/O thread", IoThreadBusyAtEnd},
                       {"delay handler", DelayQueryRunningAtEnd}};

TEST(SessionContextTest, EndWaitsForTheThreadsAndStopsThemForGood) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SessionContext context;
        base::Event started(true, false);
        std::atomic<bool> finished{false};
        c.begin(context, started, finished);
        started.Wait();
        context.End();
        // The running task got through before End returned, and no thread is left.
        EXPECT_TRUE(finished.load());
        EXPECT_FALSE(context.io().IsRunning());
        EXPECT_EQ(context.networkMonitor().Get("1.probe")->value, "b");
        // A later start is refused: the end is for good.
        context.io().Start();
        EXPECT_FALSE(context.io().IsRunning());
        context.End();  // harmless again
    }
}

// The root's way out: the context is installed, its threads are busy, the root ends and
// destroys it and the process exits. The monitor, the timers and the loggers are destroyed only
// after the I/O thread and the handlers were joined.
TEST(SessionContextTest, ProcessExitsCleanlyAfterTheRootEndsTheContext) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                std::atomic<bool> finished{false};
                {
                    auto context = std::make_unique<SessionContext>();
                    InstallSession(context.get());
                    base::Event started(true, false);
                    c.begin(*context, started, finished);
                    started.Wait();
                    context->End();
                }
                std::exit(finished.load() ? 0 : 4);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
}  // namespace trading
