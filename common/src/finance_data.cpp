/*
 * Keeps two tables keyed by stock code, one of finance records and one of ex-rights events, and
 * rescales price bars with the events. A load parses a whole file into a fresh map and moves that
 * map into the shared Tables() last, so a failed import leaves the old table in place. Giving a
 * loader the standard path writes the current table out instead. Lookups read the installed map
 * and find nothing before the first load. Adjusting a row of bars takes the event list from the
 * same table, while the single-bar version works on a list handed to it.
 */
#include "common/finance_data.h"

#include <base/app_profile.h>
#include <base/file.h>
#include <base/text.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "common/app_directory.h"
#include "common/calendar.h"
#include "common/market_rules.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "common/value_chain.h"
#include "le_bytes.h"

namespace {

constexpr const char* kModule = "DAZodiv";
constexpr const char* kSource = "StockManager.cpp";

// Loaders and savers both depend on these layouts. A finance record is 4 skipped bytes, a 6-byte
// code and 156 bytes of data, 166 in all; an ex-rights group head is 2 bytes, a 6-byte code and 8
// more, 16 in all.
constexpr size_t kFinanceHeadSize = 8;
constexpr size_t kFinanceRecordSize = 166;
constexpr size_t kFinanceDataBytes = 156;  // bytes 4 to 159 of HisFinanceData
constexpr size_t kExRightsHeadSize = 12;
constexpr size_t kExRightsGroupHeadSize = 16;
constexpr size_t kExRightsEventSize = 20;

// A map by code text that enumerates in the order the codes were entered, so that a map saved
// after a load gives back the file it was loaded from.
template <typename Value>
class CodeMap {
  public:
    void Reserve(size_t n) { entries_.reserve(n); }
    size_t size() const { return order_.size(); }
    bool empty() const { return order_.empty(); }
    // False when the code is present (the map keeps its first value).
    bool Insert(const std::string& code, Value value) {
        // The code joins order_ only when the hash map took it, so both hold the same codes.
        // ForEach relies on that, since at() throws for an absent code.
        if (!entries_.emplace(code, std::move(value)).second) return false;
        order_.push_back(code);
        return true;
    }
    Value* Find(const std::string& code) {
        auto it = entries_.find(code);
        return it == entries_.end() ? nullptr : &it->second;
    }
    template <typename F>
    void ForEach(F&& f) const {
        for (const std::string& code : order_) f(code, entries_.at(code));
    }
    void Clear() {
        order_.clear();
        entries_.clear();
    }

