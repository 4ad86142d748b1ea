/*
 * Builds a made-up exchange from built-in tables and a seed, then answers price questions about it
 * without storing a market history. Prices and volumes come from hashing the seed with the
 * instrument's key, the date and a slot or second, so equal options and equal times give equal
 * data. The constructor fills the instrument list and the ascending history dates first, and the
 * later methods rely on both staying unchanged. History is worked backwards from the previous
 * close, a day is then expanded into minutes, and quotes, ticks and bars are all cut from those
 * minutes. Computed closes and today's minutes are cached under one mutex.
 */
#include "quote_server/exchange_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace quote_server {

namespace {

// The added constant keeps an input of 0 from mapping to 0. The shifts and multiplications then
// spread a change in one input bit over the whole word, so neighbouring slots or seconds give
// unrelated draws.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
// Nesting makes the argument order matter, so swapping two values selects a different random
// stream. Leaving out c and d is the same as passing 0 for them.
uint64_t Hash(uint64_t a, uint64_t b, uint64_t c = 0, uint64_t d = 0) {
    return Mix(Mix(Mix(Mix(a) ^ b) ^ c) ^ d);
}
// Uniform in [0, 1).
double Uniform(uint64_t h) { return static_cast<double>(h >> 11) / 9007199254740992.0; }
// Roughly normal, mean 0, deviation 1: the sum of four uniforms.
double Normal(uint64_t h) {
    // Each draw re-mixes h, so the four uniforms differ. Their sum has mean 2 and variance 4/12,
    // hence the factor of about the square root of 3. Results stay within about -3.47 to 3.47,
    // which bounds a single price move.
    double s = 0;
    for (int i = 0; i < 4; ++i) s += Uniform(h = Mix(h));
    return (s - 2.0) * 1.7320508;
}

// Days since 1970-01-01 of a civil date, and back.
int64_t DaysFromCivil(int y, int m, int d) {
    // January and February count as months of the previous year, which puts the leap day last and
    // lets one formula serve all months. For 1970-01-01 this gives year 1969, era 4, yoe 369, doy
    // 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
// Returns the date as the decimal number yyyymmdd, the form that DaysOf takes apart again.
int32_t CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp + (mp < 10 ? 3 : -9);
    const int64_t y = yoe + era * 400 + (m <= 2);
    return static_cast<int32_t>(y * 10000 + m * 100 + d);
}
int64_t DaysOf(int32_t date) { return DaysFromCivil(date / 10000, date / 100 % 100, date % 100); }
// 0 Monday ... 6 Sunday.
int Weekday(int32_t date) { return static_cast<int>(((DaysOf(date) % 7) + 10) % 7); }

// Packs year since 1990, month, day, hour and minute as decimal digits: 20260302 at minute 600
// becomes 3603021000. The result fits 32 bits for the years 1990 to 2032. The clamp turns minute
// 1440, the end of a round-the-clock session, into 23:59 of the same day instead of an hour 24.
uint32_t MinuteDate(int32_t date, int minuteOfDay) {
    minuteOfDay = std::clamp(minuteOfDay, 0, 1439);
    return static_cast<uint32_t>(date / 10000 - 1990) * 100000000u +
           static_cast<uint32_t>(date % 10000) * 10000u +
           static_cast<uint32_t>(minuteOfDay / 60 * 100 + minuteOfDay % 60);
}

// Clamps before casting because converting an out-of-range double to an integer is undefined.
// Negative values become 0 and fractions are cut off, so callers that need a positive result wrap
// this in max(1, ...).
int32_t SafeInt(double v) {
    return static_cast<int32_t>(std::clamp(v, 0.0, static_cast<double>(INT32_MAX)));
}

struct CoreInstrument {
    const char* code;
    const char* name;
    double price;  // in currency
    // Multiplies price times volume when MakeDay adds up the turnover.
    int lot;
    int volume;  // average per day
};

struct CoreSubType {
    uint16_t market;
    const char* name;
    // Integer price steps per currency unit: with 100, a price of 560.0 is held as 56000.
    int16_t priceUnit;
    int16_t decimals;
    RecordLayout layout;
    // Left empty, the slot methods fall back to DefaultSessions().
    std::vector<InitSession> sessions;
    std::vector<CoreInstrument> instruments;
};

struct CoreMarket {
    uint16_t market;
    const char* name;
    std::vector<CoreSubType> types;
};

// Minutes of the day, with the open included and the close excluded: 09:00 to 11:30 and 13:30 to
// 15:30, which makes 150 + 120 = 270 one-minute slots.
const std::vector<InitSession> kGoldSessions = {{540, 690}, {810, 930}};

// The client finds a sub-type's entry by the sub-type number of its market word (the whole low
// byte in bourse 0x5100, else the low nibble), so entry n of a bourse must be the sub-type n:
// bourses whose sub-types start at 1 lead with an entry of the bourse's own word that holds no
// instruments (and gives the bourse's rules to words without an entry of their own).
std::vector<CoreMarket> CoreMarkets() {
    return {
        {0x6100,
         "贵金属交易",
         {{0x6100, "贵金属交易", 100, 2, RecordLayout::kStock, kGoldSessions, {}},
          {0x6101,
           "现货合约",
           100,
           2,
           RecordLayout::kStock,
           kGoldSessions,
           {{"AU9999", "黄金9999", 560.0, 1, 18000},
            {"AU9995", "黄金9995", 559.5, 1, 2500},
            {"AU100", "黄金100克", 561.0, 1, 900},
            {"AU50", "黄金50克", 560.5, 1, 400},
            {"AG9999", "白银9999", 7200.0, 1, 60000},
            {"PT9995", "铂金9995", 232.0, 1, 700}}},
          {0x6102,
           "延期合约",
           100,
           2,
           RecordLayout::kFutures,
           kGoldSessions,
           {{"AUTD", "黄金延期", 560.2, 1, 40000},
            {"AGTD", "白银延期", 7205.0, 1, 200000},
            {"MAUTD", "迷你黄金延期", 560.1, 1, 30000},
            {"AUTN1", "黄金延期一号", 561.5, 1, 3000},
            {"AUTN2", "黄金延期二号", 562.0, 1, 2000}}}}},
        {0x1100,
         "指数",
         {{0x1100,
           "综合指数",
           1000,
           0,
           RecordLayout::kIndex,
           {},
           {{"1A0001", "贵金属指数", 3000.0, 1, 900000}}}}},
        {0x4200,
         "商品期货",
         {{0x4200, "商品期货", 100, 2, RecordLayout::kFutures, {}, {}},
          {0x4201,
           "金属期货",
           100,
           2,
           RecordLayout::kFutures,
           {},
           {{"AU2606", "黄金2606", 563.0, 1000, 150000},
            {"AG2606", "白银2606", 7250.0, 15, 300000},
            {"CU2606", "铜2606", 75000.0, 5, 12000},
            {"AL2606", "铝2606", 20000.0, 5, 30000}}}}},
        {0x5200,
         "外盘金属",
         {{0x5200, "外盘金属", 100, 2, RecordLayout::kFutures, {{0, 1440}}, {}},
          {0x5201,
           "国际贵金属",
           100,
           2,
           RecordLayout::kFutures,
           {{0, 1440}},
           {{"XAU", "国际黄金", 2350.0, 1, 50000},
            {"XAG", "国际白银", 28.5, 1, 80000},
            {"XPT", "国际铂金", 950.0, 1, 9000},
            {"XPD", "国际钯金", 1000.0, 1, 6000}}}}},
    };
}

// Generated forward contracts beyond the core list fill these sub-types one after the other, each
// with at most 9,000 (a bourse's trend file holds 10,000 instruments).
struct ForwardSeries {
    uint16_t bourse;
    CoreSubType type;
    // Takes one integer. With at most 9000 contracts the code stays at six characters, such as
    // AF9000, which is all that PutCode copies.
    const char* codeFormat;
    const char* nameFormat;
    double price;
};
constexpr int kMaxForwards = 9000;
std::vector<ForwardSeries> ForwardSerieses() {
    return {
        {0x6100,
         {0x6103, "远期合约", 100, 2, RecordLayout::kFutures, kGoldSessions, {}},
         "AF%04d",
         "黄金远期%04d",
         560.0},
        {0x4200,
         {0x4202, "远期期货", 100, 2, RecordLayout::kFutures, {}, {}},
         "FF%04d",
         "金属远期%04d",
         7250.0},
        {0x5200,
         {0x5202, "国际远期", 100, 2, RecordLayout::kFutures, {{0, 1440}}, {}},
         "XF%04d",
         "国际远期%04d",
         2350.0},
    };
}

}  // namespace

