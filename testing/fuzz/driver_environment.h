// What both fuzz drivers share: the target's entry points and the environment the code expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional one-time setup of a target before its first input.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fuzz {

// The same pinned environment as the test executables: Shanghai time, no display needed.
inline void PinEnvironment() {
    setenv("TZ", "Asia/Shanghai", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    tzset();
}

}  // namespace fuzz
