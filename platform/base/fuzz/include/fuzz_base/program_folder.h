// A fresh program folder for a fuzz target whose code reads and writes files, made once per
// process and removed again at its normal end. It lies in memory (/dev/shm) where the system
// has it: the code under test makes every replaced file durable (fsync), which on a disk would
// cost milliseconds per input.
#pragma once

#include <base/path.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz_base {

// Sets the program folder and returns it in Windows form (with its trailing backslash).
inline const std::string& ProgramFolder() {
    static const std::string folder = [] {
        static std::string native =
            std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/fuzz_XXXXXX";
        if (mkdtemp(native.data()) == nullptr) abort();
        base::SetProgramFolder(native);
        // The base's text conversion is gone at exit: the native path is removed directly.
        atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(native, ignored);
        });
        return base::ProgramFolder();
    }();
    return folder;
}

}  // namespace fuzz_base