// Writes the market word low byte first, then up to six code characters padded with zeros: 0x6101
// with "AUTD" gives 01 61 41 55 54 44 00 00. Longer codes are cut, so two codes in one sub-type
// must differ within their first six characters.
void PutCode(uint8_t out[8], uint16_t market, const std::string& code) {
    std::memset(out, 0, 8);
    out[0] = static_cast<uint8_t>(market);
    out[1] = static_cast<uint8_t>(market >> 8);
    std::memcpy(out + 2, code.data(), std::min<size_t>(6, code.size()));
}

// Reads the eight bytes as one integer in the host's byte order. Find does the same with the bytes
// it is given, so the two must change together.
uint64_t CodeKey(uint16_t market, const std::string& code) {
    uint8_t bytes[8];
    PutCode(bytes, market, code);
    uint64_t key;
    std::memcpy(&key, bytes, 8);
    return key;
}

// Steps back at least one day and skips Saturdays and Sundays, so a Monday gives the Friday
// before. Holidays are not considered.
int32_t ExchangeModel::PreviousTradingDay(int32_t date) {
    int64_t days = DaysOf(date);
    do {
        --days;
    } while (Weekday(CivilFromDays(days)) >= 5);
    return CivilFromDays(days);
}

ExchangeModel::ExchangeModel(const SimOptions& options)
    : options_(options), started_(std::chrono::steady_clock::now()) {
    BuildInstruments();
    int32_t d = options_.date;
    // Collected newest first, starting from the day before options_.date, then reversed. The
    // ascending order is what the binary searches in DayStart and PreviousClose need and what
    // Closes walks from the end.
    for (int i = 0; i < options_.historyDays; ++i) historyDates_.push_back(d = PreviousTradingDay(d));
    std::reverse(historyDates_.begin(), historyDates_.end());

    startSecond_ = options_.startSecond;
    // A negative start second means the local time of day, but only while the gold sessions are
    // open. Outside them the model starts at 10:00, so there is a running market to show.
    if (startSecond_ < 0) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const int minute = local.tm_hour * 60 + local.tm_min;
        startSecond_ = 10 * 3600;
        for (const InitSession& s : kGoldSessions) {
            if (minute >= s.open && minute < s.close) startSecond_ = minute * 60 + local.tm_sec;
        }
    }
}

