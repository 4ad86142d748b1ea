// A small gold market in the instrument tables: the bourse 0x6100 with its spot (0x6101) and
// deferred (0x6102) contracts, prices in hundredths, sessions 9:00-11:30 and 13:30-15:30.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "common/code_info.h"
#include "common/stock_manager.h"

namespace alarmtest {

// prevClose is in hundredths, like the market's prices: 31050 means 310.50.
struct Listed {
    CodeInfo code;
    const char* name;
    int32_t prevClose;
    int32_t avgVolume;
};

// Instruments are stored grouped by market type, whatever their order in the list. Given a
// deferred contract and then a spot one, the spot contract gets position 0 and the deferred one 1.
inline void RegisterGoldMarket(const std::vector<Listed>& listed) {
    auto bourse = std::make_unique<CQXBourseInfo>(int16_t(0x6100));
    StockArray* array = bourse->PrepareInstruments(int(listed.size()));
    bourse->image.typeCount = 3;
    const uint16_t types[3] = {0x6100, 0x6101, 0x6102};
    int at = 0;
    for (int t = 0; t < 3; ++t) {
        MarketTypeInfo& type = bourse->image.types[t];
        type.marketType = types[t];
        type.priceUnit = 100;
        type.decimals = 2;
        // Unused sessions are marked with -1 before the real ones are filled in.
        for (auto& s : type.sessions) s = {-1, -1};
        // Minutes since midnight: 9 * 60 = 540 to 11 * 60 + 30 = 690. With 810 to 930 that makes
        // 150 + 120 = 270 minutes.
        type.sessions[0] = {540, 690};
        type.sessions[1] = {810, 930};
        type.totalMinutes = 270;
        type.firstPos = int16_t(at);
        int16_t count = 0;
        for (const Listed& l : listed) {
            if (l.code.marketType != types[t]) continue;
            StockUserInfo* s = (*array)[size_t(at)].get();
            s->codeInfo = l.code;
            std::memcpy(s->name, l.name, std::min(std::strlen(l.name), sizeof s->name));
            s->prevClose = l.prevClose;
            s->avgVolume = l.avgVolume;
            // The maps need the position before it is advanced.
            bourse->AddToMaps(l.code.GetCode(), l.name, "", at);
            ++at;
            ++count;
        }
        type.stockCount = count;
    }
    bourse->SetStockCount(at);
    RegisterBourseInfo(bourse);
}

}  // namespace alarmtest
