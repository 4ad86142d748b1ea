// Child processes of the tests that run between programs: the test binary (or another program)
// started with its own environment, and an X server of its own (Xvfb) on a free display.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <dlfcn.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <initializer_list>
#include <thread>
#include <vector>

extern char** environ;

namespace xchild {

using Clock = std::chrono::steady_clock;

// Owns one running process: a pid of -1 means there is none, and the destructor ends whatever is
// still running. Each path that reaps the process resets the pid, so a number the system may hand
// out again is not signalled later.
struct Child {
    pid_t pid = -1;
    void Kill() {
        // kill() takes 0 and -1 as a whole group of processes, so an unset pid must not get that
        // far.
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        // Asks politely first and polls 100 times at 10 ms, about one second, before SIGKILL. The
        // blocking waitpid after that collects the process so that no zombie stays.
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
                // A process ended by a signal has no exit status and is reported as 128, whichever
                // signal it was.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The pid is kept on a time-out, so a later Wait can go on waiting and Kill or the
        // destructor still ends the process.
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
        // Compares the names up to and including the '=': an extra "DISPLAY=:5" drops an inherited
        // "DISPLAY=:0" but leaves "DISPLAY_X=1" alone.
        for (const auto& x : extra)
            if (s.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
        if (!replaced) envs.push_back(s);
    }
    for (const auto& x : extra) envs.push_back(x);
    // The pointers lead into the strings of envs, so they are taken once that vector is complete;
    // adding to it later could move the strings.
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Drops the child's standard output but not its standard error. The caller learns the result
    // from the exit status through Wait.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawn(&child->pid, "/proc/self/exe", &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // A failed spawn leaves the pid unspecified, and the destructor must not signal such a number.
    if (rc != 0) child->pid = -1;
    return rc == 0;
}

// Xvfb on a free display (it reports the number through -displayfd).
struct Xvfb {
    // Ends the server together with this object, also when Start gave up after the process had
    // been spawned.
    Child proc;
    int display = -1;
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The write end of the pipe becomes descriptor 3 in the server, the number passed after
        // -displayfd below.
        posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        std::string bin = "Xvfb", fd = "-displayfd", three = "3", nolisten = "-nolisten",
                    tcp = "tcp", screen = "-screen", zero = "0", geom = "1024x768x24";
        char* argv[] = {bin.data(),    fd.data(),   three.data(), nolisten.data(), tcp.data(),
                        screen.data(), zero.data(), geom.data(),  nullptr};
        int rc = posix_spawnp(&proc.pid, "Xvfb", &fa, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&fa);
        // With the parent's write end closed, read() reports the end of the pipe if the server
        // dies early, and the loop below stops without using up its ten seconds.
        close(fds[1]);
        if (rc != 0) {
            proc.pid = -1;
            close(fds[0]);
            return false;
        }
        std::string got;
        auto until = Clock::now() + std::chrono::seconds(10);
        // The number may arrive in pieces, so text is gathered up to the newline that completes
        // it: "9" and then "9\n" give display 99. Polling in steps of 100 ms lets the deadline be
        // checked even when nothing arrives.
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
        if (got.empty() || got.find('\n') == std::string::npos) return false;
        display = std::atoi(got.c_str());
        return true;
    }
};

inline bool HaveXvfb() {
    const char* path = std::getenv("PATH");
    std::stringstream ss(path ? path : "/usr/bin:/bin");
    std::string dir;
    // Looks for an executable Xvfb in each folder of PATH in turn, passing over empty entries.
    while (std::getline(ss, dir, ':'))
        if (!dir.empty() && access((dir + "/Xvfb").c_str(), X_OK) == 0) return true;
    return false;
}

// ---- keys on an X server (link xcb)

inline constexpr xcb_keysym_t kF11 = 0xFFC8, kControlL = 0xFFE3, kAltL = 0xFFE9;

// The first key code whose symbols hold the key symbol; 0 when the keyboard has none.
inline xcb_keycode_t KeycodeOf(xcb_connection_t* c, xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int first = setup->min_keycode, count = setup->max_keycode - first + 1;
    auto* reply = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), uint8_t(count)), nullptr);
    if (!reply) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    xcb_keycode_t found = 0;
    // The reply is one flat table with a fixed number of symbols per key code, so dividing the
    // index gives the key. With a first code of 8 and 7 symbols each, index 15 belongs to code 8 +
    // 15 / 7 = 10.
    for (int i = 0; i < count * reply->keysyms_per_keycode && !found; ++i)
        if (syms[i] == keysym) found = xcb_keycode_t(first + i / reply->keysyms_per_keycode);
    free(reply);
    return found;
}

// Presses the keys in order and lets them go in the reverse order, as a keyboard would (the X
// test extension, reached through the installed client libraries); false when it is missing.
inline bool PressKeys(const char* display, std::initializer_list<xcb_keysym_t> keys) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void* tst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    auto open = x11 ? reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay")) : nullptr;
    auto sync = x11 ? reinterpret_cast<int (*)(void*, int)>(dlsym(x11, "XSync")) : nullptr;
    auto close = x11 ? reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay")) : nullptr;
    auto fake = tst ? reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(
                          dlsym(tst, "XTestFakeKeyEvent"))
                    : nullptr;
    // The display is opened once all four functions were found; otherwise everything below is
    // skipped and the result is false.
    void* dpy = open && sync && close && fake ? open(display) : nullptr;
    // A second connection to the same server, used to look up the key codes; the key events
    // themselves go through the Xlib one.
    xcb_connection_t* c = dpy ? xcb_connect(display, nullptr) : nullptr;
    bool pressed = false;
    if (c && !xcb_connection_has_error(c)) {
        std::vector<unsigned> codes;
        for (xcb_keysym_t key : keys) codes.push_back(KeycodeOf(c, key));
        // Control, Alt and F11 go down in that order and come up as F11, Alt, Control, so the
        // modifiers are held for as long as the last key is.
        for (unsigned code : codes) fake(dpy, code, 1, 0);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it) fake(dpy, *it, 0, 0);
        // Xlib buffers its requests; this sends them and waits until the server has handled them.
        sync(dpy, 0);
        pressed = true;
    }
    if (c) xcb_disconnect(c);
    // The display has to be closed before its library is unloaded, since the closing function
    // lives in it.
    if (dpy) close(dpy);
    if (tst) dlclose(tst);
    if (x11) dlclose(x11);
    return pressed;
}

}  // namespace xchild
