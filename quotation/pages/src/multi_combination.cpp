/*
 * Works out what the panes of a combined page show. The free functions split one ranking answer
 * into an answer per table and compute scales, dates, requests and ex-rights flags from their
 * arguments. MultiCombination keeps the stock list with a start index: SetStocks, RotateStart and
 * ToEnd move it, and PaneStocks reads from it with wrap-around. It also keeps the ranking titles,
 * which ResetRankingTitles must have filled before a ranking answer is taken, because the quick
 * titles are replaced by position.
 */
#include "pages/multi_combination.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text.h"

namespace {

struct RankingEntry {
    uint16_t bit;
    const char* title;
};
// In the order of the 3 x 3 grid, row by row.
constexpr RankingEntry kRankingEntries[kRankingTables] = {
    {1, "今日涨幅排名"},   {4, "快速涨幅排名"},  {16, "今日委比前几名"},
    {2, "今日跌幅排名"},   {8, "快速跌幅排名"},  {32, "今日委比后几名"},
    {64, "今日震幅排名"},  {128, "今日量比排名"}, {256, "今日总金额排名"},
};

// Copied bytewise because p may be unaligned. The value is read in the machine's own byte order.
int16_t ReadInt16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

std::string MultiModeTitle(int32_t mode) {
    switch (mode) {
        case kMultiRanking: return "综合排名";
        case kMultiInstruments: return "多品种组合";
        case kMultiPeriods: return "多周期组合";
        case kMultiDays: return "多分时组合";
        default: return "多图组合";
    }
}

// Gives no result for a wrong type, an empty bit mask, a negative count or short data; the last of
// these alone sets error. The fixed head must span at least 24 bytes, as offset 22 is read as a
// 16-bit value.
std::optional<RankingAnswer> SplitRankingAnswer(const uint8_t* data, size_t length, std::string* error) {
    if (!data || length < kRankingAnswerHead) return std::nullopt;
    uint16_t type;
    std::memcpy(&type, data, sizeof type);
    if (type != kRankingAnswerType) return std::nullopt;
    const uint16_t bits = uint16_t(ReadInt16(data + 16));
    if (bits == 0) return std::nullopt;
    const int16_t n = ReadInt16(data + 18);
    if (n < 0) return std::nullopt;
    size_t present = 0;
    for (const RankingEntry& e : kRankingEntries) present += (bits & e.bit) ? 1 : 0;
    const size_t tableBytes = size_t(n) * kRankingEntrySize;
    // Dividing avoids an overflow in present * tableBytes. With 250 bytes after the head and
    // tables of 100, two fit, so three present bits fail. For n = 0 no table data is needed and
    // the test passes.
    if ((length - kRankingAnswerHead) / std::max<size_t>(tableBytes, 1) < (tableBytes ? present : 0)) {
        if (error) *error = "综合排名应答长度不足";
        return std::nullopt;
    }
    RankingAnswer answer;
    answer.minutes = ReadInt16(data + 22);
    // The tables follow in bit order 1, 2, 4 ... 256.
    size_t offset = kRankingAnswerHead;
    for (uint16_t bit = 1; bit != 0 && bit <= 256; bit = uint16_t(bit << 1)) {
        if (!(bits & bit)) continue;
        RankingTable table;
        table.bit = bit;
        for (int i = 0; i < kRankingTables; ++i)
            if (kRankingEntries[i].bit == bit) table.entry = i;
        table.answer.assign(data, data + kRankingAnswerHead);
        // The copied head gets this table's single bit in place of the full mask, so each piece
        // reads as an answer holding one table.
        std::memcpy(table.answer.data() + 16, &bit, sizeof bit);
        table.answer.insert(table.answer.end(), data + offset, data + offset + tableBytes);
        offset += tableBytes;
        answer.tables.push_back(std::move(table));
    }
    return answer;
}

// The outer columns mirror each other and middle ones get 0x50050, the two outer values combined.
// A single column counts as the left one.
ScaleBits MultiDayScaleBits(int column, int columns) {
    if (column == 0 || columns <= 1) return {0x10010, 0x40040};
    if (column == columns - 1) return {0x40040, 0x10010};
    return {0, 0x50050};
}

// The last pane gets 0 and earlier ones count back: with 2 rows and 3 columns, pane 0 gives -5 and
// pane 5 gives 0.
int MultiDayOffset(int pane, int rows, int columns) { return pane - rows * columns + 1; }

// dates must be in ascending order for the binary search. With days 20, 21, 22 and today 22,
// offset -1 gives 21, while -3 gives no date because just two days lie before today. Offsets of 0
// and above give 0.
std::optional<int32_t> MultiDayDate(int offset, const std::vector<int32_t>& dates, int32_t today) {
    if (offset >= 0) return 0;
    // Today's bar may already be stored: only the days before it count back.
    auto before = std::lower_bound(dates.begin(), dates.end(), today);
    const ptrdiff_t back = -ptrdiff_t(offset);
    if (before - dates.begin() < back) return std::nullopt;
    return *(before - back);
}

std::vector<PaneRequest> MultiPeriodRequests(int panes, int (*nextPeriod)(int)) {
    std::vector<PaneRequest> out;
    PaneRequest request{96, 0x20030};
    int counter = 2;
    for (int k = 0; k < panes; ++k) {
        out.push_back(request);
        // Each pass prepares the request for the next pane. The first pane is {96, 0x20030}, the
        // second {105, 0x10002}; without nextPeriod the third is {105, 0x10003}.
        if (k == 0)
            request.kind = 105;
        else
            counter = nextPeriod ? nextPeriod(counter) : counter + 1;
        request.parameter = counter | 0x10000;
    }
    return out;
}

PaneRequest MultiInstrumentRequest(int32_t kind, int32_t parameter) {
    if (kind == 105 || kind == 36) {
        int period = parameter & 0xFF;
        // Just the low byte counts as the period, and values outside 1 to 9 fall back to 6.
        if (period == 0 || period > 9) period = 6;
        return {kind, period | 0x20000};
    }
    return {96, 48};
}

bool ApplyMultiExRights(int command, ExRightsState* state) {
    if (!state) return false;
    constexpr uint32_t kAuto = 0x40000, kBackward = 0x80000;
    // The two words use different bits: 0x40000 is kAuto in options but kSourceBackward in
    // sourceFlags, so the constants must not be mixed.
    constexpr uint32_t kSourceForward = 0x20000, kSourceBackward = 0x40000;
    switch (command) {
        case 29939:
            state->options &= ~(kAuto | kBackward);
            state->sourceFlags &= ~(kSourceForward | kSourceBackward);
            state->on = false;
            return true;
        case 29936:
            // This command toggles: it turns forward on from the off or backward state, and a
            // repeat turns everything off. 29937 always ends in the backward state.
            if (!(state->options & kAuto) || (state->options & kBackward)) {
                state->options = (state->options | kAuto) & ~kBackward;
                state->sourceFlags = (state->sourceFlags & ~kSourceBackward) | kSourceForward;
                state->on = true;
            } else {
                state->options &= ~(kAuto | kBackward);
                state->sourceFlags &= ~(kSourceForward | kSourceBackward);
                state->on = false;
            }
            return true;
        case 29937:
            state->options |= kAuto | kBackward;
            state->sourceFlags = (state->sourceFlags & ~kSourceForward) | kSourceBackward;
            state->on = true;
            return true;
        default:
            return false;
    }
}

void MultiCombination::SetStocks(std::vector<StockUserInfo*> stocks, int start) {
    stocks_ = std::move(stocks);
    startIndex_ = stocks_.empty() ? 0 : std::clamp(start, 0, int(stocks_.size()) - 1);
}

StockUserInfo* MultiCombination::GetStockAt(int index) const {
    const int count = std::max(int(stocks_.size()), 1);
    // The double modulo brings negative indexes into range: -1 of 5 gives 4. An empty list counts
    // as 1 to avoid dividing by zero and then returns null.
    const int i = ((index % count) + count) % count;
    return i < int(stocks_.size()) ? stocks_[size_t(i)] : nullptr;
}

int MultiCombination::RotateStart(int step, bool forward) {
    const int count = int(stocks_.size());
    // A step as long as the list or longer is refused with -1 and the start stays put. Going back
    // 3 from 1 in a list of 5 gives (5 + 1 - 3) % 5 = 3.
    if (count == 0 || step >= count) return -1;
    startIndex_ = forward ? (startIndex_ + step) % count : (count + startIndex_ - step) % count;
    return startIndex_;
}

void MultiCombination::ToEnd(int panes) { startIndex_ = std::max(int(stocks_.size()) - panes, 0); }

std::vector<StockUserInfo*> MultiCombination::PaneStocks(int panes) const {
    std::vector<StockUserInfo*> out;
    // Stopping at the list size keeps the wrap-around from showing the same position twice when
    // there are more panes than stocks.
    for (int k = 0; k < panes && k < int(stocks_.size()); ++k) out.push_back(GetStockAt(startIndex_ + k));
    return out;
}

void MultiCombination::ResetRankingTitles() {
    rankingTitles_.clear();
    for (const RankingEntry& e : kRankingEntries) rankingTitles_.push_back(e.title);
}

void MultiCombination::SetQuickRankingTitles(int minutes) {
    // Positions 1 and 4 are the grid cells of the quick rise and fall tables, bits 4 and 8. Zero
    // minutes brings back their standard titles.
    if (minutes == 0) {
        rankingTitles_[1] = kRankingEntries[1].title;
        rankingTitles_[4] = kRankingEntries[4].title;
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%d分钟涨幅排名", minutes);
    rankingTitles_[1] = text;
    std::snprintf(text, sizeof text, "%d分钟跌幅排名", minutes);
    rankingTitles_[4] = text;
}

bool MultiCombination::TakeRankingAnswer(const RankingAnswer& answer) {
    SetQuickRankingTitles(answer.minutes);
    const bool last = std::any_of(answer.tables.begin(), answer.tables.end(),
                                  [](const RankingTable& t) { return t.bit == 256; });
    // Bit 256 is the last in table order, so its arrival marks the set as complete. Answers
    // without it leave answerState_ as it was.
    if (last) answerState_ = 2;
    return last;
}
