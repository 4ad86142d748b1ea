/*
 * Computes the figures of the range statistics, free of any window: ComputeBarStatistics works on
 * K-line bars and ComputeTickStatistics on single trades, and both return texts ready for display.
 * Trades arrive as a binary answer that ReadTickAnswer decodes, after a request packed by
 * BuildTickRequest with the same key. The position of a text in the result is its meaning, so the
 * order must match the labels that the dialog puts beside it. LayoutPie turns the percentage
 * shares of the trades into slice end points and label positions, and leaves the drawing to the
 * caller.
 */
#include "dialogs/interval_statistics.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/text.h"
#include "common/finance_data.h"

namespace {

constexpr uint16_t kTickType = 0x0601;
constexpr size_t kHeadSize = 20;
constexpr size_t kTickSize = 24;
constexpr size_t kTickRequestSize = 36;
constexpr int kLunchStart = 690;  // 11:30; the break lasts until 13:00
// Pi is taken as 22/7, so 50 percent comes to 3.142857, a hair over half a turn.
constexpr double kPieTurn = 3.142857142857143 * 2 / 100;  // per percent

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Packet fields are little-endian and put together byte by byte, so neither alignment nor the byte
// order of the host matters. The casts keep the shift by 24 out of the sign bit.
int32_t Get32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Two decimals give "%.2f". The clamp to 0..9 keeps the precision to one digit and never negative.
std::string PriceFormat(int decimals) { return base::Format("%%.%df", std::max(0, std::min(decimals, 9))); }

std::string Price(const std::string& format, double value) { return base::FormatDynamic(format.c_str(), value); }

// P followed by "(%.2f%%)": an amount in currency units and its percentage of a base.
std::string ChangeText(const std::string& format, int32_t d, int unit, int32_t base) {
    // Both figures are raw integer prices, so the unit cancels out here: a change of 50 on a base
    // of 1000 with unit 100 reads "0.50(5.00%)" at two decimals. A zero base gives 0 percent
    // instead of a division by zero.
    const double percent = base == 0 ? 0 : double(d) * 100 / double(base);
    return Price(format, double(d) / unit) + base::Format("(%.2f%%)", percent);
}

// A 32-bit sum that falls back to thousands rather than wrap.
struct ThousandSum {
    // Once thousands is set it stays set, and sum then counts thousands; readers must check the
    // flag before using sum. Adding 500000000 to 2000000000 would pass the 32-bit limit, so sum
    // becomes 2000000 + 500000 = 2500000 thousands. From then on each value loses its part below
    // 1000, and the total is clamped at the limits.
    int32_t sum = 0;
    bool thousands = false;
    void Add(int64_t value) {
        if (!thousands) {
            const int64_t next = int64_t(sum) + value;
            if (next <= std::numeric_limits<int32_t>::max() && next >= std::numeric_limits<int32_t>::min()) {
                sum = int32_t(next);
                return;
            }
            sum /= 1000;
            thousands = true;
        }
        sum = int32_t(std::clamp<int64_t>(int64_t(sum) + value / 1000, std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max()));
    }
};

// The leading blank lets the time be appended straight to a date.
std::string HhMm(int hhmm) { return base::Format(" %02d:%02d", hhmm / 100, hhmm % 100); }

}  // namespace

