// Drawing built-ins and style constants: the cells they write and the attachments they give.
#include "builtins_test_support.h"
#include "formula/builtin_support.h"
#include "formula/system_fun.h"

using namespace builtins_test;

namespace {

class DrawingTest : public BuiltinsTest {
  protected:
    // What a cell of a drawing result holds.
    struct Drawn {
        double value = 0;
        int kind = -1;  // -1: no attachment
        int a = 0, b = 0, c = 0;
        double number = 0;
        std::string text;
    };
    std::vector<Drawn> Draw(std::string_view formula, double* number = nullptr,
                            uint32_t* style = nullptr) {
        FormulaResultItem item;
        item.source = source();
        const double result = EvalInto(formula, &item);
        if (number != nullptr) *number = result;
        if (style != nullptr) *style = item.style;
        std::vector<Drawn> cells;
        for (int i = 0; i < item.count; ++i) {
            Drawn d;
            d.value = item.cells[i].value();
            if (const FormulaCellAttachment* a = item.cells[i].attachment()) {
                d.kind = a->kind;
                d.a = a->a;
                d.b = a->b;
                d.c = a->c;
                d.number = a->number;
                d.text = a->GetText();
            }
            cells.push_back(d);
        }
        return cells;
    }
};

TEST_F(DrawingTest, ArithmeticOverDrawingGivesPlainCells) {
    // Operators and element-wise built-ins may write over their operand's own cells: the result
    // must hold the numbers only, as a new series would, and no value where the rule says so.
    Use({{"C", {1, 4, 3, 6}}, {"O", {2, 3, 3, 5}}, {"L", {1, 2, 3, 4}}});
    struct Case {
        const char* formula;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"DRAWTEXT(C>O,L,'A')+1", {2, 3, 4, 5}},
        {"2*DRAWTEXT(C>O,L,'A')", {2, 4, 6, 8}},
        {"-DRAWTEXT(C>O,L,'A')", {-1, -2, -3, -4}},
        {"DRAWTEXT(C>0,L,'A')/(C-O)", {-1, 2, NV, 4}},
        {"ABS(DRAWTEXT(C>O,L,'A'))", {1, 2, 3, 4}},
        {"MAX(DRAWTEXT(C>0,L,'A'),2.5)", {2.5, 2.5, 3, 4}},
        {"EMA(DRAWTEXT(C>0,L,'A'),3)", {NV, 1.5, 2.25, 3.125}},
        // The right operand's cells (with attachments) are let go and kept for reuse: the
        // series made next from them starts without value and without attachment.
        {"DRAWTEXT(C>0,L,'A')-DRAWTEXT(C>0,O,'B')", {-1, -1, 0, -1}},
        {"REF(C,1)", {NV, 1, 4, 3}},
        {"DRAWTEXT(C>0,L,'A')-DRAWTEXT(C>0,O,'B')", {-1, -1, 0, -1}},
        {"(C-O)*2", {-2, 2, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const std::vector<Drawn> cells = Draw(c.formula);
        ASSERT_EQ(cells.size(), c.expected.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].value, c.expected[i]) << "bar " << i;
            EXPECT_EQ(cells[i].kind, -1) << "bar " << i;
        }
    }
}

TEST_F(DrawingTest, Constants) {
    Use({});
    struct Case {
        const char* name;
        double value;
    };
    const Case cases[] = {
        {"STICK", 1},
        {"COLORSTICK", 2},
        {"VOLSTICK", 4},
        {"LINESTICK", 8},
        {"CROSSDOT", 16},
        {"CIRCLEDOT", 32},
        {"POINTDOT", 64},
        {"DRAW3D", 0},
        {"LINEDRAW3D", 0},
        {"NOTDRAWLINE", 65536},
        {"NOTDRAWTEXT", 131072},
        {"NOTDRAWLINETEXT", 196608},
        {"NOTTABLE", 524288},
        {"NOTDRAW", 1048576},
        {"NOTMAXMIN", 1073741824},
        {"COLORRED", 255},
        {"COLORGREEN", 65280},
        {"COLORBLUE", 16711680},
        {"COLORBLACK", 0},
        {"COLORWHITE", 16777215},
        {"COLORGRAY", 12632256},
        {"COLORYELLOW", 65535},
        {"COLORCYAN", 12615680},
        {"COLORMAGENTA", 16744703},
        {"COLORBROWN", 128},
        {"SOLID", 0},
        {"DASH", 1},
        {"DOT", 2},
        {"DASHDOT", 3},
        {"DASHDOTDOT", 4},
        {"RGB(255,128,0)", 33023},
        {"RGB(300,0,0)", 44},
        {"RGB(0,0,1.9)", 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Eval(c.name).number, c.value);
    }
}

