// Processes: start programs without a shell, the command line, find and end processes, open a
// document or link with the desktop's program, and the single-running-copy lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base {

using ProcessId = int;

int CurrentProcessId();

// Splits a command line on blanks (space, tab); double quotes group blanks into one argument and
// are removed. No escapes: a backslash is an ordinary character, as in Windows paths.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Starts a program without a shell. argv[0] is a path in Windows form, resolved against the
// program folder unless absolute (base::NativePath); the other arguments are passed as they are.
// The child gets the caller's environment and current folder, default signal handling and an
// empty signal mask. `detached` connects its standard streams to /dev/null and puts it in a
// session of its own; otherwise it shares the caller's streams. Returns the process id, or -1
// with a reason in *error. Children started here are reaped when they end.
ProcessId StartProgram(std::string_view commandLine, bool detached = true,
                       std::string* error = nullptr);
ProcessId StartProgramArgs(const std::vector<std::string>& argv, bool detached = true,
                           std::string* error = nullptr);

// The command line without the program name: argv[1..] joined with single blanks. main() hands
// its arguments over with SetCommandLine; until then /proc/self/cmdline is read.
void SetCommandLine(int argc, const char* const* argv);
std::string CommandLineArguments();

// Running processes of the same user, own process skipped, in ascending id order.
// By program file: the real path of /proc/<pid>/exe equals the real path of `programPath`
// (Windows form, resolved as above). A program whose file was replaced while it runs still counts.
std::vector<ProcessId> FindProcessesByPath(std::string_view programPath);
// By executable file name, ASCII case ignored, against the last component of /proc/<pid>/exe.
std::vector<ProcessId> FindProcessesByName(std::string_view exeName);

// Asks the process to end (SIGTERM), waits up to `politeMs`, then forces it (SIGKILL) and waits
// until it is gone. True when it has ended. Refuses ids <= 0 and the own process.
bool EndProcess(ProcessId pid, uint32_t politeMs = 3000);
// False once the process has ended (a zombie counts as ended).
bool IsProcessRunning(ProcessId pid);
// Waits up to `timeoutMs` for the process to end; the exit code of a child started here goes to
// *exitCode (128 + signal number when a signal ended it; -1 when unknown).
bool WaitForProcessEnd(ProcessId pid, uint32_t timeoutMs, int* exitCode = nullptr);

// Opens a document (a path in Windows form) or a link (a text with a scheme, "https://...") with
// the desktop's default program through xdg-open; the target is one argument, never a command.
bool OpenWithDesktop(std::string_view target, std::string* error = nullptr);
// True for "http://..." and "https://..." (scheme case ignored) with something after it: the only
// links taken from texts, servers or settings.
bool IsWebLink(std::string_view text);

// Single running copy: an exclusive flock on a file in the program folder, held until Release()
// or destruction (or the end of the process). The lock file is not inherited by children.
class InstanceLock {
  public:
    enum class Result { kAcquired, kHeldElsewhere, kError };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // `fileName` is a plain file name in the program folder, e.g. "Quotation.lock".
    Result Acquire(std::string_view fileName, std::string* error = nullptr);
    void Release();
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace base
