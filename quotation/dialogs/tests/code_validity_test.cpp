/*
 * Checks two rules for quote codes with tables of cases: which six-byte codes are valid in which
 * market, and how large the real-time record is for a market and code. Both tests build their
 * CodeInfo through the Code helper and print the market and code on a mismatch, so the failing row
 * can be found.
 */
#include "dialogs/code_validity.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies exactly six bytes, so a shorter literal must spell out its NULs: "XAU\0\0\0" is three
// letters and three NULs.
CodeInfo Code(uint16_t market, const char* bytes6) {
    CodeInfo c;
    c.marketType = market;
    std::memcpy(c.code, bytes6, 6);
    return c;
}

TEST(CodeValidity, CodesOfLettersAndDigitsWithTrailingNulsFromTheFourth) {
    struct Case {
        uint16_t market;
        const char* code;
        bool valid;
    };
    const Case cases[] = {
        {0x1101, "600000", true},  {0x1101, "60000\0", true}, {0x1101, "6000\0\0", true},
        {0x1101, "60\0\0\0\0", false}, {0x1101, "60-000", false}, {0x2101, "000050", false},
        {0x6101, "AU9999", true},  {0x8101, "usdcny", true},  {0x4201, "AU26 6", false},
        {0x3101, "600000", false}, {0x5201, "XAU\0\0\0", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidCode(Code(c.market, c.code)), c.valid) << c.market << " " << c.code;
}

TEST(CodeValidity, RecordSizesByMarketAndContract) {
    struct Case {
        uint16_t market;
        const char* code;
        int base;
        int size;
    };
    // The contract counts as well as the market: under 0x6101, AG998 gives 164 but AG999 gives
    // 112. For 0x3101 the result is 0 although the base is 32.
    const Case cases[] = {
        {0x1100, "1A0001", 0, 80},   // an index: exchange bits, kind 0
        {0x1101, "600000", 0, 112},  // the same exchange, kind 1
        {0x110E, "000300", 0, 80},   // kind 14
        {0x1001, "600000", 0, 112},  // no exchange bits: no index
        {0x2101, "00005\0", 0, 108},
        {0x6101, "AG999\0", 0, 112}, {0x6101, "AG998\0", 0, 164}, {0x6101, "AU1000", 0, 112},
        {0x6101, "AU10\0\0", 0, 164}, {0x6102, "AUTD\0\0", 0, 164}, {0x6101, "AU50\0\0", 0, 112},
        {0x6301, "ANY\0\0\0", 0, 112}, {0x5101, "X\0\0\0\0\0", 0, 112}, {0x5201, "XAU\0\0\0", 0, 164},
        {0x8101, "USDCNY", 32, 56},  {0x3101, "600000", 32, 0},
    };
    for (const Case& c : cases) {
        const CodeInfo code = Code(c.market, c.code);
        EXPECT_EQ(GetRealTimeSize(&code, c.base), c.size) << std::hex << c.market << " " << c.code;
    }
    EXPECT_EQ(GetRealTimeSize(nullptr, 32), 0);
    // Both words have a zero low byte, so the exchange bits decide.
    EXPECT_TRUE(IsIndexType(0x1200));
    EXPECT_FALSE(IsIndexType(0x6100));
}

}  // namespace
