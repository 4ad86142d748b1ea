/*
 * Turns client requests into answer payloads computed from the simulated market at a given second.
 * Answer unpacks a batch, AnswerOne checks the length and picks a builder by request type, and the
 * builders look up the instrument, ask the model for its state and append fields at fixed wire
 * offsets. An empty payload from a builder means that nothing is sent. The push requests fill a
 * Subscription owned by the caller, which Pushes later reads to build the periodic messages. The
 * builders keep no state of their own, so the result depends on the request, the second and the
 * model.
 */
#include "quote_server/exchange_answers.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace quote_server {

namespace {

// Copies the bytes instead of casting the pointer, because wire fields may lie at unaligned
// offsets. There is no bounds check: the caller must know that the bytes are there.
template <typename T>
T Get(const uint8_t* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}
// Grows the buffer with zeros when the field ends past its end. Skipped offsets therefore read as
// zero, and a wrong offset lengthens the message instead of failing.
template <typename T>
void Put(Bytes* out, size_t offset, T v) {
    if (out->size() < offset + sizeof v) out->resize(offset + sizeof v, 0);
    std::memcpy(out->data() + offset, &v, sizeof v);
}
// T sets the width on the wire, so the calls name it explicitly; leaving it to deduction could
// shift the fields that follow.
template <typename T>
void Append(Bytes* out, T v) {
    Put(out, out->size(), v);
}
void AppendBytes(Bytes* out, const Bytes& bytes) { out->insert(out->end(), bytes.begin(), bytes.end()); }

// The head of an answer: the request's first 16 bytes with flags 0, then zeros.
Bytes Head(const uint8_t* request) {
    // Bytes 8 to 15, where SubjectOf looks for a code, come back to the client with this copy. The
    // builders fill in what starts at 16. The request must hold at least 16 bytes, which AnswerOne
    // has checked.
    Bytes a(kHeadSize, 0);
    std::memcpy(a.data(), request, 16);
    a[3] = 0;
    return a;
}

// Keeps the bit pattern instead of converting the value, so that a float can travel in an integer
// column: 1.0f becomes 0x3F800000.
int32_t Bits(float f) {
    int32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

// The 24-byte tick: minute slot, side, second, price, cumulative volume, bid, ask, deal volume.
void AppendTick(Bytes* out, const SimTick& t) {
    Append<int16_t>(out, t.minute);
    // An ask of 0 means there is no ask to take; without that test any price would count as having
    // reached it.
    Append<uint8_t>(out, t.ask != 0 && t.price >= t.ask ? 1 : 0);  // side: the deal took the ask
    Append<uint8_t>(out, t.second);
    Append<int32_t>(out, t.price);
    Append<uint32_t>(out, t.cumulative);
    Append<int32_t>(out, t.bid);
    Append<int32_t>(out, t.ask);
    Append<uint32_t>(out, t.volume);
}

// The real-time record read as the 28 fields of the stock layout (report columns, field table).
void StockFields(const SimQuote& q, const SimInstrument& s, int32_t r[28]) {
    // Index i is the field at offset 4 * i of the 112-byte stock record: the first ask is r[16]
    // here and offset 64 in RealTimeRecord. The index is also the bit number in the first mask of
    // FieldTable, so the two layouts must change together.
    std::fill(r, r + 28, 0);
    r[0] = q.open;
    r[1] = q.high;
    r[2] = q.low;
    r[3] = q.last;
    r[4] = static_cast<int32_t>(q.volume);
    r[5] = Bits(q.amount);
    for (int k = 0; k < 5; ++k) {
        r[6 + 2 * k] = q.bids[k];
        r[7 + 2 * k] = static_cast<int32_t>(q.bidVolumes[k]);
        r[16 + 2 * k] = q.asks[k];
        r[17 + 2 * k] = static_cast<int32_t>(q.askVolumes[k]);
    }
    r[26] = s.lot;
}

// The sort key of a report column; false when the instrument has no value there.
bool SortKey(int column, const SimQuote& q, double* key) {
    const double p = q.prevClose;
    // Without a last price no column has a value, not even those that don't use it.
    if (q.last <= 0) return false;
    switch (column) {
        case 10048: *key = q.open; return true;
        case 10049: *key = q.last; return true;
        case 10050: *key = q.last - p; return p > 0;
        // The change in hundredths of a percent: 2050 against a previous close of 2000 gives 250.
        // The previous close must be positive, as it is the divisor.
        case 10057: *key = p > 0 ? (q.last - p) * 10000.0 / p : 0; return p > 0;
        case 10070: *key = p > 0 ? (q.high - q.low) * 10000.0 / p : 0; return p > 0;
        case 10053: *key = q.high; return true;
        case 10054: *key = q.low; return true;
        case 10051:
        case 10171: *key = q.volume; return true;
        case 10067: *key = q.amount; return true;
        case 10052:
        case 10175: *key = q.currentVolume; return true;
        case 10172: *key = q.openInterest; return true;
        // The balance of the five bid and ask levels, from -10000 (asks only) to 10000 (bids
        // only): 300 bid against 100 asked gives 5000. With no volume on either side there is no
        // value.
        case 10071: {
            double b = 0, a = 0;
            for (int k = 0; k < 5; ++k) {
                b += q.bidVolumes[k];
                a += q.askVolumes[k];
            }
            *key = b + a > 0 ? (b - a) * 10000.0 / (b + a) : 0;
            return b + a > 0;
        }
        default: return false;
    }
}

// Tries SortKey on a quote made to have a value in each column it knows: a last price, a previous
// close and some bid volume. A new column that depends on another field needs that field set here
// too, or SortedReport will turn it down as unknown.
bool IsKnownColumn(int column) {
    SimQuote q;
    q.last = 1;
    q.prevClose = 1;
    q.bidVolumes[0] = 1;
    double key;
    return SortKey(column, q, &key);
}

}  // namespace

// These sizes must cover the highest offset RealTimeRecord writes. Put would otherwise lengthen
// the record and shift whatever follows it. The futures layout fills its size exactly: the last
// ask volume lies at 160 to 163.
size_t RecordSize(RecordLayout layout) {
    switch (layout) {
        case RecordLayout::kIndex: return 80;
        case RecordLayout::kStock: return 112;
        case RecordLayout::kFutures: return 164;
    }
    return 0;
}

// The first 20 bytes are common to the three layouts; from offset 20 the meaning depends on the
// layout. Fields not written stay zero.
Bytes RealTimeRecord(const SimInstrument& s, const SimQuote& q) {
    Bytes r(RecordSize(s.layout), 0);
    Put<int32_t>(&r, 0, q.open);
    Put<int32_t>(&r, 4, q.high);
    Put<int32_t>(&r, 8, q.low);
    Put<int32_t>(&r, 12, q.last);
    Put<uint32_t>(&r, 16, q.volume);
    switch (s.layout) {
        case RecordLayout::kIndex:
            Put<float>(&r, 20, q.amount / 100.0f);  // in hundreds
            Put<int16_t>(&r, 24, q.rising);
            Put<int16_t>(&r, 26, q.falling);
            Put<int16_t>(&r, 28, q.listed);
            Put<uint32_t>(&r, 32, q.outerVolume);
            Put<uint32_t>(&r, 36, q.innerVolume);
            break;
        case RecordLayout::kStock:
            Put<float>(&r, 20, q.amount);
            for (int k = 0; k < 5; ++k) {
                // Bids and asks are blocks of five price and volume pairs, 8 bytes a level: bids
                // from 24 to 63, asks from 64 to 103.
                Put<int32_t>(&r, 24 + 8 * k, q.bids[k]);
                Put<uint32_t>(&r, 28 + 8 * k, q.bidVolumes[k]);
                Put<int32_t>(&r, 64 + 8 * k, q.asks[k]);
                Put<uint32_t>(&r, 68 + 8 * k, q.askVolumes[k]);
            }
            Put<int32_t>(&r, 104, s.lot);
            break;
        case RecordLayout::kFutures: {
            // Offset 20 holds the open interest here, where the other two layouts have the amount
            // as a float.
            Put<int32_t>(&r, 20, q.openInterest);
            Put<int32_t>(&r, 24, q.prevClose);  // previous settlement
            // The day's average price (the current settlement).
            Put<int32_t>(&r, 28, q.last ? (q.open + q.high + q.low + q.last) / 4 : 0);
            Put<int32_t>(&r, 32, s.lot);
            // Price limits 5 % around the previous settlement, the lot size, yesterday's open
            // interest and the positions opened and closed by side, the amount in ten-thousands.
            Put<int32_t>(&r, 44, q.prevClose + q.prevClose / 20);
            // The division truncates: a previous settlement of 4010 gives a step of 200, so the
            // limits are 4210 and 3810.
            Put<int32_t>(&r, 48, q.prevClose - q.prevClose / 20);
            Put<int32_t>(&r, 52, s.lot);
            // This figure and the four after it are fixed fractions of the day's volume, so they
            // repeat for the same quote and move with the volume.
            Put<int32_t>(&r, 56, q.openInterest - static_cast<int32_t>(q.volume / 7));
            Put<uint32_t>(&r, 60, q.volume / 3);
            Put<uint32_t>(&r, 64, q.volume / 5);
            Put<uint32_t>(&r, 68, q.volume / 4);
            Put<uint32_t>(&r, 72, q.volume / 6);
            Put<int32_t>(&r, 80, static_cast<int32_t>(q.amount / 10000.0f));
            for (int k = 0; k < 5; ++k) {
                Put<int32_t>(&r, 84 + 8 * k, q.bids[k]);
                Put<uint32_t>(&r, 88 + 8 * k, q.bidVolumes[k]);
                Put<int32_t>(&r, 124 + 8 * k, q.asks[k]);
                Put<uint32_t>(&r, 128 + 8 * k, q.askVolumes[k]);
            }
            break;
        }
    }
    return r;
}

Bytes ExtraRecord(const SimQuote& q) {
    Bytes e(kExtSize, 0);
    // A negative minute index is sent as slot 0; the plain cast would turn -1 into 65535.
    Put<uint16_t>(&e, 0, static_cast<uint16_t>(std::max(0, q.minuteIndex)));
    Put<uint8_t>(&e, 2, static_cast<uint8_t>(q.second));
    Put<uint32_t>(&e, 4, q.currentVolume);
    Put<uint32_t>(&e, 8, q.outerVolume);
    Put<uint32_t>(&e, 12, q.innerVolume);
    // The volumes opened and closed today.
    Put<uint32_t>(&e, 16, q.volume / 2);
    // Takes the remainder rather than a second half, so that the two parts add up to the volume: 7
    // splits into 3 and 4.
    Put<uint32_t>(&e, 20, q.volume - q.volume / 2);
    return e;
}

// One item is the 8-byte code, the extra record and the real-time record, both taken from the same
// quote so that they agree. Its length varies with the instrument's layout, so items of different
// layouts in one answer have no common stride.
void ExchangeAnswers::AppendItem(Bytes* out, const SimInstrument& s, int second) const {
    const SimQuote q = model_.QuoteAt(s, second);
    uint8_t code[8];
    PutCode(code, s.market, s.code);
    out->insert(out->end(), code, code + 8);
    AppendBytes(out, ExtraRecord(q));
    AppendBytes(out, RealTimeRecord(s, q));
}

// The code after the head wins; the code inside the head at offset 8 is used when the first is
// absent or unknown. The fallback reads without a length check and relies on the one in AnswerOne.
const SimInstrument* ExchangeAnswers::SubjectOf(const uint8_t* request, size_t length) const {
    const SimInstrument* s = InstrumentAt(request, length, 20);
    return s ? s : model_.Find(request + 8);
}

// Null both when the code would run past the request and when the model doesn't know it, so
// callers treat the two cases alike.
const SimInstrument* ExchangeAnswers::InstrumentAt(const uint8_t* request, size_t length,
                                                   size_t offset) const {
    return offset + 8 <= length ? model_.Find(request + offset) : nullptr;
}

// A plain request gives at most one answer, a batch at most one for each request in it, in their
// order. Requests without an answer leave no gap or marker in the list.
std::vector<Bytes> ExchangeAnswers::Answer(const Bytes& request, int second,
                                           Subscription* subscription) const {
    std::vector<Bytes> out;
    const uint8_t* p = request.data();
    const size_t length = request.size();
    if (length < kHeadSize) return out;
    if (Get<uint16_t>(p, 0) != kTypeBatch) {
        AnswerOne(p, length, second, subscription, &out);
        return out;
    }
    const int count = Get<int16_t>(p, 16);
    // A batch holds a table of 2-byte lengths from offset 18, then the requests back to back. With
    // two requests the first starts at 22. A negative count is taken as an empty table.
    size_t at = 18 + 2 * static_cast<size_t>(std::max(0, count));
    // The whole table must be inside the request before any length is read from it. This also
    // makes length - at below start from a valid difference.
    if (at > length) return out;
    for (int i = 0; i < count; ++i) {
        const size_t n = Get<uint16_t>(p, 18 + 2 * static_cast<size_t>(i));
        // A request that is cut off ends the batch, as the place of the next one is no longer
        // known; answers already made are kept. Because at never passes length, the subtraction
        // can't wrap.
        if (n > length - at) break;
        // Calls AnswerOne and not Answer, so a batch inside a batch is not unpacked.
        AnswerOne(p + at, n, second, subscription, &out);
        at += n;
    }
    return out;
}

// Adds at most one answer to out. The length check before the switch applies to all types, and the
// builders rely on it for the head; those that read further fields check the length again
// themselves.
void ExchangeAnswers::AnswerOne(const uint8_t* p, size_t length, int second,
                                Subscription* subscription, std::vector<Bytes>* out) const {
    if (length < kHeadSize) return;
    const uint16_t type = Get<uint16_t>(p, 0);
    const int count = Get<int16_t>(p, 16);
    // The head and its codes (the broker request's seats: 4 bytes each) must be there.
    const size_t entry = type == kTypeBrokerQueues ? 4 : 8;
    // Three codes need 20 + 3 * 8 = 44 bytes. A negative count is not a number of codes, so room
    // for one entry is asked for instead.
    if (length < kHeadSize + entry * static_cast<size_t>(count < 0 ? 1 : count)) return;
    Bytes a;
    switch (type) {
        case kInitRequestType:
            a = InitAnswer(model_.markets());
            break;
        case kTypeQuotes:
            a = Quotes(p, length, second);
            break;
        case kTypeFieldTable:
            a = FieldTable(p, length, second);
            break;
        case kTypeSortedReport:
            a = SortedReport(p, length, second);
            break;
        case kTypeTrend:
        case kTypeTrendOther:
            a = Trend(p, length, second);
            break;
        case kTypeBuySell:
            a = BuySell(p, length, second);
            break;
        case kTypeTrendDay:
            a = TrendDay(p, length, second);
            break;
        case kTypeTickChart:
            a = TickChart(p, length, second);
            break;
        case kTypeTicks:
        case kTypeLastTicks:
        case kTypePastTicks:
            a = Ticks(p, length, second);
            break;
        case kTypeStockOrderBook:
        case kTypeFuturesOrderBook:
            a = OrderBook(p, length, second);
            break;
        case kTypeSideValues:
            a = SideValues(p, length, second);
            break;
        case kTypeLimitPrices:
            a = LimitPrices(p, length);
            break;
        case kTypeOpenInterest:
            a = OpenInterest(p, length, second);
            break;
        case kTypeFuturesAverages:
            a = FuturesAverages(p, length, second);
            break;
        case kTypeCommonPush:
            if (subscription) {
                // Each request replaces the earlier list, so a count of zero ends these pushes.
                // Without a subscription the request has no effect.
                subscription->instruments.clear();
                std::set<const SimInstrument*> seen;
                for (int i = 0; i < count; ++i) {
                    const SimInstrument* s = InstrumentAt(p, length, 20 + 8 * static_cast<size_t>(i));
                    // Unknown codes are left out and repeated ones kept once, at their first
                    // place. The list holds bare pointers, so the instruments must stay where they
                    // are as long as the subscription is used.
                    if (s && seen.insert(s).second) subscription->instruments.push_back(s);
                }
            }
            return;
        case kTypeAlarmPush:
            if (subscription) {
                // Works like the common push list but is kept apart from it, so changing one
                // leaves the other as it was.
                subscription->alarmInstruments.clear();
                std::set<const SimInstrument*> seen;
                for (int i = 0; i < count; ++i) {
                    const SimInstrument* s = InstrumentAt(p, length, 20 + 8 * static_cast<size_t>(i));
                    if (s && seen.insert(s).second) subscription->alarmInstruments.push_back(s);
                }
            }
            return;
        case kTypeBrokerQueues:
            a = BrokerQueues(p, length);
            break;
        case kTypeFeedback:
            return;
        case kTypeIndexPush:
            // Switches the index bar on for later pushes and also answers at once with the current
            // state. No request handled here switches it off again.
            if (subscription) subscription->indexBar = true;
            a = IndexPush(second);
            break;
        default:
            // The ranges are tried in this order: index trends, the bar upload, which gets no
            // answer, and then the whole 0x04xx family as history. Any other type falls through
            // with an empty answer.
            if (type >= kTypeIndexFirst && type <= kTypeIndexLast) {
                a = IndexTrend(p, length, second);
            } else if (type == kTypeBarUpload) {
                return;
            } else if ((type & 0xFF00) == 0x0400) {
                a = History(p, length, second);
            }
            break;
    }
    // Here an empty payload turns into silence: the client gets no frame rather than an empty one.
    if (!a.empty()) out->push_back(std::move(a));
}

Bytes ExchangeAnswers::Quotes(const uint8_t* p, size_t length, int second) const {
    const int count = Get<int16_t>(p, 16);
    if (count < 1) return {};
    Bytes a = Head(p);
    int16_t n = 0;
    for (int i = 0; i < count; ++i) {
        const SimInstrument* s = InstrumentAt(p, length, 20 + 8 * static_cast<size_t>(i));
        // Unknown codes are skipped, so the answer may hold fewer items than were asked for.
        if (!s) continue;
        AppendItem(&a, *s, second);
        ++n;
    }
    if (n == 0) return {};
    // The number of items is known only after the loop, so it replaces the zero that Head left
    // there.
    Put<int16_t>(&a, 16, n);
    return a;
}

// A table with the columns the client picked: each row is the 8-byte code, then 4 bytes for each
// bit set in the two masks, lowest bit first. Masks 0x9 and 0x1 give open, last and the minute
// slot, so a row has 20 bytes.
Bytes ExchangeAnswers::FieldTable(const uint8_t* p, size_t length, int second) const {
    if (length < 32) return {};
    const uint32_t mask1 = Get<uint32_t>(p, 20);
    const uint32_t mask2 = Get<uint32_t>(p, 24);
    const uint16_t selector = Get<uint16_t>(p, 28);
    std::vector<const SimInstrument*> chosen;
    // Selector 0x0800 means that the request carries its own list of codes; any other value is
    // left to the model to resolve.
    if (selector == 0x0800) {
        const int codes = Get<uint16_t>(p, 30);
        for (int i = 0; i < codes; ++i) {
            if (const SimInstrument* s = InstrumentAt(p, length, 32 + 8 * static_cast<size_t>(i)))
                chosen.push_back(s);
        }
    } else {
        chosen = model_.Select(selector);
    }
    if (chosen.empty()) return {};
    Bytes a = Head(p);
    Put<uint32_t>(&a, 16, mask1);
    Put<uint32_t>(&a, 20, mask2);
    // Holds the place of the table's length, filled in at the end. Writing it now also extends the
    // head to 28 bytes, where the rows must start.
    Put<uint32_t>(&a, 24, 0);
    for (const SimInstrument* s : chosen) {
        const SimQuote q = model_.QuoteAt(*s, second);
        uint8_t code[8];
        PutCode(code, s->market, s->code);
        a.insert(a.end(), code, code + 8);
        int32_t r[28];
        StockFields(q, *s, r);
        for (int b = 0; b < 28; ++b) {
            if (!(mask1 & (1u << b))) continue;
            // Three of the five levels on each side are carried (bits 6 to 11 and 16 to 21). A
            // column that isn't carried is still sent as zero, because leaving it out would shift
            // the columns after it.
            const bool carried = b <= 11 || (b >= 16 && b <= 21) || b == 26;
            Append<int32_t>(&a, carried ? r[b] : 0);
        }
        const Bytes ext = ExtraRecord(q);
        // The six bits stand for the six 4-byte fields of the extra record.
        for (int b = 0; b < 6; ++b) {
            if (!(mask2 & (1u << b))) continue;
            int32_t v = Get<int32_t>(ext.data(), 4 * static_cast<size_t>(b));
            // The first field packs the minute slot and, in its third byte, the second. Only the
            // slot belongs in this column: slot 5 at second 30 reads as 0x001E0005 and is sent as
            // 5.
            if (b == 0) v &= 0xFFFF;
            Append<int32_t>(&a, v);
        }
    }
    // The length counts the rows alone, without the 28 bytes before them.
    Put<uint32_t>(&a, 24, static_cast<uint32_t>(a.size() - 28));
    return a;
}

// One page of a list sorted by a report column. The whole selection is quoted and sorted for each
// request, so pages fetched at different seconds may overlap or miss an instrument when the order
// has changed.
Bytes ExchangeAnswers::SortedReport(const uint8_t* p, size_t length, int second) const {
    if (length < 36) return {};
    const uint16_t selector = Get<uint16_t>(p, 20);
    const int start = Get<int16_t>(p, 22);
    const int count = Get<int16_t>(p, 24);
    const bool descending = p[26] != 0;
    const int column = Get<uint16_t>(p, 28);
    // An unknown column gives no answer at all rather than an unsorted list.
    if (start < 0 || count < 1 || !IsKnownColumn(column)) return {};
    std::vector<const SimInstrument*> chosen;
    if (selector == 0x0800) {
        const int codes = Get<uint16_t>(p, 32);
        for (int i = 0; i < codes; ++i) {
            if (const SimInstrument* s = InstrumentAt(p, length, 36 + 8 * static_cast<size_t>(i)))
                chosen.push_back(s);
        }
    } else {
        chosen = model_.Select(selector);
    }
    if (chosen.empty()) return {};
    struct Entry {
        const SimInstrument* s;
        bool has;
        double key;
    };
    std::vector<Entry> entries;
    for (const SimInstrument* s : chosen) {
        Entry e{s, false, 0};
        e.has = SortKey(column, model_.QuoteAt(*s, second), &e.key);
        entries.push_back(e);
    }
    // Instruments without a value come last either way; equal keys keep the list order.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
        if (x.has != y.has) return x.has;
        // The comparison must be strict: with >= two equal keys would each come before the other,
        // which std::stable_sort does not allow.
        return descending ? x.key > y.key : x.key < y.key;
    });
    // The last page may be short: start 20 and count 10 on 25 instruments give five items. A start
    // at or past the end gives no answer.
    const int end = std::min<int>(start + count, static_cast<int>(entries.size()));
    if (end - start <= 0) return {};
    Bytes a = Head(p);
    // The head names the first instrument of the selection as it was before sorting, not the top
    // of the page.
    uint8_t first[8];
    PutCode(first, chosen.front()->market, chosen.front()->code);
    std::memcpy(a.data() + 8, first, 8);
    Put<int16_t>(&a, 16, static_cast<int16_t>(end - start));
    // The size of the whole list, counting instruments without a value, next to the size of this
    // page at 16.
    Put<uint16_t>(&a, 18, static_cast<uint16_t>(entries.size()));
    for (int i = start; i < end; ++i) AppendItem(&a, *entries[static_cast<size_t>(i)].s, second);
    return a;
}

