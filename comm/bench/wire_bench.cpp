// Throughput of the outgoing and incoming wire path (framing, compression, frame parsing and
// expansion) against a plain copy of the same bytes, and the round trip of one request through
// the wire pieces on loopback.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "../tests/wire_client.h"
#include "comm/compressed_envelope.h"
#include "comm/frame_parser.h"
#include "quote_server/quote_server.h"

using comm::Bytes;

namespace {

// Bar-like records: 40 bytes each, slowly changing prices, as answers carry them.
Bytes QuoteLikePayload(size_t size) {
    Bytes b(size);
    std::mt19937 rng(1);
    int32_t price = 350000;
    for (size_t i = 0; i + 40 <= size; i += 40) {
        price += static_cast<int32_t>(rng() % 21) - 10;
        int32_t fields[10] = {
            20240101 + static_cast<int32_t>(i / 40), price, price + 50, price - 40, price + 10,
            static_cast<int32_t>(rng() % 100000),    1000,  0,          0,          0};
        std::memcpy(&b[i], fields, 40);
    }
    return b;
}

Bytes RandomPayload(size_t size) {
    std::mt19937 rng(2);
    Bytes b(size);
    for (auto& c : b) c = static_cast<uint8_t>(rng());
    return b;
}

void PlainCopy(benchmark::State& state) {
    Bytes payload = QuoteLikePayload(static_cast<size_t>(state.range(0)));
    Bytes out(payload.size());
    for (auto _ : state) {
        std::memcpy(out.data(), payload.data(), payload.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payload.size()));
}

// Sender and receiver side together: frame (packed when it pays), cut out of the stream by the
// parser, expanded.
void WirePath(benchmark::State& state, Bytes payload, bool compress) {
    comm::FrameParser parser;
    for (auto _ : state) {
        Bytes frame = comm::FrameOutgoing(payload.data(), payload.size(), compress);
        parser.Feed(frame.data(), frame.size());
        comm::FrameParser::Event e;
        Bytes packet;
        while (parser.Next(&e)) {
            if (e.kind == comm::FrameParser::EventKind::kPacket)
                packet.assign(e.data, e.data + e.length);
        }
        UnpackInPlace(&packet);
        benchmark::DoNotOptimize(packet.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payload.size()));
}

void FramedCompressible(benchmark::State& state) {
    WirePath(state, QuoteLikePayload(static_cast<size_t>(state.range(0))), true);
}
void FramedUncompressed(benchmark::State& state) {
    WirePath(state, QuoteLikePayload(static_cast<size_t>(state.range(0))), false);
}
void FramedRandom(benchmark::State& state) {
    WirePath(state, RandomPayload(static_cast<size_t>(state.range(0))), true);
}

// One request and its echo through the wire client and the test server on loopback.
void LoopbackRoundTrip(benchmark::State& state) {
    quote_server::QuoteServer server;
    quote_server::Scenario scenario;
    scenario.checkLogin = false;
    server.SetScenario(scenario);
    server.Start();
    wire_test::WireClient::Options o;
    o.port = server.port();
    wire_test::WireClient client(o);
    client.Start();
    wire_test::RunUntil([&] { return client.Online() || client.Closed(); });
    if (!client.Online()) {
        state.SkipWithError("no session");
        return;
    }
    Bytes request = QuoteLikePayload(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        size_t before = client.packets.size();
        client.Send(request);
        wire_test::RunUntil([&] { return client.packets.size() > before || client.Closed(); });
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(request.size()) * 2);
}

}  // namespace

BENCHMARK(PlainCopy)->Arg(1024)->Arg(65536)->Arg(1 << 20);
BENCHMARK(FramedCompressible)->Arg(1024)->Arg(65536)->Arg(1 << 20);
BENCHMARK(FramedUncompressed)->Arg(1024)->Arg(65536)->Arg(1 << 20);
BENCHMARK(FramedRandom)->Arg(65536);
BENCHMARK(LoopbackRoundTrip)->Arg(100)->Arg(65536)->UseRealTime();

BENCHMARK_MAIN();
