/*
 * Checks the quick actions as plain functions, with no window. The step and toggle functions write
 * the page's next kind and flags into a parameter and return a code that says whether the action
 * was taken. Both are checked, since a call can change the parameter and still answer
 * kQuickNotConsumed. The last test covers a separate reader that sorts typed text into a kind of
 * entry and a number.
 */
#include "pages/quick_actions.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Mind the names: the page kind goes into word, and the flags go into the field called kind.
StockSourceItem Param(int32_t kind, int32_t flags = 0, uint16_t market = 0) {
    StockSourceItem p;
    p.word = kind;
    p.kind = flags;
    p.code.marketType = market;
    return p;
}

TEST(QuickActions, IndexPagesCycle) {
    // Both directions visit 16, 17, 19, 20, 24, 25, 26, 28, 29, 33, 34 and wrap.
    const int32_t cycle[] = {16, 17, 19, 20, 24, 25, 26, 28, 29, 33, 34};
    for (size_t i = 0; i < std::size(cycle); ++i) {
        // The modulo closes the ring, so i = 10 checks that 34 is followed by 16 and that 16 is
        // preceded by 34.
        EXPECT_EQ(NextIndexKind(cycle[i]), cycle[(i + 1) % std::size(cycle)]) << cycle[i];
        EXPECT_EQ(PrevIndexKind(cycle[(i + 1) % std::size(cycle)]), cycle[i]) << cycle[i];
    }
    const CodeInfo index(0x1100, "1A0001");
    IndexInstrumentLookup lookup = [&](int32_t) { return std::optional<CodeInfo>(index); };
    StockSourceItem own = Param(17);
    EXPECT_EQ(StepIndexPage(Param(17), &own, true, lookup), kQuickApply);
    // 18 is not in the cycle, so 17 steps to 19; the code comes from the lookup.
    EXPECT_EQ(own.word, 19);
    EXPECT_EQ(own.code.GetCode(), "1A0001");
    // Without the index instrument the kind moves, the answer is 0.
    EXPECT_EQ(StepIndexPage(Param(24), &own, false, nullptr), kQuickNotConsumed);
    EXPECT_EQ(own.word, 20);
    EXPECT_EQ(StepIndexPage(Param(130), &own, true, lookup), kQuickNotConsumed);
    // Unlike 130, 272 is taken although the cycle does not hold it: it counts as a ranking page.
    EXPECT_EQ(StepIndexPage(Param(272), &own, true, lookup), kQuickApply);
    EXPECT_EQ(IsRankingParam(Param(272)), kQuickApply);
    EXPECT_EQ(IsRankingParam(Param(130)), kQuickNotConsumed);
}

TEST(QuickActions, ExchangeIndexCycles) {
    StockSourceItem own = Param(23);
    // The market picks the cycle: in 0x1101, 23 steps on to 17; in 0x1200, 26 steps on to 27 and
    // back to 32.
    EXPECT_EQ(StepMarketIndexPage(Param(23, 0, 0x1101), &own, true), kQuickApply);
    EXPECT_EQ(own.word, 17);
    own = Param(26);
    EXPECT_EQ(StepMarketIndexPage(Param(26, 0, 0x1200), &own, true), kQuickApply);
    EXPECT_EQ(own.word, 27);
    own = Param(26);
    EXPECT_EQ(StepMarketIndexPage(Param(26, 0, 0x1200), &own, false), kQuickApply);
    EXPECT_EQ(own.word, 32);
    // Market and kind must both fit: 0x6100 is refused with an index kind, and kind 96 is refused
    // in 0x1100.
    EXPECT_EQ(StepMarketIndexPage(Param(26, 0, 0x6100), &own, true), kQuickNotConsumed);
    EXPECT_EQ(StepMarketIndexPage(Param(96, 0, 0x1100), &own, true), kQuickNotConsumed);
}

