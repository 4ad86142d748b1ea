// Period extraction of a long series of one-minute bars into 5-minute, 60-minute and day bars.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/stock_user_info.h"
#include "qdata/local_files.h"
#include "qdata/period_extract.h"

namespace {

constexpr int kBars = 1000000;

// 240 one-minute bars a day (09:31 to 11:30, 13:01 to 15:00), days 1 to 28 of every month from
// 2010 on: minute date numbers with the year code of the stored form.
const std::vector<StoredStockDay>& MinuteBars() {
    static const std::vector<StoredStockDay> bars = [] {
        std::vector<StoredStockDay> out;
        out.reserve(kBars);
        int year = 2010, month = 1, day = 1;
        while (static_cast<int>(out.size()) < kBars) {
            const uint32_t dayPart =
                static_cast<uint32_t>((year % 100 + 10) * 100 + month) * 1000000u +
                static_cast<uint32_t>(day) * 10000u;
            for (int minute = 0; minute < 240 && static_cast<int>(out.size()) < kBars; ++minute) {
                const int m = minute < 120 ? 9 * 60 + 31 + minute : 13 * 60 + 1 + minute - 120;
                const uint32_t hhmm = static_cast<uint32_t>(m / 60 * 100 + m % 60);
                const int32_t price = 4000 + (minute * 7 + day) % 50;
                out.push_back(StoredStockDay{dayPart + hhmm, price, price + 3, price - 3, price + 1,
                                             1000, 10, 0, 0, 0});
            }
            if (++day > 28) {
                day = 1;
                if (++month > 12) {
                    month = 1;
                    ++year;
                }
            }
        }
        return out;
    }();
    return bars;
}

// A market of two sessions (09:30 to 11:30, 13:00 to 15:00): 240 trading minutes.
MarketTypeInfo TwoSessionMarket() {
    MarketTypeInfo market{};
    market.marketType = 0x1101;
    market.totalMinutes = 240;
    market.sessions[0] = {570, 690};
    market.sessions[1] = {780, 900};
    return market;
}

void BM_ExtractMinutes(benchmark::State& state) {
    const std::vector<StoredStockDay>& bars = MinuteBars();
    const MarketTypeInfo market = TwoSessionMarket();
    const uint16_t multiplier = static_cast<uint16_t>(state.range(0)), kind = 192;
    std::string body(20, '\0');
    std::memcpy(body.data(), &multiplier, 2);
    std::memcpy(body.data() + 10, &kind, 2);
    size_t made = 0;
    for (auto _ : state) {
        std::vector<StoredStockDay> result =
            ExtractPeriodBars(bars.data(), kBars, body.data(), body.size(), 0, &market);
        made = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["result_bars"] = static_cast<double>(made);
    state.SetItemsProcessed(state.iterations() * kBars);
}
// 5-minute, 60-minute, and day bars (one slot of the day's 240 trading minutes).
BENCHMARK(BM_ExtractMinutes)->Arg(5)->Arg(60)->Arg(240)->Unit(benchmark::kMillisecond);

}  // namespace
