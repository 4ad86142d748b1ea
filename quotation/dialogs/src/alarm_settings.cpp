/*
 * Holds what the alarm works with and keeps it in a small binary file: thresholds, the mask of
 * kinds, the instruments with their break prices, and the popup flag. Constructing the settings
 * loads the file through LoadBytes, and saving writes what Bytes builds; both must go through the
 * fields in the same order. The records of hits live in memory only. Running state and popup flag
 * are shared by the whole process, not kept per settings object. The price and name helpers look
 * instruments up under the init packet mutex.
 */
#include "dialogs/alarm_settings.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/file.h"
#include "chart/frame_host.h"
#include "common/app_directory.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "qdata/init_packet_worker.h"

namespace {

constexpr const char* kAlarmFileName = "Setting\\HqAlarm.Dat";
constexpr size_t kThresholdCount = 8;
// The head (thresholds, count, mask, reserved) and the popup flag at the end.
constexpr size_t kHeadBytes = kThresholdCount * 8 + 12;
constexpr size_t kTailBytes = 4;
// The smallest instrument record: an empty code text.
constexpr size_t kMinRecordBytes = 31;
constexpr size_t kCodeChars = 6;
// The archive's short string form ends at 254; 255 announces a wider length, which this file
// never holds.
constexpr uint8_t kWideStringMark = 0xFF;
// A new instrument's break prices lie 5 percent above and below its previous close.
constexpr double kNewStockRatio = 0.05;

// Either 1 for running or -1 for stopped. Atomic, so that it can be read and set from several
// threads without a lock.
std::atomic<int> g_runningState{-1};
std::atomic<int> g_popupOnTrigger{0};

// Reads little-endian values from a byte view; once short, every later read fails too.
class Reader {
  public:
    // Keeps only a view, so the bytes must outlive the reader.
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    template <typename T>
    bool Get(T* out) {
        // The subtraction cannot wrap, since the position never passes the end of the bytes.
        if (failed_ || bytes_.size() - at_ < sizeof(T)) return Fail();
        std::memcpy(out, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool GetBytes(char* out, size_t n) {
        if (failed_ || bytes_.size() - at_ < n) return Fail();
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    size_t Left() const { return failed_ ? 0 : bytes_.size() - at_; }
    bool failed() const { return failed_; }

  private:
    bool Fail() {
        failed_ = true;
        return false;
    }
    std::string_view bytes_;
    size_t at_ = 0;
    bool failed_ = false;
};

// Writes as many bytes as the argument's type has, in the machine's order. Callers cast counts and
// flags to int32_t to fix the width in the file.
template <typename T>
void Put(std::string* out, T v) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    out->append(bytes, sizeof(T));
}

// This is the order of the thresholds in the file, used for reading and writing alike. Another
// order would give saved values to the wrong thresholds. The index must be below kThresholdCount.
double* ThresholdSlot(AlarmThresholds& t, size_t i) {
    double* slots[kThresholdCount] = {&t.rise,          &t.fall,          &t.volumeRatio,
                                      &t.bigTradeMove,  &t.bigTradeLimit, &t.bigTradeShare,
                                      &t.orderRatio,    &t.orderDifference};
    return slots[i];
}

// Takes the mutex itself and must not be called by a thread that holds it already, as std::mutex
// is not recursive.
StockUserInfo* LookUp(const CodeInfo& code) {
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    return FindStock(&code, false);
}

}  // namespace

int GetAlarmRunningState() { return g_runningState.load(); }
void SetAlarmRunningState(int state) { g_runningState = state == 1 ? 1 : -1; }
int GetAlarmPopupOnTrigger() { return g_popupOnTrigger.load(); }
void SetAlarmPopupOnTrigger(int flag) { g_popupOnTrigger = flag ? 1 : 0; }

std::string GetAlarmFilePath() { return GetAppDirectory() + kAlarmFileName; }

// Fails for an unknown instrument before any field is touched. The break prices are in real money,
// the two references in the instrument's unscaled units: a previous close of 10000 at scale 1000
// gives breaks of 10.5 and 9.5 and references of 10000.
bool HqAlarmStockPriData::Init(const CodeInfo& key) {
    StockUserInfo* instrument = LookUp(key);
    if (!instrument) return false;
    code = key;
    const double close = GetPrevClose(key, true);
    upperBreak = close + close * kNewStockRatio;
    lowerBreak = close - close * kNewStockRatio;
    highReference = instrument->prevClose;
    lowReference = instrument->prevClose;
    lastVolume = -1;
    marker = -1;
    return true;
}

bool HqAlarmData::IsSame(const HqAlarmData& other) const {
    return code == other.code && time == other.time && price == other.price && lots == other.lots &&
           reason == other.reason;
}

// The time is hours times 100 plus minutes: 935 becomes "09:35".
std::string HqAlarmData::GetTimeText() const {
    char hours[16], minutes[16];
    std::snprintf(hours, sizeof hours, "%02d", time / 100);
    std::snprintf(minutes, sizeof minutes, "%02d", time % 100);
    return std::string(hours) + ":" + minutes;
}

// An empty path stands for the default file. If it cannot be loaded the object is still usable.
HqAlarmSetting::HqAlarmSetting(std::string path) : path_(path.empty() ? GetAlarmFilePath() : std::move(path)) {
    LoadFile(path_);
}

HqAlarmSetting::~HqAlarmSetting() {
    SaveFile(path_);
    ClearAlarmRecords();
}

int HqAlarmSetting::LoadFile(const std::string& path) {
    std::string bytes;
    if (!base::ReadWholeFile(path, &bytes)) return 0;
    if (LoadBytes(bytes)) return 1;
    // A damaged file goes, so that the next save writes a whole one.
    base::File::Remove(path);
    return 0;
}

// Answers 1 only if everything up to the popup flag was there. Values are stored as they are read,
// so after a 0 the fields before the break already hold the file's values.
int HqAlarmSetting::LoadBytes(std::string_view bytes) {
    Reader in(bytes);
    for (size_t i = 0; i < kThresholdCount; ++i) {
        double value;
        if (!in.Get(&value)) return 0;
        *ThresholdSlot(thresholds, i) = value;
    }
    int32_t count = 0;
    uint32_t mask = 0, reserved = 0;
    if (!in.Get(&count) || !in.Get(&mask)) return 0;
    kindMask = mask;
    if (!in.Get(&reserved)) return 0;
    // Each record is read only when its bytes are there, so a count beyond the file stops at
    // the file's end; a negative one is damage.
    if (count < 0) return 0;
    for (int32_t i = 0; i < count; ++i) {
        auto stock = std::make_unique<HqAlarmStockPriData>();
        stock->lastVolume = 0;
        // The marker is not part of the file and starts at 0 for a loaded instrument.
        stock->marker = 0;
        uint8_t length = 0;
        if (!in.Get(&length) || length == kWideStringMark) return 0;
        // The length is 254 at most here, so the text always keeps a closing zero.
        char text[255] = {};
        if (!in.GetBytes(text, length)) return 0;
        // Takes up to six characters and stops at a zero byte: a text of eight gives its first
        // six.
        std::memcpy(stock->code.code, text, std::min<size_t>(kCodeChars, strnlen(text, length)));
        if (!in.Get(&stock->code.marketType) || !in.Get(&stock->upperBreak) || !in.Get(&stock->lowerBreak) ||
            !in.Get(&stock->highReference) || !in.Get(&stock->lowReference) || !in.Get(&stock->lastVolume))
            return 0;
        stocks_.push_back(std::move(stock));
    }
    int32_t popup = 0;
    if (!in.Get(&popup)) return 0;
    SetAlarmPopupOnTrigger(popup);
    return 1;
}

std::string HqAlarmSetting::Bytes() const {
    std::string out;
    // The head has 8 * 8 + 12 = 76 bytes, the tail 4 and an instrument with a six-character code
    // 37, so three of them need 76 + 4 + 111 = 191.
    out.reserve(kHeadBytes + kTailBytes + stocks_.size() * (kMinRecordBytes + kCodeChars));
    // ThresholdSlot wants a changeable object, which this const method can offer only as a copy.
    AlarmThresholds t = thresholds;
    for (size_t i = 0; i < kThresholdCount; ++i) Put(&out, *ThresholdSlot(t, i));
    Put(&out, int32_t(stocks_.size()));
    Put(&out, kindMask);
    Put(&out, int32_t(0));
    for (const auto& stock : stocks_) {
        // A six-character code fills its field without a closing zero, so the length has to be
        // bounded.
        const size_t n = strnlen(stock->code.code, kCodeChars);
        out.push_back(char(n));
        out.append(stock->code.code, n);
        Put(&out, stock->code.marketType);
        Put(&out, stock->upperBreak);
        Put(&out, stock->lowerBreak);
        Put(&out, stock->highReference);
        Put(&out, stock->lowReference);
        Put(&out, stock->lastVolume);
    }
    Put(&out, int32_t(GetAlarmPopupOnTrigger()));
    return out;
}

bool HqAlarmSetting::SaveFile(const std::string& path) const {
    if (path.empty()) return false;
    return base::AtomicReplaceFile(path, Bytes());
}

// Compares the whole CodeInfo byte by byte, so the same code in another market is another
// instrument.
HqAlarmStockPriData* HqAlarmSetting::FindAlarmStock(const CodeInfo& code) {
    for (const auto& stock : stocks_)
        if (std::memcmp(&stock->code, &code, sizeof(CodeInfo)) == 0) return stock.get();
    return nullptr;
}

// Takes over the record. One that equals a record in the list, searched from the newest back, is
// dropped with the answer 0, so a hit reported twice is listed once.
int HqAlarmSetting::AddAlarmRecord(std::unique_ptr<HqAlarmData> record) {
    if (!record) return 0;
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        if ((*it)->IsSame(*record)) return 0;
    records_.push_back(std::move(record));
    return 1;
}

// Lends the instruments, added to what `out` holds, while the alarm runs. The pointers end when
// the list of instruments is cleared or replaced.
int HqAlarmSetting::CopyAlarmStocks(std::vector<HqAlarmStockPriData*>* out) {
    if (!out || GetAlarmRunningState() != 1) return 0;
    for (const auto& stock : stocks_) out->push_back(stock.get());
    return int(stocks_.size());
}

// Counts how often the market's price unit can be divided by ten: 1000 gives 3, 100 gives 2, 1
// gives 0. Without a main frame it is 3.
int GetPriceDecimals(uint16_t market) {
    if (!GetBaseMainFrame(nullptr)) return 3;
    int unit = GetMarketPriceUnit(market);
    int decimals = 0;
    while (unit / 10 >= 1) {
        unit /= 10;
        ++decimals;
    }
    return decimals;
}

int GetPriceScale(uint16_t market) {
    int scale = 1;
    for (int i = GetPriceDecimals(market); i > 0; --i) scale *= 10;
    return scale;
}

// Answers -1, never scaled, for an unknown instrument. Otherwise 10500 at scale 1000 becomes 10.5.
double GetPrevClose(const CodeInfo& code, bool scaled) {
    StockUserInfo* instrument = LookUp(code);
    if (!instrument) return -1.0;
    const double close = instrument->prevClose;
    return scaled ? close / GetPriceScale(code.marketType) : close;
}

std::string GetStockNameText(const CodeInfo& code) {
    StockUserInfo* instrument = LookUp(code);
    return instrument ? instrument->GetName() : "___";
}

// Allows digits, one dot and a minus in first place: "-1.5" passes, "1.2.3", "1-2" and " 1" do
// not. An empty text passes too, and the callers take it as 0.
bool IsNumberText(std::string_view text) {
    bool dot = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '.' && !dot) {
            dot = true;
            continue;
        }
        if (c == '-' && i == 0) continue;
        return false;
    }
    return true;
}
