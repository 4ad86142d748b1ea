// The receive path of a session: reads of arbitrary sizes through the frame parser, each packet
// expanded when it is an envelope, as the session does.
#include <cstddef>
#include <cstdint>

#include "comm/compressed_envelope.h"
#include "comm/frame_parser.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    // A cookie login waits for the cookie answer before frames count.
    bool awaitingCookie = input.TakeBool();
    comm::FrameParser parser;
    // Every byte of every event is read, so that one outside the buffers is caught.
    volatile uint8_t sink = 0;
    while (!input.empty()) {
        // Each read is as long as the input says, up to a few kilobytes.
        auto read = input.TakeBytes(input.TakeInRange<size_t>(1, 4096));
        parser.Feed(read.data(), read.size());
        comm::FrameParser::Event e;
        while (parser.Next(&e, awaitingCookie)) {
            if (e.kind == comm::FrameParser::EventKind::kCookieReply) awaitingCookie = false;
            for (size_t i = 0; i < e.length; ++i) sink = sink + e.data[i];
            if (e.kind == comm::FrameParser::EventKind::kPacket &&
                LooksLikeEnvelope(e.data, e.length)) {
                comm::Bytes expanded;
                if (UnpackEnvelope(e.data, e.length, &expanded))
                    parser.ReplacePacket(std::move(expanded));
                for (size_t i = 0; i < parser.bufferLength() + 2; ++i)
                    sink = sink + parser.bufferData()[i];
            }
        }
    }
    return 0;
}