  private:
    std::vector<std::string> order_;
    std::unordered_map<std::string, Value> entries_;
};

using FinanceMap = CodeMap<std::unique_ptr<HisFinanceData>>;
using ExRightsMap = CodeMap<std::shared_ptr<ExRightsArray>>;

// Null means that no load has installed a map yet or that it was deleted, which callers treat
// differently from an empty map.
struct FinanceTables {
    std::unique_ptr<FinanceMap> finance;
    std::unique_ptr<ExRightsMap> exRights;
};

// Allocated once and never destroyed, so destructors that run at program exit can still reach the
// tables.
FinanceTables& Tables() {
    static FinanceTables& tables = *new FinanceTables();
    return tables;
}

void Report(int line, const std::string& description) {
    AppendErrorReport(kModule, kSource, line, description);
}

// New maps get as many buckets as there are instruments in the regular bourses.
template <typename Map>
std::unique_ptr<Map> NewMap() {
    auto map = std::make_unique<Map>();
    const int instruments = CollectStocks(nullptr, 0);
    if (instruments > 0) map->Reserve(static_cast<size_t>(instruments));
    return map;
}

// Drops the fraction and clamps, because casting a double outside the int32_t range is undefined:
// -1.9 gives -1, 3e9 gives 2147483647 and NaN gives 0.
int32_t ToInt32(double v) {
    if (!(v == v)) return 0;
    v = std::trunc(v);
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(v);
}

uint32_t ToUInt32(double v) {
    if (!(v > 0)) return 0;
    v = std::trunc(v);
    if (v >= static_cast<double>(std::numeric_limits<uint32_t>::max())) {
        return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(v);
}

// Reads the file to load; for an import also whether it could be read at all.
bool ReadSource(const std::string& path, std::string* bytes, bool import) {
    base::FileError error;
    if (base::ReadWholeFile(path, bytes, &error)) return true;
    // The caller goes on to parse these empty bytes, which yields an empty map. An unreadable
    // standard file is passed over silently.
    bytes->clear();
    if (import) Report(__LINE__, FileErrorText(error));
    return false;
}

// The standard file becomes a copy of the imported one; the maps are already replaced.
void CopyOverStandard(const std::string& standard, const std::string& bytes) {
    base::FileError error;
    if (!base::AtomicReplaceFile(standard, bytes, &error)) Report(__LINE__, FileErrorText(error));
}

// --- curfinance.fin ---

std::unique_ptr<FinanceMap> ParseFinance(const std::string& bytes) {
    auto map = NewMap<FinanceMap>();
    if (bytes.size() < kFinanceHeadSize) return map;
    // Whole division drops a cut-off record at the end: a file of 350 bytes has 342 after the
    // head, which makes 2 records and leaves 10 bytes unread.
    const size_t count = (bytes.size() - kFinanceHeadSize) / kFinanceRecordSize;
    for (size_t i = 0; i < count; ++i) {
        const char* record = bytes.data() + kFinanceHeadSize + i * kFinanceRecordSize;
        auto data = std::make_unique<HisFinanceData>();
        std::memset(data.get(), 0, sizeof(HisFinanceData));
        data->flag = 1;
        // The first 4 bytes of the struct do not come from the file; from there on its fields must
        // lie exactly as they do in the file.
        std::memcpy(reinterpret_cast<char*>(data.get()) + 4, record + 10, kFinanceDataBytes);
        map->Insert(le::FieldText(record + 4, 6), std::move(data));  // the first code wins
    }
    return map;
}

void SaveFinance() {
    const FinanceMap* map = Tables().finance.get();
    if (map == nullptr || map->empty()) return;
    std::string bytes;
    le::PutZeros(bytes, kFinanceHeadSize);
    map->ForEach([&](const std::string& code, const std::unique_ptr<HisFinanceData>& data) {
        le::PutZeros(bytes, 4);
        le::PutField(bytes, code, 6);
        le::PutBytes(bytes, reinterpret_cast<const char*>(data.get()) + 4, kFinanceDataBytes);
    });
    CopyOverStandard(GetStandardFinancePath(), bytes);
}

// --- default.PWR ---

struct ParsedExRights {
    std::unique_ptr<ExRightsMap> map;
    int events = 0;
    int32_t latestTime = 0;
};

ParsedExRights ParseExRights(const std::string& bytes) {
    ParsedExRights parsed;
    parsed.map = NewMap<ExRightsMap>();
    const char* data = bytes.data();
    const size_t size = bytes.size();
    // The first group head is at 12, its code at 14 and its events from 28. After one event the -1
    // stands at 48 and the next head at 52; a -1 in place of a head ends the parse.
    size_t offset = kExRightsHeadSize;
    auto endMark = [&](size_t at) { return at + 4 > size || le::I32(data + at) == -1; };
    // Every item is read only when it lies inside the data as a whole.
    while (!endMark(offset) && offset + kExRightsGroupHeadSize <= size) {
        const std::string code = le::FieldText(data + offset + 2, 6);
        offset += kExRightsGroupHeadSize;
        auto events = std::make_shared<ExRightsArray>();
        const bool fresh = parsed.map->Insert(code, events);  // a repeated code keeps its first
        while (!endMark(offset)) {
            // A cut-off event ends the parse, but the groups and events read up to here are kept.
            if (offset + kExRightsEventSize > size) return parsed;
            const char* item = data + offset;
            const int32_t time = le::I32(item);
            auto event = std::make_shared<ChuQuanData>();
            std::memset(event.get(), 0, sizeof(ChuQuanData));
            event->flag = 1;
            event->date = TimeToDateLong(time);
            event->bonusRatio = le::F32(item + 4);
            event->rightsRatio = le::F32(item + 8);
            event->rightsPrice = le::F32(item + 12);
            event->dividend = le::F32(item + 16);
            // The factor is the shares held after the event for each one before it; the cash term
            // is the cash paid in less the dividend. A bonus of 0.1, rights of 0.2 at 5.00 and a
            // dividend of 0.3 give 1.3 and 0.7.
            event->factor = event->rightsRatio + (event->bonusRatio + 1.0f);
            if (event->factor == 0.0f) event->factor = 1.0f;
            event->cashTerm = event->rightsPrice * event->rightsRatio - event->dividend;
            // Events of a repeated code are decoded and counted all the same, since that moves the
            // offset to the next group, but they are not stored.
            if (fresh) events->push_back(std::move(event));
            if (parsed.events == 0 || time > parsed.latestTime) parsed.latestTime = time;
            ++parsed.events;
            offset += kExRightsEventSize;
        }
        offset += 4;  // the -1 that ends the group
    }
    return parsed;
}

void SaveExRights() {
    const ExRightsMap* map = Tables().exRights.get();
    if (map == nullptr || map->empty()) return;
    std::string bytes;
    le::PutZeros(bytes, kExRightsHeadSize);
    map->ForEach([&](const std::string& code, const std::shared_ptr<ExRightsArray>& events) {
        le::PutZeros(bytes, 2);
        le::PutField(bytes, code, 6);
        le::PutZeros(bytes, 8);
        // The factor and cashTerm are not written, because ParseExRights works them out again. A
        // code without events still gets its head and end mark.
        for (const ExRightsEvent& event : *events) {
            if (!event) continue;
            le::Put32(bytes,
                      static_cast<uint32_t>(LongToTime(static_cast<uint32_t>(event->date), 0)));
            le::PutF32(bytes, event->bonusRatio);
            le::PutF32(bytes, event->rightsRatio);
            le::PutF32(bytes, event->rightsPrice);
            le::PutF32(bytes, event->dividend);
        }
        le::Put32(bytes, 0xFFFFFFFFu);
    });
    CopyOverStandard(GetStandardExRightsPath(), bytes);
}

// The event values are decimal ratios and prices written as single-precision floats; they are
// read back as the shortest decimals that give those floats, so that 1000 shares with a factor
// of 1.3 come out as 1300, not as 1299 from the float's 1.29999995.
double AsDecimal(float f) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, f);
    double value = f;
    if (written.ec == std::errc()) std::from_chars(text, written.ptr, value);
    return value;
}