Bytes ExchangeAnswers::Trend(const uint8_t* p, size_t length, int second) const {
    const SimInstrument* s = SubjectOf(p, length);
    if (!s) return {};
    const std::vector<SimMinute> trend = model_.TrendAt(*s, second);
    const SimQuote q = model_.QuoteAt(*s, second);
    Bytes a = Head(p);
    Put<int16_t>(&a, 16, static_cast<int16_t>(trend.size()));
    // The fixed part has room for the largest record: 20 + 24 + 164 = 208. Smaller layouts leave
    // zeros behind them, so the minutes start at 208 for any instrument.
    a.resize(208, 0);
    const Bytes ext = ExtraRecord(q);
    const Bytes record = RealTimeRecord(*s, q);
    std::copy(ext.begin(), ext.end(), a.begin() + 20);
    std::copy(record.begin(), record.end(), a.begin() + 44);
    for (const SimMinute& e : trend) {
        Append<int32_t>(&a, e.price);
        Append<uint32_t>(&a, e.cumulative);
    }
    return a;
}

Bytes ExchangeAnswers::BuySell(const uint8_t* p, size_t length, int second) const {
    const SimInstrument* s = SubjectOf(p, length);
    if (!s) return {};
    const std::vector<SimMinute> trend = model_.TrendAt(*s, second);
    // There is no quote block here: the minute pairs follow the head directly, and their number at
    // 16 matches that of Trend for the same second.
    Bytes a = Head(p);
    Put<int16_t>(&a, 16, static_cast<int16_t>(trend.size()));
    for (const SimMinute& e : trend) {
        Append<uint32_t>(&a, e.buyVolume);
        Append<uint32_t>(&a, e.sellVolume);
    }
    return a;
}

