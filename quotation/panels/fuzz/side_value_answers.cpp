// The values answer 0x0606 and the limit-price answer 0x0207 over damaged bytes: nothing is read
// past the packet, and the value rows are made from whatever was read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "panels/side_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> packet(data, data + size);
    SideValues values;
    if (DecodeSideValues(packet.data(), packet.size(), &values)) {
        SideValueContext ctx;
        ctx.unit = 100;
        ctx.shareBase = values.last;
        ctx.earningsPerShare = values.deals;
        SideValueRows(values, ctx);
    }
    CodeInfo code;
    float up = 0, down = 0;
    if (DecodeLimitPrices(packet.data(), packet.size(), &code, &up, &down))
        LimitPriceRows(up, down, 1000, SideValueContext());
    return 0;
}
