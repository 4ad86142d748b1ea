// The local store's request dispatcher over damaged packets: one request or a batch of them, as
// the local connection hands them over, answered from the local data tree of three bourses.
// Byte 0 picks the flag of the dispatch and whether the packet is also taken as one request.
#include <cstddef>
#include <cstdint>

#include "fuzz_market.h"
#include "qdata/qx_disk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz_market::Ground();
    static CQXDisk disk;
    const char* packet = reinterpret_cast<const char*>(data) + 1;
    const int length = static_cast<int>(size - 1);
    (void)disk.DispatchPacket(packet, length, data[0] & 1);
    if (data[0] & 2) (void)disk.DispatchLocalRequest(packet, length, data[0] & 1);
    if (data[0] & 4) disk.AnswerInitRequest(packet, length);
    return 0;
}
