/*
 * Maps a handful of numbers to the page source each one opens, with nullopt for every other
 * number.
 */
#include "pages/quick_codes.h"

#include "common/code_info.h"
#include "pages/quick_actions.h"

namespace {

constexpr uint16_t kQuoteMarket = 0x1101;

// The first argument lands in word and the second in kind, so 61 gives word 272 and kind 320.
StockSourceItem Block(int32_t kind, int32_t param) {
    StockSourceItem s;
    s.word = kind;
    s.kind = param;
    s.code = CodeInfo(kQuoteMarket, "000001");
    return s;
}

}  // namespace

std::optional<StockSourceItem> QuickCodeParam(int number) {
    if (number == 1) return Block(130, 0x8100);   // the quote table
    if (number == 61) return Block(272, 320);     // the ranking quote table
    if (number >= 71 && number <= 76) return Block(kKindInformation, number);  // information
    return std::nullopt;
}
