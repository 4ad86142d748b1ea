// Intraday answers of the local store: trend and index trend answers from the bourses' trend
// files, and the trend-day, tick, order-book and index-detail answers from the typed history
// files of the instrument.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/stock_manager.h"
#include "qdata/history_file.h"
#include "qdata/qx_disk.h"
#include "qdata/trend_file.h"
#include "qx_disk_answer_util.h"

using namespace qx_disk_detail;

namespace {

// The instrument's trend record (tick head and minute entries) and its position record.
struct TrendRecord {
    // The tick head comes first, then the minute entries. AnswerLastTicks reads ticks from the
    // very start of this string.
    std::string data;
    unsigned char position[kPositionRecordSize] = {};
    size_t minutes() const {
        // The size is compared first because the subtraction is unsigned and would wrap on a
        // record shorter than the head. A partial entry at the end isn't counted.
        return data.size() > kTrendTickHeadSize
                   ? (data.size() - kTrendTickHeadSize) / kMinuteEntrySize
                   : 0;
    }
    // There is no range check, so i must be below minutes(). The pointer is valid only while
    // `data` stays unchanged.
    const char* minute(size_t i) const {
        return data.data() + kTrendTickHeadSize + kMinuteEntrySize * i;
    }
    // The first 16 bytes of the position record are skipped. The other-data block fills the next
    // 24, up to the real-time record at 40.
    const unsigned char* other() const { return position + 16; }
    const unsigned char* realTime() const { return position + 40; }
};

bool ReadTrend(const CodeInfo& code, TrendRecord* out) {
    CQXBaseFile* file = GetReadyTrendFile(code.marketType);
    if (file == nullptr) return false;
    // Only a result of 1 counts as read; each caller gives no answer on false.
    return file->ReadTrendRecord(code, &out->data, out->position,
                                 static_cast<int>(kPositionRecordSize)) == 1;
}

// The current trading date of the code's bourse; false when the bourse is unknown.
bool CurrentDate(const CodeInfo& code, int32_t* date) {
    const CQXBourseInfo* bourse = GetMarketBourseInfo(code.marketType);
    // The date is left untouched when the bourse is unknown, so callers give up on false instead
    // of using their initial 0.
    if (bourse == nullptr) return false;
    *date = bourse->image.tradeDate;
    return true;
}

void Copy(char* to, const char* from, size_t n) { std::memcpy(to, from, n); }

// Loading a history file of another kind starts it afresh, so a read looks at the stored head
// first and leaves a file alone that is not of the kind asked for.
bool HasCompatibleHead(const std::string& path, int32_t tag) {
    base::File file;
    // Opened for reading and without denying others access, so the check doesn't lock out another
    // user of the file.
    if (!file.Open(path,
                   base::File::modeRead | base::File::shareDenyNone | base::File::typeBinary)) {
        return false;
    }
    HisDataFileHead head;
    size_t got = 0;
    // A read error is treated like a short file: the head doesn't count as compatible, and the
    // exception doesn't reach the answer methods.
    try {
        got = file.Read(&head, sizeof head);
    } catch (const base::FileException&) {
        got = 0;
    }
    file.Abort();
    if (got != sizeof head) return false;
    uint16_t recordSize = 0;
    // Each tag has one record size, and the callers divide the bytes they read by that same
    // number. A tag not listed here is refused, so a new kind of file needs a case before it can
    // be read.
    switch (tag) {
        case kHisTagOrderBook:
            recordSize = 96;
            break;
        case kHisTagTrend:
            recordSize = 20;
            break;
        case kHisTagTicks:
            recordSize = 24;
            break;
        case kHisTagIndexDetail:
            recordSize = 16;
            break;
        default:
            return false;
    }
    const uint16_t entrySize = tag == kHisTagTrend ? 192 : 16;
    // Everything in the head must agree before the file is loaded: tag, constant, both sizes, a
    // capacity of 250 and a day count from 0 to 250. A trend file has 192-byte index entries, the
    // other kinds 16-byte ones.
    return head.typeTag == tag && head.constant == kHisFileConstant &&
           head.recordSize == recordSize && head.entrySize == entrySize && head.capacity == 250 &&
           head.dayCount >= 0 && head.dayCount <= head.capacity;
}

}  // namespace

