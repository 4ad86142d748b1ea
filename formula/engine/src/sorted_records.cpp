/*
 * Keeps fixed-size statement records packed end to end in a byte buffer and sorts and searches
 * them by their 32-bit date. Sorting and exact binary search go through a RecordArrayView over the
 * buffer's own bytes, so the searches that halve the range need SortStatements, or data already in
 * ascending order, first. Blocks come from the shared allocation hook when one is set and from the
 * heap otherwise, and a flag beside the pointer remembers which. Field names become ids through a
 * process-wide map, and an id then picks a number out of a statement.
 */
#include "formula/sorted_records.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "base/numbers.h"
#include "base/text.h"
#include "common/finance_data.h"

namespace {

// Only the pointer is atomic. The map is not copied, so it must outlive its readers and stay
// unchanged while they use it.
std::atomic<const StatementFieldMap*> g_statementFields{nullptr};

// Copies the bytes because a statement's fields need not lie on a four-byte boundary; the date is
// read at offset 6, for example.
uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The statement's code text: at most six bytes, up to the first NUL.
std::string_view StatementCode(const uint8_t* statement) {
    const char* code = reinterpret_cast<const char*>(statement);
    size_t n = 0;
    while (n < 6 && code[n] != '\0') ++n;
    return std::string_view(code, n);
}

}  // namespace

int CompareRecordKey(const void* recordKey, const void* searchKey, int keyType) {
    return CompareRecordKeys(recordKey, searchKey, keyType);
}

// A negative first marks a view without records and answers -1 before the search starts.
int FindRecord(const RecordArrayView* view, const void* key, bool ascending) {
    if (view == nullptr || view->first < 0) return -1;
    return BinarySearchRecords(view, key, ascending);
}

void SortRecords(const RecordArrayView* view) {
    if (view == nullptr || view->first < 0) return;
    SortRecordsAscending(view);
}

void SetStatementFieldMap(const StatementFieldMap* map) { g_statementFields.store(map); }
const StatementFieldMap* GetStatementFieldMap() { return g_statementFields.load(); }

// ---- HostByteBuffer

struct HostByteBuffer::Memo {
    // The sizes add up to 4 + 4 + 32 + 8 = 48 bytes, which SetLoadedKey asserts at compile time.
    int32_t first;
    int32_t second;
    char text[32];
    uint8_t reserved[8];
};

HostByteBuffer::~HostByteBuffer() {
    FreeData();
    FreeMemo();
}

uint8_t* HostByteBuffer::MakeBlock(int n, bool* fromHost) {
    *fromHost = false;
    if (n < 1) return nullptr;
    // With a hook set, a failed shared allocation yields null; there is no fallback to the heap.
    if (GetSharedAllocHook() != nullptr) {
        auto* block = static_cast<uint8_t*>(SharedAlloc(n, kSharedBytes));
        if (block != nullptr) {
            std::memset(block, 0, static_cast<size_t>(n));
            *fromHost = true;
        }
        return block;
    }
    // The trailing parentheses zero the array, so heap blocks start out cleared just like the
    // shared ones.
    return new (std::nothrow) uint8_t[static_cast<size_t>(n)]();
}

// The flag saved at allocation decides, not the present hook, which may have been set or removed
// since then.
void HostByteBuffer::FreeBlock(uint8_t* block, bool fromHost) {
    if (block == nullptr) return;
    if (fromHost) {
        SharedFree(block, kSharedBytes);
    } else {
        delete[] block;
    }
}

void HostByteBuffer::FreeData() {
    FreeBlock(data_, dataFromHost_);
    data_ = nullptr;
    size_ = 0;
    dataFromHost_ = false;
}

void HostByteBuffer::FreeMemo() {
    FreeBlock(reinterpret_cast<uint8_t*>(memo_), memoFromHost_);
    memo_ = nullptr;
    memoFromHost_ = false;
}

// The memo stays, so IsLoadedKey still answers for the last key after the data are gone.
void HostByteBuffer::Free() { FreeData(); }

