/*
 * Decides what page keys and short typed numbers lead to, by arithmetic on kind numbers and flag
 * words. The step and toggle functions write the new parameters into the caller's item and return
 * a code saying whether to apply them, leave the input unconsumed or let another place handle it.
 * Opening or redrawing a page is left to the caller. Index instruments come through lookups passed
 * in, so the rules do not depend on where the stocks are kept.
 */
#include "pages/quick_actions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "chart/block_files.h"
#include "common/market_rules.h"
#include "common/stock_user_info.h"
#include "ui/keys.h"

namespace {

constexpr uint16_t kExchangeShanghai = 0x1100;
constexpr uint16_t kExchangeShenzhen = 0x1200;
constexpr std::array<int32_t, 5> kShanghaiCycle = {17, 18, 21, 22, 23};
constexpr std::array<int32_t, 5> kShenzhenCycle = {26, 27, 30, 31, 32};

bool IsIndexKind(int32_t k) { return k >= kKindIndexFirst && k <= kKindIndexLast; }

// Each 16-bit half keeps its family (high byte); `low` becomes the low half's sub-kind and the
// high half's sub-kind is cleared.
int32_t WithLowSubKind(int32_t flags, int lowSubKind) {
    // With flags 0x12345678 and sub-kind 6 the result is 0x12005606: the bytes 12 and 56 stay, 34
    // is cleared and 78 is replaced.
    return int32_t((uint32_t(flags) & 0xFF00FF00u) | uint32_t(lowSubKind & 0xFF));
}
int32_t WithHighSubKind(int32_t flags, int highSubKind) {
    // Changes one byte only: 0x12345678 with sub-kind 2 becomes 0x12025678.
    return int32_t((uint32_t(flags) & 0xFF00FFFFu) | (uint32_t(highSubKind & 0xFF) << 16));
}

}  // namespace

uint32_t ViewTypeOfKind(int32_t k) {
    // The numbers listed here are settled before the range tests below, so 21 gives 7 and never
    // reaches the 8 of the general index range.
    switch (k) {
        case kKindTrend:
        case kKindTickChart:
        case kKindMultiDayTrend:
            return 3;
        case kKindTechnical:
            return 4;
        case kKindIndexKLine:
            return 5;
        case kKindStarChart:
            return 15;
        case kKindRanking:
            return 2;
        case 21:
        case 30:
            return 7;
        case 24:
        case 33:
            return 9;
        case 17:
        case 19:
        case 20:
        case 25:
        case 26:
        case 28:
        case 29:
        case 34:
            return 6;
        default:
            break;
    }
    if (IsIndexKind(k) || k == kKindIndexOther) return 8;
    if (k >= 130 && k <= 153) return 1;
    return 0;
}

bool IsChartViewType(uint32_t t) { return (t >= 3 && t <= 9) || t == 15 || t == 17; }

constexpr int kMaxGridSide = 8;

GridSize MultiPageGrid(unsigned command, const std::string& setting) {
    switch (command) {
        case 29867: {
            const std::string text = setting.empty() ? "2*2" : setting;
            int rows = 0, cols = 0;
            char tail = 0;
            // The extra %c catches trailing text: "3*4" converts two fields and is accepted,
            // "3*4x" converts three and falls back to 2 by 3. Zero or negative sides fall back
            // too.
            if (std::sscanf(text.c_str(), "%d*%d%c", &rows, &cols, &tail) != 2 || rows <= 0 ||
                cols <= 0)
                return {2, 3};
            // A grid of one cell would not be a multi-page, so "1*1" becomes 1 by 2.
            if (rows * cols <= 1) return {1, 2};
            // A setting typed far too large still gives a page a user can work with.
            return {std::min(rows, kMaxGridSide), std::min(cols, kMaxGridSide)};
        }
        case 29868:
            return {2, 4};
        case 26227:
        case 27331:
            return {3, 3};
        default:
            return {};
    }
}

std::optional<int32_t> DetailKindForKey(int32_t kind, bool isIndex, int key) {
    // Tested before the keys, so such a page has no detail kind even for F1 or F2.
    if (kind == kKindNoDetail) return std::nullopt;
    if (key == ui::VK_F2) return isIndex ? 103 : 98;
    if (key == ui::VK_F1) {
        // 101 is in the list so that pressing F1 again on that page stays there instead of moving
        // to 97 or 102.
        if (kind == kKindIndexKLine || kind == 101 || kind == kKindTechnical) return 101;
        return isIndex ? 102 : 97;
    }
    // Keys other than F1 and F2 leave the kind as it was.
    return kind;
}

