/*
 * Holds the sections of a backtest setup, stores and loads them, and turns formula parameters into
 * a numbered grid of values for optimisation. Each Serialize handles both directions, and its two
 * branches must list the fields in the same order. Fee rate and test dates live in the shared
 * BacktestValues, so loading a model or buy section changes them for everything that reads those
 * values. TExchOptimize keeps one range and one 'y' or 'n' mark per parameter, at the position
 * GetTableParams gives it, and ApplyCombination decodes a combination number into values at those
 * positions.
 */
#include "formula_tester/backtest_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/archive.h"
#include "base/text.h"
#include "common/stock_user_info.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_tester/backtest_statistics.h"

namespace {

// Stored codes are exactly six characters, as the key holds them (NUL-padded).
std::string SixCharacters(const CodeInfo& key) { return std::string(key.code, sizeof key.code); }

[[noreturn]] void Damaged() { throw base::ArchiveException(base::kArchiveBadSchema); }

}  // namespace

// One instance for the whole process, created on first use, so it is ready even if called during
// static initialization.
BacktestValues& GetBacktestValues() {
    static BacktestValues values;
    return values;
}

// ---- formula parameters and lines ----

std::vector<FormulaParam> GetTableParams(CMapVariabile* params) {
    std::vector<FormulaParam> out;
    if (!params) return out;
    auto add = [&](CValue* value) {
        // The flag test is what justifies the static_cast below; non-numeric entries are left out
        // and take no position.
        if (!value || !value->TestFlag(kValueNumeric)) return;
        out.push_back({params->KeyOf(value), static_cast<CNumericValue*>(value)});
    };
    // Positions matter, because saved values, run parameters and optimisation marks are matched by
    // index. The table's recorded order is preferred, with its own iteration as the fallback.
    if (const std::vector<CValue*>* order = params->GetOrder()) {
        for (CValue* value : *order) add(value);
    } else {
        params->ForEach([&](const std::string&, CValue* value) { add(value); });
    }
    return out;
}

std::vector<FormulaParam> GetFormulaParams(CExpression* formula) {
    return formula ? GetTableParams(formula->GetParamTable()) : std::vector<FormulaParam>();
}

// Lists the drawn lines in table order. An unnamed line yields an empty string, so the caller can
// put in a name of its own; a table without a recorded order gives an empty list.
std::vector<std::string> GetOutputLineNames(CExpression* formula) {
    std::vector<std::string> names;
    CMapVariabile* lines = formula ? formula->GetLocalTable() : nullptr;
    const std::vector<CValue*>* order = lines ? lines->GetOrder() : nullptr;
    if (!order) return names;
    for (CValue* value : *order) {
        if (!value || !value->TestFlag(kValueDrawnLine)) continue;
        names.push_back(value->TestFlag(kValueUnnamedLine) ? std::string() : lines->KeyOf(value));
    }
    return names;
}

// ---- TExchExp ----

void TExchExp::Serialize(base::Archive& ar) {
    // Just the kind byte is stored here, and on loading it is read to advance the archive and then
    // dropped. The engine's SerializeFormula handles the remaining fields.
    uint8_t kind = uint8_t(GetKind());
    if (ar.IsStoring())
        ar << kind;
    else
        ar >> kind;
}

// ---- TExchModel ----

TExchModel::TExchModel(const TExchModel& other) : TExchHead(other) { *this = other; }

// Copies the instrument pointers, not the instruments, so both models refer to the same objects.
// The selection goes through its own Copy method. A new field has to be added here by hand, and
// the copy constructor then follows, as it delegates to this operator.
TExchModel& TExchModel::operator=(const TExchModel& other) {
    if (this == &other) return *this;
    singleInstrument = other.singleInstrument;
    maxHeld = other.maxHeld;
    buyAll = other.buyAll;
    maxBuysPerBar = other.maxBuysPerBar;
    randomChoice = other.randomChoice;
    descending = other.descending;
    selection.Copy(&other.selection);
    capital = other.capital;
    loader = other.loader;
    instruments = other.instruments;
    return *this;
}

void TExchModel::Serialize(base::Archive& ar) {
    BacktestValues& values = GetBacktestValues();
    if (ar.IsStoring()) {
        ar << singleInstrument << maxHeld << buyAll << maxBuysPerBar << randomChoice << descending
           << capital;
        selection.Serialize(ar);
        // Null entries are skipped below, so they are excluded from the stored count too;
        // otherwise a reader would expect more entries than were written.
        int32_t n = 0;
        for (StockUserInfo* s : instruments)
            if (s) ++n;
        ar << n;
        for (StockUserInfo* s : instruments) {
            if (!s) continue;
            ar << SixCharacters(s->codeInfo) << s->codeInfo.marketType;
        }
        ar << values.feeRate;
        return;
    }
    ar >> singleInstrument >> maxHeld >> buyAll >> maxBuysPerBar >> randomChoice >> descending >>
        capital;
    selection.Serialize(ar);
    int32_t n = 0;
    ar >> n;
    // Each entry takes at least a length byte and the 16-bit market type.
    if (n < 0) Damaged();
    ar.CheckCount(uint64_t(n), 3);
    instruments.clear();
    for (int32_t i = 0; i < n; ++i) {
        std::string code;
        uint16_t market = 0;
        ar >> code >> market;
        CodeInfo key;
        key.marketType = market;
        std::memcpy(key.code, code.data(), std::min(code.size(), sizeof key.code));
        // The entry has been consumed by now, so the archive stays in step even without a loader.
        // Instruments the loader doesn't find are dropped, and the list can end up shorter than n.
        if (!loader) continue;
        if (StockUserInfo* s = loader(key)) instruments.push_back(s);
    }
    ar >> values.feeRate;
}

// ---- TExchBuy ----

void TExchBuy::Serialize(base::Archive& ar) {
    BacktestValues& values = GetBacktestValues();
    if (ar.IsStoring()) {
        ar << periodLength << values.beginDate << values.endDate << excludeForcedClose << lineName
           << condition.op << condition.operand1 << condition.operand2 << initialMode
           << initialAmount << addMode << addPercent << ignoreSignals << ignoreCount;
        return;
    }
    ar >> periodLength >> values.beginDate >> values.endDate >> excludeForcedClose >> lineName >>
        condition.op >> condition.operand1 >> condition.operand2 >> initialMode >> initialAmount >>
        addMode >> addPercent >> ignoreSignals >> ignoreCount;
}

// Sets the condition to "above 5" and picks the output line. The loop overwrites lineName on each
// pass, so the last drawn line wins; a formula without such lines keeps the previous name.
void TExchBuy::ResetForFormula(CExpression* formula, const std::string& defaultLine) {
    if (!formula) return;
    condition.op = kBuyAbove;
    condition.operand1 = "5";
    condition.operand2 = "5";
    for (const std::string& name : GetOutputLineNames(formula))
        lineName = name.empty() ? defaultLine : name;
}

// ---- TExchSell ----

void TExchSell::Serialize(base::Archive& ar) {
    if (ar.IsStoring()) {
        ar << closeAfterOn << profitTargetOn << lossStopOn << fallBackOn << sidewaysOn << periods
           << targetPercent << lossPercent << fallBackPercent << sidewaysPercent << fallBackBars
           << sidewaysBars;
        return;
    }
    ar >> closeAfterOn >> profitTargetOn >> lossStopOn >> fallBackOn >> sidewaysOn >> periods >>
        targetPercent >> lossPercent >> fallBackPercent >> sidewaysPercent >> fallBackBars >>
        sidewaysBars;
}

// ---- ParamRange ----

void ParamRange::SetName(const std::string& text) {
    // Zeroing the buffer terminates a shorter name and leaves no remains of a longer one. The
    // limit of kNameSize - 1 reserves the final byte for the terminator.
    std::memset(name, 0, sizeof name);
    const size_t n = base::CharBoundary(text, kNameSize - 1);
    std::memcpy(name, text.data(), n);
}

std::string ParamRange::GetName() const { return std::string(name, strnlen(name, kNameSize - 1)); }

