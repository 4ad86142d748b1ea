// Formula values: parameters, formula and condition holders, built-in function entries.
#include "formula/value.h"

#include <cstring>

#include "base/profile.h"
#include "base/text.h"
#include "common/app_directory.h"
#include "formula/engine_context.h"
#include "formula/errors.h"
#include "formula/expression.h"
#include "formula/select_condition.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"

// ---- CValue

void CValue::Serialize(base::Archive&) {}

// Neutral answers for values that have nothing to compute or search; derived classes override
// them.
double CValue::GetValue(FormulaResultItem*) { return 0.0; }

int CValue::Calculate(CLineProperty*, int, int, FormulaResultItem*) { return 0; }

int CValue::Find(std::string_view, std::string*, uint32_t) { return 0; }

// ---- CNumericValue

CNumericValue::CNumericValue() { flags_ |= kValueNumeric; }

CNumericValue::~CNumericValue() = default;

// Unset numbers are written as 0.0 and an unset text as an empty one. After loading, all fields
// count as set, so the difference is lost. The order value, max, min, text, step must be the same
// in both branches.
void CNumericValue::Serialize(base::Archive& ar) {
    if (ar.IsStoring()) {
        ar << value_.value_or(0.0) << max_.value_or(0.0) << min_.value_or(0.0);
        ar << (text_ ? *text_ : std::string());
        ar << step_.value_or(0.0);
    } else {
        double value = 0.0, max = 0.0, min = 0.0, step = 0.0;
        std::string text;
        ar >> value >> max >> min >> text >> step;
        value_ = value;
        max_ = max;
        min_ = min;
        text_ = std::move(text);
        step_ = step;
    }
}

double CNumericValue::GetValue(FormulaResultItem*) { return value_.value_or(0.0); }

// The entry must hold at least 12 bytes: three floats in the order min, max, value. They are
// copied out because the entry may be unaligned; step and text stay as they were.
void CNumericValue::FromForeign(const uint8_t* entry) {
    if (!entry) return;
    float numbers[3];
    std::memcpy(numbers, entry, sizeof(numbers));
    min_ = numbers[0];
    max_ = numbers[1];
    value_ = numbers[2];
}

void CNumericValue::CopyFrom(CValue* other) {
    // The flag is what makes the cast below valid, as the argument is only known to be a CValue.
    if (!other || !other->TestFlag(kValueNumeric)) return;
    auto* numeric = static_cast<CNumericValue*>(other);
    value_ = numeric->GetValue(nullptr);
    max_ = numeric->GetMax();
    min_ = numeric->GetMin();
    step_ = numeric->GetStep();
}

// ---- CExpValue

CExpValue::CExpValue() { flags_ |= kValueFormula; }

// The holder takes ownership of the formula and deletes it in its destructor.
CExpValue::CExpValue(CExpression* formula) : CExpValue() { data_ = formula; }

// The condition flag alone tells which type data_ points to. Changing it while data_ is set would
// delete and cast the object as the wrong type.
CExpValue::~CExpValue() {
    if (IsCondition()) {
        delete static_cast<UnionSelCondition*>(data_);
    } else {
        delete static_cast<CExpression*>(data_);
    }
    data_ = nullptr;
}

CExpression* CExpValue::GetFormula() const {
    return IsCondition() ? nullptr : static_cast<CExpression*>(data_);
}

UnionSelCondition* CExpValue::GetCondition() const {
    return IsCondition() ? static_cast<UnionSelCondition*>(data_) : nullptr;
}

// Takes over the new formula and deletes the old one. Passing the formula already held does
// nothing, as it would otherwise be deleted and kept. A condition holder ignores the call, and the
// formula stays with the caller.
void CExpValue::SetFormula(CExpression* formula) {
    if (IsCondition() || data_ == formula) return;
    delete static_cast<CExpression*>(data_);
    data_ = formula;
}

void CExpValue::SetCondition(UnionSelCondition* condition) {
    if (!IsCondition() || data_ == condition) return;
    delete static_cast<UnionSelCondition*>(data_);
    data_ = condition;
}

