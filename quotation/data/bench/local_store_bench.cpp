// A local history answer (0x0402) of 10,000 day bars: the bar file is read, handed through the
// period extraction and turned into the answer of 32-byte records, which is then delivered (a
// store without a window copies it and sends nothing).
#include <base/path.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "qdata/local_files.h"
#include "qdata/qx_disk.h"

namespace {

// Times CQXDisk::DispatchPacket on one prepared history request. HistoryBench writes the bar file
// into a temporary program folder, lays out the request bytes by hand and removes the folder when
// it is destroyed. The benchmark first reads the bars back through ReadBarFile, so that a missing
// or short file ends in an error instead of a misleadingly fast time.
constexpr int kBars = 10000;

class HistoryBench {
  public:
    HistoryBench() {
        char pattern[] = "/tmp/qdata_store_bench_XXXXXX";
        // Leaves ok_ false and native_ empty, so the benchmark is skipped and the destructor
        // deletes nothing.
        if (mkdtemp(pattern) == nullptr) return;
        native_ = pattern;
        base::SetProgramFolder(native_);
        FixDataRoots(nullptr);
        const CodeInfo code(0x1101, "600000");
        std::vector<StoredStockDay> bars(kBars);
        for (int i = 0; i < kBars; ++i) {
            StoredStockDay& b = bars[static_cast<size_t>(i)];
            b.date = 19900101u + static_cast<uint32_t>(i);
            b.open = b.high = b.low = b.close = 1000 + i % 100;
            b.volume = 100;
        }
        const uint16_t period = 1;
        const std::string path = BuildDataFilePath(&code, kKindDayBars, 0, "", &period);
        std::string native;
        base::NativePath(path, &native);
        std::ofstream out(native, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bars.data()),
                  static_cast<std::streamsize>(bars.size() * sizeof(StoredStockDay)));
        out.close();
        // A 20-byte head followed by a 24-byte body. Bytes not written below stay zero.
        request_.assign(44, '\0');
        const uint16_t type = 0x0402;
        const int16_t count = 3;
        // The field has 16 bits, so kBars may not exceed 65535 here.
        const uint16_t barCount = kBars;
        std::memcpy(request_.data(), &type, 2);
        std::memcpy(request_.data() + 16, &count, 2);
        std::memcpy(request_.data() + 20, &period, 2);
        std::memcpy(request_.data() + 28, &barCount, 2);
        // The kind and the code must name the same series as the path built above, or the file
        // written here would not be the one that is read.
        std::memcpy(request_.data() + 30, &kKindDayBars, 2);
        std::memcpy(request_.data() + 32, &code, 8);
        // Taken after close, so a failed final flush counts as well as a failed open or write.
        ok_ = out.good();
    }
    ~HistoryBench() {
        if (!native_.empty()) base::DeleteTree(base::WinPath(native_));
    }

    bool ok() const { return ok_; }
    const std::string& request() const { return request_; }

  private:
    std::string native_;
    std::string request_;
    bool ok_ = false;
};

void BM_HistoryAnswer10000Bars(benchmark::State& state) {
    HistoryBench bench;
    if (!bench.ok()) {
        state.SkipWithError("no bar file");
        return;
    }
    CQXDisk disk;
    const std::string& r = bench.request();
    // The answer itself is checked once through the bar read it is made of.
    if (disk.ReadBarFile(r.data(), r.size(), r.data() + 20, 24, 2, 0).size() != kBars) {
        state.SkipWithError("bars not read back");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(disk.DispatchPacket(r.data(), static_cast<int>(r.size()), 1));
    }
    state.SetItemsProcessed(state.iterations() * kBars);
    // Each answer is counted as 20 bytes ahead of the records plus 32 for each bar: 320,020 bytes.
    state.SetBytesProcessed(state.iterations() * (20 + 32 * int64_t{kBars}));
}
BENCHMARK(BM_HistoryAnswer10000Bars)->Unit(benchmark::kMicrosecond);

}  // namespace