int32_t NextIndexKind(int32_t k) {
    // Steps by one, then jumps over the kinds left out of the cycle: 17 goes to 19, 20 to 24, 26
    // to 28 and 29 to 33. Past the last kind it starts again at the first.
    ++k;
    if (k == 18) return 19;
    if (k == 27) return 28;
    if (k >= 21 && k <= 23) return 24;
    if (k >= 30 && k <= 32) return 33;
    if (k > kKindIndexLast) return kKindIndexFirst;
    return k;
}

int32_t PrevIndexKind(int32_t k) {
    // Mirrors NextIndexKind, landing on the near side of each gap: 19 goes to 17, 24 to 20, 28 to
    // 26 and 33 to 29. Both functions must skip the same kinds, or stepping forward and back would
    // not return to the same page.
    --k;
    if (k == 18) return 17;
    if (k == 27) return 26;
    if (k >= 21 && k <= 23) return 20;
    if (k >= 30 && k <= 32) return 29;
    if (k < kKindIndexFirst) return kKindIndexLast;
    return k;
}

IndexInstrumentLookup DefaultIndexInstrumentLookup() {
    // The stock is searched for when the function is called, not when it is made, so instruments
    // that arrive later are found.
    return [](int32_t kind) -> std::optional<CodeInfo> {
        StockUserInfo* stock = FindIndexStock(kind);
        if (!stock) return std::nullopt;
        CodeInfo code;
        CopyStockCode(&code, stock);
        return code;
    };
}

int StepIndexPage(const StockSourceItem& given, StockSourceItem* own, bool forward,
                  const IndexInstrumentLookup& lookup) {
    // The step starts from the given item, while the result goes into own.
    const int32_t k = given.word;
    if (IsIndexKind(k)) {
        own->word = forward ? NextIndexKind(k) : PrevIndexKind(k);
        std::optional<CodeInfo> index = lookup ? lookup(own->word) : std::nullopt;
        if (!index) return kQuickNotConsumed;
        own->code = *index;
        return kQuickApply;
    }
    if (k >= 130 && k <= 153) return kQuickNotConsumed;
    // A ranking page is applied with own unchanged, as there is no index to step to.
    return k == kKindRanking ? kQuickApply : kQuickNotConsumed;
}

int StepMarketIndexPage(const StockSourceItem& given, StockSourceItem* own, bool forward) {
    if (!IsIndexKind(given.word)) return kQuickNotConsumed;
    // Only the high byte tells the exchange, so 0x1101 counts as 0x1100.
    const uint16_t exchange = given.code.marketType & 0xFF00;
    const std::array<int32_t, 5>* cycle = exchange == kExchangeShanghai   ? &kShanghaiCycle
                                          : exchange == kExchangeShenzhen ? &kShenzhenCycle
                                                                          : nullptr;
    if (!cycle) return kQuickNotConsumed;
    const int n = int(cycle->size());
    for (int i = 0; i < n; ++i) {
        if ((*cycle)[size_t(i)] != own->word) continue;
        // Adding n - 1 instead of subtracting 1 keeps the remainder from going negative. In the
        // Shanghai cycle, back from 17 gives index 4, which is 23, and forward from 23 gives 17. A
        // word outside the cycle matches nothing and is not consumed.
        own->word = (*cycle)[size_t(forward ? (i + 1) % n : (i + n - 1) % n)];
        return kQuickApply;
    }
    return kQuickNotConsumed;
}

int IsRankingParam(const StockSourceItem& given) {
    return given.word == kKindRanking ? kQuickApply : kQuickNotConsumed;
}

