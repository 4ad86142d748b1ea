// A hot-key template file over damaged bytes: the head is checked and the tables' part handed on.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dialogs/hot_key_templates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t seen = 0;
    ReadHotKeyFileBytes(bytes, [&](std::string_view tables) {
        seen = tables.size();
        return seen % 2 == 0;
    });
    ReadHotKeyFileBytes(bytes, nullptr);
    return 0;
}
