// The numeric inputs: the typing rules as tables, and the windows driven through the keyboard
// with their change notices (WM_CUT) to the dialog.
#include <gtest/gtest.h>

#include "shell_ui_fixture.h"
#include "trading/shell/numeric_edit.h"
#include "trading/shell/price_edit.h"
#include "ui/clipboard.h"
#include "ui/keys.h"

using namespace trading::shell;

namespace {

// Tests the numeric inputs on two levels: the rule functions that judge a key or a paste from
// text, selection and limits, and the container windows that apply them to real keyboard input.
// The helpers build the limits, step and decimals that the rule tests pass in. A key decision
// either refuses the key, lets the edit insert it, or supplies a changed text with its caret. The
// window tests type into the inner edit, pump messages, and then read both the text and the WM_CUT
// notices logged by the host.
CNumCommn DecimalRules(double lo, double hi, double step, int decimals) {
    CNumCommn r;
    r.kind = NumKind::kDecimal;
    r.limitMode = LimitMode::kBoth;
    r.minValue = lo;
    r.maxValue = hi;
    r.step = step;
    r.decimals = std::int16_t(decimals);
    return r;
}

// Leaves decimals at its default and fixes the step at 1, so the half-step tolerance of the limit
// check is 0.5.
CNumCommn IntegerRules(double lo, double hi) {
    CNumCommn r;
    r.kind = NumKind::kInteger;
    r.limitMode = LimitMode::kBoth;
    r.minValue = lo;
    r.maxValue = hi;
    r.step = 1;
    return r;
}

}  // namespace

TEST(NumericRules, LimitChecksAllowHalfAStep) {
    // With a step of 0.5 the bounds widen by 0.25, to 0.75 and 10.25. These values are exact in
    // binary, so the checks right on the bounds don't depend on rounding.
    const CNumCommn r = DecimalRules(1, 10, 0.5, 1);
    EXPECT_TRUE(r.InRange(0.76));
    EXPECT_FALSE(r.InRange(0.75));  // the lower bound is strict
    EXPECT_TRUE(r.InRange(10.25));  // the upper one inclusive
    EXPECT_FALSE(r.InRange(10.26));
    CNumCommn lower = r;
    // The maximum of 10 is still set but is ignored in this mode, so 1e9 passes.
    lower.limitMode = LimitMode::kLowerOnly;
    EXPECT_TRUE(lower.InRange(1e9));
}

TEST(NumericRules, PriceKeysFollowTheFormAndLimits) {
    // The minimum of 0 rules out a minus, two decimals cap the fraction, and 100000 caps the size;
    // the refusals below follow from these or from the accepted number form.
    const CNumCommn price = DecimalRules(0, 100000, 0.01, 2);
    struct Case {
        const char* text;
        int selStart, selEnd;
        unsigned ch;
        KeyOutcome outcome;
        const char* result;  // for kChanged
        int caret;
    } cases[] = {
        {"12.34", 5, 5, '5', KeyOutcome::kRefused, "", 0},   // a third decimal
        {"12.34", 4, 4, '5', KeyOutcome::kChanged, "12.35", 5},  // overwrites the 4
        {"12.34", 4, 4, 'x', KeyOutcome::kRefused, "", 0},
        {"0", 1, 1, '5', KeyOutcome::kRefused, "", 0},        // 05 is no accepted form
        {"0", 1, 1, '.', KeyOutcome::kInsert, "", 0},
        {"12", 0, 0, '.', KeyOutcome::kRefused, "", 0},       // not at the start
        {"1.2", 3, 3, '.', KeyOutcome::kRefused, "", 0},      // one point only
        {"12", 2, 2, '-', KeyOutcome::kRefused, "", 0},       // no minus above a minimum of 0
        {"12", 2, 2, 'a', KeyOutcome::kRefused, "", 0},
        {"99999", 5, 5, '9', KeyOutcome::kRefused, "", 0},    // 999999 is above the limit
        {"", 0, 0, '7', KeyOutcome::kInsert, "", 0},
    };
    // Text and caret are compared for kChanged only. With kInsert the edit puts the character in
    // itself, so those rows leave the result empty.
    for (const Case& c : cases) {
        const KeyDecision d = DecidePriceKey(price, false, c.text, c.selStart, c.selEnd, c.ch);
        EXPECT_EQ(int(d.outcome), int(c.outcome)) << c.text << " + " << char(c.ch);
        if (c.outcome == KeyOutcome::kChanged) {
            EXPECT_EQ(d.text, c.result) << c.text;
            EXPECT_EQ(d.caret, c.caret) << c.text;
        }
    }
    // An overwrite at the point goes to the digit after it.
    const KeyDecision over = DecidePriceKey(DecimalRules(0, 100, 0.01, 2), false, "12.34", 2, 2, '9');
    EXPECT_EQ(int(over.outcome), int(KeyOutcome::kChanged));
    // The caret at 2 stands before the point, so the 9 skips it and replaces the 3; the caret ends
    // behind the new digit, at 4.
    EXPECT_EQ(over.text, "12.94");
    EXPECT_EQ(over.caret, 4);
    // An integer edit takes neither point nor decimals.
    EXPECT_EQ(int(DecidePriceKey(IntegerRules(1, 100), false, "5", 1, 1, '.').outcome),
              int(KeyOutcome::kRefused));
    // With a negative minimum a minus may lead.
    EXPECT_EQ(int(DecidePriceKey(DecimalRules(-10, 10, 0.1, 1), false, "5", 0, 0, '-').outcome),
              int(KeyOutcome::kInsert));
}

