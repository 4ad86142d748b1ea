/*
 * Loads a day file of one of two layouts into memory and hands out the daily bars of single
 * instruments. Opening checks the extension, reads the bytes and walks the blocks from marker to
 * marker into an index keyed by instrument; CDfxFile brings its own way to step over a block and
 * to read its code. Later reads look up the block, copy its records and convert them to StockDay
 * bars or 32-byte raw records. The index holds offsets into the loaded bytes, so Close drops both
 * together.
 */
#include "qdata/day_importer.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/file.h"
#include "base/path.h"
#include "common/calendar.h"
#include "common/run_log.h"

namespace qdata {
namespace {

constexpr const char* kModule = "RUVuraDar";

bool EndsWithNoCase(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        // The cast is needed because tolower is undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) !=
            std::tolower(static_cast<unsigned char>(tail[i])))
            return false;
    }
    return true;
}

// Codes become local file names later on: only letters and digits are accepted.
bool IsPlainCode(const std::string& code) {
    if (code.empty() || code.size() > 6) return false;
    for (unsigned char c : code) {
        if (!std::isalnum(c)) return false;
    }
    return true;
}

uint32_t LoadU32(const std::string& bytes, int64_t offset) {
    uint32_t v;
    // Copied rather than read through a pointer, as the offset need not be aligned. The caller
    // checks the bounds.
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

float LoadF32(const char* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// Nearest integer of a float value, kept inside the 32-bit range (NaN gives 0).
int64_t RoundClamped(double v, int64_t lo, int64_t hi) {
    // NaN is the only value unequal to itself.
    if (!(v == v)) return 0;
    const double r = std::nearbyint(v);
    // The limits are applied before the cast, because casting a double outside the integer's range
    // is undefined.
    if (r <= static_cast<double>(lo)) return lo;
    if (r >= static_cast<double>(hi)) return hi;
    return static_cast<int64_t>(r);
}

// Cuts towards zero, so 1234.9 gives 1234; with lo at 0 negative values become 0.
int64_t TruncClamped(double v, int64_t lo, int64_t hi) {
    if (!(v == v)) return 0;
    const double r = std::trunc(v);
    if (r <= static_cast<double>(lo)) return lo;
    if (r >= static_cast<double>(hi)) return hi;
    return static_cast<int64_t>(r);
}

constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();

}  // namespace

CFXJFile::CFXJFile() = default;
CFXJFile::~CFXJFile() { Close(); }

void CFXJFile::Close() {
    open_ = false;
    bytes_.clear();
    // clear alone would keep the capacity of a whole file allocated.
    bytes_.shrink_to_fit();
    index_.clear();
}

bool CFXJFile::WordAt(int64_t offset, uint32_t* value) const {
    // Short-circuiting callers rely on this test to read near the end of the file; on failure the
    // value is left untouched.
    if (offset < 0 || offset + 4 > static_cast<int64_t>(bytes_.size())) return false;
    *value = LoadU32(bytes_, offset);
    return true;
}

int CFXJFile::OpenCommon(const std::string& path, const char* extension) {
    // Closing first means that a refused path or failed read leaves nothing of the previous file
    // behind.
    Close();
    if (!EndsWithNoCase(path, extension)) return 0;
    base::FileError err;
    if (!base::ReadWholeFile(path, &bytes_, &err)) {
        AppendErrorReport(kModule, __FILE__, __LINE__, err.Describe());
        bytes_.clear();
        return 0;
    }
    open_ = true;
    return 1;
}

int CFXJFile::OpenSource(const std::string& path, const std::atomic<int>* keepRunning) {
    // An empty path is a request to close and counts as success.
    if (path.empty()) {
        Close();
        return 1;
    }
    if (!OpenCommon(path, ".dad")) return 0;
    // Both sizes must be set before BuildIndex, which steps and checks blocks with them.
    headSize_ = 32;
    recordSize_ = 36;
    BuildIndex(path, keepRunning);
    return 1;
}

void CFXJFile::BuildIndex(const std::string& path, const std::atomic<int>* keepRunning) {
    index_.clear();
    const int64_t size = static_cast<int64_t>(bytes_.size());
    const std::string name = base::PathFileName(path);
    int64_t position = 0;
    uint32_t word = 0;
    while (WordAt(position, &word) && word != kDayBlockMarker) position += 4;
    // The search moves in steps of four and ends without a marker once no full word is left; the
    // position then goes to the end, so the loop below does not run.
    if (position + 4 > size) position = size;
    if (progress_) progress_(size, position, name);
    // A null pointer means the walk cannot be stopped. A stop keeps the blocks indexed so far.
    while (position < size && (!keepRunning || keepRunning->load() != 0)) {
        // Fewer bytes than a block head: the file's trailer (or slack) ends the blocks.
        if (size - position < headSize_) break;
        const int64_t offset = position;
        const uint32_t length = NextBlock(&position);
        CodeInfo code;
        // Computed from the returned length, so that the block can be checked against the file
        // size and the marker expected behind it.
        const int64_t end = offset + headSize_ + static_cast<int64_t>(length);
        uint32_t head = 0;
        uint32_t next = 0;
        // A block that does not move the position on (a length the reader refuses) would be
        // taken again and again.
        const bool ok = position > offset && ReadBlockCode(offset, &code) && end <= size &&
                        WordAt(offset, &head) &&
                        head == kDayBlockMarker &&
                        (end == size || (WordAt(end, &next) && next == kDayBlockMarker));
        if (!ok) {
            // A foreign or damaged block ends the index; what came before stays readable.
            AppendErrorReport(
                kModule, __FILE__, __LINE__,
                "Damaged day block at offset " + std::to_string(offset) + " in " + path);
            break;
        }
        if (progress_) progress_(size, position, name);
        // emplace keeps an existing entry, so the first block of an instrument wins over later
        // ones with the same key.
        index_.emplace(code.AsKey(), VavNewStockPosition{offset, length});
    }
}

// These blocks store no length, so it is found by looking for the next marker at record steps. For
// a block at 16 with three records the records start at 48, the next marker is at 156 and the
// length is 108.
uint32_t CFXJFile::NextBlock(int64_t* position) {
    uint32_t word = 0;
    if (!WordAt(*position, &word) || word != kDayBlockMarker) return 0;
    const int64_t size = static_cast<int64_t>(bytes_.size());
    const int64_t first = *position + headSize_;
    // Starts one record on, so a block is taken to hold at least one record.
    int64_t end = first + recordSize_;
    while (end < size) {
        if (WordAt(end, &word) && word == kDayBlockMarker) break;
        end += recordSize_;
    }
    // A block whose last record runs past the end of the file is refused by the index check.
    const int64_t length = end - first;
    // Returning before the position is moved is what tells BuildIndex that the block was refused.
    if (length > static_cast<int64_t>(std::numeric_limits<uint32_t>::max())) return 0;
    *position = end;
    return static_cast<uint32_t>(length);
}

int CFXJFile::ReadBlockCode(int64_t offset, CodeInfo* out) {
    if (offset < 0 || offset + 12 > static_cast<int64_t>(bytes_.size())) return 0;
    // Eight bytes behind the marker hold two letters for the bourse and then the code, padded with
    // blanks or zero bytes.
    std::string text(bytes_.data() + offset + 4, 8);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    if (text.size() < 2) return 0;
    const char p0 = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    const char p1 = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
    uint16_t market = 0;
    if (p0 == 'S' && p1 == 'H') {
        market = static_cast<uint16_t>(kBourseShanghai);
    } else if (p0 == 'S' && p1 == 'Z') {
        market = static_cast<uint16_t>(kBourseShenzhen);
    } else {
        return 0;
    }
    std::string code = text.substr(2);
    // Short Shenzhen codes get two leading zeros: "SZ0001" becomes "000001". Five characters grow
    // to seven and are cut to six below.
    if (market == static_cast<uint16_t>(kBourseShenzhen) && code.size() <= 5) code = "00" + code;
    if (code.size() > 6) code.resize(6);
    if (!IsPlainCode(code)) return 0;
    *out = CodeInfo(market, code.c_str());
    return 1;
}

const VavNewStockPosition* CFXJFile::Find(const CodeInfo& code) const {
    auto it = index_.find(code.AsKey());
    if (it == index_.end()) {
        // A caller's key may carry the instrument's sub-type; the blocks know only the bourse.
        CodeInfo bourse = code;
        // Clears the low byte: 0x1101 is looked up again as 0x1100.
        bourse.marketType = static_cast<uint16_t>(code.marketType & 0xFF00);
        it = index_.find(bourse.AsKey());
    }
    return it == index_.end() ? nullptr : &it->second;
}

std::string CFXJFile::ReadCodeData(const CodeInfo& code) {
    const VavNewStockPosition* pos = open_ ? Find(code) : nullptr;
    // A closed file, an unknown code and an empty block all give an empty string, from which the
    // readers make an empty result.
    if (!pos || pos->length == 0) return {};
    const int64_t start = pos->offset + headSize_;
    if (start + static_cast<int64_t>(pos->length) > static_cast<int64_t>(bytes_.size())) return {};
    return bytes_.substr(static_cast<size_t>(start), pos->length);
}

std::vector<StockDay> CFXJFile::ReadInstrumentBars(const CodeInfo& code, int priceUnit) {
    const std::string data = ReadCodeData(code);
    // Integer division drops an incomplete record at the end.
    const size_t count = data.size() / 36;
    // Prices are stored as integers in this unit: 12.34 with a unit of 100 becomes 1234. A unit of
    // zero or less counts as 1.
    const double unit = priceUnit > 0 ? priceUnit : 1;
    const bool index = IsIndexMarket(code.marketType);
    std::vector<StockDay> bars(count);
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        const char* r = data.data() + i * 36;
        int64_t time;
        std::memcpy(&time, r, 8);
        // A time the calendar cannot represent gives no date: the record is refused.
        const int date = TimeToDateLong(time);
        if (date <= 0) continue;
        // kept moves on only for accepted records, so refused ones leave no gap and the surplus is
        // cut off at the end.
        StockDay& d = bars[kept++];
        d.date = static_cast<uint32_t>(date);
        d.open = static_cast<int32_t>(RoundClamped(LoadF32(r + 8) * unit, kI32Min, kI32Max));
        d.high = static_cast<int32_t>(RoundClamped(LoadF32(r + 12) * unit, kI32Min, kI32Max));
        d.low = static_cast<int32_t>(RoundClamped(LoadF32(r + 16) * unit, kI32Min, kI32Max));
        d.close = static_cast<int32_t>(RoundClamped(LoadF32(r + 20) * unit, kI32Min, kI32Max));
        d.volume = static_cast<uint32_t>(
            TruncClamped(LoadF32(r + 24), 0, std::numeric_limits<uint32_t>::max()));
        if (index) {
            // For an index the four bytes of the float are copied unchanged; for other instruments
            // the field holds a whole number. Whoever reads amount has to know the market type.
            std::memcpy(&d.amount, r + 28, 4);
        } else {
            d.amount = static_cast<int32_t>(TruncClamped(LoadF32(r + 28), kI32Min, kI32Max));
        }
    }
    bars.resize(kept);
    return bars;
}

