/*
 * Checks stock selection conditions from one comparison up to a combination of groups: their
 * display texts, their archive records, their copies, and the period names they use. A combination
 * owns its groups and a group owns its conditions through unique pointers, so a copy has to build
 * new objects. MakeCondition and MakeUnion build the samples, and Store turns a combination into
 * bytes. The archive tests then read those bytes back whole, cut short or with a false group
 * count. The parameter text test also needs the shared formula tables, which it installs and takes
 * away itself.
 */
#include "formula/select_condition.h"

#include <gtest/gtest.h>

#include "base/archive.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "testing/gbk_print.h"

namespace {

// The second operand defaults to empty because just the between and hold operations use two. The
// result is a unique pointer so that it can be moved straight into a group's list.
std::unique_ptr<SingleSelCondition> MakeCondition(const char* formula, int32_t kind, int16_t period,
                                                  const char* line, uint8_t op, const char* first,
                                                  const char* second = "") {
    auto condition = std::make_unique<SingleSelCondition>();
    condition->formulaName = formula;
    condition->kind = kind;
    condition->period = period;
    condition->lineName = line;
    condition->comparison.op = op;
    condition->comparison.first = first;
    condition->comparison.second = second;
    return condition;
}

// The two groups fill different fields: the first sets the all flag and both settings, the second
// the day range. Fields that are swapped or skipped in a record or a copy therefore show up.
std::unique_ptr<UnionSelCondition> MakeUnion() {
    auto all = std::make_unique<UnionSelConditionSub>();
    all->title = "下列条件同时成立";
    all->all = 1;
    // A negative number shows that the sign survives the 16-bit field. The 123456 below does not
    // fit in 16 bits, so a field stored too narrow would be noticed.
    all->setting16 = -7;
    all->setting32 = 123456;
    all->conditions.push_back(MakeCondition("MA", 1, 6, "MA1", kSelGreater, "10"));
    all->conditions.push_back(MakeCondition("KDJ", 1, 7, "K", kSelBetween, "20", "80"));
    auto some = std::make_unique<UnionSelConditionSub>();
    some->title = "向前3-5天之间,下列条件之一成立";
    some->fromDay = 3;
    some->toDay = 5;
    some->conditions.push_back(MakeCondition("10012", 18, 6, "10012", kSelLess, "5.5"));
    auto combined = std::make_unique<UnionSelCondition>();
    combined->name = "组合一";
    combined->groups.push_back(std::move(all));
    combined->groups.push_back(std::move(some));
    return combined;
}

// The parameter is not const because the same Serialize both writes and reads. The archive is
// closed and gone before the string is returned, so the bytes are complete.
std::string Store(UnionSelCondition& condition) {
    std::string bytes;
    {
        base::Archive ar(&bytes);
        condition.Serialize(ar);
        ar.Close();
    }
    return bytes;
}

}  // namespace

TEST(SelComparison, TextsOfTheOperations) {
    // Numeric operands lose trailing zeros, so 10.500 becomes 10.5 and 3.0 becomes 3, while a line
    // name such as MA5 stays as it is. For the two hold operations the first operand is a number
    // of periods, cut to a whole number (4.9 gives 4), and the second is the level. Operation
    // numbers without a text, here 8 and 10, give an empty string even with both operands filled.
    const struct {
        uint8_t op;
        const char* first;
        const char* second;
        const char* text;
    } cases[] = {
        {kSelNone, "10", "", ""},  // a fresh comparison has no text
        {kSelGreater, "10.500", "", "大于10.5"},
        {kSelLess, "3.0", "", "小于3"},
        {kSelEqual, "0.50", "", "等于0.5"},
        {kSelBetween, "10", "20", "介于10与20之间"},
        {kSelCrossAbove, "MA5", "", "上穿MA5"},
        {kSelBreakBelow, "12", "", "下破12"},
        {kSelHoldAbove, "3", "10", "维持3周期后上穿10"},
        {kSelHoldBelow, "4.9", "2.50", "保持4周期后下破2.5"},
        {8, "1", "2", ""},
        {10, "1", "2", ""},
    };
    for (const auto& c : cases) {
        SelComparison comparison;
        comparison.op = c.op;
        comparison.first = c.first;
        comparison.second = c.second;
        EXPECT_GBK_EQ(comparison.GetText(), c.text);
    }
    EXPECT_GBK_EQ(SelComparison().GetText(), "");
    int count = 0;
    const char* const* names = GetComparisonNames(&count);
    // The reported count is smaller than the array: index 5 is the last name it covers, yet index
    // 7 can still be read. A list filled by the count therefore does not offer the hold
    // operations.
    EXPECT_EQ(count, 6);
    EXPECT_GBK_EQ(names[5], "下破");
    EXPECT_GBK_EQ(names[7], "保持");
}

