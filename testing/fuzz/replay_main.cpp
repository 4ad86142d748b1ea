// Runs every file of the given folders (and every file given) once through the fuzz target, so
// that the seed corpus and the kept reproducers of past crashes are checked by every test run.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver_environment.h"

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define SUITE_FUZZ_HAS_SANITIZER 1
#endif

// Leaks inside system libraries that our code cannot free (font configuration caches), as in the
// test executables.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

namespace fs = std::filesystem;

// The input being replayed, for the messages of a crash or a hang.
char g_current[4096];

void SayCurrent(const char* what) {
    const char* parts[] = {"\n", what, " while replaying ", g_current, "\n"};
    for (const char* part : parts) {
        ssize_t ignored = write(STDERR_FILENO, part, strlen(part));
        (void)ignored;
    }
}

void OnAlarm(int) {
    SayCurrent("timeout");
    _exit(70);
}

void OnFatalSignal(int sig) {
    SayCurrent(strsignal(sig));
    raise(sig);  // the handler was reset: the default action ends the process
}

std::vector<fs::path> CollectInputs(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        fs::path arg = argv[i];
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::recursive_directory_iterator(arg)) {
                if (entry.is_regular_file() && entry.path().filename().string().front() != '.') {
                    files.push_back(entry.path());
                }
            }
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (fs::is_regular_file(arg, ec)) {
            inputs.push_back(arg);
        }
        // A folder that does not exist is a target without reproducers yet.
    }
    return inputs;
}

}  // namespace

int main(int argc, char** argv) {
    fuzz::PinEnvironment();
    if (argc < 2) {
        fprintf(stderr, "usage: %s <folder or file>...\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
#ifdef SUITE_FUZZ_HAS_SANITIZER
    __sanitizer_set_death_callback([] { SayCurrent("sanitizer report"); });
#endif
    signal(SIGALRM, OnAlarm);
    // Name the input of a fatal signal, on a stack of our own so that a stack overflow is named
    // too. A sanitizer reports the faults itself and its handlers stay; an abort() (a target's
    // failed check) it leaves to us.
    static char alternateStack[1 << 16];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
#ifdef SUITE_FUZZ_HAS_SANITIZER
    sigaction(SIGABRT, &action, nullptr);
#else
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &action, nullptr);
#endif
    // One input must not take longer than this (seconds); a hang is a finding.
    const char* limit_text = getenv("FUZZ_REPLAY_TIMEOUT");
    const unsigned limit = limit_text ? static_cast<unsigned>(atoi(limit_text)) : 20;

    const std::vector<fs::path> inputs = CollectInputs(argc, argv);
    if (inputs.empty()) {
        fprintf(stderr, "%s: no inputs to replay (a target needs its seed corpus)\n", argv[0]);
        return 1;
    }
    for (const fs::path& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        // Exactly as large as the input, so that reading past its end is caught.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        snprintf(g_current, sizeof g_current, "%s", path.c_str());
        alarm(limit);
        LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : bytes.data(), bytes.size());
        alarm(0);
    }
    printf("%s: replayed %zu inputs\n", fs::path(argv[0]).filename().c_str(), inputs.size());
    return 0;
}