// v counts units of k, so the thresholds are divided by k to compare like with like. A volume of
// 12345 with k = 1 becomes "1.23万", and so does a volume of 12 with k = 1000 become "1.20万".
QuantityText FormatQuantity(int32_t v, int32_t k, QuantityKind kind) {
    if (k < 1) k = 1;
    double r = double(v);
    const char* format = "%.f";
    double scale = 1;
    if (kind == QuantityKind::kAmount) {
        // Amounts come in thousands, so each threshold sits three powers of ten below the unit it
        // prints: 250000 is divided by 100000 and reads "2.50亿".
        if (r >= 100000000 / k) {
            r /= 100000000 / k;
            format = "%.2f千亿";
            scale = 1e11;
        } else if (r >= 100000 / k) {
            r /= 100000 / k;
            format = "%.2f亿";
            scale = 1e8;
        } else {
            if (k > 1) r *= k;
            if (r >= 10) {
                r /= 10;
                format = "%.2f万";
                scale = 10000;
            } else {
                r *= 1000;
                format = "%.2f";
            }
        }
    } else if (r >= 100000000 / k) {
        r /= 100000000 / k;
        format = "%.2f亿";
        scale = 1e8;
    } else if (r >= 10000 / k) {
        r /= 10000 / k;
        format = "%.2f万";
        scale = 10000;
    } else if (k >= 2) {
        r *= k;
        if (r >= 10000) {
            r /= 10000;
            format = "%.2f万";
            scale = 10000;
        }
    }
    QuantityText out;
    out.text = base::FormatDynamic(format, r);
    // Takes the number back from its two-decimal form, so that sums built on value agree with the
    // texts on screen: 12345 is shown as 1.23万 and gives 12300, not 12345.
    out.value = std::floor((r + 0.005) * 100 + 1e-15) * scale / 100;
    return out;
}

BarStatistics ComputeBarStatistics(const StockDay* b, int n, int32_t startDate, int32_t endDate,
                                   const StatisticsInstrument& in) {
    BarStatistics out;
    if (!b || n < 1) return out;
    const int unit = std::max(1, in.priceUnit);
    const int lot = in.lotSize < 1 ? 100 : in.lotSize;
    const std::string p = PriceFormat(in.decimals);
    uint32_t start = uint32_t(startDate), end = uint32_t(endDate);
    if (startDate < 1) {
        start = b[0].date;
        end = b[n - 1].date;
    }
    // Bars must be in ascending date order: this scan takes the first one at or after start, and
    // the scan from the back takes the last one at or before end. A start later than every bar
    // falls back to the first bar.
    int f = 0;
    while (f < n && b[f].date < start) ++f;
    if (f == n) f = 0;
    const int32_t open = b[f].open;
    int e = n;
    int32_t close = 0;
    for (int i = n - 1; i >= 0; --i)
        if (b[i].date <= end) {
            close = b[i].close;
            e = i + 1;
            break;
        }
    out.first = f;
    out.endExclusive = e;
    out.count = std::max(0, e - f);
    out.countText = base::Format("%d个", out.count);
    // Starts above any expected price so that the first bar replaces it.
    int32_t high = 0, low = 999999999;
    ThousandSum volume, amount;
    for (int i = f; i < e; ++i) {
        high = std::max(high, b[i].high);
        low = std::min(low, b[i].low);
        volume.Add(int64_t(b[i].volume));
        amount.Add(int64_t(b[i].amount));
    }
    // A range without a bar shows no extremes.
    if (out.count == 0) high = low = 0;
    out.texts[0] = Price(p, double(open) / unit);
    out.texts[1] = Price(p, double(high) / unit);
    out.texts[2] = Price(p, double(low) / unit);
    out.texts[3] = Price(p, double(close) / unit);
    out.texts[4] = FormatQuantity(volume.sum, volume.thousands ? 1000 : 1, QuantityKind::kVolume).text;
    out.texts[5] = FormatQuantity(amount.sum, amount.thousands ? 1000 : 1, QuantityKind::kAmount).text;
    double v = double(volume.sum), average = 0;
    // The quotient needs volume in thousands. A volume sum that already fell back is taken as it
    // is, and an amount sum that fell back calls for one more division, so the average comes out
    // on the same scale whichever sum overflowed. Without volume the average stays 0.
    if (v != 0) {
        if (!volume.thousands) v /= 1000;
        if (amount.thousands) v /= 1000;
        average = (double(amount.sum) / lot) / v;
        if (GetMarketCategory(in.market) == kCategoryHongKong) average /= 1000;
        if (GetMarketCategory(in.market) == kCategoryStock) {
            const int kind = GetMarketSubType(in.market);
            if (kind == 3) average /= 10;
            if (kind == 10) average /= 10000;
        }
    }
    out.texts[6] = in.isIndex ? std::string() : Price(p, average);
    out.texts[7] = ChangeText(p, close - open, unit, open);
    out.texts[8] = ChangeText(p, high - low, unit, low);
    if (!in.isIndex && in.shareBase) {
        double c = *in.shareBase;
        // The lowest 32-bit integer stands for a missing share base; as 0 it leaves the turnover
        // at 0.
        if (c == -2147483648.0) c = 0;
        // Integer division, so only whole thousands count: a volume of 999 yields no turnover.
        const double t = double(volume.sum / (volume.thousands ? 1 : 1000));
        const double x = t * 1000;
        double turnover = 0;
        if (c > 10000)
            turnover = x / ((c / 10000) * lot);
        else if (c != 0)
            turnover = x / (c * lot);
        out.texts[9] = base::Format("%.2f%%", turnover);
    }
    return out;
}