TEST(SingleSelCondition, FreshConditionAndCopies) {
    // A fresh condition has a kind that matches no formula kind, so it has no text even when a
    // prefix is given.
    SingleSelCondition fresh;
    EXPECT_EQ(fresh.kind, INT32_MIN);
    EXPECT_EQ(fresh.period, 64);
    EXPECT_EQ(fresh.comparison.op, kSelNone);
    EXPECT_EQ(fresh.GetText("A"), "");
    EXPECT_EQ(fresh.Reserved(nullptr), 0);

    auto condition = MakeCondition("MA", 1, 6, "MA1", kSelBetween, "1", "2");
    SingleSelCondition copy;
    copy.Copy(condition.get());
    EXPECT_EQ(copy.formulaName, "MA");
    EXPECT_EQ(copy.kind, 1);
    EXPECT_EQ(copy.period, 6);
    EXPECT_EQ(copy.lineName, "MA1");
    EXPECT_EQ(copy.comparison.second, "2");
    // Copying from null leaves the target as it was instead of clearing it.
    copy.Copy(nullptr);
    EXPECT_EQ(copy.formulaName, "MA");
}

TEST(SingleSelCondition, TextsByKind) {
    // A data-item condition needs no formula.
    EXPECT_GBK_EQ(MakeCondition("现价", 18, 6, "10012", kSelGreater, "10.00")->GetText(nullptr),
                  "现价:[10012]大于10");
    // Formula kinds need a prefix; without a formula table there is no parameter text.
    EXPECT_GBK_EQ(MakeCondition("MA", 1, 6, "MA1", kSelGreater, "10")->GetText(nullptr), "");
    EXPECT_GBK_EQ(MakeCondition("MA", 1, 6, "MA1", kSelGreater, "10")->GetText("A"),
                  "[日线]A:MA指标线MA1大于10");
    // Kind 2 shows period, prefix and formula name; the line and the comparison are left out
    // although the operator is set.
    EXPECT_GBK_EQ(MakeCondition("XG", 2, 1, "", kSelGreater, "10")->GetText("B"), "[1分钟线]B:XG");
    // An empty prefix is not the same as a null one: the text is still made and keeps the colon.
    // Period 64, the default, has no name, so the brackets stay empty.
    EXPECT_GBK_EQ(MakeCondition("XG", 4, 64, "", kSelGreater, "10")->GetText(""), "[]:XG");
    // Kind 16 has no text, whatever the prefix.
    EXPECT_GBK_EQ(MakeCondition("XG", 16, 6, "", kSelGreater, "10")->GetText("A"), "");
}

TEST(SingleSelCondition, TextShowsTheFormulasParameters) {
    CMapVariabile formulas;
    CMapVariabile hostVariables;
    CMapVariabile functions;
    auto* formula = new CExpression();
    formula->SetName("MA");
    formula->SetKind(1);
    formula->SetSource("MA1:N1+N2;");
    formula->AppendSourceEndMarks();
    auto* n1 = new CNumericValue();
    n1->SetValue(5);
    auto* n2 = new CNumericValue();
    // The parameter shows as 10 in the text below, so the fraction is cut off and not rounded.
    n2->SetValue(10.7);
    formula->AddParam("N1", n1);
    formula->AddParam("N2", n2);
    auto* value = new CExpValue(formula);
    // The key joins name and kind, which is why the lookup of MA with kind 2 further down finds
    // nothing and shows no parameters. The table now holds the value that wraps the formula, and
    // FreeAll at the end disposes of it.
    formulas.SetAt(MakeFormulaKey("MA", 1), value);
    SetSharedTables(&formulas, &hostVariables, &functions);

    EXPECT_GBK_EQ(MakeCondition("MA", 1, 6, "MA1", kSelGreater, "10")->GetText("A"),
                  "[日线]A:MA(5,10)指标线MA1大于10");
    // A formula compiled only for the text does not stay compiled.
    EXPECT_FALSE(formula->IsCompiled());
    // A formula of another kind is not the one named.
    EXPECT_GBK_EQ(MakeCondition("MA", 2, 6, "", kSelGreater, "10")->GetText("A"), "[日线]A:MA");

    // The shared tables point at locals of this test. They are taken back before the values are
    // freed, so that nothing can look up a formula that is gone.
    SetSharedTables(nullptr, nullptr, nullptr);
    CMapVariabile::FreeAll(&formulas, false);
}

