/*
 * Takes futures and gold quotes from network answers to the cells of a two-group table. OnCommData
 * hands each answer to ReadFuturesAnswer, which checks it, finds the record and its extra block by
 * packet type and decodes both; FillFuturesQuote then derives the shown values.
 * BuildFuturesQuoteRows has to run before a fill, since it lays out the rows and sets the
 * five-level flag that decides how many cells the fill writes. ReadFuturesAnswer also works for
 * other tables of the page, and the trend reference it stores is one value shared by them all.
 */
#include "forms/futures_form.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "chart/text_format.h"
#include "common/market_rules.h"
#include "common/stock_user_info.h"
#include "figures/form_records.h"
#include "figures/stock_form.h"
#include "qdata/qx_disk.h"

namespace chart_forms {

namespace {

// These are the packet types whose layout ReadFuturesAnswer knows. Another type that passes its
// checks causes a repaint only.
constexpr uint16_t kQuoteAnswer = 0x0201;
constexpr uint16_t kTrendAnswer = 0x0301;
constexpr uint16_t kTickChartAnswer = 0x0305;
constexpr uint16_t kTrendDayAnswer = 0x0304;
constexpr uint16_t kTrendDayOtherAnswer = 0x0309;
constexpr uint16_t kGoldExchange = 0x6100;
// Where the past-day trend answers carry the date, the reference and the block's first word.
constexpr size_t kTrendDayRecordAt = 24;
// 24 + 164 = 188, so this word lies directly behind the record.
constexpr size_t kTrendDayLeadAt = 188;

// Copying the bytes avoids a misaligned read, as packet fields can start at any offset. Nothing is
// checked here: the caller must have made sure that offset + sizeof(T) lies inside the packet.
template <typename T>
T At(const uint8_t* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

std::string Fmt(int32_t v, int32_t r, int32_t u, int d, uint8_t flags = 0) {
    return FormatValueText(v, r, u, int16_t(d), flags);
}
// The division is unsigned and drops the remainder, so 12345 with unit 100 gives 123. A unit under
// 1 counts as 1, which rules out division by zero.
std::string Int(int32_t v, int32_t u) {
    return FormatValueText(int32_t(uint32_t(v) / uint32_t(std::max(1, u))), 0, 1, 0, 0);
}
std::string Dbl(double v, int32_t r, int32_t u, int d) {
    return FormatValueTextF(v, r, u, int16_t(d), 0);
}

// Both lists follow the screen from top to bottom: asks fall from the fifth level to the best,
// bids run from the best to the fifth. The best pair has its own rows in every layout, so the
// five-level loops add only the other four of each side.
const char* const kAsks[] = {"卖⑤", "卖④", "卖③", "卖②", "卖①"};
const char* const kBids[] = {"买①", "买②", "买③", "买④", "买⑤"};

}  // namespace

int32_t& SharedTrendReferencePrice() {
    static int32_t price = 0;
    return price;
}

// The fields are gathered in a local record and copied out at the end, so a short packet leaves
// the caller's record untouched. The bytes at 32 to 43 and 76 to 79 are skipped. Each book level
// takes 8 bytes, price before volume: the fifth ask volume is at 128 + 32 = 160 and ends exactly
// at 164.
bool DecodeFuturesRecord(const uint8_t* p, size_t length, FuturesQuoteRecord* out) {
    if (!p || length < kFuturesRecordSize) return false;
    FuturesQuoteRecord r;
    r.open = At<int32_t>(p, 0);
    r.high = At<int32_t>(p, 4);
    r.low = At<int32_t>(p, 8);
    r.last = At<int32_t>(p, 12);
    r.volume = At<int32_t>(p, 16);
    r.openInterest = At<int32_t>(p, 20);
    r.prevSettlement = At<int32_t>(p, 24);
    r.average = At<int32_t>(p, 28);
    r.upperLimit = At<int32_t>(p, 44);
    r.lowerLimit = At<int32_t>(p, 48);
    r.lotSize = At<int32_t>(p, 52);
    r.prevOpenInterest = At<int32_t>(p, 56);
    r.longOpened = At<int32_t>(p, 60);
    r.longClosed = At<int32_t>(p, 64);
    r.shortOpened = At<int32_t>(p, 68);
    r.shortClosed = At<int32_t>(p, 72);
    r.amount = At<int32_t>(p, 80);
    for (size_t k = 0; k < 5; ++k) {
        r.bidPrice[k] = At<int32_t>(p, 84 + 8 * k);
        r.bidVolume[k] = At<int32_t>(p, 88 + 8 * k);
        r.askPrice[k] = At<int32_t>(p, 124 + 8 * k);
        r.askVolume[k] = At<int32_t>(p, 128 + 8 * k);
    }
    *out = r;
    return true;
}

bool DecodeExtraBlock(const uint8_t* p, size_t length, QuoteExtraBlock* out) {
    if (!p || length < kExtraBlockSize) return false;
    out->lead = At<int32_t>(p, 0);
    out->currentVolume = At<int32_t>(p, 4);
    out->outerVolume = At<int32_t>(p, 8);
    out->innerVolume = At<int32_t>(p, 12);
    out->openedToday = At<int32_t>(p, 16);
    out->closedToday = At<int32_t>(p, 20);
    return true;
}

// The test rests on the record size alone, without looking at the market type. Another layout of
// 164 bytes would pass as a futures record.
bool HasFuturesRecord(const StockUserInfo& instrument) {
    return CQXDisk::RealTimeRecordSize(instrument.codeInfo) == int(kFuturesRecordSize);
}

CDrawRFuturesForm::CDrawRFuturesForm(const ui::Rect& rect) : CDrawRTable(rect) {
    AddStyle(kTableRowLabels | kTableRowsGiven);
    if (GetPublicData()->TestStyleFlag(1)) {
        AddStyle(kTableFrameTop | kTableFrameBottom);
        RemoveStyle(kTableFrameLeft | kTableFrameRight);
    } else {
        RemoveStyle(kTableFrameLeft | kTableFrameRight | kTableFrameBottom);
    }
    SetHelpKey("[期货-右小图基本信息]");
}

int CDrawRFuturesForm::BuildFuturesQuoteRows(CQXView* view, const StockUserInfo* instrument) {
    block_ = QuoteExtraBlock();
    // FillFuturesQuote relies on this flag to match the rows built here, so a switch between a
    // gold contract and another instrument needs a rebuild. A null instrument gets the short
    // layout.
    fiveLevel_ = instrument && (instrument->codeInfo.marketType & 0xFF00) == kGoldExchange;
    CGridLineArray rows;
    auto row = [&](const char* label, uint16_t flags, int16_t valueItem, bool separator) {
        GridLine line(0, label, flags, 2, TableColour(5), valueItem ? TableColour(valueItem) : nullptr);
        if (separator) {
            line.penStyle = 6;
            line.hLineColour = TableColour(17);
            line.vLineColour = TableColour(18);
        }
        rows.Add(line);
    };
    const uint16_t plain = 0x0A00;
    const bool five = fiveLevel_;
    // The left group.
    row("委比", 0x8A00, 0, true);
    if (five)
        for (int i = 0; i < 4; ++i) row(kAsks[i], plain, 0, false);
    // The separator moves with the layout. With five levels it marks the best ask, dividing asks
    // from bids, and a second one marks the fifth bid; with one level it marks the best bid, the
    // end of the book.
    row("卖①", plain, 0, five);
    row("买①", plain, 0, !five);
    if (five)
        for (int i = 1; i < 5; ++i) row(kBids[i], plain, 0, i == 4);
    row("最新", plain, 0, false);
    row("涨跌", 0x2A00, 0, false);
    row("涨幅", 0x8A00, 0, false);
    row("总手", plain, 12, false);
    row("现手", plain, 13, false);
    row("总额", plain, 14, false);
    row("涨停", plain, 9, true);
    row("外盘", plain, 9, true);
    row("持仓", plain, 12, false);
    row("增仓", plain, 0, false);
    row("昨持", plain, 12, false);
    // The right group: the volumes beside the prices.
    row(" 委差", 0x8A00, 0, true);
    if (five)
        for (int i = 0; i < 4; ++i) row("", plain, 13, false);
    row("", plain, 13, five);
    row("", plain, 13, !five);
    if (five)
        for (int i = 1; i < 5; ++i) row("", plain, 13, i == 4);
    for (const char* label : {"均价", "振幅", "今开", "最高", "最低", "量比"}) row(label, plain, 0, false);
    row("跌停", plain, 10, true);
    row("内盘", plain, 10, true);
    row("结算", plain, 0, false);
    row("昨结", plain, 0, false);
    row("开平", plain, 0, true);
    CGridLineArray columns;
    columns.Add(GridLine(0, "1234.7890", 0x300, 1, TableColour(5), nullptr));
    // The layout cuts the rows into two equal halves, so both groups must have the same count: 14
    // and 14, or 22 and 22 with five levels. A row added to one side needs a partner on the other.
    const int laid = ApplyStandardLayout(0, 1, rows.GetSize() / 2, 2, 2003, columns, rows, view);
    SetRowsInUse(RowLines().GetSize());
    return laid;
}

int CDrawRFuturesForm::RowOfLabel(std::string_view label) const {
    for (int i = 0; i < RowLines().GetSize(); ++i)
        if (RowLines().At(i).text == label) return i;
    return -1;
}

std::string CDrawRFuturesForm::ValueOf(std::string_view label) const {
    std::string text;
    const int r = RowOfLabel(label);
    if (r >= 0) GetCellTextAt(0, r, &text);
    return text;
}

// The record comes by value because missing price limits are filled in below, and the caller's
// copy must not change.
void CDrawRFuturesForm::FillFuturesQuote(FuturesQuoteRecord rec, const QuoteExtraBlock& block,
                                         ui::DC* dc) {
    const StockUserInfo* own = GetStock();
    CQXView* view = GetOwnView();
    if (!own || !GetBaseMainFrame(view)) return;
    const CodeInfo& code = own->codeInfo;
    const int32_t U = std::max(1, GetStockPriceUnit(&code));
    const int D = GetStockDecimals(&code);
    const uint16_t marketClass = code.marketType & 0xF000;
    const int32_t P = own->prevClose;
    // R is the price that the others are compared with. Market classes 0x4000, 0x5000 and 0x6000
    // use the record's previous settlement, unless it is 0 while the stored close is not: close
    // 500 with settlement 480 gives 480, with settlement 0 gives 500. Other classes use the stored
    // close.
    int32_t R = P;
    if ((marketClass == 0x4000 || marketClass == 0x5000 || marketClass == 0x6000) &&
        !(P != 0 && rec.prevSettlement == 0))
        R = rec.prevSettlement;
    // A limit of 0 counts as absent and is replaced by the previous close plus or minus 7 percent:
    // a close of 30000 gives 32100 and 27900. The 64-bit product keeps a high price from
    // overflowing.
    if (rec.upperLimit == 0) rec.upperLimit = Clamp32(int64_t(P) + int64_t(P) * 7 / 100);
    if (rec.lowerLimit == 0) rec.lowerLimit = Clamp32(int64_t(P) - int64_t(P) * 7 / 100);
    auto price = [&](int32_t v) { return Fmt(v, R, U, D); };
    const int half = RowLines().GetSize() / 2;
    // Cells are written by position through these two counters, so the calls below must keep the
    // row order of BuildFuturesQuoteRows. One call left out shifts every later value of its group.
    int left = 0, right = half;
    auto setLeft = [&](const std::string& t) { SetCellText(0, left++, t, dc); };
    auto setRight = [&](const std::string& t) { SetCellText(0, right++, t, dc); };

    // All five levels are summed even when the form shows only the best one. With bids of 300 and
    // asks of 100 the ratio is 200 * 10000 / 400 = 5000, shown with unit 100 as 50.00. Equal sides
    // give no value, and the zero-sum test prevents division by zero.
    int64_t B = 0, A = 0;
    for (int k = 0; k < 5; ++k) {
        B += rec.bidVolume[k];
        A += rec.askVolume[k];
    }
    // Left group.
    if (A + B != 0 && B != A)
        setLeft(Fmt(int32_t((B - A) * 10000 / (B + A)), 0, 100, 2, kValuePercent));
    else
        setLeft(GetNoValueText());
    if (fiveLevel_)
        for (int k = 4; k >= 1; --k) setLeft(price(rec.askPrice[k]));
    setLeft(price(rec.askPrice[0]));
    setLeft(price(rec.bidPrice[0]));
    if (fiveLevel_)
        for (int k = 1; k < 5; ++k) setLeft(price(rec.bidPrice[k]));
    setLeft(price(rec.last));
    setLeft(rec.last > 0 && rec.prevSettlement > 0 ? Fmt(Clamp32(int64_t(rec.last) - rec.prevSettlement), 0, U, 2)
                                                   : GetNoValueText());
    // The calculation is in double, so the factor 100 cannot overflow. A last price of 5100
    // against R of 5000 gives 10000 / 5000 = 2.00.
    setLeft(rec.last > 0 && R > 0 ? Dbl((double(rec.last) - R) * 100, 0, R, 2).append("%")
                                  : GetNoValueText());
    const int32_t volumeUnit = marketClass == 0x1000 ? 100 : 1;
    setLeft(Int(rec.volume, volumeUnit));
    setLeft(Int(block.currentVolume, volumeUnit));
    // The amount.
    std::string amount;
    if ((code.marketType & 0xFF00) == kGoldExchange) {
        const double X = rec.amount;
        // The gold amount is already counted in 万, so 25000 becomes 2.50亿, while exactly 10000
        // stays 10000万.
        amount = X > 10000 ? Dbl(X, 0, 10000, 2) + "亿" : Dbl(X, 0, 1, 0) + "万";
    } else {
        double X;
        if (marketClass == 0x1000) {
            X = rec.amount;
        } else {
            // For these classes the amount is estimated from the average price, or the page's
            // average when the record has none. An average of 5250500 with unit 1000 gives 5250
            // after integer division; a volume of 1200 with lot size 10 gives 120; the product
            // 630000 is shown as 63万. The zero test on the lot size guards the division.
            const int32_t avg = rec.average ? rec.average : CDrawRStockForm::GetPageAveragePrice();
            const double perUnit = double(avg / U);
            X = rec.lotSize != 0 ? perUnit * double(uint32_t(rec.volume) / uint32_t(rec.lotSize))
                                 : perUnit * double(uint32_t(rec.volume));
        }
        amount = X > 100000000 ? Dbl(X, 0, 100000000, 2) + "亿"
                 : X > 10000   ? Dbl(X, 0, 10000, 0) + "万"
                               : Dbl(X * 100, R, 1, 0);
    }
    setLeft(amount);
    setLeft(Fmt(rec.upperLimit, 0, U, D));
    const bool split = int64_t(block.outerVolume) + block.innerVolume == rec.volume;
    setLeft(split ? Int(Clamp32(std::abs(int64_t(block.outerVolume))), 1)
                  : Int(Clamp32(int64_t(rec.volume) - block.outerVolume), 1));
    setLeft(Fmt(rec.openInterest, 0, 1, 0));
    setLeft(Fmt(Clamp32(int64_t(rec.openInterest) - rec.prevOpenInterest), 0, 1, 0));
    setLeft(Fmt(rec.prevOpenInterest, 0, 1, 0));
    // Right group.
    // Book volumes count in lots, as the total does: divided by the price unit they would read
    // 0 for every level of a gold book.
    setRight(Fmt(Clamp32(B - A), 0, 1, 0));
    if (fiveLevel_)
        for (int k = 4; k >= 1; --k) setRight(Int(rec.askVolume[k], 1));
    setRight(Int(rec.askVolume[0], 1));
    setRight(Dbl(double(uint32_t(rec.bidVolume[0])), 0, 1, 0));
    if (fiveLevel_)
        for (int k = 1; k < 5; ++k) setRight(Int(rec.bidVolume[k], 1));
    // The record's average price is a price like its current settlement, which the statistics
    // table and the quote table show as it stands.
    if (rec.volume != 0)
        setRight(rec.average ? price(rec.average) : price(CDrawRStockForm::GetPageAveragePrice()));
    else
        setRight(GetNoValueText());
    setRight(rec.high >= 1 && rec.low >= 1 ? Dbl((double(rec.high) - rec.low) * 100, 0, R, 2).append("%")
                                           : GetNoValueText());
    setRight(price(rec.open));
    setRight(price(rec.high));
    setRight(price(rec.low));
    // This ratio sets today's volume, projected to a full session, against the average volume.
    // With 240 points, 60 minutes, volume 6000 and average 12000 it is 240 * 6000 / (60 * 12000) =
    // 2, kept as 200 and shown as 2.00. The added minute keeps the divisor above zero at the start
    // of the session.
    if (own->avgVolume != 0 && rec.volume > 0) {
        const double M = GetTrendPointCount(code.marketType);
        const double E = GetElapsedMinutes(code.marketType) + 1;
        const double W = std::round(M * rec.volume / (E * own->avgVolume) * 100);
        // Converting a double outside the integer range is undefined in C++, so the value is
        // bounded before the cast and then narrowed to 32 bits.
        setRight(Fmt(Clamp32(int64_t(std::clamp(W, -1e15, 1e15))), 0, 100, 2));
    } else {
        setRight(GetNoValueText());
    }
    setRight(Fmt(rec.lowerLimit, 0, U, D));
    setRight(Int(Clamp32(std::abs(int64_t(block.innerVolume))), 1));
    setRight(Int(block.closedToday, 1));
    setRight(price(rec.prevSettlement));
    setRight(Int(block.closedToday, 1));
}

RequestPacket CDrawRFuturesForm::MakeRequestPacket(StockUserInfo**, int kind, int16_t* length,
                                                   int flag, std::vector<StockUserInfo*>* list,
                                                   std::vector<RequestPacket>* packets,
                                                   std::vector<int16_t>* lengths) {
    // The table's quote request, without reporting the instrument.
    return CDrawRTable::MakeRequestPacket(nullptr, kind, length, flag, list, packets, lengths);
}

// The outputs count only when the result is Record. A packet whose record decodes but whose block
// is too short has already overwritten *record.
FuturesAnswer ReadFuturesAnswer(const CDrawRTable& table, const CommData* answer,
                                FuturesQuoteRecord* record, QuoteExtraBlock* block) {
    const StockUserInfo* own = table.GetStock();
    if (!answer || !answer->data || answer->length < int32_t(kRequestHeadSize) || !own ||
        !IsCurrentAnswer(answer))
        return FuturesAnswer::Ignored;
    const uint8_t* a = answer->data;
    const size_t length = size_t(answer->length);
    const bool trendBound = table.TestStyle(kTableHistoryDay);
    // A record is read only when the instrument's records are the futures layout and the
    // packet holds the whole of it.
    auto read = [&](size_t recordAt, size_t blockAt) {
        // The offsets are compared with the length first, because the unsigned subtraction would
        // otherwise wrap to a huge remaining size and defeat the decoders' own checks.
        if (!HasFuturesRecord(*own) || recordAt > length || blockAt > length ||
            !DecodeFuturesRecord(a + recordAt, length - recordAt, record) ||
            !DecodeExtraBlock(a + blockAt, length - blockAt, block))
            return FuturesAnswer::Ignored;
        return FuturesAnswer::Record;
    };
    if (IsPushAnswer(answer)) {
        // Pushes carry live data, so a table bound to a past day ignores them.
        if (trendBound || At<uint16_t>(a, 0) != kPushRealTimeType) return FuturesAnswer::Ignored;
        const int64_t found = FindFormItem(a, length, own->codeInfo);
        if (found < 0) return FuturesAnswer::Ignored;
        return read(size_t(found) + kFormItemHeadSize, size_t(found) + kFormItemCodeSize);
    }
    if (!table.IsAnswerForStock(*answer, nullptr)) return FuturesAnswer::Ignored;
    switch (At<uint16_t>(a, 0)) {
        case kQuoteAnswer:
            // At least 28 bytes are needed before the code at 20 can be read. The answer's own
            // code must stand for a futures-sized record too, as well as the table's instrument,
            // which read checks.
            if (trendBound || At<int16_t>(a, 16) <= 0 || length < 28 ||
                CQXDisk::RealTimeRecordSize(At<CodeInfo>(a, 20)) != int(kFuturesRecordSize))
                return FuturesAnswer::Ignored;
            return read(52, 28);
        // The block sits 24 bytes ahead of the record here as in the quote and tick answers: 44 -
        // 20, 52 - 28 and 40 - 16.
        case kTrendAnswer:
            return trendBound ? FuturesAnswer::Ignored : read(44, 20);
        case kTickChartAnswer:
            return trendBound ? FuturesAnswer::Ignored : read(40, 16);
        case kTrendDayAnswer:
        case kTrendDayOtherAnswer: {
            // The minimum of 190 bytes covers the record and the 16-bit word behind it. The date
            // at 16 must be the day the table shows, so a late answer for another day is dropped.
            if (!trendBound || length < kTrendDayLeadAt + 2 ||
                !table.ShowsTrendDay(At<int32_t>(a, 16)) || !HasFuturesRecord(*own) ||
                !DecodeFuturesRecord(a + kTrendDayRecordAt, length - kTrendDayRecordAt, record))
                return FuturesAnswer::Ignored;
            // The shared reference is written only after every check has passed, so a rejected
            // answer cannot disturb the other tables.
            SharedTrendReferencePrice() = At<int32_t>(a, 20);
            *block = QuoteExtraBlock();
            // This answer carries just the first word of the block, and the volumes in it stay 0.
            block->lead = At<int16_t>(a, kTrendDayLeadAt);
            return FuturesAnswer::Record;
        }
        default:
            return FuturesAnswer::Repaint;
    }
}

void CDrawRFuturesForm::OnCommData(const CommData* answer, CQXView* view) {
    FuturesQuoteRecord record;
    QuoteExtraBlock block;
    const FuturesAnswer taken = ReadFuturesAnswer(*this, answer, &record, &block);
    if (taken == FuturesAnswer::Ignored) return;
    if (taken == FuturesAnswer::Record) {
        block_ = block;
        FillFuturesQuote(record, block, nullptr);
        // Only a direct quote answer replaces record_. Pushes and trend or tick answers update
        // block_ and the cells alone.
        const bool quote = !IsPushAnswer(answer) && At<uint16_t>(answer->data, 0) == kQuoteAnswer;
        if (quote) record_ = record;
    }
    // Reached for Repaint as well as Record, so the whole table is redrawn even when no cell
    // changed.
    invalid_ = rect_;
    if (view) view->InvalidateObject(this);
}

void CDrawRFuturesForm::Draw(ui::DC* dc, const ui::Rect& clip) {
    headerHeight_ = 0;
    CDrawRTable::Draw(dc, clip);
}

}  // namespace chart_forms