void ExchangeModel::BuildInstruments() {
    const std::vector<CoreMarket> core = CoreMarkets();
    size_t coreCount = 0;
    for (const CoreMarket& m : core) {
        for (const CoreSubType& t : m.types) coreCount += t.instruments.size();
    }
    // The core instruments are kept even when fewer are asked for. The surplus fills the forward
    // series in order: with 20 core instruments and 10020 requested, 0x6103 gets 9000, 0x4202 gets
    // 1000 and 0x5202 gets none.
    int extra = std::max(0, options_.instruments - static_cast<int>(coreCount));
    const std::vector<ForwardSeries> serieses = ForwardSerieses();
    std::map<uint16_t, int> forwards;  // by sub-type
    for (const ForwardSeries& f : serieses) {
        forwards[f.type.market] = std::min(extra, kMaxForwards);
        extra -= forwards[f.type.market];
    }
    const uint64_t seed = options_.seed;
    for (const CoreMarket& cm : core) {
        InitMarket market;
        market.name = cm.name;
        market.market = cm.market;
        market.date = options_.date;
        market.crc = static_cast<uint32_t>(Hash(seed, cm.market));
        std::vector<CoreSubType> types = cm.types;
        for (const ForwardSeries& f : serieses) {
            // Appending keeps entry n equal to sub-type n: 0x6103 lands at index 3, behind 0x6100,
            // 0x6101 and 0x6102. A series without contracts gets no entry.
            if (f.bourse == cm.market && forwards[f.type.market] > 0) types.push_back(f.type);
        }
        for (const CoreSubType& ct : types) {
            InitSubType type;
            type.name = ct.name;
            type.market = ct.market;
            type.priceUnit = ct.priceUnit;
            type.decimals = ct.decimals;
            type.sessions = ct.sessions;
            std::vector<CoreInstrument> list = ct.instruments;
            // Kept parallel to list by index, because the generated contracts have no static
            // strings to point to and carry null pointers in list.
            std::vector<std::string> codes, names;
            for (const CoreInstrument& ci : list) {
                codes.push_back(ci.code);
                names.push_back(ci.name);
            }
            for (const ForwardSeries& f : serieses) {
                if (f.type.market != ct.market) continue;
                for (int i = 1; i <= forwards[ct.market]; ++i) {
                    char code[16], name[32];
                    std::snprintf(code, sizeof code, f.codeFormat, i);
                    std::snprintf(name, sizeof name, f.nameFormat, i);
                    codes.push_back(code);
                    names.push_back(name);
                    // Prices rise in steps of 0.1% and start over after 50 contracts, so they stay
                    // within 4.9% above the series price.
                    list.push_back({nullptr, nullptr, f.price * (1 + (i % 50) * 0.001), 1, 500});
                }
            }
            for (size_t i = 0; i < list.size(); ++i) {
                SimInstrument s;
                s.market = ct.market;
                s.code = codes[i];
                s.name = names[i];
                s.layout = ct.layout;
                s.key = CodeKey(s.market, s.code);
                // Depends on the seed and the key alone, so an instrument keeps its previous close
                // and volume when the number of instruments changes.
                const uint64_t h = Hash(seed, s.key);
                s.basePrice = SafeInt(list[i].price * ct.priceUnit);
                // About 1/5000 of the price: 56000 gives 11. Cheap instruments such as 2850 would
                // get 0, which would put all levels of the book at one price, hence the minimum of
                // 1.
                s.tick = std::max(1, s.basePrice / 5000);
                s.lot = list[i].lot;
                // The previous close lies within 3% of the list price; volumes within 25%.
                s.prevClose = std::max(1, SafeInt(s.basePrice * (1.0 + 0.03 * (Uniform(h) - 0.5) * 2)));
                s.avgVolume = std::max(1, SafeInt(list[i].volume * (0.75 + 0.5 * Uniform(Mix(h)))));
                s.openInterest =
                    s.layout == RecordLayout::kFutures ? s.avgVolume * 3 : 0;
                // The sizes are read before the sub-type, the bourse and the instrument are
                // pushed, so they equal the indexes these are about to get. Moving a push above
                // these lines would shift the references by one.
                s.subType = market.types.size();
                s.marketIndex = markets_.size();
                byKey_[s.key] = instruments_.size();
                // Must come before the move below, which empties the strings of s.
                type.instruments.push_back({s.name, s.code, s.prevClose, s.avgVolume});
                instruments_.push_back(std::move(s));
            }
            market.types.push_back(std::move(type));
        }
        markets_.push_back(std::move(market));
    }
}

