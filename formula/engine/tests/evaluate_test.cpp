// Evaluation: operators over numbers and series with the no-value rules, names, calls, comma
// lists, definitions, and whole formulas calculated into output lines.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "engine_test_support.h"
#include "formula/engine_context.h"
#include "formula/system_fun.h"

using namespace formula_test;

namespace {

constexpr double kNo = kFormulaNoValue;

std::vector<Bar> BarsWithGap() {
    // Bar 2 has no close.
    return {{20240101, 1, 3, 0, 2},
            {20240102, 2, 4, 1, 1},
            {20240103, 3, 5, 2, kNoBarValue},
            {20240104, 4, 6, 3, 5}};
}

TEST(Evaluate, ComparisonOfTwoSeries) {
    EnsureHooks();
    auto source = MakeSource(BarsWithGap());
    Evaluated e = EvaluateSource("C>O", source.get());
    EXPECT_EQ(e.number, kFormulaSeriesWritten);
    EXPECT_EQ(e.cells, (std::vector<double>{1, 0, kNo, 1}));
    // Two numbers: a comparison with no value is 0.
    HostVariables()->SetAt("NV", [] {
        auto* v = new CNumericValue();
        v->SetValue(kNo);
        return v;
    }());
    EXPECT_EQ(EvaluateSource("NV<1").number, 0.0);
    EXPECT_EQ(EvaluateSource("NV+1").number, kNo);
    // A series with a number that has no value: no value in every cell.
    EXPECT_EQ(EvaluateSource("C+NV", source.get()).cells, (std::vector<double>(4, kNo)));
    EXPECT_EQ(EvaluateSource("NV*C", source.get()).cells, (std::vector<double>(4, kNo)));
    HostVariables()->FreeValues();
}

TEST(Evaluate, Division) {
    EnsureHooks();
    auto source = MakeSource(BarsWithGap());
    // A number divided by 0: no value, and -1001 when errors are recorded.
    ClearErrors();
    EXPECT_EQ(EvaluateSource("1/0").number, kNo);
    EXPECT_FALSE(HasError(kErrDivideByZero));
    Compiled c = CompileSource("1/0");
    EXPECT_EQ(EvaluateFormula(c.formula.get(), nullptr, FormulaResultItem::kReportErrors).number,
              kNo);
    EXPECT_TRUE(HasError(kErrDivideByZero));
    // A series divided by 0 has no value anywhere and records nothing.
    ClearErrors();
    Compiled s = CompileSource("C/0");
    EXPECT_EQ(EvaluateFormula(s.formula.get(), source.get(), 1).cells,
              (std::vector<double>(4, kNo)));
    EXPECT_EQ(GetErrorCount(), 0);
    // Cells with divisor 0 stay without value.
    EXPECT_EQ(EvaluateSource("O/(C-1)", source.get()).cells, (std::vector<double>{1, kNo, kNo, 1}));
    EXPECT_EQ(EvaluateSource("6/(C-1)", source.get()).cells,
              (std::vector<double>{6, kNo, kNo, 1.5}));
}

TEST(Evaluate, MathematicalOperators) {
    EnsureHooks();
    EXPECT_NEAR(EvaluateSource("ATAN(-1)").number, -0.785398, 1e-6);
    EXPECT_NEAR(EvaluateSource("TG(1)").number, std::tan(1.0), 1e-12);
    EXPECT_NEAR(EvaluateSource("CTG(1)").number, 1 / std::tan(1.0), 1e-12);
    // Out of the domain.
    const char* logErrors[] = {"LOGX(0)", "SQRT(-4)", "LOGX(-1)"};
    for (const char* s : logErrors) {
        Compiled c = CompileSource(s);
        EXPECT_EQ(EvaluateFormula(c.formula.get(), nullptr, 1).number, kNo) << s;
        EXPECT_TRUE(HasError(kErrLogArgument)) << s;
    }
    // A NaN is no value: ASIN(2).
    EXPECT_EQ(EvaluateSource("ASIN(2)").number, kNo);

    // Series: the series forms follow the number forms.
    auto source = MakeSource({{1, 0, 0, 0, -1}, {2, 0, 0, 0, 0}, {3, 0, 0, 0, 4}});
    std::vector<double> atan = EvaluateSource("ATAN(C)", source.get()).cells;
    ASSERT_EQ(atan.size(), 3u);
    EXPECT_NEAR(atan[0], -0.785398, 1e-6);
    EXPECT_EQ(atan[1], 0.0);
    EXPECT_EQ(EvaluateSource("SQRT(C)", source.get()).cells, (std::vector<double>{kNo, 0, 2}));
    EXPECT_EQ(EvaluateSource("LOGX(C)", source.get()).cells[0], kNo);
    EXPECT_EQ(EvaluateSource("LOGX(C)", source.get()).cells[1], kNo);
    EXPECT_EQ(EvaluateSource("!C", source.get()).cells, (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(EvaluateSource("|C|", source.get()).cells, (std::vector<double>{1, 0, 4}));
}

TEST(Evaluate, SeriesOfDifferentLengthsCombineOverTheirCommonBars) {
    EnsureHooks();
    auto source = MakeSource(RisingBars(5));
    // MA(C,2) has no value at bar 0; C over all five.
    EXPECT_EQ(EvaluateSource("MA(C,2)+C", source.get()).cells,
              (std::vector<double>{kNo, 3.5, 5.5, 7.5, 9.5}));
    EXPECT_EQ(EvaluateSource("C AND MA(C,2)", source.get()).cells,
              (std::vector<double>{kNo, 1, 1, 1, 1}));
}

TEST(Evaluate, NodeWithoutKindAndMisplacedOperator) {
    EnsureHooks();
    CExpression f;
    FormulaResultItem silent(0);
    ClearErrors();
    EXPECT_EQ(f.Evaluate(nullptr, &silent), kNo);
    EXPECT_EQ(GetErrorCount(), 0);
    FormulaResultItem reporting(1);
    EXPECT_EQ(f.Evaluate(nullptr, &reporting), kNo);
    EXPECT_TRUE(HasError(kErrNoNode));

    Compiled bad = CompileSource("1!2");
    ClearErrors();
    EXPECT_EQ(EvaluateFormula(bad.formula.get(), nullptr, 1).number, 0.0);
    EXPECT_TRUE(HasError(kErrOperator));
    // The statement sequence itself is 0.
    Compiled seq = CompileSource("1;2;");
    EXPECT_EQ(EvaluateFormula(seq.formula.get(), nullptr).number, 0.0);
}

// Evaluates the unnamed line of a one-statement source: a formula whose local table is empty.
Evaluated EvaluateLine(std::string_view text, CQXDataSource* source = nullptr) {
    Compiled c = CompileSource(text);
    EXPECT_EQ(c.errors, 0) << ErrorList();
    auto* line = static_cast<CExpValue*>(c.formula->LookupLocal("NONE"));
    return EvaluateFormula(line->GetFormula(), source);
}

TEST(Evaluate, CommaLists) {
    EnsureHooks();
    auto source = MakeSource(RisingBars(10));
    EXPECT_EQ(EvaluateLine("3,4").number, 3.0);
    HostVariables()->SetAt("NV", [] {
        auto* v = new CNumericValue();
        v->SetValue(kNo);
        return v;
    }());
    EXPECT_EQ(EvaluateLine("NV,4").number, 4.0);
    HostVariables()->FreeValues();
    Evaluated e = EvaluateLine("C,1", source.get());
    EXPECT_EQ(e.number, kFormulaSeriesWritten);
    EXPECT_EQ(e.cells.size(), 10u);
    EXPECT_EQ(e.cells[9], 10.0);
    // With entries in the local table the comma list gives no value: it collects attributes.
    EXPECT_EQ(EvaluateSource("3,4").number, kNo);
}

TEST(Evaluate, DrawingAttributesOfLines) {
    EnsureHooks();
    Compiled c = CompileSource("A:C,COLORRED,2;MA(C,5),16,3;");
    ASSERT_EQ(c.errors, 0) << ErrorList();
    auto* a = static_cast<CExpValue*>(c.formula->LookupLocal("A"));
    ASSERT_NE(a->GetAttributes(), nullptr);
    EXPECT_EQ(a->GetAttributes()->GetCount(), 2);
    std::string params;
    std::vector<CFormulaDrawParam> lines;
    EXPECT_EQ(c.formula->GetDrawParams(&params, &lines), 2);
    EXPECT_STREQ(lines[0].name, "A");
    EXPECT_EQ(lines[0].style, 0x200000u | 255u);
    EXPECT_EQ(lines[0].values[0], 2);
    EXPECT_STREQ(lines[1].name, "");  // an unnamed line shows no name
    EXPECT_EQ(lines[1].style, 0x200010u);
    EXPECT_EQ(lines[1].values[0], 3);
}

TEST(Evaluate, DefinitionsOnlyWhileCompiled) {
    EnsureHooks();
    Compiled c = CompileSource("X:=1;");
    // Evaluated later, a definition defines nothing and gives no value.
    nodElement* definition = c.formula->GetTree()->left;
    ASSERT_EQ(definition->kind, kNodeVariable);
    FormulaResultItem item(1);
    EXPECT_EQ(c.formula->Evaluate(definition, &item), kNo);
    EXPECT_EQ(c.formula->GetLocalTable()->GetCount(), 1);
}

TEST(Evaluate, BuiltInCallStatus) {
    EnsureHooks();
    // A status of 0 or more gives no value whatever the callback answered.
    EXPECT_EQ(EvaluateSource("ZEROSTATUS").number, kNo);
    // A call without arguments of a callback that reads arguments: no value and status 0.
    CFunExpresion* ma = nullptr;
    CValue* value = nullptr;
    ASSERT_TRUE(Functions()->Lookup("MA", &value));
    ma = static_cast<CFunExpresion*>(value);
    FormulaNodeList empty;
    double out = 0;
    CExpression f;
    FormulaResultItem item(0);
    EXPECT_EQ(ma->Call(&f, &empty, &item, &out), 0);
    EXPECT_EQ(out, kNo);
    // Without a callback: status 0, out untouched.
    CFunExpresion none(1, "NONE", 0, nullptr);
    out = 7;
    EXPECT_EQ(none.Call(&f, &empty, &item, &out), 0);
    EXPECT_EQ(out, 7);
}

// A formula of several lines calculated line by line into output lines, as the chart does.
TEST(Evaluate, WholeFormulaIntoLines) {
    EnsureHooks();
    auto source = MakeSource(RisingBars(6));
    Compiled c = CompileSource(
        "{middle of the range}\n"
        "MID:=(H+L)/2;\n"
        "UP:MA(C,3)+1;\n"
        "DN:UP-2, COLORRED;\n"
        "MID>3;");
    ASSERT_EQ(c.errors, 0) << ErrorList();
    const std::vector<CValue*>& order = *c.formula->GetLocalTable()->GetOrder();
    ASSERT_EQ(order.size(), 4u);
    std::vector<std::unique_ptr<CLineProperty>> lines;
    for (CValue* value : order) {
        auto line = std::make_unique<CLineProperty>();
        line->dataSource = source.get();
        EXPECT_EQ(value->Calculate(line.get(), 0, 0, nullptr), 1);
        lines.push_back(std::move(line));
    }
    EXPECT_EQ(LineValues(*lines[0]), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(LineValues(*lines[1]), (std::vector<double>{kNo, kNo, 3, 4, 5, 6}));
    EXPECT_EQ(LineValues(*lines[2]), (std::vector<double>{kNo, kNo, 1, 2, 3, 4}));
    EXPECT_EQ(LineValues(*lines[3]), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    int drawn = 0;
    c.formula->GetLocalTable()->CountDrawn(&drawn);
    EXPECT_EQ(drawn, 3);

    // A range of a line that already has cells: only those bars.
    CLineProperty part;
    part.dataSource = source.get();
    part.Resize(6, 0);
    EXPECT_EQ(order[0]->Calculate(&part, 4, 6, nullptr), 1);
    EXPECT_EQ(LineValues(part), (std::vector<double>{kNo, kNo, kNo, kNo, 5, 6}));
    // A number fills the range.
    Compiled constant = CompileSource("7");
    CLineProperty filled;
    filled.Resize(4, 0);
    auto* holder = static_cast<CExpValue*>(constant.formula->LookupLocal("NONE"));
    EXPECT_EQ(holder->Calculate(&filled, 1, 3, nullptr), 1);
    EXPECT_EQ(LineValues(filled), (std::vector<double>{kNo, 7, 7, kNo}));
    // Nothing without a line or with a negative first bar.
    EXPECT_EQ(holder->GetFormula()->CalculateInto(nullptr, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(holder->GetFormula()->CalculateInto(&filled, -1, 0, nullptr, nullptr), 0);
}

TEST(Evaluate, DataReferenceIsBorrowed) {
    EnsureHooks();
    auto source = MakeSource(RisingBars(4));
    Compiled c = CompileSource("C");
    FormulaResultItem item(0);
    item.source = source.get();
    double out = 0;
    c.formula->EvaluateTree(&out, &item);
    EXPECT_EQ(item.cells, source->GetSeries(CQXDataSource::kSeriesClose));
    EXPECT_TRUE(item.TestStyle(FormulaResultItem::kBorrowedCells));
    item.Release();
    EXPECT_EQ(source->GetSeries(CQXDataSource::kSeriesClose)[3].value(), 4.0);
    // Single-bar mode.
    FormulaResultItem bar(FormulaResultItem::kSingleBar);
    bar.source = source.get();
    bar.index = 2;
    c.formula->EvaluateTree(&out, &bar);
    EXPECT_EQ(out, 3.0);
}

TEST(Evaluate, ErrorListsBelongToTheirThreads) {
    EnsureHooks();
    Compiled mine = CompileSource("1+");
    ASSERT_TRUE(HasError(kErrAfterPlus));
    int otherErrors = -1;
    bool otherHasPlus = true;
    std::thread other([&] {
        EnsureHooks();
        CExpression f;
        f.CompileText("(1");
        otherErrors = GetErrorCount();
        otherHasPlus = HasError(kErrAfterPlus);
    });
    other.join();
    EXPECT_GE(otherErrors, 1);
    EXPECT_FALSE(otherHasPlus);
    EXPECT_TRUE(HasError(kErrAfterPlus));
    EXPECT_FALSE(HasError(kErrCloseParenthesis));
}

TEST(Evaluate, FirstValidIndexAndDataSourceChoice) {
    EnsureHooks();
    TavDrawData cells[3] = {TavDrawData(kNo), TavDrawData(kNo), TavDrawData(5.0)};
    EXPECT_EQ(CSystemFun::FirstValidIndex(cells, 3), 2);
    EXPECT_EQ(CSystemFun::FirstValidIndex(cells, 2), 2);
    EXPECT_EQ(CSystemFun::FirstValidIndex(nullptr, 3), 0);
    auto host = MakeSource(RisingBars(1));
    auto own = MakeSource(RisingBars(2));
    SetHostObjects(host.get(), nullptr);
    FormulaResultItem item(0);
    EXPECT_EQ(CSystemFun::GetDataSource(&item, nullptr), host.get());
    item.source = own.get();
    EXPECT_EQ(CSystemFun::GetDataSource(&item, nullptr), own.get());
    SetHostObjects(nullptr, nullptr);
}

}  // namespace

#include "data_host_double.h"

namespace {

// A built-in qualified by an instrument reads that instrument's bars, aligned by date to the
// bars of the formula's own data source.
TEST(Evaluate, QualifiedCallReadsTheOtherInstrumentAlignedByDate) {
    EnsureHooks();
    DataHostDouble host;
    host.AddStock(0x1101, "600000");
    host.bars["600000"] = {MakeBar(20240101, 0, 0, 0, 10), MakeBar(20240103, 0, 0, 0, 30),
                           MakeBar(20240104, 0, 0, 0, 40)};
    SetFormulaDataHost(&host);
    auto own = MakeSource({{20240101, 1, 1, 1, 1},
                           {20240102, 2, 2, 2, 2},
                           {20240103, 3, 3, 3, 3},
                           {20240104, 4, 4, 4, 4}});
    Compiled c = CompileSource("\"600000$CLOSE\"+C");
    ASSERT_EQ(c.errors, 0) << ErrorList();
    Evaluated e = EvaluateFormula(c.formula.get(), own.get());
    EXPECT_EQ(e.cells, (std::vector<double>{11, kNo, 33, 44}));
    // The formula's own data source is back after the call.
    EXPECT_EQ(EvaluateSource("C", own.get()).cells, (std::vector<double>{1, 2, 3, 4}));
    SetFormulaDataHost(nullptr);
}

}  // namespace

namespace {

TEST(Evaluate, TopLevelCalculationsStartWithAnEmptyErrorList) {
    EnsureHooks();
    auto source = MakeSource(RisingBars(3));
    Compiled good = CompileSource("A:C;");
    CompileSource("1+");
    ASSERT_TRUE(HasError(kErrAfterPlus));
    CLineProperty line;
    line.dataSource = source.get();
    good.formula->LookupLocal("A")->Calculate(&line, 0, 0, nullptr);
    EXPECT_EQ(GetErrorCount(), 0);
    EXPECT_EQ(LineValues(line), (std::vector<double>{1, 2, 3}));
    // A compile inside a scope (a referenced formula compiled on demand) keeps the list.
    {
        FormulaTopLevelScope outer;  // clears the list as it begins
        EXPECT_EQ(GetErrorCount(), 0);
        CompileSource("1+");
        CExpression nested;
        nested.CompileText("(1");
    }
    EXPECT_TRUE(HasError(kErrAfterPlus));
    EXPECT_TRUE(HasError(kErrCloseParenthesis));
}

}  // namespace