Bytes ExchangeAnswers::OpenInterest(const uint8_t* p, size_t length, int second) const {
    const SimInstrument* s = SubjectOf(p, length);
    if (!s) return {};
    const std::vector<SimMinute> trend = model_.TrendAt(*s, second);
    Bytes a = Head(p);
    Put<int16_t>(&a, 16, static_cast<int16_t>(trend.size()));
    // One value for each minute, in the order of the trend, so the client can match them by
    // position.
    for (const SimMinute& e : trend) Append<int32_t>(&a, e.openInterest);
    return a;
}

// Averages and extremes over the days before today, next to the previous close at 28. SideValues
// offers similar figures but counts the newest bar as well.
Bytes ExchangeAnswers::FuturesAverages(const uint8_t* p, size_t length, int second) const {
    const SimInstrument* s = SubjectOf(p, length);
    if (!s) return {};
    const std::vector<SimBar> bars = model_.Bars(*s, 0x0010, second);
    Bytes a = Head(p);
    a.resize(80, 0);
    Put<int32_t>(&a, 28, model_.QuoteAt(*s, second).prevClose);
    // The days before today, newest first.
    auto average = [&](size_t days) {
        // The last bar is today's and is passed over: with four bars and two days the loop takes
        // bars[2] and bars[1]. If there are fewer days, the mean is over those found; with none it
        // is 0. The sum has 64 bits because many closes together may exceed 32.
        int64_t sum = 0;
        size_t n = 0;
        for (size_t i = bars.size() >= 2 ? bars.size() - 1 : 0; i > 0 && n < days; --i, ++n)
            sum += bars[i - 1].close;
        return n ? static_cast<int32_t>(sum / static_cast<int64_t>(n)) : 0;
    };
    auto range = [&](size_t days, bool high) {
        int32_t v = 0;
        size_t n = 0;
        for (size_t i = bars.size() >= 2 ? bars.size() - 1 : 0; i > 0 && n < days; --i, ++n) {
            const SimBar& b = bars[i - 1];
            // The first bar sets the starting value. Starting from 0 would make every low come out
            // as 0.
            v = n == 0 ? (high ? b.high : b.low) : high ? std::max(v, b.high) : std::min(v, b.low);
        }
        return v;
    };
    Put<int32_t>(&a, 52, average(10));
    Put<int32_t>(&a, 56, average(20));
    Put<int32_t>(&a, 60, average(50));
    Put<int32_t>(&a, 64, range(22, true));
    Put<int32_t>(&a, 68, range(22, false));
    Put<int32_t>(&a, 72, range(250, true));
    Put<int32_t>(&a, 76, range(250, false));
    return a;
}

