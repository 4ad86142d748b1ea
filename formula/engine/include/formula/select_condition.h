// Selection conditions of stock selection and alarms: one formula output compared with a value,
// groups of conditions that must all (or one of them) hold, possibly within a range of days
// back, and named combined conditions. A combined condition is kept in the shared formula table
// as a CExpValue with the condition flag, under the key "5" + its name; the selection dialogs
// keep theirs in "Union.exp". The records are the framework's archive records.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/archive.h"
#include "base/runtime_class.h"

// Operations of a comparison.
enum SelComparisonOp : uint8_t {
    kSelGreater = 0,     // "大于"
    kSelLess = 1,        // "小于"
    kSelEqual = 2,       // "等于"
    kSelBetween = 3,     // "介于"
    kSelCrossAbove = 4,  // "上穿"
    kSelBreakBelow = 5,  // "下破"
    kSelHoldAbove = 6,   // "维持": N periods, then crosses above
    kSelHoldBelow = 7,   // "保持": N periods, then breaks below
    kSelNone = 255,
};

// How a line is compared.
struct SelComparison {
    uint8_t op = kSelNone;
    std::string first;
    std::string second;

    // The text the selection dialogs show ("大于10", "介于10与20之间", "维持3周期后上穿10");
    // empty for operations without a text.
    std::string GetText() const;
    void Copy(const SelComparison& other);
    void Serialize(base::Archive& ar);
};

// The names of operations 0 to 5 (*count = 6); the names of 6 and 7 follow in the same table.
const char* const* GetComparisonNames(int* count);

// One condition.
class SingleSelCondition final {
  public:
    // Kind of a condition on a data item, whose id stands as text in the line name.
    static constexpr int32_t kKindDataItem = 18;

    SingleSelCondition() = default;
    ~SingleSelCondition() = default;
    SingleSelCondition(const SingleSelCondition&) = delete;
    SingleSelCondition& operator=(const SingleSelCondition&) = delete;

    // The line the selection dialogs show, e.g. "[日线]A:MA(5,10)指标线MA1大于10". Formula kinds
    // 1, 2, 4 and 8 give the empty text without a prefix (null).
    virtual std::string GetText(const char* prefix);
    // Kept for the layout shared with the formula library; answers 0.
    virtual int Reserved(void* argument);

    // Both texts, kind, period and the comparison; nothing for null.
    void Copy(const SingleSelCondition* other);
    void Serialize(base::Archive& ar);

    std::string formulaName;
    int32_t kind = INT32_MIN;  // formula kind 1, 2, 4, 8, or 18
    int16_t period = 64;       // 1..9, see GetPeriodName
    std::string lineName;
    SelComparison comparison;
};

// A group of conditions that must hold together (all) or one of which is enough.
class UnionSelConditionSub {
  public:
    UnionSelConditionSub() = default;
    ~UnionSelConditionSub() = default;
    UnionSelConditionSub(const UnionSelConditionSub&) = delete;
    UnionSelConditionSub& operator=(const UnionSelConditionSub&) = delete;

    // Deletes the conditions; the array stays (empty).
    void Clear() { conditions.clear(); }
    // Clears, then title, day range, the all byte and a copy of each condition (the two
    // settings are not copied); nothing for null.
    void Copy(const UnionSelConditionSub* other);
    // Reading appends the conditions read.
    void Serialize(base::Archive& ar);

    std::string title;
    int16_t fromDay = 0;  // 0 and 0: no day range
    int16_t toDay = 0;
    int16_t setting16 = 0;  // the selection dialogs' settings; kept and stored only
    int32_t setting32 = 0;
    uint8_t all = 0;  // 1: every condition must hold; 0: one is enough
    std::vector<std::unique_ptr<SingleSelCondition>> conditions;
};

// A named combined condition.
class UnionSelCondition : public base::Object {
    BASE_RUNTIME_CLASS_ABSTRACT(UnionSelCondition, base::Object)

  public:
    UnionSelCondition() = default;
    ~UnionSelCondition() override = default;
    UnionSelCondition(const UnionSelCondition&) = delete;
    UnionSelCondition& operator=(const UnionSelCondition&) = delete;

    void Clear() { groups.clear(); }
    // Clears, then the name and a copy of each group; nothing for null.
    void Copy(const UnionSelCondition* other);
    // Reading appends the groups read. A short or damaged record throws base::ArchiveException.
    void Serialize(base::Archive& ar) override;

    std::string name;
    std::vector<std::unique_ptr<UnionSelConditionSub>> groups;
};

// Periods 1..9: "1分钟线", "5分钟线", "15分钟线", "30分钟线", "60分钟线", "日线", "周线", "月线",
// "多日线".
inline constexpr int kSelPeriodCount = 9;
inline constexpr int kSelPeriodDay = 6;
// The name of period 1..9 (*index = number - 1); other numbers give "" and *index = -1.
std::string GetPeriodName(int number, int* index = nullptr);
// The number of a name (case-insensitive); 6 (day) for any other name.
int GetPeriodFromName(std::string_view name);

// A combo box that the period names can be added to.
template <typename Box>
concept PeriodComboBox = requires(Box& box, const std::string& text) {
    { box.IsWindow() } -> std::convertible_to<bool>;
    box.AddString(text);
};
// Adds the nine names in number order; nothing without a box or window.
template <PeriodComboBox Box>
void FillPeriodCombo(Box* box) {
    if (box == nullptr || !box->IsWindow()) return;
    for (int number = 1; number <= kSelPeriodCount; ++number) box->AddString(GetPeriodName(number));
}
