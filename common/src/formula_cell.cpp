/*
 * Implements a number cell that can also carry a buffer of extra data. While a buffer is attached,
 * the cell's bits hold a tag and the buffer's address, and the number itself waits in the buffer.
 * Buffers, texts and cell arrays are made and freed through two hooks, which must be installed
 * before a cell can get any of them.
 */
#include "common/formula_cell.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

std::atomic<FormulaAllocProc> g_allocHook{nullptr};
std::atomic<FormulaFreeProc> g_freeHook{nullptr};

// These numbers are passed to the hooks, so the installed allocator must give them the same
// meaning.
constexpr int kTypeCellBuffer = 3;
constexpr int kTypeCellArray = 4;
constexpr int kTypeTextCopy = 6;

}  // namespace

void SetSharedObjectHooks(FormulaAllocProc alloc, FormulaFreeProc free) {
    g_allocHook.store(alloc);
    g_freeHook.store(free);
}

FormulaAllocProc GetSharedAllocHook() { return g_allocHook.load(); }
FormulaFreeProc GetSharedFreeHook() { return g_freeHook.load(); }

// What value means depends on the type: a cell count for an array, the address of the object to
// copy for a buffer or text.
void* SharedAlloc(intptr_t value, int type) {
    FormulaAllocProc alloc = g_allocHook.load();
    return alloc != nullptr ? alloc(value, type) : nullptr;
}

void SharedFree(void* object, int type) {
    FormulaFreeProc free = g_freeHook.load();
    if (free != nullptr) free(object, type);
}

int FormulaValueCell::IntValue() const {
    const double v = value();
    // NaN and values out of range are settled first, because casting them to int is undefined;
    // -3.7 gives -3.
    if (std::isnan(v)) return INT_MIN;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

void FormulaValueCell::SetBuffer(FormulaCellBuffer* buffer) {
    if (buffer == this->buffer()) return;
    ReleaseBuffer();
    if (buffer == nullptr) return;
    const auto address = reinterpret_cast<uintptr_t>(buffer);
    // Heap addresses of this platform fit the payload; anything else is a broken heap.
    if ((address & kTagMask) != 0) std::abort();
    // The number must be saved before the tagged address overwrites it.
    buffer->cellValue = value_;
    value_ = std::bit_cast<double>(kTag | address);
}

void FormulaValueCell::FreeBuffer() {
    FormulaCellBuffer* buffer = HeldBuffer();
    // The number comes back into the cell before the buffer goes.
    value_ = Plain(buffer->cellValue);
    SharedFree(buffer, kTypeCellBuffer);
}

FormulaCellBuffer::~FormulaCellBuffer() {
    ReleaseText();
    ReleaseCells();
}

void FormulaCellBuffer::ReleaseText() {
    if (text != nullptr) SharedFree(text, kTypeTextCopy);
    text = nullptr;
}

void FormulaCellBuffer::ReleaseCells() {
    if (cells != nullptr) SharedFree(cells, kTypeCellArray);
    cells = nullptr;
    count = 0;
}

// Makes a deep copy in which nested buffers are duplicated too. False means that an allocation
// failed midway; the buffer then holds part of the copy and can still be destroyed.
bool FormulaCellBuffer::CopyFrom(const FormulaCellBuffer& source) {
    if (&source == this) return true;
    kind = source.kind;
    a = source.a;
    b = source.b;
    c = source.c;
    number = source.number;

    ReleaseText();
    if (source.text != nullptr) {
        text = static_cast<std::string*>(
            SharedAlloc(reinterpret_cast<intptr_t>(source.text), kTypeTextCopy));
        if (text == nullptr) return false;
    }

    ReleaseCells();
    if (source.cells != nullptr && source.count > 0) {
        cells = static_cast<FormulaValueCell*>(SharedAlloc(source.count, kTypeCellArray));
        if (cells == nullptr) return false;
        count = source.count;
        for (int32_t i = 0; i < count; ++i) {
            cells[i] = source.cells[i];
            const FormulaCellBuffer* sub = source.cells[i].buffer();
            if (sub == nullptr) continue;
            auto* copy = static_cast<FormulaCellBuffer*>(
                SharedAlloc(reinterpret_cast<intptr_t>(sub), kTypeCellBuffer));
            if (copy == nullptr) return false;
            // The cell takes over the copy and frees it later, so it must not share the source's
            // buffer.
            cells[i].SetBuffer(copy);
        }
    }
    return true;
}
