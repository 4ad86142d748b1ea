// Storing the answers that arrive from the quote servers: quotes into the market trend files,
// trend, tick and order-book days into the typed history files, finance, "81" and mass data
// files. Every answer is measured against its own length before anything is read from it.
#include <base/file.h>
#include <base/text.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "common/compact_quote.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "qdata/history_file.h"
#include "qdata/period_extract.h"
#include "qdata/qx_disk.h"
#include "qdata/trend_file.h"
#include "qx_disk_answer_util.h"
#include "qx_disk_store_bytes.h"

namespace qdata::store {

void LogShortAnswer(uint16_t type, size_t length) {
    AppendRunLogLine(base::Format("实时数据保存:数据长度错误,类型%04X,长度%zu", type, length));
}

void LogRefusedName(std::string_view name) {
    AppendRunLogLine("实时数据保存:文件名不合法:" + std::string(name));
}

// Refuses any ".." inside the name, so "a..txt" fails as well as "..". Separators, colons and
// wildcards are refused too, which leaves a name that cannot point to another folder or drive.
// Bytes from 0x80 up pass, as names may hold non-ASCII text.
bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) return false;
    }
    return true;
}

std::string SafeFileNameOfPath(std::string_view path) {
    // A path that climbs out of its folder is hostile as a whole, not only its last element.
    size_t start = 0;
    // Checks the path element by element: "a/../b.txt" is refused although its last element is a
    // plain name, and "a/b.txt" gives "b.txt". When no separator is left, end becomes the path's
    // size and start moves one past it, which ends the loop.
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") {
            LogRefusedName(path);
            return {};
        }
        start = end + 1;
    }
    const size_t slash = path.find_last_of("\\/");
    const std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    // A path that ends in a separator has an empty last element and is refused here.
    if (!IsPlainFileName(name)) {
        LogRefusedName(path);
        return {};
    }
    return name;
}

bool ReplaceFile(const std::string& path, std::string_view bytes) {
    if (path.empty()) return false;
    return base::AtomicReplaceFile(path, bytes);
}

}  // namespace qdata::store

