/*
 * Starts, finds, watches and ends processes, and keeps the program's own arguments and a lock file
 * for single instances. A start runs from StartProgram through StartProgramArgs and Spawn to
 * AdoptChild, whose reaper thread later stores the exit code in the child table. IsProcessRunning
 * asks that table first and turns to /proc for processes not started here; WaitForProcessEnd and
 * EndProcess build on it. One mutex guards the child table and another the stored arguments.
 */
#include "base/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/clock.h"
#include "base/path.h"
#include "base/text.h"

extern char** environ;

namespace base {
namespace {

std::string ErrnoText(int err) { return GbkFromUtf8(std::strerror(err)); }

void SetError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}

// Children started here. Each has a reaper thread blocked in waitpid, so that an ended child
// never stays a zombie, whether or not anybody asks about it.
struct ChildState {
    bool ended = false;
    bool reaper = false;  // a thread waits for it; nobody else may reap it
    // Stays -1 while the child runs, and also when its status could not be read.
    int exitCode = -1;
};

std::mutex& ChildLock() {
    static auto* lock = new std::mutex;  // never destroyed: reapers may finish during exit
    return *lock;
}

// Entries are not removed when a child ends, so its exit code can be asked for repeatedly.
std::map<ProcessId, ChildState>& Children() {
    static auto* children = new std::map<ProcessId, ChildState>;
    return *children;
}

// Waits without the lock, since waitpid may block for the child's whole life, and takes it only to
// record the result.
void Reap(ProcessId pid) {
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    int code = -1;
    if (r == pid) {
        // A death by signal is reported the way shells do it: SIGKILL, number 9, becomes 137.
        if (WIFEXITED(status))
            code = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            code = 128 + WTERMSIG(status);
    }
    std::lock_guard<std::mutex> lock(ChildLock());
    ChildState& state = Children()[pid];
    state.ended = true;
    state.reaper = false;
    state.exitCode = code;
}

void AdoptChild(ProcessId pid) {
    std::lock_guard<std::mutex> lock(ChildLock());
    ChildState& state = Children()[pid];
    // The system may reuse a process number, so the record of an earlier child must be wiped or
    // the new one would look ended.
    state = ChildState{};
    try {
        // The reaper records under the same lock, so it cannot finish before this returns.
        std::thread(Reap, pid).detach();
        // Set only once the thread exists; if creating it throws, the flag stays false and
        // ChildStatus does the reaping.
        state.reaper = true;
    } catch (const std::system_error&) {
        // No thread to spare: the child is reaped when somebody asks about it.
    }
}

// For a child of ours: 1 running, 0 ended (exit code filled), -1 not ours.
int ChildStatus(ProcessId pid, int* exitCode) {
    std::lock_guard<std::mutex> lock(ChildLock());
    auto it = Children().find(pid);
    if (it == Children().end()) return -1;
    // Polls only when no reaper exists. Two waiters would compete for one status, and the loser
    // would get no exit code.
    if (!it->second.ended && !it->second.reaper) {
        int status = 0;
        // WNOHANG is needed because the lock is held: a blocking wait would stall every other
        // query and the reapers.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            it->second.ended = true;
            it->second.exitCode = WIFEXITED(status)     ? WEXITSTATUS(status)
                                  : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                                        : -1;
        }
    }
    if (exitCode != nullptr) *exitCode = it->second.exitCode;
    return it->second.ended ? 0 : 1;
}

// State letter of /proc/<pid>/stat, or 0 when the process does not exist.
char ProcState(ProcessId pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    if (!in) return 0;
    std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = line.rfind(')');  // the command name may hold blanks and parentheses
    if (close == std::string::npos || close + 2 >= line.size()) return 0;
    // The state follows the closing parenthesis and one blank: "42 (my (x) app) S 1" gives 'S'.
    return line[close + 2];
}

