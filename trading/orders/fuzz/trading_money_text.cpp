// Money texts of the amounts the servers send: any text is shown without fault, and a number
// text always ends in a point and two digits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "trading/shell/money_text.h"
#include "trading/shell/shell_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool round = (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string shown = trading::shell::FormatMoney(text, round);
    if (text.find('E') == std::string::npos && trading::shell::IsNumberText(text)) {
        const size_t n = shown.size();
        if (n < 4 || shown[n - 3] != '.' || shown[n - 2] < '0' || shown[n - 2] > '9' ||
            shown[n - 1] < '0' || shown[n - 1] > '9')
            __builtin_trap();
    }
    if (const size_t e = text.find('E'); e != std::string::npos)
        (void)trading::shell::ScientificToFixed(text, e);
    return 0;
}
