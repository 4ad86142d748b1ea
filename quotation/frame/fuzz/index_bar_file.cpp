// The index strip's file over damaged bytes: the loader keeps what it read whole and stops.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame/index_bar_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IndexBarStore store;
    DecodeIndexBarStore(std::string_view(reinterpret_cast<const char*>(data), size), &store);
    CodeInfo code(0x1101, "000001");
    store.GetCodePosition(&code);
    return 0;
}