struct EventTerms {
    double factor, cashTerm, rightsRatio, rightsPrice, dividend;
};

EventTerms TermsOf(const ChuQuanData& e) {
    EventTerms t{AsDecimal(e.factor), AsDecimal(e.cashTerm), AsDecimal(e.rightsRatio),
                 AsDecimal(e.rightsPrice), AsDecimal(e.dividend)};
    // The forward formula divides by the factor, so a zero must not get through.
    if (t.factor == 0) t.factor = 1;
    return t;
}

// The chain node stores only the event's address and does not own it, so the event must outlive
// any use of the chain. When the pool gives no chain, the flags are set but no event is attached.
void MarkBar(StockDay* bar, ChuQuanData* event, ChainArray* pool) {
    bar->flags |= kBarExRightsDay | kBarInfoAttached;
    if (bar->chain == nullptr) bar->chain = pool->NewChain();
    if (bar->chain == nullptr) return;
    if (ChainNode* node = bar->chain->GetNth(1)) node->value = reinterpret_cast<intptr_t>(event);
}

}  // namespace

std::string GetStandardFinancePath() {
    return GetAppSubDirectory(kSubDirSetting) + "curfinance.fin";
}

std::string GetStandardExRightsPath() { return GetAppSubDirectory(kSubDirSetting) + "default.PWR"; }

// An empty path loads the standard file, the standard path itself saves the table and returns 0,
// and any other path imports that file and copies it over the standard one. Returns the number of
// codes loaded, or 0 when an import fails. Loading the standard file installs whatever was parsed,
// even an empty map.
int LoadCurrentFinanceFile(const std::string& path) {
    const std::string standard = GetStandardFinancePath();
    if (!path.empty() && base::EqualsNoCase(path, standard)) {
        SaveFinance();
        return 0;
    }
    const bool import = !path.empty();
    try {
        std::string bytes;
        const bool read = ReadSource(import ? path : standard, &bytes, import);
        std::unique_ptr<FinanceMap> parsed = ParseFinance(bytes);
        if (import) {
            // A failed import keeps both the map and the standard file.
            if (!read) return 0;
            if (parsed->empty()) {
                Report(__LINE__, base::Format("导入的财务文件%s中没有财务数据", path.c_str()));
                return 0;
            }
            CopyOverStandard(standard, bytes);
        }
        Tables().finance = std::move(parsed);
        return static_cast<int>(Tables().finance->size());
    } catch (const std::bad_alloc&) {
        Report(__LINE__, kMemoryExceptionText);
        return 0;
    }
}