Bytes ExchangeAnswers::TrendDay(const uint8_t* p, size_t length, int second) const {
    const SimInstrument* s = SubjectOf(p, length);
    if (!s || length < 32) return {};
    int32_t date = Get<int32_t>(p, 28);
    // Date 0 asks for the current day.
    if (date == 0) date = model_.options().date;
    const bool today = date == model_.options().date;
    // Today's minutes stop at the current second, a past day is given whole.
    const std::vector<SimMinute> day = today ? model_.TrendAt(*s, second) : model_.Day(*s, date);
    if (day.empty()) return {};
    SimQuote q;
    if (today) {
        q = model_.QuoteAt(*s, second);
    } else {
        // A past day's quote is put together from its minutes. The range starts at the open, so
        // the opening price counts even if no minute reaches it. Fields not set here, such as the
        // order book, keep their defaults.
        q.open = model_.DayOpen(*s, date);
        q.high = q.low = q.open;
        for (const SimMinute& e : day) {
            q.high = std::max(q.high, e.high);
            q.low = std::min(q.low, e.low);
        }
        q.last = day.back().price;
        q.volume = day.back().cumulative;
        q.amount = day.back().amount;
        q.prevClose = model_.PreviousClose(*s, date);
        q.openInterest = day.back().openInterest;
    }
    Bytes a = Head(p);
    Put<int32_t>(&a, 16, date);
    Put<int32_t>(&a, 20, model_.PreviousClose(*s, date));
    const Bytes record = RealTimeRecord(*s, q);
    // The record at 24 takes at most 164 bytes and so ends at 188, where the minute count goes.
    // The minutes start at 192.
    a.resize(192, 0);
    std::copy(record.begin(), record.end(), a.begin() + 24);
    Put<int16_t>(&a, 188, static_cast<int16_t>(day.size()));
    for (const SimMinute& e : day) {
        Append<int32_t>(&a, e.price);
        Append<uint32_t>(&a, e.cumulative);
        // These three zero fields keep each minute at 20 bytes.
        Append<float>(&a, 0.0f);
        Append<int32_t>(&a, 0);
        Append<int32_t>(&a, 0);
    }
    return a;
}

