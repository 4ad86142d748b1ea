// Speed of the chart core's hot paths: batching a page's requests into one container, and saving
// and loading a page of objects.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/drawing_object.h"
#include "chart/frame_host.h"
#include "chart/page_file.h"

namespace {

// Times three paths without a network or a file: 200 small request packets go through
// SendDataRequests to a host that merely counts, and 500 drawing objects are encoded to a string
// or decoded from one. The host is not passed to SendDataRequests; it only has to exist during the
// loop. In the page benchmarks FillView builds the same objects for saving and loading, so the two
// times can be compared.
class CountingHost : public CQXBaseMainFrame {
  public:
    int SendQuotePacket(const uint8_t*, int length, uint32_t, int) override {
        bytes += length;
        ++containers;
        return 1;
    }
    int64_t bytes = 0;
    int64_t containers = 0;
};

void BM_SendDataRequests200(benchmark::State& state) {
    CountingHost host;
    std::vector<std::unique_ptr<CQXBase>> objects;
    for (int i = 0; i < 200; ++i) objects.push_back(std::make_unique<CQXDrawObj>());
    std::vector<RequestPacket> packets(200);
    std::vector<int16_t> lengths(200);
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            // The trailing parentheses zero all 28 bytes, so the fields not written below are 0.
            // Allocating and filling the packets is part of the measured time.
            packets[size_t(i)].reset(new uint8_t[28]());
            uint8_t* p = packets[size_t(i)].get();
            p[0] = 0x01;
            p[1] = 0x02;
            const uint32_t key = objects[size_t(i)]->GetRequesterKey();
            std::memcpy(p + 4, &key, 4);
            p[16] = 1;
            lengths[size_t(i)] = 28;
        }
        SendDataRequests(1, packets, lengths, {}, kSendAtOnce | kSendNoPushReset);
    }
    state.counters["containers/iter"] =
        benchmark::Counter(double(host.containers) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_SendDataRequests200);

// The view receives bare pointers while keep owns the objects, so keep must hold them for as long
// as the view's list is used. Growth of keep moves the owners, not the objects.
void FillView(CQXView& view, std::vector<std::unique_ptr<CQXBase>>& keep) {
    for (int i = 0; i < 500; ++i) {
        keep.push_back(std::make_unique<CQXDrawObj>(ui::Rect(i, i, i + 50, i + 40)));
        keep.back()->SetTag(uint32_t(i), 7);
        view.AddObject(keep.back().get());
    }
}

void BM_SavePage500(benchmark::State& state) {
    CQXView view;
    std::vector<std::unique_ptr<CQXBase>> keep;
    FillView(view, keep);
    PageContents header;
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out = EncodePage(header, view.GetObjectList());
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SavePage500);

void BM_LoadPage500(benchmark::State& state) {
    CQXView view;
    std::vector<std::unique_ptr<CQXBase>> keep;
    FillView(view, keep);
    // Encoded once before the loop, so the iterations time decoding plus the release of the
    // decoded page.
    const std::string bytes = EncodePage(PageContents(), view.GetObjectList());
    for (auto _ : state) {
        std::unique_ptr<PageContents> page = DecodePage(bytes, nullptr);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_LoadPage500);

}  // namespace