// Returns nothing when the head is short, the type or key differs, or the count is below 1. A
// valid head followed by less than one whole record gives an empty list instead, which callers
// must tell apart.
std::optional<std::vector<TickRecord>> ReadTickAnswer(const uint8_t* data, size_t length, uint32_t key) {
    if (!data || length < kHeadSize || Get16(data) != kTickType || uint32_t(Get32(data + 4)) != key) return std::nullopt;
    const int32_t count = Get32(data + 16);
    if (count < 1) return std::nullopt;
    std::vector<TickRecord> ticks;
    // The announced count is not relied on alone: 100 bytes hold (100 - 20) / 24 = 3 whole
    // records, and the 8 bytes left over are ignored. The length check above keeps the subtraction
    // from wrapping.
    const size_t fit = (length - kHeadSize) / kTickSize;
    const size_t n = std::min(size_t(count), fit);
    ticks.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* r = data + kHeadSize + i * kTickSize;
        ticks.push_back({int16_t(Get16(r)), Get32(r + 4), Get32(r + 8), Get32(r + 12)});
    }
    return ticks;
}

// The key sits at offset 4, where ReadTickAnswer looks for it in the answer. CodeInfo is copied as
// it lies in memory, twice, and must not exceed 8 bytes or the field after it would overwrite its
// tail. Bytes not set here stay zero.
std::vector<uint8_t> BuildTickRequest(const CodeInfo& code, uint32_t key, uint8_t sequence) {
    std::vector<uint8_t> packet(kTickRequestSize, 0);
    Put16(packet.data(), kTickType);
    packet[2] = sequence;
    Put32(packet.data() + 4, key);
    std::memcpy(packet.data() + 8, &code, sizeof code);
    Put16(packet.data() + 16, 0xFFF0);
    std::memcpy(packet.data() + 20, &code, sizeof code);
    Put16(packet.data() + 28, 0xFFFF);
    return packet;
}

// Index 0 is 9:30, 121 is 11:31, 122 jumps over the midday break to 13:01, and 241 is 15:00.
int FixedTickMinuteOfDay(int index) { return index <= 121 ? 570 + index : 780 + (index - 121); }

int RangeMinuteCount(int s, int t) {
    if ((s > kLunchStart && t > kLunchStart) || (s <= kLunchStart && t <= kLunchStart)) return t - s + 1;
    // Both end minutes count, and the 90 minutes of the break do not: -90 + 1 = -89. From 9:30 to
    // 15:00 that is 900 - 570 - 89 = 241.
    if (s <= kLunchStart && kLunchStart < t) return t - s - 89;
    return 0;
}

