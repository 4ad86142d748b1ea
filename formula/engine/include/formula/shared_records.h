// The small records that the formula engine, the formula library's dialogs and the quotation
// client hand each other: result cells and result items, output lines, the series of a data
// source, the keyboard-wizard result, the open-call record, colour and font items and a few
// working records.
//
// Cells, cell arrays, attachments and texts that cross between the two programs are made and
// freed by the host through the process-wide hooks of common/formula_cell.h (SharedAlloc and
// SharedFree with the type codes of common/formula_shared_objects.h), so that memory made by
// one module is freed by the same module. While no hook is installed nothing is made, and
// nothing is freed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/runtime_class.h"
#include "common/code_info.h"
#include "common/formula_cell.h"
#include "common/formula_shared_objects.h"
#include "formula/markers.h"

class CExpValue;
class CQXDataSource;
class StockUserInfo;
struct nodElement;

class FormulaCellAttachment;

// One result value: a number (kFormulaNoValue when there is none) and the drawing data or text
// the host made for this position. Host-made cell arrays (type 4) are arrays of the
// foundation's cells, used as these: the class adds operations only.
class TavDrawData : public FormulaValueCell {
  public:
    using FormulaValueCell::FormulaValueCell;
    TavDrawData() = default;
    // A copy takes the number only; the attachment stays with its owner.
    TavDrawData(const TavDrawData& other) = default;
    TavDrawData& operator=(const TavDrawData& other) = default;
    [[gnu::always_inline]] TavDrawData& operator=(double value) {
        FormulaValueCell::operator=(value);
        return *this;
    }

    // integer / divisor, without attachment.
    static TavDrawData FromScaled(int64_t integer, double divisor);

    bool HasValue() const { return value() != kFormulaNoValue; }
    FormulaCellAttachment* attachment() const;
    // Takes ownership of an attachment made with type 3; the previous one is freed first.
    void SetAttachment(FormulaCellAttachment* attachment);
    // The other cell's number, then CopyAttachment of its attachment.
    void Assign(const TavDrawData& other);
    // Frees this cell's attachment and, when `source` is given, takes a host-made copy of it.
    void CopyAttachment(const FormulaCellAttachment* source);
};
static_assert(sizeof(TavDrawData) == sizeof(FormulaValueCell) && sizeof(TavDrawData) == 8);

// A host-made cell array (type 4) seen as result cells; null stays null.
inline TavDrawData* AsDrawData(void* cells) {
    return static_cast<TavDrawData*>(static_cast<FormulaValueCell*>(cells));
}

// Drawing data or text of one cell (made with type 3): kind byte and three bytes, a number, a
// text (type 6) and an array of cells (type 4). The drawing built-ins give the fields their
// meaning.
class FormulaCellAttachment : public FormulaCellBuffer {
  public:
    FormulaCellAttachment() = default;

    // Frees the old text; a non-empty text is copied into a new host text (type 6).
    void SetText(std::string_view text);
    std::string GetText() const { return text != nullptr ? *text : std::string(); }
    TavDrawData* GetCells() const { return AsDrawData(cells); }
};
static_assert(sizeof(FormulaCellAttachment) == sizeof(FormulaCellBuffer));

inline FormulaCellAttachment* TavDrawData::attachment() const {
    return static_cast<FormulaCellAttachment*>(buffer());
}
inline void TavDrawData::SetAttachment(FormulaCellAttachment* attachment) { SetBuffer(attachment); }

// What a batch calculation tells the statement built-ins about the job (PROFFINON, BLOCKCALC):
// the date range, the instrument and the name of the instrument list.
struct FormulaCalcContext {
    int32_t firstDate = 0;
    int32_t secondDate = 0;
    CodeInfo code;
    char name[33] = {};  // at most 32 characters
};

// The result of evaluating one node or formula: a single value, or a series of cells.
class FormulaResultItem {
  public:
    // Style bits.
    static constexpr uint32_t kReportErrors = 0x1;       // evaluation errors go to the error list
    static constexpr uint32_t kSingleBar = 0x4;          // only the cell at `index` is asked for
    static constexpr uint32_t kPassToLine = 0x100;       // cells with attachments go to the line
    static constexpr uint32_t kBorrowedCells = 0x10000;  // `cells` belong to someone else