// Counts the steps from minimum to maximum with both ends included where the step fits. For 1 to
// 10 by 4, 9 / 4 truncates to 2, giving 3 values: 1, 5 and 9. A zero step is counted as 1. The
// result is at least 1, which CombinationCount and ApplyCombination need because they divide by
// it.
int64_t ParamRange::ValueCount() const {
    const double s = step == 0 ? 1.0 : step;
    const double n = std::trunc((maximum - minimum) / s);
    // A reversed range or a negative step still offers its minimum; NaN counts likewise.
    if (!(n >= 0)) return 1;
    // Converting a double beyond the int64_t range is undefined, so huge counts are capped before
    // the cast.
    if (n >= double(std::numeric_limits<int64_t>::max() - 1)) return std::numeric_limits<int64_t>::max();
    return int64_t(n) + 1;
}

double ParamRange::ValueAt(int64_t k) const {
    if (k < 0) return minimum;
    const double v = minimum + double(k) * step;
    // Caps a result that rounding or a large k pushes past the end of the range.
    return v > maximum ? maximum : v;
}

// ---- TExchOptimize ----

bool TExchOptimize::IsValid() const {
    // An object without ranges is invalid, so a freshly freed one fails here and IsSelected then
    // reports false for it.
    return !ranges_.empty() && selection_.size() == ranges_.size() && count_ >= 0 &&
           count_ <= GetCapacity();
}

bool TExchOptimize::Allocate(int32_t n) {
    Free();
    // The old contents are already gone at this point, so a refused size leaves the object empty.
    if (n < 1) return false;
    ranges_.assign(size_t(n), ParamRange());
    selection_.assign(size_t(n), 'n');
    count_ = 0;
    return true;
}

void TExchOptimize::Free() {
    ranges_.clear();
    selection_.clear();
    count_ = 0;
}

void TExchOptimize::SetCount(int32_t count) { count_ = std::clamp(count, 0, GetCapacity()); }

ParamRange* TExchOptimize::GetRange(int32_t i) {
    return i >= 0 && i < GetCapacity() ? &ranges_[size_t(i)] : nullptr;
}

const ParamRange* TExchOptimize::GetRange(int32_t i) const {
    return i >= 0 && i < GetCapacity() ? &ranges_[size_t(i)] : nullptr;
}

void TExchOptimize::Select(int32_t i, bool selected) {
    if (i >= 0 && i < GetCapacity()) selection_[size_t(i)] = selected ? 'y' : 'n';
}

// Requires a valid object and an index below count_; marks between count_ and the capacity are
// ignored.
bool TExchOptimize::IsSelected(int32_t i) const {
    return IsValid() && i >= 0 && i < count_ && selection_[size_t(i)] == 'y';
}

int32_t TExchOptimize::SelectedCount() const {
    int32_t n = 0;
    for (int32_t i = 0; i < count_ && i < GetCapacity(); ++i)
        if (selection_[size_t(i)] == 'y') ++n;
    return n;
}

// Maps the k-th selected parameter to its position among all of them. With marks "nyy", k = 0
// gives 1, k = 1 gives 2 and k = 2 gives -1.
int32_t TExchOptimize::SelectedIndex(int32_t k) const {
    if (k < 0) return -1;
    for (int32_t i = 0; i < count_ && i < GetCapacity(); ++i) {
        if (selection_[size_t(i)] != 'y') continue;
        if (k-- == 0) return i;
    }
    return -1;
}

// Multiplies the value counts of the selected parameters, so ranges with 3 and 4 values give 12.
// No selection gives 0, not 1.
int64_t TExchOptimize::CombinationCount() const {
    if (!IsValid() || SelectedCount() == 0) return 0;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t product = 1;
    for (int32_t i = 0; i < count_; ++i) {
        if (selection_[size_t(i)] != 'y') continue;
        const int64_t n = ranges_[size_t(i)].ValueCount();
        // Tested by division before multiplying, since signed overflow is undefined; the product
        // stays at the maximum instead.
        if (product > kMax / n) return kMax;
        product *= n;
    }
    return product;
}

