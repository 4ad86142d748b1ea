// Indicator objects: the factory, binding to formulas, computing through the formula engine,
// value ranges and the fixed-code MIKE indicator.
#include "figures/analysis_object.h"

#include <gtest/gtest.h>

#include <cmath>

#include "figures_test_env.h"
#include "kline_page.h"

namespace figures_test {
namespace {

class AnalysisObjectTest : public FiguresTest {};

// The second argument decides whether an indicator name is accepted: with true MACD gives null,
// with false an object that holds no prices. An empty name still gives an object with true.
TEST_F(AnalysisObjectTest, FactoryByName) {
    auto kline = CreateAnalysisObject("kline", true);
    ASSERT_NE(kline, nullptr);
    EXPECT_TRUE(kline->HoldsPrices());
    EXPECT_EQ(kline->GetChartKind(), kChartCandle);
    EXPECT_EQ(CreateAnalysisObject("CNDEQV", true)->GetChartKind(), kChartEquiVolume);
    EXPECT_EQ(CreateAnalysisObject("MACD", true), nullptr);
    auto macd = CreateAnalysisObject("MACD", false);
    ASSERT_NE(macd, nullptr);
    EXPECT_FALSE(macd->HoldsPrices());
    EXPECT_NE(CreateAnalysisObject("", true), nullptr);
}

// Once KDJ is bound, another name answers 0 and leaves the caption alone, while the same name in
// another case answers 1. An unknown type or an empty name answers 0 even on a bound object.
TEST_F(AnalysisObjectTest, BindingKeepsTheFirstFormula) {
    AddMacd();
    AddFormula("KDJ", "K:50;D:50;J:3*K-2*D;");
    CTechAnalysisObj o;
    EXPECT_EQ(o.BindFormula("KDJ", 1), 1);
    EXPECT_EQ(o.BindFormula("MACD", 1), 0);
    EXPECT_EQ(o.GetCaption().name, "KDJ");
    EXPECT_EQ(o.BindFormula("kdj", 1), 1);
    EXPECT_EQ(o.BindFormula("kdj", 3), 0);  // not a formula type
    EXPECT_EQ(o.BindFormula("", 1), 0);
}

// A formula that does not exist yet is accepted with 1, but the object has no lines and carries
// the pending flag. MACD is added only afterwards, so the three lines and the parameter text can
// come only from the later retry.
TEST_F(AnalysisObjectTest, PendingBindingIsRetriedWhenComputing) {
    CTechAnalysisObj o;
    EXPECT_EQ(o.BindFormula("MACD", 1), 1);
    EXPECT_TRUE(o.GetCaption().flags & kCaptionBindPending);
    EXPECT_EQ(o.GetLineCount(), 0);
    AddMacd();
    const std::vector<StockDay> bars = GoldBars(60);
    FillDataSource(bars);
    o.CreateLineResults(60);
    o.Compute(bars.data(), 0, 60, nullptr);
    EXPECT_FALSE(o.GetCaption().flags & kCaptionBindPending);
    EXPECT_EQ(o.GetLineCount(), 3);
    EXPECT_EQ(o.GetCaption().paramText, "(12,26,9)");
}

TEST_F(AnalysisObjectTest, ComputesThroughTheEngineOverTheDataSource) {
    AddMacd();
    const std::vector<StockDay> bars = GoldBars(120);
    FillDataSource(bars);
    CTechAnalysisObj o;
    ASSERT_EQ(o.BindFormula("MACD", 1), 1);
    o.CreateLineResults(120);
    o.Compute(bars.data(), 0, 120, nullptr);
    ASSERT_EQ(o.GetLineCount(), 3);
    EXPECT_EQ(o.GetLine(0)->name, "DIF");
    EXPECT_EQ(o.GetLine(2)->style & 0x2u, 0x2u);  // COLORSTICK
    // The same EMAs by hand.
    auto ema = [](const std::vector<double>& x, int n) {
        // The first value seeds the average. For n = 12 each later one is 2/13 of the new value
        // plus 11/13 of the previous average.
        std::vector<double> y(x.size());
        for (size_t i = 0; i < x.size(); ++i)
            y[i] = i == 0 ? x[0] : (2 * x[i] + (n - 1) * y[i - 1]) / (n + 1);
        return y;
    };
    std::vector<double> close;
    // Bars hold prices as integers scaled by kGoldUnit, while the formula engine works on the
    // divided prices.
    for (const StockDay& b : bars) close.push_back(b.close / double(kGoldUnit));
    const std::vector<double> e12 = ema(close, 12), e26 = ema(close, 26);
    std::vector<double> dif(close.size());
    for (size_t i = 0; i < close.size(); ++i) dif[i] = e12[i] - e26[i];
    // With n = 9 each step keeps 8/10 of the previous average, so a difference in the seed at the
    // first record shrinks to about 3e-12 of itself by record 119. That is why the two lines built
    // on this average are compared only there, and DIF at three records.
    const std::vector<double> dea = ema(dif, 9);
    for (int i : {40, 80, 119}) EXPECT_NEAR(o.GetLine(0)->cells[i].value(), dif[size_t(i)], 1e-6) << i;
    // The engine seeds the EMA of a derived series its own way; far from the start they agree.
    EXPECT_NEAR(o.GetLine(1)->cells[119].value(), dea[119], 1e-4);
    EXPECT_NEAR(o.GetLine(2)->cells[119].value(), 2 * (dif[119] - dea[119]), 1e-4);
}

TEST_F(AnalysisObjectTest, NotDrawnOutputsAreComputedButNotRanged) {
    AddFormula("AB", "A:CLOSE;TWICE:CLOSE*2,NOTDRAW;");
    const std::vector<StockDay> bars = GoldBars(10);
    FillDataSource(bars);
    CTechAnalysisObj o;
    ASSERT_EQ(o.BindFormula("AB", 1), 1);
    o.CreateLineResults(10);
    o.Compute(bars.data(), 0, 10, nullptr);
    o.CalcValueRange(nullptr, 0, 10, 1);
    double high = 0;
    // The bound must match the highest close exactly. If TWICE were ranged too, it would come out
    // at double this value.
    for (const StockDay& b : bars) high = std::max(high, b.close / double(kGoldUnit));
    EXPECT_NEAR(o.GetUpperBound().value(), high, 1e-9);
    const CLineProperty* c = o.GetLine(1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->style & kLineDrawn, 0u);
    EXPECT_NEAR(c->cells[9].value(), 2 * bars[9].close / double(kGoldUnit), 1e-9);
}

TEST_F(AnalysisObjectTest, ReferenceLinesBecomeTicks) {
    AddFormula("RSI", "R:50;REFLINE:50,20,80;");
    KLinePage page(600, 300, {{"RSI", 0}});
    // The ticks keep the order in which the formula gives them, 50 before 20, so they are not
    // sorted.
    CQXLinear* scale = page.Pane(0)->Scale();
    // The reference line is not drawn; its value and attributes are ticks of the scale.
    EXPECT_EQ(scale->GetTicks(), (std::vector<double>{50, 20, 80}));
    const CLineProperty* line = page.Pane(0)->GetAnalysisObj()->GetLine(1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->style & kLineDrawn, 0u);
}

TEST_F(AnalysisObjectTest, AttributesSetPenAndColour) {
    // After the expression, the second number is the colour, the third the pen style and the
    // fourth the width. Line A goes beyond the accepted styles and widths, and line B uses 10, the
    // largest width shown to be accepted.
    AddFormula("P", "A:CLOSE,0,255,6,11;B:CLOSE,0,-1,3,10;");
    CTechAnalysisObj o;
    ASSERT_EQ(o.BindFormula("P", 1), 1);
    EXPECT_EQ(o.GetLine(0)->colour.colour, 255u);
    EXPECT_EQ(o.GetLine(0)->colour.penStyle, 0);  // 6 is no pen style
    EXPECT_EQ(o.GetLine(0)->colour.penWidth, 0);  // 11 is too wide
    EXPECT_EQ(o.GetLine(1)->colour.penWidth, 10);
    // -1 takes the next default indicator colour (the first one: line A gave its own).
    EXPECT_EQ(o.GetLine(1)->colour.colour, GetPublicData()->GetIndicatorLineColor(0)->colour);
}

TEST_F(AnalysisObjectTest, ParameterTexts) {
    // The bare list has no brackets; the caption's paramText is the one that shows "(12,26,9)".
    EXPECT_EQ(CTechAnalysisObj::GetParamText({12, 26, 9}), "12,26,9");
    EXPECT_EQ(CTechAnalysisObj::GetParamText({0.5}), "0.5");
    EXPECT_EQ(CTechAnalysisObj::GetParamText({}), "");
}

TEST_F(AnalysisObjectTest, PriceChartRangeWidensByFivePercent) {
    KLinePage page(600, 300, {{"KLINE", 0}});
    std::vector<StockDay> bars = GoldBars(10);
    for (StockDay& b : bars) {
        b.high = 1050;
        b.low = 1020;
        b.open = b.close = 1030;
    }
    bars[3].high = 1100;
    bars[6].low = 1000;
    page.SetBars(bars);
    CTechAnalysisObj* price = page.Pane(0)->GetAnalysisObj();
    price->CalcValueRange(page.Pane(0), 0, 10, 1);
    // The top is widened first: 1100 + 5% of 100 = 1105. The bottom then uses the range already
    // widened: 1000 - 5% of 105 = 994.75. Swapping the two steps would change both bounds.
    EXPECT_DOUBLE_EQ(price->GetUpperBound().value(), 1105);
    EXPECT_DOUBLE_EQ(price->GetLowerBound().value(), 994.75);
    EXPECT_EQ(price->GetHighestPoint()->x, 3);
    EXPECT_EQ(price->GetLowestPoint()->x, 6);
}

// One record gives a line without height, so the range is opened artificially: a positive value
// gets 0 as its lower bound, and a value of 0 gets -1 to 1.
TEST_F(AnalysisObjectTest, SingleRecordFlatLines) {
    AddFormula("F", "A:CLOSE;");
    AddFormula("Z", "A:0;");
    const std::vector<StockDay> bars = GoldBars(1);
    FillDataSource(bars);
    for (const char* name : {"F", "Z"}) {
        CTechAnalysisObj o;
        ASSERT_EQ(o.BindFormula(name, 1), 1);
        o.CreateLineResults(1);
        o.Compute(bars.data(), 0, 1, nullptr);
        o.CalcValueRange(nullptr, 0, 1, 1);
        if (std::string(name) == "F") {
            EXPECT_EQ(o.GetLowerBound().value(), 0);
            EXPECT_NEAR(o.GetUpperBound().value(), bars[0].close / double(kGoldUnit), 1e-9);
        } else {
            EXPECT_EQ(o.GetLowerBound().value(), -1);
            EXPECT_EQ(o.GetUpperBound().value(), 1);
        }
    }
}

TEST_F(AnalysisObjectTest, HitTestWithEqualBoundsAsksNoPane) {
    CTechAnalysisObj o;
    o.CreateLineResults(10);
    // The pane is null, so the answer of -1 has to come before anything is asked of it.
    EXPECT_EQ(o.HitTestLine(nullptr, 1, 1, 0, 5, 0, 0), -1);
}

TEST_F(AnalysisObjectTest, MikeHasItsParameterAndSeries) {
    CTechAnalysisMIKE mike;
    EXPECT_EQ(mike.GetParams(), std::vector<int>{25});
    EXPECT_EQ(mike.GetMaxPeriod(), 25);
    const std::vector<StockDay> bars = GoldBars(40);
    mike.SetPointCount(40);
    mike.Compute(bars.data(), 0, 40, nullptr);
    EXPECT_EQ(mike.GetSeries(0)[10], 0);
    int64_t hh = 0, ll = INT32_MAX, s = 0;
    // The window for record 30 is the 25 records before it, 5 to 29, without record 30 itself.
    // Record 10 has too few before it, so its series value stays 0.
    for (int j = 5; j < 30; ++j) {
        hh = std::max<int64_t>(hh, bars[size_t(j)].high);
        ll = std::min<int64_t>(ll, bars[size_t(j)].low);
        s += (int64_t(bars[size_t(j)].high) + bars[size_t(j)].close + bars[size_t(j)].low) / 3;
    }
    EXPECT_EQ(mike.GetSeries(2)[30], int32_t(2 * hh - ll));
    // Integer rounding is part of the expected result: each record's sum is divided by 3 before
    // adding, and the division by 25 comes once at the end.
    EXPECT_EQ(mike.GetSeries(0)[30], int32_t((2 * s - ll * 25) / 25));
    EXPECT_EQ(mike.GetSeries(6)[30], bars[30].close);
}

}  // namespace
}  // namespace figures_test
