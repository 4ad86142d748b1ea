// One round of the round-robin refresh over ten page frames: each frame's turn asks its page for
// its data (the quotes of 32 instruments), which goes out through the one packet sender; here to
// a sender that only counts, so that the round itself is measured.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_support.h"
#include "frame/first_page_view.h"
#include "frame/quote_sender.h"
#include "frame/refresh_chain.h"

namespace {

class CountingRoutes : public QuoteRoutes {
  public:
    int* sent;
    explicit CountingRoutes(int* s) : sent(s) {}
    int SendToServer(int, const uint8_t*, int length, bool) override {
        ++*sent;
        return length;
    }
    bool AnyServerConnected() override { return true; }
    bool LocalStoreOpen() override { return false; }
    int SendToLocalStore(const uint8_t*, int, int) override { return 0; }
};

void BM_RefreshRoundOverTenPageFrames(benchmark::State& state) {
    qbench::ProgramFolder folder;
    qbench::RunningClient client;
    if (!client.ok()) {
        state.SkipWithError("the client did not start");
        return;
    }
    const quote_server::Bytes answer = qbench::GeneratedInitAnswer(2000);
    ProcessCodeTablePacket(reinterpret_cast<const char*>(answer.data()), answer.size(), nullptr);
    std::vector<std::unique_ptr<CQXChildFrame>> frames;
    for (int i = 0; i < 10; ++i) {
        auto frame = std::make_unique<CQXChildFrame>();
        frame->m_bDeleteOnDestroy = false;
        frame->CreateChild("页面", ui::kFrameDefaultStyle, nullptr, client.main());
        frame->AdoptPageView(std::make_unique<FirstPageView>(frame.get()));
        frames.push_back(std::move(frame));
    }
    client.main()->MDIActivate(frames.front().get());
    int sent = 0;
    SetQuoteRoutes(std::make_unique<CountingRoutes>(&sent));
    SetRefreshCondition([] { return true; });
    StartRefreshChain();
    for (auto _ : state) {
        // One turn per frame, as the timers give them.
        CQXChildFrame* frame = frames.front().get();
        for (int i = 0; i < 10; ++i) {
            OnRefreshTimer(frame);
            frame = NextPageFrame(frame);
        }
    }
    state.counters["requests_per_round"] =
        benchmark::Counter(double(sent) / double(state.iterations()));
    StopRefreshChain();
    SetRefreshCondition(nullptr);
    SetQuoteRoutes(nullptr);
    for (auto& f : frames) f->DestroyWindow();
}
BENCHMARK(BM_RefreshRoundOverTenPageFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    ui::test::InitHeadless();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