std::string CFXJFile::ReadRawRecords(const CodeInfo& code) {
    const std::string data = ReadCodeData(code);
    const size_t count = data.size() / 36;
    // Each 36-byte record shrinks to 32 bytes; its last four are dropped.
    std::string out(count * 32, '\0');
    for (size_t i = 0; i < count; ++i) {
        char* o = out.data() + i * 32;
        std::memcpy(o, data.data() + i * 36, 32);
        int32_t time32;
        std::memcpy(&time32, o, 4);
        // Only the first four bytes of the time are used and then overwritten by the date. Unlike
        // ReadInstrumentBars, this keeps a record whose date comes out as 0 or less, so the number
        // of records is unchanged.
        const int32_t date = TimeToDateLong(time32);
        std::memcpy(o, &date, 4);
        o[28] = 0;
        o[29] = 0;
    }
    return out;
}

CDfxFile::CDfxFile() {
    headSize_ = 28;
    recordSize_ = 30;
}
CDfxFile::~CDfxFile() = default;

int CDfxFile::OpenSource(const std::string& path, const std::atomic<int>* keepRunning) {
    if (path.empty()) {
        Close();
        return 1;
    }
    if (!OpenCommon(path, ".dfx")) return 0;
    uint32_t type = 0;
    // The first word has to identify the file type; otherwise the loaded bytes are dropped again
    // and the open fails.
    if (bytes_.size() < 20 || !WordAt(0, &type) || type != kDfxFileType) {
        AppendErrorReport(kModule, __FILE__, __LINE__, "Not an exchange day file: " + path);
        Close();
        return 0;
    }
    headSize_ = 28;
    recordSize_ = 30;
    BuildIndex(path, keepRunning);
    return 1;
}