// Much like Trend, but everything sits 4 bytes earlier: the extra record is at 16, the real-time
// record at 40 to 203 and the tick count at 204. The ticks start at 208.
Bytes ExchangeAnswers::TickChart(const uint8_t* p, size_t length, int second) const {
    const SimInstrument* s = SubjectOf(p, length);
    if (!s) return {};
    const std::vector<SimTick> ticks = model_.TicksOf(*s, model_.options().date, second);
    const SimQuote q = model_.QuoteAt(*s, second);
    Bytes a = Head(p);
    a.resize(208, 0);
    const Bytes ext = ExtraRecord(q);
    const Bytes record = RealTimeRecord(*s, q);
    std::copy(ext.begin(), ext.end(), a.begin() + 16);
    std::copy(record.begin(), record.end(), a.begin() + 40);
    Put<uint32_t>(&a, 204, static_cast<uint32_t>(ticks.size()));
    for (const SimTick& t : ticks) AppendTick(&a, t);
    return a;
}

// Serves three requests with one answer format. They differ in which ticks are chosen and in what
// happens when there are none.
Bytes ExchangeAnswers::Ticks(const uint8_t* p, size_t length, int second) const {
    const SimInstrument* s = SubjectOf(p, length);
    if (!s) return {};
    const uint16_t type = Get<uint16_t>(p, 0);
    int32_t date = model_.options().date;
    // Only the past-ticks request names a day, at offset 32; a missing or zero date means today.
    if (type == kTypePastTicks && length >= 36 && Get<int32_t>(p, 32) != 0) date = Get<int32_t>(p, 32);
    std::vector<SimTick> ticks = model_.TicksOf(*s, date, second);
    if (type == kTypeLastTicks) {
        const int want = length >= 30 ? Get<int16_t>(p, 28) : 0;
        // At most 18 ticks, the newest ones: asking for 30 of 100 gives the last 18. A count of
        // zero or less, or a request too short to hold one, gives no answer.
        const size_t n = std::min<size_t>({static_cast<size_t>(std::max(0, want)), 18, ticks.size()});
        if (n < 1) return {};
        ticks.erase(ticks.begin(), ticks.end() - static_cast<ptrdiff_t>(n));
    } else if (type == kTypePastTicks && length >= 32) {
        // Counted from the newest tick: `count` ticks ending `start` ticks before it.
        const int start = Get<int16_t>(p, 28);
        const int count = Get<int16_t>(p, 30);
        if (start >= 0) {
            // With 100 ticks, start 10 and count 20 this takes ticks 70 to 89. Both subtractions
            // are limited to what is there, as unsigned values would otherwise wrap round.
            const size_t end = ticks.size() - std::min(ticks.size(), static_cast<size_t>(start));
            const size_t from = end - std::min(end, static_cast<size_t>(std::max(0, count)));
            ticks = std::vector<SimTick>(ticks.begin() + static_cast<ptrdiff_t>(from),
                                         ticks.begin() + static_cast<ptrdiff_t>(end));
        }
    }
    // The plain tick request is answered even with no ticks, with a count of 0; the other two stay
    // unanswered.
    if (ticks.empty() && type != kTypeTicks) return {};
    Bytes a = Head(p);
    Put<uint32_t>(&a, 16, static_cast<uint32_t>(ticks.size()));
    for (const SimTick& t : ticks) AppendTick(&a, t);
    return a;
}