// Old contents are not kept: the buffer comes out zeroed even when the size is unchanged and the
// block is reused.
void HostByteBuffer::Resize(int n) {
    if (n <= 0) {
        FreeData();
        return;
    }
    if (data_ != nullptr && n == size_) {
        std::memset(data_, 0, static_cast<size_t>(n));
        return;
    }
    FreeData();
    data_ = MakeBlock(n, &dataFromHost_);
    // The size follows the block, so a failed allocation leaves a consistent empty buffer.
    size_ = data_ != nullptr ? n : 0;
}

bool HostByteBuffer::Append(const void* bytes, int length) {
    if (bytes == nullptr || length <= 0) return true;
    // Added in 64 bits, since two large int lengths could overflow before the limit is checked.
    const int64_t total = static_cast<int64_t>(size_) + length;
    if (total > INT32_MAX) return false;
    bool fromHost = false;
    uint8_t* block = MakeBlock(static_cast<int>(total), &fromHost);
    if (block == nullptr) return false;
    if (data_ != nullptr && size_ > 0) std::memcpy(block, data_, static_cast<size_t>(size_));
    std::memcpy(block + size_, bytes, static_cast<size_t>(length));
    // The old block goes only after both copies. A failure above therefore leaves the buffer as it
    // was, and bytes may point into the buffer itself.
    FreeData();
    data_ = block;
    size_ = static_cast<int>(total);
    dataFromHost_ = fromHost;
    return true;
}

// A partial statement at the end is not counted, because the division rounds down.
int HostByteBuffer::GetStatementCount() const { return HasData() ? size_ / kStatementSize : 0; }

const uint8_t* HostByteBuffer::GetStatement(int index) const {
    if (index < 0 || index >= GetStatementCount()) return nullptr;
    return data_ + static_cast<size_t>(index) * kStatementSize;
}

uint32_t HostByteBuffer::StatementDate(const uint8_t* statement) {
    return statement != nullptr ? ReadU32(statement + kStatementDateOffset) : 0;
}

void HostByteBuffer::SortStatements() {
    const int count = GetStatementCount();
    if (count < 2) return;
    RecordArrayView view;
    view.records = data_;
    view.recordSize = kStatementSize;
    view.keyOffset = kStatementDateOffset;
    view.keyType = kKeyUInt32;
    view.first = 0;
    // The view's last index is inclusive, hence count - 1.
    view.last = count - 1;
    SortRecords(&view);
}

// Searches from inclusive to to exclusive; a negative from means the start, and a negative or too
// large to means the end. The flag nearest takes precedence over exactBinary, and with neither set
// a plain scan is used.
int HostByteBuffer::FindStatement(uint32_t date, int from, int to, bool nearest,
                                  bool exactBinary) const {
    if (!HasData()) return -1;
    const int count = GetStatementCount();
    if (from < 0) from = 0;
    if (to < 0 || to > count) to = count;
    if (from >= to) return nearest ? to - 1 : -1;
    if (nearest) {
        // With dates 10, 20, 30 and date 25, mid is 1 and lo becomes 2; then 30 is later while its
        // neighbour 20 is earlier, so 2 is returned. Date 40 moves lo to 3, which equals to, and
        // yields 2, the last index.
        int lo = from;
        int hi = to;
        int mid = from;
        while (lo <= hi) {
            mid = (lo + hi) / 2;
            // The statement at `to` is never read: the date lies beyond every statement.
            if (mid >= to) return to - 1;
            const uint32_t d = StatementDate(GetStatement(mid));
            if (d == date) return mid;
            if (date < d) {
                if (mid > from + 1 && StatementDate(GetStatement(mid - 1)) < date) return mid;
                hi = mid - 1;
            } else {
                lo = mid + 1;
            }
        }
        return mid;
    }
    if (exactBinary) {
        RecordArrayView view;
        view.records = data_;
        view.recordSize = kStatementSize;
        view.keyOffset = kStatementDateOffset;
        view.keyType = kKeyUInt32;
        view.first = from;
        view.last = to - 1;
        return FindRecord(&view, &date, true);
    }
    // The scan needs no sorted order and returns the first of several equal dates.
    for (int i = from; i < to; ++i) {
        if (StatementDate(GetStatement(i)) == date) return i;
    }
    return -1;
}

