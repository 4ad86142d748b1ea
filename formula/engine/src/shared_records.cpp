/*
 * Manages the memory behind formula results: cell arrays, cell attachments, texts, series and node
 * lists. Cell arrays and attachments come from SharedAlloc and go back through SharedFree with a
 * tag for their kind, while SeriesBuffer keeps its cells in ordinary C++ memory. Resizing either
 * reuses an array of the same length after resetting its cells or releases it and allocates
 * another. The remaining methods clear, fill and compare small plain records.
 */
#include "formula/shared_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

TavDrawData* AllocCells(int32_t count) { return AsDrawData(SharedAlloc(count, kSharedCellArray)); }

}  // namespace

// ---- TavDrawData

TavDrawData TavDrawData::FromScaled(int64_t integer, double divisor) {
    return TavDrawData(static_cast<double>(integer) / divisor);
}

void TavDrawData::Assign(const TavDrawData& other) {
    *this = other.value();
    // The attachment is duplicated rather than shared, so each cell can release its own.
    CopyAttachment(other.attachment());
}

void TavDrawData::CopyAttachment(const FormulaCellAttachment* source) {
    ReleaseBuffer();
    if (source == nullptr) return;
    // For this tag the first argument of SharedAlloc is the address of the source, not a count.
    // The address is passed as a FormulaCellBuffer and the result is taken back as one before the
    // cast to the derived type, so both sides agree on the pointer.
    auto* copy = static_cast<FormulaCellAttachment*>(static_cast<FormulaCellBuffer*>(
        SharedAlloc(reinterpret_cast<intptr_t>(static_cast<const FormulaCellBuffer*>(source)),
                    kSharedCellBuffer)));
    SetAttachment(copy);
}

// ---- FormulaCellAttachment

void FormulaCellAttachment::SetText(std::string_view value) {
    ReleaseText();
    if (value.empty()) return;
    const std::string source(value);
    // Here too the number passed is an address, this time of the local string, which lives only
    // until the function returns.
    text = static_cast<std::string*>(
        SharedAlloc(reinterpret_cast<intptr_t>(&source), kSharedTextCopy));
}

// ---- FormulaResultItem

FormulaResultItem::~FormulaResultItem() { Release(); }

// Takes over only the source and context of the other item; cells, value and style start afresh.
void FormulaResultItem::InitFrom(const FormulaResultItem* other) {
    // Must come before style is cleared: ReleaseCells reads the borrowed flag from it and would
    // otherwise free cells that belong to the lender.
    Release();
    index = 0;
    value = kFormulaNoValue;
    style = 0;
    source = other != nullptr ? other->source : nullptr;
    context = other != nullptr ? other->context : nullptr;
}

void FormulaResultItem::ReleaseCells() {
    // Borrowed cells are only forgotten; the lender frees them.
    if (cells != nullptr && (style & kBorrowedCells) == 0) SharedFree(cells, kSharedCellArray);
    cells = nullptr;
    count = 0;
}

void FormulaResultItem::Resize(int32_t newCount, double fill) {
    if (newCount <= 0) {
        ReleaseCells();
        return;
    }
    // Borrowed cells are never refilled: they are the lender's series.
    if (newCount != count || cells == nullptr || (style & kBorrowedCells) != 0) {
        ReleaseCells();
        // The new array is owned. With the flag left set, ReleaseCells would never free it.
        style &= ~kBorrowedCells;
        cells = AllocCells(newCount);
        // ReleaseCells has already set the count to 0, so a failed allocation leaves a consistent
        // empty item.
        if (cells == nullptr) return;
        count = newCount;
        // A new host array comes with every cell without value and without attachment.
        if (fill == kFormulaNoValue) return;
    }
    // Reached by a reused array and by a new one whose fill is a real value. Attachments are
    // dropped first so that none from the earlier contents stays on a refilled cell.
    ForEachCellWithBuffer(cells, count, [](TavDrawData& cell) { cell.ReleaseBuffer(); });
    for (int32_t i = 0; i < count; ++i) cells[i] = fill;
}

void FormulaResultItem::Release() {
    ReleaseCells();
    value.ReleaseBuffer();
}

// ---- CLineProperty

CLineProperty::~CLineProperty() {
    ReleaseCells();
    ReleaseHostString();
    lowerBound.ReleaseBuffer();
    upperBound.ReleaseBuffer();
}

void CLineProperty::ReleaseCells() {
    if (cells != nullptr) SharedFree(cells, kSharedCellArray);
    cells = nullptr;
    count = 0;
}

void CLineProperty::ReleaseHostString() {
    if (formatText != nullptr) SharedFree(formatText, kSharedEmptyText);
    formatText = nullptr;
}

void CLineProperty::Resize(int32_t newCount, int32_t currentCount) {
    if (newCount <= 0) {
        ReleaseCells();
        return;
    }
    // The cells are kept only when the line really holds that many.
    if (newCount != currentCount || cells == nullptr || count != newCount) {
        ReleaseCells();
        cells = AllocCells(newCount);
        if (cells == nullptr) return;
        count = newCount;
        return;  // a new host array has no value and no attachment in every cell
    }
    ResetCells(cells, count);
}