// The newest deals of today, each with the order book of its moment. A stock entry takes 96 bytes
// and a futures entry 58, written without padding between the fields.
Bytes ExchangeAnswers::OrderBook(const uint8_t* p, size_t length, int second) const {
    const SimInstrument* s = SubjectOf(p, length);
    if (!s) return {};
    const bool futures = Get<uint16_t>(p, 0) == kTypeFuturesOrderBook;
    // Between 1 and 50 entries as requested, or 18 when the request is too short to say.
    const int wanted = length >= 32 ? std::clamp<int>(Get<int16_t>(p, 30), 1, 50) : 18;
    std::vector<SimTick> ticks = model_.TicksOf(*s, model_.options().date, second);
    if (ticks.size() > static_cast<size_t>(wanted))
        ticks.erase(ticks.begin(), ticks.end() - wanted);
    Bytes a = Head(p);
    Put<int32_t>(&a, 20, model_.options().date);
    Put<int32_t>(&a, 24, static_cast<int32_t>(ticks.size()));
    for (const SimTick& t : ticks) {
        // Quotes the instrument at the time of the tick and not at the current second, so that
        // each entry shows its own book. A slot that maps to minute 570, at second 12, is quoted
        // at 570 * 60 + 12 = 34212.
        const SimQuote q = model_.QuoteAt(*s, model_.MinuteOfSlot(*s, t.minute) * 60 + t.second);
        if (futures) {
            Append<int16_t>(&a, t.minute);
            Append<uint32_t>(&a, t.cumulative);
            Append<int32_t>(&a, t.price);
            // Sent as zero so that the fields after it keep their places, like the four at the end
            // of the entry.
            Append<int64_t>(&a, 0);
            Append<int32_t>(&a, q.openInterest);
            Append<int32_t>(&a, q.bids[0]);
            Append<int32_t>(&a, static_cast<int32_t>(q.bidVolumes[0]));
            Append<int32_t>(&a, q.asks[0]);
            Append<int32_t>(&a, static_cast<int32_t>(q.askVolumes[0]));
            Append<int32_t>(&a, q.openInterest);  // the reference: the book's own
            for (int k = 0; k < 4; ++k) Append<int32_t>(&a, 0);
        } else {
            Append<int16_t>(&a, t.minute);
            // The lot has only 16 bits in this layout.
            Append<uint16_t>(&a, static_cast<uint16_t>(s->lot));
            Append<uint32_t>(&a, t.cumulative);
            Append<int32_t>(&a, t.price);
            Append<int32_t>(&a, q.prevClose);
            for (int k = 0; k < 5; ++k) {
                Append<int32_t>(&a, q.bids[k]);
                Append<int32_t>(&a, static_cast<int32_t>(q.bidVolumes[k]));
            }
            for (int k = 0; k < 5; ++k) {
                Append<int32_t>(&a, q.asks[k]);
                Append<int32_t>(&a, static_cast<int32_t>(q.askVolumes[k]));
            }
        }
    }
    return a;
}

