// The input filters of the edit boxes and the amount in words.
#include "trading/shell/base_dialog.h"

#include <gtest/gtest.h>

namespace {

using namespace trading::shell;

// Pins the zero handling. A run of zeros between digits gives one 零 (10005 is 壹万零伍), zeros at the
// end give none, and 100001000 writes no 万 for its empty group. 整 closes whole amounts only, so
// 1.05 ends in 分.
TEST(AmountInWordsTest, CapitalNumerals) {
    struct Case {
        const char* amount;
        const char* words;
    } cases[] = {
        {"20345", "贰万零叁佰肆拾伍元整"},
        {"10005", "壹万零伍元整"},
        {"10000", "壹万元整"},
        {"0.5", "零元伍角"},
        {"1.05", "壹元伍分"},
        {"1.00", "壹元整"},
        {"100000000", "壹亿元整"},
        {"100001000", "壹亿零壹仟元整"},
        {"100000100", "壹亿零壹佰元整"},
        {"", ""},
    };
    // The amount is streamed because all rows share this one expectation.
    for (const Case& c : cases) EXPECT_EQ(AmountInWords(c.amount), c.words) << c.amount;
}

TEST(FilterTest, ModesDigitsAndLimits) {
    // Fixes two whole digits and two decimals, with -1 where later cases pass a maximum length of
    // 16. The two numbers after the text are the selection's start and end.
    const auto dec = [](const std::string& t, int s, int e, unsigned ch) {
        return FilterAccepts(FilterMode::kDecimal, 2, 2, -1, t, s, e, ch);
    };
    EXPECT_FALSE(dec("12", 2, 2, '3'));
    EXPECT_TRUE(dec("12", 0, 2, '3'));  // a selection is replaced
    // The point does not count as a third whole digit.
    EXPECT_TRUE(dec("12", 2, 2, '.'));
    EXPECT_TRUE(dec("12.3", 4, 4, '4'));
    EXPECT_FALSE(dec("12.34", 5, 5, '5'));
    // A point needs a digit before it.
    EXPECT_FALSE(dec("", 0, 0, '.'));
    // Appending would give "05"; the next case types in front of the zero and gives "50".
    EXPECT_FALSE(FilterAccepts(FilterMode::kWholeNumber, 100, 100, -1, "0", 1, 1, '5'));
    EXPECT_TRUE(FilterAccepts(FilterMode::kWholeNumber, 100, 100, -1, "0", 0, 0, '5'));
    const std::string sixteen(16, 'a');
    EXPECT_FALSE(FilterAccepts(FilterMode::kLettersAndDigits, 100, 100, 16, sixteen, 16, 16, 'b'));
    // Character 8 is Backspace, which has to work in a full box.
    EXPECT_TRUE(FilterAccepts(FilterMode::kLettersAndDigits, 100, 100, 16, sixteen, 16, 16, 8));
    // Ctrl+A selects the whole text even when full; Ctrl+V would bring in refused characters.
    EXPECT_TRUE(FilterAccepts(FilterMode::kLettersAndDigits, 100, 100, 16, sixteen, 16, 16, 0x01));
    EXPECT_TRUE(FilterAccepts(FilterMode::kDigits, 100, 100, -1, "12", 2, 2, 0x01));
    EXPECT_FALSE(FilterAccepts(FilterMode::kLettersAndDigits, 100, 100, 16, "", 0, 0, 0x16));
    EXPECT_FALSE(FilterAccepts(FilterMode::kLettersAndDigits, 100, 100, 16, "", 0, 0, '#'));
    // Eleven whole digits are full, so a twelfth is refused.
    EXPECT_FALSE(MoneyAccepts("12345678901", 11, '2'));
    EXPECT_FALSE(MoneyAccepts("1.25", 4, '3'));
    EXPECT_TRUE(MoneyAccepts("1.2", 3, '3'));
}

}  // namespace

#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/styles.h"
#include "ui/test_driver.h"

namespace {

class PickReceiver : public ui::Window {
  public:
    int year = 0, month = 0;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        // The picker reports the year in wParam and the month in lParam.
        if (m == trading::shell::kMonthPickedMessage) {
            year = static_cast<int>(w);
            month = static_cast<int>(l);
            return 0;
        }
        return ui::Window::WindowProc(m, w, l);
    }
};

TEST(MonthPickerTest, YearStepsAndMonthButtons) {
    ui::test::InitHeadless();
    PickReceiver parent;
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, "p", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 300, 200, 0, 0));
    trading::shell::CMonthCalendarDlg picker;
    ASSERT_TRUE(picker.CreateIn(&parent, 0, 0));
    // Read from the picker, so the test does not depend on today's date.
    const int year = picker.Year();
    // Each 1135 command steps one year back, and the label 1122 has to follow.
    picker.SendMessage(ui::WM_COMMAND, 1135, 0);
    picker.SendMessage(ui::WM_COMMAND, 1135, 0);
    EXPECT_EQ(picker.GetDlgItemText(1122), std::to_string(year - 2));
    picker.SendMessage(ui::WM_COMMAND, 1125, 0);  // "3月"
    // Runs the queue, so that a posted pick has arrived before the parent's fields are read.
    ui::test::PumpUntilIdle(500);
    EXPECT_EQ(parent.year, year - 2);
    EXPECT_EQ(parent.month, 3);
    picker.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace
