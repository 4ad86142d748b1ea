/*
 * Builds the cell texts of the order book from decoded records and pushes. A row starts with a
 * deal cell holding time, price, volume and side, and five more cells follow, each made of four
 * lines. The first character of a line is a marker from which the grid can pick a colour. Old
 * records and pushes go through the same cell builders but differ in how they get a deal's volume
 * and the change in open interest.
 */
#include "panels/order_book_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "chart/text_format.h"
#include "common/market_vocabulary.h"

namespace {

// A change of two record fields, taken in 64 bits so that damaged fields cannot overflow it, and
// held to what a shown value can be.
int32_t ClampedDifference(int32_t a, int32_t b) {
    // INT32_MAX minus -1 is 2147483648, which is returned as 2147483647.
    return int32_t(std::clamp<int64_t>(int64_t(a) - b, INT32_MIN, INT32_MAX));
}

const char* const kLineBreak = "\r\n";
const char* const kSellerSide = "-卖";
const char* const kBuyerSide = "+买";

std::string Price(int32_t value, const OrderBookContext& ctx) {
    return FormatValueText(value, ctx.prevClose, ctx.unit, ctx.decimals, 0);
}

// A level volume: divided by the lot size and rounded, no value below one lot.
std::string LevelVolume(int32_t volume, int32_t hand) {
    return VolumeLine(FormatValueText(volume, 0, hand < 1 ? 1 : hand, 0, 0));
}

// A plain number in its sign colour (open interest, the futures' further values).
std::string Plain(int32_t value) { return FormatValueText(value, 0, 1, 0, 0); }

std::string Join(const std::string& a, const std::string& b, const std::string& c,
                 const std::string& d) {
    return a + kLineBreak + b + kLineBreak + c + kLineBreak + d;
}

// The side is inferred: a price equal to the best bid counts as a sale, other prices as a
// purchase. With a bid of 1000, a deal at 1000 shows the seller's side and one at 1001 the
// buyer's.
std::string DealCell(int minute, int32_t price, double volume, int32_t bid1,
                     const OrderBookContext& ctx) {
    const int32_t hand = ctx.hand < 1 ? 1 : ctx.hand;
    const std::string shown = FormatValueTextF(volume, 0, hand, 0, 0);
    return Join(OrderBookTimeText(minute, ctx), Price(price, ctx), VolumeLine(shown),
                price == bid1 ? kSellerSide : kBuyerSide);
}

std::string LevelCell(int32_t askPrice, int32_t askVolume, int32_t bidPrice, int32_t bidVolume,
                      const OrderBookContext& ctx, int32_t hand) {
    return Join(Price(askPrice, ctx), LevelVolume(askVolume, hand), Price(bidPrice, ctx),
                LevelVolume(bidVolume, hand));
}

std::string EmptyLevelCell() {
    const std::string none = GetNoValueText();
    return Join(none, VolumeLine(none), none, VolumeLine(none));
}

// Hong Kong books carry level-1 prices; the others are a price step apart.
int32_t HKStep(int32_t price, const OrderBookContext& ctx) {
    const float p = float(price) / float(ctx.unit < 1 ? 1 : ctx.unit);
    // The tick is scaled back to integer price units and the half rounds it: a float product of
    // 9.9999 would otherwise be cut to 9 instead of giving 10.
    return int32_t(GetPriceTick(p, ctx.market) * float(ctx.unit < 1 ? 1 : ctx.unit) + 0.5f);
}

// With derivePrices set, only index 0 of the price arrays is read: an ask of 1000 with step 10
// gives 1000, 1010, 1020 and so on, and a bid of 990 goes down to 980 and 970. A first price of 0
// stays 0 on the other levels, so an empty side does not turn into steps.
void FillLevels(const int32_t* bids, const int32_t* bidVolumes, const int32_t* asks,
                const int32_t* askVolumes, bool derivePrices, const OrderBookContext& ctx,
                int32_t hand, OrderBookRow* row) {
    const int32_t askStep = derivePrices ? HKStep(asks[0], ctx) : 0;
    const int32_t bidStep = derivePrices ? HKStep(bids[0], ctx) : 0;
    for (int k = 0; k < kOrderBookLevels; ++k) {
        const int32_t ask = derivePrices ? (asks[0] ? asks[0] + k * askStep : 0) : asks[k];
        const int32_t bid = derivePrices ? (bids[0] ? bids[0] - k * bidStep : 0) : bids[k];
        (*row)[size_t(k) + 1] = LevelCell(ask, askVolumes[k], bid, bidVolumes[k], ctx, hand);
    }
}

// Writes the five cells after the deal, so no old text is left in a reused row: the one level,
// open interest with its change, the four further values, and two placeholder cells.
void FillFuturesCells(int32_t bid, int32_t bidVolume, int32_t ask, int32_t askVolume,
                      int32_t openInterest, const std::string& change, const int32_t* further,
                      const OrderBookContext& ctx, OrderBookRow* row) {
    const std::string none = GetNoValueText();
    (*row)[1] = LevelCell(ask, askVolume, bid, bidVolume, ctx, 1);
    (*row)[2] = Join(Plain(openInterest), change, none, VolumeLine(none));
    (*row)[3] = Join(Plain(further[0]), VolumeLine(Plain(further[1])), Plain(further[2]),
                     VolumeLine(Plain(further[3])));
    (*row)[4] = EmptyLevelCell();
    (*row)[5] = EmptyLevelCell();
}

}  // namespace

