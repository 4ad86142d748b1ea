// Symbol tables, values, built-in entries and tree operations.
#include <gtest/gtest.h>

#include <fstream>

#include "base/archive.h"
#include "base/path.h"
#include "common/app_directory.h"
#include "engine_test_support.h"
#include "formula/select_condition.h"
#include "formula/system_fun.h"

using namespace formula_test;

namespace {

// Drives the engine's tables, values, function entries and tree helpers directly, and compiles
// source text where a real tree is needed. Each test calls EnsureHooks before it makes an engine
// object. Values given to a table are heap objects reached through raw pointers, so a test reads
// them before it calls FreeValues and not after. Serialized forms are checked by their bytes or
// size, which pins the stored format as well as the round trip.
CNumericValue* Number(double v) {
    auto* n = new CNumericValue();
    n->SetValue(v);
    return n;
}

// The order array is kept beside the keyed lookup. Replacing a value must change its entry there
// without adding a second one, and InsertAt with position 0 then makes the order B, A.
TEST(Tables, SetAtReplacesAndKeepsOneOrderEntry) {
    EnsureHooks();
    CMapVariabile table;
    table.SetAt("A", Number(1));
    table.SetAt("A", Number(2));
    EXPECT_EQ(table.GetCount(), 1);
    ASSERT_EQ(table.GetOrder()->size(), 1u);
    EXPECT_EQ((*table.GetOrder())[0]->GetValue(nullptr), 2);
    table.InsertAt("B", Number(3), 0);
    EXPECT_EQ(table.KeyOf((*table.GetOrder())[0]), "B");
    CValue* slot = table.GetSlot("C");
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(table.GetOrder()->size(), 2u);  // a slot makes no order entry
    table.FreeValues();
    EXPECT_EQ(table.GetCount(), 0);
    // With no values left the order array itself is gone, not merely empty, so callers must test
    // the pointer before asking for its size.
    EXPECT_EQ(table.GetOrder(), nullptr);
    EXPECT_EQ(CMapVariabile::FreeAll(nullptr, true), nullptr);
}

TEST(Tables, FormulaKeysAndRenaming) {
    EnsureHooks();
    CMapVariabile table;
    auto* f = new CExpression();
    f->SetName("KDJ");
    f->SetKind(kFormulaExplorer);
    auto* value = new CExpValue(f);
    // The table key is a kind prefix followed by the name: kFormulaExplorer gives "3", so KDJ is
    // filed as 3KDJ.
    EXPECT_EQ(value->GetText(), "3KDJ");
    table.SetAt(value->GetText(), value);
    table.SetAt("1OTHER", Number(1));
    CValue* found = nullptr;
    EXPECT_TRUE(table.LookupFormula("KDJ", kFormulaExplorer, &found));
    EXPECT_EQ(found, value);
    // The same name under another kind makes a different key and is not found. The output pointer
    // may be null when the answer alone matters.
    EXPECT_FALSE(table.LookupFormula("KDJ", kFormulaTech, nullptr));
    // Moved to a new key, the value keeps its place in the order array.
    EXPECT_TRUE(table.RemoveFormula("KDJ", kFormulaExplorer));
    f->SetName("NEW");
    // AddNew does not use the passed key for a formula: it files the value under its own text, now
    // 3NEW. The formula's name must therefore be set before the call.
    EXPECT_EQ(table.AddNew("anything", value), value);
    EXPECT_TRUE(table.Lookup("3NEW", nullptr));
    EXPECT_EQ((*table.GetOrder())[0], value);
    EXPECT_EQ(table.AddNew("x", value), nullptr);  // already present

    // Rename returns 1 when the name differs only in case, 2 when the new key is taken, 5 on
    // success, 4 when the table has no entry for the value and 0 for an empty name. On success the
    // name is upper-cased and the entry moves, here from 3NEW to 3FRESH.
    EXPECT_EQ(value->Rename("new", &table), 1);
    table.SetAt("3TAKEN", new CExpValue([] {
                    auto* g = new CExpression();
                    g->SetName("TAKEN");
                    g->SetKind(kFormulaExplorer);
                    return g;
                }()));
    EXPECT_EQ(value->Rename("taken", &table), 2);
    EXPECT_EQ(value->Rename("fresh", &table), 5);
    EXPECT_EQ(f->GetName(), "FRESH");
    EXPECT_TRUE(table.Lookup("3FRESH", nullptr));
    EXPECT_FALSE(table.Lookup("3NEW", nullptr));
    CMapVariabile empty;
    EXPECT_EQ(value->Rename("other", &empty), 4);
    EXPECT_EQ(value->Rename("", &table), 0);
    table.FreeValues();

    int drawn = 0;
    EXPECT_EQ(empty.CountDrawn(&drawn), 0);
    EXPECT_EQ(drawn, 0);
}

TEST(Tables, KindsAndUniqueNames) {
    EnsureHooks();
    // Prefixes do not follow the numeric order of the kinds: 4 gives "2" and 2 gives "3". Kind 17
    // has its own prefix although it is 16 with bit 1 added. For 0x141 the result is "A", the
    // character of the low byte 0x41.
    const std::pair<int, const char*> prefixes[] = {{1, "1"},  {4, "2"},  {2, "3"}, {8, "4"},
                                                    {17, "5"}, {16, "6"}, {0, ""},  {0x141, "A"}};
    for (const auto& [kind, prefix] : prefixes) EXPECT_EQ(GetKindPrefix(kind), prefix) << kind;
    EXPECT_EQ(GetKindImage(2), 3);
    EXPECT_EQ(GetKindImage(1), 7);
    EXPECT_EQ(GetKindImage(16), 27);
    CMapVariabile table;
    // The first argument is the key to test and the second the name to return. With an empty key
    // the name itself is tested. A number is appended while the key is taken, and the result
    // carries no kind prefix: 1MA is taken, so MA(1) comes back.
    EXPECT_EQ(MakeUniqueName("", "NONE", &table), "NONE");
    table.SetAt("NONE", Number(0));
    EXPECT_EQ(MakeUniqueName("", "NONE", &table), "NONE(1)");
    table.SetAt("NONE(1)", Number(0));
    EXPECT_EQ(MakeUniqueName("", "NONE", &table), "NONE(2)");
    table.SetAt("1MA", Number(0));
    EXPECT_EQ(MakeUniqueName("1MA", "MA", &table), "MA(1)");
    EXPECT_EQ(MakeUniqueName("1KD", "KD", &table), "KD");
    table.FreeValues();
}

TEST(Tables, FormulaFileHead) {
    EnsureHooks();
    std::string bytes;
    {
        base::Archive out(&bytes);
        FormulaFileHead head;
        head.Serialize(out);
        out.Close();
    }
    // The 19 bytes are four zeros, the little-endian number 100001001, a length byte of 10 and the
    // ten characters. The explicit size is needed because the literal contains zero bytes.
    EXPECT_EQ(bytes, std::string("\0\0\0\0\xE9\xE4\xF5\x05\x0AHowAreYou!", 19));
    base::Archive in{std::string_view(bytes)};
    FormulaFileHead read;
    // Both fields are wiped first, so that a valid head afterwards proves the values came from the
    // archive and not from the defaults.
    read.version = 0;
    read.text.clear();
    read.Serialize(in);
    EXPECT_TRUE(read.IsValid());
    read.text = "other";
    EXPECT_TRUE(read.IsValid());
    // One below the number written above is already refused, whereas the changed text made no
    // difference.
    read.version = 100001000;
    EXPECT_FALSE(read.IsValid());
}

TEST(Tables, LookupOrder) {
    EnsureHooks();
    // A local variable named like a built-in resolves to the built-in.
    CExpression f;
    f.AddLocal("ma", Number(5));
    int scope = 0;
    // Lookup ignores case, so the local added as "ma" competes with the built-in MA. The scope
    // output tells which table answered.
    CValue* v = f.LookupName("MA", &scope, -1);
    EXPECT_EQ(scope, kScopeFunction);
    EXPECT_TRUE(v->TestFlag(kValueFunction));
    f.AddParam("P", Number(3));
    EXPECT_EQ(f.LookupName("p", &scope, -1)->GetValue(nullptr), 3);
    EXPECT_EQ(scope, kScopeParam);
    EXPECT_EQ(f.LookupName("NONE_SUCH", &scope, -1), nullptr);
    EXPECT_EQ(scope, kScopeNone);
    // A sub-formula finds its parent's names.
    CExpression sub;
    sub.AttachParent(&f, nullptr);
    EXPECT_EQ(sub.LookupName("P", &scope, -1)->GetValue(nullptr), 3);
    // The sub-formula has no parameter of its own, so the 1 is its parent's count. Declaring f
    // before sub makes the parent outlive the formula that refers to it.
    EXPECT_EQ(sub.GetParamCount(), 1);
}

TEST(Values, NumericValue) {
    EnsureHooks();
    CNumericValue fresh;
    EXPECT_EQ(fresh.GetValue(), 0.0);
    EXPECT_EQ(fresh.GetMax(), 0.0);
    EXPECT_EQ(fresh.GetMin(), 0.0);
    EXPECT_EQ(fresh.GetStep(), 0.0);
    EXPECT_EQ(fresh.GetText(), "");
    std::string bytes;
    {
        base::Archive out(&bytes);
        fresh.Serialize(out);
        out.Close();
    }
    // Four 8-byte numbers and a single byte for the empty text, 33 in all.
    EXPECT_EQ(bytes.size(), 8u * 4 + 1);
    base::Archive in{std::string_view(bytes)};
    CNumericValue read;
    read.Serialize(in);
    EXPECT_EQ(read.GetStep(), 0.0);

    // The foreign record is a run of floats in the order minimum, maximum, value, step, which
    // differs from the order of the checks on a fresh value.
    float entry[8] = {1, 100, 12, 0, 0, 0, 0, 0};
    CNumericValue foreign;
    foreign.FromForeign(reinterpret_cast<const uint8_t*>(entry));
    EXPECT_EQ(foreign.GetMin(), 1);
    EXPECT_EQ(foreign.GetMax(), 100);
    EXPECT_EQ(foreign.GetValue(), 12);
    EXPECT_EQ(foreign.GetStep(), 0);

    CNumericValue copy;
    copy.SetText("kept");
    // CopyFrom takes over the numbers but leaves the target's own text alone. A source that is not
    // numeric, as below, changes nothing.
    copy.CopyFrom(&foreign);
    EXPECT_EQ(copy.GetValue(), 12);
    EXPECT_EQ(copy.GetText(), "kept");
    CExpValue notNumeric;
    copy.CopyFrom(&notNumeric);
    EXPECT_EQ(copy.GetValue(), 12);
}

TEST(Values, ExpValueHoldingACondition) {
    EnsureHooks();
    CExpValue value;
    value.SetFlags(kValueCondition);
    auto* condition = new UnionSelCondition();
    condition->name = "ABC";
    value.SetCondition(condition);
    EXPECT_EQ(value.GetText(), "5ABC");
    // A condition has no number and no compiled formula to offer: callers get -1 and null, and
    // must check the flag to tell this from a real result.
    EXPECT_EQ(value.GetValue(nullptr), -1.0);
    EXPECT_EQ(value.GetCompiledExpression(), nullptr);
    value.Release();
    // Release drops the condition but not the flag, so the flag alone does not prove that a
    // condition is still held.
    EXPECT_EQ(value.GetFlags(), kValueCondition);
    EXPECT_EQ(value.GetText(), "");
}

TEST(Values, ExpValueRecordTags) {
    EnsureHooks();
    CExpValue empty;
    std::string bytes;
    {
        base::Archive out(&bytes);
        empty.Serialize(out);
        out.Close();
    }
    // The first byte is a tag: 0 means that no formula record follows. An empty value and one with
    // a temporary formula both write it, so temporary formulas are never stored.
    EXPECT_EQ(bytes, std::string(1, '\0'));
    auto* f = new CExpression();
    f->SetName("TMP");
    f->AddFlag(kExpressionTemporary);
    CExpValue temporary(f);
    bytes.clear();
    {
        base::Archive out(&bytes);
        temporary.Serialize(out);
        out.Close();
    }
    EXPECT_EQ(bytes, std::string(1, '\0'));
    f->RemoveFlag(kExpressionTemporary);
    bytes.clear();
    {
        base::Archive out(&bytes);
        temporary.Serialize(out);
        out.Close();
    }
    ASSERT_GT(bytes.size(), 1u);
    EXPECT_EQ(bytes[0], 1);
    // The reader consumed the tag; the value makes its formula and reads the record.
    base::Archive in{std::string_view(bytes).substr(1)};
    CExpValue read;
    read.Serialize(in);
    ASSERT_NE(read.GetFormula(), nullptr);
    EXPECT_EQ(read.GetFormula()->GetName(), "TMP");
}

// Supplies the help file that the function entries read. Each section is a function name; inside
// it the bare name holds the description, suffix 0 the help text and suffix 1 a ready call form.
class HelpFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Texts are GBK already (the compiler's execution character set).
        std::string native;
        // A fatal failure here keeps the test body from running against a missing file.
        ASSERT_TRUE(base::NativePath(GetAppSubDirectory(kSubDirSetting), &native));
        std::ofstream(native + "/FunctionHelp.cfg")
            << "[MA]\nMA=简单移动平均\nMA0=MA(X,N) X的N日简单移动平均\n"
               "[EMA]\nEMA1=EMA(X, N)\n";
    }
};