// Expects eight bytes laid out as PutCode writes them and returns null for an unknown code. The
// pointer goes into instruments_, so it holds as long as that vector is not changed.
const SimInstrument* ExchangeModel::Find(const uint8_t code[8]) const {
    uint64_t key;
    std::memcpy(&key, code, 8);
    auto it = byKey_.find(key);
    return it == byKey_.end() ? nullptr : &instruments_[it->second];
}

const InitSubType& ExchangeModel::SubTypeOf(const SimInstrument& instrument) const {
    return markets_[instrument.marketIndex].types[instrument.subType];
}

std::vector<const SimInstrument*> ExchangeModel::Select(uint16_t selector) const {
    std::vector<const SimInstrument*> out;
    // A zero low byte selects the whole bourse, so 0x6100 returns all of 0x61xx while 0x6102
    // returns just that sub-type. Bourses in 0x1000 are exempt: there 0x1100 is a sub-type of its
    // own and must match exactly.
    const bool wholeBourse = (selector & 0x00FF) == 0 && (selector & 0xF000) != 0x1000;
    for (const SimInstrument& s : instruments_) {
        if ((s.market & 0xFF00) != (selector & 0xFF00)) continue;
        if (!wholeBourse && s.market != selector) continue;
        out.push_back(&s);
    }
    return out;
}

int ExchangeModel::SlotCount(const SimInstrument& instrument) const {
    int n = 0;
    const InitSubType& t = SubTypeOf(instrument);
    for (const InitSession& s : t.sessions.empty() ? DefaultSessions() : t.sessions)
        n += s.close - s.open;
    return n;
}

// Gives the last slot that has begun, or -1 before the first open. In a break or after the close
// it stays on the last slot passed. With the gold sessions, 09:00 gives 0, 12:00 gives 149, 13:30
// gives 150 and 16:00 gives 269.
int ExchangeModel::SlotAt(const SimInstrument& instrument, int secondOfDay) const {
    const int minute = secondOfDay / 60;
    int passed = 0;
    const InitSubType& t = SubTypeOf(instrument);
    for (const InitSession& s : t.sessions.empty() ? DefaultSessions() : t.sessions) {
        if (minute < s.open) return passed - 1;
        if (minute < s.close) return passed + (minute - s.open);
        passed += s.close - s.open;
    }
    return passed - 1;
}