    explicit FormulaResultItem(uint32_t style = 0) : style(style) {}
    // Releases what the item owns (Release).
    ~FormulaResultItem();
    FormulaResultItem(const FormulaResultItem&) = delete;
    FormulaResultItem& operator=(const FormulaResultItem&) = delete;

    // Releases, then zeroes the item and takes the source and context pointers of `other`.
    void InitFrom(const FormulaResultItem* other);
    uint32_t TestStyle(uint32_t mask) const { return style & mask; }
    void AddStyle(uint32_t bits) { style |= bits; }
    void SetStyle(uint32_t word) { style = word; }
    // Frees the cells (type 4) unless they are borrowed; then no cells.
    void ReleaseCells();
    // count > 0: new host cells when the count differs or the cells are borrowed (none, count 0,
    // while no allocation hook is installed), then every cell gets `fill` and no attachment.
    // count <= 0: no cells.
    void Resize(int32_t count, double fill);
    // Releases the cells and the value's attachment.
    void Release();

    int32_t index = 0;
    TavDrawData value;
    uint32_t style = 0;
    TavDrawData* cells = nullptr;
    int32_t count = 0;
    CQXDataSource* source = nullptr;        // borrowed: the data the built-ins read, or null
    FormulaCalcContext* context = nullptr;  // borrowed, or null
};

// One colour item of the display settings.
struct ColorProperty {
    int16_t id = -1;
    uint32_t colour = 0xFFFFFF;  // 0x00BBGGRR
    int32_t penStyle = 0;
    int32_t penWidth = 0;
    std::string name;
};

// One font item of the display settings; it owns its font object.
struct FontProperty {
    int16_t id = -1;
    std::unique_ptr<base::Object> font;
    std::string name;

    void ReleaseFont() { font.reset(); }
};

// One output line of an indicator as the host draws it.
class CLineProperty {
  public:
    CLineProperty() = default;
    // Releases the cells, the format text and both bounds' attachments.
    ~CLineProperty();
    CLineProperty(const CLineProperty&) = delete;
    CLineProperty& operator=(const CLineProperty&) = delete;

    bool IsEmpty() const { return cells == nullptr; }
    // Frees the cells (type 4); count 0.
    void ReleaseCells();
    // Frees the format text (type 5).
    void ReleaseHostString();
    // As FormulaResultItem::Resize with no value, except that the cells stay (and are refilled)
    // when `count` equals `currentCount` and the line holds that many cells.
    void Resize(int32_t count, int32_t currentCount);

    uint32_t TestStyle(uint32_t mask) const { return style & mask; }
    void AddStyle(uint32_t bits) { style |= bits; }
    void RemoveStyle(uint32_t bits) { style &= ~bits; }
    void SetStyle(uint32_t word) { style = word; }
    // Cell `index` truncated toward zero; 0 without cells, outside them or for no value.
    int GetIntAt(int index) const;
    // Bounds ready for a minimum and maximum scan (attachments untouched).
    void ResetBounds();

    FormulaCalcContext* context = nullptr;  // borrowed
    std::string name;
    TavDrawData* cells = nullptr;  // host-made (type 4)
    int32_t count = 0;
    int16_t kind = 0;
    uint32_t style = 0;
    ColorProperty colour;
    TavDrawData lowerBound;
    TavDrawData upperBound;
    CExpValue* value = nullptr;           // borrowed: the output line the chart bound it to
    CQXDataSource* dataSource = nullptr;  // borrowed
    int32_t lineNumber = -1;
    std::string* formatText = nullptr;  // host-made (type 5)
};

// One series of a data source: cells in one block that the data source owns.
class SeriesBuffer {
  public:
    SeriesBuffer() = default;
    ~SeriesBuffer() { Free(); }
    SeriesBuffer(const SeriesBuffer&) = delete;
    SeriesBuffer& operator=(const SeriesBuffer&) = delete;