TEST_F(HelpFileTest, CallFormsAndHelpTexts) {
    EnsureHooks();
    CFunExpresion ma(246, "MA", 2, nullptr);
    EXPECT_EQ(ma.GetCategory(), 3);
    EXPECT_EQ(ma.GetDescription(), "简单移动平均");
    EXPECT_EQ(ma.GetHelpText(), "MA(X,N) X的N日简单移动平均");
    // MA2 has no section in the help file, so its form is built from the argument count: two
    // arguments give one comma, one argument gives none.
    CFunExpresion ma2(246, "MA2", 2, nullptr);
    std::string form;
    EXPECT_EQ(ma2.GetCallForm(&form), 5);  // the caret behind "( "
    EXPECT_EQ(form, "MA2( , )");
    CFunExpresion one(267, "ABS", 1, nullptr);
    EXPECT_EQ(one.GetCallForm(&form), 5);
    EXPECT_EQ(form, "ABS(  )");
    CFunExpresion none(210, "C", 0, nullptr);
    // Without arguments the form is the bare name, and the result is the name's length plus one.
    // EMA below gives 4 in the same way, the place behind "EMA(".
    EXPECT_EQ(none.GetCallForm(&form), 2);
    EXPECT_EQ(form, "C");
    CFunExpresion ema(241, "EMA", 2, nullptr);
    EXPECT_EQ(ema.GetCallForm(&form), 4);
    EXPECT_EQ(form, "EMA(X, N)");
    std::string out;
    // Flag 0x200 searches the name and 0x400 the descriptive text, which is why the same word
    // fails with the first and succeeds with the second. A hit joins name, description and help
    // text with hyphens.
    EXPECT_EQ(ma.Find("MA", &out, 0x200), 1);
    EXPECT_EQ(out, "MA-简单移动平均-MA(X,N) X的N日简单移动平均");
    EXPECT_EQ(ma.Find("移动", &out, 0x200), 0);
    EXPECT_EQ(ma.Find("移动", &out, 0x400), 1);
}