TEST_F(DrawingTest, IconsAndTexts) {
    Use({{"O", {1, 3, 1, 2}}, {"C", {2, 2, 5, NV}}, {"L", {0.5, 1.5, 0.5, 1.5}}});
    uint32_t style = 0;
    double number = 0;
    // Every cell holds the low; the rising bars carry icon 1.
    std::vector<Drawn> cells = Draw("DRAWICON(C>O,L,1)", &number, &style);
    EXPECT_EQ(number, kFormulaSeriesWritten);
    EXPECT_TRUE(style & FormulaResultItem::kPassToLine);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].kind, 1);
    EXPECT_EQ(cells[0].a, 1);
    EXPECT_EQ(cells[1].kind, -1);
    EXPECT_EQ(cells[1].value, 1.5);
    EXPECT_EQ(cells[2].kind, 1);
    EXPECT_EQ(cells[3].kind, -1);
    EXPECT_EQ(cells[3].value, 1.5);
    // A number price: only the rising bars have a value.
    cells = Draw("DRAWICON(C>O,10,2)");
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].value, 10);
    EXPECT_EQ(cells[0].a, 2);
    EXPECT_EQ(cells[1].value, NV);
    EXPECT_EQ(cells[1].kind, -1);
    // A number condition that is not met draws nothing.
    for (const char* formula : {"DRAWICON(0,L,1)", "DRAWTEXT(0,L,'x')"}) {
        for (const Drawn& d : Draw(formula)) EXPECT_EQ(d.kind, -1) << formula;
    }
    // A met number condition draws at every bar whose price has a value.
    cells = Draw("DRAWTEXT(1,C,'买入')");
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].kind, 3);
    EXPECT_EQ(cells[0].text, "买入");
    EXPECT_EQ(cells[3].kind, -1);
    // A text that is not a literal leaves the attachment without text.
    cells = Draw("DRAWTEXT(C>O,C,C)");
    EXPECT_EQ(cells[0].kind, 3);
    EXPECT_EQ(cells[0].text, "");
    // Broken line points at the bars where the condition is met and the price has a value.
    cells = Draw("POLYLINE(C>=O,C)");
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].kind, 4);
    EXPECT_EQ(cells[1].kind, -1);
    EXPECT_EQ(cells[1].value, NV);
    EXPECT_EQ(cells[2].kind, 4);
    EXPECT_EQ(cells[2].value, 5);
    EXPECT_EQ(Eval("DRAWICON(1,2,3)").number, NV);
    EXPECT_EQ(Eval("POLYLINE(1,2)").number, NV);
}

TEST_F(DrawingTest, Lines) {
    std::vector<double> start(320, 0), end(320, 0), price(320);
    for (int i = 0; i < 320; ++i) price[i] = 100 + i;
    start[10] = 1;
    end[300] = 1;
    start[305] = 1;
    Use({{"O", start}, {"H", end}, {"C", price}});
    const std::vector<Drawn> cells = Draw("DRAWLINE(O,C,H,C*2,1)");
    ASSERT_EQ(cells.size(), 320u);
    EXPECT_EQ(cells[10].kind, 2);
    EXPECT_EQ(cells[10].value, 110);
    EXPECT_EQ(cells[10].a, 290 % 256);
    EXPECT_EQ(cells[10].c, 1);
    EXPECT_EQ(cells[10].number, 800);
    // The start after the end point finds no end: distance 0, price 0.
    EXPECT_EQ(cells[305].kind, 2);
    EXPECT_EQ(cells[305].a, 0);
    EXPECT_EQ(cells[305].number, 0);
    EXPECT_EQ(cells[300].kind, -1);
    EXPECT_EQ(cells[11].value, NV);
    // The whole distance, for lines longer than 255 bars.
    FormulaResultItem item;
    item.source = source();
    EvalInto("DRAWLINE(O,C,H,C,1)", &item);
    EXPECT_EQ(DrawLineDistance(item.cells[10].attachment()), 290);
    EXPECT_EQ(DrawLineDistance(item.cells[305].attachment()), 0);
    EXPECT_EQ(Eval("DRAWLINE(O,C,1,C,1)").number, NV);
}

