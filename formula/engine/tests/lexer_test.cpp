// Lexical rules: comments, full-width forms, numbers, names, logical words, signs.
#include "formula/lexer.h"

#include <gtest/gtest.h>

#include "engine_test_support.h"

using namespace formula_test;

namespace {

// A formula positioned at 0 over `source` (with its end marks).
std::unique_ptr<CExpression> Scanner(std::string_view source) {
    // The formula is not compiled, so a test can call single scanning methods. They work from the
    // current position, which a test may move after this.
    auto f = std::make_unique<CExpression>();
    f->SetSource(source);
    f->AppendSourceEndMarks();
    f->SetPosition(0);
    return f;
}

TEST(Lexer, SkipsBlanksAndCommentsOfEveryForm) {
    EnsureHooks();
    struct Case {
        const char* source;
        char next;  // the first character after the blanks and comments
    };
    // Either closing mark ends either form of block comment, and skipping goes on until neither a
    // blank nor a comment is left.
    const Case cases[] = {
        {"/* a */ /* b */X", 'X'},
        {"{comment}X", 'X'},
        {"{brace closed by */ X", 'X'},
        {"/* star closed by } X", 'X'},
        {"// line\nX", 'X'},
        {"// line\r\nX", 'X'},
        {"  \t\r\n { one } // two\n /* three */ X", 'X'},
        {"{含中文的注释}X", 'X'},
    };
    for (const Case& c : cases) {
        // The error list is shared and is cleared by a compile. Scanner does not compile, so
        // errors of the previous case would otherwise remain.
        ClearErrors();
        auto f = Scanner(c.source);
        f->SkipComments();
        EXPECT_EQ(f->GetSource()[f->GetPosition()], c.next) << c.source;
        EXPECT_EQ(GetErrorCount(), 0) << c.source;
    }
}

TEST(Lexer, OpenCommentAtTheEndRecordsItsStart) {
    EnsureHooks();
    const struct {
        const char* source;
        int start;
    } cases[] = {
        {"X; /*/", 3},  // the last slash does not close the comment
        {"1 + 2 // no line end", 6},
        {"{ never closed", 0},
    };
    for (const auto& c : cases) {
        ClearErrors();
        auto f = Scanner(c.source);
        f->SetPosition(c.start);
        f->SkipComments();
        const nodErrorInfo* e = FindError(kErrComment);
        ASSERT_NE(e, nullptr) << c.source;
        EXPECT_EQ(e->start, c.start);
        EXPECT_EQ(e->end, static_cast<int>(std::strlen(c.source)));
    }
    // Through the compiler: -1033, then -1034 (nothing but a comment).
    Compiled only = CompileSource("/* nothing");
    EXPECT_TRUE(HasError(kErrComment)) << ErrorList();
    EXPECT_TRUE(HasError(kErrNoExpression)) << ErrorList();
}

TEST(Lexer, FullWidthFormulaCompilesToTheAsciiTree) {
    EnsureHooks();
    Compiled ascii = CompileSource("MA(C,12.5)+(O-H)*2>=1&&L<>3");
    // The && stays in ASCII because its full-width form is not accepted as a logical and.
    Compiled wide = CompileSource("ＭＡ（Ｃ，１２．５）＋（Ｏ－Ｈ）＊２＞＝１&&Ｌ＜＞３");
    ASSERT_EQ(ascii.errors, 0) << ErrorList();
    ASSERT_EQ(wide.errors, 0) << ErrorList();
    EXPECT_EQ(Dump(wide.formula->GetTree()), Dump(ascii.formula->GetTree()));
    // Small letters and other full-width comparison forms.
    Compiled lower = CompileSource("ma(c,12.5)+(o-h)*2》＝1 and l《》3");
    ASSERT_EQ(lower.errors, 0) << ErrorList();
    EXPECT_EQ(Dump(lower.formula->GetTree()), Dump(ascii.formula->GetTree()));
}

TEST(Lexer, Numbers) {
    EnsureHooks();
    EXPECT_DOUBLE_EQ(EvaluateSource("１２．５").number, 12.5);
    // The ideographic full stop serves as a decimal point inside a number.
    EXPECT_DOUBLE_EQ(EvaluateSource("１２。５").number, 12.5);
    // The number ends before the second point.
    EXPECT_DOUBLE_EQ(EvaluateSource("1.2.3").number, 1.2);
    EXPECT_DOUBLE_EQ(EvaluateSource(".5").number, 0.5);
    EXPECT_EQ(NormalizeNumberText("１２．５"), "12.5");
}

TEST(Lexer, LogicalWords) {
    EnsureHooks();
    const char* ands[] = {"1&&1", "1 and 1", "1 AND 1", "1 And 1", "1 并且 1"};
    for (const char* s : ands) {
        Compiled c = CompileSource(s);
        ASSERT_EQ(c.errors, 0) << s << ErrorList();
        EXPECT_EQ(c.formula->GetTree()->kind, kNodeAnd) << s;
    }
    const char* ors[] = {"1||0", "1|｜0", "1｜|0", "1｜｜0", "1 or 0", "1 OR 0", "1 或 0"};
    for (const char* s : ors) {
        Compiled c = CompileSource(s);
        ASSERT_EQ(c.errors, 0) << s << ErrorList();
        EXPECT_EQ(c.formula->GetTree()->kind, kNodeOr) << s;
    }
    // Two full-width ampersands are no logical and; one ampersand is no token.
    EXPECT_GT(CompileSource("1＆＆1").errors, 0);
    EXPECT_GT(CompileSource("1&1").errors, 0);
    // A name that merely begins with a logical word is a name.
    auto f = Scanner("ANDY");
    // A failed match must leave the position alone, so that the same characters can still be read
    // as a name.
    EXPECT_FALSE(f->MatchAnd());
    EXPECT_EQ(f->GetPosition(), 0);
}

TEST(Lexer, MinusIsASignOrASubtraction) {
    EnsureHooks();
    // The expected result is 1 for an ASCII sign, 2 for a full-width one and 0 otherwise. What
    // counts is the character before it, blanks skipped: in "1 - -1" the minus at 4 follows
    // another minus and is a sign. After a colon or semicolon the answer is 0. Positions are
    // bytes, so the minus after a full-width parenthesis is at 2.
    const struct {
        const char* source;
        int pos;
        int expected;
    } cases[] = {
        {"-1", 0, 1},   {"   -1", 3, 1},  {"(-1", 1, 1},  {"1,-1", 2, 1}, {"1=-1", 2, 1},
        {"1<-1", 2, 1}, {"1 - -1", 4, 1}, {"1-1", 1, 0},  {"1 -1", 2, 0}, {"X:-1", 2, 0},
        {"X;-1", 2, 0}, {"(－1", 1, 2},   {"（-1", 2, 1}, {"C-1", 1, 0},  {"1+2", 1, 0},
    };
    for (const auto& c : cases) {
        auto f = Scanner(c.source);
        f->SetPosition(c.pos);
        EXPECT_EQ(f->IsUnaryMinus(), c.expected) << c.source;
    }
}

TEST(Lexer, NamesEndAtAnUnderscoreAndFullWidthPunctuation) {
    EnsureHooks();
    auto f = Scanner("MY_NAME");
    EXPECT_EQ(f->ReadName(), "MY");
    f = Scanner("均线，2");
    EXPECT_EQ(f->ReadName(), "均线");
    f = Scanner("A1中　B");
    EXPECT_EQ(f->ReadName(), "A1中");
    // Compiled, the underscore is left over.
    HostVariables()->SetAt("MY", new CNumericValue());
    CompileSource("MY_NAME");
    EXPECT_TRUE(HasError(kErrUnknownCharacter)) << ErrorList();
    HostVariables()->FreeValues();
}

TEST(Lexer, StatementStartAndEnd) {
    EnsureHooks();
    auto f = Scanner("A:=1;B:=2");
    f->SetPosition(8);
    // The search runs back from position 8 to the semicolon at 4 and returns the place after it.
    // The full-width semicolon below takes bytes 4 and 5, so there the statement starts at 6; with
    // no semicolon before the position the answer is 0.
    EXPECT_EQ(f->FindStatementStart(), 5);
    f = Scanner("A:=1；B:=2");
    f->SetPosition(9);
    EXPECT_EQ(f->FindStatementStart(), 6);
    f->SetPosition(2);
    EXPECT_EQ(f->FindStatementStart(), 0);

    // A single character is left as it is; from two characters on a missing semicolon is added.
    EXPECT_EQ(CompleteStatementEnd("X"), "X");
    EXPECT_EQ(CompleteStatementEnd("XY"), "XY;");
    EXPECT_EQ(CompleteStatementEnd("X:=1;"), "X:=1;");
    EXPECT_EQ(CompleteStatementEnd("X:=1；"), "X:=1；");
}

TEST(Lexer, Normalisation) {
    EnsureHooks();
    EXPECT_EQ(NormalizeNameText("ｍａ５"), "MA5");
    EXPECT_EQ(NormalizeNameText("Ｋ线"), "K线");
    // Unlike the name conversion above, this one also strips the surrounding blanks.
    EXPECT_EQ(NormalizeIdentifier("  ｍａ "), "MA");
    // The converters work in place and return 1 only when they replaced the character; otherwise
    // it stays unchanged.
    std::string ch = "９";
    EXPECT_EQ(FullWidthDigitToAscii(&ch), 1);
    EXPECT_EQ(ch, "9");
    ch = "中";
    EXPECT_EQ(FullWidthLetterToAscii(&ch), 0);
    EXPECT_EQ(ch, "中");
    // Period names are matched without regard to case, but the number must belong to a known
    // period.
    EXPECT_TRUE(IsPeriodName("min15"));
    EXPECT_FALSE(IsPeriodName("MIN7"));
}

}  // namespace
