// The quote table's cell filling: a real-time quote item becomes the texts of its row, by the
// market's record layout (stock and spot metals, index, futures and forward, forex); the columns
// that do not come from a quote (name, code, row number, sign) are filled from the row's
// instrument. Ratios are computed in 64-bit integers or doubles, so large volumes cannot wrap.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/data_requests.h"
#include "chart/display_names.h"
#include "chart/text_format.h"
#include "common/finance_data.h"
#include "common/market_rules.h"
#include "common/market_vocabulary.h"
#include "common/stock_manager.h"
#include "grid/quote_table.h"

namespace {

// Copies the bytes instead of casting the pointer, because a record offset need not be aligned for
// T. Nothing checks the length, so the caller must pass a record that reaches past offset +
// sizeof(T).
template <typename T>
T Field(const uint8_t* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

// Rounds halves away from zero, since the cast truncates: 2.5 becomes 3 and -2.5 becomes -3.
int64_t Nearest(double x) { return int64_t(x > 0 ? x + 0.5 : x - 0.5); }

}  // namespace

// A finance figure of the instrument, 0 when it is missing or invalid.
double FinanceFigure(const CodeInfo& code, int column) {
    const HisFinanceData* record = FindFinanceData(&code);
    if (!record) return 0;
    // kShareBaseFigure is no finance column but a request for the share base, which has its own
    // lookup.
    const double v = column == kShareBaseFigure ? GetShareBase(record, &code).value()
                                                : GetFinanceValue(record, column).value();
    // Two different markers stand for "no value" here. Both become 0, so callers need only one
    // test.
    if (v == FormulaValueCell::kNoValue || v == -2147483648.0) return 0;
    return v;
}

namespace {

// The writes of one row: every column the table shows gets its text through the setters, by
// index from the id map; a column the table does not show is skipped.
class RowWriter {
  public:
    // The writer resolves ids to column indexes itself, so it swaps the by-id flag for the
    // by-index flag. With the old flag the setters would be told to treat an index as an id. The
    // table and the redraw record are borrowed and must outlive the writer.
    RowWriter(CQXGridTable* table, int row, int unit, int16_t decimals, int32_t reference,
              const GridFlashRecord* redraw, uint32_t flags)
        : t_(table), row_(row), unit_(unit), decimals_(decimals), ref_(reference), redraw_(redraw),
          flags_((flags & ~kSetById) | kSetByIndex) {}

    // Lets a fill method skip a costly figure, or pick between two ids, before computing anything.
    bool Has(int id) const { return t_->FindColumnIndex(id) >= 0; }
    // Takes the raw figure with its divisor, so scaling is left to the setter. A reference of 0 is
    // passed for figures that aren't compared with a price.
    void Value(int id, double value, int32_t reference, int32_t divisor, int decimals) const {
        const int col = t_->FindColumnIndex(id);
        if (col >= 0) t_->SetCellDouble(row_, col, value, reference, divisor, decimals, flags_, redraw_);
    }
    // Prices arrive as integers scaled by the unit and are compared with the row's reference: 1234
    // at unit 100 and two decimals stands for 12.34.
    void Price(int id, int32_t price) const { Value(id, price, ref_, unit_, decimals_); }
    // A divisor of 0 leaves the volume as it is instead of dividing by it.
    void Volume(int id, double volume, int divisor) const {
        Value(id, divisor ? volume / divisor : volume, 0, 1, 0);
    }
    void Zero(int id, int decimals = 0) const { Value(id, 0, 0, 1, decimals); }
    void Text(int id, const std::string& text) const {
        const int col = t_->FindColumnIndex(id);
        if (col >= 0) t_->SetCellText(row_, col, text, flags_, redraw_);
    }
    // A last price of 0 means no trade yet, so it isn't marked as a fall below the reference.
    void Sign(int32_t last) const {
        Text(10076, last > ref_ ? "+" : last < ref_ && last != 0 ? "-" : " ");
    }
    // Without a last price the change is 0, not the whole reference as a loss.
    void Change(int id, int32_t last) const { Value(id, last ? double(last) - ref_ : 0, 0, unit_, decimals_); }
    // The divisor completes the percentage. With last 1100 and reference 1000 the value is 100 *
    // 100 = 10000, and dividing by 1000 gives 10. A reference of 0 can't serve as divisor, so it
    // is handled first.
    void ChangePercent(int id, int32_t last, int decimals) const {
        if (ref_ == 0) {
            Value(id, 0, 0, 1, decimals);
            return;
        }
        Value(id, last ? (double(last) - ref_) * 100.0 : 0, 0, ref_, decimals);
    }
    int32_t reference() const { return ref_; }
    int unit() const { return unit_; }
    int16_t decimals() const { return decimals_; }