TickStatistics ComputeTickStatistics(const std::vector<TickRecord>& ticks, const TickStatisticsInput& in) {
    TickStatistics out;
    const int unit = std::max(1, in.instrument.priceUnit);
    const int lot = in.instrument.lotSize < 1 ? 100 : in.instrument.lotSize;
    const std::string p = PriceFormat(in.instrument.decimals);
    const bool ranged = in.startHhmm > 0;
    // Turns hhmm into minutes of the day, 1030 into 630, to compare with the minute of each trade.
    const int s = in.startHhmm / 100 * 60 + in.startHhmm % 100;
    const int t = in.endHhmm / 100 * 60 + in.endHhmm % 100;
    int32_t first = 0, last = 0, high = 0, low = 0;
    int64_t total = 0;
    double weighted = 0;
    int64_t bigBuy = 0, smallBuy = 0, bigSell = 0, smallSell = 0;
    int bigBuys = 0, bigSells = 0;
    int32_t previousRunning = 0;
    bool any = false;
    for (const TickRecord& tick : ticks) {
        const int m = in.minuteOfDay ? in.minuteOfDay(in.instrument.market, tick.minute) : FixedTickMinuteOfDay(tick.minute);
        if (ranged && (m < s || m > t)) continue;
        ++out.ticks;
        // Zero means "no price yet", so trades without a price are passed over for the first price
        // and for the low.
        if (first == 0) first = tick.price;
        last = tick.price;
        high = std::max(high, tick.price);
        if (tick.price > 0 && (low == 0 || tick.price < low)) low = tick.price;
        // Outside Hong Kong the volume field is a running total, so a trade's own volume is the
        // difference from the one counted before it: 53000 after 50000 gives 3000, or 30 lots of
        // 100. Hong Kong records carry their own volume.
        int64_t q = in.hongKong ? tick.volume : (any ? int64_t(tick.volume) - previousRunning : tick.volume);
        previousRunning = tick.volume;
        any = true;
        q /= lot;
        total += q;
        weighted += double(tick.price) * double(q);
        // A trade without a direction price has no side. It is already in total, and reaches the
        // pie only through the fifth share.
        if (tick.directionPrice == 0) continue;
        const bool buy = tick.price == tick.directionPrice;
        // The threshold is in lots, and a trade of exactly that size counts as big.
        if (q < in.threshold) {
            (buy ? smallBuy : smallSell) += q;
        } else {
            BigTick big;
            big.direction = buy ? "主买" : "主卖";
            big.price = tick.directionPrice;
            big.volume = int32_t(q);
            big.priceUnit = unit;
            big.date = base::Format("%02d/%02d", in.month, in.day);
            big.time = base::Format("%02d:%02d", m / 60, m % 60);
            out.bigTicks.push_back(std::move(big));
            (buy ? bigBuy : bigSell) += q;
            ++(buy ? bigBuys : bigSells);
        }
    }
    // Without a counted trade the texts stay empty, and the division by out.ticks below is never
    // reached.
    if (out.ticks == 0) return out;
    auto& x = out.texts;
    const int startTime = ranged ? in.startHhmm : in.openHhmm;
    const int endTime = ranged ? in.endHhmm : in.closeHhmm;
    x[0] = (in.previousDayDate ? base::Format("%02d/%02d", in.previousMonth, in.previousDay)
                               : base::Format("%02d/%02d", in.month, in.day)) +
           HhMm(startTime);
    x[1] = base::Format("%02d/%02d", in.month, in.day) + HhMm(endTime);
    x[2] = base::Format("%d个", ranged ? RangeMinuteCount(s, t) : in.tradingMinutes + 1);
    x[3] = Price(p, double(first) / unit);
    x[4] = Price(p, double(high) / unit);
    x[5] = Price(p, double(low) / unit);
    x[6] = Price(p, double(last) / unit);
    x[7] = Price(p, (weighted > 0 && total > 0 ? weighted / double(total) : double(first)) / unit);
    x[8] = base::Format("%d", int(total / out.ticks));
    x[9] = ChangeText(p, last - first, unit, first);
    x[10] = ChangeText(p, high - low, unit, low);
    auto lots = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max())); };
    const QuantityText inside = FormatQuantity(lots(bigBuy + smallBuy), 1, QuantityKind::kVolume);
    const QuantityText outside = FormatQuantity(lots(bigSell + smallSell), 1, QuantityKind::kVolume);
    x[11] = inside.text;
    x[12] = outside.text;
    x[13] = base::Format("%d", out.ticks);
    // Adds the rounded values, so the total matches the two texts above it. The sum may exceed 32
    // bits, so above 100000000 it is passed on in thousands: 300000000 goes in as 300000 with k =
    // 1000 and reads "3.00亿".
    const double both = inside.value + outside.value;
    x[14] = both > 100000000 ? FormatQuantity(int32_t(both / 1000), 1000, QuantityKind::kVolume).text
                             : FormatQuantity(int32_t(both), 1, QuantityKind::kVolume).text;
    x[15] = FormatQuantity(lots(bigBuy + bigSell), 1, QuantityKind::kVolume).text + base::Format("[%d个]", bigBuys + bigSells);
    x[16] = FormatQuantity(lots(bigBuy), 1, QuantityKind::kVolume).text + base::Format("[%d个]", bigBuys);
    x[17] = FormatQuantity(lots(bigSell), 1, QuantityKind::kVolume).text + base::Format("[%d个]", bigSells);
    // Without volume there are no shares to draw.
    if (total > 0) {
        const double h = double(total);
        out.shares = {int(double(bigBuy) * 100.0 / h), int(double(smallBuy) * 100.0 / h),
                      int(double(bigSell) * 100.0 / h), int(double(smallSell) * 100.0 / h), 0};
        // The four shares are cut to whole percents, and what the cuts lose lands here along with
        // the trades without a side: 333, 333 and 334 of 1000 give 33 each and leave 1.
        out.shares[4] = std::max(0, 100 - out.shares[0] - out.shares[1] - out.shares[2] - out.shares[3]);
        out.hasPie = true;
    }
    return out;
}

