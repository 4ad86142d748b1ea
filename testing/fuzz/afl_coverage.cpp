// Coverage for afl-fuzz from the compiler's basic-block callbacks (-fsanitize-coverage=trace-pc):
// each block is named by its offset in the program, and each pair of consecutive blocks (an edge)
// counts in AFL's map, as AFL's own instrumentation counts them.
#include <cstdint>

extern "C" {
extern uint8_t* __afl_area_ptr;        // AFL's map, in shared memory once the fork server runs
extern const char __executable_start;  // start of the program's image, from the linker
}

namespace {

constexpr unsigned kMapBits = 16;  // AFL's default map of 64 KiB
thread_local uint32_t t_previous_block;

}  // namespace

extern "C" __attribute__((no_sanitize_coverage, no_sanitize("address", "undefined"))) void
__sanitizer_cov_trace_pc() {
    const uintptr_t offset = reinterpret_cast<uintptr_t>(__builtin_return_address(0)) -
                             reinterpret_cast<uintptr_t>(&__executable_start);
    // The image's address changes from run to run; the offset, and so the block's number, does not.
    const uint32_t block =
        static_cast<uint32_t>((offset * 0x9E3779B97F4A7C15ull) >> (64 - kMapBits));
    __afl_area_ptr[block ^ t_previous_block]++;
    t_previous_block = block >> 1;
}
