// An answer on the data interface window's session, taken as the window takes it: expanded when
// it is an envelope, then read as a real-time answer (and its hand-over text) or as an
// information-file answer (with the name it would be stored under).
#include <cstddef>
#include <cstdint>
#include <string>

#include "comm/compressed_envelope.h"
#include "comm/ui/data_interface_handover.h"
#include "comm/ui/data_interface_packets.h"
#include "comm/wire_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    comm::Bytes expanded;
    if (LooksLikeEnvelope(data, size)) {
        if (!UnpackEnvelope(data, size, &expanded)) return 0;
        data = expanded.data();
        size = expanded.size();
    }
    commui::RealtimeAnswer realtime;
    if (commui::ReadRealtimeAnswer(data, size, &realtime)) {
        int relayed = 0;
        commui::RealtimeHandoverText(realtime.records, realtime.length, realtime.count, &relayed);
    }
    commui::InfoFileAnswer file;
    std::string fault;
    commui::ReadInfoFileAnswer(data, size, &file, &fault);
    return 0;
}
