// The gold exchange's bourse (spot and deferred sub-types, two sessions) that the trend targets
// of the regions register once per process.
#pragma once

#include <cstdint>
#include <memory>

#include "common/stock_manager.h"

namespace regions_fuzz {

inline constexpr uint16_t kMarket = 0x6101;

inline void RegisterMarket() {
    static bool done = false;
    if (done) return;
    done = true;
    auto bourse = std::make_unique<CQXBourseInfo>(int16_t(0x6100));
    bourse->image.typeCount = 2;
    bourse->image.tradeDate = 20260316;
    for (int i = 0; i < 2; ++i) {
        MarketTypeInfo& type = bourse->image.types[i];
        type.marketType = uint16_t(0x6100 + i);
        type.priceUnit = 100;
        type.decimals = 2;
        type.totalMinutes = 240;
        for (auto& s : type.sessions) s = {-1, -1};
        type.sessions[0] = {570, 690};
        type.sessions[1] = {780, 900};
    }
    RegisterBourseInfo(bourse);
}

}  // namespace regions_fuzz
