// Runs a fuzz target under afl-fuzz in persistent mode: the fork server starts after the target's
// setup, and one process takes many inputs from AFL's shared memory before it is replaced.
#include <unistd.h>

#include <cstring>
#include <vector>

#include "driver_environment.h"

extern "C" {
// AFL's runtime (afl-compiler-rt.o).
extern unsigned int* __afl_fuzz_len;
extern unsigned char* __afl_fuzz_ptr;
int __afl_persistent_loop(unsigned int max_count);
void __afl_manual_init(void);
// Tells the runtime that this program takes its inputs from shared memory.
int __afl_sharedmem_fuzzing = 1;
}

namespace {

// afl-fuzz looks for these markers in the program to choose persistent and deferred mode.
__attribute__((used)) volatile const char* const kPersistentMarker = "##SIG_AFL_PERSISTENT##";
__attribute__((used)) volatile const char* const kDeferredMarker = "##SIG_AFL_DEFER_FORKSRV##";

// Inputs per process before afl-fuzz starts a fresh one.
constexpr unsigned kInputsPerProcess = 10000;
constexpr size_t kMaxStdinInput = 1 << 20;

}  // namespace

int main(int argc, char** argv) {
    fuzz::PinEnvironment();
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    __afl_manual_init();
    std::vector<uint8_t> input;
    std::vector<uint8_t> from_stdin;
    while (__afl_persistent_loop(kInputsPerProcess)) {
        const uint8_t* data;
        size_t size;
        if (__afl_fuzz_ptr) {
            data = __afl_fuzz_ptr;
            size = *__afl_fuzz_len;
        } else {
            // Started without afl-fuzz: one input on standard input.
            from_stdin.resize(kMaxStdinInput);
            ssize_t n = read(STDIN_FILENO, from_stdin.data(), from_stdin.size());
            data = from_stdin.data();
            size = n > 0 ? static_cast<size_t>(n) : 0;
        }
        // A copy of exactly the input's size, so that reading past its end is caught.
        input.assign(data, data + size);
        input.shrink_to_fit();
        LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
    }
    return 0;
}
