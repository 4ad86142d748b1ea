// Child processes of the tests that run between programs: this test binary started again with
// one test and its own environment, and an X server of its own (Xvfb) on a free display.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Starts helper processes with posix_spawn and sees that they are ended and reaped. Child owns one
// pid: SpawnSelf or Xvfb::Start fills it, Wait or Kill clears it once the process is reaped, and
// the destructor calls Kill, so a test that returns early leaves no helper running. Tests start
// Xvfb first and then hand its display number to SpawnSelf in a DISPLAY entry.
extern char** environ;

namespace xchild {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    void Kill() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        // About one second of grace (100 rounds of 10 ms) before SIGKILL, which a process cannot
        // catch.
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    // Waits for the end; the exit status, or -1 on time-out.
    int Wait(int ms) {
        auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                // An end by a signal gives 128, so a crash cannot pass for exit status 0.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The pid stays set after a time-out, so Kill can still end the child.
        return -1;
    }
    ~Child() { Kill(); }
};

// Starts this binary with one test and extra environment (NAME=value, replacing).
inline bool SpawnSelf(Child* child, const std::string& filter, const std::vector<std::string>& extra) {
    std::string self = "/proc/self/exe";
    std::string f = "--gtest_filter=" + filter;
    char* argv[] = {self.data(), f.data(), nullptr};
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        bool replaced = false;
        // Compares up to and including the '=': "DISPLAY=:5" replaces "DISPLAY=:0" but leaves
        // "DISPLAY_X=1". Each entry must hold a '='.
        for (const auto& x : extra)
            if (s.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
        if (!replaced) envs.push_back(s);
    }
    for (const auto& x : extra) envs.push_back(x);
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's standard output is dropped, so results have to come back through files or the
    // exit status.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawn(&child->pid, "/proc/self/exe", &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) child->pid = -1;
    return rc == 0;
}

// Xvfb on a free display (it reports the number through -displayfd).
struct Xvfb {
    Child proc;
    int display = -1;
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // Descriptor 3 in the child is the pipe's write end, matching the "3" passed after
        // -displayfd.
        posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        std::string bin = "Xvfb", fd = "-displayfd", three = "3", nolisten = "-nolisten",
                    tcp = "tcp", screen = "-screen", zero = "0", geom = "1024x768x24";
        char* argv[] = {bin.data(),    fd.data(),   three.data(), nolisten.data(), tcp.data(),
                        screen.data(), zero.data(), geom.data(),  nullptr};
        int rc = posix_spawnp(&proc.pid, "Xvfb", &fa, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&fa);
        // Without closing our copy of the write end, read would not see end of file when Xvfb dies
        // early.
        close(fds[1]);
        if (rc != 0) {
            proc.pid = -1;
            close(fds[0]);
            return false;
        }
        std::string got;
        auto until = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < until && got.find('\n') == std::string::npos) {
            struct pollfd p = {fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                char buf[32];
                ssize_t n = read(fds[0], buf, sizeof buf);
                if (n <= 0) break;
                got.append(buf, std::size_t(n));
            }
        }
        close(fds[0]);
        // The newline proves the number is whole: "1" alone could be the start of "12". On failure
        // proc keeps its pid, and its destructor ends the server.
        if (got.empty() || got.find('\n') == std::string::npos) return false;
        display = std::atoi(got.c_str());
        return true;
    }
};

// Looks through PATH, as posix_spawnp does in Start, so tests can skip instead of fail.
inline bool HaveXvfb() {
    const char* path = std::getenv("PATH");
    std::stringstream ss(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(ss, dir, ':'))
        if (!dir.empty() && access((dir + "/Xvfb").c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace xchild
