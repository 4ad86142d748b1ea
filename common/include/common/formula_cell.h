// The formula output cell and its buffer, and the process-wide hooks through which the
// quotation client and the formula library make and free the objects they hand each other.
// The formula engine fills these objects; this is only the part of its interface that the
// foundation needs.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <limits>
#include <string>

// Allocation and release entries: (count or array or source, type) -> object, and
// (object, type). The type codes are those of AllocSharedObject.
using FormulaAllocProc = void* (*)(intptr_t value, int type);
using FormulaFreeProc = void (*)(void* object, int type);

// The process-wide hooks. The main frame installs AllocSharedObject and FreeSharedObject when it
// is created; until then allocations through the hooks give nothing and frees do nothing.
void SetSharedObjectHooks(FormulaAllocProc alloc, FormulaFreeProc free);
FormulaAllocProc GetSharedAllocHook();
FormulaFreeProc GetSharedFreeHook();
// Calls through the hooks; nullptr / nothing while a hook is unset.
void* SharedAlloc(intptr_t value, int type);
void SharedFree(void* object, int type);

struct FormulaCellBuffer;

// One formula output value. 2147483647.0 means "no value"; it takes part in arithmetic as that
// number, with no special case.
//
// A cell is as wide as its number, so that series of them cost what arrays of numbers cost. The
// few cells that carry a buffer hold, in place of the number, a NaN whose payload is the
// buffer's address; the number then lives in the buffer. A NaN that would read as such a
// pointer is never stored as a number (it becomes the default NaN).
class FormulaValueCell {
  public:
    static constexpr double kNoValue = 2147483647.0;

    FormulaValueCell() = default;
    FormulaValueCell(double value) : value_(Plain(value)) {}  // NOLINT: cells are made from numbers
    // A copy takes the number only; the buffer stays with its owner.
    FormulaValueCell(const FormulaValueCell& other) : value_(Plain(other.value())) {}
    [[gnu::always_inline]] FormulaValueCell& operator=(const FormulaValueCell& other) {
        return *this = other.value();
    }
    // Inlined everywhere: the per-bar loops read and write cells.
    [[gnu::always_inline]] inline FormulaValueCell& operator=(double value);
    // Hands the buffer to the free hook (type 3).
    // Inline: series of a million cells are made and dropped at every calculation, and almost
    // no cell carries a buffer.
    ~FormulaValueCell() {
        if (HoldsBuffer()) FreeBuffer();
    }

    [[gnu::always_inline]] inline double value() const;
    operator double() const { return value(); }  // NOLINT: read as a number
    // The value truncated toward zero, limited to the int range (NaN gives INT_MIN).
    int IntValue() const;

    FormulaCellBuffer* buffer() const { return HoldsBuffer() ? HeldBuffer() : nullptr; }
    // The same answer as buffer() != nullptr, from the upper word of the cell's bits alone, so
    // that passes over whole series vectorise.
    [[gnu::always_inline]] bool HasBufferTag() const {
        static_assert(std::endian::native == std::endian::little);
        uint32_t high;
        std::memcpy(&high, reinterpret_cast<const unsigned char*>(&value_) + 4, sizeof high);
        return (high >> 16) == (kTag >> 48);
    }
    // For cells known to carry no buffer (a new series, or cells AllPlainNumbers passed): the
    // number without the buffer test, and setting it without freeing one.
    [[gnu::always_inline]] double PlainValue() const { return value_; }
    [[gnu::always_inline]] void SetPlainValue(double value) { value_ = Plain(value); }
    // The same for a number computed from operands none of which is a NaN: the arithmetic then
    // gives no NaN but its default one (all payload bits clear), never one that reads as a
    // buffer.
    [[gnu::always_inline]] void SetComputedValue(double value) { value_ = value; }
    // Whether every cell of cells[0..count) holds a number other than `excluded` and not a NaN
    // (so no buffer either): the test that lets a per-bar loop drop its per-cell checks. Two
    // cells a step, so that it reads a series at memory speed.
    static bool AllPlainNumbers(const FormulaValueCell* cells, int64_t count, double excluded) {
        const __m128d ex = _mm_set1_pd(excluded);
        __m128d bad = _mm_setzero_pd();
        int64_t i = 0;
        for (; i + 2 <= count; i += 2) {
            const __m128d v = _mm_loadu_pd(&cells[i].value_);
            bad = _mm_or_pd(bad, _mm_or_pd(_mm_cmpeq_pd(v, ex), _mm_cmpunord_pd(v, v)));
        }
        bool rest = false;
        for (; i < count; ++i) {
            const double v = cells[i].value_;
            rest |= v == excluded || v != v;
        }
        return _mm_movemask_pd(bad) == 0 && !rest;
    }
    // Takes ownership of a buffer made with type 3; the previous one is freed first.
    void SetBuffer(FormulaCellBuffer* buffer);
    // Frees the buffer through the hook (type 3) and clears the pointer.
    void ReleaseBuffer() {
        if (HoldsBuffer()) FreeBuffer();
    }