bool TExchOptimize::InitFromParameters(CMapVariabile* params, bool select) {
    if (!params) {
        Free();
        return true;
    }
    const std::vector<FormulaParam> list = GetTableParams(params);
    const int32_t n = int32_t(list.size());
    // Both limits are tested before Allocate, so a parameter list of unsuitable size leaves the
    // previous ranges in place.
    if (n < 1 || n > kMaxCapacity || !Allocate(n)) return false;
    for (int32_t i = 0; i < n; ++i) {
        CNumericValue* p = list[size_t(i)].value;
        if (!p) return false;
        ParamRange& r = ranges_[size_t(i)];
        r.SetName(list[size_t(i)].name);
        r.minimum = p->GetMin();
        r.maximum = p->GetMax();
        // With preselection, a wide range shrinks to five either side of the current value, in
        // steps of 1, to keep the number of runs manageable. A value of 12 in 1 to 100 becomes 7
        // to 17, which is 11 values; near a limit the declared bound applies.
        if (select && std::trunc(r.maximum - r.minimum) > 5) {
            const double v = p->GetValue();
            r.maximum = std::min(v + 5, r.maximum);
            r.minimum = std::max(v - 5, r.minimum);
            r.step = 1;
        } else {
            r.step = p->GetStep();
            // Without a declared step the range is cut into tenths, so 0 to 3 gets 0.3. Equal
            // bounds make that zero as well, hence the second test.
            if (r.step == 0) r.step = (r.maximum - r.minimum) / 10;
            if (r.step == 0) r.step = 1;
        }
        selection_[size_t(i)] = select ? 'y' : 'n';
    }
    // Set after the loop, so a return from inside it leaves count_ at 0 and nothing counts as
    // selected.
    count_ = n;
    return true;
}

bool TExchOptimize::InitFromFormula(CExpression* formula, bool select) {
    return InitFromParameters(formula ? formula->GetParamTable() : nullptr, select);
}

// Reads index as a mixed-radix number in which the last selected parameter changes fastest. With 3
// and 4 values, index 7 gives 7 % 4 = 3 for the last one, then 7 / 4 = 1 for the first. The loop
// ends once rest is 0, so parameters not reached keep the values passed in; index 0 writes
// nothing.
bool TExchOptimize::ApplyCombination(int64_t index, std::vector<double>* values) const {
    if (!IsValid() || !values || index < 0 || index >= CombinationCount()) return false;
    int64_t rest = index;
    for (int32_t k = SelectedCount() - 1; k >= 0 && rest > 0; --k) {
        const int32_t i = SelectedIndex(k);
        const ParamRange& r = ranges_[size_t(i)];
        const int64_t n = r.ValueCount();
        // Ranges may outnumber the caller's values. The surplus is not written, but its digit is
        // still divided out below so the others decode correctly.
        if (size_t(i) < values->size()) (*values)[size_t(i)] = r.ValueAt(rest % n);
        rest /= n;
    }
    return true;
}

bool TExchOptimize::ApplyCombination(int64_t index, TExchCaclResult* run) const {
    if (!run || run->params.empty()) return false;
    return ApplyCombination(index, &run->params);
}

void TExchOptimize::Serialize(base::Archive& ar) {
    if (ar.IsStoring()) {
        ar << count_ << GetCapacity();
        for (int32_t i = 0; i < count_; ++i) {
            const ParamRange& r = ranges_[size_t(i)];
            ar << r.GetName() << r.minimum << r.maximum << r.step;
        }
        ar << std::string(selection_.data(), size_t(count_));
        return;
    }
    int32_t count = 0, capacity = 0;
    ar >> count >> capacity;
    // Checked before Free, so a damaged header leaves the present ranges alone. It also bounds the
    // allocation below, since capacity comes from the archive.
    if (count < 0 || capacity < 0 || count > capacity || capacity > kMaxCapacity) Damaged();
    Free();
    // A range takes at least a length byte and three reals.
    ar.CheckCount(uint64_t(count), 25);
    // Filled locally and moved in after the last read, so an archive that ends early leaves an
    // empty object rather than a half-filled one.
    std::vector<ParamRange> ranges(static_cast<size_t>(capacity), ParamRange());
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        ar >> name;
        ParamRange& r = ranges[size_t(i)];
        r.SetName(name);
        ar >> r.minimum >> r.maximum >> r.step;
    }
    std::string selection;
    ar >> selection;
    // The selection string has been read already, so the archive is positioned correctly for
    // whatever follows.
    if (capacity == 0) return;
    ranges_ = std::move(ranges);
    // Everything starts as 'n' because the stored string covers count entries and may be shorter
    // than the capacity.
    selection_.assign(size_t(capacity), 'n');
    std::memcpy(selection_.data(), selection.data(), std::min(selection.size(), size_t(capacity)));
    count_ = count;
}