namespace {

using qdata::store::AnswerView;
using qdata::store::LogShortAnswer;

constexpr int kTickSize = 24;
constexpr int kTickHeadTicks = 18;
constexpr int kMinuteEntrySize = 36;
constexpr int kOtherDataSize = 24;
constexpr int kRealTimeAreaOffset = 24;  // of the real-time record inside the position area
// 16 + 24 = 40. Reads of the whole position record use 40, while WriteInstrumentPosition counts
// from the start of the position area and takes 24 for the same bytes.
constexpr int kPositionRealTimeOffset = 16 + kRealTimeAreaOffset;  // inside the 310-byte record
constexpr int kMinMinuteSlots = 241;
constexpr int kMaxTradingMinutes = 1440;

// The length of one real-time record of the code's market, as the local answers read it.
int RealTimeSize(const CodeInfo& code) { return qx_disk_detail::RealTimeRecordSize(code); }

// The market's trend file, made and attached to its bourse when missing; null when that fails.
CQXTrendFile* GetMarketTrendFile(uint16_t market) {
    // The bourse owns the trend file, so callers get a borrowed pointer. When attaching fails the
    // new object stays with the bourse, and the next call tries to attach it again.
    CQXBourseInfo* bourse = GetMarketBourseInfo(market);
    if (bourse == nullptr) return nullptr;
    if (!bourse->trendFile) bourse->trendFile = std::make_unique<CQXTrendFile>();
    auto* file = dynamic_cast<CQXTrendFile*>(bourse->trendFile.get());
    if (file == nullptr || AttachBourse(*file, *bourse, false) != 1) return nullptr;
    return IsTrendFileReady(file) ? file : nullptr;
}

bool IsKnownInstrument(const CodeInfo& code) { return FindStock(&code, false) != nullptr; }

// An unknown market gives 0, which the callers treat as no date and store nothing under.
int32_t CurrentTradingDate(uint16_t market) {
    const CQXBourseInfo* bourse = GetMarketBourseInfo(market);
    return bourse != nullptr ? bourse->image.tradeDate : 0;
}

// The typed history file of the code and kind; empty when the code may not name a file.
std::string HistoryFilePath(const CodeInfo& code, uint16_t kind) {
    // The code comes from the answer and becomes part of a path, so its text is checked before any
    // path is built from it.
    if (!CQXDisk::IsValidCodeText(code)) {
        qdata::store::LogRefusedName(code.GetCode());
        return {};
    }
    return BuildDataFilePath(&code, kind, 0, "", nullptr);
}

// 0x0201 and 0x0203: per record the code, the other-data block and the real-time record. The
// list is measured first: an answer whose records run past its end stores none of them.
int StoreRealTimeRecords(CQXDisk& disk, const AnswerView& a, bool keepOtherDataOfLast) {
    const int count = a.I16(16);
    // One walk serves both passes so that measuring and storing cannot disagree about the layout.
    // It returns -1 when a record passes the answer's end, else the number of records stored; the
    // first pass writes nothing.
    auto walk = [&](bool store) {
        size_t offset = 20;
        int stored = 0;
        for (int i = 0; i < count; ++i) {
            if (!a.Has(offset, sizeof(CodeInfo))) return -1;
            CodeInfo code;
            std::memcpy(&code, a.At(offset), sizeof code);
            // A code with invalid text is treated like a market without real-time records: the
            // size becomes 0 and the list ends there, even if the count announces more.
            const int rt = CQXDisk::IsValidCodeText(code) ? RealTimeSize(code) : 0;
            if (rt == 0) {
                // The record that ends the list is not needed whole.
                if (store && keepOtherDataOfLast && a.Has(offset + 8, kOtherDataSize) &&
                    IsKnownInstrument(code)) {
                    disk.WriteInstrumentPosition(code, a.At(offset + 8), 0, kOtherDataSize);
                }
                break;
            }
            // The step depends on the market. An index record takes 8 + 24 + 80 = 112 bytes, so
            // after one at offset 20 the next begins at 132.
            if (!a.Has(offset, 8 + kOtherDataSize + rt)) return -1;
            // An instrument the tables do not list is stepped over, and the records behind it are
            // still stored.
            if (store && IsKnownInstrument(code)) {
                disk.WriteInstrumentPosition(code, a.At(offset + 8 + kOtherDataSize),
                                             kRealTimeAreaOffset, rt);
                disk.WriteInstrumentPosition(code, a.At(offset + 8), 0, kOtherDataSize);
                ++stored;
            }
            offset += 8 + kOtherDataSize + rt;
        }
        return stored;
    };
    if (walk(false) < 0) {
        LogShortAnswer(a.Type(), a.size());
        return 0;
    }
    // Success needs at least one whole record stored; the other-data block of a closing record
    // does not count.
    return walk(true) > 0 ? 1 : 0;
}

// 0x0202: records of selected fields; the fields not carried keep their stored values.
int StoreFieldTable(CQXDisk& disk, const AnswerView& a) {
    const int32_t dataLength = a.I32(24);
    if (dataLength <= 0 || dataLength > 10000) return 0;
    if (!a.Has(28, static_cast<size_t>(dataLength))) {
        LogShortAnswer(a.Type(), a.size());
        return 0;
    }
    // The masks are cut to 28 and 6 bits, so higher bits in the answer cannot select a field.
    const uint32_t mask1 = a.U32(16) & 0x0FFFFFFF;
    const uint32_t mask2 = a.U32(20) & 0x3F;
    const auto* p = reinterpret_cast<const uint8_t*>(a.At(28));
    size_t left = static_cast<size_t>(dataLength);
    int stored = 0;
    while (left > 0) {
        if (left < sizeof(CodeInfo)) {
            LogShortAnswer(a.Type(), a.size());
            break;
        }
        CodeInfo code;
        std::memcpy(&code, p, sizeof code);
        int32_t values[kCompactValueCount] = {};
        int32_t extras[kCompactExtraCount] = {};
        unsigned char position[kPositionRecordSize];
        CQXTrendFile* file = nullptr;
        // Just listed, non-index stocks whose stored position can be read are updated. The others
        // are still unpacked into zeroed arrays, because only unpacking tells where the next
        // record begins.
        const bool take = IsKnownInstrument(code) &&
                          GetMarketCategory(code.marketType) == kCategoryStock &&
                          !IsIndexMarket(code.marketType) &&
                          (file = GetMarketTrendFile(code.marketType)) != nullptr &&
                          file->ReadPosition(code, position, sizeof position) == 1;
        if (take) {
            // The stored values are loaded before unpacking, which overwrites just the fields the
            // masks select. Without this step the missing fields would be written back as 0.
            std::memcpy(values, position + kPositionRealTimeOffset, sizeof values);
            std::memcpy(extras, position + 16, sizeof extras);
        }
        const uint8_t* next = UnpackMaskedValues(p, left, mask1, mask2, values, extras);
        // The records have no fixed length, so after one that cannot be unpacked the next cannot
        // be found. The loop ends, and the records stored before it are kept.
        if (next == nullptr) {
            LogShortAnswer(a.Type(), a.size());
            break;
        }
        if (take) {
            disk.WriteInstrumentPosition(code, values, kRealTimeAreaOffset, sizeof values);
            disk.WriteInstrumentPosition(code, extras, 0, sizeof extras);
            ++stored;
        }
        left -= static_cast<size_t>(next - p);
        p = next;
    }
    return stored > 0 ? 1 : 0;
}

// 0x0205: the "81" file of the market, rewritten whole.
int StoreFileEightyOne(const AnswerView& a) {
    const int16_t mask = a.I16(16);
    const int16_t count = a.I16(18);
    if (mask < 1 || count < 1) return 0;
    // Each set bit of the mask stands for one column of 16 bytes per row. A mask of 5 has two
    // bits, so 10 rows take 24 + 10 x 2 x 16 = 344 bytes.
    const size_t columns = static_cast<size_t>(std::popcount(static_cast<uint16_t>(mask)));
    const size_t bytes = 24 + static_cast<size_t>(count) * columns * 16;
    if (!a.Has(0, bytes)) {
        LogShortAnswer(a.Type(), a.size());
        return 0;
    }
    // The number at offset 22 is appended to the market's path, so each number has its own file.
    // The 24-byte head is stored with the rows; bytes behind them are left out.
    const std::string path =
        GetOtherDataFilePath(a.Code().marketType, 0x0205) + std::to_string(a.I16(22));
    if (!qdata::store::ReplaceFile(path, std::string_view(a.data(), bytes))) {
        AppendErrorReport(qdata::store::kModule, qdata::store::kSourceFile, __LINE__,
                          "打开81文件失败");
        return 0;
    }
    return 1;
}

// 0x0304, 0x0309: one trend day with its day information block.
int StoreTrendDay(const AnswerView& a) {
    // The fixed part must be present before the point count at 188 can be read. With 241 points of
    // 20 bytes the answer then needs 192 + 4820 = 5012 bytes.
    if (!a.Has(0, 192)) {
        LogShortAnswer(a.Type(), a.size());
        return 0;
    }
    const int points = a.U16(188);
    if (points < 1) return 0;
    if (!a.Has(192, static_cast<size_t>(points) * 20)) {
        LogShortAnswer(a.Type(), a.size());
        return 0;
    }
    const int32_t date = a.I32(16);
    if (date <= 0) {
        LogShortAnswer(a.Type(), a.size());
        return 0;
    }
    // Both answer types share the history file of kind 0x0304, so a later answer of either type
    // goes to the same place.
    const std::string path = HistoryFilePath(a.Code(), 0x0304);
    if (path.empty()) return 0;
    unsigned char entry[CHisTrendDataIndex::kStoredSize] = {};
    // The day information sits at offset 16 both in the answer and in the index entry. The first
    // 16 bytes of the entry are handed to WriteDay as zeros.
    std::memcpy(entry + 16, a.At(16), CHisTrendDataIndex::kDayInfoSize);
    CHisDataFile file(path, kHisTagTrend);
    if (file.Load() != 1) return 0;
    return file.WriteDay(a.At(192), points, entry, date);
}

// 0x0305, 0x0601 (ticks) and 0x0605 (index detail) of the current trading day.
int StoreTicks(CQXDisk& disk, const AnswerView& a) {
    const uint16_t type = a.Type();
    const CodeInfo code = a.Code();
    // The short layout has its count at 16 and records from 20; type 0x0305 has a larger head,
    // with the count at 204 and records from 208.
    size_t first = 20;
    int count = 0;
    int recordSize = kTickSize;
    if (type == 0x0305) {
        if (!a.Has(0, 208)) {
            LogShortAnswer(type, a.size());
            return 0;
        }
        count = a.U16(204);
        first = 208;
    } else {
        count = a.U16(16);
        if (type == 0x0605) recordSize = 16;
    }
    if (!a.Has(first, static_cast<size_t>(count) * recordSize)) {
        LogShortAnswer(type, a.size());
        return 0;
    }
    if (type == 0x0305) {
        const int rt = RealTimeSize(code);
        // The longest real-time record, 164 bytes, ends at 40 + 164 = 204, inside the 208 bytes
        // checked above. The quote is written before the tick count is tested, so an answer
        // without ticks still updates it.
        if (rt > 0) disk.WriteInstrumentPosition(code, a.At(40), kRealTimeAreaOffset, rt);
        disk.WriteInstrumentPosition(code, a.At(16), 0, kOtherDataSize);
    }
    // The day comes from the bourse's trading date and not from the answer. Without a known date
    // the ticks are not stored.
    const int32_t date = CurrentTradingDate(code.marketType);
    if (count < 1 || date <= 0) return 0;
    const std::string path = HistoryFilePath(code, 0x0305);
    if (path.empty()) return 0;
    // Ticks and index detail use the same path and differ in the tag, which has to match the
    // record size chosen above.
    CHisDataFile file(path, type == 0x0605 ? kHisTagIndexDetail : kHisTagTicks);
    if (file.Load() != 1) return 0;
    return file.WriteDay(a.At(first), count, nullptr, date);
}

// 0x0602: one order-book day; today's stored day is never replaced by a shorter one.
int StoreOrderBook(const AnswerView& a) {
    if (!a.Has(0, 28)) {
        LogShortAnswer(a.Type(), a.size());
        return 0;
    }
    const CodeInfo code = a.Code();
    const int32_t count = a.I32(24);
    if (count < 1) return 0;
    if (!a.Has(28, static_cast<size_t>(count) * 96)) {
        LogShortAnswer(a.Type(), a.size());
        return 0;
    }
    const int32_t today = CurrentTradingDate(code.marketType);
    // A date of 0 in the answer means the current trading day.
    const int32_t date = a.I32(20) == 0 ? today : a.I32(20);
    if (date <= 0) return 0;
    const std::string path = HistoryFilePath(code, 0x0602);
    if (path.empty()) return 0;
    CHisDataFile file(path, kHisTagOrderBook);
    if (file.Load() != 1) return 0;
    if (date == today) {
        unsigned char entry[CHisDataIndex::kStoredSize] = {};
        // Asks for the index entry alone, without the day's data, to learn the stored record count
        // at offset 12. With 500 stored and 480 arriving the stored day stays and 0 is returned;
        // an equal count is written again. Other dates are written without this comparison.
        if (file.ReadDay(nullptr, entry, date, -1, 0, today) == 1) {
            uint16_t stored;
            std::memcpy(&stored, entry + 12, sizeof stored);
            if (stored > count) return 0;
        }
    }
    return file.WriteDay(a.At(28), count, nullptr, date);
}

// 0x0802: the instrument's finance records, rewritten whole.
int StoreFinance(const AnswerView& a) {
    const int count = a.U16(16);
    if (!a.Has(20, static_cast<size_t>(count) * 160)) {
        LogShortAnswer(a.Type(), a.size());
        return 0;
    }
    const std::string path = HistoryFilePath(a.Code(), 0x0802);
    if (path.empty()) return 0;
    // Replaces the whole file, so the answer must carry the complete set of records. A count of 0
    // passes the length check and leaves an empty file.
    return qdata::store::ReplaceFile(path, std::string_view(a.At(20), count * 160u)) ? 1 : 0;
}

// 0x0901: big-order records for the mass data files.
int StoreMassData(const AnswerView& a) {
    const int32_t count = a.I32(144);
    if (count < 1) return 0;
    // WriteMassData takes a 16-bit count, so more than 32767 records are refused whole; a plain
    // cast would turn such a count into a wrong one.
    if (count > INT16_MAX || !a.Has(148, static_cast<size_t>(count) * kMassRecordSize)) {
        LogShortAnswer(a.Type(), a.size());
        return 0;
    }
    return WriteMassData(a.At(148), static_cast<int16_t>(count));
}

}  // namespace