// Stores a tag byte before the contents: 0 for nothing, 1 for a formula, 2 for a condition. Only
// storing handles the tag here; loading starts right after it.
void CExpValue::Serialize(base::Archive& ar) {
    if (ar.IsStoring()) {
        if (IsCondition()) {
            if (!data_) {
                ar << static_cast<uint8_t>(0);
                return;
            }
            ar << static_cast<uint8_t>(2);
            GetCondition()->Serialize(ar);
            return;
        }
        CExpression* formula = GetFormula();
        // A temporary formula is stored as if the holder were empty.
        if (!formula || formula->TestFlag(kExpressionTemporary)) {
            ar << static_cast<uint8_t>(0);
            return;
        }
        ar << static_cast<uint8_t>(1);
        formula->Serialize(ar);
        return;
    }
    // Loading: the tag was read by the enclosing record's reader.
    if (IsCondition()) {
        if (!data_) data_ = new UnionSelCondition();
        GetCondition()->Serialize(ar);
    } else {
        if (!data_) {
            // A formula created by loading gets the formula, host variable and function tables at
            // once, unlike the bare ones made by CopyFormulaFrom and ImportForeignFormula.
            data_ = new CExpression(GetFormulaTable(), GetHostVariableTable(), GetFunctionTable());
        }
        GetFormula()->Serialize(ar);
    }
}

// A condition answers -1.0. A formula is compiled on first use, and one that is absent or does not
// compile gives kFormulaNoValue.
double CExpValue::GetValue(FormulaResultItem* item) {
    if (IsCondition()) return -1.0;
    CExpression* formula = GetCompiledExpression();
    if (!formula) return kFormulaNoValue;
    double out = kFormulaNoValue;
    // A non-zero status discards whatever the evaluation may already have written to out.
    if (formula->EvaluateTree(&out, item) != 0) return kFormulaNoValue;
    return out;
}

int CExpValue::Calculate(CLineProperty* line, int first, int end, FormulaResultItem* item) {
    CExpression* formula = GetFormula();
    if (!formula) return 0;
    // The requested range stands in the fields while the formula computes, then gives way to what
    // CalculateInto left in range. For first 10 and end 25 the count starts as 15, as end is
    // exclusive.
    calcFirst_ = first;
    calcCount_ = end - first;
    FormulaCalcRange range{first, end - first};
    const int result = formula->CalculateInto(line, first, end, item, &range);
    calcFirst_ = range.first;
    calcCount_ = range.count;
    calcLine_ = line;
    return result;
}

void CExpValue::ClearCalculation() {
    calcLine_ = nullptr;
    calcFirst_ = 0;
    calcCount_ = 0;
}

// Parses even if the formula is already compiled and reports no outcome; GetCompiledExpression
// does the check.
void CExpValue::Compile() {
    CExpression* formula = GetFormula();
    if (!formula) return;
    FormulaErrorIsolation isolation;
    formula->Parse();
}

base::Object* CExpValue::GetExpression() {
    if (IsCondition()) return static_cast<base::Object*>(GetCondition());
    return GetFormula();
}

// Returns the formula only when it is ready to evaluate, parsing it first if needed. Null covers a
// condition, an empty holder and a failed parse.
CExpression* CExpValue::GetCompiledExpression() {
    CExpression* formula = GetFormula();
    if (!formula) return nullptr;
    if (formula->IsCompiled()) return formula;
    // A formula asked for during its own parse, for instance because it refers to itself, gets
    // null here instead of entering Parse again without end.
    if (formula->IsParsing()) return nullptr;
    FormulaErrorIsolation isolation;
    formula->Parse();
    if (HasErrors() || !formula->IsCompiled()) return nullptr;
    return formula;
}

// Keeps the formula but drops what was derived from it, so the next GetValue parses it anew. The
// attributes go as well.
void CExpValue::Reset() {
    CExpression* formula = GetFormula();
    if (!formula) return;
    formula->ResetCompiled();
    ClearCalculation();
    attributes_.reset();
}

void CExpValue::Release() {
    // Read before the flags are overwritten, so the emptied holder keeps its kind while its other
    // flags are cleared.
    const bool condition = IsCondition();
    if (condition) {
        delete static_cast<UnionSelCondition*>(data_);
    } else {
        delete static_cast<CExpression*>(data_);
    }
    data_ = nullptr;
    flags_ = condition ? kValueCondition : kValueFormula;
}

