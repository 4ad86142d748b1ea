// An answer on the data interface window's session, taken as the window takes it: expanded when
// it is an envelope, then read as a real-time answer (and its hand-over text) or as an
// information-file answer (with the name it would be stored under).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/text.h"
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
    if (commui::ReadInfoFileAnswer(data, size, &file, &fault)) {
        // The stored name stays in the information folder: no separator outside a GBK character.
        for (size_t i = 0; i < file.name.size(); ++i) {
            const auto c = static_cast<unsigned char>(file.name[i]);
            if (base::IsLeadByte(c) && i + 1 < file.name.size() &&
                base::IsTrailByte(static_cast<unsigned char>(file.name[i + 1]))) {
                ++i;
            } else if (c == '/' || c == '\\') {
                abort();
            }
        }
    }
    return 0;
}
