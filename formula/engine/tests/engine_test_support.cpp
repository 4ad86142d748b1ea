/*
 * Gives the engine tests a small working host. A global gtest environment creates a temporary
 * program folder and three shared tables and fills the function table with simple callbacks. The
 * helpers below then compile source text, evaluate it over bars made in memory, and turn trees,
 * errors and cells into plain strings and vectors that tests can compare. The tables live in
 * file-level pointers that are null until the environment's SetUp has run, so the helpers belong
 * inside running tests. EnsureHooks puts hooks and tables back in place before a source is made,
 * compiled or evaluated.
 */
#include "engine_test_support.h"

#include <stdlib.h>

#include <cstring>
#include <sstream>

#include "base/path.h"
#include "base/text.h"
#include "common/formula_cell.h"
#include "common/formula_shared_objects.h"
#include "formula/engine_context.h"
#include "formula/system_fun.h"

namespace formula_test {
namespace {

CMapVariabile* gFormulas = nullptr;
CMapVariabile* gHosts = nullptr;
CMapVariabile* gFunctions = nullptr;
std::string gProgramFolder;
std::string gNativeFolder;
std::string gSavedFolder;

// ---- stand-ins for the built-ins (the real ones are registered by the built-in library)

TavDrawData DataSeries(CExpression* formula, FormulaResultItem* item, int16_t id) {
    CQXDataSource* source = CSystemFun::GetDataSource(item, formula);
    TavDrawData* cells = source ? source->GetSeries(id) : nullptr;
    // No data source, or a source without this series, ends as "no value" and leaves the item
    // untouched.
    if (!cells) return TavDrawData(kFormulaNoValue);
    const int n = source->GetBarCount();
    // In single-bar mode the answer is the number itself and no cells are attached: index 2 over
    // closes 1, 2, 3, 4 answers 3. An index outside the bars has no value.
    if (item && item->TestStyle(FormulaResultItem::kSingleBar)) {
        if (item->index < 0 || item->index >= n) return TavDrawData(kFormulaNoValue);
        return TavDrawData(cells[item->index].value());
    }
    if (!item) return TavDrawData(kFormulaNoValue);
    // The item lets go of its old cells before it is pointed at the source's own array. The
    // borrowed flag marks that array as still belonging to the source, so releasing the item must
    // leave the series intact.
    item->ReleaseCells();
    item->cells = cells;
    item->count = n;
    item->AddStyle(FormulaResultItem::kBorrowedCells);
    return TavDrawData(kFormulaSeriesWritten);
}

TavDrawData TestOpen(CExpression* f, FormulaNodeList*, FormulaResultItem* item, int32_t*) {
    return DataSeries(f, item, CQXDataSource::kSeriesOpen);
}
TavDrawData TestHigh(CExpression* f, FormulaNodeList*, FormulaResultItem* item, int32_t*) {
    return DataSeries(f, item, CQXDataSource::kSeriesHigh);
}
TavDrawData TestLow(CExpression* f, FormulaNodeList*, FormulaResultItem* item, int32_t*) {
    return DataSeries(f, item, CQXDataSource::kSeriesLow);
}
TavDrawData TestClose(CExpression* f, FormulaNodeList*, FormulaResultItem* item, int32_t*) {
    return DataSeries(f, item, CQXDataSource::kSeriesClose);
}

// MA(X, N): the mean of the last N cells; no value while the window is short or holds a cell
// without value.
TavDrawData TestMa(CExpression* formula, FormulaNodeList* args, FormulaResultItem* item,
                   int32_t* status) {
    // With no arguments the status is set to 0, which makes the whole call give no value.
    if (!args || args->GetCount() == 0) {
        *status = 0;
        return TavDrawData(kFormulaNoValue);
    }
    if (args->GetCount() < 2 || !item) return TavDrawData(kFormulaNoValue);
    // Each argument is evaluated into its own item, set up from the caller's, so the caller's item
    // stays free for the averages.
    FormulaResultItem x(0), n(0);
    x.InitFrom(item);
    n.InitFrom(item);
    formula->Evaluate(args->GetAt(0), &x);
    const double period = formula->Evaluate(args->GetAt(1), &n);
    // An argument that gave a plain number has no cells to average. The period is checked before
    // the cast below, which drops any fraction.
    if (!x.cells || period < 1 || period == kFormulaNoValue) return TavDrawData(kFormulaNoValue);
    const int p = static_cast<int>(period);
    // Cells borrowed from a data source must be dropped before the resize, or the averages could
    // be written over the source's own series.
    if (item->TestStyle(FormulaResultItem::kBorrowedCells)) {
        item->ReleaseCells();
        item->style &= ~FormulaResultItem::kBorrowedCells;
    }
    // Every cell starts without value, so the first p - 1 cells need no further work. For closes 1
    // to 5 and period 2 the result is no value, 1.5, 2.5, 3.5, 4.5. A period longer than the
    // series skips the loop and leaves every cell empty.
    item->Resize(x.count, kFormulaNoValue);
    for (int i = p - 1; i < x.count; ++i) {
        double sum = 0;
        bool ok = true;
        for (int k = i - p + 1; k <= i; ++k) {
            // The marker still goes into the sum, but the sum is then discarded.
            if (x.cells[k].value() == kFormulaNoValue) ok = false;
            sum += x.cells[k].value();
        }
        if (ok) item->cells[i] = sum / p;
    }
    return TavDrawData(kFormulaSeriesWritten);
}

TavDrawData TestColorRed(CExpression*, FormulaNodeList*, FormulaResultItem*, int32_t*) {
    return TavDrawData(255.0);
}

// Answers the number of its arguments (a built-in with a variable count).
TavDrawData TestArgCount(CExpression*, FormulaNodeList* args, FormulaResultItem*, int32_t*) {
    // -1 tells a missing list from an empty one, which answers 0.
    return TavDrawData(args ? args->GetCount() : -1.0);
}

// Sets a status of 0 or more: the call gives no value whatever it answers.
TavDrawData TestStatusZero(CExpression*, FormulaNodeList*, FormulaResultItem*, int32_t* status) {
    *status = 0;
    return TavDrawData(5.0);
}

// Several names can share one callback, so CLOSE, C and the Chinese name read the same series. SIN
// answers the constant 255 here, not a sine.
const SystemFunctionRow kTestRows[] = {
    {210, "CLOSE", 0, &TestClose},
    {210, "C", 0, &TestClose},
    {210, "收盘价", 0, &TestClose},
    {216, "OPEN", 0, &TestOpen},
    {216, "O", 0, &TestOpen},
    {213, "H", 0, &TestHigh},
    {215, "L", 0, &TestLow},
    {246, "MA", 2, &TestMa},
    {373, "COLORRED", 0, &TestColorRed},
    {286, "SIN", 1, &TestColorRed},
    {342, "STROUT", 1, &TestArgCount},
    {65535, "ARGS2", 2, &TestArgCount},
    {65535, "ZEROSTATUS", 0, &TestStatusZero},
};

class EngineEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // Read before the folder is replaced, so that TearDown can put it back.
        gSavedFolder = base::ProgramFolderNative();
        char pattern[] = "/tmp/formula_test_XXXXXX";
        // mkdtemp writes the final name into the array, which therefore has to be writable. On
        // failure the assertion leaves SetUp at once and the tables stay null.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        gNativeFolder = pattern;
        base::SetProgramFolder(gNativeFolder);
        // Read back after the folder is set, because tests need the form that the base library
        // reports.
        gProgramFolder = base::ProgramFolder();
        SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
        gFormulas = new CMapVariabile();
        gHosts = new CMapVariabile();
        gFunctions = new CMapVariabile();
        SetSharedTables(gFormulas, gHosts, gFunctions);
        RegisterFunctionRows(gFunctions, kTestRows, std::size(kTestRows));
    }
    void TearDown() override {
        // The engine is detached from the tables before they are freed, so it keeps no pointer to
        // freed memory.
        SetSharedTables(nullptr, nullptr, nullptr);
        CMapVariabile::FreeAll(gFormulas, true);
        CMapVariabile::FreeAll(gHosts, true);
        CMapVariabile::FreeAll(gFunctions, true);
        base::SetProgramFolder(gSavedFolder);
        base::DeleteTree(base::WinPath(gNativeFolder));
    }
};