TEST(Values, Categories) {
    EnsureHooks();
    // Categories come from id ranges, not from names. The pair 221 and 222 sits on an edge: 221 is
    // still in category 1, while 222 belongs to none and gives 0.
    const std::pair<int, int> cases[] = {
        {203, 1}, {221, 1}, {222, 0}, {224, 2},  {250, 3},  {256, 4},  {267, 5},  {280, 6},
        {300, 7}, {308, 8}, {320, 9}, {344, 10}, {398, 11}, {150, 12}, {370, 13}, {65535, 0}};
    for (const auto& [id, category] : cases) EXPECT_EQ(CFunExpresion::CategoryOf(id), category);
    // In 16 bits 65535 becomes -1, and the entry must still land in category 0.
    CFunExpresion later(static_cast<int16_t>(65535), "LATER", 1, nullptr);
    EXPECT_EQ(later.GetCategory(), 0);
}

TEST(Registry, RegisteringTwiceKeepsOneEntryPerName) {
    EnsureHooks();
    // CLOSE and C share id 210 yet stay two entries, because the table is keyed by name. Four rows
    // registered twice therefore leave four entries.
    static const SystemFunctionRow rows[] = {
        {210, "CLOSE", 0, nullptr},
        {210, "C", 0, nullptr},
        {342, "STROUT", 1, nullptr},
        {246, "MA", 2, nullptr},
    };
    CMapVariabile table;
    RegisterFunctionRows(&table, rows, std::size(rows));
    RegisterFunctionRows(&table, rows, std::size(rows));
    EXPECT_EQ(table.GetCount(), 4);
    EXPECT_EQ(table.GetOrder()->size(), 4u);
    CValue* v = nullptr;
    ASSERT_TRUE(table.Lookup("STROUT", &v));
    // Comparing with the whole mask demands both flags, where a plain truth test could pass on
    // one. No column of the row asks for variable arguments; registration adds that flag for
    // STROUT and not for MA.
    EXPECT_TRUE(v->TestFlag(kValueVariableArgs | kValueFunction) ==
                (kValueVariableArgs | kValueFunction));
    ASSERT_TRUE(table.Lookup("MA", &v));
    EXPECT_FALSE(v->TestFlag(kValueVariableArgs));
    table.FreeValues();
}