std::string OrderBookTimeText(int minute, const OrderBookContext& ctx) {
    // Minutes run on across the break. With a first session of 120 minutes from 570 and a second
    // start at 780, minute 120 gives 690 or 11:30, and minute 121 gives 781 or 13:01.
    const int t = minute <= ctx.firstLength ? ctx.firstStart + minute
                                            : ctx.secondStart + minute - ctx.firstLength;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", (t / 60) % 100, t % 60);
    return text;
}

std::string VolumeLine(std::string text) {
    if (text.empty()) return "?";
    // Overwrites the first character, so the text must begin with a marker: " 120" becomes "?120",
    // while "120" would lose its 1.
    text[0] = '?';
    return text;
}

// The records must be in time order, since a deal's volume is the growth of the cumulative figure:
// 100, 150 and 30 show volumes of 100, 50 and 30. The first record has no predecessor and shows
// its full figure.
std::vector<OrderBookRow> BuildOrderBookRows(const std::vector<OrderBookRecord>& records,
                                             const OrderBookContext& ctx,
                                             int32_t* lastOpenInterest) {
    std::vector<OrderBookRow> rows;
    rows.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const OrderBookRecord& r = records[i];
        const OrderBookRecord* previous = i > 0 ? &records[i - 1] : nullptr;
        // A cumulative figure that did not grow starts a new count: it is shown itself.
        const uint32_t volume = previous && previous->cumulative < r.cumulative
                                    ? r.cumulative - previous->cumulative
                                    : r.cumulative;
        OrderBookRow row;
        row[0] = DealCell(r.minute, r.price, double(volume), r.bidPrices[0], ctx);
        switch (ctx.kind) {
            case OrderBookKind::kStock:
                FillLevels(r.bidPrices, r.bidVolumes, r.askPrices, r.askVolumes, false, ctx, ctx.hand, &row);
                break;
            case OrderBookKind::kHongKong:
                FillLevels(r.bidPrices, r.bidVolumes, r.askPrices, r.askVolumes, true, ctx, ctx.hand, &row);
                break;
            case OrderBookKind::kFutures: {
                const std::string change =
                    VolumeLine(FormatValueText(ClampedDifference(r.openInterest, r.referenceOpenInterest), 0, 1, 0, 0));
                FillFuturesCells(r.bidPrices[0], r.bidVolumes[0], r.askPrices[0], r.askVolumes[0],
                                 r.openInterest, change, r.further, ctx, &row);
                if (previous && r.openInterest > previous->openInterest && lastOpenInterest)
                    *lastOpenInterest = r.openInterest;
                break;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The item carries the volume of the deal itself, so no difference is taken. With a lot of 100,
// 250 / 100 is cut to 2 and multiplied back to 200 before formatting.
std::string PushDealCell(const OrderBookPushItem& item, const OrderBookContext& ctx) {
    const int32_t hand = ctx.hand < 1 ? 1 : ctx.hand;
    // Whole lots only: the volume is truncated before it is shown.
    const double lots = double(item.dealVolume / uint32_t(hand)) * hand;
    return DealCell(item.minute, item.price, lots, item.bidPrices[0], ctx);
}

void FillPushBookCells(const OrderBookPushItem& item, const OrderBookContext& ctx,
                       int32_t* lastOpenInterest, OrderBookRow* row) {
    switch (ctx.kind) {
        case OrderBookKind::kStock:
            FillLevels(item.bidPrices, item.bidVolumes, item.askPrices, item.askVolumes, false, ctx,
                       ctx.hand, row);
            break;
        case OrderBookKind::kHongKong:
            FillLevels(item.bidPrices, item.bidVolumes, item.askPrices, item.askVolumes, true, ctx, 1, row);
            break;
        case OrderBookKind::kFutures: {
            const int32_t last = lastOpenInterest ? *lastOpenInterest : 0;
            const std::string change =
                item.openInterest > last
                    ? VolumeLine(FormatValueText(item.openInterest - last, 0, 1, 0, 0))
                    : VolumeLine(GetNoValueText());
            FillFuturesCells(item.bidPrices[0], item.bidVolumes[0], item.askPrices[0],
                             item.askVolumes[0], item.openInterest, change, item.further, ctx, row);
            // Stored after the change is worked out: with 5000 kept, 5030 shows 30 and becomes the
            // next base, and 4990 then shows no value but is stored as well.
            if (lastOpenInterest) *lastOpenInterest = item.openInterest;
            break;
        }
    }
}