uint32_t CDfxFile::NextBlock(int64_t* position) {
    uint32_t marker = 0;
    uint32_t length = 0;
    if (!WordAt(*position, &marker) || marker != kDayBlockMarker) return 0;
    // This layout stores the data length in the block head, so no search is needed: a block at 20
    // with 300 bytes, or ten records, ends at 348. On refusal the position stays put, which
    // BuildIndex treats as damage.
    if (!WordAt(*position + 24, &length)) return 0;
    // The whole 32-bit length that the merger writes; a block past the end fails the index check.
    if (length > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return 0;
    *position += 28 + static_cast<int64_t>(length);
    return length;
}

int CDfxFile::ReadBlockCode(int64_t offset, CodeInfo* out) {
    if (offset < 0 || offset + 28 > static_cast<int64_t>(bytes_.size())) return 0;
    CodeInfo code;
    // The instrument is stored as the raw bytes of a CodeInfo, so its memory layout is part of the
    // file format.
    std::memcpy(&code, bytes_.data() + offset + 4, sizeof code);
    if (!IsPlainCode(code.GetCode())) return 0;
    *out = code;
    return 1;
}

std::vector<StockDay> CDfxFile::ReadInstrumentBars(const CodeInfo& code, int /*priceUnit*/) {
    const std::string data = ReadCodeData(code);
    const size_t count = data.size() / 30;
    std::vector<StockDay> bars(count);
    for (size_t i = 0; i < count; ++i) {
        const char* r = data.data() + i * 30;
        // Seven integers take 28 of the record's 30 bytes; the last two are not read. Prices are
        // already integers here, so no unit is applied, and amount comes before volume, the
        // reverse of the other layout.
        int32_t w[7];
        std::memcpy(w, r, sizeof w);
        StockDay& d = bars[i];
        d.date = static_cast<uint32_t>(w[0]);
        d.open = w[1];
        d.high = w[2];
        d.low = w[3];
        d.close = w[4];
        d.amount = w[5];
        d.volume = static_cast<uint32_t>(w[6]);
        d.price28 = 2147483647;
    }
    return bars;
}

std::string CDfxFile::ReadRawRecords(const CodeInfo& code) {
    const std::string data = ReadCodeData(code);
    const size_t count = data.size() / 30;
    std::string out(count * 32, '\0');
    // The 30 bytes are copied as they are and the two left over stay zero. The first word already
    // is the date, so nothing is converted.
    for (size_t i = 0; i < count; ++i) std::memcpy(out.data() + i * 32, data.data() + i * 30, 30);
    return out;
}

}  // namespace qdata