// One day of a typed history file of the code; false when there is no such file or day. The
// file is never made by a read.
static bool ReadHistoryDay(std::unique_ptr<CHisDataFile>& holder, const CodeInfo& code,
                           uint16_t kind, int32_t tag, int32_t selector, int16_t start,
                           int16_t count, int32_t currentDate, std::string* records,
                           unsigned char entry[CHisTrendDataIndex::kStoredSize]) {
    // Checked first, because the code goes into the path built on the next line.
    if (!CQXDisk::IsValidCodeText(code)) return false;
    const std::string path = BuildDataFilePath(&code, kind, 0, "", nullptr);
    // The head test must come before Load, since loading a file of another kind would start it
    // afresh and lose what it holds.
    if (path.empty() || !HasCompatibleHead(path, tag)) return false;
    holder = std::make_unique<CHisDataFile>(path, tag);
    // ReadDay runs only after a successful Load. The file is closed and the holder emptied on
    // failure as well as success, so nothing stays open between requests. The records survive this
    // because they are in the caller's string.
    bool ok = holder->Load() == 1 &&
              holder->ReadDay(records, entry, selector, start, count, currentDate) == 1;
    holder->Close();
    holder.reset();
    return ok;
}

void CQXDisk::AnswerTrend(const char* request, size_t length) {
    if (!IsRequestValid(request, length, 8, 0)) return;
    TrendRecord t;
    if (!ReadTrend(CodeAt(request, 20), &t)) return;
    // The count field in the answer is 16 bits wide, so the entries are capped to match it.
    const size_t n = std::min<size_t>(t.minutes(), 0xFFFF);
    // The fixed part ends at 208, after the other-data block at 20 and the real-time record at 44.
    // A day of 240 minutes takes 8 * 240 + 208 = 2128 bytes.
    const size_t answerLength = 8 * n + 208;
    AnswerBuffer answer;
    if (!answer.Allocate(answerLength)) return;
    char* a = answer.data();
    CopyAnswerHead(a, request);
    Put<uint16_t>(a, 16, static_cast<uint16_t>(n));
    std::memcpy(a + 20, t.other(), kOtherDataSize);
    std::memcpy(a + 44, t.realTime(), kRealTimeAreaSize);
    // Only the first 8 bytes of each minute entry are sent. The other trend answers take further
    // parts of the same entries.
    for (size_t i = 0; i < n; ++i) Copy(a + 208 + 8 * i, t.minute(i), 8);
    Deliver(answer, answerLength);
}

void CQXDisk::AnswerBuySellStrength(const char* request, size_t length) {
    if (!IsRequestValid(request, length, 8, 0x0303)) return;
    TrendRecord t;
    if (!ReadTrend(CodeAt(request, 20), &t)) return;
    const size_t n = std::min<size_t>(t.minutes(), 0xFFFF);
    const size_t answerLength = 8 * n + 20;
    AnswerBuffer answer;
    if (!answer.Allocate(answerLength)) return;
    char* a = answer.data();
    CopyAnswerHead(a, request);
    Put<uint16_t>(a, 16, static_cast<uint16_t>(n));
    // Takes bytes 12 to 19 of each minute entry, the same ones the 0x0706 index trend adds to its
    // records.
    for (size_t i = 0; i < n; ++i) Copy(a + 20 + 8 * i, t.minute(i) + 12, 8);
    Deliver(answer, answerLength);
}

void CQXDisk::AnswerOpenInterest(const char* request, size_t length) {
    if (!IsRequestValid(request, length, 8, 0x060B)) return;
    TrendRecord t;
    if (!ReadTrend(CodeAt(request, 20), &t)) return;
    const size_t n = std::min<size_t>(t.minutes(), 0xFFFF);
    const size_t answerLength = 4 * n + 20;
    AnswerBuffer answer;
    if (!answer.Allocate(answerLength)) return;
    char* a = answer.data();
    CopyAnswerHead(a, request);
    Put<uint16_t>(a, 16, static_cast<uint16_t>(n));
    // Takes the 4 bytes at 20 of each minute entry, so 240 minutes need 4 * 240 + 20 = 980 bytes.
    for (size_t i = 0; i < n; ++i) Copy(a + 20 + 4 * i, t.minute(i) + 20, 4);
    Deliver(answer, answerLength);
}

void CQXDisk::AnswerIndexTrend(const char* request, size_t length) {
    if (!IsRequestValid(request, length, 8, 0)) return;
    const uint16_t type = Get<uint16_t>(request, 0);
    TrendRecord t;
    if (!ReadTrend(CodeAt(request, 20), &t)) return;
    // The record length depends on the type: 8 bytes for 0x0703, 12 for 0x0704 and 16 otherwise.
    // It must cover what the switch below writes, since the buffer is sized from it.
    const size_t size = type == 0x0703 ? 8 : type == 0x0704 ? 12 : 16;
    // Not capped as in AnswerTrend, because the count is written as 32 bits here.
    const size_t n = t.minutes();
    const size_t answerLength = 100 + n * size;
    AnswerBuffer answer;
    if (!answer.Allocate(answerLength)) return;
    char* a = answer.data();
    CopyAnswerHead(a, request);
    // Just the first 80 bytes of the real-time record, which end exactly where the count starts at
    // 96.
    std::memcpy(a + 16, t.realTime(), 80);
    Put<uint32_t>(a, 96, static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i) {
        char* r = a + 100 + size * i;
        const char* m = t.minute(i);
        Copy(r, m, 8);
        switch (type) {
            case 0x0704:
                Copy(r + 8, m + 32, 4);
                break;
            case 0x0706:
                Copy(r + 8, m + 12, 8);
                break;
            case 0x0702:
            case 0x0705:
                // Six bytes after the first 8 make 14, so the last two of the 16-byte record
                // aren't written here.
                Copy(r + 8, m + 24, 6);
                break;
            // Type 0x0703 ends up here; its 8-byte record is already complete.
            default:
                break;
        }
    }
    Deliver(answer, answerLength);
}

