#include "common/formula_shared_objects.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace {

// The cell array keeps its element count in a header in front of the first cell; the header is
// as wide as a cell's alignment so that the cells stay aligned.
constexpr size_t kCountHeader = alignof(FormulaValueCell) > sizeof(int32_t)
                                    ? alignof(FormulaValueCell)
                                    : sizeof(int32_t);
// Counts from 2^28 on give a size that does not fit the 32-bit size of the record's peers.
constexpr intptr_t kMaxCells = intptr_t{1} << 28;

int32_t* CountOf(FormulaValueCell* cells) {
    return reinterpret_cast<int32_t*>(reinterpret_cast<unsigned char*>(cells) - kCountHeader);
}

// Cell buffers (type 3) made here and not yet freed. A cell only ever holds a buffer made by
// this allocator, so while there is none, no cell of an array being freed has one to let go:
// the array is freed without visiting its cells.
std::atomic<intptr_t> g_liveCellBuffers{0};

// A chart recalculates its series of one bar count over and over, and every array is a large
// block: a few freed arrays are kept for the next request of the same count, so that each
// calculation does not go back to the system for fresh pages.
class CellBlockCache {
  public:
    CellBlockCache() = default;
    CellBlockCache(const CellBlockCache&) = delete;
    CellBlockCache& operator=(const CellBlockCache&) = delete;
    ~CellBlockCache() {
        for (int i = 0; i < size_; ++i) ::operator delete(blocks_[i].block);
    }

    // A kept block for `count` cells (its cells not constructed), or null.
    void* Take(intptr_t count) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int i = size_ - 1; i >= 0; --i) {
            if (blocks_[i].count != count) continue;
            void* block = blocks_[i].block;
            bytes_ -= Bytes(count);
            for (int k = i + 1; k < size_; ++k) blocks_[k - 1] = blocks_[k];
            --size_;
            return block;
        }
        return nullptr;
    }

    // Keeps a block whose cells are destroyed; the oldest blocks go when the cache is full.
    void Keep(void* block, intptr_t count) {
        const size_t bytes = Bytes(count);
        if (bytes > kMaxBytes) {
            ::operator delete(block);
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        while (size_ > 0 && (size_ == kCapacity || bytes_ + bytes > kMaxBytes)) {
            ::operator delete(blocks_[0].block);
            bytes_ -= Bytes(blocks_[0].count);
            for (int k = 1; k < size_; ++k) blocks_[k - 1] = blocks_[k];
            --size_;
        }
        blocks_[size_++] = Entry{block, count};
        bytes_ += bytes;
    }

  private:
    struct Entry {
        void* block = nullptr;
        intptr_t count = 0;
    };
    static constexpr int kCapacity = 8;
    // Enough for the temporaries of an indicator over a million bars, not more.
    static constexpr size_t kMaxBytes = size_t{160} << 20;
    static size_t Bytes(intptr_t count) {
        return kCountHeader + sizeof(FormulaValueCell) * static_cast<size_t>(count);
    }

    std::mutex mutex_;
    Entry blocks_[kCapacity];
    int size_ = 0;
    size_t bytes_ = 0;
};

// Small arrays are cheap to make: only arrays of at least this many cells are kept.
constexpr intptr_t kCachedCells = 4096;

CellBlockCache& BlockCache() {
    // Never destroyed: arrays may be freed by destructors of other statics at exit.
    static CellBlockCache* cache = new CellBlockCache;
    return *cache;
}

FormulaValueCell* AllocCells(intptr_t n) {
    if (n < 1 || n >= kMaxCells) return nullptr;
    void* block = n >= kCachedCells ? BlockCache().Take(n) : nullptr;
    if (block == nullptr) {
        const size_t size = kCountHeader + sizeof(FormulaValueCell) * static_cast<size_t>(n);
        block = ::operator new(size, std::nothrow);
        if (block == nullptr) return nullptr;
    }
    *static_cast<int32_t*>(block) = static_cast<int32_t>(n);
    auto* cells =
        reinterpret_cast<FormulaValueCell*>(static_cast<unsigned char*>(block) + kCountHeader);
    std::uninitialized_default_construct_n(cells, n);
    return cells;
}

void FreeCells(FormulaValueCell* cells) {
    if (cells == nullptr) return;
    int32_t* count = CountOf(cells);
    const int32_t n = *count;
    if (g_liveCellBuffers.load(std::memory_order_acquire) != 0) {
        std::destroy_n(cells, n);
    }
    if (n >= kCachedCells) {
        BlockCache().Keep(count, n);
    } else {
        ::operator delete(static_cast<void*>(count));
    }
}

template <typename T, typename Array>
T* AppendNew(intptr_t value) {
    auto* array = reinterpret_cast<Array*>(value);
    if (array == nullptr) return nullptr;
    T* object = new (std::nothrow) T;
    if (object == nullptr) return nullptr;
    try {
        array->push_back(object);
    } catch (const std::bad_alloc&) {
        delete object;
        return nullptr;
    }
    return object;
}

}  // namespace

InfoIndexList::~InfoIndexList() {
    for (InfoIndex* entry : entries) delete entry;
    entries.clear();
}

void* AllocSharedObject(intptr_t value, int type) {
    switch (type) {
        case kSharedBytes: {
            if (value < 1) return nullptr;
            return new (std::nothrow) unsigned char[static_cast<size_t>(value)]();
        }
        case kSharedInfoIndex:
            return AppendNew<InfoIndex, InfoIndexArray>(value);
        case kSharedIndexList:
            return AppendNew<InfoIndexList, InfoIndexListArray>(value);
        case kSharedCellBuffer: {
            auto* buffer = new (std::nothrow) FormulaCellBuffer;
            if (buffer == nullptr) return nullptr;
            g_liveCellBuffers.fetch_add(1, std::memory_order_relaxed);
            const auto* source = reinterpret_cast<const FormulaCellBuffer*>(value);
            if (source != nullptr) buffer->CopyFrom(*source);
            return buffer;
        }
        case kSharedCellArray:
            return AllocCells(value);
        case kSharedEmptyText:
            return new (std::nothrow) std::string;
        case kSharedTextCopy: {
            const auto* source = reinterpret_cast<const std::string*>(value);
            try {
                return source != nullptr ? new std::string(*source) : new std::string;
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        }
        default:
            return nullptr;
    }
}

void FreeSharedObject(void* object, int type) {
    switch (type) {
        case kSharedBytes:
            delete[] static_cast<unsigned char*>(object);
            break;
        case kSharedInfoIndex:
            delete static_cast<InfoIndex*>(object);
            break;
        case kSharedIndexList:
            delete static_cast<InfoIndexList*>(object);
            break;
        case kSharedCellBuffer:
            if (object == nullptr) break;
            delete static_cast<FormulaCellBuffer*>(object);
            g_liveCellBuffers.fetch_sub(1, std::memory_order_release);
            break;
        case kSharedCellArray:
            FreeCells(static_cast<FormulaValueCell*>(object));
            break;
        case kSharedEmptyText:
        case kSharedTextCopy:
            delete static_cast<std::string*>(object);
            break;
        default:
            break;
    }
}