int LoadExRightsFile(const std::string& path) {
    const std::string standard = GetStandardExRightsPath();
    if (!path.empty() && base::EqualsNoCase(path, standard)) {
        SaveExRights();
        return 0;
    }
    const bool import = !path.empty();
    try {
        std::string bytes;
        const bool read = ReadSource(import ? path : standard, &bytes, import);
        ParsedExRights parsed = ParseExRights(bytes);
        if (import) {
            if (!read) return 0;
            if (parsed.map->empty()) {
                Report(__LINE__, base::Format("导入的除权文件%s中没有除权数据", path.c_str()));
                return 0;
            }
            CopyOverStandard(standard, bytes);
        }
        Tables().exRights = std::move(parsed.map);
        // Without events latestTime is still 0 and belongs to no event, so the stored date is left
        // alone.
        if (parsed.events > 0) {
            if (base::AppProfile* profile = GetApplicationProfile()) {
                const int date = TimeToDateLong(parsed.latestTime);
                const std::string text =
                    base::Format("%04d%02d%02d", date / 10000, date / 100 % 100, date % 100);
                profile->WriteProfileString("LastUpdated", "exright.dat", text.c_str());
            }
        }
        return static_cast<int>(Tables().exRights->size());
    } catch (const std::bad_alloc&) {
        Report(__LINE__, kMemoryExceptionText);
        return 0;
    }
}

// The record belongs to the table: the pointer is valid until a load installs a new map or
// FreeFinanceDataMap is called.
const HisFinanceData* FindFinanceData(const CodeInfo* key, int /*unused*/) {
    FinanceMap* map = Tables().finance.get();
    if (key == nullptr || map == nullptr) return nullptr;
    std::unique_ptr<HisFinanceData>* data = map->Find(key->GetCode());
    return data != nullptr ? data->get() : nullptr;
}

int FreeFinanceDataMap(bool deleteMap) {
    if (Tables().finance) Tables().finance->Clear();
    if (deleteMap) Tables().finance.reset();
    return 0;
}

// Clearing leaves a map to which FindExRightsData can add again; deleting makes that lookup return
// null and AdjustBarsForExRights return -1 until the next load. Lists already handed out live on
// through their shared_ptr.
int FreeExRightsMap(bool deleteMap) {
    if (Tables().exRights) Tables().exRights->Clear();
    if (deleteMap) Tables().exRights.reset();
    return 0;
}

// An unknown code gets an empty list that stays in the table, so later lookups share it and see
// changes made through it. Such codes are also saved, as groups without events.
std::shared_ptr<ExRightsArray> FindExRightsData(const CodeInfo* key) {
    ExRightsMap* map = Tables().exRights.get();
    if (key == nullptr || map == nullptr) return nullptr;
    const std::string code = key->GetCode();
    if (std::shared_ptr<ExRightsArray>* events = map->Find(code)) return *events;
    auto events = std::make_shared<ExRightsArray>();
    map->Insert(code, events);
    return events;
}

int GetExRightsData(const CodeInfo* key, ExRightsArray* out) {
    if (out != nullptr) out->clear();
    std::shared_ptr<ExRightsArray> events = FindExRightsData(key);
    if (!events) return 0;
    if (out != nullptr) *out = *events;
    return static_cast<int>(events->size());
}

// Rescales the bars in place and returns count, or -1 with the bars untouched for a null argument,
// mode 0 or a missing table. Bars already adjusted would be rescaled again.
int AdjustBarsForExRights(StockDay* bars, int count, const CodeInfo* key, int mode) {
    if (bars == nullptr || key == nullptr || mode == 0 || !Tables().exRights) return -1;
    if (mode == 1) mode = kExRightsForward;
    const std::shared_ptr<ExRightsArray> events = FindExRightsData(key);
    const int unit = GetStockPriceUnit(key);
    for (int i = 0; i < count; ++i) AdjustBarForExRights(&bars[i], *events, mode, unit, nullptr);
    return count;
}