// Pairs the init and destroy calls of the two spawn structures; it must live until posix_spawn has
// returned.
struct SpawnAttributes {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnAttributes(bool detached) {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
        // Nothing of ours leaks into the child but the three standard streams.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (detached) {
            // A detached child gets its own session and null streams, so it neither reads from nor
            // writes to our terminal.
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            flags |= POSIX_SPAWN_SETSID;
        }
        sigset_t none;
        sigemptyset(&none);
        // Blocked and ignored signals survive an exec. Clearing the mask and restoring the
        // defaults lets the child react to SIGTERM even if this program blocks or ignores it.
        posix_spawnattr_setsigmask(&attr, &none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attr, &all);
        // The mask and default sets above take effect only through these flags.
        posix_spawnattr_setflags(&attr, flags);
    }
    ~SpawnAttributes() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
};

ProcessId Spawn(const std::string& file, const std::vector<std::string>& args, bool searchPath,
                bool detached, std::string* error) {
    std::vector<char*> argv;
    // The array borrows the strings' storage, so args must stay unchanged until the spawn call
    // returns.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    SpawnAttributes sa(detached);
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno, hence rc in the message. Only
    // the searchPath form looks the program up in PATH.
    int rc = searchPath
                 ? posix_spawnp(&pid, file.c_str(), &sa.actions, &sa.attr, argv.data(), environ)
                 : posix_spawn(&pid, file.c_str(), &sa.actions, &sa.attr, argv.data(), environ);
    if (rc != 0) {
        SetError(error, WinPath(file) + ": " + ErrnoText(rc));
        return -1;
    }
    // Adopted before the number is returned, so the caller's first query already finds it in the
    // table.
    AdoptChild(pid);
    return pid;
}

std::string ExeLink(ProcessId pid) {
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buf[PATH_MAX];
    ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    // An unreadable link, as of a process that has just ended, gives an empty string, which
    // FindProcesses skips.
    if (n <= 0) return {};
    std::string target(buf, static_cast<size_t>(n));
    // A program file replaced or removed while it runs.
    static constexpr std::string_view kDeleted = " (deleted)";
    if (target.size() > kDeleted.size() && target.ends_with(kDeleted))
        target.resize(target.size() - kDeleted.size());
    return target;
}

// The executable links of the same user's processes, own process left out.
template <typename Match>
std::vector<ProcessId> FindProcesses(Match match) {
    std::vector<ProcessId> found;
    DIR* dir = opendir("/proc");
    if (dir == nullptr) return found;
    const ProcessId self = getpid();
    const uid_t uid = geteuid();
    while (dirent* e = readdir(dir)) {
        char* end = nullptr;
        long pid = std::strtol(e->d_name, &end, 10);
        // Accepts only names that are entirely a number: "self" and "12x" are dropped, and the
        // range is checked before the cast to ProcessId.
        if (end == e->d_name || *end != '\0' || pid <= 0 || pid > INT_MAX || pid == self) continue;
        struct stat st {};
        std::string procDir = std::string("/proc/") + e->d_name;
        // A process may vanish between readdir and stat; it is then left out without failing the
        // scan.
        if (stat(procDir.c_str(), &st) != 0 || st.st_uid != uid) continue;
        std::string exe = ExeLink(static_cast<ProcessId>(pid));
        if (!exe.empty() && match(exe)) found.push_back(static_cast<ProcessId>(pid));
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

std::mutex g_commandLineLock;
// True once the arguments were given or read from /proc, so the fallback reading happens at most
// once.
bool g_commandLineSet = false;
std::vector<std::string> g_commandLine;

bool HasScheme(std::string_view s) {
    // "x:" with one letter is a drive, not a scheme.
    size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(s[0])) return false;
    for (size_t i = 1; i < colon; ++i) {
        char c = s[i];
        // A blank ends the test, so "my notes: a.txt" is taken for a path while "mailto:x" counts
        // as a link.
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

}  // namespace

int CurrentProcessId() { return getpid(); }

// Quotes switch the quoted state anywhere in a word and are dropped, and a backslash is an
// ordinary character. The text "C:\a b\x.exe" /n "" with its quotes gives three arguments, the
// last one empty. An unclosed quote runs to the end.
std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    // Byte-wise is safe for GBK: blanks and '"' are never trail bytes.
    std::vector<std::string> args;
    std::string current;
    bool inArg = false;
    bool quoted = false;
    for (char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            // Marks an argument even with no characters in it, which is how "" survives as an
            // empty one.
            inArg = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArg) args.push_back(std::move(current));
            // A moved-from string has unspecified content, so it is cleared before the next
            // argument.
            current.clear();
            inArg = false;
        } else {
            current.push_back(c);
            inArg = true;
        }
    }
    if (inArg) args.push_back(std::move(current));
    return args;
}