  private:
    CQXGridTable* t_;
    int row_;
    int unit_;
    int16_t decimals_;
    int32_t ref_;
    const GridFlashRecord* redraw_;
    uint32_t flags_;
};

// The instrument-table entry follows the reference the row compared against.
void KeepReferenceInStep(StockUserInfo* record, int32_t reference) {
    if (!record) return;
    StockUserInfo* entry = FindStock(&record->codeInfo, false);
    // FindStock may return the row's own record, which is then left alone. Only a separate entry
    // with another value is written.
    if (entry && entry != record && entry->prevClose != reference) entry->prevClose = reference;
}

}  // namespace

// Chooses the layout that the bytes in data are read by, so a wrong branch would show meaningless
// numbers. Nothing is written unless the record and both buffers are present.
void CQXGridTable::FillRowCells(int row, StockUserInfo* record, int unit, int16_t decimals,
                                int32_t reference, const uint8_t* data, const uint8_t* extra,
                                const GridFlashRecord* redraw, uint32_t flags) {
    if (!record || !data || !extra) return;
    const CodeInfo& code = record->codeInfo;
    const uint16_t category = uint16_t(GetMarketCategory(code.marketType));
    if (category == 0x4000 || category == 0x5000 || category == 0x6000) {
        // Spot metals share categories with futures but arrive in the stock layout, so they are
        // told apart before the futures branch.
        if (IsSpotMetalRow(code))
            FillStockRowCells(row, record, unit, decimals, reference, data, extra, redraw, flags);
        else
            FillFuturesRowCells(row, record, unit, decimals, reference, data, extra, redraw, flags);
    } else if (IsIndexMarket(code.marketType)) {
        // Tested ahead of forex and category 0x2000, so an index market in either of those gets
        // the index layout.
        FillIndexRowCells(row, record, unit, decimals, reference, data, extra, redraw, flags);
    } else if (category == 0x8000) {
        FillForexRowCells(row, record, unit, decimals, reference, data, extra, redraw, flags);
    } else if (category == 0x2000) {
        FillHKRowCells(row, record, unit, decimals, reference, data, extra, redraw, flags);
    } else {
        FillStockRowCells(row, record, unit, decimals, reference, data, extra, redraw, flags);
    }
}

// Reads the stock layout: four prices, volume, amount, then five bid and five ask levels, with the
// lot size at 104. The extra record x holds the minute of the day at 0 and the current, outer and
// inner volumes from 4 on.
void CQXGridTable::FillStockRowCells(int row, StockUserInfo* record, int unit, int16_t decimals,
                                     int32_t reference, const uint8_t* d, const uint8_t* x,
                                     const GridFlashRecord* redraw, uint32_t flags) {
    const RowWriter w(this, row, unit, decimals, reference, redraw, flags);
    const uint16_t market = record->codeInfo.marketType;
    const uint16_t category = uint16_t(GetMarketCategory(market));
    int hand = Field<int32_t>(d, 104);
    // A quote without a lot size falls back to the instrument's own.
    if (hand == 0) hand = GetStockHandSize(&record->codeInfo, 0);
    KeepReferenceInStep(record, reference);
    // lq scales the order book and the inner and outer volumes, lv the traded volume. They differ
    // when the lot size stays 0: lq falls back to 100, while lv falls back to 1 outside categories
    // 0x1000 and 0x5000.
    const int lq = hand ? hand : 100;
    const int lv = (category == 0x1000 || category == 0x5000) ? 100 : (hand ? hand : 1);
    const int32_t open = Field<int32_t>(d, 0), high = Field<int32_t>(d, 4), low = Field<int32_t>(d, 8),
                  last = Field<int32_t>(d, 12);
    const uint32_t volume = Field<uint32_t>(d, 16);
    const float amount = Field<float>(d, 20);
    // Price and volume alternate within a level, so levels lie 8 bytes apart. bid(2) is read at 24
    // + 16 = 40 and its volume at 44.
    auto bid = [&](int k) { return Field<int32_t>(d, 24 + 8 * k); };
    auto bidVol = [&](int k) { return Field<uint32_t>(d, 28 + 8 * k); };
    auto ask = [&](int k) { return Field<int32_t>(d, 64 + 8 * k); };
    auto askVol = [&](int k) { return Field<uint32_t>(d, 68 + 8 * k); };
    const uint32_t current = Field<uint32_t>(x, 4), outer = Field<uint32_t>(x, 8),
                   inner = Field<uint32_t>(x, 12);

    w.Sign(last);
    // The reciprocal of the price, in the same scale. With unit 10000 and last 12500 it is
    // 100000000 / 12500 = 8000, or 0.8. The product is formed in 64 bits because a unit of 100000
    // squared no longer fits in 32.
    w.Value(10077, last ? double(int64_t(unit) * unit / last) : 0, reference, unit, decimals);
    w.Price(10048, open);
    w.Price(10049, last);
    w.Change(10050, last);
    w.Volume(10051, volume, lv);
    w.Volume(10171, volume, lv);
    w.Volume(10052, current, lv);
    w.Volume(10175, current, category == 0x1000 ? 100 : (hand ? hand : 1));
    // The integer division drops the remainder before the conversion, so a volume of 12999 shows
    // as 12.
    w.Value(10103, double(bidVol(0) / 1000), 0, 1, 0);
    w.Value(10113, double(askVol(0) / 1000), 0, 1, 0);
    w.Price(10053, high);
    w.Price(10054, low);
    w.Price(10055, bid(0));
    w.Price(10056, ask(0));
    w.ChangePercent(10057, last, 2);
    w.Price(10059, reference);
    // The volume ratio needs a past average and some trading today. Otherwise its cell is not
    // written.
    if (record->avgVolume > 0 && volume > 0 && w.Has(10060)) {
        const int points = GetTrendPointCount(market);
        // Minutes count from 0, so minute + 1 is the number elapsed and never a zero divisor. With
        // 300000 shares in lots of 100, 240 points, an average of 8000 and minute 59, this is 3000
        // * 240 / (8000 * 60) = 1.5. It is stored as 150 and divided by 100 in the cell.
        const int minute = Field<uint16_t>(x, 0);
        const double ratio = (double(volume) / hand) * points /
                             (double(record->avgVolume) * (minute + 1)) * 100.0;
        w.Value(10060, double(Nearest(ratio)), 0, 100, 2);
    }
    w.Price(10061, bid(0));
    w.Volume(10062, bidVol(0), lq);
    w.Price(10063, ask(0));
    w.Volume(10064, askVol(0), lq);
    w.Volume(10065, inner, lq);
    w.Volume(10066, outer, lq);
    w.Value(10067, amount, 0, 10000, 0);
    // Average price in double: amount x unit / volume keeps the decimals.
    w.Price(10069, volume ? int32_t(double(amount) * unit / volume) : 0);
    if (reference > 0) {
        double amplitude = (double(high) - low) * 100.0;
        // The amplitude turns negative when the price stands below the reference. High 1050, low
        // 980, last 990 and reference 1000 give -7000 / 1000 = -7.00.
        if (last && last < reference) amplitude = -amplitude;
        w.Value(10070, amplitude, 0, reference, 2);
    } else {
        w.Zero(10070, 2);
    }
    // Five 32-bit volumes can add up to more than 32 bits, and b - a must be able to go below 0,
    // so both sums are signed 64-bit.
    int64_t b = 0, a = 0;
    for (int k = 0; k < 5; ++k) {
        b += bidVol(k);
        a += askVol(k);
    }
    // The surplus of bids over asks as a share of both, in hundredths of a percent. Bids of 600
    // against asks of 400 give 200 * 10000 / 1000 = 2000, shown as 20.00. An empty book yields 0
    // without dividing.
    w.Value(10071, (b + a) && (b - a) ? double(Nearest(double(b - a) * 10000.0 / double(b + a))) : 0,
            0, 100, 2);
    w.Value(10072, double(b - a), 0, category == 0x1000 ? unit : lq, 0);
    w.Price(10102, bid(0));
    w.Price(10112, ask(0));
    // The first level was written above under ids of its own. Each further level takes two
    // neighbouring ids, price then volume, so bids run from 10104 to 10111 and asks from 10114 to
    // 10121.
    for (int k = 1; k < 5; ++k) {
        w.Price(10104 + 2 * (k - 1), bid(k));
        w.Volume(10105 + 2 * (k - 1), bidVol(k), lq);
        w.Price(10114 + 2 * (k - 1), ask(k));
        w.Volume(10115 + 2 * (k - 1), askVol(k), lq);
    }
    // The finance lookup is made only when the column is on show.
    if (w.Has(10122)) {
        const double shares = FinanceFigure(record->codeInfo, kShareBaseFigure);
        const double turnover = shares > 10000 ? volume / (shares / 10000) : shares > 0 ? volume / shares : 0;
        w.Value(10122, turnover, 0, 10000, 2);
    }
    if (w.Has(10124)) {
        // Figure 11195 is scaled by the unit to match the raw price. With unit 100, last 1500 and
        // a figure of 0.5, earnings is 50 and 1500 / 50 * 100 = 3000, shown as 30.00. A loss, a
        // missing figure or no last price shows 0.
        const double earnings = unit * FinanceFigure(record->codeInfo, 11195);
        if (earnings > 0 && last)
            w.Value(10124, last / earnings * unit, 0, unit, 2);
        else
            w.Value(10124, 0, 0, 1, 2);
    }
    w.Volume(10123, record->avgVolume, 1);
    const int32_t more = Field<int32_t>(d, 108);
    // The same number fills both columns at different scales: 25000 stands for 2.5 here and 250 in
    // the next.
    w.Value(10126, more, 0, 10000, decimals);
    w.Value(10127, more, 0, 100, decimals);
}

// Reads the index layout, whose four prices and volume lie where the stock layout has them but
// whose other fields differ, such as the lot size at 76. The instrument-table entry is not touched
// here.
void CQXGridTable::FillIndexRowCells(int row, StockUserInfo* record, int unit, int16_t decimals,
                                     int32_t reference, const uint8_t* d, const uint8_t* x,
                                     const GridFlashRecord* redraw, uint32_t flags) {
    const RowWriter w(this, row, unit, decimals, reference, redraw, flags);
    int hand = Field<int32_t>(d, 76);
    if (hand == 0) hand = GetStockHandSize(&record->codeInfo, 0);
    const int lq = hand ? hand : 100;
    const int32_t open = Field<int32_t>(d, 0), high = Field<int32_t>(d, 4), low = Field<int32_t>(d, 8),
                  last = Field<int32_t>(d, 12);
    const uint32_t volume = Field<uint32_t>(d, 16);
    // An integer here, though the stock layout keeps a float at this offset. Reading one as the
    // other would give nonsense.
    const int32_t amount = Field<int32_t>(d, 20);
    // Two ids can stand for the same figure, and only one is written: the first if the table shows
    // it, else the second. If neither is shown, the setter skips it.
    auto pair = [&](int first, int second) { return w.Has(first) ? first : second; };
    w.Sign(last);
    w.Price(pair(10048, 10154), open);
    w.Price(pair(10049, 10170), last);
    if (w.Has(10050))
        w.Change(10050, last);
    else
        w.Value(10177, reference >= 1 && last ? double(last) - reference : 0, 0, unit, decimals);
    // The fallback follows the chosen column: with no known lot size 10051 divides by 100 and
    // 10171 by 1.
    w.Volume(pair(10051, 10171), volume, w.Has(10051) ? lq : (hand ? hand : 1));
    w.Volume(10052, Field<uint32_t>(x, 4), lq);
    w.Price(pair(10053, 10156), high);
    w.Price(pair(10054, 10157), low);
    w.ChangePercent(10057, last, 2);
    w.Price(10059, reference);
    w.Volume(10062, Field<uint32_t>(d, 32), lq);
    w.Volume(10064, Field<uint32_t>(d, 36), lq);
    w.Value(10067, amount, 0, 100, 2);
    if (reference > 0)
        w.Value(10070, (double(high) - low) * 100.0, 0, reference, 2);
    else
        w.Zero(10070, 2);
    // This fill has no figures for these columns. Writing 0 keeps the numbers of an earlier quote
    // from standing in the row.
    for (int id : {10055, 10056, 10061, 10063, 10065, 10066, 10072, 10102, 10112, 10123, 10126,
                   10127, 10103, 10113})
        w.Zero(id);
    w.Value(10060, 0, 0, 100, 2);
    w.Value(10071, 0, 0, 100, 2);
}

// Reads the futures layout and first settles which price the row is compared with: the previous
// settlement or the reference passed in. That choice must come before the writer is built, because
// the writer keeps it for every price, sign and percentage.
void CQXGridTable::FillFuturesRowCells(int row, StockUserInfo* record, int unit, int16_t decimals,
                                       int32_t reference, const uint8_t* d, const uint8_t* x,
                                       const GridFlashRecord* redraw, uint32_t flags) {
    const uint16_t market = record->codeInfo.marketType;
    const uint16_t category = uint16_t(GetMarketCategory(market));
    const int32_t settlementPrev = Field<int32_t>(d, 24);
    int32_t r;
    // Category 0x4000 accepts only a positive previous settlement. The others also accept a
    // negative one and use the passed reference only when the settlement is exactly 0. A
    // settlement of 3500 beats a reference of 3480 in both cases.
    if (category == 0x4000)
        r = settlementPrev > 0 ? settlementPrev : reference;
    else
        r = (reference != 0 && settlementPrev == 0) ? reference : settlementPrev;
    // The instrument table gets the chosen price, so other readers of prevClose compare with the
    // same one.
    KeepReferenceInStep(record, r);
    const RowWriter w(this, row, unit, decimals, r, redraw, flags);
    int hand = Field<int32_t>(d, 52);
    if (hand == 0) hand = GetStockHandSize(&record->codeInfo, 0);
    const int32_t open = Field<int32_t>(d, 0), high = Field<int32_t>(d, 4), low = Field<int32_t>(d, 8),
                  last = Field<int32_t>(d, 12);
    const uint32_t volume = Field<uint32_t>(d, 16);
    // Offset 20 holds the open position here, not an amount. That is why column 10067 is set to 0
    // below.
    const int32_t holding = Field<int32_t>(d, 20), settlement = Field<int32_t>(d, 28);
    const int32_t bid = Field<int32_t>(d, 84), ask = Field<int32_t>(d, 124);
    const uint32_t bidVol = Field<uint32_t>(d, 88), askVol = Field<uint32_t>(d, 128);
    const int volumeDivisor = category == 0x1000 ? 100 : 1;
    // Measured from the previous settlement itself, and 0 while either price is missing.
    const double settlementChange =
        last && settlementPrev ? double(last) - settlementPrev : 0;
    w.Sign(last);
    w.Price(10048, open);
    // Unlike the index rows, both ids of a figure are written, so a table may show either or both.
    w.Price(10154, open);
    w.Price(10049, last);
    w.Price(10170, last);
    w.Value(10050, settlementChange, 0, unit, decimals);
    w.Value(10177, settlementChange, 0, unit, decimals);
    w.Volume(10171, volume, volumeDivisor);
    w.Volume(10175, Field<uint32_t>(x, 4), volumeDivisor);
    w.Value(10103, double(bidVol / 1000), 0, 1, 0);
    w.Value(10113, double(askVol / 1000), 0, 1, 0);
    w.Price(10053, high);
    w.Price(10156, high);
    w.Price(10054, low);
    w.Price(10157, low);
    w.Price(10055, bid);
    w.Price(10158, bid);
    w.Price(10056, ask);
    w.Price(10159, ask);
    // This column follows the instrument's decimals and uses 2 when there are none, while 10178
    // always shows 2.
    w.ChangePercent(10057, last, decimals ? decimals : 2);
    w.ChangePercent(10178, last, 2);
    // These two columns show the reference as it was passed in, even when the row is compared with
    // the settlement.
    w.Price(10059, reference);
    w.Price(10155, reference);
    w.Zero(10067, 2);
    // The average price comes ready in the record, since there is no amount to compute it from.
    w.Price(10069, Field<int32_t>(d, 72));
    // The comparison price may be negative outside category 0x4000, so the test is for zero, not
    // for a positive value.
    if (r != 0)
        w.Value(10070, (double(high) - low) * 100.0, 0, r, 2);
    else
        w.Zero(10070, 2);
    // Without a known lot size the volumes stay undivided, unlike the fallback of 100 used for
    // stocks.
    w.Volume(10160, bidVol, hand ? hand : 1);
    w.Volume(10161, askVol, hand ? hand : 1);
    w.Value(10172, holding, 0, 1, 0);
    w.Price(10173, settlement);
    w.Volume(10176, holding, 1);
    w.Price(10180, settlementPrev);
    w.Price(10186, Field<int32_t>(d, 36));
    w.Price(10187, Field<int32_t>(d, 40));
    w.Price(10188, Field<int32_t>(d, 44));
    w.Price(10189, Field<int32_t>(d, 48));
    // Stays 0 until today's settlement is known. With 3520 after 3500 the difference is 20, and
    // the next column shows 2000 / 3500 = 0.57 percent.
    const double diff = settlement ? double(settlement) - settlementPrev : 0;
    w.Value(10190, diff, 0, unit, decimals);
    w.Value(10191, diff * 100.0, 0, settlementPrev, 2);
    for (int id : {10126, 10127}) w.Zero(id);
}

// Forex quotes are complete in one record, so the extra buffer is not read. Columns for volume,
// amount and finance figures are set to 0.
void CQXGridTable::FillForexRowCells(int row, StockUserInfo* record, int unit, int16_t decimals,
                                     int32_t reference, const uint8_t* d, const uint8_t*,
                                     const GridFlashRecord* redraw, uint32_t flags) {
    KeepReferenceInStep(record, reference);
    const RowWriter w(this, row, unit, decimals, reference, redraw, flags);
    // The record is copied whole, so ForexQuoteRecord must match the incoming bytes field for
    // field.
    const ForexQuoteRecord q = Field<ForexQuoteRecord>(d, 0);
    w.Sign(q.last);
    if (q.last) {
        const int64_t quotient = unit / q.last;
        // The larger the reciprocal, the fewer decimals it gets. With unit 10000 and last 78 the
        // quotient is 128, so 100000000 / 78 = 1282051 is shown with 2 decimals as 128.21. A last
        // price of 12500 gives quotient 0 and 4 decimals, 0.8000.
        const int own = quotient >= 10000 ? 0 : quotient >= 1000 ? 1 : quotient >= 100 ? 2 : quotient >= 10 ? 3 : 4;
        w.Value(10077, double(int64_t(unit) * unit / q.last), reference, unit, own);
    } else {
        w.Zero(10077);
    }
    w.Price(10048, q.open);
    w.Price(10049, q.last);
    // With no reference the difference would be the whole price, so the change shows 0.
    if (reference == 0)
        w.Zero(10050);
    else
        w.Change(10050, q.last);
    w.Price(10053, q.high);
    w.Price(10054, q.low);
    w.Price(10055, q.bid);
    w.Price(10056, q.ask);
    w.ChangePercent(10057, q.last, 2);
    w.Price(10059, reference);
    for (int id : {10051, 10052, 10067, 10069, 10122, 10123, 10124, 10126, 10127}) w.Zero(id);
    if (reference > 0)
        w.Value(10070, (double(q.high) - q.low) * 100.0, 0, reference, 2);
    else
        w.Zero(10070, 2);
}

// Reads a layout with one bid price, one ask price and five volumes for each side. The prices of
// the deeper levels are not in the record and are derived from the price tick. Volumes are shown
// undivided.
void CQXGridTable::FillHKRowCells(int row, StockUserInfo* record, int unit, int16_t decimals,
                                  int32_t reference, const uint8_t* d, const uint8_t* x,
                                  const GridFlashRecord* redraw, uint32_t flags) {
    const RowWriter w(this, row, unit, decimals, reference, redraw, flags);
    const uint16_t market = record->codeInfo.marketType;
    const int32_t open = Field<int32_t>(d, 0), high = Field<int32_t>(d, 4), low = Field<int32_t>(d, 8),
                  last = Field<int32_t>(d, 12);
    const uint32_t volume = Field<uint32_t>(d, 16);
    const int32_t amount = Field<int32_t>(d, 20), bid = Field<int32_t>(d, 24), ask = Field<int32_t>(d, 28);
    // The volumes stand in a row without prices between them, so they are 4 bytes apart: bids at
    // 36 to 52, asks at 56 to 72.
    auto bidVol = [&](int k) { return Field<uint32_t>(d, 36 + 4 * size_t(k)); };
    auto askVol = [&](int k) { return Field<uint32_t>(d, 56 + 4 * size_t(k)); };
    const uint32_t current = Field<uint32_t>(x, 4), outer = Field<uint32_t>(x, 8),
                   inner = Field<uint32_t>(x, 12);
    // Keeps the two divisions below from dividing by a unit of 0.
    const double u = unit ? unit : 1;
    // The tick is looked up for a real price, so the raw bid is divided by the unit and the result
    // scaled back. Bid and ask are looked up separately because they may fall in different tick
    // bands.
    const int32_t tickB = int32_t(GetPriceTick(float(bid / u), market) * u);
    const int32_t tickA = int32_t(GetPriceTick(float(ask / u), market) * u);
    w.Sign(last);
    w.Value(10077, last ? double(int64_t(unit) * unit / last) : 0, reference, unit, decimals);
    w.Price(10048, open);
    w.Price(10049, last);
    w.Change(10050, last);
    w.Volume(10051, volume, 1);
    w.Volume(10052, current, 1);
    w.Volume(10103, bidVol(0), 1);
    w.Volume(10113, askVol(0), 1);
    w.Price(10053, high);
    w.Price(10054, low);
    w.Price(10055, bid);
    w.Price(10056, ask);
    w.ChangePercent(10057, last, 2);
    w.Price(10059, reference);
    // The same ratio as for stocks, but the volume isn't turned into lots first. With 600000
    // shares, 330 points, an average of 900000 and minute 109 it is 2, stored as 200 and shown as
    // 2.00.
    if (record->avgVolume > 0 && w.Has(10060)) {
        const int minute = Field<uint16_t>(x, 0);
        const double ratio = double(volume) * GetTrendPointCount(market) /
                             (double(record->avgVolume) * (minute + 1)) * 100.0;
        w.Value(10060, double(Nearest(ratio)), 0, 100, 2);
    }
    w.Price(10061, bid);
    w.Volume(10062, bidVol(0), 1);
    w.Price(10063, ask);
    w.Volume(10064, askVol(0), 1);
    w.Volume(10065, inner, 1);
    w.Volume(10066, outer, 1);
    w.Value(10067, amount, 0, 10000, 2);
    w.Price(10069, volume ? int32_t(double(amount) * unit / volume) : 0);
    if (reference > 0)
        w.Value(10070, (double(high) - low) * 100.0, 0, reference, 2);
    else
        w.Zero(10070, 2);
    int64_t b = 0, a = 0;
    for (int k = 0; k < 5; ++k) {
        b += bidVol(k);
        a += askVol(k);
    }
    w.Value(10071, (b + a) && (b - a) ? double(Nearest(double(b - a) * 10000.0 / double(b + a))) : 0,
            0, 100, 2);
    w.Value(10072, double(b - a), 0, 1, 0);
    w.Price(10102, bid);
    w.Price(10112, ask);
    for (int k = 1; k < 5; ++k) {
        // Each level lies one tick further from the best price: with bid 5000 and tick 10, level 2
        // shows 4980. With no best price the level shows 0, not a negative price.
        w.Price(10104 + 2 * (k - 1), bid ? bid - k * tickB : 0);
        w.Volume(10105 + 2 * (k - 1), bidVol(k), 1);
        w.Price(10114 + 2 * (k - 1), ask ? ask + k * tickA : 0);
        w.Volume(10115 + 2 * (k - 1), askVol(k), 1);
    }
    // This figure and the one in 10124 come ready in the two records, so no finance lookup is
    // needed as it is for stocks.
    w.Value(10122, Field<int32_t>(d, 32), 0, unit, decimals);
    w.Volume(10123, record->avgVolume, 1);
    w.Value(10124, Field<int32_t>(x, 20), 0, 100, 2);
    for (int id : {10126, 10127}) w.Zero(id);
}

// ---------------------------------------------------------------------------------------------
// Columns that do not come from a quote, and the rows

void CQXGridTable::FillCell(int row, int col, CGridCell* cell, StockUserInfo* record,
                            int rowNumber, bool redraw, ui::DC*) {
    GridColumn* column = GetColumnObject(col);
    // An early return leaves the cell with its old text, so a caller that needs it empty must
    // clear it beforehand, as RefreshRow does.
    if (!column || !record || !IsValidStock(record)) return;
    std::string text;
    bool filled = true;
    const int id = column->id;
    // Finance columns lie in two id ranges. Ids 11160 to 11171 belong to neither and go to the
    // switch.
    if ((id >= 11151 && id <= 11159) || (id >= 11172 && id <= 11199)) {
        const SortKeyCache& cache = GetSortKeyCache();
        double value;
        // When the table is sorted by this very column the key is already computed and is taken
        // from the cache by data row. Otherwise the figure is looked up.
        if (cache.columnId == id && cache.entryCount > 0)
            value = cache.GetKey(rowNumber - GetFixedRowCount(), record);
        else
            value = FinanceFigure(record->codeInfo, id);
        // A missing figure arrives as 0 and leaves the cell blank.
        if (value != 0) {
            char buffer[48];
            std::snprintf(buffer, sizeof buffer, "%.3f", value);
            text = buffer;
            // A negative figure is no fall: a blank keeps the painter from the fall colour.
            if (text[0] == '-') text.insert(0, " ");
        }
    } else {
        switch (id) {
            case 10047:
                text = record->GetName();
                // The cell holds a bare pointer to the instrument, so the record must live as long
                // as the cell refers to it.
                if (cell) cell->itemData = record;
                break;
            case 10058:
                text = GetStockDisplayCode(record);
                if (cell) cell->itemData = record;
                break;
            case 10059: {
                const int unit = GetStockPriceUnit(&record->codeInfo);
                // The price is passed as its own reference, so it counts as neither a rise nor a
                // fall.
                text = FormatValueText(record->prevClose, record->prevClose, unit,
                                       int16_t(GetStockDecimals(&record->codeInfo)), 0);
                break;
            }
            // A row number of -1 means "count from the position": with one fixed row, grid row 3
            // is numbered 3. Any other value is printed as given.
            case 10073: {
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "%i",
                              rowNumber == -1 ? row - GetFixedRowCount() + 1 : rowNumber);
                text = buffer;
                break;
            }
            case 10075: text = " "; break;
            // Holds the place until a quote arrives and RowWriter::Sign replaces it.
            case 10076: text = "!"; break;
            // Columns fed by quotes end here. Their text is emptied below but not redrawn.
            default: filled = false; break;
        }
    }
    if (cell) {
        cell->state = 0;
        cell->text = cell->text2 = text;
        // Only notes the length; ShowRowRange applies the widths after all its rows are filled.
        NoteTextWidth(col, int(text.size()));
        if (redraw && filled) RedrawCell(row, col);
    }
}