TEST(NumericRules, BackspaceWritesZerosWhenAsked) {
    const CNumCommn price = DecimalRules(0, 100000, 0.01, 2);
    // Key 8 is backspace. With the flag set, a digit turns into 0 instead of vanishing, so the
    // text keeps its length and its point.
    KeyDecision d = DecidePriceKey(price, true, "12.34", 5, 5, 8);
    EXPECT_EQ(int(d.outcome), int(KeyOutcome::kChanged));
    EXPECT_EQ(d.text, "12.30");
    EXPECT_EQ(d.caret, 4);  // before the last 0
    d = DecidePriceKey(price, true, "12.34", 3, 3, 8);  // the point is stepped over
    // The caret at 3 is just behind the point, so the digit in front of it, the 2, becomes 0.
    EXPECT_EQ(d.text, "10.34");
    d = DecidePriceKey(price, true, "12.34", 1, 4, 8);  // a selection: all but the point
    // The selection from 1 to 4 covers "2.3" and turns into "0.0"; the caret goes to its start.
    EXPECT_EQ(d.text, "10.04");
    EXPECT_EQ(d.caret, 1);
    // At position 0 there is nothing to the left to clear. With the flag off, the last check hands
    // the key to the edit's ordinary backspace.
    EXPECT_EQ(int(DecidePriceKey(price, true, "12.34", 0, 0, 8).outcome), int(KeyOutcome::kRefused));
    EXPECT_EQ(int(DecidePriceKey(price, false, "12.34", 5, 5, 8).outcome), int(KeyOutcome::kInsert));
}

TEST(NumericRules, PastesAreReadAsNumbersAndBounded) {
    EXPECT_EQ(PastedNumericText(IntegerRules(1, 100000), "abc"), "1");
    // A number above the maximum falls back to the minimum, just like text that is no number; it
    // is not cut down to 100000.
    EXPECT_EQ(PastedNumericText(IntegerRules(1, 100000), "200000"), "1");
    EXPECT_EQ(PastedNumericText(IntegerRules(1, 100000), "250"), "250");
    EXPECT_EQ(PastedNumericText(DecimalRules(0, 100000, 0.01, 2), "12.5"), "12.50");
}

TEST(NumericRules, IntegerKeys) {
    const CNumCommn r = IntegerRules(-50, 100);
    EXPECT_EQ(int(DecideIntegerKey(r, "0", 1, 1, '5').outcome), int(KeyOutcome::kRefused));
    // A leading zero is refused behind a minus too, as "-05" would be the result.
    EXPECT_EQ(int(DecideIntegerKey(r, "-0", 2, 2, '5').outcome), int(KeyOutcome::kRefused));
    EXPECT_EQ(int(DecideIntegerKey(r, "1", 1, 1, '0').outcome), int(KeyOutcome::kInsert));
    // The limit is applied to the text the key would produce: 101 exceeds 100, while 10 in the
    // line above fits.
    EXPECT_EQ(int(DecideIntegerKey(r, "10", 2, 2, '1').outcome), int(KeyOutcome::kRefused));
    // The minus is accepted because the minimum is -50 and the caret is at the start.
    EXPECT_EQ(int(DecideIntegerKey(r, "5", 0, 0, '-').outcome), int(KeyOutcome::kInsert));
    EXPECT_EQ(int(DecideIntegerKey(r, "5", 1, 1, 'x').outcome), int(KeyOutcome::kRefused));
    EXPECT_EQ(int(DecideIntegerKey(r, "5", 1, 1, 8).outcome), int(KeyOutcome::kInsert));
}

class NumericEditWindows : public shelltest::ShellUiTest {};

