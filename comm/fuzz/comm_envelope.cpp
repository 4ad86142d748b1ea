// The compressed envelope of a received packet, expanded as the session and the login do.
#include <cstddef>
#include <cstdint>

#include "comm/compressed_envelope.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    comm::Bytes expanded;
    if (UnpackEnvelope(data, size, &expanded)) {
        // What expands packs again (the sender's side of the same envelope).
        comm::Bytes repacked;
        PackEnvelope(expanded.data(), expanded.size(), &repacked);
    }
    comm::Bytes buffer(data, data + size);
    UnpackInPlace(&buffer);
    return 0;
}