// The result runs from first up to but not including end. Two equal positive dates ask for that
// single date, two dates of -1 for the last statement, and two zeros for all statements.
void HostByteBuffer::FindStatementRange(int32_t firstDate, int32_t lastDate, int* first,
                                        int* end) const {
    const int count = GetStatementCount();
    int f = 0;
    int e = count;
    if (firstDate != lastDate) {
        if (firstDate > 0) f = FindStatement(static_cast<uint32_t>(firstDate), -1, -1, true, false);
        // A lastDate below firstDate, such as -1 after a positive firstDate, leaves the end open
        // at the statement count.
        if (firstDate < lastDate) {
            e = FindStatement(static_cast<uint32_t>(lastDate), f, -1, true, false);
        }
    } else if (firstDate == -1) {
        f = count - 1;
    } else if (firstDate > 0) {
        // A date that is not found gives first -1 and end 0, so callers have to test for a
        // negative first.
        f = FindStatement(static_cast<uint32_t>(firstDate), -1, -1, false, true);
        e = f + 1;
    }
    if (first != nullptr) *first = f;
    if (end != nullptr) *end = e;
}

// Judges by the first statement alone: its code must match the first six characters of the given
// code, unless that is empty, and its date must not lie below 19710101.
bool HostByteBuffer::NeedsStatements(std::string_view code) const {
    if (!HasData() || GetStatementCount() < 1) return true;
    const uint8_t* statement = GetStatement(0);
    if (code.empty() || code.substr(0, 6) == StatementCode(statement)) {
        return StatementDate(statement) < 19710101;
    }
    return true;
}

void HostByteBuffer::SetLoadedKey(int32_t first, int32_t second, std::string_view text) {
    static_assert(sizeof(Memo) == 48);
    if (memo_ == nullptr) {
        memo_ = reinterpret_cast<Memo*>(MakeBlock(sizeof(Memo), &memoFromHost_));
        if (memo_ == nullptr) return;
    }
    std::memset(memo_, 0, sizeof(Memo));
    memo_->first = first;
    memo_->second = second;
    // At most 31 characters are kept, so the cleared last byte ends the string. IsLoadedKey
    // compares the full text, so a longer one does not match.
    const size_t n = std::min(text.size(), sizeof memo_->text - 1);
    if (n > 0) std::memcpy(memo_->text, text.data(), n);
}

bool HostByteBuffer::IsLoadedKey(int32_t first, int32_t second, std::string_view text) const {
    (void)first;
    if (memo_ == nullptr || memo_->second != second) return false;
    return std::string_view(memo_->text) == text;
}

// ---- statement fields

int GetStatementFieldId(std::string_view name, StatementFieldEntry* entry) {
    if (entry != nullptr) *entry = StatementFieldEntry();
    const std::string trimmed = base::TrimText(name);
    // The map is asked first, so an entry in it wins even over a name made of digits. Its keys
    // must be upper case to be found.
    if (const StatementFieldMap* map = GetStatementFieldMap(); map != nullptr) {
        const auto found = map->find(base::ToUpperText(trimmed));
        if (found != map->end()) {
            if (entry != nullptr) *entry = found->second;
            return found->second.id;
        }
    }
    int id = -1;
    if (!trimmed.empty() && trimmed[0] >= '0' && trimmed[0] <= '9') {
        const int32_t n = base::AtoI(trimmed);
        // "12" becomes kStatementFieldBase + 12, while "1000" is out of range and stays -1.
        if (n >= 0 && n <= 999) id = kStatementFieldBase + n;
    }
    if (entry != nullptr) entry->id = id;
    return id;
}

TavDrawData GetStatementFieldValue(const uint8_t* statement, int id) {
    if (statement == nullptr) return TavDrawData(kInvalidNumber);
    if (id >= kStatementFieldBase && id < kStatementFieldBase + kStatementValueCount) {
        float v;
        // Values are four-byte floats in a row, so id kStatementFieldBase + 2 reads 8 bytes past
        // the first one.
        std::memcpy(&v, statement + kStatementValueOffset + 4 * (id - kStatementFieldBase),
                    sizeof v);
        return TavDrawData(static_cast<double>(v));
    }
    if (id == kStatementFieldDate) return TavDrawData(static_cast<double>(ReadU32(statement + 6)));
    return TavDrawData(kInvalidNumber);
}