// The initializer runs during static initialization, which registers the environment before the
// tests start. gtest owns the object and deletes it.
[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace

void EnsureHooks() {
    if (GetSharedAllocHook() != &AllocSharedObject || GetSharedFreeHook() != &FreeSharedObject) {
        SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
    }
    // One differing table is enough to reinstall all three, so the engine never works with a mixed
    // set.
    if (GetFunctionTable() != gFunctions || GetFormulaTable() != gFormulas ||
        GetHostVariableTable() != gHosts) {
        SetSharedTables(gFormulas, gHosts, gFunctions);
    }
}

CMapVariabile* Formulas() { return gFormulas; }
CMapVariabile* HostVariables() { return gHosts; }
CMapVariabile* Functions() { return gFunctions; }
const std::string& ProgramFolder() { return gProgramFolder; }

std::unique_ptr<CQXDataSource> MakeSource(const std::vector<Bar>& bars) {
    EnsureHooks();
    // The bars stay the filler's and must outlive the data source (it keeps pointing at them).
    static std::vector<std::unique_ptr<std::vector<StockDay>>> keep;
    // Each call adds its own heap vector, so days handed out earlier keep their address when the
    // outer vector grows. They are kept until the process ends.
    keep.push_back(std::make_unique<std::vector<StockDay>>(bars.size()));
    std::vector<StockDay>& days = *keep.back();
    for (size_t i = 0; i < bars.size(); ++i) {
        days[i].date = bars[i].date;
        days[i].open = bars[i].open;
        days[i].high = bars[i].high;
        days[i].low = bars[i].low;
        days[i].close = bars[i].close;
        days[i].amount = 1000;
        days[i].volume = bars[i].volume;
    }
    auto source = std::make_unique<CQXDataSource>(nullptr, 0);
    source->Fill(days.data(), static_cast<int32_t>(days.size()), 1, 1, 0, 1, 2, 0, false);
    return source;
}

// Bar 3 is dated 20240103 with open 2, high 5, low 1 and close 3. Dates are made by plain
// addition, so they are real calendar days only up to n = 31. An n of 0 or less gives no bars.
std::vector<Bar> RisingBars(int n) {
    std::vector<Bar> bars;
    for (int i = 1; i <= n; ++i) {
        bars.push_back({static_cast<uint32_t>(20240100 + i), i - 1, i + 2, i - 2, i});
    }
    return bars;
}

std::string Dump(const nodElement* node) {
    if (!node) return "-";
    std::ostringstream out;
    out << "(" << static_cast<int>(node->kind);
    if (node->HasText()) {
        out << " '" << node->GetText() << "'";
    } else if (node->kind == kNodeNumber) {
        out << " " << node->GetNumber();
    }
    // A leaf prints no children; with only one child, the absent side prints as "-", so left and
    // right stay distinguishable.
    if (node->left || node->right) out << " " << Dump(node->left) << " " << Dump(node->right);
    out << ")";
    return out.str();
}

std::string ErrorList() {
    std::string out;
    for (int i = 0; i < GetErrorCount(); ++i) {
        const nodErrorInfo* e = GetErrorAt(i);
        // Error texts are held in GBK and converted so that they read correctly in UTF-8 test
        // output.
        out += std::to_string(e->code) + "@" + std::to_string(e->start) + "-" +
               std::to_string(e->end) + ":" + base::Utf8FromGbk(e->GetText()) + "\n";
    }
    return out;
}

// With several errors of the same code the first one is returned, and null when there is none.
const nodErrorInfo* FindError(int code) {
    for (int i = 0; i < GetErrorCount(); ++i) {
        if (GetErrorAt(i)->code == code) return GetErrorAt(i);
    }
    return nullptr;
}

bool HasError(int code) { return FindError(code) != nullptr; }

Compiled CompileSource(std::string_view source) {
    EnsureHooks();
    Compiled c;
    c.formula = std::make_unique<CExpression>();
    c.formula->SetName("T");
    c.formula->SetKind(kFormulaTech);
    // The error count is handed back, not asserted, because some tests compile faulty text such as
    // "1+" on purpose and then look into the error list.
    c.errors = c.formula->CompileText(source);
    return c;
}

Evaluated EvaluateFormula(CExpression* formula, CQXDataSource* source, uint32_t style) {
    EnsureHooks();
    Evaluated e;
    FormulaResultItem item(style);
    item.source = source;
    formula->EvaluateTree(&e.number, &item);
    // Cells are copied out before the item goes out of scope, so the result stays usable after the
    // item, and a source it borrowed from, are gone. A plain number leaves the vector empty.
    if (item.cells) {
        for (int i = 0; i < item.count; ++i) e.cells.push_back(item.cells[i].value());
    }
    return e;
}

Evaluated EvaluateSource(std::string_view source, CQXDataSource* dataSource, uint32_t style) {
    Compiled c = CompileSource(source);
    // EXPECT is used because gtest's ASSERT macros cannot leave a function that returns a value.
    // Evaluation therefore goes on even after compile errors.
    EXPECT_EQ(c.errors, 0) << ErrorList();
    return EvaluateFormula(c.formula.get(), dataSource, style);
}

std::vector<double> LineValues(const CLineProperty& line) {
    std::vector<double> values;
    // Cells without value come through as kFormulaNoValue, so the positions still match the bars.
    for (int i = 0; i < line.count; ++i) values.push_back(line.cells[i].value());
    return values;
}

}  // namespace formula_test
