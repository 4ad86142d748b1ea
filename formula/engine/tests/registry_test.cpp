// The registry of the built-in functions.
#include <gtest/gtest.h>

#include <set>

#include "engine_test_support.h"
#include "formula/system_fun.h"

using namespace formula_test;

namespace {

// The count 182 is checked in three places, the row table, the set of names and the filled map, so
// adding or removing a built-in means changing them together.
TEST(Registry, RegistersEveryBuiltInOnce) {
    EnsureHooks();
    size_t count = 0;
    const SystemFunctionRow* rows = GetSystemFunctionRows(&count);
    ASSERT_EQ(count, 182u);
    // A set drops duplicates, so a size equal to the row count proves that no name occurs twice.
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        names.insert(rows[i].name);
        EXPECT_NE(rows[i].callback, nullptr) << rows[i].name;
    }
    EXPECT_EQ(names.size(), 182u);
    // The first and last rows, in registration order.
    EXPECT_STREQ(rows[0].name, "NETVALUE");
    EXPECT_EQ(rows[0].id, 219);
    EXPECT_STREQ(rows[181].name, "PLAYSOUND");

    CMapVariabile table;
    RegisterSystemFunctions(&table);
    EXPECT_EQ(table.GetCount(), 182);
    // Registering again into a filled table must add nothing, neither to the map nor to the list
    // that keeps the order.
    RegisterSystemFunctions(&table);
    EXPECT_EQ(table.GetCount(), 182);
    EXPECT_EQ(table.GetOrder()->size(), 182u);

    CValue* c = nullptr;
    CValue* close = nullptr;
    CValue* chinese = nullptr;
    ASSERT_TRUE(table.Lookup("C", &c));
    ASSERT_TRUE(table.Lookup("CLOSE", &close));
    ASSERT_TRUE(table.Lookup("收盘价", &chinese));
    // Three names lead to one function: same id, same callback, no arguments.
    for (CValue* v : {c, close, chinese}) {
        auto* f = static_cast<CFunExpresion*>(v);
        EXPECT_EQ(f->GetId(), 210);
        EXPECT_EQ(f->GetArgCount(), 0);
        EXPECT_EQ(f->GetCallback(), static_cast<CFunExpresion*>(c)->GetCallback());
        EXPECT_EQ(f->GetCategory(), 1);
    }
    // Exactly six take a variable number of arguments.
    int variable = 0;
    table.ForEach([&](const std::string& name, CValue* v) {
        if (v->TestFlag(kValueVariableArgs)) {
            ++variable;
            EXPECT_TRUE(IsVariableArgFunction(name)) << name;
        }
    });
    EXPECT_EQ(variable, 6);
    CValue* sma = nullptr;
    ASSERT_TRUE(table.Lookup("SMA", &sma));
    EXPECT_EQ(static_cast<CFunExpresion*>(sma)->GetArgCount(), 3);
    CValue* later = nullptr;
    ASSERT_TRUE(table.Lookup("BK_NUM", &later));
    // The cast compares the low 16 bits, so an id read back as -1 passes as 65535 too.
    EXPECT_EQ(static_cast<uint16_t>(static_cast<CFunExpresion*>(later)->GetId()), 65535);
    // This comes last because the pointers looked up above point at the values it frees.
    table.FreeValues();
}

}  // namespace