int CQXDisk::OnSaveAnswer(uint32_t code, const char* answer, int length, int lengthAgain) {
    // The caller passes the length twice, and a difference between the two means the answer is not
    // used. SendData discards the result of this call.
    if (code != 0x0C11 || answer == nullptr || length <= 0 || length != lengthAgain) return 0;
    try {
        return WriteAnswer(answer, length, 0);
    } catch (const std::bad_alloc&) {
        AppendErrorReport(qdata::store::kModule, qdata::store::kSourceFile, __LINE__,
                          kMemoryExceptionText);
        return 0;
    } catch (...) {
        // A failed store leaves the stored data as they were; the quote display goes on.
        return 0;
    }
}

int CQXDisk::WriteAnswer(const char* answer, int length, int /*value*/) {
    // The head must be complete before the type and the code are read from it; each store function
    // then checks what its own layout needs.
    if (answer == nullptr || length < static_cast<int>(kAnswerHeadSize)) {
        AppendRunLogLine("实时数据保存:数据头错误");
        return 0;
    }
    const AnswerView a(answer, static_cast<size_t>(length));
    const uint16_t type = a.Type();
    // Answers about one instrument are kept only for instruments the tables list.
    auto known = [&] { return IsKnownInstrument(a.Code()); };
    switch (type) {
        case 0x0201:
            return StoreRealTimeRecords(*this, a, false);
        case 0x0203:
            return StoreRealTimeRecords(*this, a, true);
        case 0x0202:
            return StoreFieldTable(*this, a);
        case 0x0205:
            return StoreFileEightyOne(a);
        case 0x0301:
        case 0x0302:
        case 0x0303:
        case 0x0603:
        case 0x060B:
        case 0x0702:
        case 0x0703:
        case 0x0704:
        case 0x0705:
        case 0x0706:
            return known() ? WriteTrendAnswer(answer, length) : 0;
        case 0x0304:
        case 0x0309:
            return known() ? StoreTrendDay(a) : 0;
        case 0x0305:
        case 0x0601:
        case 0x0605:
            return known() ? StoreTicks(*this, a) : 0;
        case 0x0602:
            return known() ? StoreOrderBook(a) : 0;
        case 0x0802:
            return known() ? StoreFinance(a) : 0;
        case 0x0901:
            return StoreMassData(a);
        case 0x0A08:
            return qdata::store::StoreCommentaryAnswer(*this, a);
        case 0x0501:
        case 0x0502:
        case 0x0503:
        case 0x0504:
            return qdata::store::StoreInformationFile(*this, a);
        case 0x0505:
            return qdata::store::StoreDeliveredFile(*this, a);
        default:
            return 0;
    }
}