TEST_F(DrawingTest, Sticks) {
    Use({{"O", {1, 1, 1, 5}}, {"C", {2, 2, 2, 2}}, {"H", {3, NV, 3, 3}}});
    // Number prices alternate: even bars hold 20 with 10, odd bars 10 with 20.
    std::vector<Drawn> cells = Draw("STICKLINE(C>O,10,20,3,0)");
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].value, 20);
    EXPECT_EQ(cells[0].number, 10);
    EXPECT_EQ(cells[0].kind, 5);
    EXPECT_EQ(cells[0].a, 3);
    EXPECT_EQ(cells[0].b, 0);
    EXPECT_EQ(cells[1].value, 10);
    EXPECT_EQ(cells[1].number, 20);
    EXPECT_EQ(cells[3].kind, -1);
    // Two series: the bars where both prices have values.
    cells = Draw("STICKLINE(C>O,H,O,1,1)");
    EXPECT_EQ(cells[0].value, 3);
    EXPECT_EQ(cells[0].number, 1);
    EXPECT_EQ(cells[0].b, 1);
    EXPECT_EQ(cells[1].kind, -1);
    // One series: its cell and the number.
    cells = Draw("STICKLINE(C>O,7,H,1,0)");
    EXPECT_EQ(cells[0].value, 3);
    EXPECT_EQ(cells[0].number, 7);
    EXPECT_EQ(Eval("STICKLINE(1,C,O,1,0)").number, NV);
}

TEST_F(DrawingTest, Texts) {
    Use({{"D", {20060315, NV, 20061231}}}, CQXDataSource::kDayDates);
    std::vector<Drawn> cells = Draw("STROUT('a','b')");
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].text, "a");
    EXPECT_EQ(cells[0].kind, 0);
    EXPECT_EQ(cells[1].text, "b");
    EXPECT_EQ(cells[0].value, NV);
    cells = Draw("STROUT(C)");
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].kind, -1);
    cells = Draw("DATETOSTR(DATE,'%Y-%m-%d')");
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].text, "2006-03-15");
    EXPECT_EQ(cells[0].value, 20060315);
    EXPECT_EQ(cells[1].text, "");
    EXPECT_EQ(cells[2].text, "2006-12-31");
    // The format is formula text: conversions that read arguments elsewhere are not read here.
    cells = Draw("DATETOSTR(DATE,'%s%n%d %%')");
    EXPECT_FALSE(cells[0].text.empty());
    EXPECT_EQ(Eval("DATETOSTR(DATE,C)").number, NV);
    EXPECT_EQ(Eval("DATETOSTR(20060315,'%Y')").number, NV);
}

TEST_F(DrawingTest, MissingArguments) {
    Use({{"C", {1}}});
    FormulaNodeList empty;
    FormulaResultItem item;
    item.source = source();
    struct Case {
        BuiltinCallback callback;
        double result;
    };
    for (const Case& c :
         {Case{&CSystemFun::Fun_DRAWICON, 0.0}, Case{&CSystemFun::Fun_DRAWLINE, 0.0},
          Case{&CSystemFun::Fun_DRAWTEXT, 0.0}, Case{&CSystemFun::Fun_STICKLINE, 0.0},
          Case{&CSystemFun::Fun_RGB, 0.0}, Case{&CSystemFun::Fun_POLYLINE, NV},
          Case{&CSystemFun::Fun_STROUT, NV}, Case{&CSystemFun::Fun_DATETOSTR, NV}}) {
        int32_t status = -1;
        EXPECT_EQ(c.callback(nullptr, &empty, &item, &status).value(), c.result);
        EXPECT_EQ(status, 0);
    }
}

}  // namespace
