// The formula output cell and its buffer, and the process-wide hooks through which the
// quotation client and the formula library make and free the objects they hand each other.
// The formula engine fills these objects; this is only the part of its interface that the
// foundation needs.
#pragma once

#include <cstdint>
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
class FormulaValueCell {
  public:
    static constexpr double kNoValue = 2147483647.0;

    FormulaValueCell() = default;
    FormulaValueCell(double value) : value_(value) {}  // NOLINT: cells are made from numbers
    // A copy takes the number only; the buffer stays with its owner.
    FormulaValueCell(const FormulaValueCell& other) : value_(other.value_) {}
    FormulaValueCell& operator=(const FormulaValueCell& other) {
        value_ = other.value_;
        return *this;
    }
    FormulaValueCell& operator=(double value) {
        value_ = value;
        return *this;
    }
    // Hands the buffer to the free hook (type 3).
    // Inline: series of a million cells are made and dropped at every calculation, and almost
    // no cell carries a buffer.
    ~FormulaValueCell() {
        if (buffer_ != nullptr) FreeBuffer();
    }

    double value() const { return value_; }
    operator double() const { return value_; }  // NOLINT: read as a number
    // The value truncated toward zero, limited to the int range (NaN gives INT_MIN).
    int IntValue() const;

    FormulaCellBuffer* buffer() const { return buffer_; }
    // Takes ownership of a buffer made with type 3; the previous one is freed first.
    void SetBuffer(FormulaCellBuffer* buffer);
    // Frees the buffer through the hook (type 3) and clears the pointer.
    void ReleaseBuffer() {
        if (buffer_ != nullptr) FreeBuffer();
    }

  private:
    void FreeBuffer();

    double value_ = kNoValue;
    FormulaCellBuffer* buffer_ = nullptr;
};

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
