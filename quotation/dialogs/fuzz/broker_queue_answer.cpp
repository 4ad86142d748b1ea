// A 0x0805 answer of any shape through the broker queue walk: every row comes from inside the
// answer and the walk ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dialogs/broker_queue_window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char seat[4] = {size > 20 ? char(data[20]) : '1', '0', '0', '1'};
    for (bool all : {false, true}) {
        const auto rows = ReadBrokerQueues(data, size, seat, all);
        // Each row is a 12-byte item of the answer after its 20-byte head.
        if (rows.size() * 12 > size) std::abort();
        for (const BrokerQueueRow& row : rows)
            if (row.places == 0) std::abort();
    }
    return 0;
}