// The inverse of SlotAt for slots within the day: gold slot 150 gives minute 810. Slots past the
// last session give 1439.
int ExchangeModel::MinuteOfSlot(const SimInstrument& instrument, int slot) const {
    const InitSubType& t = SubTypeOf(instrument);
    for (const InitSession& s : t.sessions.empty() ? DefaultSessions() : t.sessions) {
        if (slot < s.close - s.open) return s.open + slot;
        slot -= s.close - s.open;
    }
    return 1439;
}

// Measures elapsed time with the steady clock, so changes to the system time do not make the
// market jump. The cap holds the model at 23:59:59, as it does not roll over to another date.
int ExchangeModel::NowSecond() const {
    int64_t second = startSecond_;
    if (options_.liveClock) {
        second += std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::steady_clock::now() - started_)
                      .count();
    }
    return static_cast<int>(std::min<int64_t>(second, 86399));
}

namespace {

// The price moves of one day, one per slot, and the gap from the previous close to the open.
struct DayMoves {
    // In integer price steps but unrounded, so rounding errors do not add up along the day.
    std::vector<double> moves;
    double gap = 0;
    // The total of moves without the gap. It leads from a known close back to the day's start.
    double sum = 0;
};
DayMoves MovesOf(uint64_t seed, const SimInstrument& s, int32_t date, int slots) {
    DayMoves d;
    const double step = s.basePrice * 0.0004;
    // Slot j hashes with j + 1, so the constant for the gap must stay outside 1 to slots or the
    // gap would repeat one of the moves.
    d.gap = step * 3 * Normal(Hash(seed, s.key, static_cast<uint64_t>(date), 0x6A70));
    d.moves.resize(static_cast<size_t>(slots));
    for (int j = 0; j < slots; ++j) {
        d.moves[static_cast<size_t>(j)] =
            step * Normal(Hash(seed, s.key, static_cast<uint64_t>(date), static_cast<uint64_t>(j) + 1));
        d.sum += d.moves[static_cast<size_t>(j)];
    }
    return d;
}

}  // namespace

// Works backwards from the last history day, whose close is prevClose, so history joins up with
// today. Taking off a day's moves gives its start, and taking off the gap gives the close before
// it. The returned reference outlives the lock, so a stored entry must not be rewritten or erased.
const std::vector<int32_t>& ExchangeModel::Closes(const SimInstrument& instrument) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Valid only for a reference to an element of instruments_, such as Find and Select give out.
    // A copy of an instrument would yield a meaningless index.
    const size_t index = static_cast<size_t>(&instrument - instruments_.data());
    auto it = closes_.find(index);
    if (it != closes_.end()) return it->second;
    std::vector<int32_t> closes(historyDates_.size());
    const int slots = SlotCount(instrument);
    double close = instrument.prevClose;
    for (size_t i = historyDates_.size(); i-- > 0;) {
        closes[i] = std::max(1, static_cast<int32_t>(std::lround(close)));
        const DayMoves m = MovesOf(options_.seed, instrument, historyDates_[i], slots);
        const double open = close - m.sum;
        // Keeps a long run of falling days from taking the price to zero or below.
        close = std::max(instrument.basePrice * 0.3, open - m.gap);
    }
    return closes_[index] = std::move(closes);
}

// The unrounded price before the first slot's move, or 0 for a date that is neither today nor in
// the history. The mutex must be recursive, because Closes locks it again from here.
double ExchangeModel::DayStart(const SimInstrument& instrument, int32_t date) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const int slots = SlotCount(instrument);
    const DayMoves m = MovesOf(options_.seed, instrument, date, slots);
    if (date == options_.date) return instrument.prevClose + m.gap;
    const std::vector<int32_t>& closes = Closes(instrument);
    auto it = std::lower_bound(historyDates_.begin(), historyDates_.end(), date);
    if (it == historyDates_.end() || *it != date) return 0;
    // The day's walk ends at its close.
    return closes[static_cast<size_t>(it - historyDates_.begin())] - m.sum;
}

