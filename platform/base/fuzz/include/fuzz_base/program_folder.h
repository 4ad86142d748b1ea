// A fresh program folder for a fuzz target whose code reads and writes files. It lies in memory
// (/dev/shm) where the system has it: the code under test makes every replaced file durable
// (fsync), which on a disk would cost milliseconds per input.
//
// The folder is made before main, so that under AFL the fork server makes it once and every
// process forked from it works in it. A process that AFL kills never cleans up: each new folder
// removes those whose process has gone, and a normal end removes its own.
#pragma once

#include <base/path.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz_base {

inline constexpr const char* kFolderPrefix = "suite_fuzz_";

// Removes the folders of processes that no longer run.
inline void RemoveAbandonedFolders(const std::filesystem::path& root) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kFolderPrefix, 0) != 0) continue;
        const long pid =
            std::strtol(name.c_str() + std::char_traits<char>::length(kFolderPrefix), nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::filesystem::remove_all(entry.path(), ec);
        }
    }
}

// Sets the program folder and returns it in Windows form (with its trailing backslash).
inline const std::string& ProgramFolder() {
    static const std::string folder = [] {
        const std::string root = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        RemoveAbandonedFolders(root);
        static std::string native =
            root + "/" + kFolderPrefix + std::to_string(getpid()) + "_XXXXXX";
        if (mkdtemp(native.data()) == nullptr) abort();
        base::SetProgramFolder(native);
        // Only the process that made the folder removes it; the base's text conversion is gone
        // at exit, so the native path is removed directly.
        static const pid_t maker = getpid();
        atexit([] {
            if (getpid() != maker) return;
            std::error_code ignored;
            std::filesystem::remove_all(native, ignored);
        });
        return base::ProgramFolder();
    }();
    return folder;
}

// Before main: ahead of AFL's fork server.
inline const bool kProgramFolderMade = (ProgramFolder(), true);

}  // namespace fuzz_base