int CQXDisk::WriteInstrumentPosition(const CodeInfo& code, const void* data, int offset,
                                     int length) {
    // The offset counts from the start of the position area: 0 for the other data, 24 for the
    // real-time record. Without a usable trend file nothing is written and the result is 0.
    CQXTrendFile* file = GetMarketTrendFile(code.marketType);
    return file != nullptr ? file->WritePositionPart(code, data, offset, length) : 0;
}

// Turns the points of one answer type into 36-byte minute entries. Each type carries only some
// fields of an entry, so the stored entries are loaded first and the new fields laid over them.
// Type 0x0603 carries ticks instead and goes directly to StoreTrendRecord.
int CQXDisk::WriteTrendAnswer(const char* answer, int length) {
    if (answer == nullptr || length < static_cast<int>(kAnswerHeadSize)) return 0;
    const AnswerView a(answer, static_cast<size_t>(length));
    const uint16_t type = a.Type();
    const CodeInfo code = a.Code();

    if (type == 0x0603) {
        const int32_t ticks = a.I32(16);
        if (ticks < 1) return 0;
        if (!a.Has(20, static_cast<size_t>(ticks) * kTickSize)) {
            LogShortAnswer(type, a.size());
            return 0;
        }
        return StoreTrendRecord(code, nullptr, nullptr, a.At(20), ticks, nullptr, 0);
    }

    // Where the points lie, how big each is, and the answer's fixed part before them.
    const bool indexTrend = type >= 0x0702 && type <= 0x0706;
    size_t pointsAt = 20;
    size_t pointSize = 8;
    int64_t n = 0;
    if (indexTrend) {
        if (!a.Has(0, 100)) {
            LogShortAnswer(type, a.size());
            return 0;
        }
        // Index answers have a 100-byte head: the real-time record of 80 bytes from 16 to 96, then
        // the point count.
        n = a.I32(96);
        pointsAt = 100;
        pointSize = type == 0x0703 ? 8 : type == 0x0704 ? 12 : 16;
    } else {
        n = a.U16(16);
        // These two types carry other data at 20 and the real-time record at 44. The longest
        // record ends at 44 + 164 = 208, where the points begin.
        if (type == 0x0301 || type == 0x0302) pointsAt = 208;
        if (type == 0x060B) pointSize = 4;
    }
    if (n < 1) return 0;
    // Checked before the entries are allocated, so the buffer's size follows points the answer
    // really holds and not just the count it claims.
    if (!a.Has(pointsAt, static_cast<size_t>(n) * pointSize)) {
        LogShortAnswer(type, a.size());
        return 0;
    }

    std::string stored;
    if (CQXTrendFile* file = GetMarketTrendFile(code.marketType)) {
        file->ReadTrendRecord(code, &stored, nullptr, 0);
    }
    // A stored record is the tick head followed by the minute entries. One no longer than the head
    // holds no entries and must not reach the subtraction, which would wrap.
    const size_t storedEntries = stored.size() > kTrendTickHeadSize
                                     ? (stored.size() - kTrendTickHeadSize) / kMinuteEntrySize
                                     : 0;
    std::vector<char> entries(static_cast<size_t>(n) * kMinuteEntrySize, 0);
    // Copies the stored entries that have a new point. With 100 stored and 120 points, the last 20
    // start as zeros; with 241 stored and 120 points, the later 121 are not carried into this
    // write. A stored record shorter than the head copies nothing.
    std::memcpy(entries.data(), stored.data() + std::min(stored.size(), kTrendTickHeadSize),
                std::min<size_t>(storedEntries, static_cast<size_t>(n)) * kMinuteEntrySize);

    for (int64_t i = 0; i < n; ++i) {
        const char* point = a.At(pointsAt + static_cast<size_t>(i) * pointSize);
        char* entry = entries.data() + i * kMinuteEntrySize;
        auto put = [&](int entryOffset, int pointOffset, int bytes) {
            std::memcpy(entry + entryOffset, point + pointOffset, static_cast<size_t>(bytes));
        };
        // Types fill different parts of an entry, so they add up: 0x0301 sets bytes 0 to 7 of a
        // minute, and a later 0x0303 sets bytes 12 to 19 and leaves the first ones. The offsets
        // here and the point sizes above must be changed together.
        switch (type) {
            case 0x0301:
            case 0x0302:
            case 0x0703:
                put(0, 0, 4), put(4, 4, 4);
                break;
            case 0x0303:
                put(12, 0, 4), put(16, 4, 4);
                break;
            case 0x060B:
                put(20, 0, 4);
                break;
            case 0x0702:
            case 0x0705:
                put(0, 0, 4), put(4, 4, 4), put(24, 8, 2), put(26, 10, 2), put(28, 12, 2);
                break;
            case 0x0704:
                put(0, 0, 4), put(4, 4, 4), put(32, 8, 4);
                break;
            case 0x0706:
                put(0, 0, 4), put(4, 4, 4), put(12, 8, 4), put(16, 12, 4);
                break;
            default:
                // Reached before any write, so a type without a layout here changes nothing in the
                // store.
                return 0;
        }
    }
    if (indexTrend) WriteInstrumentPosition(code, a.At(16), kRealTimeAreaOffset, 80);
    const int count = static_cast<int>(std::min<int64_t>(n, INT32_MAX));
    if (type == 0x0301 || type == 0x0302) {
        return StoreTrendRecord(code, a.At(44), a.At(20), nullptr, 0, entries.data(), count);
    }
    return StoreTrendRecord(code, nullptr, nullptr, nullptr, 0, entries.data(), count);
}

