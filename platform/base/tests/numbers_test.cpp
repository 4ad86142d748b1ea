/*
 * Checks number parsing and formatting that must give the same results in every process locale.
 * The integer and floating-point tables pin down clamping, prefixes, partial input and the count
 * of characters consumed. A fixture then switches the whole process to a decimal-comma locale,
 * building one if needed, and repeats key cases there, also from a second thread.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <thread>

#include "base/text.h"

extern char** environ;

namespace base {
namespace {

constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();

// Values out of range clamp to the nearest limit instead of wrapping: 2147483648 gives 2147483647.
// A sign must touch its digits, so "- 5" gives 0, and leading zeros do not mean octal, so "0012"
// gives 12.
TEST(NumbersTest, AtoI) {
    const struct {
        const char* text;
        int32_t expected;
    } rows[] = {
        {"42", 42},
        {"  \t\n42x", 42},
        {"-17", -17},
        {"+5", 5},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"2147483647", kMax32},
        {"2147483648", kMax32},
        {"-2147483648", kMin32},
        {"-2147483649", kMin32},
        {"99999999999999999999999", kMax32},
        {"0012", 12},
        {"12.9", 12},
    };
    for (const auto& r : rows) EXPECT_EQ(AtoI(r.text), r.expected) << r.text;
    EXPECT_EQ(AtoI(std::string_view("123", 2)), 12);  // the view's end is respected
    EXPECT_EQ(AtoI64("9223372036854775807"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(AtoI64("9223372036854775808"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(AtoI64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(AtoI64("-99999999999999999999"), std::numeric_limits<int64_t>::min());
    // This value is above the 32-bit limit of 2147483647, so it shows that the 64-bit parse does
    // not narrow on the way.
    EXPECT_EQ(AtoI64(" 2203051030"), 2203051030LL);
}

// A hex prefix counts only when a hex digit follows; otherwise the zero alone is the number, so
// "0x" consumes 1. Radix 0 picks the base from the prefix: "010" is 8 and "0x10" is 16. Radix 1
// and 37 are out of range and consume nothing.
TEST(NumbersTest, StrToLAndStrToUL) {
    const struct {
        const char* text;
        int radix;
        int32_t expected;
        size_t consumed;
    } rows[] = {
        {"ff", 16, 255, 2},
        {"0x1A", 16, 26, 4},
        {"0X1a ", 16, 26, 4},
        {"0x", 16, 0, 1},
        {"0xg", 16, 0, 1},
        {"0x1A", 10, 0, 1},
        {"010", 0, 8, 3},
        {"0x10", 0, 16, 4},
        {"19", 0, 19, 2},
        {" -12abc", 10, -12, 4},
        {"zz", 36, 1295, 2},
        {"12", 1, 0, 0},
        {"12", 37, 0, 0},
        {"", 10, 0, 0},
        {"-", 10, 0, 0},
        {"80000000", 16, kMax32, 8},
        {"-80000000", 16, kMin32, 9},
        {"-80000001", 16, kMin32, 9},
    };
    for (const auto& r : rows) {
        // The start value 99 matches no row, so a call that leaves the count unset is noticed.
        size_t consumed = 99;
        EXPECT_EQ(StrToL(r.text, r.radix, &consumed), r.expected) << r.text << " " << r.radix;
        EXPECT_EQ(consumed, r.consumed) << r.text << " " << r.radix;
    }
    size_t consumed = 0;
    // Minute dates are above INT32_MAX since 2012 and parse unsigned.
    EXPECT_EQ(StrToUL("2203051030", 10, &consumed), 2203051030u);
    EXPECT_EQ(consumed, 10u);
    EXPECT_EQ(StrToUL("4294967295", 10), 4294967295u);
    EXPECT_EQ(StrToUL("4294967296", 10), 4294967295u);
    // A minus sign negates modulo 2^32, so -1 becomes 4294967295, while a value that is too large
    // clamps to the same number.
    EXPECT_EQ(StrToUL("-1", 10), 4294967295u);
    EXPECT_EQ(StrToUL("FFFFFFFF", 16), 4294967295u);
    EXPECT_EQ(StrToUL("x", 10, &consumed), 0u);
    EXPECT_EQ(consumed, 0u);
}

// An exponent without digits is left unread: "1e+" gives 1 and consumes 1. Words such as inf and
// nan and hex floats are not accepted, so "0x1p3" stops after the zero. Overflow gives a signed
// infinity and underflow gives 0, both with the full text consumed.
TEST(NumbersTest, StrToD) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* text;
        double expected;
        size_t consumed;
    } rows[] = {
        {"12.5", 12.5, 4},  {"  -1.5e3x", -1500.0, 8},
        {"+.5", 0.5, 3},    {"5.", 5.0, 2},
        {"1e", 1.0, 1},     {"1e+", 1.0, 1},
        {"2E-2", 0.02, 4},  {".", 0.0, 0},
        {"", 0.0, 0},       {"-", 0.0, 0},
        {"inf", 0.0, 0},    {"nan", 0.0, 0},
        {"0x1p3", 0.0, 1},  {"12,5", 12.0, 2},
        {"1e999", inf, 5},  {"-1e999", -inf, 6},
        {"1e-999", 0.0, 6}, {"007", 7.0, 3},
    };
    for (const auto& r : rows) {
        size_t consumed = 99;
        EXPECT_EQ(StrToD(r.text, &consumed), r.expected) << r.text;
        EXPECT_EQ(consumed, r.consumed) << r.text;
    }
    EXPECT_EQ(AtoF("3.25abc"), 3.25);
    EXPECT_EQ(AtoF(std::string_view("1.25", 3)), 1.2);
}

// Switches the process to a German locale (decimal comma) and back. When the locale is not
// installed, one is compiled into a temporary folder with localedef, if that is available.
class DecimalCommaLocale : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            dir_ = std::filesystem::temp_directory_path() / ("locale-" + std::to_string(getpid()));
            std::filesystem::create_directories(dir_);
            std::string target = (dir_ / "de_DE.UTF-8").string();
            const char* argv[] = {"localedef", "-i",           "de_DE", "-f",
                                  "UTF-8",     target.c_str(), nullptr};
            pid_t pid = 0;
            int status = -1;
            if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv),
                             environ) == 0) {
                waitpid(pid, &status, 0);
            }
            // The C library looks for locales in this folder when setlocale is called, so it must
            // be set before the second attempt. A failed localedef run needs no check of its own,
            // because that attempt then fails too.
            setenv("LOCPATH", dir_.c_str(), 1);
            if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
                GTEST_SKIP() << "no de_DE.UTF-8 locale and none could be built";
            }
        }
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }
    // This runs after a skip in SetUp as well, so neither the locale nor LOCPATH reaches later
    // tests. dir_ is empty when the locale was already installed, and then there is nothing to
    // remove.
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(DecimalCommaLocale, NumbersStayInTheCLocale) {
    // atof stops at the dot because the locale expects a comma. Without this proof the checks
    // below could pass in a plain C locale.
    ASSERT_EQ(std::atof("12.5"), 12.0);  // the environment's own parse is broken here
    size_t consumed = 0;
    EXPECT_EQ(StrToD("12.5", &consumed), 12.5);
    EXPECT_EQ(consumed, 4u);
    EXPECT_EQ(AtoF("-0.125"), -0.125);
    EXPECT_EQ(AtoF("12,5"), 12.0);
    EXPECT_EQ(Format("%.2f|%g|%e", 12.5, 0.5, 1.5), "12.50|0.5|1.500000e+00");
    // Other threads follow the process locale too.
    std::string fromThread;
    // The join comes before the comparison, so fromThread is not read while the thread still
    // writes it.
    std::thread([&] { fromThread = Format("%.1f", 2.5) + Format("|%.3f", AtoF("1.5")); }).join();
    EXPECT_EQ(fromThread, "2.5|1.500");
}

}  // namespace
}  // namespace base
