/*
 * Checks number entry from the plain helper functions up to the controls built on them. The first
 * tests feed tables of cases to the text, formatting, bounding and layout rules with no window at
 * all. The NumericControls tests then create real edits and spins under a host window, send them
 * characters, clicks and keys, and read back the text. The host counts update messages, which
 * shows when a bound parameter reports a change.
 */
#include "formula_tester/numeric_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/value.h"
#include "formula_manager/host_channel.h"
#include "ui/commctrl.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/styles.h"
#include "ui/test_driver.h"

namespace {

TEST(NumberText, AcceptsOnlyNumberShapes) {
    struct Case {
        const char* text;
        bool number;
    };
    // Unfinished entries such as "", "-" and "+5." count as numbers, because typing -1.25 passes
    // through "-" and "-1." on its way. A sign may stand just at the front, and a second point is
    // refused.
    const Case cases[] = {
        {"", true},      {"5", true},    {"-5", true},   {"+5.", true},  {".5", true},
        {"12.75", true}, {"a", false},   {"5-", false},  {"5+1", false}, {"1.2.3", false},
        {"..", false},   {"-", true},    {"--5", false}, {"x1", false},  {" 1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsNumberText(c.text), c.number) << c.text;
    // Code 8 is backspace, which has to pass or nothing could be deleted. Code 13, the Enter key,
    // is not a number key.
    for (unsigned ch : {unsigned('0'), unsigned('9'), 8u, unsigned('+'), unsigned('-'), unsigned('.')})
        EXPECT_TRUE(IsNumberKey(ch)) << ch;
    for (unsigned ch : {unsigned('a'), unsigned(' '), unsigned(','), 13u}) EXPECT_FALSE(IsNumberKey(ch)) << ch;
}

TEST(NumberText, FormatsWithDecimalsAndCutsZeros) {
    struct Case {
        double value;
        int decimals;
        const char* shown;
    };
    // Rounding comes first and cutting after it: 2.4999999 at three decimals becomes 2.500 and
    // then "2.5". Zeros are cut just behind the point, so 10.000 shows as "10" and not as "1".
    const Case cases[] = {
        {2.5, 3, "2.5"},     {3, 3, "3"},         {2.4999999, 3, "2.5"}, {10, 3, "10"},
        {0.5, 3, "0.5"},     {1.234, 2, "1.23"}, {1.235, 2, "1.24"},   {7, 0, "7"},
        {-1.5, 3, "-1.5"},   {100.125, 3, "100.125"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatEditNumber(c.value, c.decimals), c.shown) << c.value << " / " << c.decimals;
    EXPECT_DOUBLE_EQ(PowerOfTen(0), 1.0);
    EXPECT_DOUBLE_EQ(PowerOfTen(5), 100000.0);
    EXPECT_DOUBLE_EQ(PowerOfTen(-4), 0.0001);
    EXPECT_DOUBLE_EQ(PowerOfTen(-1), 0.1);
}

TEST(NumberRange, ClampsOrWraps) {
    struct Case {
        double value;
        bool wrap;
        double shown;
    };
    // The bounds are 1 and 10. Without wrapping, 11 stops at 10 and 0 at 1; with wrapping they
    // come out at the opposite bound, 1 and 10. A value lying on a bound stays there in both
    // modes.
    const Case cases[] = {
        {5, false, 5}, {11, false, 10}, {0, false, 1}, {11, true, 1},
        {0, true, 10}, {10, true, 10},  {1, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(BoundedValue(c.value, 1, 10, c.wrap), c.shown) << c.value << c.wrap;
}

TEST(SpinEditRules, LayoutAndRecentring) {
    struct Case {
        int width, threshold;
        int editRight, spinWidth;
    };
    // The spin takes 15 off the right side: width 100 leaves an edit of 85. Too narrow a control
    // gives the edit the full width and the spin none. Width 50 falls below the threshold for
    // sizing but not below the one for moving, so the same width gives two layouts.
    const Case cases[] = {
        {100, kSpinLayoutThresholdOnSize, 85, 15}, {60, kSpinLayoutThresholdOnSize, 45, 15},
        {50, kSpinLayoutThresholdOnSize, 50, 0},   {50, kSpinLayoutThresholdOnMove, 35, 15},
        {19, kSpinLayoutThresholdOnMove, 19, 0},
    };
    for (const Case& c : cases) {
        const SpinEditLayout l = LayOutSpinEdit(c.width, 20, c.threshold);
        EXPECT_EQ(l.edit.right, c.editRight) << c.width;
        EXPECT_EQ(l.spin.Width(), c.spinWidth) << c.width;
        EXPECT_EQ(l.edit.Height(), 20);
    }
    // A position in the middle, such as 500, still has room both ways, while 1 and 999 have come
    // to the ends. The second argument matters too: position 0 needs recentring with 0 but not
    // with -1.
    EXPECT_FALSE(SpinPositionNeedsRecentre(500, 1));
    EXPECT_TRUE(SpinPositionNeedsRecentre(1, 1));
    EXPECT_TRUE(SpinPositionNeedsRecentre(999, 1));
    EXPECT_TRUE(SpinPositionNeedsRecentre(0, 0));
    EXPECT_FALSE(SpinPositionNeedsRecentre(0, -1));
}

class NumericControls : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
    void SetUp() override {
        // The messages are registered before the host window exists, because Host::WindowProc
        // compares each incoming message with a registered one.
        RegisterLibraryMessages();
        // The host is created visible, since a child window counts as visible only while its
        // parents are.
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "host", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 300,
                                   200, 0, 0));
    }
    void TearDown() override { host_.DestroyWindow(); }
    // SendMessage returns after the edit has handled the key, so the text can be read straight
    // away. The cast keeps a char above 127 from turning into a huge WPARAM through sign
    // extension.
    void Type(ui::Window& edit, const std::string& keys) {
        for (char c : keys) edit.SendMessage(ui::WM_CHAR, ui::WPARAM(static_cast<unsigned char>(c)), 0);
    }

    class Host : public ui::Window {
      public:
        int updates = 0;
        ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
            // The message is counted and still handed on to the base class.
            if (m == GetHostMessages().compileUpdateData) ++updates;
            return ui::Window::WindowProc(m, w, l);
        }
    };
    Host host_;
};

TEST_F(NumericControls, TypingKeepsNumberText) {
    CTavNumEdit edit;
    ASSERT_TRUE(edit.Create(ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect(0, 0, 80, 20), &host_, 10));
    struct Case {
        const char* before;
        const char* typed;
        const char* after;
    };
    // A key that would spoil the number is dropped by itself and the rest still go in: for "3" and
    // "x7" the x is lost and the 7 is appended. Backspace on "12" leaves "1".
    const Case cases[] = {
        {"", "a", ""},       {"5", "-", "5"},    {"1.5", ".", "1.5"}, {".5", ".", ".5"},
        {"", "-1.25", "-1.25"}, {"12", "\b", "1"}, {"3", "x7", "37"},
    };
    for (const Case& c : cases) {
        edit.SetWindowText(c.before);
        // The caret goes behind the last character, so the typed keys append to the text.
        edit.SetSel(int(std::string(c.before).size()), int(std::string(c.before).size()));
        Type(edit, c.typed);
        EXPECT_EQ(edit.GetWindowText(), c.after) << c.before << " + " << c.typed;
    }
    edit.SetValue(2.5);
    EXPECT_EQ(edit.GetWindowText(), "2.5");
    edit.SetValue(3);
    EXPECT_EQ(edit.GetWindowText(), "3");
}

TEST_F(NumericControls, SpinStepsWrapOrStopAtTheBounds) {
    // Each pass starts on a bound and steps past it. From 10 a step up gives 1 when wrapping and
    // stays at 10 otherwise; from 1 a step down gives 10 or stays at 1.
    for (const bool wrap : {true, false}) {
        CTavNumSpinEdit spinEdit;
        ASSERT_TRUE(spinEdit.CreateControl(ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect(0, 0, 100, 22),
                                           &host_, 11));
        spinEdit.SetRange(1, 10, 10, wrap);
        spinEdit.spin().Step(1);
        EXPECT_EQ(spinEdit.edit().GetWindowText(), wrap ? "1" : "10");
        spinEdit.SetRange(1, 10, 1, wrap);
        spinEdit.spin().Step(-1);
        EXPECT_EQ(spinEdit.edit().GetWindowText(), wrap ? "10" : "1");
        spinEdit.DestroyWindow();
    }
}

TEST_F(NumericControls, SpinButtonPressStepsTheBuddy) {
    CTavNumSpinEdit spinEdit;
    ASSERT_TRUE(spinEdit.CreateControl(ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect(0, 0, 100, 22), &host_, 11));
    spinEdit.SetRange(0, 100, 5, false);
    spinEdit.SetStep(2.5);
    ui::test::PumpUntilIdle(100);
    // The upper half of the spin is its up arrow.
    ui::test::Click(spinEdit.spin().m_hWnd, ui::Point(7, 3));
    ui::test::PumpUntilIdle(100);
    EXPECT_EQ(spinEdit.edit().GetWindowText(), "7.5");
    // Page Up is ten steps.
    spinEdit.SetStep(1.0);
    // The key goes to the combined control and not to its edit. With step 1 it adds 10, so 7.5
    // becomes 17.5, and Page Down takes the same 10 off. The fraction survives, as values are not
    // snapped to multiples of the step.
    spinEdit.SendMessage(ui::WM_KEYDOWN, ui::VK_PRIOR, 0);
    EXPECT_EQ(spinEdit.edit().GetWindowText(), "17.5");
    spinEdit.SendMessage(ui::WM_KEYDOWN, ui::VK_NEXT, 0);
    EXPECT_EQ(spinEdit.edit().GetWindowText(), "7.5");
}

TEST_F(NumericControls, SizeAndMoveLayOutTheSpinDifferently) {
    CTavNumSpinEdit spinEdit;
    ASSERT_TRUE(spinEdit.CreateControl(ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect(0, 0, 100, 22), &host_, 11));
    auto spinWidth = [&] {
        ui::Rect r;
        spinEdit.spin().GetWindowRect(&r);
        return r.Width();
    };
    EXPECT_EQ(spinWidth(), kSpinWidth);
    // Width 50 is under the sizing threshold, so MoveWindow takes the spin away. Move with the
    // very same rectangle brings it back, so it must lay the control out by its own threshold even
    // when the size has not changed.
    spinEdit.MoveWindow(0, 0, 50, 22);
    EXPECT_EQ(spinWidth(), 0);
    spinEdit.Move(0, 0, 50, 22);
    EXPECT_EQ(spinWidth(), kSpinWidth);
}

TEST_F(NumericControls, BoundParameterTakesTheClampedValueAtOnce) {
    CNumericValue parameter;
    parameter.SetMin(1);
    parameter.SetMax(10);
    parameter.SetValue(4);
    CSpinEditEx control;
    // The control is created hidden and stays so after Attach; MoveTo is what shows it.
    ASSERT_TRUE(control.Create(&host_, ui::Rect(0, 0, 80, 22), 12));
    EXPECT_FALSE(control.IsWindowVisible());
    control.Attach(&parameter);
    EXPECT_EQ(control.edit().GetWindowText(), "4");
    // Attaching fills the edit from the parameter without reporting an update, because nothing has
    // been changed by the user yet.
    EXPECT_EQ(host_.updates, 0);
    control.MoveTo(10, 10);
    EXPECT_TRUE(control.IsWindowVisible());

    control.edit().SetWindowText("");
    // The entry 50 goes to the parameter as 10, its maximum, while the edit keeps "50". Rewriting
    // the text at every key would get in the way of someone still typing.
    Type(control.edit(), "50");
    EXPECT_DOUBLE_EQ(parameter.GetValue(), 10.0);
    EXPECT_GT(host_.updates, 0);
    EXPECT_EQ(control.edit().GetWindowText(), "50");
    // Leaving the edit shows the clamped value.
    control.edit().SendMessage(ui::WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(control.edit().GetWindowText(), "10");

    // A value that is not a parameter unbinds.
    CNumericValue plain;
    // Without the numeric flag the value is refused, and the earlier parameter is let go as well.
    // The backspace that follows therefore leaves it at 10.
    plain.RemoveFlag(kValueNumeric);
    control.Attach(&plain);
    EXPECT_EQ(control.attached(), nullptr);
    Type(control.edit(), "\b");
    EXPECT_DOUBLE_EQ(parameter.GetValue(), 10.0);
}

}  // namespace
