#include "base/text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "testing/gbk_print.h"

namespace base {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
constexpr size_t npos = std::string::npos;

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The literals below are GBK (the compiler's execution character set); check the bytes once so
// that a wrong build setting shows here and not as odd failures elsewhere.
TEST(GbkTextTest, LiteralsAreGbk) {
    EXPECT_EQ(std::string("啊你"), "\xB0\xA1\xC4\xE3");
    EXPECT_EQ(std::string("誠"), "\xD5\x5C");  // trail 0x5C
    EXPECT_EQ(std::string("亅"), "\x81\x7C");  // trail 0x7C
    EXPECT_EQ(std::string("丂"), "\x81\x40");  // trail 0x40
    EXPECT_EQ(std::string("癮"), "\xB0\x61");  // trail 'a'
    EXPECT_EQ(std::string("ａ"), "\xA3\xE1");
    EXPECT_EQ(std::string("∧"), "\xA1\xC4");
}

// Every pair that glibc's GBK decoder takes as one character must be one character to our
// walker, and must convert both ways.
TEST(GbkTextTest, EveryGbkCharacterAgreesWithIconv) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string all, allUtf8;
    int decoded = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0x00; trail <= 0xFF; ++trail) {
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            char out[8];
            char* src = in;
            char* dst = out;
            size_t srcLeft = 2, dstLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
            // Only pairs that decode as one character (0x80 alone is a character to glibc).
            size_t codePoints = 0;
            for (char* q = out; q < dst; ++q) codePoints += (*q & 0xC0) != 0x80;
            if (rc == static_cast<size_t>(-1) || srcLeft != 0 || codePoints != 1) continue;
            std::string pair(in, 2);
            ASSERT_TRUE(IsLeadByte(lead) && IsTrailByte(trail)) << std::hex << lead << " " << trail;
            ASSERT_EQ(CharLength(pair, 0), 2u) << std::hex << lead << " " << trail;
            all += pair;
            allUtf8.append(out, static_cast<size_t>(dst - out));
            ++decoded;
        }
    }
    iconv_close(cd);
    EXPECT_GT(decoded, 21000);
    std::string utf8, back;
    ASSERT_TRUE(GbkToUtf8(all, &utf8));
    EXPECT_EQ(utf8, allUtf8);
    ASSERT_TRUE(Utf8ToGbk(utf8, &back));
    EXPECT_EQ(back, all);
}

TEST(GbkTextTest, CharLengthOfBrokenText) {
    EXPECT_EQ(CharLength("a", 0), 1u);
    EXPECT_EQ(CharLength("\x81", 0), 1u);      // lead byte at the end
    EXPECT_EQ(CharLength("\x81\x30", 0), 1u);  // not followed by a trail byte
    EXPECT_EQ(CharLength("\x81\x7F", 0), 1u);
    EXPECT_EQ(CharLength("\xFF\x40", 0), 1u);  // 0xFF is no lead byte
    EXPECT_EQ(CharLength("a", 1), 0u);
}

