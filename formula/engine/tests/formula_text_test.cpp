/*
 * Checks the text helpers for numbers, delimited lists and double-byte strings, mostly through
 * tables of input and expected result. Output arguments are often filled with old content first,
 * so that a helper which leaves them untouched fails.
 */
#include "formula/formula_text.h"

#include <gtest/gtest.h>

#include "testing/gbk_print.h"

TEST(TrimNumberText, RemovesSuperfluousZeros) {
    // Zeros go from one end only: "05.0" loses its fraction but keeps the leading zero, while "05"
    // loses that zero.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"1.500", "1.5"}, {"2.00", "2"},  {"0.00", "0"}, {"05.0", "05"},  {"05", "5"},
        {"10", "10"},     {"100", "100"}, {"3.0", "3"},  {"0.50", "0.5"}, {"12", "12"},
        {"", ""},         {".", ""},      {"7", "7"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimNumberText(c.in), c.out) << c.in;
}

TEST(TokenizeString, RunsOfDelimitersGiveNoEmptyTokens) {
    std::vector<std::string> tokens{"old"};
    EXPECT_EQ(TokenizeString(",A,,B,", ",", &tokens), 2);
    EXPECT_EQ(tokens, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(TokenizeString(",,,", ",", &tokens), 0);
    EXPECT_TRUE(tokens.empty());
    // Each character of the delimiter string separates on its own.
    EXPECT_EQ(TokenizeString("a b;c", " ;", &tokens), 3);
}

TEST(JoinTokens, EveryTokenIsFollowedBySeparator) {
    EXPECT_EQ(JoinTokens(",A,,B,", ",", "|"), "A|B|");
    EXPECT_EQ(JoinTokens(",A,,B,", ","), "AB");
    EXPECT_EQ(JoinTokens("", ",", "|"), "");
}

TEST(SplitAtWidth, KeepsDoubleByteCharactersWhole) {
    const std::string text = "中文字";
    // Widths count bytes, two for each of these characters. Width 3 admits the second character
    // because it starts at byte 2, and width is then set to the 4 bytes really taken.
    const struct {
        int width;
        std::string head;
        int widthAfter;
        std::string rest;
    } cases[] = {
        {3, "中文", 4, "字"},  // the second character ends one byte beyond the width
        {4, "中文", 4, "字"},  {2, "中", 2, "文字"},
        {1, "中", 2, "文字"},  {0, "", 0, "中文字"},  // no head: the whole text is the rest
        {-5, "", 0, "中文字"}, {100, "中文字", 6, ""},
    };
    for (const auto& c : cases) {
        int width = c.width;
        std::string rest = "old";
        EXPECT_GBK_EQ(SplitAtWidth(text, &width, &rest), c.head);
        EXPECT_EQ(width, c.widthAfter) << c.width;
        EXPECT_GBK_EQ(rest, c.rest);
    }
}

TEST(SplitAtWidth, DropsControlCharactersAndStopsAtNul) {
    int width = 3;
    std::string rest;
    // Control characters use up no width and are removed from the rest too.
    EXPECT_EQ(SplitAtWidth("ab\r\ncd\tef", &width, &rest), "abc");
    EXPECT_EQ(width, 3);
    EXPECT_EQ(rest, "def");

    width = 10;
    EXPECT_EQ(SplitAtWidth(std::string("a,b\0zz", 6), &width, &rest), "a,b");
    EXPECT_EQ(rest, "");

    // A lead byte without its second byte at the end is no character.
    width = 10;
    EXPECT_EQ(SplitAtWidth("ab\xD6", &width, nullptr), "ab");
    EXPECT_EQ(width, 2);
}