int32_t ExchangeModel::DayOpen(const SimInstrument& instrument, int32_t date) const {
    const double start = DayStart(instrument, date);
    // Passes on 0 as the mark for an unknown date and lifts other prices to at least 1, so callers
    // can tell the two apart.
    return start == 0 ? 0 : std::max(1, static_cast<int32_t>(std::lround(start)));
}

int32_t ExchangeModel::PreviousClose(const SimInstrument& instrument, int32_t date) const {
    if (date == options_.date) return instrument.prevClose;
    auto it = std::lower_bound(historyDates_.begin(), historyDates_.end(), date);
    if (it == historyDates_.end() || *it != date) return 0;
    // The oldest day has no close before it, so its own open stands in.
    if (it == historyDates_.begin()) return DayOpen(instrument, date);
    return Closes(instrument)[static_cast<size_t>(it - historyDates_.begin()) - 1];
}

// Repeats the walk that DayStart and Closes worked back from, so a history day ends on its stored
// close. This holds only while all of them call MovesOf with the same seed, date and slot count.
std::vector<SimMinute> ExchangeModel::MakeDay(const SimInstrument& s, int32_t date) const {
    const int32_t open = DayOpen(s, date);
    if (open <= 0) return {};
    const int slots = SlotCount(s);
    const DayMoves m = MovesOf(options_.seed, s, date, slots);
    const double unit = std::max<int16_t>(1, SubTypeOf(s).priceUnit);
    std::vector<SimMinute> day(static_cast<size_t>(slots));
    double price = DayStart(s, date);
    int32_t previous = open;
    uint32_t cumulative = 0;
    double amount = 0;
    int32_t interest = s.openInterest;
    const double perMinute = static_cast<double>(s.avgVolume) / std::max(1, slots);
    for (int j = 0; j < slots; ++j) {
        // The offset 0x10000 keeps these draws apart from the price moves. Further Mix calls on h
        // give separate draws for volume, buying share and open interest.
        const uint64_t h = Hash(options_.seed, s.key, static_cast<uint64_t>(date),
                                0x10000 + static_cast<uint64_t>(j));
        price += m.moves[static_cast<size_t>(j)];
        SimMinute& e = day[static_cast<size_t>(j)];
        e.price = std::max(1, static_cast<int32_t>(std::lround(price)));
        const int32_t spread = static_cast<int32_t>(std::lround(s.basePrice * 0.0002 * Uniform(h)));
        // The range includes the previous minute's price, so neighbouring minutes overlap without
        // a hole. For the first minute that price is the open.
        e.high = std::max(e.price, previous) + spread;
        e.low = std::max(1, std::min(e.price, previous) - spread);
        // The factor runs from 0.3 to 1.7 and averages 1, so a full day comes to roughly
        // avgVolume.
        e.volume = static_cast<uint32_t>(perMinute * (0.3 + 1.4 * Uniform(Mix(h))));
        cumulative += e.volume;
        e.cumulative = cumulative;
        e.buyVolume = static_cast<uint32_t>(e.volume * (0.3 + 0.4 * Uniform(Mix(Mix(h)))));
        e.sellVolume = e.volume - e.buyVolume;
        if (s.layout == RecordLayout::kFutures) {
            interest += static_cast<int32_t>((Uniform(Mix(Mix(Mix(h)))) - 0.48) * e.volume * 0.2);
            e.openInterest = std::max(0, interest);
        }
        // A running total for the day, like cumulative. At 56300 with unit 100, volume 10 and lot
        // 1000 a minute adds 5,630,000. It is summed as a double because a float would lose small
        // additions to a large total.
        amount += e.price / unit * e.volume * s.lot;
        e.amount = static_cast<float>(amount);
        previous = e.price;
    }
    return day;
}

// Caches today alone, while a history day is computed afresh on each call. Returning a copy lets
// TrendAt shorten and alter its day without touching the cache.
std::vector<SimMinute> ExchangeModel::Day(const SimInstrument& instrument, int32_t date) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (date != options_.date) return MakeDay(instrument, date);
    const size_t index = static_cast<size_t>(&instrument - instruments_.data());
    auto it = today_.find(index);
    if (it == today_.end()) it = today_.emplace(index, MakeDay(instrument, date)).first;
    return it->second;
}