Bytes ExchangeAnswers::SideValues(const uint8_t* p, size_t length, int second) const {
    const SimInstrument* s = SubjectOf(p, length);
    if (!s) return {};
    const SimQuote q = model_.QuoteAt(*s, second);
    const std::vector<SimBar> bars = model_.Bars(*s, 0x0010, second);
    // The mean of the newest n closes, today's bar included, or of as many as there are. Adding
    // 0.5 rounds to the nearest: closes 10 and 11 give 11, where FuturesAverages would cut to 10.
    auto mean = [&](size_t n) {
        const size_t k = std::min(n, bars.size());
        double sum = 0;
        for (size_t i = bars.size() - k; i < bars.size(); ++i) sum += bars[i].close;
        return k ? static_cast<int32_t>(sum / static_cast<double>(k) + 0.5) : 0;
    };
    auto extreme = [&](size_t n, bool high) {
        const size_t k = std::min(n, bars.size());
        int32_t v = 0;
        for (size_t i = bars.size() - k; i < bars.size(); ++i) {
            const int32_t x = high ? bars[i].high : bars[i].low;
            // Here 0 stands for no value yet, so prices that aren't positive are passed over; they
            // would otherwise become the low.
            if (x > 0 && (v == 0 || (high ? x > v : x < v))) v = x;
        }
        return v;
    };
    Bytes a = Head(p);
    a.resize(68, 0);
    Put<uint32_t>(&a, 20, q.volume);
    Put<float>(&a, 24, q.amount);
    Put<int32_t>(&a, 28, q.last);
    // The number of deals so far today.
    Put<int32_t>(&a, 32, static_cast<int32_t>(model_.TicksOf(*s, model_.options().date, second).size()));
    Put<int32_t>(&a, 36, mean(10));
    Put<int32_t>(&a, 40, mean(20));
    Put<int32_t>(&a, 44, mean(50));
    Put<int32_t>(&a, 48, extreme(22, true));
    Put<int32_t>(&a, 52, extreme(22, false));
    Put<int32_t>(&a, 56, extreme(250, true));
    Put<int32_t>(&a, 60, extreme(250, false));
    return a;
}

Bytes ExchangeAnswers::LimitPrices(const uint8_t* p, size_t length) const {
    const SimInstrument* s = SubjectOf(p, length);
    if (!s) return {};
    // The limits depend on the previous close alone, so they stay the same all day and no second
    // is needed.
    const int32_t close = model_.PreviousClose(*s, model_.options().date);
    Bytes a = Head(p);
    uint8_t code[8];
    PutCode(code, s->market, s->code);
    a.insert(a.end(), code, code + 8);
    // Sent as floats, unlike most prices here, and not rounded to a price step: a close of 10000
    // gives about 11000 and 9000.
    Append<float>(&a, static_cast<float>(close) * 1.1f);
    Append<float>(&a, static_cast<float>(close) * 0.9f);
    return a;
}

Bytes ExchangeAnswers::IndexTrend(const uint8_t* p, size_t length, int second) const {
    const SimInstrument* s = SubjectOf(p, length);
    // The layout test also protects the copy below: the 80 bytes of an index record fit exactly
    // between 16 and the count at 96, a stock record would run past the buffer.
    if (!s || s->layout != RecordLayout::kIndex) return {};
    const uint16_t type = Get<uint16_t>(p, 0);
    const std::vector<SimMinute> trend = model_.TrendAt(*s, second);
    const SimQuote q = model_.QuoteAt(*s, second);
    Bytes a = Head(p);
    a.resize(100, 0);
    const Bytes record = RealTimeRecord(*s, q);
    std::copy(record.begin(), record.end(), a.begin() + 16);
    Put<uint32_t>(&a, 96, static_cast<uint32_t>(trend.size()));
    for (size_t j = 0; j < trend.size(); ++j) {
        const SimMinute& e = trend[j];
        Append<int32_t>(&a, e.price);
        Append<uint32_t>(&a, e.cumulative);
        // The rise and fall counts aren't part of a trend minute, so they are taken from a quote
        // at the last second of that minute. The position in the trend serves as the slot number.
        const SimQuote at = model_.QuoteAt(*s, model_.MinuteOfSlot(*s, static_cast<int>(j)) * 60 + 59);
        // The request type decides the size of each minute: 8 bytes for 0x0703, 12 for 0x0704 and
        // 16 for the others.
        switch (type) {
            case 0x0703:
                break;
            case 0x0704:
                Append<int32_t>(&a, at.rising - at.falling);
                break;
            case 0x0706:
                Append<uint32_t>(&a, e.buyVolume);
                Append<uint32_t>(&a, e.sellVolume);
                break;
            default:  // 0x0702, 0x0705
                Append<int16_t>(&a, at.rising);
                Append<int16_t>(&a, at.falling);
                Append<int16_t>(&a, at.listed);
                Append<int16_t>(&a, 0);
                break;
        }
    }
    return a;
}

Bytes ExchangeAnswers::History(const uint8_t* p, size_t length, int second) const {
    if (length < 40) return {};
    // Base bars whatever the multiplier: the login answer does not offer period bars, so the
    // client joins them itself (and asks for count x multiplier base bars).
    const size_t skip = Get<uint16_t>(p, 22);
    // The number of bars wanted, after the newest ones given by the skip at 22 have been left out.
    const size_t count = Get<uint16_t>(p, 28);
    const uint16_t kind = Get<uint16_t>(p, 30);
    const SimInstrument* s = InstrumentAt(p, length, 32);
    if (!s) s = model_.Find(p + 8);  // the code of the head
    if (!s || count == 0) return {};
    std::vector<SimBar> bars = model_.Bars(*s, kind, second);
    if (skip >= bars.size()) return {};
    // The bars end with the newest, so the skipped ones are cut from the end first and then the
    // surplus from the front. Of 300 bars, skip 100 and count 50 leave bars 150 to 199. The other
    // order would lose bars from the page itself.
    bars.resize(bars.size() - skip);
    if (bars.size() > count) bars.erase(bars.begin(), bars.end() - static_cast<ptrdiff_t>(count));
    Bytes a = Head(p);
    // Any 0x04xx request may end up here, but the answer carries this one type.
    Put<uint16_t>(&a, 0, kTypeHistory);
    Put<uint32_t>(&a, 16, static_cast<uint32_t>(bars.size()));
    for (const SimBar& b : bars) {
        Append<uint32_t>(&a, b.date);
        Append<int32_t>(&a, b.open);
        Append<int32_t>(&a, b.high);
        Append<int32_t>(&a, b.low);
        Append<int32_t>(&a, b.close);
        Append<int32_t>(&a, b.amount);
        Append<uint32_t>(&a, b.volume);
        // Fills each bar up to 32 bytes.
        Append<int32_t>(&a, 0);
    }
    return a;
}