// This text serves as the table key, since CMapVariabile::AddNew prefers it to the key it is
// given. The "5" for conditions equals the prefix GetKindPrefix gives for kind 17.
std::string CExpValue::GetText() {
    if (!data_) return std::string();
    if (IsCondition()) return "5" + GetCondition()->name;
    return GetFormula()->GetKeyName();
}

int CExpValue::Find(std::string_view text, std::string* out, uint32_t mask) {
    CExpression* formula = GetFormula();
    return formula ? formula->Find(text, out, mask) : 0;
}

// Copies the contents, so the source formula still belongs to the caller.
void CExpValue::CopyFormulaFrom(CExpression* formula) {
    if (IsCondition() || !formula) return;
    if (!data_) data_ = new CExpression();
    GetFormula()->CopyFrom(formula);
}

void CExpValue::ImportForeignFormula(const VavExpress* record) {
    if (IsCondition() || !record) return;
    if (!data_) data_ = new CExpression();
    GetFormula()->ImportForeign(record);
}

// Keys are numbered by the current count: PARAM0, then PARAM1. Inserting at index 0 puts the
// newest attribute first in the order array. A refused value stays with the caller.
void CExpValue::AddAttribute(CValue* value) {
    if (IsCondition() || !value) return;
    if (!attributes_) attributes_.reset(new CMapVariabile());
    const std::string key = base::ToUpperText(base::Format("Param%i", attributes_->GetCount()));
    attributes_->InsertAt(key, value, 0);
}

// Returns 0 for unusable input, 1 if the name is the same apart from case, 2 if the new name is
// taken and 4 if the old one is not in the table. After a rename the result is 3 when the shared
// formula table holds the new name, otherwise 5. The checks all come first, so a refusal changes
// nothing.
int CExpValue::Rename(std::string_view newName, CMapVariabile* table) {
    CExpression* formula = GetFormula();
    if (IsCondition() || !formula || newName.empty() || !table) return 0;
    const std::string upper = base::ToUpperText(newName);
    const std::string oldName = formula->GetName();
    if (base::EqualsNoCase(upper, oldName)) return 1;
    const int kind = formula->GetKind();
    if (table->LookupFormula(upper, kind, nullptr)) return 2;
    if (!table->LookupFormula(oldName, kind, nullptr)) return 4;
    // The new name must be set before AddNew, which takes the key from this holder's own text. The
    // old key is removed through the saved oldName; that does not delete this holder, so it can be
    // entered again.
    formula->SetName(upper);
    table->RemoveFormula(oldName, kind);
    table->AddNew(formula->GetKeyName(), this);
    CMapVariabile* shared = GetFormulaTable();
    return shared && shared->LookupFormula(upper, kind, nullptr) ? 3 : 5;
}

// ---- CFunExpresion

CFunExpresion::CFunExpresion() { flags_ |= kValueFunction; }

CFunExpresion::CFunExpresion(int16_t id, std::string_view name, int32_t argCount,
                             BuiltinCallback callback)
    : id_(id), argCount_(argCount), callback_(callback) {
    flags_ |= kValueFunction;
    if (!name.empty()) name_ = std::make_unique<std::string>(name);
    // Going through uint16_t turns a negative id into a large number that matches no range, so -1
    // becomes 65535 and gets category 0.
    category_ = CategoryOf(static_cast<uint16_t>(id));
}

CFunExpresion::~CFunExpresion() = default;

// Both ends of a range belong to it and the ranges do not overlap, so their order does not matter.
// Id 250 gives 3, while 222 falls in the gap between two ranges and gives 0.
int32_t CFunExpresion::CategoryOf(int32_t id) {
    struct Range {
        int32_t first, last, category;
    };
    static constexpr Range kRanges[] = {
        {203, 221, 1},  {224, 232, 2},  {235, 253, 3},  {256, 264, 4}, {267, 275, 5},
        {278, 291, 6},  {294, 302, 7},  {305, 313, 8},  {316, 324, 9}, {327, 355, 10},
        {394, 422, 11}, {102, 200, 12}, {358, 391, 13},
    };
    for (const Range& r : kRanges) {
        if (id >= r.first && id <= r.last) return r.category;
    }
    return 0;
}