std::vector<SimMinute> ExchangeModel::TrendAt(const SimInstrument& s, int secondOfDay) const {
    const int slot = SlotAt(s, secondOfDay);
    if (slot < 0) return {};
    std::vector<SimMinute> day = Day(s, options_.date);
    if (day.empty()) return day;
    day.resize(static_cast<size_t>(slot) + 1);
    // The slot's minute still running: part of its volume, its price on the way there.
    const int minute = MinuteOfSlot(s, slot);
    // False in a break or after the close, where the last slot is finished and is returned whole.
    if (secondOfDay / 60 == minute) {
        const int second = secondOfDay % 60;
        SimMinute& e = day.back();
        const int32_t before = slot > 0 ? day[day.size() - 2].price : DayOpen(s, options_.date);
        const uint32_t cumBefore = slot > 0 ? day[day.size() - 2].cumulative : 0;
        // Runs from 1/60 at second 0 to 1 at second 59. From 56000 to a minute price of 56010,
        // second 29 gives 56005 plus the wiggle. At second 59 the wiggle is dropped, so the minute
        // ends on exactly the values it keeps once it is past.
        const double f = (second + 1) / 60.0;
        const double wiggle =
            s.basePrice * 0.0001 *
            Normal(Hash(options_.seed, s.key, static_cast<uint64_t>(secondOfDay), 0x5EC));
        e.price = std::max(1, static_cast<int32_t>(std::lround(before + (e.price - before) * f +
                                                               (second < 59 ? wiggle : 0))));
        // The wiggle can carry the price beyond the minute's range, so the range is widened to
        // contain it.
        e.high = std::max(e.high, e.price);
        e.low = std::min(e.low, e.price);
        e.volume = static_cast<uint32_t>(e.volume * f);
        // Rebuilt from the slot before, so the day's volume grows within the minute and reaches
        // the full figure at second 59.
        e.cumulative = cumBefore + e.volume;
        e.buyVolume = static_cast<uint32_t>(e.buyVolume * f);
        e.sellVolume = e.volume - std::min(e.volume, e.buyVolume);
    }
    return day;
}

SimQuote ExchangeModel::QuoteAt(const SimInstrument& s, int secondOfDay) const {
    SimQuote q;
    q.prevClose = s.prevClose;
    q.openInterest = s.openInterest;
    const std::vector<SimMinute> trend = TrendAt(s, secondOfDay);
    q.minuteIndex = trend.empty() ? -1 : static_cast<int>(trend.size()) - 1;
    q.second = secondOfDay % 60;
    const uint64_t h = Hash(options_.seed, s.key, static_cast<uint64_t>(secondOfDay), 0xB00C);
    // Before the open there is no trend. The book is then built around the previous close,
    // minuteIndex is -1 and the traded prices and volumes keep the defaults of SimQuote.
    const int32_t reference = trend.empty() ? s.prevClose : trend.back().price;
    if (!trend.empty()) {
        q.open = DayOpen(s, options_.date);
        q.high = q.open;
        q.low = q.open;
        for (const SimMinute& e : trend) {
            q.high = std::max(q.high, e.high);
            q.low = std::min(q.low, e.low);
        }
        q.last = trend.back().price;
        q.volume = trend.back().cumulative;
        q.amount = trend.back().amount;
        if (s.layout == RecordLayout::kFutures) q.openInterest = trend.back().openInterest;
        q.currentVolume = std::max<uint32_t>(1, trend.back().volume / 20);
        q.outerVolume = static_cast<uint32_t>(q.volume * (0.45 + 0.1 * Uniform(h)));
        q.innerVolume = q.volume - q.outerVolume;
    }
    if (s.layout != RecordLayout::kIndex) {
        for (int k = 0; k < 5; ++k) {
            // The best bid equals the last price and the best ask is one tick above it. With 56000
            // and tick 11 the bids run 56000, 55989 and on down, the asks 56011, 56022 and on up.
            // Low bids stop at 1.
            q.bids[k] = std::max(1, reference - s.tick * k);
            q.asks[k] = reference + s.tick * (k + 1);
            q.bidVolumes[k] = 1 + static_cast<uint32_t>(s.avgVolume / 400.0 * Uniform(Hash(h, k, 1)));
            q.askVolumes[k] = 1 + static_cast<uint32_t>(s.avgVolume / 400.0 * Uniform(Hash(h, k, 2)));
        }
    } else {
        q.listed = static_cast<int16_t>(Select(0x6100).size());  // the gold exchange's
        q.rising = static_cast<int16_t>(q.listed * (0.3 + 0.4 * Uniform(h)));
        q.falling = static_cast<int16_t>(q.listed - q.rising);
    }
    return q;
}

