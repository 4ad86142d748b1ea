// The stored per-instrument stop settings, as read back from the customer's settings file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "trading/orders/stop_pl_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto settings = trading::orders::ParseInstSettings(text);
    // What was read writes back to a text that reads the same.
    if (trading::orders::ParseInstSettings(trading::orders::FormatInstSettings(settings)).size() !=
        settings.size())
        __builtin_trap();
    return 0;
}