TEST(UnionSelCondition, RecordsRoundTripByteForByte) {
    auto original = MakeUnion();
    const std::string bytes = Store(*original);

    UnionSelCondition read;
    // The explicit string_view selects the reading archive; a pointer to a string, as in Store,
    // selects the writing one.
    base::Archive in{std::string_view(bytes)};
    read.Serialize(in);
    // Nothing may be left over: the reader must consume exactly what the writer produced.
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_GBK_EQ(read.name, "组合一");
    ASSERT_EQ(read.groups.size(), 2u);
    const UnionSelConditionSub& all = *read.groups[0];
    EXPECT_EQ(all.all, 1);
    EXPECT_EQ(all.setting16, -7);
    EXPECT_EQ(all.setting32, 123456);
    ASSERT_EQ(all.conditions.size(), 2u);
    EXPECT_EQ(all.conditions[1]->comparison.op, kSelBetween);
    EXPECT_EQ(all.conditions[1]->comparison.second, "80");
    EXPECT_EQ(all.conditions[1]->period, 7);
    const UnionSelConditionSub& some = *read.groups[1];
    EXPECT_EQ(some.fromDay, 3);
    EXPECT_EQ(some.toDay, 5);
    EXPECT_EQ(some.conditions[0]->kind, 18);
    // Writing the read object again covers the fields that are not checked one by one above.
    EXPECT_EQ(Store(read), bytes);
}

// Fixes the stored format. A string has a one-byte length in front, counts and the kind take four
// bytes with the low byte first, and days, period and the first setting take two. The length 39
// must be given because the literal contains zero bytes. The operand "10" stands in a literal of
// its own, since its digits would otherwise be read as part of the hex escape before it.
TEST(UnionSelCondition, RecordLayout) {
    UnionSelCondition condition;
    condition.name = "U";
    auto group = std::make_unique<UnionSelConditionSub>();
    group->title = "T";
    group->fromDay = 1;
    group->toDay = 2;
    group->setting16 = 3;
    group->setting32 = 4;
    group->all = 1;
    // The greater operation is stored as a zero byte, so zero is a real operation and does not
    // mean none.
    group->conditions.push_back(MakeCondition("MA", 1, 6, "L", kSelGreater, "10"));
    condition.groups.push_back(std::move(group));
    // clang-format off
    const std::string expected(
        "\x01U" "\x01\0\0\0"                         // name, group count
        "\x01T" "\x01\0" "\x02\0" "\x03\0" "\x04\0\0\0" "\x01"  // title, days, settings, all
        "\x01\0\0\0"                                 // condition count
        "\x02MA" "\x01\0\0\0" "\x06\0" "\x01L"         // formula, kind, period, line
        "\x00" "\x02" "10" "\x00",                     // operation, operands
        39);
    // clang-format on
    EXPECT_EQ(Store(condition), expected);
}

// Serialize adds the groups it reads to those already there: one before, two read, three after. A
// caller that wants just the stored groups has to start from an empty object.
TEST(UnionSelCondition, ReadingAppends) {
    auto original = MakeUnion();
    const std::string bytes = Store(*original);
    UnionSelCondition read;
    read.groups.push_back(std::make_unique<UnionSelConditionSub>());
    base::Archive in{std::string_view(bytes)};
    read.Serialize(in);
    EXPECT_EQ(read.groups.size(), 3u);
}

