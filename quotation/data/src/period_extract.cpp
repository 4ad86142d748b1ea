/*
 * Builds longer-period bars from stored ones and keeps the per-market file of mass records.
 * ExtractPeriodBars optionally adjusts the source bars for ex-rights events, then lets GroupSize
 * decide how many bars belong together and MergeBars fold them into one. The file half works
 * through OpenMassDataFile, which ties a file to the current trade date of its market: reading and
 * writing both go through it, and a file with another date is emptied on opening.
 */
#include "qdata/period_extract.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "common/app_directory.h"
#include "common/finance_data.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "qdata/local_files.h"
#include "qdata/market_dir.h"

namespace {

constexpr const char* kModule = "RUVuraDar";
constexpr const char* kSource = "MassDataFile";

// The eight-byte date starts at offset 4, which is not aligned for it, so the fields are copied in
// one by one. The first 16 bytes are what OpenMassDataFile compares.
void MassHead(unsigned char* head, int32_t tradeDate) {
    std::memset(head, 0, kMassDataHeadSize);
    const int32_t tag = kMassDataTag, constant = 2003;
    const int64_t date = tradeDate;
    std::memcpy(head, &tag, 4);
    std::memcpy(head + 4, &date, 8);
    std::memcpy(head + 12, &constant, 4);
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An impossible month gets the largest length, which keeps the table index in range.
    if (month < 1 || month > 12) return 31;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a valid yyyymmdd date, or -1.
int64_t DayNumber(uint32_t date) {
    const int y = static_cast<int>(date / 10000), m = static_cast<int>(date / 100 % 100),
              d = static_cast<int>(date % 100);
    if (y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return -1;
    // Years are counted from March, so a leap day falls at the end of its year and needs no
    // special case. For 20240304 the era is 5, yoe 24, doy 3 and doe 8769, which gives 730485 +
    // 8769 - 719468 = 19786.
    const int yy = y - (m <= 2);
    const int era = yy / 400;
    const int yoe = yy - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<int64_t>(era) * 146097 + doe - 719468;
}

// Minute offset of a bar in its trading day, or -1 when it cannot be placed.
int MinuteOffset(uint32_t date, const MarketTypeInfo* market) {
    const int hhmm = static_cast<int>(date % 10000);
    const int minutes = hhmm / 100 * 60 + hhmm % 100;
    // Without market data a fixed day of 9:30 to 11:30 and 13:00 to 15:00 is assumed. 570 is 9:30
    // in minutes, so a bar at 10:00 gets offset 30.
    if (market == nullptr) {
        if (hhmm >= 930 && hhmm <= 1130) return minutes - 570;
        if (hhmm >= 1300 && hhmm <= 1500) return minutes - 659;
        return -1;
    }
    int before = 0;
    for (const TradingSession& s : market->sessions) {
        const int open = s.open, close = s.close;
        // A -1 on either side marks the end of the list, not a gap in it.
        if (open == -1 || close == -1) break;
        if (open <= minutes && minutes <= close) return before + minutes - open;
        // Adding 1440 gives a session that runs past midnight its true length: 21:00 to 2:30 is
        // 150 - 1260 + 1440 = 330 minutes.
        before += (close - open + 1440) % 1440;
    }
    return -1;
}

// Number of bars from `first` that form the next result bar.
int GroupSize(const StoredStockDay* bars, int first, int count, int kind, int multiplier,
              const MarketTypeInfo* market) {
    // The result is at least 1 in every branch, which the loop in ExtractPeriodBars needs to move
    // forward. A bar whose date cannot be placed forms a group of its own.
    const int left = count - first;
    const uint32_t d0 = bars[first].date;
    int n = 1;
    if (kind == 16 && multiplier == 30) {
        // Year and month together: bars a year apart are different months.
        const int limit =
            DaysInMonth(static_cast<int>(d0 / 10000), static_cast<int>(d0 / 100 % 100));
        while (n < left && n < limit && bars[first + n].date / 100 == d0 / 100) ++n;
    } else if (kind == 16 && multiplier == 7) {
        const int64_t day0 = DayNumber(d0);
        if (day0 >= 0) {
            // Day 0 was a Thursday, hence the 3. A week starting with Wednesday 20240306 has
            // weekday 2 and rest 4, so it can take bars up to Sunday 20240310.
            const int weekday = static_cast<int>((day0 + 3) % 7);  // 0 Monday .. 6 Sunday
            const int64_t rest = 6 - weekday;
            while (n < left && n < 7) {
                const int64_t day = DayNumber(bars[first + n].date);
                // A date that runs backwards also ends the week, so unsorted bars are not pulled
                // into it.
                if (day < 0 || day - day0 > rest || day < day0) break;
                ++n;
            }
        }
    } else if (kind == 16) {
        // Other multipliers count bars rather than calendar days; the lower bound covers a
        // multiplier of 0.
        n = std::max(1, std::min(multiplier, left));
    } else if ((kind == 48 || kind == 192) && multiplier > 1) {
        const int period = kind == 48 ? 5 * multiplier : multiplier;
        const int offset0 = MinuteOffset(d0, market);
        if (offset0 >= 0) {
            // Slots end on multiples of the period, and the end belongs to the slot. With a period
            // of 15, offsets 5, 10 and 15 form one bar, and 20 opens the slot ending at 30.
            const int64_t slotEnd = static_cast<int64_t>((offset0 + period - 1) / period) * period;
            while (n < left) {
                const uint32_t d = bars[first + n].date;
                const int offset = MinuteOffset(d, market);
                // The part above the last four digits is the day, so a slot never reaches into the
                // next one.
                if (d / 10000 != d0 / 10000 || offset < 0 || offset > slotEnd) break;
                ++n;
            }
        }
    }
    return n;
}

// The source bars adjusted for the instrument's ex-rights events into *out; false (nothing
// made) when the instrument has none.
bool AdjustStoredBars(const StoredStockDay* source, int count, const CodeInfo& code, int mode,
                      std::vector<StoredStockDay>* out) {
    std::vector<StockDay> days(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) days[static_cast<size_t>(i)] = ToStockDay(source[i]);
    // On a negative result *out has not been touched, and the caller goes on with the original
    // bars.
    if (AdjustBarsForExRights(days.data(), count, &code, mode) < 0) return false;
    // Starts from the source so that the date and the fields not listed below keep their stored
    // values.
    out->assign(source, source + count);
    for (int i = 0; i < count; ++i) {
        const StockDay& d = days[static_cast<size_t>(i)];
        StoredStockDay& s = (*out)[static_cast<size_t>(i)];
        s.open = d.open;
        s.high = d.high;
        s.low = d.low;
        s.close = d.close;
        s.amount = d.amount;
        s.volume = d.volume;
        s.field28 = d.price28;
    }
    return true;
}

StoredStockDay MergeBars(const StoredStockDay* bars, int n) {
    if (n == 1) return bars[0];
    // The last bar provides the date, the close and field28; the rest is rebuilt below. A single
    // bar is returned unchanged instead, with field32 and field36 as stored.
    StoredStockDay out = bars[n - 1];
    out.open = bars[0].open;
    out.amount = 0;
    out.volume = 0;
    out.field32 = 0;
    out.field36 = 0;
    // Sums of stored bars can pass the 32-bit fields: they stop at the fields' limits.
    int64_t amount = 0;
    uint64_t volume = 0;
    for (int i = 0; i < n; ++i) {
        out.high = std::max(out.high, bars[i].high);
        out.low = std::min(out.low, bars[i].low);
        amount += bars[i].amount;
        volume += bars[i].volume;
        // The first marked bar with a nonzero field36 supplies the pair, and later ones are
        // ignored.
        if ((bars[i].field32 & 0x80) != 0 && out.field36 == 0) {
            out.field32 = bars[i].field32 & 0xFFFF;
            out.field36 = bars[i].field36;
        }
    }
    out.amount = static_cast<int32_t>(std::clamp<int64_t>(amount, INT32_MIN, INT32_MAX));
    out.volume = static_cast<uint32_t>(std::min<uint64_t>(volume, UINT32_MAX));
    return out;
}

}  // namespace

// Reads the multiplier at 0, the kind at 10 and, for the adjustment, the code at 12 from the
// request body. Bars must come in ascending time order, since groups are formed from neighbours.
std::vector<StoredStockDay> ExtractPeriodBars(const StoredStockDay* source, int count,
                                              const char* body, size_t bodySize,
                                              uint32_t loginFlags, const MarketTypeInfo* market,
                                              int exRightsMode) {
    if (source == nullptr || count <= 0 || body == nullptr || bodySize < 12) return {};
    uint16_t multiplier;
    uint16_t kind;
    std::memcpy(&multiplier, body, 2);
    std::memcpy(&kind, body + 10, 2);
    // Declared out here because source may point into it until the function returns.
    std::vector<StoredStockDay> adjusted;
    // Adjusting comes before merging, so a merged bar does not mix prices from before and after an
    // event. A body too short to hold the code skips this step.
    if (exRightsMode != 0 && kind == 16 && bodySize >= 20) {
        CodeInfo code;
        std::memcpy(&code, body + 12, sizeof code);
        if (AdjustStoredBars(source, count, code, exRightsMode, &adjusted))
            source = adjusted.data();
    }
    // The bars go back unmerged, but with any adjustment already applied.
    if (multiplier == 1 || (loginFlags & 0x4000) != 0) {
        return {source, source + count};
    }
    if (kind == 224) return {};
    std::vector<StoredStockDay> result;
    result.reserve(static_cast<size_t>(count));
    for (int consumed = 0; consumed < count;) {
        const int n = GroupSize(source, consumed, count, kind, multiplier, market);
        result.push_back(MergeBars(source + consumed, n));
        consumed += n;
    }
    return result;
}

// Creates the folder as a side effect. Kinds other than the two named ones get the folder itself,
// with its closing backslash.
std::string GetOtherDataFilePath(uint16_t market, uint16_t kind) {
    char name[260];
    MarketDirName(market, name, sizeof name);
    std::string folder = GetDataRoot() + name + "\\";
    while (!folder.empty() &&
           (folder.back() == ' ' || folder.back() == '\\' || folder.back() == '/')) {
        folder.pop_back();
    }
    folder += "\\OTHER\\";
    CreateDirectoryPath(folder, true);
    char file[32];
    if (kind == 0x0205) {
        // Widening through a signed type makes high market numbers print eight digits: 0x8100
        // gives "FFFF8100.GEN", while 0x1100 gives "1100.GEN".
        std::snprintf(file, sizeof file, "%X.GEN",
                      static_cast<unsigned>(static_cast<int32_t>(static_cast<int16_t>(market))));
    } else if (kind == 0x0901) {
        // The name is the same for every market, so the folder alone tells the files apart.
        std::snprintf(file, sizeof file, "%X.MSS", 0x0901u);
    } else {
        return folder;
    }
    return folder + file;
}

// Returns 1 with the file open and a valid head in place. The file position then depends on the
// path taken, so callers must seek before they read or write.
int OpenMassDataFile(base::File* file, uint16_t market, bool reset) {
    const CQXBourseInfo* bourse = GetMarketBourseInfo(market);
    if (file == nullptr || bourse == nullptr) return 0;
    const std::string path = GetOtherDataFilePath(market, 0x0901);
    if (!file->Open(path, base::File::modeReadWrite | base::File::shareDenyNone |
                              base::File::typeBinary | base::File::modeCreate |
                              base::File::modeNoTruncate)) {
        return 0;
    }
    try {
        unsigned char fresh[kMassDataHeadSize];
        MassHead(fresh, bourse->image.tradeDate);
        unsigned char stored[kMassDataHeadSize] = {};
        file->SeekToBegin();
        const size_t got = file->Read(stored, sizeof stored);
        // The date field holds the date in both halves' place as written; compare the three
        // words that identify the day.
        if (reset || got != sizeof stored || std::memcmp(stored, fresh, 16) != 0) {
            file->SetLength(0);
            file->SeekToBegin();
            file->Write(fresh, sizeof fresh);
        }
        return 1;
    } catch (const base::FileException& e) {
        AppendErrorReport(kModule, kSource, __LINE__, FileErrorText(e.error()));
        file->Abort();
        return 0;
    }
}

int ReadMassData(std::string* buffer, uint16_t market) {
    if (buffer == nullptr) return 0;
    buffer->clear();
    base::File file;
    // Even a read may create the file, or empty one left from another trade date.
    if (!OpenMassDataFile(&file, market, false)) return 0;
    try {
        const int64_t length = file.GetLength() - static_cast<int64_t>(kMassDataHeadSize);
        // Only whole records count; a torn tail is left where it is.
        const size_t bytes =
            length > 0 ? static_cast<size_t>(length) / kMassRecordSize * kMassRecordSize : 0;
        buffer->assign(bytes, '\0');
        file.Seek(kMassDataHeadSize, base::File::begin);
        if (file.Read(buffer->data(), bytes) != bytes) buffer->clear();
        file.Close();
    } catch (const base::FileException& e) {
        AppendErrorReport(kModule, kSource, __LINE__, FileErrorText(e.error()));
        file.Abort();
        buffer->clear();
    }
    return buffer->empty() ? 0 : 1;
}

// Each file touched is replaced, not extended, so a call has to bring all records its markets
// should keep.
int WriteMassData(const void* records, int16_t count) {
    if (records == nullptr || count <= 0) return 0;
    // Collected per file first, so a market in two runs of one call keeps both (sub-markets of
    // one bourse share its file).
    std::map<std::string, std::pair<uint16_t, std::string>> byFile;
    const auto* bytes = static_cast<const char*>(records);
    for (int i = 0; i < count; ++i) {
        const char* rec = bytes + static_cast<size_t>(i) * kMassRecordSize;
        uint16_t market;
        std::memcpy(&market, rec + 4, 2);
        // The market number sits at byte 4 of each record. Grouping by path rather than by number
        // is what joins markets with a common folder.
        auto& slot = byFile[GetOtherDataFilePath(market, 0x0901)];
        slot.first = market;
        slot.second.append(rec, kMassRecordSize);
    }
    int result = 1;
    for (const auto& [path, run] : byFile) {
        const auto& [market, data] = run;
        base::File file;
        // Any market of the group will do here, because they all lead to the same path. A failure
        // is remembered in the result while the remaining files are still written.
        if (!OpenMassDataFile(&file, market, true)) {
            result = 0;
            continue;
        }
        try {
            // After the reset this is the position right behind the new head.
            file.SeekToEnd();
            file.Write(data);
            file.Close();
        } catch (const base::FileException& e) {
            AppendErrorReport(kModule, kSource, __LINE__, FileErrorText(e.error()));
            file.Abort();
            result = 0;
        }
    }
    return result;
}