TEST_F(NumericEditWindows, PriceContainerTypesStepsAndTellsTheDialog) {
    CScrollEditEx box;
    ASSERT_TRUE(box.Create("ScrollEditEx", "", ui::WS_VISIBLE, ui::Rect(10, 10, 130, 34), &host, 300));
    box.SetupDecimal(LimitMode::kBoth, 2, 0.01, 3, 0, 100000, false);
    box.SetText("12.34", true);
    EXPECT_EQ(box.GetText(), "12.34");
    // Three digits from the right are 2, 3 and 4; with the point between them the selection "2.34"
    // has four characters.
    EXPECT_EQ(box.GetEdit().GetSelectCount(), 4);  // 3 reaches into the integer part: + the point

    box.GetEdit().SetFocus();
    box.GetEdit().SetSel(5, 5);
    Pump();
    // Clears the notices caused by the setup, so the counts below belong to the typed keys.
    host.log.clear();
    ui::test::TypeText("5");  // a third decimal is refused
    Pump();
    EXPECT_EQ(box.GetText(), "12.34");
    EXPECT_EQ(host.Count(ui::WM_CUT), 0);
    box.GetEdit().SetSel(4, 4);
    ui::test::TypeText("7");
    Pump();
    EXPECT_EQ(box.GetText(), "12.37");
    ASSERT_EQ(host.Count(ui::WM_CUT), 1);
    // wParam tells the dialog which kind of input changed.
    EXPECT_EQ(host.Of(ui::WM_CUT)[0].wParam, kChangeFromPriceInput);

    host.log.clear();
    box.Step(+1);
    Pump();
    EXPECT_EQ(box.GetText(), "12.38");
    EXPECT_EQ(host.Count(ui::WM_CUT), 1);
    // The spin returns to 0 after a step, so its position never holds the value; the text does.
    EXPECT_EQ(box.GetSpin().GetPos(), 0);

    // A step below the minimum by half a step or more changes nothing.
    box.SetText("0.00", false);
    host.log.clear();
    // The step would give -0.01, below the widened lower bound of 0 - 0.005, so neither the text
    // changes nor a notice goes out.
    box.Step(-1);
    Pump();
    EXPECT_EQ(box.GetText(), "0.00");
    EXPECT_EQ(host.Count(ui::WM_CUT), 0);
    EXPECT_EQ(box.GetSpin().GetPos(), 0);

    // The paste filter.
    ui::OpenClipboard(host.m_hWnd);
    ui::EmptyClipboard();
    ui::SetClipboardText("12.5");
    // The clipboard has to be closed again before the edit can open it for the paste.
    ui::CloseClipboard();
    box.GetEdit().SendMessage(ui::WM_PASTE);
    Pump();
    EXPECT_EQ(box.GetText(), "12.50");
}

TEST_F(NumericEditWindows, FirstClickSelectsTheTail) {
    CScrollEditEx box;
    ASSERT_TRUE(box.Create("ScrollEditEx", "", ui::WS_VISIBLE, ui::Rect(10, 10, 130, 34), &host, 300));
    box.SetupDecimal(LimitMode::kBoth, 2, 0.01, 3, 0, 100000, false);
    box.SetText("12.34", true);
    Pump();
    // The first click selects the last three digits with their point, from 1 to 5, instead of just
    // placing the caret where it landed.
    ui::test::Click(box.GetEdit().m_hWnd, ui::Point(10, 8));
    Pump();
    int s = 0, e = 0;
    box.GetEdit().GetSel(s, e);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(e, 5);  // "2.34"
}

TEST_F(NumericEditWindows, IntegerContainerPassesItsLimitsToItsEdit) {
    CScrollEdit box;
    ASSERT_TRUE(box.Create("ScrollEdit", "", ui::WS_VISIBLE, ui::Rect(10, 10, 110, 32), &host, 301));
    box.SetIntegerRange(LimitMode::kBoth, 1, 50, true);
    box.SetText("4");
    box.GetEdit().SetFocus();
    box.GetEdit().SetSel(1, 1);
    Pump();
    host.log.clear();
    ui::test::TypeText("9");  // 49 is allowed
    Pump();
    EXPECT_EQ(box.GetText(), "49");
    ui::test::TypeText("9");  // 499 is not
    Pump();
    EXPECT_EQ(box.GetText(), "49");
    // Two keys were typed but only the accepted one sent a notice.
    ASSERT_EQ(host.Count(ui::WM_CUT), 1);
    EXPECT_EQ(host.Of(ui::WM_CUT)[0].wParam, kChangeFromIntegerInput);
    box.Step(+1);
    EXPECT_EQ(box.GetText(), "50");
    // From 50 a further step would reach 51, beyond the maximum even with the half step allowed,
    // so the text stays.
    box.Step(+1);
    EXPECT_EQ(box.GetText(), "50");
}