void CQXDisk::AnswerTrendDay(const char* request, size_t length) {
    if (!IsRequestValid(request, length, 12, 0x0304)) return;
    const CodeInfo code = CodeAt(request, 20);
    int32_t current = 0;
    if (!CurrentDate(code, &current)) return;
    const int32_t date = Get<int32_t>(request, 28);
    std::string points;
    unsigned char entry[CHisTrendDataIndex::kStoredSize] = {};
    // The request names a day but no range within it, so fixed values for start and count are
    // passed.
    if (!ReadHistoryDay(historyFile_, code, 0x0304, kHisTagTrend, date, -1, 0, current, &points,
                        entry)) {
        return;
    }
    const size_t n = std::min<size_t>(points.size() / 20, 0xFFFF);
    const size_t answerLength = 20 * n + 192;
    AnswerBuffer answer;
    if (!answer.Allocate(answerLength)) return;
    char* a = answer.data();
    CopyAnswerHead(a, request);
    // The day info lies behind the first 16 bytes of the stored index entry. The number of points
    // goes to 188, just ahead of the points at 192.
    std::memcpy(a + 16, entry + 16, CHisTrendDataIndex::kDayInfoSize);
    Put<uint16_t>(a, 188, static_cast<uint16_t>(n));
    std::memcpy(a + 192, points.data(), 20 * n);
    Deliver(answer, answerLength);
}

void CQXDisk::AnswerTicks(const char* request, size_t length) {
    const uint16_t type = Get<uint16_t>(request, 0);
    // Type 0x0604 asks for a past day and carries a range and a day selector, so it needs 16 bytes
    // where the other types need 8.
    const bool pastDay = type == 0x0604;
    if (!IsRequestValid(request, length, pastDay ? 16 : 8, pastDay ? 0x0604 : 0)) return;
    const CodeInfo code = CodeAt(request, 20);
    int32_t current = 0;
    if (!CurrentDate(code, &current)) return;
    // The values for requests other than 0x0604: selector 0 with no range. AnswerIndexDetail
    // passes the same ones.
    int32_t selector = 0;
    int16_t start = -1;
    int16_t count = 0;
    if (pastDay) {
        start = Get<int16_t>(request, 28);
        count = Get<int16_t>(request, 30);
        selector = Get<int32_t>(request, 32);
    }
    std::string ticks;
    unsigned char entry[CHisTrendDataIndex::kStoredSize] = {};
    const bool read = ReadHistoryDay(historyFile_, code, 0x0305, kHisTagTicks, selector, start,
                                     count, current, &ticks, entry);
    // A failed read isn't an error yet: it counts as no ticks, and the type decides below whether
    // an answer still goes out.
    const size_t n = read ? ticks.size() / kTickSize : 0;
    if (type == 0x0305) {
        int32_t other[6] = {};
        unsigned char rt[kRealTimeAreaSize] = {};
        if (!ReadInstrumentPosition(code, other, rt)) return;
        float amount;
        // Offsets 20, 16 and 12 are the words the quote answers call R5, R4 and R3, the first of
        // them a float.
        std::memcpy(&amount, rt + 20, 4);
        const bool trading = amount > 0.0005f ||
                             Get<uint32_t>(reinterpret_cast<char*>(rt), 16) != 0 ||
                             Get<int32_t>(reinterpret_cast<char*>(rt), 12) > 0;
        // Type 0x0305 is answered without ticks as long as the real-time record shows activity: an
        // amount above 0.0005, a nonzero word at 16 or a positive one at 12. The answer then has
        // the quote and a count of 0.
        if (n == 0 && !trading) return;
        const size_t answerLength = 208 + kTickSize * n;
        AnswerBuffer answer;
        if (!answer.Allocate(answerLength)) return;
        char* a = answer.data();
        CopyAnswerHead(a, request);
        std::memcpy(a + 16, other, kOtherDataSize);
        std::memcpy(a + 40, rt, kRealTimeAreaSize);
        Put<uint32_t>(a, 204, static_cast<uint32_t>(n));
        if (n > 0) std::memcpy(a + 208, ticks.data(), kTickSize * n);
        Deliver(answer, answerLength);
        return;
    }
    // The other types carry no quote data, so without ticks there is nothing to send.
    if (n == 0) return;
    const size_t answerLength = 20 + kTickSize * n;
    AnswerBuffer answer;
    if (!answer.Allocate(answerLength)) return;
    char* a = answer.data();
    CopyAnswerHead(a, request);
    Put<uint32_t>(a, 16, static_cast<uint32_t>(n));
    std::memcpy(a + 20, ticks.data(), kTickSize * n);
    Deliver(answer, answerLength);
}