// Fills a row again from a record, or from the row's own when none is given. Without bit 0 in the
// flags, a row that already holds this record is left alone and 0 is returned.
int CQXGridTable::RefreshRow(int row, void* recordArg, uint32_t flags) {
    StockUserInfo* record = static_cast<StockUserInfo*>(recordArg);
    if (!record) record = GetRowRecord(row);
    if (!(flags & 1) && record == GetRowStock(row)) return 0;
    for (int c = 0; c < GetColumnCount(); ++c) {
        CGridCell* cell = GetCell(row, c);
        if (!cell) continue;
        // Cells outside the fixed columns are cleared first, since FillCell returns early for an
        // invalid instrument and the old quote would stay visible.
        if (c >= GetFixedColumnCount()) {
            cell->state = 0;
            cell->text.clear();
            cell->text2.clear();
        }
        FillCell(row, c, cell, record, -1, true, nullptr);
    }
    return 1;
}

// Searches only the rows on screen and compares codes, not pointers, so any copy of a code finds
// its row. When nothing matches it returns 0 and sets *row to -1.
int CQXGridTable::FindVisibleRowOfCode(const void* codeArg, int* row) {
    if (row) *row = -1;
    const CodeInfo* code = static_cast<const CodeInfo*>(codeArg);
    if (!code) return 0;
    CellRange range;
    GetVisibleCellRange(&range);
    const int top = GetTopLeftNonFixedCell().row;
    int bottom = range.maxRow;
    // Side-by-side bands continue the rows, so the last visible row is scaled by their number: row
    // 20 with 2 bands becomes 40. The next line cuts that back to the rows that exist.
    if (GetBandCount() > 1) bottom *= GetBandCount();
    bottom = std::min(bottom, GetRowCount() - 1);
    for (int r = std::max(top, GetFixedRowCount()); r <= bottom; ++r) {
        StockUserInfo* s = GetRowStock(r);
        if (s && IsSameCode(&s->codeInfo, code)) {
            if (row) *row = r;
            return 1;
        }
    }
    return 0;
}

