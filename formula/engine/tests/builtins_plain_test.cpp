// The built-ins without computation answer their fixed results.
#include "builtins_test_support.h"
#include "formula/system_fun.h"

using namespace builtins_test;

namespace {

class PlainTest : public BuiltinsTest {};

TEST_F(PlainTest, FixedResults) {
    Use({{"C", {1, 2}}});
    EXPECT_EQ(Eval("TAN(1)").number, 0);
    EXPECT_EQ(Eval("ZIG(C,5)").number, 0);
    EXPECT_EQ(Eval("ADVANCE").number, 0);
    EXPECT_EQ(Eval("HLTCH(1,2,3,4)").number, NV);
    EXPECT_EQ(Eval("PARTLINE(C,1)").number, NV);
    // The marker comes back as an ordinary number with no series attached, so the number alone
    // does not show that cells exist.
    const Result sound = Eval("PLAYSOUND('a',1,2)");
    EXPECT_EQ(sound.number, kFormulaSeriesWritten);
    EXPECT_FALSE(sound.series);
    // The parser computes these itself.
    EXPECT_EQ(Eval("SIN(0)").number, 0);
    EXPECT_EQ(Eval("COS(0)").number, 1);

    FormulaResultItem item;
    // Starting from 5, a value the callbacks are not expected to write, shows whether the status
    // is touched: Fun_ZeroResult replaces it with -1.
    int32_t status = 5;
    EXPECT_EQ(CSystemFun::Fun_ZeroResult(nullptr, nullptr, &item, &status).value(), 0.0);
    EXPECT_EQ(status, -1);
    // Set back to 5 because the call above left -1; the single status check after the next two
    // calls then covers both, which must leave it alone.
    status = 5;
    EXPECT_EQ(CSystemFun::Fun_NoValueResult(nullptr, nullptr, &item, &status).value(), NV);
    EXPECT_EQ(CSystemFun::Fun_SeriesWrittenResult(nullptr, nullptr, &item, &status).value(),
              kFormulaSeriesWritten);
    EXPECT_EQ(status, 5);
    // The three calls share this item, and even the one answering kFormulaSeriesWritten must not
    // give it cells.
    EXPECT_EQ(item.cells, nullptr);
}

TEST_F(PlainTest, Registry) {
    // The whole registry: 182 names, aliases sharing one entry's id and callback.
    EXPECT_EQ(functions()->GetCount(), 182);
    const char* names[] = {"C", "CLOSE", "收盘价"};
    for (const char* name : names) {
        CValue* value = nullptr;
        ASSERT_TRUE(functions()->Lookup(name, &value)) << name;
        auto* entry = static_cast<CFunExpresion*>(value);
        EXPECT_EQ(entry->GetId(), 210);
        EXPECT_EQ(entry->GetArgCount(), 0);
        EXPECT_EQ(entry->GetCallback(), &CSystemFun::Fun_CLOSE);
    }
    // Registering again into the filled table must not raise the count.
    RegisterSystemFunctions(functions());
    EXPECT_EQ(functions()->GetCount(), 182);
}

}  // namespace