ProcessId StartProgramArgs(const std::vector<std::string>& argv, bool detached,
                           std::string* error) {
    if (argv.empty() || argv[0].empty()) {
        SetError(error, "no program to start");
        return -1;
    }
    // PATH is not searched: NativePath resolves a relative name against the program folder.
    std::string file;
    if (!NativePath(argv[0], &file)) {
        SetError(error, argv[0] + ": not a valid file name");
        return -1;
    }
    // The child sees the path it was started from, as after an exec by path.
    std::vector<std::string> args = argv;
    args[0] = file;
    return Spawn(file, args, false, detached, error);
}

ProcessId StartProgram(std::string_view commandLine, bool detached, std::string* error) {
    return StartProgramArgs(SplitCommandLine(commandLine), detached, error);
}

void SetCommandLine(int argc, const char* const* argv) {
    std::lock_guard<std::mutex> lock(g_commandLineLock);
    g_commandLine.clear();
    for (int i = 0; i < argc; ++i) g_commandLine.emplace_back(argv[i] ? argv[i] : "");
    g_commandLineSet = true;
}

// Leaves out the program name and joins the rest with single blanks, adding no quotes. Without a
// prior SetCommandLine the arguments come from /proc, where each ends in a NUL: app, -a and b give
// "-a b".
std::string CommandLineArguments() {
    std::lock_guard<std::mutex> lock(g_commandLineLock);
    if (!g_commandLineSet) {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        g_commandLine.clear();
        size_t start = 0;
        while (start < all.size()) {
            size_t nul = all.find('\0', start);
            if (nul == std::string::npos) nul = all.size();
            g_commandLine.push_back(all.substr(start, nul - start));
            start = nul + 1;
        }
        g_commandLineSet = true;
    }
    std::string joined;
    for (size_t i = 1; i < g_commandLine.size(); ++i) {
        if (i > 1) joined.push_back(' ');
        joined += g_commandLine[i];
    }
    return joined;
}

std::vector<ProcessId> FindProcessesByPath(std::string_view programPath) {
    std::string native;
    if (programPath.empty() || !NativePath(programPath, &native)) return {};
    char real[PATH_MAX];
    // The links in /proc name the resolved file, so a path given through a symbolic link would
    // otherwise never match. If the file is gone, the unresolved path is compared.
    if (realpath(native.c_str(), real) != nullptr) native = real;
    return FindProcesses([&](const std::string& exe) { return exe == native; });
}

std::vector<ProcessId> FindProcessesByName(std::string_view exeName) {
    if (exeName.empty()) return {};
    std::string wanted(exeName);
    return FindProcesses([&](const std::string& exe) {
        // Names are compared in the system's GBK form.
        return EqualsNoCase(PathFileName(WinPath(exe)), wanted);
    });
}

bool IsProcessRunning(ProcessId pid) {
    if (pid <= 0) return false;
    int child = ChildStatus(pid, nullptr);
    if (child >= 0) return child == 1;
    char state = ProcState(pid);
    // A zombie or dead entry still shows in /proc but counts as ended.
    return state != 0 && state != 'Z' && state != 'X';
}

