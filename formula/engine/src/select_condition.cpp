/*
 * Describes selection conditions in words, copies them deeply and moves them to and from an
 * archive. The data is nested: a UnionSelCondition holds groups, a group holds single conditions,
 * and each of those holds one comparison; Copy and Serialize pass down these levels. Text is built
 * for a single condition and its comparison, with the formula's parameters looked up in the shared
 * formula table under its lock. Serialize writes and reads the fields in one fixed order without
 * tags, so both branches of each method must change together.
 */
#include "formula/select_condition.h"

#include <mutex>
#include <shared_mutex>

#include "base/numbers.h"
#include "base/text.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/formula_text.h"
#include "formula/symbol_table.h"
#include "formula/value.h"

namespace {

// SelComparison::GetText uses the operation value as index here, so the order is bound to the
// operation constants.
const char* const kComparisonNames[] = {"大于", "小于", "等于", "介于",
                                        "上穿", "下破", "维持", "保持"};

const char* const kPeriodNames[kSelPeriodCount] = {
    "1分钟线", "5分钟线", "15分钟线", "30分钟线", "60分钟线", "日线", "周线", "月线", "多日线"};

// Counts read from a record must leave room for that many records: a condition takes at least
// 11 bytes (four empty strings, kind, period, operation), a group at least 16.
constexpr size_t kMinConditionBytes = 11;
constexpr size_t kMinGroupBytes = 16;

uint32_t ReadRecordCount(base::Archive& ar, size_t minBytes) {
    int32_t count = 0;
    ar >> count;
    // Refused before the cast, which would turn a negative count into a huge unsigned one.
    if (count < 0) throw base::ArchiveException(base::kArchiveEndOfFile);
    ar.CheckCount(static_cast<uint64_t>(count), minBytes);
    return static_cast<uint32_t>(count);
}

// The parameter text "(5,10)" of the formula the condition names, or "".
std::string FormulaParamText(const std::string& name, int kind) {
    CMapVariabile* formulas = GetFormulaTable();
    if (formulas == nullptr || name.empty()) return std::string();
    // Held until the function returns, because value and the formula are reached through the
    // table.
    std::shared_lock lock(GetFormulaTableLock());
    CValue* value = nullptr;
    if (!formulas->LookupFormula(name, kind, &value) || value == nullptr) return std::string();
    base::Object* held = value->GetExpression();
    // Has to be read before GetCompiledExpression, which may compile the formula and so hide
    // whether it was compiled earlier.
    const bool wasCompiled = held != nullptr && held->IsKindOf(CExpression::StaticClass()) &&
                             static_cast<CExpression*>(held)->IsCompiled();
    std::string text;
    if (CExpression* formula = value->GetCompiledExpression(); formula != nullptr) {
        // A copy of the text, so it outlasts the Reset below.
        const std::string params = formula->GetParamText();
        if (!params.empty()) text = "(" + params + ")";
        // A formula compiled only for its parameter text does not stay compiled.
        if (!wasCompiled) value->Reset();
    }
    return text;
}

}  // namespace

// ---- SelComparison

std::string SelComparison::GetText() const {
    // A larger value, for example from a damaged record, would index past the end of the name
    // table.
    if (op > kSelHoldBelow) return std::string();
    const std::string name = kComparisonNames[op];
    switch (op) {
        case kSelBetween:
            return name + TrimNumberText(first) + "与" + TrimNumberText(second) + "之间";
        case kSelHoldAbove:
            // Here the first operand is a number of periods, cut to a whole number, and the second
            // is the level to be crossed.
            return name + std::to_string(base::AtoI(first)) + "周期后上穿" + TrimNumberText(second);
        case kSelHoldBelow:
            return name + std::to_string(base::AtoI(first)) + "周期后下破" + TrimNumberText(second);
        default:
            return name + TrimNumberText(first);
    }
}

void SelComparison::Copy(const SelComparison& other) {
    op = other.op;
    first = other.first;
    second = other.second;
}

void SelComparison::Serialize(base::Archive& ar) {
    if (ar.IsStoring()) {
        ar << op << first << second;
    } else {
        ar >> op >> first >> second;
    }
}

const char* const* GetComparisonNames(int* count) {
    // Fewer than the table holds: the last two names are left out of the list given to callers,
    // though GetText still uses them.
    if (count != nullptr) *count = 6;
    return kComparisonNames;
}

// ---- SingleSelCondition

