// The texts of the title box of a K-line: the values of one bar as the market of the
// instrument shows them (volume and amount scaled to 万 and 亿, change and amplitude in per
// cent against the previous close), with the rows the market's title kind selects.
#pragma once

#include <cstdint>
#include <string>

#include "common/code_info.h"
#include "regions/title_box.h"

// The values of the bar under the cursor.
struct TitleBarValues {
    uint32_t date = 0;
    int32_t open = 0, high = 0, low = 0, close = 0;
    int32_t amount = 0;
    double volume = 0;  // already divided by the volume unit
    int32_t eighth = 0;
    int32_t prevClose = 0;  // 0 for the first bar
};

// The spot contracts of the gold exchange, whose amounts and volumes are scaled apart.
bool IsSpotGoldContract(const CodeInfo& code);
// The title kind (row set) of an instrument's market.
uint32_t TitleKindOfMarket(const CodeInfo& code);

struct TitleTextContext {
    int32_t priceUnit = 1000;
    int16_t decimals = 2;
    double contractUnit = 1000;  // of a gold exchange contract
    std::string cursorValue;     // the value under the cross-hair, when shown
};
TitleBoxFill BuildTitleBoxFill(const TitleBarValues& bar, const CodeInfo& code,
                               const TitleTextContext& context);
