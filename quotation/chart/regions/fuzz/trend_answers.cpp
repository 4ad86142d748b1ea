// The intraday trend's further answer readers over damaged answers: buy and sell power, total
// holding, one day's trend (single day and a day of the multi-day trend), the tick list, an
// overlaid instrument's trend, the own trend asked as another's, the market's trend and a pushed
// quote entry. Each reads only the bytes it received.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "gold_bourse.h"
#include "regions/stock_trend.h"

using regions_fuzz::kMarket;
using regions_fuzz::RegisterMarket;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegisterMarket();
    // An exact copy, so that a read past the answer is caught.
    const std::vector<uint8_t> answer(data, data + size);
    StockUserInfo gold, silver;
    gold.codeInfo = CodeInfo(kMarket, "AU9999");
    gold.prevClose = 45000;
    gold.avgVolume = 1000;
    silver.codeInfo = CodeInfo(kMarket, "AG9999");
    silver.prevClose = 5000;
    CCutStockTrend trend(ui::Rect(0, 0, 600, 400), nullptr, &gold, 0);
    trend.TakeBuySellAnswer(answer.data(), answer.size());
    trend.TakeHoldingAnswer(answer.data(), answer.size());
    trend.TakeTrendAnswer(answer.data(), answer.size());
    trend.TakeDayAnswer(answer.data(), answer.size());
    trend.TakeTrendAnswer(answer.data(), answer.size(), true);
    trend.TakeQuotePush(answer.data(), answer.size());
    CCutStockTrend small(ui::Rect(0, 0, 600, 400), nullptr, &gold, kTrendStyleSmall);
    small.TakeIndexTrendAnswer(answer.data(), answer.size());
    small.TakeQuotePush(answer.data(), answer.size());
    // Information marks over the points the trend answer left.
    trend.TakeInfoAnswer(answer.data(), answer.size());
    trend.MarkListText(5);
    if (CDrawTStockTrendAdd* overlay = trend.AddOverlay(&silver, nullptr))
        trend.TakeOverlayAnswer(overlay, answer.data(), answer.size());
    CCutStockTrend ticks(ui::Rect(0, 0, 600, 400), nullptr, &gold, kTrendStyleTicks);
    ticks.TakeTickAnswer(answer.data(), answer.size());
    // Days of the multi-day trend: the same answer twice and as an earlier day.
    CCutStockTrend days(ui::Rect(0, 0, 600, 400), nullptr, &gold, kTrendStyleMultiDay);
    days.TakeDayAnswer(answer.data(), answer.size());
    days.TakeDayAnswer(answer.data(), answer.size());
    if (answer.size() >= 20) {
        std::vector<uint8_t> earlier = answer;
        const int32_t date = 20260313;
        std::memcpy(earlier.data() + 16, &date, sizeof date);
        days.TakeDayAnswer(earlier.data(), earlier.size());
    }
    return 0;
}