    // count < 1 frees. The same count over an existing block sets every cell to no value.
    // Otherwise a new block of `count` cells: with `keep`, the cells of an old block that is
    // shorter are copied to its front and the rest have no value; else every cell has none.
    // `currentCount` is the owner's idea of the old count; the block's own count decides.
    void Resize(int32_t count, int32_t currentCount, bool keep);
    void Free();

    TavDrawData* data() const { return data_.get(); }
    int32_t count() const { return count_; }

  private:
    std::unique_ptr<TavDrawData[]> data_;
    int32_t count_ = 0;
};

// An argument list: node pointers (not owned) in an array made on first use.
class FormulaNodeList {
  public:
    std::vector<nodElement*>* GetArray();
    // Null nodes are not added.
    void Add(nodElement* node);
    void InsertAt(int index, nodElement* node);
    // Null without an array or outside 0..count-1.
    nodElement* GetAt(int index) const;
    int GetCount() const;

  private:
    std::unique_ptr<std::vector<nodElement*>> nodes_;
};

// A source of instruments: one instrument, a market, up to twelve markets or a block by name.
struct StockSourceItem {
    static constexpr int32_t kKindMarket = 0x100;
    static constexpr int32_t kKindBlock = 0x200;
    static constexpr int32_t kKindBlockByName = 0x300;

    int32_t word = 0;
    int32_t kind = 0;
    CodeInfo code;
    char name[32] = {};  // not necessarily terminated
    uint16_t markets[12] = {};

    void Clear();
};

// The keyboard-wizard or drag result.
struct WizardResultData {
    int32_t kind = -1;
    char text[256] = {};
    CodeInfo code;
    StockSourceItem item;

    // Zeroes text, code and item; the kind stays.
    void Clear();
    // Clears, then at most 255 characters.
    void SetText(std::string_view value);
    void SetCode(const CodeInfo* value);
    void SetItem(const StockSourceItem* value);
    // Kind -1 and everything else cleared.
    void Reset();
    bool HasText() const { return text[0] != '\0'; }
    bool IsEmpty() const;
    // Text, code and item of `other` (not the kind); clears when `other` is null.
    void CopyFrom(const WizardResultData* other);
};

// The argument record of the formula library's open call.
struct OpenExpressParam {
    const void* data = nullptr;  // a text or a text pointer, by kind
    void* object = nullptr;      // a formula, a window, a placement record or an out-slot
    uint32_t kind = 0;           // 16 bits used
    int32_t first = 0;
    int32_t second = 0;

    explicit OpenExpressParam(uint16_t openKind = 0) : kind(openKind) {}
};

// Where the keyboard wizard window is placed.
struct WizardPlacement {
    static constexpr uint32_t kKeepLeft = 1;
    static constexpr uint32_t kFollowBottom = 2;
    static constexpr uint32_t kKeepRight = 4;
    static constexpr uint32_t kKeepBottom = 8;

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    uint32_t owner = 0;  // window handle
    uint32_t flags = 0;

    uint32_t TestFlags(uint32_t mask) const { return flags & mask; }
    void Clear() { *this = WizardPlacement(); }
};

struct TextIdItem {
    std::string text;
    int32_t id = 0;
};

struct ParamRangeRecord {
    int32_t first = 0;
    int32_t second = 0;
    std::string text;
    int16_t third = 0;
    int32_t fourth = 0;

    // The four numbers, not the text.
    void CopyValues(const ParamRangeRecord& other);
};

// A named list of instruments; the instruments belong to the instrument tables.
struct NamedStockList {
    std::string name;
    std::vector<StockUserInfo*> stocks;
};

// The working record of the SAR built-ins.
struct SarState {
    int32_t bar = -1;
    double value = -1.0;
    int32_t extra = 0;

    // 1 when the record holds a real value for `at`, else 0.
    int HasValueAt(int32_t at) const;
};

// Instrument-key rule of the data source (the others are common/code_info.h's market rules).
inline bool IsIndexInstrument(uint16_t marketType) { return IsIndexMarket(marketType); }
