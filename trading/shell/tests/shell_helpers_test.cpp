// Text rules of passwords and addresses, dates and numbers.
#include "trading/shell/shell_helpers.h"

#include <gtest/gtest.h>

#include "trading/shell/account_dialogs.h"

namespace {

using namespace trading::shell;

// Pins the results of the shell's plain text, date and number functions, with no window or fixture
// involved. The password table has one row for each outcome to be told apart, and the expected
// text shows which rule speaks first when several are broken. The other tests set accepted input
// beside input just over the limit.
TEST(PasswordRulesTest, ChangeRulesInTheirOrder) {
    struct Case {
        const char* oldPw;
        const char* newPw;
        const char* confirm;
        const char* error;
    } cases[] = {
        {"abc12", "abc456", "abc456", "密码不能小于6位"},
        {"abc123", "abc456", "abc457", "两次输入的密码不一致！"},
        {"abc123", "abc123", "abc123", "新密码不能和旧的密码相同！"},
        {"abc123", "123456", "123456", "密码不能为连续的数字！"},
        {"abc123", "654321", "654321", "密码不能为连续的数字！"},
        {"abc123", "111358", "111358", "密码不能有连续三位相同的数字！"},
        {"abc123", "113358", "113358", "密码必须包含数字、英文字符！"},
        {"abc123", "abcdef", "abcdef", "密码必须包含数字、英文字符！"},
        {"abc123", "aaa111", "aaa111", ""},
        {"abc123", "xyz789", "xyz789", ""},
    };
    // 111358 breaks two rules, three equal digits and no letter, and must report the first. aaa111
    // passes: its repeats do not count once letters and digits are mixed.
    for (const Case& c : cases)
        EXPECT_EQ(PasswordChangeError(c.oldPw, c.newPw, c.confirm), c.error) << c.newPw;
}

TEST(TextRulesTest, SequencesRepeatsAndAddresses) {
    EXPECT_FALSE(IsSequentialChars("a"));
    // A falling run counts as a sequence too.
    EXPECT_TRUE(IsSequentialChars("cba"));
    EXPECT_TRUE(HasRepeatedChars("a111b", 3));
    EXPECT_FALSE(HasRepeatedChars("11", 3));
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsValidEmail("a.b-c_d@x.cn"));
    for (const char* bad : {"@x.cn", "a@", "a@@b", "a b@c", "a@b@c", "\xD6\xD0@x.cn", ""})
        EXPECT_FALSE(IsValidEmail(bad)) << bad;
}

TEST(DateTextTest, ImpossibleDatesGiveZero) {
    EXPECT_NE(DateTextToTime("20240229"), 0);
    // No date may roll over: 20240431 must not become 1 May. 2023 has no 29 February, and seven
    // digits are too few.
    for (const char* bad : {"20230229", "20241301", "20240100", "2024010", "abcdefgh", "20240431"})
        EXPECT_EQ(DateTextToTime(bad), 0) << bad;
    EXPECT_EQ(FormatDateText("20240102"), "2024-01-02");
    // Text of the wrong length comes back unchanged.
    EXPECT_EQ(FormatDateText("2024010"), "2024010");
    EXPECT_EQ(FormatTimeText("093005"), "09:30:05");
}

TEST(NumberTest, ComparisonsAndChecks) {
    EXPECT_EQ(CompareValues(1.0005, 1.0), -1);
    EXPECT_EQ(CompareValues(1.01, 1.0), 1);
    // A difference this small counts as equal.
    EXPECT_EQ(CompareValues(1.0000005, 1.0), 0);
    EXPECT_TRUE(IsNonPositive(0.0000005));
    EXPECT_TRUE(IsNonPositive(-3));
    // Cuts towards zero: -2.7 gives -2, not -3.
    EXPECT_EQ(RoundToInt(-2.7), -2);
    EXPECT_TRUE(IsNumberText("-1.5"));
    EXPECT_FALSE(IsNumberText("-"));
    EXPECT_FALSE(IsNumberText("1.2.3"));
    EXPECT_EQ(RandomDigits(6).size(), 6u);
}

TEST(NetOperatorTest, LastOperatorWhoseCodeBeginsWithTheStoredText) {
    EXPECT_EQ(SelectNetOperator(""), 2);
    // The result is an index into the operator list, or -1 when no code begins with the text.
    EXPECT_EQ(SelectNetOperator("3"), 1);
    EXPECT_EQ(SelectNetOperator("9"), -1);
}

}  // namespace