std::string SingleSelCondition::GetText(const char* prefix) {
    // Formula kinds need a prefix and give no text without one; a data item ignores it. Only kind
    // 1 adds the line name and comparison. For example kind 1, period 6, prefix "P", formula "MA"
    // with parameters "5,10" and line "MA1" starts as "[日线]P:MA(5,10)指标线MA1", followed by the
    // comparison.
    const bool formulaKind = kind == 1 || kind == 2 || kind == 4 || kind == 8;
    if (formulaKind) {
        if (prefix == nullptr) return std::string();
        const std::string params = FormulaParamText(formulaName, kind);
        const std::string head = "[" + GetPeriodName(period) + "]" + prefix + ":" + formulaName;
        if (kind == 1) return head + params + "指标线" + lineName + comparison.GetText();
        return head + params;
    }
    if (kind == kKindDataItem) return formulaName + ":[" + lineName + "]" + comparison.GetText();
    return std::string();
}

int SingleSelCondition::Reserved(void*) { return 0; }

void SingleSelCondition::Copy(const SingleSelCondition* other) {
    if (other == nullptr) return;
    formulaName = other->formulaName;
    kind = other->kind;
    period = other->period;
    lineName = other->lineName;
    comparison.Copy(other->comparison);
}

void SingleSelCondition::Serialize(base::Archive& ar) {
    if (ar.IsStoring()) {
        ar << formulaName << kind << period << lineName;
    } else {
        ar >> formulaName >> kind >> period >> lineName;
    }
    comparison.Serialize(ar);
}

// ---- UnionSelConditionSub

void UnionSelConditionSub::Copy(const UnionSelConditionSub* other) {
    // The test for self-copy is needed because Clear would empty the source before it is read.
    if (other == nullptr || other == this) return;
    Clear();
    title = other->title;
    fromDay = other->fromDay;
    toDay = other->toDay;
    all = other->all;
    for (const auto& condition : other->conditions) {
        auto copy = std::make_unique<SingleSelCondition>();
        copy->Copy(condition.get());
        conditions.push_back(std::move(copy));
    }
}

void UnionSelConditionSub::Serialize(base::Archive& ar) {
    if (ar.IsStoring()) {
        ar << title << fromDay << toDay << setting16 << setting32 << all;
        // Stored as a signed 32-bit number because ReadRecordCount reads exactly that.
        ar << static_cast<int32_t>(conditions.size());
        for (const auto& condition : conditions) condition->Serialize(ar);
        return;
    }
    ar >> title >> fromDay >> toDay >> setting16 >> setting32 >> all;
    // The count is checked against the archive before the loop starts. Conditions read are
    // appended to those already present, so loading expects an empty group.
    const uint32_t count = ReadRecordCount(ar, kMinConditionBytes);
    for (uint32_t i = 0; i < count; ++i) {
        // Held by a unique_ptr while it loads, so a record that throws halfway is freed and never
        // joins the group.
        auto condition = std::make_unique<SingleSelCondition>();
        condition->Serialize(ar);
        conditions.push_back(std::move(condition));
    }
}

// ---- UnionSelCondition

void UnionSelCondition::Copy(const UnionSelCondition* other) {
    // As with groups, copying onto itself must stop before Clear. Each group is copied into a new
    // object, so the two conditions share nothing afterwards.
    if (other == nullptr || other == this) return;
    Clear();
    name = other->name;
    for (const auto& group : other->groups) {
        auto copy = std::make_unique<UnionSelConditionSub>();
        copy->Copy(group.get());
        groups.push_back(std::move(copy));
    }
}

void UnionSelCondition::Serialize(base::Archive& ar) {
    if (ar.IsStoring()) {
        ar << name << static_cast<int32_t>(groups.size());
        for (const auto& group : groups) group->Serialize(ar);
        return;
    }
    ar >> name;
    // Groups read are appended too, so the target should be empty. Each group then reads and
    // checks its own condition count.
    const uint32_t count = ReadRecordCount(ar, kMinGroupBytes);
    for (uint32_t i = 0; i < count; ++i) {
        auto group = std::make_unique<UnionSelConditionSub>();
        group->Serialize(ar);
        groups.push_back(std::move(group));
    }
}

// ---- periods

std::string GetPeriodName(int number, int* index) {
    // Period numbers start at 1 and table positions at 0: number 6 gives "日线" and index 5. A
    // number out of range gives an empty name and index -1.
    if (number < 1 || number > kSelPeriodCount) {
        if (index != nullptr) *index = -1;
        return std::string();
    }
    if (index != nullptr) *index = number - 1;
    return kPeriodNames[number - 1];
}

int GetPeriodFromName(std::string_view name) {
    for (int i = 0; i < kSelPeriodCount; ++i) {
        if (base::EqualsNoCase(name, kPeriodNames[i])) return i + 1;
    }
    // An unknown name counts as the daily period, so callers cannot tell it from a real match.
    return kSelPeriodDay;
}