void CFunExpresion::SetName(std::string_view name) { name_ = std::make_unique<std::string>(name); }

namespace {

// The file has a section per function. For MA, the key MA holds the description, MA0 the help text
// and MA1 the call form. The directory must end with a separator, since the file name is simply
// appended.
std::string HelpFile() { return GetAppSubDirectory(kSubDirSetting) + "FunctionHelp.cfg"; }

// At most 1023 characters of a key of the function's section; empty when missing.
std::string ReadHelpKey(const std::string& section, const std::string& key) {
    char buffer[1024] = {};
    base::ReadProfileString(section.c_str(), key.c_str(), "", buffer, sizeof(buffer), HelpFile());
    return buffer;
}

}  // namespace

void CFunExpresion::LoadHelpText() {
    const std::string name = GetName();
    helpText_ = std::make_unique<std::string>(ReadHelpKey(name, name + "0"));
}

std::string CFunExpresion::GetHelpText() {
    // An empty text does not count as loaded, so a function without help is looked up in the file
    // again on each call.
    if (!helpText_ || helpText_->empty()) LoadHelpText();
    return *helpText_;
}

void CFunExpresion::LoadDescription() {
    const std::string name = GetName();
    description_ = std::make_unique<std::string>(ReadHelpKey(name, name));
}

std::string CFunExpresion::GetDescription() {
    if (!description_ || description_->empty()) LoadDescription();
    return *description_;
}

// A call form from the help file wins over a generated one. The result is an offset derived from
// the name's length, or 0 without a name.
int CFunExpresion::GetCallForm(std::string* out) {
    const std::string name = GetName();
    if (out) *out = name;
    if (name.empty()) return 0;
    const std::string form = ReadHelpKey(name, name + "1");
    if (!form.empty()) {
        if (out) *out = form;
        return static_cast<int>(name.size()) + 1;
    }
    if (argCount_ <= 0) return static_cast<int>(name.size()) + 1;
    // For MA with three arguments this builds "MA( , , )" and returns 4, the index just behind
    // "MA( ". A single argument gives "MA(  )".
    std::string text = name + "( ";
    if (argCount_ == 1) {
        text += " )";
    } else {
        for (int i = 1; i < argCount_; ++i) text += ", ";
        text += ")";
    }
    if (out) *out = text;
    return static_cast<int>(name.size()) + 2;
}

// The mask selects where to look: 0x200 the name, 0x400 the description, 0x800 the help text. The
// first hit ends the search, so the help file is not read for a match by name unless out is
// wanted.
int CFunExpresion::Find(std::string_view text, std::string* out, uint32_t mask) {
    const std::string name = GetName();
    bool found = false;
    if ((mask & 0x200) && base::FindText(base::ToUpperText(name), text) != std::string::npos) {
        found = true;
    } else if ((mask & 0x400) && base::FindText(GetDescription(), text) != std::string::npos) {
        found = true;
    } else if ((mask & 0x800) && base::FindText(GetHelpText(), text) != std::string::npos) {
        found = true;
    }
    if (found && out) {
        *out = name;
        // Builds name-description-help and leaves out empty parts with their dash. Without a hit,
        // out is not touched.
        const std::string description = GetDescription();
        if (!description.empty()) *out += "-" + description;
        const std::string help = GetHelpText();
        if (!help.empty()) *out += "-" + help;
    }
    return found ? 1 : 0;
}

// Without a callback the call returns 0 and leaves out unchanged.
int32_t CFunExpresion::Call(CExpression* formula, FormulaNodeList* arguments,
                            FormulaResultItem* item, double* out) {
    if (!callback_) return 0;
    // Stays -1 unless the callback sets it, so a callback that reports nothing does not pass for
    // status 0.
    int32_t status = -1;
    TavDrawData cell = callback_(formula, arguments, item, &status);
    if (out) *out = cell.value();
    // Only the number is handed on. It is read before this release, and a buffer in the result
    // does not reach the caller.
    cell.ReleaseBuffer();
    return status;
}