// Polls until the process ends. A timeout of 0 checks once and 0xFFFFFFFF waits without limit. The
// exit code is -1 for processes not started here, and exitCode is left untouched on a timeout.
bool WaitForProcessEnd(ProcessId pid, uint32_t timeoutMs, int* exitCode) {
    const uint64_t start = TickCount64();
    for (;;) {
        if (!IsProcessRunning(pid)) {
            int code = -1;
            ChildStatus(pid, &code);
            if (exitCode != nullptr) *exitCode = code;
            return true;
        }
        if (timeoutMs != 0xFFFFFFFF && TickCount64() - start >= timeoutMs) return false;
        Sleep(5);
    }
}

bool EndProcess(ProcessId pid, uint32_t politeMs) {
    // kill treats 0 and negative numbers as process groups or broadcasts, so they must not get
    // past this line.
    if (pid <= 0 || pid == getpid()) return false;
    if (!IsProcessRunning(pid)) return true;
    // ESRCH means the process ended between the check and the signal, which counts as success.
    if (kill(pid, SIGTERM) != 0) return errno == ESRCH;
    // SIGKILL follows only after politeMs has run out, so 0xFFFFFFFF here never forces the end.
    if (WaitForProcessEnd(pid, politeMs)) return true;
    if (kill(pid, SIGKILL) != 0 && errno != ESRCH) return false;
    return WaitForProcessEnd(pid, 5000);
}

bool IsWebLink(std::string_view text) {
    for (std::string_view prefix : {std::string_view("http://"), std::string_view("https://")}) {
        if (text.size() > prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix))
            return true;
    }
    return false;
}

// True means that xdg-open was started, not that it managed to open the target.
bool OpenWithDesktop(std::string_view target, std::string* error) {
    if (target.empty()) {
        SetError(error, "nothing to open");
        return false;
    }
    std::string arg;
    // A link is only converted to UTF-8; NativePath would turn it into a path below the program
    // folder.
    if (HasScheme(target)) {
        if (!GbkToUtf8(target, &arg)) {
            SetError(error, std::string(target) + ": not a valid link");
            return false;
        }
    } else if (!NativePath(target, &arg)) {
        SetError(error, std::string(target) + ": not a valid file name");
        return false;
    }
    // A path is absolute and a link starts with its scheme, so the opener never sees an option.
    if (arg.empty() || arg[0] == '-') {
        SetError(error, std::string(target) + ": not a document or link");
        return false;
    }
    return Spawn("xdg-open", {"xdg-open", arg}, true, true, error) > 0;
}

InstanceLock::~InstanceLock() { Release(); }

// Tries the lock without waiting. The file is left on disk after release, so its presence says
// nothing; only the flock counts, and the system drops that when the process ends. An object that
// already holds a lock returns at once, without looking at fileName.
InstanceLock::Result InstanceLock::Acquire(std::string_view fileName, std::string* error) {
    if (fd_ >= 0) return Result::kAcquired;
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find_first_of("/\\") != std::string_view::npos) {
        SetError(error, std::string(fileName) + ": not a plain file name");
        return Result::kError;
    }
    std::string native;
    if (!NativePath(ProgramFolder() + std::string(fileName), &native)) {
        SetError(error, std::string(fileName) + ": not a valid file name");
        return Result::kError;
    }
    // Without O_CLOEXEC a program started by exec could inherit the descriptor and keep the lock
    // after this process has gone.
    int fd = open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetError(error, WinPath(native) + ": " + ErrnoText(errno));
        return Result::kError;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may overwrite errno.
        int err = errno;
        close(fd);
        if (err == EWOULDBLOCK) return Result::kHeldElsewhere;
        SetError(error, WinPath(native) + ": " + ErrnoText(err));
        return Result::kError;
    }
    fd_ = fd;
    return Result::kAcquired;
}

void InstanceLock::Release() {
    if (fd_ < 0) return;
    close(fd_);  // closing the only descriptor drops the lock
    fd_ = -1;
}

}  // namespace base