// Gives 0 for a position out of range, a cell without value and NaN, so the result does not tell
// these from a stored zero.
int CLineProperty::GetIntAt(int at) const {
    if (cells == nullptr || at < 0 || at >= count) return 0;
    const double v = cells[at].value();
    if (v == kFormulaNoValue || std::isnan(v)) return 0;
    return cells[at].IntValue();
}

void CLineProperty::ResetBounds() {
    // SarState::HasValueAt treats the same two numbers as no value.
    lowerBound = kFormulaNoValue;
    upperBound = -2147483648.0;
}

// ---- SeriesBuffer

void SeriesBuffer::Resize(int32_t newCount, int32_t currentCount, bool keep) {
    (void)currentCount;
    if (newCount < 1) {
        Free();
        return;
    }
    // With an unchanged length the values are wiped even if keep is set; keep matters only when
    // the buffer grows.
    if (data_ != nullptr && newCount == count_) {
        for (int32_t i = 0; i < count_; ++i) data_[i] = kFormulaNoValue;
        return;
    }
    auto block = std::make_unique<TavDrawData[]>(static_cast<size_t>(newCount));
    if (keep && data_ != nullptr && count_ < newCount) {
        // Copies the numbers without their attachments. Growing from 3 to 5 fills the first three
        // cells and leaves the last two as constructed.
        for (int32_t i = 0; i < count_; ++i) block[i] = data_[i].value();
    }
    // The old block is freed here, so the copying has to be done by now.
    data_ = std::move(block);
    count_ = newCount;
}

void SeriesBuffer::Free() {
    data_.reset();
    count_ = 0;
}

// ---- FormulaNodeList

std::vector<nodElement*>* FormulaNodeList::GetArray() {
    // The vector is made on first use; GetAt and GetCount therefore accept a list that has none
    // yet.
    if (!nodes_) nodes_ = std::make_unique<std::vector<nodElement*>>();
    return nodes_.get();
}

void FormulaNodeList::Add(nodElement* node) {
    if (node != nullptr) GetArray()->push_back(node);
}

void FormulaNodeList::InsertAt(int at, nodElement* node) {
    if (node == nullptr) return;
    std::vector<nodElement*>* nodes = GetArray();
    // Positions out of range are moved to the nearest end: in a list of 3, -1 inserts at the front
    // and 9 appends.
    const size_t position = static_cast<size_t>(std::clamp(at, 0, static_cast<int>(nodes->size())));
    nodes->insert(nodes->begin() + static_cast<std::ptrdiff_t>(position), node);
}

nodElement* FormulaNodeList::GetAt(int at) const {
    if (!nodes_ || at < 0 || at >= static_cast<int>(nodes_->size())) return nullptr;
    return (*nodes_)[static_cast<size_t>(at)];
}

int FormulaNodeList::GetCount() const { return nodes_ ? static_cast<int>(nodes_->size()) : 0; }

// ---- StockSourceItem, WizardResultData

void StockSourceItem::Clear() {
    word = 0;
    kind = 0;
    code = CodeInfo();
    name[0] = '\0';
    std::memset(markets, 0, sizeof markets);
}

// Leaves kind untouched; only Reset sets it to -1. The setters call this first, so a record holds
// a text, a code or an item, not a mix.
void WizardResultData::Clear() {
    std::memset(text, 0, sizeof text);
    code = CodeInfo();
    item = StockSourceItem();
}

void WizardResultData::SetText(std::string_view value) {
    Clear();
    // Longer text is cut to leave room for the final zero, which Clear has already put there.
    const size_t n = std::min(value.size(), sizeof text - 1);
    if (n > 0) std::memcpy(text, value.data(), n);
}

void WizardResultData::SetCode(const CodeInfo* value) {
    Clear();
    if (value != nullptr) code = *value;
}

void WizardResultData::SetItem(const StockSourceItem* value) {
    Clear();
    if (value != nullptr) item = *value;
}

void WizardResultData::Reset() {
    code = CodeInfo();
    item.Clear();
    kind = -1;
    Clear();
}

bool WizardResultData::IsEmpty() const {
    // Looks at text and code only, so a record that holds just an item counts as empty.
    return text[0] == '\0' && code.marketType == 0 && code.code[0] == '\0';
}

void WizardResultData::CopyFrom(const WizardResultData* other) {
    if (other == nullptr) {
        Clear();
        return;
    }
    std::memcpy(text, other->text, sizeof text);
    // Ends the text even if the source filled its array to the last byte.
    text[sizeof text - 1] = '\0';
    code = other->code;
    item = other->item;
}

// ---- small records

void ParamRangeRecord::CopyValues(const ParamRangeRecord& other) {
    first = other.first;
    second = other.second;
    third = other.third;
    fourth = other.fourth;
}

int SarState::HasValueAt(int32_t at) const {
    // A bar of -1 means that nothing is recorded, so asking for -1 gives 0 as well. With bar 7 and
    // value 3.5, position 7 gives 1 and position 8 gives 0.
    if (bar == -1 || bar != at) return 0;
    return value != kFormulaNoValue && value != -2147483648.0 ? 1 : 0;
}
