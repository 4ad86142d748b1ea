// Money texts: grouping, cutting and rounding by the digits of the text, exponent forms and
// texts that are not numbers.
#include <gtest/gtest.h>

#include "trading/shell/money_text.h"

using namespace trading::shell;

TEST(MoneyText, FormatMoneyCases) {
    struct Case {
        const char* text;
        bool round;
        const char* shown;
    } cases[] = {
        {"2500000", false, "2,500,000.00"},
        {"-1234.5", false, "-1,234.50"},
        {"0.125", true, "0.13"},
        {"0.125", false, "0.12"},
        {"999.995", true, "1,000.00"},  // the carry runs into the integer part
        {"999.995", false, "999.99"},
        {"-0.001", true, "-0.00"},
        {".5", false, "0.50"},
        {"123", false, "123.00"},
        {"5.", false, "5.00"},
        {"9999999999.999", true, "10,000,000,000.00"},  // beyond 32 bits
        // Not numbers: shown as they came.
        {"", false, ""},
        {"abc", false, "abc"},
        {"-", false, "-"},
        {"1.2.3", false, "1.2.3"},
        {"1-2", false, "1-2"},
        // Exponent forms are written out first, rounded to two decimals.
        {"9.876543E+003", false, "9,876.54"},
        {"9.8765432E7", false, "98,765,432.00"},
        {"1E3", false, "1,000.00"},
        {"-1.5E2", false, "-150.00"},
        {"1.25E-1", false, "0.13"},
        {"5E-3", false, "0.01"},
        {"1.5E", false, "1.5E"},
        {"abcE5", false, "abcE5"},
        {"1E99999", false, "1E99999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMoney(c.text, c.round), c.shown) << c.text << " round " << c.round;
}

TEST(MoneyText, DigitRoundingAndIncrement) {
    struct Case {
        const char* integer;
        const char* fraction;
        int digits;
        const char* rounded;
    } cases[] = {
        {"2", "3449", 2, "2.35"},  // a run of 4s followed by a 9 rounds up
        {"2", "3444", 2, "2.34"},  // a run of 4s to the end does not
        {"2", "345", 2, "2.35"},
        {"0", "995", 2, "1.00"},
        {"007", "12", 1, "7.1"},
        {"", "5", 0, "1."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundDecimalText(c.integer, c.fraction, c.digits), c.rounded) << c.fraction;

    std::string digits = "1299";
    EXPECT_EQ(IncrementDigits(digits), 0);
    EXPECT_EQ(digits, "1300");
    digits = "999";
    EXPECT_EQ(IncrementDigits(digits), 1);
    EXPECT_EQ(digits, "000");
    digits.clear();
    EXPECT_EQ(IncrementDigits(digits), 1);
}

TEST(MoneyText, ScientificToFixedOwnCases) {
    EXPECT_EQ(ScientificToFixed("9.876543E+003", 8), "9876.54");
    EXPECT_EQ(ScientificToFixed("9.8765432E7", 9), "98765432.00");
    EXPECT_EQ(ScientificToFixed("1.23456E2", 7), "123.46");
    EXPECT_EQ(ScientificToFixed("x", 5), "x");  // the position lies outside the text
}