TEST(QuickActions, TrendAndKLine) {
    TrendToggleContext c;
    c.current = CodeInfo(0x6100, "AU9999");
    c.indexKindOf = [](const CodeInfo&) { return 17; };
    // In the first row 0x12345678 keeps its bytes 12 and 56, loses 34 and gets 06 as low byte,
    // giving 0x12005606; combined puts 02 where 34 was. Going back, the low byte becomes 30 for
    // kind 96 and 00 for kind 17. Rows that are not consumed keep kind and flags.
    struct Case {
        int32_t kind, flags;
        bool combined;
        int32_t wantKind, wantFlags;
        int answer;
    } cases[] = {
        {96, 0x12345678, false, 105, 0x12005606, kQuickApply},
        {96, 0x12345678, true, 105, 0x12025606, kQuickApply},
        {105, 0x00000306, false, 96, 0x00000330, kQuickApply},
        {17, 0x00000201, false, 36, 0x00000206, kQuickApply},
        {36, 0x01020304, false, 17, 0x01000300, kQuickApply},
        {24, 0x7, false, 24, 0x7, kQuickNotConsumed},
        {130, 0x8300, false, 130, 0x8300, kQuickNotConsumed},
    };
    for (const Case& k : cases) {
        c.combined = k.combined;
        StockSourceItem own = Param(k.kind, k.flags);
        EXPECT_EQ(ToggleTrendKLine(&own, c), k.answer) << k.kind;
        EXPECT_EQ(own.word, k.wantKind) << k.kind;
        EXPECT_EQ(own.kind, k.wantFlags) << std::hex << k.kind << " " << own.kind;
        if (k.answer == kQuickApply) {
            EXPECT_EQ(own.code.GetCode(), "AU9999");
        }
    }
    c.comprehensiveRanking = true;
    StockSourceItem ranking = Param(272);
    EXPECT_EQ(ToggleTrendKLine(&ranking, c), kQuickHandledElsewhere);
}

TEST(QuickActions, OwnBlockAndPeriods) {
    const StockSourceItem own = OwnBlockParam(Param(105, 6, 0x6100), "");
    EXPECT_EQ(own.word, 130);
    EXPECT_EQ(own.kind, 0x8300);
    EXPECT_STREQ(own.name, "自选板块");
    EXPECT_EQ(own.code.marketType, 0x6101);

    StockSourceItem p = Param(96, 0x12340000);
    const CodeInfo current(0x6100, "AG9999");
    EXPECT_EQ(StepPeriod(&p, 5, false, false, &current), kQuickApply);
    EXPECT_EQ(p.word, 105);
    // The top byte 12 stays, 34 gives way to 03, and the low byte takes the period 5.
    EXPECT_EQ(p.kind, 0x12030005);
    EXPECT_EQ(StepPeriod(&p, 6, true, true, nullptr), kQuickNotConsumed);
    // The flags are rewritten even though the answer is kQuickNotConsumed, and here the top byte
    // is dropped: 0x12030005 becomes 0x00010006.
    EXPECT_EQ(p.kind, 0x00010006);
}

TEST(QuickActions, WizardEntries) {
    struct Case {
        const char* text;
        WizardEntryKind kind;
        int number;
    } cases[] = {
        {"1", WizardEntryKind::kQuickCode, 1},
        {"0", WizardEntryKind::kMainMenu, 0},
        {"x", WizardEntryKind::kMainMenu, 0},
        {"01", WizardEntryKind::kFunctionKey, 1},
        {"0005", WizardEntryKind::kFunctionKey, 5},
        {"10", WizardEntryKind::kFunctionKey, 10},
        {"61", WizardEntryKind::kQuickReport, 61},
        {"53", WizardEntryKind::kSystemBlock, 2},
        {"75", WizardEntryKind::kMultiPage, 75},
        {"8123", WizardEntryKind::kRankingGrid, 8123},
        {"99", WizardEntryKind::kNothing, 99},
        {"ab", WizardEntryKind::kNothing, 0},
        {"600", WizardEntryKind::kInstrument, 600},
        {"AU9999", WizardEntryKind::kInstrument, 0},
    };
    for (const Case& c : cases) {
        const WizardEntry e = ReadWizardEntry(c.text);
        EXPECT_EQ(e.kind, c.kind) << c.text;
        // The number need not be the typed one: 53 gives 2. Leading zeros and length decide the
        // kind: 1 is a quick code, 01 is function key 1, and 600 is an instrument. Entries with
        // letters give 0.
        EXPECT_EQ(e.number, c.number) << c.text;
    }
}

}  // namespace
