/*
 * Checks the value types that identify and describe one stock, from the market word and code key
 * to the plain record and the block record derived from it. The first tests take the key alone:
 * how a code is cut, how the market word is split, how keys compare. The later ones fill records
 * by hand, then copy, archive or encode them and read the result back. Text fields are filled with
 * memcpy because a full field has no terminator. The block record goes through the same steps to
 * show where its own name replaces the base one.
 */
#include "common/stock_user_info.h"

#include <base/archive.h>
#include <gtest/gtest.h>
#include <testing/gbk_print.h>

#include <cstring>
#include <string>

namespace {

TEST(CodeInfoTest, SixCharacterCodeHasNoTerminatorButReadsAsSixCharacters) {
    // The code field keeps six bytes and has no room for a NUL, so the raw bytes are read with an
    // explicit length. A shorter code such as 2A01 ends at its first NUL instead.
    CodeInfo key(0x1101, "6000001234");
    EXPECT_EQ(std::string(key.code, 6), "600000");
    EXPECT_EQ(key.GetCode(), "600000");
    EXPECT_EQ(CodeInfo(0x1201, "2A01").GetCode(), "2A01");
    EXPECT_EQ(CodeInfo().GetCode(), "");
}

TEST(CodeInfoTest, MarketWordRules) {
    // The category is the top four bits and the bourse the top eight, so 0x5123 gives 0x5000 and
    // 0x5100. The sub-type of 0x1123 is its low four bits, 3, but that of 0x5123 is the whole low
    // byte, 0x23. The casts are needed because 0x8000 and above don't fit a signed 16-bit field
    // without narrowing.
    struct Case {
        uint16_t market;
        int16_t category, bourse, subType;
        bool index, warrant;
    } cases[] = {
        {0x8105, static_cast<int16_t>(0x8000), static_cast<int16_t>(0x8100), 5, false, false},
        {0x5123, 0x5000, 0x5100, 0x23, false, false},
        {0x1123, 0x1000, 0x1100, 3, false, false},
        {0x1100, 0x1000, 0x1100, 0, true, false},
        {0x120E, 0x1000, 0x1200, 14, true, false},
        {0x1000, 0x1000, 0x1000, 0, false, false},  // no bourse bits: not an index
        {0x1109, 0x1000, 0x1100, 9, false, true},
        {0xF000, static_cast<int16_t>(0xF000), static_cast<int16_t>(0xF000), 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.market);
        EXPECT_EQ(GetMarketCategory(c.market), c.category);
        EXPECT_EQ(GetMarketBourse(c.market), c.bourse);
        EXPECT_EQ(GetMarketSubType(c.market), c.subType);
        EXPECT_EQ(GetMarketSubTypeIndex(c.market), c.subType);
        EXPECT_EQ(IsIndexMarket(c.market), c.index);
        EXPECT_EQ(IsWarrantMarket(c.market), c.warrant);
    }
    // As a signed value 0x8000 is -32768, so code that orders categories or tests them against
    // zero must allow for negative ones.
    EXPECT_LT(GetMarketCategory(0x8105), 0);
    EXPECT_TRUE(CodeInfo(0x5123, "X").IsSubType(0x23));
    // 0x1101 and 0x1105 differ only in sub-type and share bourse 0x1100, while 0x1101 and 0x2101
    // already differ in the top four bits.
    EXPECT_TRUE(IsSameMarketBourse(0x1101, 0x1105));
    EXPECT_FALSE(IsSameMarketCategory(0x1101, 0x2101));
}

TEST(CodeInfoTest, CompareIsBytewiseOverTheKey) {
    StockUserInfo record;
    record.codeInfo = CodeInfo(0x1101, "600000");
    EXPECT_EQ(CodeInfo(0x1101, "600000").Compare(&record), 0);
    EXPECT_LT(CodeInfo(0x1101, "500000").Compare(&record), 0);
    // The market word is compared as its stored bytes: 0x1001 is 01 10, below 01 11.
    EXPECT_LT(CodeInfo(0x1001, "600000").Compare(&record), 0);
    // A null record is unequal for Compare but a match for CompareOrEqual, so the two can't be
    // swapped where the record may be absent.
    EXPECT_NE(CodeInfo(0x1101, "600000").Compare(nullptr), 0);
    EXPECT_EQ(CodeInfo(0x1101, "999999").CompareOrEqual(nullptr), 0);
}

TEST(StockUserInfoTest, CopyFromCopiesAllButSpareAndIgnoresNull) {
    StockUserInfo source;
    source.codeInfo = CodeInfo(0x1101, "600000");
    std::memcpy(source.name, "浦发银行", 8);
    std::memcpy(source.pinyin, "PFYHPFYX", 8);
    source.prevClose = 1050;
    source.spare = 7;
    source.avgVolume = 99;

    StockUserInfo target;
    // The spare values differ, 7 in the source and 3 here, so a plain copy of the whole record
    // would be noticed.
    target.spare = 3;
    target.CopyFrom(&source);
    EXPECT_TRUE(target.codeInfo == source.codeInfo);
    EXPECT_GBK_EQ(target.GetName(), "浦发银行");
    EXPECT_EQ(target.GetPinyin(), "PFYHPFYX");
    EXPECT_EQ(target.prevClose, 1050);
    EXPECT_EQ(target.avgVolume, 99);
    EXPECT_EQ(target.spare, 3);

    target.CopyFrom(nullptr);
    EXPECT_EQ(target.GetCode(), "600000");

    // A full 16-byte name has no terminator and still reads as 16 bytes.
    std::memcpy(target.name, "ABCDEFGHIJKLMNOP", 16);
    EXPECT_EQ(target.GetName(), "ABCDEFGHIJKLMNOP");
}

TEST(StockUserInfoTest, BlockRecordNamesItselfByItsBlockName) {
    StockUserBlock block;
    block.codeInfo = CodeInfo(0x1400, "B001");
    std::memcpy(block.name, "ignored", 7);
    std::memcpy(block.blockName, "我的自选板块", 12);
    EXPECT_GBK_EQ(block.GetName(), "我的自选板块");
    // The base reference gives the block name too: GetName is virtual, and code that handles
    // records by their base type needs no cast.
    const StockUserInfo& asBase = block;
    EXPECT_GBK_EQ(asBase.GetName(), "我的自选板块");

    StockUserBlock copy;
    copy.CopyFrom(&block);
    EXPECT_GBK_EQ(copy.GetName(), "我的自选板块");
    // A plain record has no block name to give.
    StockUserInfo plain;
    plain.codeInfo = CodeInfo(0x1101, "600000");
    // The target still holds a block name from the copy before. It has to be cleared, or the new
    // code would go on showing the old block's name.
    copy.CopyFrom(&plain);
    EXPECT_EQ(copy.GetName(), "");
    EXPECT_EQ(copy.GetCode(), "600000");
}

TEST(StockUserInfoTest, ArchiveFormWritesTheVirtualNameAndRoundTrips) {
    StockUserBlock block;
    block.codeInfo = CodeInfo(0x1400, "B01");
    std::memcpy(block.name, "N", 1);
    std::memcpy(block.pinyin, "PY", 2);
    std::memcpy(block.blockName, "Blk", 3);
    // Four different bytes make the order visible: the low byte 04 is written first.
    block.prevClose = 0x01020304;
    block.avgVolume = -1;

    std::string bytes;
    {
        base::Archive ar(&bytes);
        block.Serialize(ar);
        ar.Close();
    }
    // u16 market, "B01", the block name where a plain record writes its name, "PY", two
    // integers, then the block name once more.
    const std::string expected = std::string("\x00\x14", 2) +
                                 "\x03"
                                 "B01"
                                 "\x03"
                                 "Blk"
                                 "\x02"
                                 "PY" +
                                 std::string("\x04\x03\x02\x01\xFF\xFF\xFF\xFF", 8) +
                                 "\x03"
                                 "Blk";
    // Each text follows a length byte. The expected pieces are separate literals because \x03B01
    // would be read as a single hex escape, and the parts with a NUL byte or fixed size pass their
    // length.
    EXPECT_EQ(bytes, expected);

    StockUserBlock loaded;
    // The braces matter: with parentheses this line would declare a function named in.
    base::Archive in{std::string_view(bytes)};
    loaded.Serialize(in);
    EXPECT_TRUE(loaded.codeInfo == block.codeInfo);
    // The archive carried Blk in the name position, so the loaded name field holds Blk and the
    // original N is lost.
    EXPECT_EQ(std::string(loaded.name, 3), "Blk");
    EXPECT_EQ(loaded.GetPinyin(), "PY");
    EXPECT_EQ(loaded.prevClose, 0x01020304);
    EXPECT_EQ(loaded.avgVolume, -1);
    EXPECT_EQ(loaded.GetName(), "Blk");

    // Loading keeps at most six code bytes and 16 name bytes.
    std::string longer;
    {
        // The fields are written by hand because a record can't hold an eight-character code or a
        // twenty-character name.
        base::Archive ar(&longer);
        ar << static_cast<uint16_t>(0x1101);
        ar.WriteString("60000012");
        ar.WriteString("12345678901234567890");
        ar.WriteString("");
        ar << int32_t{1} << int32_t{2};
        ar.Close();
    }
    StockUserInfo plain;
    base::Archive in2{std::string_view(longer)};
    plain.Serialize(in2);
    EXPECT_EQ(plain.GetCode(), "600000");
    EXPECT_EQ(plain.GetName(), "1234567890123456");
}

TEST(StockUserInfoTest, StoredFormIsTheExactByteLayout) {
    StockUserBlock block;
    block.codeInfo = CodeInfo(0x1400, "600000");
    std::memcpy(block.name, "NAME", 4);
    std::memcpy(block.pinyin, "PY", 2);
    block.prevClose = 0x11223344;
    block.spare = 5;
    block.avgVolume = 0x55667788;
    std::memcpy(block.blockName, "BLOCK", 5);

    char out[kStockUserBlockSize];
    // The 0xAA fill proves that the zero bytes checked below, at the front and after the name, are
    // written by EncodeStored and weren't there before.
    std::memset(out, 0xAA, sizeof out);
    block.EncodeStored(out);
    EXPECT_EQ(std::string(out, 4), std::string(4, '\0'));
    // The market word takes offsets 4 and 5 and the code 6 to 11. The length 8 is passed because
    // the literal begins with a NUL.
    EXPECT_EQ(std::string(out + 4, 8), std::string("\x00\x14"
                                                   "600000",
                                                   8));
    EXPECT_EQ(std::string(out + 12, 16), std::string("NAME") + std::string(12, '\0'));
    EXPECT_EQ(std::string(out + 28, 2), "PY");
    int32_t v;
    std::memcpy(&v, out + 44, 4);
    EXPECT_EQ(v, 0x11223344);
    std::memcpy(&v, out + 48, 4);
    EXPECT_EQ(v, 5);
    std::memcpy(&v, out + 52, 4);
    EXPECT_EQ(v, 0x55667788);
    EXPECT_EQ(std::string(out + 56, 5), "BLOCK");

    StockUserBlock back;
    back.DecodeStored(out);
    EXPECT_TRUE(back.codeInfo == block.codeInfo);
    EXPECT_EQ(back.GetName(), "BLOCK");
    EXPECT_EQ(back.avgVolume, block.avgVolume);
    // The plain form ends at 56, where the block name starts; its 32 bytes bring the block form to
    // 88.
    EXPECT_EQ(StockUserInfo().StoredSize(), 56u);
    EXPECT_EQ(back.StoredSize(), 88u);
}

TEST(StockUserInfoTest, ValidityAndKeyCopy) {
    StockUserInfo record;
    EXPECT_FALSE(IsValidStock(nullptr));
    EXPECT_FALSE(IsValidStock(&record));
    // A leading space makes the code invalid although the key isn't empty.
    record.codeInfo = CodeInfo(0x1101, " 60000");
    EXPECT_FALSE(IsValidStock(&record));
    record.codeInfo = CodeInfo(0x1101, "600000");
    EXPECT_TRUE(IsValidStock(&record));

    // The key starts with other content, so the null call below must really empty it.
    CodeInfo out(0x2000, "XX");
    CopyStockCode(&out, &record);
    EXPECT_TRUE(out == record.codeInfo);
    CopyStockCode(&out, nullptr);
    EXPECT_TRUE(out.IsEmpty());
}

}  // namespace
