// The instrument tables of 20,000 instruments: the server's initialisation answer taken the way
// the client takes it (routed, queued, decoded by the workers, written to the initialisation
// files), its time and the memory of the whole client afterwards.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "common/stock_manager.h"
#include "frame/answer_router.h"
#include "qdata/init_packet_worker.h"

namespace {

void BM_InstrumentTablesOf20000(benchmark::State& state) {
    qbench::ProgramFolder folder;
    qbench::RunningClient client;
    if (!client.ok()) {
        state.SkipWithError("the client did not start");
        return;
    }
    const quote_server::Bytes answer = qbench::GeneratedInitAnswer(int(state.range(0)));
    const long before = qbench::ResidentBytes();
    for (auto _ : state) {
        CommNotifyData record;
        record.size = 36;
        record.session = 0x5EED;
        record.kind = kNotifyReceived;
        record.status = kProgressComplete;
        record.total = uint32_t(answer.size());
        record.done = record.total;
        record.data = answer.data();
        RouteReceivedRecord(&record);
        qdata::WaitForInitThreads(60000);
    }
    ui::test::PumpUntilIdle(500);
    int built = 0;
    ForEachBourse([&](CQXBourseInfo& b) { built += b.GetStockCount(); });
    const long after = qbench::ResidentBytes();
    state.counters["instruments"] = built;
    state.counters["client_MB"] = double(after) / (1024.0 * 1024.0);
    state.counters["tables_MB"] = double(after - before) / (1024.0 * 1024.0);
}
BENCHMARK(BM_InstrumentTablesOf20000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
