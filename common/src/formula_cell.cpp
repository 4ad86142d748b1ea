#include "common/formula_cell.h"

#include <atomic>
#include <climits>
#include <cmath>

namespace {

std::atomic<FormulaAllocProc> g_allocHook{nullptr};
std::atomic<FormulaFreeProc> g_freeHook{nullptr};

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

void* SharedAlloc(intptr_t value, int type) {
    FormulaAllocProc alloc = g_allocHook.load();
    return alloc != nullptr ? alloc(value, type) : nullptr;
}

void SharedFree(void* object, int type) {
    FormulaFreeProc free = g_freeHook.load();
    if (free != nullptr) free(object, type);
}

int FormulaValueCell::IntValue() const {
    if (std::isnan(value_)) return INT_MIN;
    if (value_ >= 2147483647.0) return INT_MAX;
    if (value_ <= -2147483648.0) return INT_MIN;
    return static_cast<int>(value_);
}

void FormulaValueCell::SetBuffer(FormulaCellBuffer* buffer) {
    if (buffer == buffer_) return;
    ReleaseBuffer();
    buffer_ = buffer;
}

void FormulaValueCell::FreeBuffer() {
    SharedFree(buffer_, kTypeCellBuffer);
    buffer_ = nullptr;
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
            cells[i].SetBuffer(copy);
        }
    }
    return true;
}