TEST(Trees, ArgumentCountsAndCollection) {
    EnsureHooks();
    CFunExpresion two(246, "MA", 2, nullptr);
    CFunExpresion variable(342, "STROUT", 2, nullptr);
    variable.AddFlag(kValueVariableArgs);
    auto listOf = [](int n) {
        auto list = std::make_unique<FormulaNodeList>();
        // The nodes are made-up addresses. This works only while the check counts entries and
        // neither it nor the list's destructor follows them.
        for (int i = 0; i < n; ++i) list->Add(reinterpret_cast<nodElement*>(0x10 + i));
        return list;
    };
    // A fixed function needs exactly its declared count, while a variable one treats it as a
    // minimum: with 2 declared, 3 passes and 1 fails.
    EXPECT_TRUE(CheckArgumentCount(&two, listOf(2).get()));
    EXPECT_FALSE(CheckArgumentCount(&two, listOf(3).get()));
    EXPECT_TRUE(CheckArgumentCount(&variable, listOf(3).get()));
    EXPECT_TRUE(CheckArgumentCount(&variable, listOf(2).get()));
    EXPECT_FALSE(CheckArgumentCount(&variable, listOf(1).get()));
    EXPECT_FALSE(CheckArgumentCount(nullptr, listOf(2).get()));
    EXPECT_FALSE(CheckArgumentCount(&two, nullptr));

    auto collect = [](std::string_view source) {
        Compiled c = CompileSource(source);
        EXPECT_EQ(c.errors, 0) << ErrorList();
        FormulaNodeList list;
        // The list points into the tree owned by c, so the nodes must be dumped to text before the
        // lambda returns.
        CExpression::CollectArguments(c.formula->GetTree(), &list);
        std::string out;
        for (int i = 0; i < list.GetCount(); ++i) out += Dump(list.GetAt(i)) + " ";
        return out;
    };
    EXPECT_EQ(collect("1,2,3"), "(64 1) (64 2) (64 3) ");
    EXPECT_EQ(collect("1+2"), "(43 (64 1) (64 2)) ");
    // Only the outer commas separate arguments. The comma inside the MA call stays within its
    // node, giving two entries, not three.
    EXPECT_EQ(collect("MA(C,2),3"), "(170 'MA' (167 (170 'C') (64 2)) -) (64 3) ");
    FormulaNodeList none;
    CExpression::CollectArguments(nullptr, &none);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST(Trees, CopiesShareCallRecordsWithoutOwningThem) {
    EnsureHooks();
    Compiled c = CompileSource("MA(C,2)+1");
    nodElement* copy = CExpression::CopyTree(c.formula->GetTree());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Dump(copy), Dump(c.formula->GetTree()));
    // Both trees point to one call record, and the missing ownership flag keeps FreeTree from
    // releasing it along with the copy.
    EXPECT_EQ(copy->left->callRecord, c.formula->GetTree()->left->callRecord);
    EXPECT_EQ(copy->left->flags & kNodeOwnsFunctionParam, 0);
    // The copy is freed before the evaluation on purpose: had it taken the record along, the
    // original would now evaluate through freed memory.
    CExpression::FreeTree(copy);
    // The copied-from formula still evaluates through its call record.
    auto source = MakeSource(RisingBars(3));
    // The first bar has no predecessor to average with. The others average 1.5 and 2.5, and adding
    // 1 gives 2.5 and 3.5.
    EXPECT_EQ(EvaluateFormula(c.formula.get(), source.get()).cells,
              (std::vector<double>{kFormulaNoValue, 2.5, 3.5}));
    // Names are found without regard to case along the left operands.
    Compiled named = CompileSource("A:C,1;");
    nodElement* comma = named.formula->GetTree()->left;
    EXPECT_NE(FindNamedNode(comma, "a"), nullptr);
    // An empty name matches nothing, so unnamed nodes cannot be found by it.
    EXPECT_EQ(FindNamedNode(comma, ""), nullptr);
    uint8_t kinds[] = {kNodeLine};
    EXPECT_TRUE(TreeContainsKind(comma, kinds, 1));
}

}  // namespace