  private:
    // A negative quiet NaN with this top half-word carries a buffer address in its low 48 bits
    // (the user addresses of x86-64 Linux).
    static constexpr uint64_t kTagMask = 0xFFFF000000000000u;
    static constexpr uint64_t kTag = 0xFFF9000000000000u;

    [[gnu::always_inline]] static bool IsTag(double v) {
        return (std::bit_cast<uint64_t>(v) & kTagMask) == kTag;
    }
    [[gnu::always_inline]] static double Plain(double v) {
        if (__builtin_expect(v == v, 1)) return v;
        return IsTag(v) ? std::numeric_limits<double>::quiet_NaN() : v;
    }
    [[gnu::always_inline]] bool HoldsBuffer() const {
        const double v = value_;
        return v != v && IsTag(v);
    }
    [[gnu::always_inline]] FormulaCellBuffer* HeldBuffer() const {
        return reinterpret_cast<FormulaCellBuffer*>(std::bit_cast<uint64_t>(value_) & ~kTagMask);
    }
    void FreeBuffer();

    double value_ = kNoValue;
};

static_assert(sizeof(FormulaValueCell) == sizeof(double), "a series is an array of numbers");

// Drawing data or text attached to a cell (made as shared-object type 3). The text is a
// shared-object type 6, the cells an array of type 4; both are freed through the free hook.
struct FormulaCellBuffer {
    uint8_t kind = 0;
    uint8_t a = 0;
    uint8_t b = 0;
    uint8_t c = 0;
    double number = 0.0;
    std::string* text = nullptr;
    int32_t count = 0;
    FormulaValueCell* cells = nullptr;
    // The number of the cell that holds this buffer (see FormulaValueCell).
    double cellValue = FormulaValueCell::kNoValue;

    FormulaCellBuffer() = default;
    FormulaCellBuffer(const FormulaCellBuffer&) = delete;
    FormulaCellBuffer& operator=(const FormulaCellBuffer&) = delete;
    ~FormulaCellBuffer();

    // Deep copy through the hooks: bytes and number, a new text (type 6) when the source has
    // one, and when the source has cells a new array (type 4) whose cells take the source's
    // values and new copies (type 3) of their buffers. False when an allocation failed (what
    // was copied so far stays).
    bool CopyFrom(const FormulaCellBuffer& source);
    void ReleaseText();
    void ReleaseCells();
};

inline double FormulaValueCell::value() const {
    const double v = value_;
    if (v == v) [[likely]]
        return v;
    return IsTag(v) ? HeldBuffer()->cellValue : v;
}

inline FormulaValueCell& FormulaValueCell::operator=(double value) {
    if (HoldsBuffer()) [[unlikely]] {
        HeldBuffer()->cellValue = Plain(value);
    } else {
        value_ = Plain(value);
    }
    return *this;
}

// Calls visit(cell) for every cell of cells[0..count) that holds a buffer. Series seldom carry
// any: blocks of cells without a NaN are passed over in one vectorised read.
template <class Cell, class Visit>
void ForEachCellWithBuffer(Cell* cells, int64_t count, Visit visit) {
    constexpr int64_t kBlock = 64;
    for (int64_t start = 0; start < count; start += kBlock) {
        const int64_t end = start + kBlock < count ? start + kBlock : count;
        unsigned any = 0;
        for (int64_t i = start; i < end; ++i) any |= cells[i].HasBufferTag();
        if (__builtin_expect(any == 0, 1)) continue;
        for (int64_t i = start; i < end; ++i) {
            if (cells[i].buffer() != nullptr) visit(cells[i]);
        }
    }
}

// Every cell of cells[0..count) without value and without buffer.
template <class Cell>
void ResetCells(Cell* cells, int64_t count) {
    ForEachCellWithBuffer(cells, count, [](Cell& cell) { cell.ReleaseBuffer(); });
    for (int64_t i = 0; i < count; ++i) cells[i] = FormulaValueCell::kNoValue;
}
