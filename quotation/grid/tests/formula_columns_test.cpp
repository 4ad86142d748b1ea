// Formula columns: a formula's drawn lines become the table's columns (reference lines do not),
// one evaluation writes each line's values into its column with the instrument's code and name,
// and loading no formula takes the columns and their rows away.
#include <gtest/gtest.h>

#include <cstring>

#include "chart/public_data.h"
#include "common/formula_cell.h"
#include "common/formula_shared_objects.h"
#include "common/stock_manager.h"
#include "formula/data_source.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/system_fun.h"
#include "formula/value.h"
#include "grid/column_dictionary.h"
#include "grid/quote_table.h"
#include "grid_fixture.h"

namespace {

using gridtest::GridTest;

// Holds its table apart from the base fixture's grids, so that TearDown can destroy it before the
// things it was made with.
class FormulaColumnsTest : public GridTest {
  protected:
    // Static set-up functions are not virtual, so the base one has to be called by name. The
    // tables live in the program-wide public data and are made only when absent; the functions are
    // registered before any formula is compiled against them.
    static void SetUpTestSuite() {
        GridTest::SetUpTestSuite();
        CPublicData* data = GetPublicData();
        SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
        if (!data->formulaTable) data->formulaTable.reset(new CMapVariabile);
        if (!data->hostVariableTable) data->hostVariableTable.reset(new CMapVariabile);
        if (!data->functionTable) {
            data->functionTable.reset(new CMapVariabile);
            RegisterSystemFunctions(data->functionTable.get());
        }
        SetSharedTables(data->formulaTable.get(), data->hostVariableTable.get(),
                        data->functionTable.get());
    }
    // Compiles before storing, so a source with an error never reaches the table. The kind is part
    // of the key: a formula stored here as kind 1 is not found when kind 3 is asked for.
    static void AddFormula(const std::string& name, const std::string& source) {
        CPublicData* data = GetPublicData();
        auto* formula = new CExpression(data->formulaTable.get(), data->hostVariableTable.get(),
                                        data->functionTable.get());
        formula->SetName(name);
        formula->SetKind(1);
        ASSERT_EQ(formula->CompileText(source), 0) << source;
        data->formulaTable->SetAt(MakeFormulaKey(name, 1), new CExpValue(formula));
    }
    // The unique_ptr owns the window, so its self-deletion is switched off. A second call would
    // replace the first table and leave earlier pointers dangling.
    CQXGridTable* Table() {
        table_ = std::make_unique<CQXGridTable>();
        table_->m_bAutoDelete = false;
        ui::Rect rect;
        Host()->GetClientRect(&rect);
        EXPECT_NE(table_->Create(rect, Host(), 0), 0);
        GridInitData init;
        table_->InitTable(&init);
        return table_.get();
    }
    // The table goes first, while its host window and the instrument tables still exist; the base
    // TearDown destroys the host.
    void TearDown() override {
        table_.reset();
        FreeAllBourses();
        GridTest::TearDown();
    }
    std::unique_ptr<CQXGridTable> table_;
};

TEST_F(FormulaColumnsTest, DrawnLinesBecomeColumnsAndOneEvaluationFillsThem) {
    AddFormula("TWOCOL", "DOUBLE:CLOSE*2,COLORRED;NEXT:CLOSE+1,COLORGREEN;REFLINE:100,COLORWHITE;");
    // The instrument of the evaluation, in the instrument tables.
    auto bourse = std::make_unique<CQXBourseInfo>(int16_t(0x6100));
    StockArray* array = bourse->PrepareInstruments(1);
    (*array)[0]->codeInfo = CodeInfo(0x6101, "AU9999");
    std::memcpy((*array)[0]->name, "黄金9999", std::strlen("黄金9999"));
    bourse->AddToMaps("AU9999", "黄金9999", "", 0);
    bourse->SetStockCount(1);
    RegisterBourseInfo(bourse);

    CQXGridTable* t = Table();
    // The table has columns of its own before any formula is loaded, so later counts are compared
    // with these and not with fixed numbers.
    const int columnsBefore = t->GetColumnCount();
    const size_t listedBefore = t->RowStocks().size();
    ASSERT_EQ(t->LoadFormula("TWOCOL", 1), 1);
    ASSERT_EQ(t->LineCount(), 3);
    // Two columns: the reference line is none.
    ASSERT_EQ(t->GetColumnCount(), columnsBefore + 2);
    // Formula columns take consecutive ids in the order of the drawn lines, but their position in
    // the table is looked up. The reference line uses up no id, so the third lookup gives -1.
    const int first = t->FindColumnIndex(kFirstFormulaColumn);
    const int second = t->FindColumnIndex(kFirstFormulaColumn + 1);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(t->FindColumnIndex(kFirstFormulaColumn + 2), -1);
    EXPECT_EQ(t->GetItemText(0, first), "DOUBLE");
    EXPECT_EQ(GetColumnName(kFirstFormulaColumn + 1), "NEXT");

    // Three bars; the evaluation appends their rows with the block's code and name.
    std::vector<StockDay> bars(3);
    for (int i = 0; i < 3; ++i) {
        // Adding to the packed date works only inside one month: these are 5 to 7 January 2026.
        bars[size_t(i)].date = uint32_t(20260105 + i);
        bars[size_t(i)].open = bars[size_t(i)].high = bars[size_t(i)].low = bars[size_t(i)].close =
            1000 * (i + 1);
        bars[size_t(i)].volume = 10;
    }
    t->CalcDataSource()->Fill(bars.data(), 3, 1, 1, 0, 100, 2, 0, false);
    CalcParamBlock block;
    // The block carries just the code; the name expected in the rows comes from the instrument
    // registered above.
    block.code = CodeInfo(0x6101, "AU9999");
    // Begin, end and append together make this single call a complete evaluation.
    ASSERT_EQ(t->CalcStock(nullptr, &block, kCalcBegin | kCalcEnd | kCalcAppend), 1);
    ASSERT_EQ(t->GetRowCount(), t->GetFixedRowCount() + 3);
    const int code = t->FindColumnIndex(10058), name = t->FindColumnIndex(10047);
    ASSERT_GE(code, 0);
    ASSERT_GE(name, 0);
    for (int k = 0; k < 3; ++k) {
        const int row = t->GetFixedRowCount() + k;
        // The stored closes 1000, 2000 and 3000 count as 10, 20 and 30, so the first column shows
        // 20, 40, 60 and the second 11, 21, 31, with three decimals.
        EXPECT_EQ(t->GetItemText(row, first), std::to_string(20 * (k + 1)) + ".000") << k;
        EXPECT_EQ(t->GetItemText(row, second), std::to_string(10 * (k + 1) + 1) + ".000") << k;
        EXPECT_EQ(t->GetItemText(row, code), "AU9999");
        EXPECT_EQ(t->GetItemText(row, name), "黄金9999");
    }
    // One record is listed for each appended row, although all three rows show the same
    // instrument.
    EXPECT_EQ(t->RowStocks().size(), listedBefore + 3);
    EXPECT_TRUE(t->IsWindowVisible());

    // No formula: its columns and their rows go.
    EXPECT_EQ(t->LoadFormula("", 1), 0);
    EXPECT_EQ(t->GetColumnCount(), columnsBefore);
    EXPECT_EQ(t->GetRowCount(), t->GetFixedRowCount());
    EXPECT_EQ(t->LoadFormula("NONE", 1), 0);
    EXPECT_EQ(t->LoadFormula("TWOCOL", 3), 0);
}

}  // namespace