// Writes the quote to the position area if one is given, then either ticks or minute entries into
// the trend record. Ticks win when both are passed. The quote stays written even if the function
// then returns 0 for want of either.
int CQXDisk::StoreTrendRecord(const CodeInfo& code, const char* realTime, const char* otherData,
                              const char* ticks, int tickCount, const char* entries,
                              int entryCount) {
    CQXTrendFile* file = GetMarketTrendFile(code.marketType);
    if (file == nullptr) return 0;
    if (realTime != nullptr) {
        const int rt = RealTimeSize(code);
        if (rt > 0) WriteInstrumentPosition(code, realTime, kRealTimeAreaOffset, rt);
        if (otherData != nullptr) WriteInstrumentPosition(code, otherData, 0, kOtherDataSize);
    }

    int slots = kMinMinuteSlots;
    if (MarketTypeInfo* info = GetMarketTypeInfo(code.marketType)) {
        int total = info->totalMinutes;
        // There is one more slot than trading minutes: 330 minutes give 331 slots. Totals up to
        // 241 keep the minimum of 241 slots. A total above 1440 is cut to 1440 in the shared
        // market information too, so later readers see the reduced value.
        if (total > kMinMinuteSlots) {
            if (total > kMaxTradingMinutes) {
                total = kMaxTradingMinutes;
                info->totalMinutes = static_cast<int16_t>(total);
            }
            slots = total + 1;
        }
    }
    // The space asked for is that of a full day, not of the points at hand, so the record can
    // grow: 241 slots take 8676 bytes behind the tick head.
    const int reserve = static_cast<int>(kTrendTickHeadSize) + kMinuteEntrySize * slots;
    // A block made under fewer trading minutes keeps its size: write only what fits it.
    int fit = slots;
    if (const NewStockPositionBase* entry = file->FindEntry(code);
        entry != nullptr && entry->dataOffset != 0) {
        // With room for 241 entries in the existing block and 331 slots in the market, fit becomes
        // 241, and entries past that are left out. A reserve smaller than the head counts as no
        // room and gives 0.
        fit = std::min(fit, std::max(0, entry->reserve - static_cast<int>(kTrendTickHeadSize)) /
                                kMinuteEntrySize);
    }

    // Each call has its own buffer: the data jobs of the worker thread write trend records too.
    std::vector<char> buffer(static_cast<size_t>(reserve), 0);
    int length = 0;
    if (ticks != nullptr && tickCount >= 1) {
        // The head holds 18 ticks. Fewer are placed at its start with zeros behind them; of 50
        // ticks the first 32 are skipped and the last 18 kept. The copy of a full head relies on
        // kTrendTickHeadSize being no more than 18 x 24 = 432 bytes.
        if (tickCount <= kTickHeadTicks) {
            std::memcpy(buffer.data(), ticks, static_cast<size_t>(tickCount) * kTickSize);
        } else {
            std::memcpy(buffer.data(),
                        ticks + static_cast<size_t>(tickCount - kTickHeadTicks) * kTickSize,
                        kTrendTickHeadSize);
        }
        // The whole head is written even for a single tick, so no ticks of an earlier write remain
        // behind the new ones.
        length = static_cast<int>(kTrendTickHeadSize);
    } else if (entries != nullptr && entryCount >= 1) {
        // Entries beyond the block's room are dropped from the end, so the earliest minutes are
        // kept.
        const int m = std::min(entryCount, fit);
        if (m < 1) return 0;
        std::memcpy(buffer.data() + kTrendTickHeadSize, entries,
                    static_cast<size_t>(m) * kMinuteEntrySize);
        length = static_cast<int>(kTrendTickHeadSize) + kMinuteEntrySize * m;
    } else {
        return 0;
    }
    // length is what is written now, while reserve is the full-day size passed along for the
    // block.
    return file->WriteTrendRecord(code, buffer.data(), length, reserve);
}