void CQXDisk::AnswerOrderBook(const char* request, size_t length) {
    if (!IsRequestValid(request, length, 16, 0x0602)) return;
    const CodeInfo code = CodeAt(request, 20);
    int32_t current = 0;
    if (!CurrentDate(code, &current)) return;
    const int16_t start = Get<int16_t>(request, 28);
    const int16_t count = Get<int16_t>(request, 30);
    const int32_t date = Get<int32_t>(request, 32);
    std::string records;
    unsigned char entry[CHisTrendDataIndex::kStoredSize] = {};
    if (!ReadHistoryDay(historyFile_, code, 0x0602, kHisTagOrderBook, date, start, count, current,
                        &records, entry)) {
        return;
    }
    // Each record is 96 bytes, the size HasCompatibleHead demands for this tag. Three records give
    // an answer of 28 + 288 = 316 bytes.
    const size_t n = records.size() / 96;
    const size_t answerLength = 28 + 96 * n;
    AnswerBuffer answer;
    if (!answer.Allocate(answerLength)) return;
    char* a = answer.data();
    CopyAnswerHead(a, request);
    // The range is echoed as requested. The number of records actually found follows separately at
    // 24 and may differ from it.
    Put<int16_t>(a, 16, start);
    Put<int16_t>(a, 18, count);
    // Bytes 4 to 7 of the day's index entry are passed on unchanged.
    std::memcpy(a + 20, entry + 4, 4);
    Put<uint32_t>(a, 24, static_cast<uint32_t>(n));
    std::memcpy(a + 28, records.data(), 96 * n);
    Deliver(answer, answerLength);
}

void CQXDisk::AnswerLastTicks(const char* request, size_t length) {
    if (!Fits(length, 28, 2)) return;
    const int count = Get<int16_t>(request, 28);
    // A count below 1 asks for nothing (a negative one would otherwise take the whole record).
    if (count < 1) return;
    TrendRecord t;
    if (!ReadTrend(CodeAt(request, 20), &t) || t.data.empty()) return;
    // The smallest of the requested count, 18 and the whole ticks in the record: a request for 50
    // gets 18 at most.
    const size_t n = std::min<size_t>({static_cast<size_t>(count), 18, t.data.size() / kTickSize});
    if (n < 1) return;
    const size_t answerLength = 20 + kTickSize * n;
    AnswerBuffer answer;
    if (!answer.Allocate(answerLength)) return;
    char* a = answer.data();
    CopyAnswerHead(a, request);
    Put<uint16_t>(a, 16, static_cast<uint16_t>(n));
    // The ticks are copied from the start of the trend record, in their stored order.
    std::memcpy(a + 20, t.data.data(), kTickSize * n);
    Deliver(answer, answerLength);
}

void CQXDisk::AnswerIndexDetail(const char* request, size_t length) {
    if (!IsRequestValid(request, length, 8, 0x0605)) return;
    const CodeInfo code = CodeAt(request, 20);
    int32_t current = 0;
    if (!CurrentDate(code, &current)) return;
    std::string records;
    unsigned char entry[CHisTrendDataIndex::kStoredSize] = {};
    // The path uses kind 0x0305, as in AnswerTicks, and only the tag differs. The stored head
    // therefore decides which of the two gets an answer: a file holding 24-byte ticks is refused
    // here, and one holding 16-byte index details is refused there.
    if (!ReadHistoryDay(historyFile_, code, 0x0305, kHisTagIndexDetail, 0, -1, 0, current, &records,
                        entry)) {
        return;
    }
    // Capped because the count is a 16-bit field, unlike the 32-bit one AnswerTicks writes.
    const size_t n = std::min<size_t>(records.size() / 16, 0xFFFF);
    const size_t answerLength = 20 + 16 * n;
    AnswerBuffer answer;
    if (!answer.Allocate(answerLength)) return;
    char* a = answer.data();
    CopyAnswerHead(a, request);
    Put<uint16_t>(a, 16, static_cast<uint16_t>(n));
    std::memcpy(a + 20, records.data(), 16 * n);
    Deliver(answer, answerLength);
}
