/*
 * Sorts an array of fixed-size records in place by one key inside each record, and searches such
 * an array by the same key. The sort partitions with an explicit stack of pending ranges and
 * leaves small parts to a final insertion pass over the whole range. Both operations rest on
 * CompareRecordKeys, so a search must use the key description and direction that the records were
 * sorted with. The first and last positions are inclusive.
 */
#include "common/record_sort.h"

#include <cstring>
#include <vector>

namespace {

// The key is copied out because it may lie at any offset in the record, unaligned for its type. A
// NaN is neither greater nor less, so it compares equal to everything.
template <typename T>
int CompareAs(const void* left, const void* right) {
    T l, r;
    std::memcpy(&l, left, sizeof l);
    std::memcpy(&r, right, sizeof r);
    return l > r ? 1 : l < r ? -1 : 0;
}

// Bytes the key occupies; 0 for the types where every key compares equal.
int KeyWidth(int keyType) {
    switch (keyType) {
        case kKeyDouble:
            return 8;
        case kKeyUInt16:
        case kKeyInt16:
            return 2;
        case kKeyFloat:
        case kKeyUInt32:
        case kKeyInt32:
        case kKeyUInt32Alt:
        case kKeyInt32Alt:
            return 4;
        default:
            // Any other positive key type is itself the byte width of a text key.
            return keyType > 0 ? keyType : 0;
    }
}

// The key must lie inside the record, so that no key read leaves the array.
bool KeyFits(const RecordSortDesc& d) {
    return d.recordSize > 0 && d.keyOffset >= 0 &&
           d.keyOffset + KeyWidth(d.keyType) <= d.recordSize;
}

// Holds a reference to the descriptor, which must outlive it.
class RecordRange {
  public:
    RecordRange(const RecordSortDesc& d, bool ascending)
        : d_(d), sign_(ascending ? 1 : -1), temp_(static_cast<size_t>(d.recordSize)) {}

    uint8_t* At(int64_t i) const { return d_.records + i * d_.recordSize; }
    // Comparison in sort order: negative when record a comes before record b.
    int Order(int64_t a, int64_t b) const {
        return sign_ * CompareRecordKeys(At(a) + d_.keyOffset, At(b) + d_.keyOffset, d_.keyType);
    }
    void Swap(int64_t a, int64_t b) {
        // Besides saving work, this keeps memcpy from copying a record onto itself, which is
        // undefined for overlapping memory.
        if (a == b) return;
        std::memcpy(temp_.data(), At(a), temp_.size());
        std::memcpy(At(a), At(b), temp_.size());
        std::memcpy(At(b), temp_.data(), temp_.size());
    }

  private:
    const RecordSortDesc& d_;
    int sign_;
    std::vector<uint8_t> temp_;  // the one record-sized buffer
};

void SortRecords(const RecordSortDesc* desc, bool ascending, int stackCapacity) {
    if (desc == nullptr || desc->records == nullptr || !KeyFits(*desc)) return;
    const int64_t first = desc->first;
    const int64_t last = desc->last;
    if (last - first < 1) return;
    RecordRange r(*desc, ascending);
    if (last - first == 1) {
        if (r.Order(first, last) > 0) r.Swap(first, last);
        return;
    }

    struct Pending {
        int64_t lo, hi;
    };
    std::vector<Pending> stack;
    stack.reserve(static_cast<size_t>(stackCapacity));
    stack.push_back({first, last});
    // A full stack ends the partitioning early. The result is still sorted, because the insertion
    // pass covers the whole range; it just has more to move.
    bool full = false;
    while (!stack.empty() && !full) {
        const Pending p = stack.back();
        stack.pop_back();
        const int64_t lo = p.lo, hi = p.hi;
        r.Swap(lo + (hi - lo) / 2, hi);  // the middle record becomes the pivot at hi
        int64_t i = lo - 1;
        int64_t j = hi;
        for (;;) {
            // No bound is needed here: at hi the pivot meets itself, compares equal and stops the
            // scan. The downward scan has no such stop and tests j against lo.
            while (r.Order(++i, hi) < 0) {
            }
            while (j > lo && r.Order(--j, hi) > 0) {
            }
            if (i >= j) break;
            r.Swap(i, j);
        }
        r.Swap(i, hi);
        // Parts of up to nine records are left to the closing insertion pass.
        for (const Pending part : {Pending{lo, i - 1}, Pending{i + 1, hi}}) {
            // A difference of 8 means nine records, as with lo 10 and hi 18.
            if (part.hi - part.lo <= 8) continue;
            if (static_cast<int>(stack.size()) >= stackCapacity) {
                full = true;
                break;
            }
            stack.push_back(part);
        }
    }
    for (int64_t k = first + 1; k <= last; ++k) {
        for (int64_t m = k; m > first && r.Order(m - 1, m) > 0; --m) r.Swap(m - 1, m);
    }
}

}  // namespace

int CompareRecordKeys(const void* left, const void* right, int keyType) {
    switch (keyType) {
        case kKeyDouble:
            return CompareAs<double>(left, right);
        case kKeyFloat:
            return CompareAs<float>(left, right);
        case kKeyUInt16:
            return CompareAs<uint16_t>(left, right);
        case kKeyInt16:
            return CompareAs<int16_t>(left, right);
        case kKeyUInt32:
        case kKeyUInt32Alt:
            return CompareAs<uint32_t>(left, right);
        case kKeyInt32:
        case kKeyInt32Alt:
            return CompareAs<int32_t>(left, right);
        default:
            break;
    }
    if (keyType <= 0) return 0;
    const auto* l = static_cast<const unsigned char*>(left);
    const auto* r = static_cast<const unsigned char*>(right);
    size_t length = static_cast<size_t>(keyType);
    // A NUL after the first byte shortens the comparison, and the right key can shorten it
    // further. In a six-byte key, "60" and "600001" are compared over two bytes and count as
    // equal. A key that starts with NUL does not shorten it.
    if (const void* nul = std::memchr(l, 0, length)) {
        const size_t p = static_cast<size_t>(static_cast<const unsigned char*>(nul) - l);
        if (p > 0) length = p;
    }
    if (const void* nul = std::memchr(r, 0, length)) {
        const size_t q = static_cast<size_t>(static_cast<const unsigned char*>(nul) - r);
        if (q > 0) length = q;
    }
    const int c = std::memcmp(l, r, length);
    // Reduced to -1, 0 or 1, like the numeric comparisons, so that the sort can reverse the order
    // by changing the sign.
    return c > 0 ? 1 : c < 0 ? -1 : 0;
}

// With duplicate keys the result is whichever match the halving meets first, not necessarily the
// lowest position. An empty range or a missing key gives -1.
int BinarySearchRecords(const RecordSortDesc* desc, const void* key, bool ascending) {
    if (desc == nullptr || desc->records == nullptr || key == nullptr || !KeyFits(*desc)) {
        return -1;
    }
    int64_t lo = desc->first;
    int64_t hi = desc->last;
    while (lo <= hi) {
        const int64_t mid = (lo + hi) / 2;
        const uint8_t* record = desc->records + mid * desc->recordSize + desc->keyOffset;
        const int c = CompareRecordKeys(record, key, desc->keyType);
        if (c == 0) return static_cast<int>(mid);
        if (ascending ? c > 0 : c < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return -1;
}

// The capacities limit pending ranges, not the number of records that can be sorted.
void SortRecordsAscending(const RecordSortDesc* desc) { SortRecords(desc, true, 1000); }

void SortRecordsDescending(const RecordSortDesc* desc) { SortRecords(desc, false, 100); }
