// The trend-file update of one round of trend answers for 5,000 instruments: for each one the
// stored record is read, the answer's points are merged into its minute entries, the real-time
// area goes into the position record and the minute part is written back.
#include <base/path.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "qdata/trend_file.h"

namespace {

constexpr int kInstruments = 5000;
constexpr int kSlots = 241;
constexpr int kEntrySize = 36;
constexpr int kReserve = 432 + kEntrySize * kSlots;
constexpr int kRealTimeSize = 112;

class TrendBench {
  public:
    TrendBench() {
        char pattern[] = "/tmp/qdata_trend_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        native_ = pattern;
        base::SetProgramFolder(native_);
        for (int i = 0; i < kInstruments; ++i) {
            char code[8];
            std::snprintf(code, sizeof code, "%06d", 600000 + i);
            codes_.emplace_back(static_cast<uint16_t>(i % 2 ? 0x1101 : 0x1201), code);
        }
        file_.SetPositionMap(&map_);
        file_.OpenTrendFile(base::ProgramFolder() + "4352.fen", true);
        unsigned char header[kTrendHeaderSize] = {};
        const int32_t words[4] = {12344321, 20241226, 4000, 0};
        std::memcpy(header, words, sizeof words);
        ok_ = file_.OpenHistoryBaseFile(header, codes_, true) == 1;
        // The morning's records exist already: each block is reserved by a first write.
        std::string first(kReserve, '\0');
        for (const CodeInfo& code : codes_) {
            ok_ =
                ok_ && file_.WriteTrendRecord(code, first.data(), 432 + kEntrySize, kReserve) == 1;
        }
    }
    ~TrendBench() {
        file_.Close();
        if (!native_.empty()) base::DeleteTree(base::WinPath(native_));
    }

    // One answer of type 0x0301 per instrument with `points` 8-byte points (price, volume).
    bool Round(int points, int32_t price) {
        std::string stored;
        unsigned char position[24];
        const std::string realTime(kRealTimeSize, 'r');
        for (const CodeInfo& code : codes_) {
            if (file_.ReadTrendRecord(code, &stored, position, sizeof position) != 1) return false;
            buffer_.assign(432 + static_cast<size_t>(kEntrySize) * points, '\0');
            const size_t have = stored.size() > 432 ? (stored.size() - 432) / kEntrySize : 0;
            for (int i = 0; i < points; ++i) {
                char* entry = buffer_.data() + 432 + static_cast<size_t>(i) * kEntrySize;
                if (static_cast<size_t>(i) < have) {
                    std::memcpy(entry, stored.data() + 432 + static_cast<size_t>(i) * kEntrySize,
                                kEntrySize);
                }
                const int32_t volume = 100 + i;
                std::memcpy(entry, &price, 4);
                std::memcpy(entry + 4, &volume, 4);
            }
            if (file_.WritePositionPart(code, realTime.data(), 24, kRealTimeSize) != 1) {
                return false;
            }
            if (file_.WriteTrendRecord(code, buffer_.data(), static_cast<int>(buffer_.size()),
                                       kReserve) != 1) {
                return false;
            }
        }
        return true;
    }
    bool ok() const { return ok_; }

  private:
    std::string native_;
    std::vector<CodeInfo> codes_;
    TrendPositionMap map_;
    CQXTrendFile file_;
    std::string buffer_;
    bool ok_ = false;
};

void BM_TrendFileRound(benchmark::State& state) {
    TrendBench bench;
    if (!bench.ok()) {
        state.SkipWithError("trend file could not be made");
        return;
    }
    const int points = static_cast<int>(state.range(0));
    int32_t price = 4000;
    for (auto _ : state) {
        if (!bench.Round(points, ++price)) {
            state.SkipWithError("trend write failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kInstruments);
}
// A midday round (120 points) and a full day (241 points).
BENCHMARK(BM_TrendFileRound)->Arg(120)->Arg(241)->Unit(benchmark::kMillisecond);

}  // namespace