TEST(GbkTextTest, Conversions) {
    std::string out = "stale";
    ASSERT_TRUE(GbkToUtf8("黄金 Ag", &out));
    EXPECT_EQ(out, U8(u8"黄金 Ag"));
    ASSERT_TRUE(Utf8ToGbk(U8(u8"白银ｚ"), &out));
    EXPECT_GBK_EQ(out, "白银ｚ");
    ASSERT_TRUE(GbkToUtf8(std::string("a\0b", 3), &out));  // embedded NUL kept
    EXPECT_EQ(out, std::string("a\0b", 3));

    // Undecodable input is refused and leaves nothing behind.
    out = "stale";
    EXPECT_FALSE(GbkToUtf8("ab\x81", &out));
    EXPECT_EQ(out, "");
    out = "stale";
    EXPECT_FALSE(Utf8ToGbk("\xC3", &out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(Utf8ToGbk(U8(u8"a😀"), &out));  // no GBK form

    // The lossy forms replace what does not convert.
    EXPECT_EQ(Utf8FromGbk("中\x81"), U8(u8"中?"));
    EXPECT_GBK_EQ(GbkFromUtf8(U8(u8"中😀文")), "中?文");
}

TEST(GbkTextTest, Utf16LeToGbk) {
    // "中文", then U+1F600 as a surrogate pair (no GBK form), then 'A'.
    const std::string utf16("\x2D\x4E\x87\x65\x3D\xD8\x00\xDE\x41\x00", 10);
    std::string out;
    ASSERT_TRUE(Utf16LeToGbk(utf16, &out));
    EXPECT_GBK_EQ(out, "中文?A");
    EXPECT_FALSE(Utf16LeToGbk(std::string("\x41", 1), &out));  // odd byte count
    ASSERT_TRUE(Utf16LeToGbk("", &out));
    EXPECT_EQ(out, "");
}

struct FindRow {
    const char* hay;
    const char* needle;
    size_t from;
    size_t expected;
};

TEST(GbkTextTest, FindTextStepsOverCharacters) {
    const FindRow rows[] = {
        {"啊你", "∧", 0, npos},  // trail A1 + lead C4 is no "∧"
        {"啊∧你", "∧", 0, 2},
        {"誠\\", "\\", 0, 2},  // trail 0x5C is no backslash
        {"誠", "\\", 0, npos},
        {"亅|", "|", 0, 2},  // trail 0x7C is no '|'
        {"丂@", "@", 0, 2},  // trail 0x40 is no '@'
        {"癮a", "a", 0, 2},  // trail 'a' is no 'a'
        {"ab誠ab", "ab", 1, 4},
        {"ab誠ab", "ab", 3, 4},  // a start inside a character moves past it
        {"啊啊ab", "啊", 1, 2},
        {"啊啊ab", "啊", 3, npos},
        {"x啊你", "∧", 2, npos},  // a start on a trail A1 must not see "∧"
        {"ab", "", 1, 1},
        {"ab", "b", 3, npos},
        {"中文", "\xD6", 0, npos},  // a needle must match whole characters
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing_support::Readable(r.hay) + " / " +
                     testing_support::Readable(r.needle));
        EXPECT_EQ(FindText(r.hay, r.needle, r.from), r.expected);
    }
}

TEST(GbkTextTest, CharacterSearches) {
    EXPECT_EQ(FindChar("誠\\a", '\\'), 2u);
    EXPECT_EQ(FindChar("誠", '\\'), npos);
    EXPECT_EQ(FindChar("a\\b\\", '\\', 2), 3u);
    EXPECT_EQ(ReverseFindChar("C:\\誠\\x", '\\'), 5u);
    EXPECT_EQ(ReverseFindChar("誠x", '\\'), npos);
    EXPECT_EQ(FindOneOf("a亅丂|b", "|@"), 5u);
    EXPECT_EQ(FindOneOf("ab中文", "文x"), 4u);  // double-byte members of the set
    EXPECT_EQ(FindNoCase("ABC誠x", "c誠X"), 2u);
    EXPECT_EQ(FindNoCase("癮", "A"), npos);    // trail bytes are never folded
    EXPECT_EQ(FindNoCase("xｂ", "Ｂ"), npos);  // full-width letters are not folded here
}

TEST(GbkTextTest, ReplaceTokenizeSplit) {
    EXPECT_GBK_EQ(ReplaceAll("誠\\誠\\", "\\", "/"), "誠/誠/");
    EXPECT_GBK_EQ(ReplaceAll("啊你", "∧", "x"), "啊你");
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");

    EXPECT_THAT(Tokenize("  a 誠  b ", " "), ElementsAre("a", "誠", "b"));
    EXPECT_THAT(Tokenize("亅|x,,y", "|,"), ElementsAre("亅", "x", "y"));
    EXPECT_THAT(Tokenize("", " "), ElementsAre());
    EXPECT_THAT(SplitText("誠|a||亅|", '|'), ElementsAre("誠", "a", "", "亅", ""));
    EXPECT_THAT(SplitText("", ','), ElementsAre(""));
}

TEST(GbkTextTest, TruncationBoundaries) {
    const std::string s = "a中文";  // 61 D6 D0 CE C4
    const size_t expected[] = {0, 1, 1, 3, 3, 5, 5};
    for (size_t max = 0; max < std::size(expected); ++max) {
        EXPECT_EQ(CharBoundary(s, max), expected[max]) << max;
        EXPECT_EQ(TruncateText(s, max), s.substr(0, expected[max])) << max;
    }
    EXPECT_EQ(CharBoundary("ab\x81", 3), 3u);  // a broken lead byte counts as one
    EXPECT_EQ(CharBoundary("ab\x81", 2), 2u);
    // Names cut to a fixed field width: 32 bytes of double-byte text after one ASCII byte.
    std::string name = "x";
    for (int i = 0; i < 20; ++i) name += "金";
    EXPECT_EQ(TruncateText(name, 32).size(), 31u);
    EXPECT_EQ(TruncateText(name, 8).size(), 7u);
}

TEST(GbkTextTest, Trimming) {
    EXPECT_EQ(TrimText(" \t a b \r\n\v\f"), "a b");
    EXPECT_EQ(TrimLeftText("  a "), "a ");
    EXPECT_EQ(TrimRightText("  a "), "  a");
    EXPECT_GBK_EQ(TrimText("　中　"), "　中　");  // A1 A1 only in the wide form
    EXPECT_GBK_EQ(TrimTextWide(" 　中 　 "), "中");
    EXPECT_GBK_EQ(TrimTextWide("　　"), "");
    // "啊" ends in A1: followed by A1 A1 that is a wide blank; followed by a lone A1 it is not.
    EXPECT_EQ(TrimTextWide("\xB0\xA1\xA1\xA1"), "\xB0\xA1");
    EXPECT_EQ(TrimTextWide("\xB0\xA1\xA1"), "\xB0\xA1\xA1");
}

TEST(GbkTextTest, CaseFolding) {
    EXPECT_EQ(CompareNoCase("abc", "ABC"), 0);
    EXPECT_LT(CompareNoCase("a", "B"), 0);
    EXPECT_GT(CompareNoCase("b", "A"), 0);
    EXPECT_LT(CompareNoCase("ab", "ABC"), 0);
    EXPECT_NE(CompareNoCase("\xB0\x61", "\xB0\x41"), 0);  // trail 'a' vs trail 'A'
    EXPECT_TRUE(EqualsNoCase("Setting誠", "SETTING誠"));
    EXPECT_FALSE(EqualsNoCase("癮", "\xB0\x41"));
    EXPECT_FALSE(EqualsNoCase("a", "ab"));

    EXPECT_GBK_EQ(ToUpperText("abcａｚ中α癮"), "ABCＡＺ中α癮");
    EXPECT_GBK_EQ(ToLowerText("ABCＡＺ中Α\xB0\x41"), "abcａｚ中Α\xB0\x41");
    EXPECT_EQ(ToUpperText("\xA3"), "\xA3");  // a lone lead byte stays
}

TEST(GbkTextTest, MbcsOrderingComparesCharacters) {
    EXPECT_EQ(CompareMbcs("中", "中"), 0);
    EXPECT_LT(CompareMbcs("中", "中a"), 0);
    EXPECT_LT(CompareMbcs("a", "b"), 0);
    EXPECT_LT(CompareMbcs("z", "啊"), 0);
    // A single 0xFF (no lead byte) is below every double-byte character, unlike byte order.
    EXPECT_LT(CompareMbcs("\xFF", "丂"), 0);
    EXPECT_TRUE(IsSpaceChar(' ') && IsSpaceChar('\t') && !IsSpaceChar(0xA1));
    EXPECT_TRUE(IsAlphaChar('q') && !IsAlphaChar('1') && !IsAlphaChar(0xB0));
}

TEST(FormatTest, OriginalRuntimeForms) {
    EXPECT_EQ(Format("%i|%5.2f|%-.3f|%.f|%2.f", 7, 12.5, 1.0, 2.4, 3.0), "7|12.50|1.000|2| 3");
    EXPECT_EQ(Format("%hx|%0x|%6s|%-6s|", 0x12345, 255, "ab", "cd"), "2345|ff|    ab|cd    |");
    EXPECT_EQ(Format("%.lf", 2.6), "3");
    EXPECT_EQ(Format("%e", 12345.678), "1.234568e+04");
    EXPECT_GBK_EQ(Format("%-6s|", "中"), "中    |");  // widths count bytes
    EXPECT_EQ(Format("%s", "%s%d%n"), "%s%d%n");      // an argument is never a format
    EXPECT_EQ(Format("%lld", -(1LL << 40)), "-1099511627776");
    std::string longText(1000, 'x');
    EXPECT_EQ(Format("<%s>", longText.c_str()), "<" + longText + ">");
}

TEST(FormatTest, SingleLReadsThirtyTwoBits) {
    // An int32 argument read as 64 bits would show its zero-extended form (4294967295).
    EXPECT_EQ(FormatDynamic("%ld|%lx|%lu|%li", -1, -1, 7u, -5), "-1|ffffffff|7|-5");
    EXPECT_EQ(FormatDynamic("%s %lx", "prog", 0x1a2b), "prog 1a2b");
    EXPECT_EQ(FormatDynamic("%I64d|%I64u|%lld", 1LL << 40, 1ULL << 63, -3LL),
              "1099511627776|9223372036854775808|-3");
    EXPECT_EQ(FormatDynamic("%I32d|%Id", -2, -3), "-2|-3");
    EXPECT_EQ(FormatDynamic("%.2lf|%lf", 1.5, 2.0), "1.50|2.000000");
    // A format built at run time, as "%%0%dld" does.
    std::string fmt = Format("%%0%dld", 5);
    EXPECT_EQ(fmt, "%05ld");
    EXPECT_EQ(FormatDynamic(fmt.c_str(), 42), "00042");
    EXPECT_EQ(FormatDynamic("100%%"), "100%");
}

}  // namespace
}  // namespace base
