// Quote table answers of the local store: real-time records (0x0201), the field-selected table
// (0x0202) and the sorted report (0x0203), all taken from the bourses' trend files.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/block_file.h"
#include "common/finance_data.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "qdata/qx_disk.h"
#include "qdata/trend_file.h"
#include "qx_disk_answer_util.h"

using namespace qx_disk_detail;

namespace {

// An entry without a usable value gets the key that sorts to the end in the chosen direction: the
// largest int32 when ascending, the smallest when descending. AnswerSortedReport compares keys
// with the same value later on, to send such an entry as a code-only record.
constexpr int32_t kNoValueAscending = 0x7FFFFFFF;
constexpr int32_t kNoValueDescending = static_cast<int32_t>(0x80000000u);

// One chosen instrument of a report: its code, the column value P, R0..R27 and the other-data
// block.
struct SortWorkEntry {
    CodeInfo code;
    // Set by AnswerSortedReport from ColumnValue before SortKey runs. It stays 0 in the field
    // table, which doesn't use it.
    int32_t p = 0;
    // The first 112 bytes of the real-time area, taken as 32-bit words. SortKey reads R[5] as the
    // bits of a float and, for column 10069, R[4] as unsigned.
    int32_t r[28] = {};
    int32_t other[6] = {};
};

// A block name from a request becomes a file name: plain names only.
bool IsPlainBlockName(const std::string& name) {
    // The name comes from the request, so path separators, a drive colon, wildcards and ".." are
    // refused before ReadBlockFile sees it. The test for ".." looks anywhere in the name, so
    // "a..b" is refused as well.
    if (name.empty() || name.find("..") != std::string::npos) return false;
    return name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

// The NUL-terminated text at `offset`, never past the request's end.
std::string TextAt(const char* request, size_t length, size_t offset, size_t maxLength) {
    // An offset at or past the end gives an empty string, which also keeps the subtraction below
    // from wrapping. Text without a NUL ends at the request's end or at maxLength, whichever comes
    // first.
    if (offset >= length) return {};
    const size_t n = std::min(length - offset, maxLength);
    const char* p = request + offset;
    return std::string(p, strnlen(p, n));
}

// The size of e->r decides the copy, so realTime must hold at least 112 bytes. Whatever lies
// beyond R27 is dropped here, which is why AnswerSortedReport reads the position a second time.
void FillFromPosition(SortWorkEntry* e, const int32_t other[6], const unsigned char* realTime) {
    std::memcpy(e->other, other, sizeof e->other);
    std::memcpy(e->r, realTime, sizeof e->r);
}

// The instruments of a report by its selector: the listed codes (0x0800), the codes of a block
// file (0x0400), or the entries of a market's trend file.
std::vector<SortWorkEntry> ChooseInstruments(const char* request, size_t length, uint16_t selector,
                                             size_t codeCountAt, size_t codesAt,
                                             size_t blockNameAt) {
    std::vector<SortWorkEntry> chosen;
    // An instrument whose position can't be read is left out, so the result may be shorter than
    // the list of codes. Repeated codes stay repeated.
    auto addByCode = [&chosen](const CodeInfo& code) {
        SortWorkEntry e;
        e.code = code;
        int32_t other[6];
        unsigned char rt[kRealTimeAreaSize];
        if (!ReadInstrumentPosition(code, other, rt)) return;
        FillFromPosition(&e, other, rt);
        chosen.push_back(e);
    };
    if (selector == 0x0800) {
        // The three offsets come from the caller because the two requests are laid out
        // differently: 30, 32 and 36 in the field table, 32, 36 and 40 in the sorted report.
        if (!Fits(length, codeCountAt, 2)) return chosen;
        const uint16_t n = Get<uint16_t>(request, codeCountAt);
        // The stated count is only an upper limit, and the loop stops at the first code that
        // doesn't fit in the request. A count of 5 followed by 24 bytes of codes gives 3 lookups.
        for (size_t i = 0; i < n && Fits(length, codesAt + 8 * i, 8); ++i) {
            addByCode(CodeAt(request, codesAt + 8 * i));
        }
        return chosen;
    }
    if (selector == 0x0400) {
        const std::string name = TextAt(request, length, blockNameAt, 260);
        if (!IsPlainBlockName(name)) return chosen;
        GlobalBlock block;
        const int n = ReadBlockFile(&block, name.c_str());
        const char* keys = static_cast<const char*>(block.data());
        // A result of zero or below from ReadBlockFile adds nothing, and the keys pointer isn't
        // touched then.
        for (int i = 0; i < n; ++i) addByCode(CodeAt(keys, 8 * static_cast<size_t>(i)));
        return chosen;
    }
    CQXBaseFile* file = GetReadyTrendFile(selector);
    if (file == nullptr) return chosen;
    int count = 0;
    // The entries are held in a local string, so the pointers taken into it below stay valid for
    // the whole loop.
    const std::string entries = file->GetIndexEntries(&count);
    // Selectors with a high byte below 0x13 name one market type exactly: 0x1201 takes only
    // entries of type 0x1201. From 0x1300 on the looser match below applies.
    const bool exact = (selector & 0xFF00) < 0x1300;
    for (int i = 0; i < count; ++i) {
        const char* entry = entries.data() + kTrendEntrySize * static_cast<size_t>(i);
        const CodeInfo code = CodeAt(entry, 0);
        const uint16_t m = code.marketType;
        // The looser match wants the same market index and agreement in at least one of the bits
        // 0x0100 and 0x0200. With selector 0x1300, where both bits are set, type 0x1100 passes
        // this bit test through 0x0100, while 0x1000 agrees in neither and fails it.
        const bool take = exact ? m == selector
                                : GetMarketIndex(m) == GetMarketIndex(selector) &&
                                      ((m & 0x0100) == (selector & 0x0100) ||
                                       (m & 0x0200) == (selector & 0x0200));
        if (!take) continue;
        SortWorkEntry e;
        e.code = code;
        int32_t other[6];
        // After the 8-byte code an entry is laid out like a position record: the other-data block
        // 16 bytes in and the real-time words 40 bytes in, so they start at 24 and 48 of the
        // entry.
        std::memcpy(other, entry + 8 + 16, sizeof other);
        FillFromPosition(&e, other, reinterpret_cast<const unsigned char*>(entry + 8 + 40));
        chosen.push_back(e);
    }
    return chosen;
}

// Supplies P, the one input of SortKey that isn't in R. An instrument FindStock doesn't know gives
// 0. SortKey turns that into "no value" where P is a divisor or base, but sorts it as a plain 0 in
// columns whose key is P itself.
int32_t ColumnValue(int column, const SortWorkEntry& e) {
    switch (column) {
        case 10049:
        case 10050:
        case 10057:
        case 10059:
        case 10070:
        case 10155: {
            const StockUserInfo* s = FindStock(&e.code, false);
            return s != nullptr ? s->prevClose : 0;
        }
        case 10052:
        case 10175:
            return e.other[1];
        case 10060:
        case 10123: {
            const StockUserInfo* s = FindStock(&e.code, false);
            return s != nullptr ? s->avgVolume : 0;
        }
        default:
            return 0;
    }
}

// 32-bit results of wider arithmetic, wrapped as the stored words wrap.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
// Drops the fraction toward zero, so -3.7 gives -3. The limits are tested before the cast because
// casting a double outside the int32 range is undefined: 5e9 gives 0x7FFFFFFF. NaN and infinities
// give 0.
int32_t Truncate(double v) {
    if (!std::isfinite(v)) return 0;
    v = std::trunc(v);
    if (v >= 2147483647.0) return 0x7FFFFFFF;
    if (v <= -2147483648.0) return kNoValueDescending;
    return static_cast<int32_t>(v);
}

// Copies the bits instead of casting the pointer, which would break the aliasing rules.
float AsFloat(int32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The key of the entry for the column; false when the column has no key rule.
bool SortKey(int column, const SortWorkEntry& e, int32_t none, int32_t* key) {
    const int32_t* R = e.r;
    const int32_t P = e.p;
    // B and A add up alternate words, R7 to R15 and R17 to R25. The sums are 64-bit because five
    // int32 values can exceed 32 bits.
    const int64_t B = int64_t{R[7]} + R[9] + R[11] + R[13] + R[15];
    const int64_t A = int64_t{R[17]} + R[19] + R[21] + R[23] + R[25];
    switch (column) {
        // The difference from P scaled by 10000 and not divided by P: R3 = 10500 and P = 10000
        // give 5000000. A zero on either side means there is nothing to compare.
        case 10050:
            *key = (R[3] == 0 || P == 0) ? none : Wrap((int64_t{R[3]} - P) * 10000);
            return true;
        // The change relative to P in ten-thousandths. Multiplying before the integer division
        // keeps the digits: R3 = 10500 and P = 10000 give 500 * 10000 / 10000 = 500, where
        // dividing first would give 0.
        case 10057:
            *key = (R[3] == 0 || P == 0) ? none : Wrap((int64_t{R[3]} - P) * 10000 / P);
            return true;
        // The span from R2 to R1 relative to P, in ten-thousandths: R1 = 1050, R2 = 980 and P =
        // 1000 give 700. P must be positive here, not just nonzero.
        case 10070:
            *key = (P < 1 || R[3] < 1) ? none : Wrap((int64_t{R[1]} - R[2]) * 10000 / P);
            return true;
        case 10060: {
            // The minutes are asked for market type 0x1100 whatever the entry's own type. A zero
            // becomes 1, so that just P = 0 can make the divisor zero. With 120 minutes and P =
            // 200000 the divisor is 1000, and R4 = 1500 gives 1.5, stored as 1.
            int m = GetElapsedMinutes(0x1100);
            if (m == 0) m = 1;
            const double divisor = static_cast<double>(m) * P / 24000.0;
            *key = (divisor == 0 || R[3] < 1) ? none : Truncate(R[4] / divisor);
            return true;
        }
        // The imbalance of B against A in ten-thousandths: B = 300 and A = 100 give 200 / 400 *
        // 10000 = 5000. Testing the sum below 1 also keeps the division away from zero.
        case 10071:
            *key = (B + A < 1 || R[3] < 1)
                       ? none
                       : Truncate(static_cast<double>(B - A) / static_cast<double>(B + A) * 10000);
            return true;
        case 10072:
            *key = R[3] < 1 ? none : Wrap(B - A);
            return true;
        case 10069: {
            // Taken as unsigned, so a stored word with the top bit set counts as a large volume
            // and not as a negative one. R5 = 50000.0 with a volume of 2500 gives 200000.
            const uint32_t volume = static_cast<uint32_t>(R[4]);
            *key = volume == 0 ? none : Truncate(AsFloat(R[5]) * 10000.0 / volume);
            return true;
        }
        case 10122: {
            const HisFinanceData* f = FindFinanceData(&e.code);
            // Missing finance data and the kNoValue mark both end up as 0, which the key rule
            // below turns into "no value".
            double s = f != nullptr ? GetShareBase(f, &e.code).value() : 0;
            if (s == FormulaValueCell::kNoValue) s = 0;
            // Only a base above 10000 is scaled down, so 10000 itself stays as it is. A base of
            // 50000 becomes 5, and R4 = 1234 then gives 246.
            if (s > 10000) s /= 10000;
            *key = (s == 0 || R[3] < 1) ? none : Truncate(R[4] / s);
            return true;
        }
        case 10124: {
            const HisFinanceData* f = FindFinanceData(&e.code);
            double v = f != nullptr ? GetFinanceValue(f, 11195).value() : 0;
            if (v == FormulaValueCell::kNoValue) v = 0;
            *key = (v == 0 || R[3] < 1) ? none : Truncate(R[3] / v);
            return true;
        }
        // The key is P as ColumnValue found it. These columns have no "no value" case, so a P of 0
        // is sorted as a number.
        case 10052:
        case 10175:
        case 10059:
        case 10155:
        case 10123:
            *key = P;
            return true;
        // The same key for each entry. SortReport swaps only keys that are strictly out of order,
        // so the instruments keep the order in which they were chosen.
        case 10065:
        case 10066:
            *key = 0;
            return true;
        case 10048:
            *key = R[0];
            return true;
        case 10053:
            *key = R[1];
            return true;
        case 10054:
            *key = R[2];
            return true;
        case 10049:
            *key = R[3];
            return true;
        case 10051:
            *key = R[4];
            return true;
        case 10067:
            *key = R[5];
            return true;
        case 10055:
        case 10061:
        case 10102:
            *key = R[6];
            return true;
        case 10062:
        case 10103:
            *key = R[7];
            return true;
        case 10056:
        case 10063:
        case 10112:
            *key = R[16];
            return true;
        case 10064:
        case 10113:
            *key = R[17];
            return true;
        case 10126:
        case 10127:
            *key = R[27];
            return true;
        default:
            // Two runs of columns map straight onto words: 10104 to 10111 are R8 to R15 here, and
            // 10114 to 10121 are R18 to R25 below.
            if (column >= 10104 && column <= 10111) {
                *key = R[8 + column - 10104];
                return true;
            }
            if (column >= 10114 && column <= 10121) {
                *key = R[18 + column - 10114];
                return true;
            }
            return false;
    }
}

// True when a belongs strictly behind b in the chosen direction. Equal keys are never behind each
// other, and the scans in SortReport rely on that to step over keys equal to the pivot.
bool After(int32_t a, int32_t b, bool descending) { return descending ? a < b : a > b; }

// The report's quicksort of indices and keys together over [lo, hi].
void SortReport(std::vector<int16_t>& index, std::vector<int32_t>& keys, int lo, int hi,
                bool descending) {
    // Index and key move together, so keys[place] stays the key of chosen[index[place]].
    // AnswerSortedReport depends on this pairing after the sort.
    auto swap = [&](int a, int b) {
        std::swap(index[a], index[b]);
        std::swap(keys[a], keys[b]);
    };
    while (lo < hi) {
        if (hi - lo == 1) {
            if (After(keys[lo], keys[hi], descending)) swap(lo, hi);
            return;
        }
        // The last key is the pivot. i looks for the first key that belongs behind it, j for the
        // last one that belongs before it, and the two change places. Ascending, 5 1 3 becomes 1 5
        // 3, then the pivot goes into place i and gives 1 3 5. Equal keys may lose their original
        // order on the way.
        const int32_t pivot = keys[hi];
        int i = lo;
        for (;;) {
            while (i < hi && !After(keys[i], pivot, descending)) ++i;
            if (i >= hi) break;
            int j = hi;
            while (j > i && !After(pivot, keys[j], descending)) --j;
            if (j <= i) break;
            swap(i, j);
            i = lo;
        }
        // Here everything before i may stay before the pivot and nothing from i on belongs before
        // it, so place i is the pivot's final one.
        swap(i, hi);
        // Recursing into the shorter part and looping over the longer one keeps the depth near
        // log2 of the length, about 15 levels for 32767 entries, even when the keys are already in
        // order.
        if (i - lo < hi - i) {
            SortReport(index, keys, lo, i - 1, descending);
            lo = i + 1;
        } else {
            SortReport(index, keys, i + 1, hi, descending);
            hi = i - 1;
        }
    }
}

// CodeInfo, the other-data block and the real-time record, at `at`; the bytes written, or 0 when
// the code ends the list.
size_t PutQuoteRecord(char* at, const CodeInfo& code, const int32_t* other,
                      const unsigned char* realTime, bool codeOnly) {
    // The record's length depends on the code, so records are packed one after another and the
    // caller advances by the returned size. A code-only record takes up its full length too, which
    // keeps the next record at the expected distance.
    const int size = RealTimeRecordSize(code);
    if (!CQXDisk::IsValidCodeText(code) || size <= 0) return 0;
    Put<CodeInfo>(at, 0, code);
    if (!codeOnly) {
        std::memcpy(at + 8, other, kOtherDataSize);
        std::memcpy(at + 32, realTime, static_cast<size_t>(size));
    }
    return 32 + static_cast<size_t>(size);
}

}  // namespace

void CQXDisk::AnswerRealTime(const char* request, size_t length) {
    const int count = Get<int16_t>(request, 16);
    if (count < 1) return;
    // Room for the 20-byte head, one slot for each requested code and one spare. The answer is
    // delivered at this full length, however much of it the records fill.
    const size_t answerLength = 20 + kQuoteRecordSlot * (static_cast<size_t>(count) + 1);
    AnswerBuffer answer;
    if (!answer.Allocate(answerLength)) return;
    char* a = answer.data();
    CopyAnswerHead(a, request);
    Put<uint16_t>(a, 16, static_cast<uint16_t>(count));
    size_t at = 20;
    for (int i = 0; i < count && Fits(length, 20 + 8 * static_cast<size_t>(i), 8); ++i) {
        const CodeInfo code = CodeAt(request, 20 + 8 * static_cast<size_t>(i));
        // An invalid code or one without a record size ends the list, whereas a code whose trend
        // file isn't ready is just skipped and leaves no gap.
        if (!IsValidCodeText(code) || RealTimeRecordSize(code) <= 0) break;
        if (GetReadyTrendFile(code.marketType) == nullptr) continue;
        int32_t other[6] = {};
        unsigned char rt[kRealTimeAreaSize] = {};
        // When the read fails the instrument still gets its record, with only the code filled in.
        const bool read = ReadInstrumentPosition(code, other, rt);
        at += PutQuoteRecord(a + at, code, other, rt, !read);
    }
    Deliver(answer, answerLength);
}

void CQXDisk::AnswerFieldTable(const char* request, size_t length) {
    if (!IsRequestValid(request, length, 20, 0x0202)) return;
    const uint32_t mask1 = Get<uint32_t>(request, 20);
    const uint32_t mask2 = Get<uint32_t>(request, 24);
    const uint16_t selector = Get<uint16_t>(request, 28);
    const std::vector<SortWorkEntry> chosen =
        ChooseInstruments(request, length, selector, 30, 32, 36);
    if (chosen.empty()) return;
    // Bytes per instrument: the 8-byte code and 4 for each requested column. mask1 = 0x0B and
    // mask2 = 0x03 give 8 + 12 + 8 = 28, so ten instruments take 280 bytes after the 28-byte head.
    // The masks cut off the bits that the loops below don't visit; both must change together.
    const size_t record = 8 + 4 * static_cast<size_t>(std::popcount(mask1 & 0x0FFFFFFF)) +
                          4 * static_cast<size_t>(std::popcount(mask2 & 0x3F));
    const size_t dataLength = record * chosen.size();
    const size_t answerLength = 28 + dataLength;
    AnswerBuffer answer;
    if (!answer.Allocate(answerLength)) return;
    char* a = answer.data();
    CopyAnswerHead(a, request);
    Put<uint32_t>(a, 16, mask1);
    Put<uint32_t>(a, 20, mask2);
    Put<uint32_t>(a, 24, static_cast<uint32_t>(dataLength));
    char* out = a + 28;
    for (const SortWorkEntry& e : chosen) {
        Put<CodeInfo>(out, 0, e.code);
        // Instruments of the 0x40xx types get their code alone; the column values aren't written,
        // though their places are kept.
        const bool zeros = (e.code.marketType & 0xFF00) == 0x4000;
        size_t at = 8;
        for (int b = 0; b < 28; ++b) {
            if ((mask1 & (1u << b)) == 0) continue;
            // A requested column outside this set still takes its 4 bytes, because the record
            // length counted each requested bit. Leaving out the step would shift the columns
            // after it.
            const bool carried = b <= 11 || (b >= 16 && b <= 21) || b == 26;
            if (carried && !zeros) Put<int32_t>(out, at, e.r[b]);
            at += 4;
        }
        for (int b = 0; b < 6; ++b) {
            if ((mask2 & (1u << b)) == 0) continue;
            // Just the low 16 bits of the first other-data word are passed on; the other five
            // words go out whole.
            if (!zeros) Put<int32_t>(out, at, b == 0 ? (e.other[0] & 0xFFFF) : e.other[b]);
            at += 4;
        }
        out += record;
    }
    Deliver(answer, answerLength);
}

void CQXDisk::AnswerSortedReport(const char* request, size_t length) {
    if (!IsRequestValid(request, length, 24, 0x0203)) return;
    const uint16_t selector = Get<uint16_t>(request, 20);
    const int start = Get<int16_t>(request, 22);
    const int count = Get<int16_t>(request, 24);
    const bool descending = request[26] != 0;
    const int column = Get<uint16_t>(request, 28);
    // Both numbers are signed 16-bit, so values from 0x8000 up arrive negative and are refused
    // here. That also keeps start usable as an index below.
    if (start < 0 || count < 1) return;
    std::vector<SortWorkEntry> chosen = ChooseInstruments(request, length, selector, 32, 36, 40);
    // The index array is 16-bit.
    if (chosen.size() > 32767) chosen.resize(32767);
    const int n = static_cast<int>(chosen.size());
    if (n == 0) return;
    const int32_t none = descending ? kNoValueDescending : kNoValueAscending;
    std::vector<int32_t> keys(static_cast<size_t>(n));
    std::vector<int16_t> index(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // P has to be set before SortKey, which reads it. A column without a key rule fails on the
        // first entry, and the request then gets no answer.
        chosen[i].p = ColumnValue(column, chosen[i]);
        if (!SortKey(column, chosen[i], none, &keys[i])) return;
        index[i] = static_cast<int16_t>(i);
    }
    SortReport(index, keys, 0, n - 1, descending);
    // The page is cut at the end of the list: with 50 instruments, start 40 and count 20 give
    // places 40 to 49. A start of 50 or more gives no answer.
    const int end = std::min(start + count, n);
    if (end - start <= 0) return;
    const int places = end - start;
    const size_t answerLength = 20 + kQuoteRecordSlot * (static_cast<size_t>(places) + 1);
    AnswerBuffer answer;
    if (!answer.Allocate(answerLength)) return;
    char* a = answer.data();
    CopyAnswerHead(a, request);
    // Overwrites bytes 8 to 15 of the copied head, so it has to come after CopyAnswerHead. The
    // sort leaves `chosen` in place and reorders just the index, so this is the first instrument
    // chosen, not the top of the report.
    Put<CodeInfo>(a, 8, chosen[0].code);
    Put<uint16_t>(a, 16, static_cast<uint16_t>(places));
    size_t at = 20;
    for (int place = start; place < end; ++place) {
        const SortWorkEntry& e = chosen[static_cast<size_t>(index[place])];
        unsigned char rt[kRealTimeAreaSize] = {};
        // The stored words, padded with zeros, stand in when the second read below fails. The
        // order always comes from the values read at selection.
        std::memcpy(rt, e.r, sizeof e.r);
        int32_t other[6];
        std::memcpy(other, e.other, sizeof other);
        unsigned char full[kRealTimeAreaSize];
        // The record carries the whole real-time record, which may be longer than R0..R27.
        if (ReadInstrumentPosition(e.code, other, full)) std::memcpy(rt, full, sizeof rt);
        // An entry whose key is the "no value" mark goes out with its code alone.
        const size_t written = PutQuoteRecord(a + at, e.code, other, rt, keys[place] == none);
        if (written == 0) break;
        at += written;
    }
    Deliver(answer, answerLength);
}