// Has no request to copy a head from, so that part is zero apart from the type and count.
// AnswerOne sends the result as an answer, Pushes as a push.
Bytes ExchangeAnswers::IndexPush(int second) const {
    Bytes a(84, 0);
    Put<uint16_t>(&a, 0, kTypeIndexPush);
    // The count is always 2, matching the fixed size of 20 + 2 * 32 bytes; if the model has fewer
    // indices, the unused entry stays zero.
    Put<int16_t>(&a, 16, 2);
    size_t at = 20;
    for (const SimInstrument& s : model_.instruments()) {
        // Takes the first two indices in the model's order: the offset goes from 20 to 52 and then
        // 84, the end of the buffer, after which the rest are passed over. This keeps the copy of
        // the code inside the buffer.
        if (s.layout != RecordLayout::kIndex || at >= a.size()) continue;
        const SimQuote q = model_.QuoteAt(s, second);
        uint8_t code[8];
        PutCode(code, s.market, s.code);
        std::memcpy(a.data() + at, code, 8);
        Put<int32_t>(&a, at + 8, q.last);
        Put<uint32_t>(&a, at + 12, q.volume);
        Put<float>(&a, at + 16, q.amount / 100.0f);
        Put<int16_t>(&a, at + 20, q.rising);
        Put<int16_t>(&a, at + 22, q.falling);
        at += 32;
    }
    return a;
}

// Makes up a queue for each seat from the seat's bytes alone, so the same seat gets the same queue
// at any time of day.
Bytes ExchangeAnswers::BrokerQueues(const uint8_t* p, size_t length) const {
    const int count = Get<int16_t>(p, 16);
    if (count < 1 || length < kHeadSize + 4 * static_cast<size_t>(count)) return {};
    const std::vector<SimInstrument>& all = model_.instruments();
    Bytes a = Head(p);
    Put<int16_t>(&a, 16, static_cast<int16_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint8_t* seat = p + kHeadSize + 4 * static_cast<size_t>(i);
        a.insert(a.end(), seat, seat + 4);
        uint32_t number = 0;
        // The seat bytes are mixed into one number; overflow just wraps, as it is unsigned. Bytes
        // 0, 0, 0, 5 give 5.
        for (int k = 0; k < 4; ++k) number = number * 31 + seat[k];
        // One to three items: number 5 gives 1 + 5 % 3 = 3. With no instruments there are none,
        // which also keeps the modulo by all.size() below from dividing by zero.
        const int32_t items = all.empty() ? 0 : static_cast<int32_t>(1 + number % 3);
        Append<int32_t>(&a, items);
        for (int32_t k = 0; k < items; ++k) {
            // Steps of 7 spread the items over the list: number 5 takes positions 5, 12 and 19,
            // wrapped to the list's length. A short list may repeat an instrument.
            const SimInstrument& s = all[(number + static_cast<uint32_t>(k) * 7) % all.size()];
            uint8_t code[8];
            PutCode(code, s.market, s.code);
            a.insert(a.end(), code, code + 8);
            Append<uint8_t>(&a, static_cast<uint8_t>((number + static_cast<uint32_t>(k)) % 2));
            // This value runs from 1 to 5 and the next from 1 to 9; for number 5 the first item
            // gets 1 and 2.
            Append<int8_t>(&a, static_cast<int8_t>(1 + (number + static_cast<uint32_t>(k)) % 5));
            Append<int8_t>(&a, static_cast<int8_t>(1 + (number / 5 + static_cast<uint32_t>(k)) % 9));
            Append<uint8_t>(&a, 0);
        }
    }
    return a;
}

// Builds what one push round sends, in a fixed order: index bar, alarm items, common items, newest
// ticks. Nothing records what went out before, so a round without new deals repeats the last
// ticks.
std::vector<Bytes> ExchangeAnswers::Pushes(const Subscription& subscription, int second) const {
    std::vector<Bytes> out;
    if (subscription.indexBar) out.push_back(IndexPush(second));
    if (!subscription.alarmInstruments.empty()) {
        Bytes alarm(kHeadSize, 0);
        Put<uint16_t>(&alarm, 0, kTypeAlarmPush);
        // Each subscribed instrument gives exactly one item, so the count can be written before
        // the loop.
        Put<int16_t>(&alarm, 16, static_cast<int16_t>(subscription.alarmInstruments.size()));
        for (const SimInstrument* s : subscription.alarmInstruments) AppendItem(&alarm, *s, second);
        out.push_back(std::move(alarm));
    }
    if (subscription.instruments.empty()) return out;
    Bytes common(kHeadSize, 0);
    Put<uint16_t>(&common, 0, kTypeCommonPush);
    Put<int16_t>(&common, 16, static_cast<int16_t>(subscription.instruments.size()));
    Bytes ticks(kHeadSize, 0);
    Put<uint16_t>(&ticks, 0, kTypeTickPush);
    int16_t tickCount = 0;
    for (const SimInstrument* s : subscription.instruments) {
        AppendItem(&common, *s, second);
        const std::vector<SimTick> all = model_.TicksOf(*s, model_.options().date, second);
        // An instrument without a deal today is still in the common push but not in the tick push,
        // so the ticks need a count of their own.
        if (all.empty()) continue;
        uint8_t code[8];
        PutCode(code, s->market, s->code);
        ticks.insert(ticks.end(), code, code + 8);
        // The number of ticks that follow for this code: just the newest one.
        Append<uint32_t>(&ticks, 1);
        AppendTick(&ticks, all.back());
        ++tickCount;
    }
    out.push_back(std::move(common));
    // With no deals at all the tick message is left out instead of being sent empty.
    if (tickCount > 0) {
        Put<int16_t>(&ticks, 16, tickCount);
        out.push_back(std::move(ticks));
    }
    return out;
}

}  // namespace quote_server
