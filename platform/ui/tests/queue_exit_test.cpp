// The end of a process that uses windows: the test binary starts itself again
// (QueueExitPeer.Run with PMSUITE_QUEUE_EXIT_PEER set), leaves windows, timers and a worker's
// pump behind and ends; it must end cleanly (in a sanitizer build: nothing of ours left over),
// also when the toolkit's application object went away first.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/event_loop.h"
#include "base/thread.h"
#include "window_test_util.h"

extern char** environ;

namespace {

using namespace wintest;

TEST(QueueExitPeer, Run) {
    const char* mode = std::getenv("PMSUITE_QUEUE_EXIT_PEER");
    if (!mode) GTEST_SKIP() << "only as the child of the exit tests";
    ui::test::InitHeadless();
    // Destroyed by the static destructors, after the main thread's own teardown.
    static Window lasting;
    ASSERT_TRUE(lasting.CreateEx(0, nullptr, "lasting", WS_POPUP, 0, 0, 20, 20, 0, 0));
    lasting.ShowWindow(SW_SHOWNA);
    SetTimer(lasting.m_hWnd, 1, 10, nullptr);
    // A worker with a toolkit dispatcher, hence a pump of its own, ends with its window alive.
    std::atomic<bool> sent{false};
    base::Thread worker;
    ASSERT_TRUE(worker.Start([&] {
        base::EventLoop::Current();
        HWND mine = CreateWindowEx(0, nullptr, "worker", WS_POPUP, 0, 0, 5, 5, 0, 0);
        SetTimer(mine, 1, 5, nullptr);
        sent = SendMessage(lasting.m_hWnd, WM_NULL, 0, 0) == 0;
        PumpUntil([] { return false; }, 30);
    }));
    worker.Join();  // serves the worker's send meanwhile
    EXPECT_TRUE(sent);
    ui::test::PumpUntilIdle(100);
    if (std::strcmp(mode, "app-gone") == 0) {
        delete QCoreApplication::instance();
        // The layer goes on without the toolkit's wait.
        Probe after;
        ASSERT_TRUE(after.CreateMessageOnly());
        PostMessage(after.m_hWnd, WM_USER, 0, 0);
        EXPECT_TRUE(PumpUntil([&] { return after.Count(WM_USER) == 1; }, 2000));
        SetTimer(after.m_hWnd, 2, 5, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return after.Count(WM_TIMER) > 0; }, 2000));
    }
}

// Runs the peer in `mode`; its wait status, or -1 when it could not start or did not end.
int RunPeer(const std::string& mode) {
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=QueueExitPeer.Run";
    char* argv[] = {self.data(), filter.data(), nullptr};
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) envs.emplace_back(*e);
    envs.push_back("PMSUITE_QUEUE_EXIT_PEER=" + mode);
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);  // sanitizer reports stay
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, self.c_str(), &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

TEST(QueueExitTest, WindowsTimersAndPumpsLeftAtExitEndCleanly) {
    for (const char* mode : {"plain", "app-gone"}) {
        SCOPED_TRACE(mode);
        const int status = RunPeer(mode);
        ASSERT_NE(status, -1);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);  // a sanitizer build ends with a failure on a leak
    }
}

}  // namespace
