// Instrument tables for tests: one bourse per call, its instruments in the order given.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/stock_manager.h"
#include "common/stock_user_info.h"

// Registers one bourse filled with the given codes, each code also serving as the instrument's
// name. A failed registration ends only this helper: ASSERT_EQ returns from it, and the calling
// test runs on.
inline void AddTestMarket(int16_t bourseCode, uint16_t market, std::vector<const char*> codes) {
    auto bourse = std::make_unique<CQXBourseInfo>(bourseCode);
    StockArray* array = bourse->PrepareInstruments(int(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i) {
        (*array)[i]->codeInfo = CodeInfo(market, codes[i]);
        bourse->AddToMaps(codes[i], codes[i], "", int(i));
    }
    bourse->SetStockCount(int(codes.size()));
    bourse->image.typeCount = 2;
    for (int t = 0; t < 2; ++t) {
        MarketTypeInfo& type = bourse->image.types[t];
        std::strcpy(type.name, "A");
        // For bourseCode 0x1100 the two types are 0x1100 and 0x1101; both span the whole table
        // from position 0.
        type.marketType = uint16_t(bourseCode | t);
        type.stockCount = int16_t(codes.size());
        type.firstPos = 0;
    }
    ASSERT_EQ(RegisterBourseInfo(bourse), 1);
}
