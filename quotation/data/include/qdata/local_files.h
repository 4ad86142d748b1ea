// The local data tree: its two root folders, the folder, name and extension of every kind of
// data file, the limits of bar files and the day-index entries of the typed history files.
// Paths are Windows form (GBK, '\' separators).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/code_info.h"
#include "common/finance_data.h"

namespace base {
class AppProfile;
class File;
}  // namespace base

// Kind codes of the data files: period kinds of the bar requests and quote request types.
inline constexpr uint16_t kKindDayBars = 0x0010;
inline constexpr uint16_t kKindFiveMinuteBars = 0x0030;
inline constexpr uint16_t kKindMinuteBars = 0x00C0;

// Bar files: plain arrays of 40-byte records.
inline constexpr size_t kStoredBarSize = 40;
inline constexpr int64_t kBarFileMaxBytes = 2000000;
inline constexpr int64_t kBarFileMaxRecords = 10000;

// The stored form of one bar, little-endian.
#pragma pack(push, 1)
struct StoredStockDay {
    uint32_t date;  // yyyymmdd, or the minute date number (unsigned: it passes INT32_MAX)
    int32_t open;
    int32_t high;
    int32_t low;
    int32_t close;
    int32_t amount;
    uint32_t volume;
    int32_t field28;
    int32_t field32;  // flags word of the bar
    int32_t field36;  // carried as it stands
};
#pragma pack(pop)
static_assert(sizeof(StoredStockDay) == kStoredBarSize);

// The in-memory bar of a stored one (the low half of the flags word becomes the bar's flags).
inline StockDay ToStockDay(const StoredStockDay& s) {
    StockDay d;
    d.date = s.date;
    d.open = s.open;
    d.high = s.high;
    d.low = s.low;
    d.close = s.close;
    d.amount = s.amount;
    d.volume = s.volume;
    d.price28 = s.field28;
    d.flags = static_cast<uint16_t>(s.field32);
    return d;
}
// The stored form of an in-memory bar (its attached information is not stored).
inline StoredStockDay ToStoredStockDay(const StockDay& d) {
    StoredStockDay s{};
    s.date = d.date;
    s.open = d.open;
    s.high = d.high;
    s.low = d.low;
    s.close = d.close;
    s.amount = d.amount;
    s.volume = d.volume;
    s.field28 = d.price28;
    s.field32 = d.flags;
    return s;
}

// Fixes the data root (profile section "数据读取路径", key "盘后数据", default program folder +
// "data\") and the intraday folder (key "盘中数据", default program folder + "LOND\dat\"), and
// creates data root + "qsinfo\", data root + "OTHER\" and the intraday folder. Runs once per
// process; reads the application profile when there is one.
void InitDataRoots();
// The same work without the once-only flag, on the given profile (may be null).
void FixDataRoots(base::AppProfile* profile);
const std::string& GetDataRoot();
const std::string& GetIntradayFolder();

// The path of a data file of `code` (may be null) and `kind`; mode 0 or 2; `folder` replaces
// the market folder when not empty; `period` is the bar request's multiplier (may be null).
// Creates the kind folder when the mode is 2 or no folder is given. A code that is not plain
// text (a separator, a colon or "..") gives an empty path: codes come from servers.
std::string BuildDataFilePath(const CodeInfo* code, uint16_t kind, int mode,
                              std::string_view folder, const uint16_t* period);

// The bars of a bar file's bytes, in file order; kBadLength (nothing read) when the length is not
// a whole number of records.
enum class BarFileRead { kRead, kEmpty, kBadLength };
BarFileRead ParseBarFileBytes(std::string_view bytes, std::vector<StockDay>* bars);

// The file's length, 0 when it cannot be read.
int64_t GetFileLength(std::string_view path);
// Binary, read-write, no sharing restriction; `existing` false creates or truncates. Null for
// an empty path or a failure.
std::unique_ptr<base::File> OpenDataFile(std::string_view path, bool existing);
// True when the first four bytes read as 0x04034B50.
bool IsZipFile(std::string_view path);

// The file key of a futures contract (market word kept, code rebuilt by exchange); false when
// the contract has none. `kindIndex` is the market's kind index (exchange 0x4400 needs it).
bool FuturesFileCode(const CodeInfo& code, CodeInfo* fileKey, int kindIndex = 0);

// Empties a bar file over the limits (more than 2,000,000 bytes or 10,000 records); true when
// it did. `length` is the file's length.
bool TruncateOversizedBarFile(std::string_view path, int64_t length);

// Rewrites the bar file of the bar request `body` (multiplier at 0, period kind at 10, code at
// 12; at least 20 bytes) with `count` bars. `loginFlags` is the flags word of the last login
// answer (bit 0x4000: any standard period). Every outcome but success goes to the run log.
bool SaveAfterCloseData(const char* body, size_t bodySize, const StoredStockDay* records, int count,
                        uint32_t loginFlags);

// Day entry of tick, order-book and index-detail files (16 bytes stored).
class CHisDataIndex {
  public:
    static constexpr size_t kStoredSize = 16;
    virtual ~CHisDataIndex() = default;
    virtual bool IsValid() const { return offset > 0 && count != 0 && capacity >= count; }
    void Load(const unsigned char* bytes);  // kStoredSize bytes
    void Save(unsigned char* bytes) const;  // reserved word written as 0

    uint32_t date = 0;
    int32_t offset = 0;
    uint16_t count = 0;
    uint16_t capacity = 0;
};

// Day entry of trend files (192 bytes stored): the 16 bytes above and the 176-byte day block.
class CHisTrendDataIndex : public CHisDataIndex {
  public:
    static constexpr size_t kStoredSize = 192;
    static constexpr size_t kDayInfoSize = 176;
    bool IsValid() const override;
    void Load(const unsigned char* bytes);  // kStoredSize bytes
    void Save(unsigned char* bytes) const;

    unsigned char dayInfo[kDayInfoSize] = {};  // its first word repeats the date
};