// Sizes the grid for one page and fills the rows that fit the window. The order matters: widths
// are reset, then the cells report their text lengths, and only then are the widths applied.
void CQXGridTable::ShowRowRange(GridPage* range) {
    if (!range) return;
    try {
        // Both ends of the page count, hence the + 1: one fixed row and records 1 to 30 make 31
        // rows.
        SetRowCount(GetFixedRowCount() + range->last - range->first + 1);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (m_focus.row == -1) SetFocusCell(GetFixedRowCount(), GetFixedColumnCount());
    // With a stale sort the row order can't be relied on, so only the row count is set and no cell
    // is filled.
    if (IsSortStale()) return;
    // Other rows on show: the columns are fitted to their texts afresh.
    for (auto& c : columns_) c->neededChars = 0;
    const int limit = GetBandCount() * std::max(1, GetRowsPerBand());
    // p counts records while r counts grid rows. Both advance even past a missing record, so the
    // rows after it stay aligned.
    int p = range->first;
    for (int r = GetFixedRowCount(); r < GetRowCount() && r <= limit; ++r, ++p) {
        StockUserInfo* s = GetRowRecord(p);
        if (!s) continue;
        // An invalid instrument ends the whole fill, before the widths are applied or the grid
        // redrawn.
        if (!IsValidStock(s)) return;
        for (int c = 0; c < GetColumnCount(); ++c)
            if (CGridCell* cell = GetCell(r, c)) {
                FillCell(r, c, cell, s, p, false, nullptr);
                // FillCell sets the state to 0, so the focus marking has to be put back after it.
                if (r == m_focus.row) cell->state = GVIS_SELECTED | GVIS_FOCUSROW;
            }
    }
    ApplyPendingWidths();
    InvalidateGrid();
}

// Makes room for count rows, multiplied by the number of bands. Without reset the grid only grows;
// with reset it first shrinks to its fixed rows, which drops the old data rows.
void CQXGridTable::SetDataRowCount(int count, bool reset) {
    if (GetBandCount() > 1) count *= GetBandCount();
    const int rows = std::max(GetFixedRowCount(), count);
    try {
        if (reset) SetRowCount(GetFixedRowCount());
        if (rows > GetRowCount() || reset) SetRowCount(rows);
    } catch (const std::bad_alloc&) {
        return;
    }
    CellRange visible;
    GetVisibleCellRange(&visible);
    const int firstVisible = GetTopLeftNonFixedCell().row;
    // If the visible range isn't known yet, the first 25 rows or so are taken as visible.
    const int lastVisible = visible.maxRow > 0 ? visible.maxRow : 25;
    for (int r = 0; r < count && r < int(rowStocks_.size()); ++r) {
        StockUserInfo* s = rowStocks_[size_t(r)];
        if (!s) continue;
        // Fixed columns are filled for every instrument, since they need no quote. The rest are
        // only emptied, and only in visible rows.
        for (int c = 0; c < GetFixedColumnCount(); ++c)
            FillCell(r, c, GetCell(r, c), s, -1, false, nullptr);
        if (r >= firstVisible && r <= lastVisible)
            for (int c = GetFixedColumnCount(); c < GetColumnCount(); ++c)
                if (CGridCell* cell = GetCell(r, c)) {
                    cell->state = 0;
                    cell->text.clear();
                    cell->text2.clear();
                }
    }
    InvalidateGrid();
}

// Sorting moves the instruments, but the number column must still count upward, so it is written
// afresh. A paged table starts at the first number of its page, any other at 1.
void CQXGridTable::OnRowsSorted() {
    const int col = FindColumnIndex(10073);
    if (col < 0) return;
    GridPage* page = IsPaged() ? GetCurrentPage() : nullptr;
    int n = page ? page->first : 1;
    size_t longest = 1;
    for (int r = GetFixedRowCount(); r < GetRowCount(); ++r, ++n) {
        const std::string text = std::to_string(n);
        longest = std::max(longest, text.size());
        if (CGridCell* cell = GetCell(r, col)) cell->text = cell->text2 = text;
    }
    // One character more than the longest number, so 120 gives a width of 4.
    if (GridColumn* column = GetColumnObject(col)) column->SetWidthChars(int(longest) + 1);
    ResetColumnWidth(col);
}

// ---------------------------------------------------------------------------------------------
// Trading time of the detail grids' time column

int CQXGridTable::GetTradeTimeBounds(StockUserInfo* record, int* firstLength, int* firstStart,
                                     int* secondStart, int64_t* dayStart, int64_t* secondTime) {
    // Fails with 0 and leaves the outputs untouched when the market has no trade date or lacks two
    // usable sessions. Session times are minutes after midnight, and each output pointer may be
    // null.
    if (!record) return 0;
    const uint16_t market = record->codeInfo.marketType;
    CQXBourseInfo* bourse = GetMarketBourseInfo(market);
    if (!bourse || bourse->image.tradeDate <= 0) return 0;
    const TradingSession* sessions = GetTradingSessions(market);
    if (!sessions || sessions[0].open < 0 || sessions[0].close < 0 || sessions[1].open < 0) return 0;
    const int open1 = sessions[0].open, close1 = sessions[0].close, open2 = sessions[1].open;
    const int date = bourse->image.tradeDate;
    // The date is one decimal number, so 20240315 splits into 2024, 3 and 15.
    const int year = date / 10000, month = date / 100 % 100, day = date % 100;
    // Counts both the opening and the closing minute: 570 to 690, or 09:30 to 11:30, gives 121.
    if (firstLength) *firstLength = close1 - open1 + 1;
    if (dayStart) *dayStart = MakeSafeTime(year, month, day, open1 / 60, open1 % 60, 0, -1);
    // The second session is taken to start one minute after its open, so an open at 780 gives
    // 13:01. secondStart below uses the same shift.
    if (secondTime) *secondTime = MakeSafeTime(year, month, day, (open2 + 1) / 60, (open2 + 1) % 60, 0, -1);
    if (firstStart) *firstStart = open1;
    if (secondStart) *secondStart = open2 + 1;
    return 1;
}

// Turns a minute index of the trading day into clock time, skipping the break between the
// sessions. With firstLength 121, firstStart 570 and secondStart 781, index 0 is 09:30 and index
// 150 is 29 + 781 = 810, or 13:30.
std::string CQXGridTable::FormatTradeMinute(int minute, int firstLength, int secondStart, int firstStart) {
    const int t = minute <= firstLength ? minute + firstStart : minute - firstLength + secondStart;
    char text[16];
    // Hours are kept to two digits but not wrapped at midnight, so minute 1470 reads 24:30.
    std::snprintf(text, sizeof text, "%02d:%02d", t / 60 % 100, t % 60);
    return text;
}