// Gives one tick per minute slot at that minute's price. A past date yields the whole day; today
// ends at secondOfDay, whose second goes on the last tick.
std::vector<SimTick> ExchangeModel::TicksOf(const SimInstrument& s, int32_t date,
                                            int secondOfDay) const {
    std::vector<SimMinute> minutes =
        date == options_.date ? TrendAt(s, secondOfDay) : Day(s, date);
    std::vector<SimTick> ticks;
    ticks.reserve(minutes.size());
    for (size_t j = 0; j < minutes.size(); ++j) {
        const SimMinute& e = minutes[j];
        SimTick t;
        t.minute = static_cast<int16_t>(j);
        t.second = static_cast<uint8_t>(date == options_.date && j + 1 == minutes.size()
                                            ? secondOfDay % 60
                                            : 59);
        t.price = e.price;
        t.cumulative = e.cumulative;
        t.bid = std::max(1, e.price - s.tick);
        t.ask = e.price + s.tick;
        t.volume = e.volume;
        ticks.push_back(t);
    }
    return ticks;
}

namespace {

// Merges the slots from up to but not including to. It needs the day's vector from its beginning
// even for a bar in the middle, since amounts are running totals and the first slot's share is
// found by subtracting the slot before.
SimBar BarOf(const std::vector<SimMinute>& minutes, size_t from, size_t to, int32_t open,
             uint32_t date) {
    SimBar b;
    b.date = date;
    b.open = open;
    b.high = open;
    b.low = open;
    double amount = 0;
    for (size_t j = from; j < to; ++j) {
        b.high = std::max(b.high, minutes[j].high);
        b.low = std::min(b.low, minutes[j].low);
        b.volume += minutes[j].volume;
        amount += minutes[j].amount - (j > 0 ? minutes[j - 1].amount : 0.0f);
    }
    b.close = to > from ? minutes[to - 1].price : open;
    b.amount = SafeInt(amount);
    return b;
}

}  // namespace

// Kind 0x0010 gives daily bars for the whole history plus today so far, 0x0030 five-minute bars
// for up to ten past days plus today, and 0x00C0 one-minute bars for up to two past days plus
// today. Other kinds give an empty list. Daily bars carry yyyymmdd as date, the others the
// MinuteDate form.
std::vector<SimBar> ExchangeModel::Bars(const SimInstrument& s, uint16_t kind,
                                        int secondOfDay) const {
    std::vector<SimBar> bars;
    if (kind == 0x0010) {
        for (int32_t date : historyDates_) {
            const std::vector<SimMinute> day = Day(s, date);
            if (!day.empty()) bars.push_back(BarOf(day, 0, day.size(), DayOpen(s, date), date));
        }
        const std::vector<SimMinute> today = TrendAt(s, secondOfDay);
        if (!today.empty()) {
            bars.push_back(BarOf(today, 0, today.size(), DayOpen(s, options_.date),
                                 static_cast<uint32_t>(options_.date)));
        }
        return bars;
    }
    if (kind != 0x0030 && kind != 0x00C0) return bars;
    const int span = kind == 0x0030 ? 5 : 1;
    const size_t days = kind == 0x0030 ? 10 : 2;
    // The minimum keeps the start iterator inside the vector when the history is shorter than the
    // days wanted.
    std::vector<int32_t> dates(historyDates_.end() - std::min(days, historyDates_.size()),
                               historyDates_.end());
    dates.push_back(options_.date);
    for (int32_t date : dates) {
        const std::vector<SimMinute> day =
            date == options_.date ? TrendAt(s, secondOfDay) : Day(s, date);
        int32_t open = DayOpen(s, date);
        for (size_t from = 0; from < day.size(); from += static_cast<size_t>(span)) {
            const size_t to = std::min(day.size(), from + static_cast<size_t>(span));
            // A bar is stamped with the end of its last minute: gold slots 0 to 4 give 544 + 1, or
            // 09:05. Asking for the slot after it instead would stamp the last morning bar 13:30
            // rather than 11:30.
            const int minute = MinuteOfSlot(s, static_cast<int>(to) - 1) + 1;
            bars.push_back(BarOf(day, from, to, open, MinuteDate(date, minute)));
            // The next bar opens at this bar's close, so bars within a day join without gaps.
            open = day[to - 1].price;
        }
    }
    return bars;
}

}  // namespace quote_server