// Bar prices are integers scaled by priceUnit: with 100, 1330 means 13.30. Forward rescales bars
// before an event, backward those on or after it, and other modes only look for an event on the
// bar's date. Each event works on the truncated result of the one before, so the list order
// matters.
void AdjustBarForExRights(StockDay* bar, const ExRightsArray& events, int mode, int priceUnit,
                          ChainArray* chainPool) {
    if (bar == nullptr) return;
    const double unit = priceUnit > 0 ? priceUnit : 1;
    // A minute bar's day, with its year counted from 1990.
    const int64_t day = bar->date > 99999999u
                            ? (static_cast<int64_t>(bar->date / 10000 / 10000) + 1990) * 10000 +
                                  (bar->date / 10000) % 10000
                            : 0;
    // A date of 3405201030 gives the day 20240520, while a day of 0 means that the date has eight
    // digits already. A minute bar's raw date equals no eight-digit event date, so it is never
    // marked.
    const int64_t barDate = bar->date;
    ChuQuanData* mark = nullptr;

    if (mode == kExRightsForward) {
        for (const ExRightsEvent& event : events) {
            if (!event) continue;
            const ChuQuanData& e = *event;
            const bool after = barDate < e.date || (day > 0 && day < e.date);
            if (e.flag == 1 && after) {
                const EventTerms t = TermsOf(e);
                const double factor = t.factor;
                auto price = [&](int32_t p) {
                    // With factor 1.3, cash term -0.3 and unit 100, 1330 becomes (13.30 - 0.3) /
                    // 1.3 * 100 = 1000.
                    return ToInt32((p / unit + t.cashTerm) / factor * unit);
                };
                bar->open = price(bar->open);
                bar->high = price(bar->high);
                bar->low = price(bar->low);
                bar->close = price(bar->close);
                bar->amount = ToInt32(bar->amount * factor);
                bar->volume = ToUInt32(bar->volume * factor);
                bar->price28 = price(bar->price28);
            } else if (barDate == e.date) {
                mark = event.get();
            }
        }
    } else if (mode == kExRightsBackward) {
        for (const ExRightsEvent& event : events) {
            if (!event) continue;
            const ChuQuanData& e = *event;
            const bool onOrBefore = (day == 0 && barDate >= e.date) || (day > 0 && day >= e.date);
            if (e.flag == 1 && onOrBefore) {
                const EventTerms t = TermsOf(e);
                const double factor = t.factor;
                auto price = [&](int32_t p) {
                    // Inverse of the forward formula: with factor 1.3, no rights and a dividend of
                    // 0.3, 1000 becomes (10 * 1.3 + 0.3) * 100 = 1330.
                    return ToInt32(
                        (p / unit * factor - t.rightsRatio * t.rightsPrice + t.dividend) * unit);
                };
                bar->open = price(bar->open);
                bar->high = price(bar->high);
                bar->low = price(bar->low);
                bar->close = price(bar->close);
                bar->amount = ToInt32(bar->amount * factor);
                bar->volume = ToUInt32(bar->volume * factor);
            }
        }
        // Needs its own pass, because here a bar on the event date is both rescaled and marked. Of
        // several events on that date the last one is taken.
        for (const ExRightsEvent& event : events) {
            if (event && barDate == event->date) mark = event.get();
        }
    } else {
        for (const ExRightsEvent& event : events) {
            if (event && barDate == event->date) {
                mark = event.get();
                break;
            }
        }
    }

    // Without a pool the flags and chain stay as they are; AdjustBarsForExRights calls it this way
    // to change the numbers only.
    if (chainPool == nullptr) return;
    if (mark != nullptr) {
        MarkBar(bar, mark, chainPool);
        return;
    }
    // Removes the mark of an earlier call, so that the bar does not keep pointing to an event that
    // no longer applies.
    bar->flags &= static_cast<uint16_t>(~kBarExRightsDay);
    if (bar->chain != nullptr) {
        if (ChainNode* node = bar->chain->GetNth(1)) node->value = 0;
    }
}

FormulaValueCell GetFinanceValue(const HisFinanceData* record, int column) {
    if (record == nullptr) return kInvalidNumber;
    // Two column ranges fill one array without a gap: 11151 to 11159 give values 0 to 8, and 11172
    // to 11199 give 9 to 36. The columns between them are invalid.
    if (column >= 11151 && column <= 11159) return record->values[column - 11151];
    if (column >= 11172 && column <= 11199) return record->values[column - 11163];
    return kInvalidNumber;
}

FormulaValueCell GetShareBase(const HisFinanceData* record, const CodeInfo* key) {
    if (key == nullptr) return kInvalidNumber;
    double value;
    if (key->IsSubType(2)) {
        value = GetFinanceValue(record, 11155);
    } else if (IsIndexMarket(key->marketType)) {
        value = 0;
    } else {
        value = GetFinanceValue(record, 11157);
    }
    // A missing value must stay equal to kInvalidNumber, so only real ones are scaled: 5000 gives
    // 500000.
    if (std::trunc(value) != kInvalidNumber) value *= 100;
    return value;
}