TEST(UnionSelCondition, DamagedRecordsThrowAndKeepWhatWasRead) {
    auto original = MakeUnion();
    const std::string bytes = Store(*original);
    // The loop cuts the record at each length from 0 up to one byte short of the end, so a cut
    // inside a number, a string or between two fields must throw as well.
    for (size_t n = 0; n < bytes.size(); ++n) {
        UnionSelCondition read;
        base::Archive in{std::string_view(bytes.data(), n)};
        EXPECT_THROW(read.Serialize(in), base::ArchiveException) << "length " << n;
    }
    // Counts that the record cannot hold are refused before anything is made.
    for (const int32_t count : {0x7FFFFFFF, -1, 3}) {
        // The explicit length keeps just the name record, one length byte and one letter. The
        // count appended next is the end of the data, so even the modest count 3 cannot be met.
        std::string damaged("\x01U", 2);
        damaged.append(reinterpret_cast<const char*>(&count), 4);
        UnionSelCondition read;
        base::Archive in{std::string_view(damaged)};
        EXPECT_THROW(read.Serialize(in), base::ArchiveException) << count;
        EXPECT_TRUE(read.groups.empty());
    }
}

// Copy replaces the target's groups where reading appends: the group added beforehand is gone and
// two remain, not three. Both settings stay at 0 although the source holds -7 and 123456.
TEST(UnionSelCondition, CopiesAreDeepAndSkipTheSettings) {
    auto original = MakeUnion();
    UnionSelCondition copy;
    copy.groups.push_back(std::make_unique<UnionSelConditionSub>());
    copy.Copy(original.get());
    EXPECT_EQ(copy.name, original->name);
    ASSERT_EQ(copy.groups.size(), 2u);
    EXPECT_EQ(copy.groups[0]->setting16, 0);
    EXPECT_EQ(copy.groups[0]->setting32, 0);
    EXPECT_EQ(copy.groups[0]->all, 1);
    EXPECT_EQ(copy.groups[1]->toDay, 5);
    ASSERT_EQ(copy.groups[0]->conditions.size(), 2u);
    // Different addresses prove that the conditions were duplicated, so changing or destroying one
    // combination leaves the other alone.
    EXPECT_NE(copy.groups[0]->conditions[0].get(), original->groups[0]->conditions[0].get());
    EXPECT_EQ(copy.groups[0]->conditions[1]->comparison.second, "80");
    copy.Copy(nullptr);
    EXPECT_EQ(copy.groups.size(), 2u);
    copy.Clear();
    EXPECT_TRUE(copy.groups.empty());
}

TEST(SelectionPeriods, NamesAndNumbers) {
    const struct {
        int number;
        const char* name;
    } cases[] = {{1, "1分钟线"}, {2, "5分钟线"}, {3, "15分钟线"}, {4, "30分钟线"}, {5, "60分钟线"},
                 {6, "日线"},    {7, "周线"},    {8, "月线"},     {9, "多日线"}};
    for (const auto& c : cases) {
        // The start value -2 is one the function does not write in these cases, so an index left
        // untouched would be noticed. The index is the zero-based position, one less than the
        // period number.
        int index = -2;
        EXPECT_GBK_EQ(GetPeriodName(c.number, &index), c.name);
        EXPECT_EQ(index, c.number - 1);
        EXPECT_EQ(GetPeriodFromName(c.name), c.number);
    }
    int index = 0;
    // A number without a name gives an empty text and the index -1.
    EXPECT_EQ(GetPeriodName(0, &index), "");
    EXPECT_EQ(index, -1);
    EXPECT_EQ(GetPeriodName(64, &index), "");
    EXPECT_EQ(GetPeriodFromName("周线"), 7);
    // An unknown or empty name falls back to 6, the daily period, so the result alone does not
    // tell a caller that the name was wrong.
    EXPECT_EQ(GetPeriodFromName("年线"), 6);
    EXPECT_EQ(GetPeriodFromName(""), 6);
}

TEST(SelectionPeriods, FillsAComboBox) {
    // FillPeriodCombo is a template and needs just these two members, so a plain struct can take
    // the place of a real control.
    struct Box {
        bool window = true;
        std::vector<std::string> items;
        bool IsWindow() const { return window; }
        void AddString(const std::string& text) { items.push_back(text); }
    };
    Box box;
    FillPeriodCombo(&box);
    ASSERT_EQ(box.items.size(), 9u);
    EXPECT_GBK_EQ(box.items[0], "1分钟线");
    EXPECT_GBK_EQ(box.items[8], "多日线");
    Box closed;
    closed.window = false;
    FillPeriodCombo(&closed);
    EXPECT_TRUE(closed.items.empty());
    // The type must be spelled out because it cannot be deduced from nullptr. The call must simply
    // return.
    FillPeriodCombo<Box>(nullptr);
}
