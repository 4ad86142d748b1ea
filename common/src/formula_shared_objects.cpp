#include "common/formula_shared_objects.h"

#include <cstddef>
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

FormulaValueCell* AllocCells(intptr_t n) {
    if (n < 1 || n >= kMaxCells) return nullptr;
    const size_t size = kCountHeader + sizeof(FormulaValueCell) * static_cast<size_t>(n);
    void* block = ::operator new(size, std::nothrow);
    if (block == nullptr) return nullptr;
    *static_cast<int32_t*>(block) = static_cast<int32_t>(n);
    auto* cells =
        reinterpret_cast<FormulaValueCell*>(static_cast<unsigned char*>(block) + kCountHeader);
    for (intptr_t i = 0; i < n; ++i) new (cells + i) FormulaValueCell();
    return cells;
}

void FreeCells(FormulaValueCell* cells) {
    if (cells == nullptr) return;
    int32_t* count = CountOf(cells);
    for (int32_t i = 0; i < *count; ++i) cells[i].~FormulaValueCell();
    ::operator delete(static_cast<void*>(count));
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
            delete static_cast<FormulaCellBuffer*>(object);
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
