// The intraday trend over a sequence of damaged answers and pushes in one process, as a page
// hands them over: the trend answer, quote pushes, a day's trend, buy and sell power and total
// holding, each step read by the same region, which keeps what the earlier ones left (minutes,
// cumulative volume, day high and low). A step's kind byte picks the entry.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "fuzz/fuzz_input.h"
#include "gold_bourse.h"
#include "regions/stock_trend.h"

using regions_fuzz::kMarket;
using regions_fuzz::RegisterMarket;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegisterMarket();
    StockUserInfo gold;
    gold.codeInfo = CodeInfo(kMarket, "AU9999");
    gold.prevClose = 45000;
    gold.avgVolume = 1000;
    CCutStockTrend trend(ui::Rect(0, 0, 600, 400), nullptr, &gold, 0);
    fuzz::FuzzInput input(data, size);
    fuzz::FuzzInput::Step step;
    while (input.TakeStep(&step)) {
        // An exact copy, so that a read past the step is caught.
        const std::vector<uint8_t> bytes(step.bytes.begin(), step.bytes.end());
        switch (step.kind % 5) {
            case 0:
                trend.TakeTrendAnswer(bytes.data(), bytes.size());
                break;
            case 1:
                trend.TakeQuotePush(bytes.data(), bytes.size());
                break;
            case 2:
                trend.TakeDayAnswer(bytes.data(), bytes.size());
                break;
            case 3:
                trend.TakeBuySellAnswer(bytes.data(), bytes.size());
                break;
            default:
                trend.TakeHoldingAnswer(bytes.data(), bytes.size());
                break;
        }
    }
    return 0;
}