int ToggleTrendKLine(StockSourceItem* own, const TrendToggleContext& c) {
    const int32_t k = own->word;
    // Index pages turn into the index K-line page, and the branch for that page below turns it
    // back. 24 and 33 to 35 are left out here and refused in the next test.
    if ((k >= 16 && k <= 23) || (k >= 25 && k <= 32) || k == kKindIndexOther) {
        own->word = kKindIndexKLine;
        own->kind = WithLowSubKind(own->kind, 6);
        own->code = c.current;
        return kQuickApply;
    }
    if (k == 24 || (k >= 33 && k <= 35)) return kQuickNotConsumed;
    if (k == kKindIndexKLine) {
        own->code = c.current;
        // The K-line page does not remember which index page it came from, so the kind is worked
        // out from the current instrument. Without that function the word stays as it is.
        own->word = c.indexKindOf ? c.indexKindOf(c.current) : k;
        own->kind = WithLowSubKind(own->kind, 0);
        return kQuickApply;
    }
    if (k == kKindInformation || k == kKindTechnical || k == kKindStarChart || k == kKindGann) {
        own->word = kKindTrend;
        own->kind = WithLowSubKind(own->kind, 0x30);
        own->code = c.current;
        return kQuickApply;
    }
    if (k == kKindTrend) {
        own->word = kKindTechnical;
        own->kind = WithLowSubKind(own->kind, 6);
        // Has to follow WithLowSubKind, which clears the high half's sub-kind. Flags 0x01020304
        // first become 0x01000306 and then, when combined, 0x01020306.
        if (c.combined) own->kind = WithHighSubKind(own->kind, 2);
        own->code = c.current;
        return kQuickApply;
    }
    if (k == kKindRanking) return c.comprehensiveRanking ? kQuickHandledElsewhere : kQuickApply;
    return kQuickNotConsumed;
}

std::string OwnBlockNameOr(const std::string& ownBlockName) {
    return ownBlockName.empty() ? std::string(kSelfBlockName) : ownBlockName;
}

StockSourceItem OwnBlockParam(const StockSourceItem& own, const std::string& ownBlockName) {
    StockSourceItem p = own;
    const std::string name = OwnBlockNameOr(ownBlockName);
    // The field is zeroed first so that no rest of a longer old name remains behind a shorter one.
    // The copy is limited to the field's size, and a name that fills it has no closing zero.
    std::memset(p.name, 0, sizeof p.name);
    std::memcpy(p.name, name.data(), std::min(name.size(), sizeof p.name));
    p.word = kKindOwnBlockList;
    p.kind = kOwnBlockFlags;
    p.code.marketType = uint16_t(p.code.marketType + 1);
    return p;
}

int StepPeriod(StockSourceItem* own, int32_t period, bool forward, bool combined,
               const CodeInfo* current) {
    const uint32_t high = (uint32_t(own->kind) >> 16) & 0xFFFF;
    // With kind 0x01020304 and period 6, a combined page gets 0x00010006. Otherwise the high half
    // keeps its family byte and takes sub-kind 3, which gives 0x01030006.
    const uint32_t newHigh = combined ? 1 : ((high & 0xFF00) | 3);
    own->word = kKindTechnical;
    own->kind = int32_t((newHigh << 16) | (uint32_t(period) & 0xFFFF));
    if (current) own->code = *current;
    // A forward step needs a current instrument to be applied; a backward step does not.
    if (forward && !current) return kQuickNotConsumed;
    return kQuickApply;
}

WizardEntry ReadWizardEntry(const std::string& text) {
    WizardEntry entry;
    size_t i = 0;
    // At most nine digits are read, so the number stays within a 32-bit int. Reading stops at the
    // first other character: "5x" gives 5, and text that starts with a letter gives 0. The cast
    // matters because isdigit is undefined for negative char values.
    while (i < text.size() && i < 9 && std::isdigit(static_cast<unsigned char>(text[i])))
        entry.number = entry.number * 10 + (text[i++] - '0');
    const int n = entry.number;
    if (text.size() == 1) {
        // A single "0" or a single letter leaves n at 0 and so leads to the main menu.
        entry.kind = (n >= 1 && n <= 9) ? WizardEntryKind::kQuickCode : WizardEntryKind::kMainMenu;
        return entry;
    }
    // The length decides before the number does: "600000" is an instrument entry whatever its
    // value, and so is empty text.
    if (text.size() != 2 && text.size() != 4) {
        entry.kind = WizardEntryKind::kInstrument;
        return entry;
    }
    if (n >= 51 && n <= 58) {
        entry.kind = WizardEntryKind::kSystemBlock;
        // Turned into an index that starts at zero, so "53" gives block 2. The other kinds keep
        // the number as typed.
        entry.number = n - 51;
    } else if ((n >= 1 && n <= 8) || n == 10) {
        entry.kind = WizardEntryKind::kFunctionKey;
    } else if (n == 31 || (n >= 60 && n <= 69)) {
        entry.kind = WizardEntryKind::kQuickReport;
    } else if (n >= 71 && n <= 76) {
        entry.kind = WizardEntryKind::kMultiPage;
    } else if ((n >= 80 && n <= 89) || (n / 100 >= 80 && n / 100 <= 89)) {
        entry.kind = WizardEntryKind::kRankingGrid;
    } else {
        entry.kind = WizardEntryKind::kNothing;
    }
    return entry;
}