// Slices run counterclockwise from three o'clock, each starting where the last one ended. Since y
// grows downward on screen, the sine is subtracted.
std::vector<PieSlice> LayoutPie(const ui::Rect& rect, const std::vector<int>& percents,
                                const std::vector<ui::COLORREF>& colours, int (*textWidth)(int), int textHeight) {
    std::vector<PieSlice> slices;
    const int cx = rect.left + (rect.right - rect.left) / 2;
    const int cy = rect.top + (rect.bottom - rect.top) / 2;
    const double radius = double((rect.right - rect.left) / 2);
    ui::Point start(rect.right, cy);
    int c = 0;
    const int n = int(percents.size());
    for (int i = 0; i < n; ++i) {
        const int p = percents[size_t(i)];
        if (p < 1) continue;
        PieSlice slice;
        slice.percent = p;
        slice.colour = colours.empty() ? ui::COLORREF(std::rand() % 255 | (std::rand() % 255) << 8 | (std::rand() % 255) << 16)
                                       : colours[size_t(i) % colours.size()];
        ui::Point end(rect.right, cy);
        // The last entry closes the circle at the starting point itself, so rounding leaves no
        // gap.
        if (i < n - 1) {
            c += p;
            const double a = c * kPieTurn;
            end = ui::Point(cx + int(std::cos(a) * radius), cy - int(std::sin(a) * radius));
        }
        slice.start = start;
        slice.end = end;
        const int w = textWidth ? textWidth(p) : 0;
        const double chord = std::hypot(double(end.x - start.x), double(end.y - start.y));
        // A slice too narrow for its text goes unlabelled. From 50 percent on the chord is no
        // measure, because it shrinks again as the slice grows.
        if (!(p < 50 && chord < 2.0 * w)) {
            // c already includes p, except for the last entry, which was not added above.
            const int mid = i < n - 1 ? c - p / 2 : c + p / 2;
            const double b = mid * kPieTurn;
            const int gx = int(std::cos(b) * radius), gy = int(std::sin(b) * radius);
            int x = cx + gx / 2, y = cy - gy / 2;
            // The label sits half a radius out. Nearer the horizontal axis it is centred in height
            // and moved left on the left side; otherwise it is centred in width and moved up in
            // the upper half.
            if (std::abs(gy / 2) < std::abs(gx / 2)) {
                y -= textHeight / 2;
                if (x - cx < 1) x -= w;
            } else {
                x -= w / 2;
                if (y - cy < 0) y -= textHeight;
            }
            slice.labelled = true;
            slice.label = ui::Point(x, y);
        }
        slices.push_back(slice);
        start = end;
    }
    return slices;
}
