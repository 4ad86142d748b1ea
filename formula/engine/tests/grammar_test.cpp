// The grammar: precedence, node kinds, definitions and unnamed lines, name resolution and the
// errors with their positions.
#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "formula/lexer.h"

using namespace formula_test;

namespace {

TEST(Grammar, PrecedenceAndAssociativity) {
    EnsureHooks();
    const struct {
        const char* source;
        double value;
    } cases[] = {
        {"-2+3", 1},                         // a sign takes the next operand
        {"2*-3+4", -2},                      // A*-B+C is A*(-B)+C
        {"-2^2", -4},                        // ... and the power binds tighter than the sign
        {"2^-1", 0.5},       {"2^3^2", 64},  // left-associative
        {"1+2*3", 7},        {"(1+2)*3", 9},  {"10-4-3", 3}, {"8/4/2", 1},
        {"2*3^2", 18},       {"1+1>1", 1},  // comparison below the additive level
        {"1<2=1", 1},                       // comparisons associate to the left
        {"1 OR 0 AND 0", 1},                // and binds tighter than or
        {"0 AND 1 OR 1", 1}, {"!0+1", 2},   // not binds tighter than +
        {"!1 OR 1", 1},      {"|-3|+1", 4},   {"|1-3|", 2},  {"3>=3", 1},
        {"3<=2", 0},         {"3<>3", 0},     {"3!=2", 1},   {"3==3", 1},
        {"3=3", 1},          {"SQRT(16)", 4}, {"EXP(0)", 1}, {"-(1+2)", -3},
        {"--2", 2},          {"2*-3", -6},    {"6/-3", -2},  {"1+-1", 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(EvaluateSource(c.source).number, c.value) << c.source;
    }
}

TEST(Grammar, NodeKinds) {
    EnsureHooks();
    const struct {
        const char* source;
        const char* tree;
    } cases[] = {
        {"1-2", "(45 (64 1) (64 2))"},
        {"-C", "(42 (64 -1) (170 'C'))"},
        {"1<>2", "(163 (64 1) (64 2))"},
        {"1!2", "(255 (64 1) (64 2))"},
        {"!1", "(33 - (64 1))"},
        {"'text'", "(96 'text')"},
        {"SIN(1)", "(151 (64 1) -)"},
        {"ATG(1)", "(160 (64 1) -)"},
        {"MA(C,5)", "(170 'MA' (167 (170 'C') (64 5)) -)"},
        {"1,2", "(167 (64 1) (64 2))"},
    };
    for (const auto& c : cases) {
        Compiled compiled = CompileSource(c.source);
        ASSERT_EQ(compiled.errors, 0) << c.source << ErrorList();
        EXPECT_EQ(Dump(compiled.formula->GetTree()), c.tree) << c.source;
    }
}

TEST(Grammar, DefinitionsAndUnnamedLines) {
    EnsureHooks();
    Compiled c = CompileSource("X:=1;Y:X*2;");
    ASSERT_EQ(c.errors, 0) << ErrorList();
    EXPECT_EQ(c.formula->GetTree()->kind, kNodeSequence);
    CMapVariabile* locals = c.formula->GetLocalTable();
    ASSERT_NE(locals, nullptr);
    CValue* x = c.formula->LookupLocal("x");
    CValue* y = c.formula->LookupLocal("Y");
    ASSERT_TRUE(x && y);
    EXPECT_FALSE(x->TestFlag(kValueDrawnLine));
    EXPECT_TRUE(y->TestFlag(kValueDrawnLine));
    int drawn = 0;
    EXPECT_EQ(locals->CountDrawn(&drawn), 1);
    EXPECT_EQ(drawn, 1);

    Compiled lines = CompileSource("MA(C,5);MA(C,10);C;");
    ASSERT_EQ(lines.errors, 0) << ErrorList();
    CMapVariabile* table = lines.formula->GetLocalTable();
    ASSERT_EQ(table->GetOrder()->size(), 3u);
    EXPECT_EQ(table->KeyOf((*table->GetOrder())[0]), "NONE");
    EXPECT_EQ(table->KeyOf((*table->GetOrder())[1]), "NONE(1)");
    EXPECT_EQ(table->KeyOf((*table->GetOrder())[2]), "NONE(2)");
    for (CValue* v : *table->GetOrder()) {
        EXPECT_TRUE(v->TestFlag(kValueDrawnLine | kValueUnnamedLine) ==
                    (kValueDrawnLine | kValueUnnamedLine));
    }

    // A single statement without a semicolon is an unnamed line as well.
    Compiled single = CompileSource("C+1");
    ASSERT_NE(single.formula->LookupLocal("NONE"), nullptr);

    // A sign right after a definition.
    Compiled sign = CompileSource("X:-1;Y:=-C;");
    EXPECT_EQ(sign.errors, 0) << ErrorList();
}

TEST(Grammar, MathNamesAreOperatorsEvenWithABuiltInOfTheSameName) {
    EnsureHooks();
    // The test table has a built-in SIN answering 255; the operator computes the sine.
    EXPECT_NEAR(EvaluateSource("SIN(0)").number, 0.0, 1e-12);
    EXPECT_NEAR(EvaluateSource("COS(0)").number, 1.0, 1e-12);
}

TEST(Grammar, ErrorsWithPositionsAndTexts) {
    EnsureHooks();
    const struct {
        const char* source;
        int code;
        int start;  // -2: not checked
        const char* text;
    } cases[] = {
        {"1>", kErrAfterComparison, 2, ">"},
        {"(1", kErrCloseParenthesis, 2, "("},
        {"|1", kErrAbsRight, 2, "|"},
        {"1;2 3", kErrUnknownCharacter, 4, "3"},
        {"1:=2", kErrFunctionArguments, 0, "\" 1 \"为非法字符! (\" 1 \"前面必须有字母)"},
        {"1=>2", kErrAfterComparison, 1, "=>"},
        {"1>>2", kErrAfterComparison, 1, ">>"},
        {"1＝》2", kErrAfterComparison, 1, "=>"},
        {"X:=1;X:=2;", kErrNameExists, 5, "X"},
        {"NOSUCHNAME+1", kErrNameMissing, -2, "NOSUCHNAME"},
        {"MA(C)", kErrFunctionArguments, -2, nullptr},
        {"MA(C,1,2)", kErrFunctionArguments, -2, nullptr},
        {"C(1)", kErrFunctionArguments, -2, nullptr},
        {"1+", kErrAfterPlus, 2, "+"},
        {"1-", kErrAfterMinus, 2, "-"},
        {"1*", kErrAfterTimes, 2, "*"},
        {"1/", kErrAfterDivide, 2, "/"},
        {"1^", kErrAfterPower, 2, "^"},
        {"1,", kErrAfterComma, 2, nullptr},
        {"1 OR", kErrAfterOr, 4, "||"},
        {"1 AND", kErrAfterAnd, 5, "&&"},
        {"X:=", kErrAfterAssign, 3, ":="},
        {"X:", kErrAfterLine, 2, ":"},
        {"!", kErrAfterNot, 1, "!"},
        {"\"MA.TECH", kErrMissingQuote, -2, nullptr},
        {"\"MA#MIN7\"", kErrUnknownPeriod, -2, "MIN7"},
        {"/* only a comment */", kErrNoExpression, -2, nullptr},
        {"1/0;", kErrDivideByZero, -1, nullptr},  // statements are evaluated while compiled
    };
    for (const auto& c : cases) {
        Compiled compiled = CompileSource(c.source);
        EXPECT_GE(compiled.errors, 1) << c.source;
        EXPECT_EQ(compiled.formula->GetTree(), nullptr) << c.source;
        const nodErrorInfo* e = FindError(c.code);
        ASSERT_NE(e, nullptr) << c.source << "\n" << ErrorList();
        if (c.start != -2) {
            EXPECT_EQ(e->start, c.start) << c.source;
        }
        if (c.text) {
            EXPECT_EQ(e->GetText(), c.text) << c.source;
        }
    }
    // The end of a grammar error is the length of the source.
    CompileSource("(1");
    EXPECT_EQ(FindError(kErrCloseParenthesis)->end, 2);
    // The duplicate definition ends at the parse position of the second one.
    CompileSource("X:=1;X:=2;");
    EXPECT_EQ(FindError(kErrNameExists)->end, 9);
}

TEST(Grammar, TreesTooDeepForTheStackAreRefused) {
    EnsureHooks();
    auto repeat = [](const std::string& part, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += part;
        return out;
    };
    // Deep enough to run a thread's stack out while parsing, evaluating or freeing the tree.
    const std::string tooDeep[] = {
        repeat("(", 3000) + "1" + repeat(")", 3000),
        "1" + repeat("+1", 30000),
        repeat("1;", 30000),
        "1" + repeat(",1", 30000),
        repeat("-", 30000) + "1",
        repeat("!", 30000) + "1",
    };
    for (const std::string& source : tooDeep) {
        SCOPED_TRACE(source.substr(0, 12));
        Compiled c = CompileSource(source);
        EXPECT_TRUE(HasError(kErrTooDeep)) << ErrorList().substr(0, 200);
        EXPECT_EQ(c.formula->GetTree(), nullptr);
    }
    // Deep formulas within the limit still compile and evaluate.
    EXPECT_EQ(EvaluateSource(repeat("(", 100) + "1" + repeat(")", 100)).number, 1);
    EXPECT_EQ(EvaluateSource("0" + repeat("+1", 1000)).number, 1000);
}

TEST(Grammar, EmptySourceAndErrorListLifetime) {
    EnsureHooks();
    Compiled bad = CompileSource("1+");
    EXPECT_GT(GetErrorCount(), 0);
    Compiled empty = CompileSource("");
    EXPECT_EQ(empty.errors, 0);
    EXPECT_EQ(GetErrorCount(), 0);  // each compile clears the list first
    EXPECT_FALSE(empty.formula->IsCompiled());
}

TEST(Grammar, VariableArgumentCounts) {
    EnsureHooks();
    // STROUT takes at least one argument; ARGS2 exactly two.
    EXPECT_DOUBLE_EQ(EvaluateSource("STROUT(1,2,3)").number, 3);
    EXPECT_GT(CompileSource("STROUT()").errors, 0);
    EXPECT_DOUBLE_EQ(EvaluateSource("ARGS2(1,2)").number, 2);
    EXPECT_GT(CompileSource("ARGS2(1,2,3)").errors, 0);
}

TEST(Grammar, QuotedReferencesToFormulas) {
    EnsureHooks();
    // A technical formula REFF with a parameter N and two lines.
    auto* ref = new CExpression();
    ref->SetName("REFF");
    ref->SetKind(kFormulaTech);
    auto* n = new CNumericValue();
    n->SetValue(2);
    ref->AddParam("N", n);
    ref->SetSource("A:C*N;B:C+N;");
    ref->AppendSourceEndMarks();
    auto* holder = new CExpValue(ref);
    Formulas()->SetAt(ref->GetKeyName(), holder);

    auto source = MakeSource(RisingBars(3));
    Compiled last = CompileSource("\"REFF\"");
    ASSERT_EQ(last.errors, 0) << ErrorList();
    EXPECT_EQ(last.formula->GetTree()->kind, kNodeFormulaRef);
    EXPECT_EQ(EvaluateFormula(last.formula.get(), source.get()).cells,
              (std::vector<double>{3, 4, 5}));  // the last line, N = 2

    Compiled line = CompileSource("\"REFF.A\"(10)");
    ASSERT_EQ(line.errors, 0) << ErrorList();
    EXPECT_EQ(EvaluateFormula(line.formula.get(), source.get()).cells,
              (std::vector<double>{10, 20, 30}));

    Compiled tech = CompileSource("\"REFF.TECH.B\"");
    ASSERT_EQ(tech.errors, 0) << ErrorList();

    // Unknown line, unknown kind.
    CompileSource("\"REFF.X\"");
    EXPECT_TRUE(HasError(kErrMissingReference)) << ErrorList();
    CompileSource("\"SYSTEM.REFF\"");
    EXPECT_TRUE(HasError(kErrNameMissing)) << ErrorList();

    // Qualified by an instrument: a data source for the code rides along.
    Compiled other = CompileSource("\"600000$TECH.REFF\"");
    ASSERT_EQ(other.errors, 0) << ErrorList();
    ASSERT_NE(other.formula->GetTree()->right, nullptr);
    EXPECT_EQ(other.formula->GetTree()->right->kind, kNodeQualified);

    // A built-in qualified by an instrument.
    Compiled fun = CompileSource("\"600000$CLOSE\"");
    ASSERT_EQ(fun.errors, 0) << ErrorList();
    const nodElement* root = fun.formula->GetTree();
    ASSERT_EQ(root->kind, kNodeQualified);
    auto* ds = static_cast<CQXDataSource*>(root->GetObjectRef()->Get());
    EXPECT_EQ(ds->GetRequest().code.GetCode(), "600000");
    EXPECT_EQ(ds->GetRequest().head.type, kQuoteRequestBars);
    EXPECT_EQ(root->right->kind, kNodeCall);

    // A formula that refers to itself is refused, not followed for ever.
    auto* loop = new CExpression();
    loop->SetName("LOOP");
    loop->SetKind(kFormulaTech);
    loop->SetSource("\"LOOP\"+1;");
    Formulas()->SetAt(loop->GetKeyName(), new CExpValue(loop));
    EXPECT_GT(CompileSource("\"LOOP\"").errors, 0);

    Formulas()->FreeValues();
}

}  // namespace
