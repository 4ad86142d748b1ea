#include "common/pinyin_table.h"

#include <gtest/gtest.h>
#include <testing/gbk_print.h>

#include <cstring>
#include <string>

#include "instrument_fixtures.h"

namespace {

class PinyinTest : public instrument_test::InstrumentTest {
  protected:
    void LoadTable() {
        // 长 and 行 have two readings; 中 is listed twice under [Z].
        WriteFile(Setting() + "pyjc.dat",
                  "[C]\r\nC=长\r\n[G]\r\nG=国,股\r\n[H]\r\nH=行,华\r\n[X]\r\nX=行\r\n"
                  "[Y]\r\nY=银\r\n[Z]\r\nZ=中,长,中,,\r\n[Q]\r\nQ=\r\n");
        LoadPinyinTable();
    }
    // The 16-byte key of a name (the record's name field: 16 bytes, NUL-padded).
    static std::string Key(const std::string& name) {
        char source[16] = {};
        std::memcpy(source, name.data(), std::min<size_t>(16, name.size()));
        char out[16];
        std::memset(out, 0x55, sizeof out);
        BuildPinyinKey(source, out, 16u | (16u << 16));
        return std::string(out, 16);
    }
};

TEST_F(PinyinTest, TableCollectsEveryInitialOnce) {
    LoadTable();
    const PinyinTable& table = GetPinyinTable();
    EXPECT_EQ(table.at("长"), "C,Z");
    EXPECT_EQ(table.at("行"), "H,X");
    EXPECT_EQ(table.at("中"), "Z");
    EXPECT_EQ(table.size(), 7u);

    ClearPinyinTable();
    EXPECT_TRUE(GetPinyinTable().empty());
    LoadTable();
    base::File::Remove(Setting() + "pyjc.dat");
    LoadPinyinTable();  // a missing file leaves the table empty
    EXPECT_TRUE(GetPinyinTable().empty());
}

TEST_F(PinyinTest, CharactersOfAName) {
    LoadTable();
    const std::string text = std::string("长Z,") + '\0' + "5" + "未" + "\xB3";
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    int count = 0;
    EXPECT_EQ(NextCharInitials(cursor, end, count), (std::vector<std::string>{"C", "Z"}));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(NextCharInitials(cursor, end, count), (std::vector<std::string>{"Z"}));
    EXPECT_TRUE(NextCharInitials(cursor, end, count).empty());  // ','
    EXPECT_TRUE(NextCharInitials(cursor, end, count).empty());  // NUL
    EXPECT_EQ(NextCharInitials(cursor, end, count), (std::vector<std::string>{"5"}));
    EXPECT_TRUE(NextCharInitials(cursor, end, count).empty());  // no entry
    EXPECT_EQ(count, 8);
    // A lead byte at the very end is a character of its own; nothing is read past the end.
    EXPECT_EQ(NextCharInitials(cursor, end, count), (std::vector<std::string>{"\xB3"}));
    EXPECT_EQ(cursor, end);
    EXPECT_TRUE(NextCharInitials(cursor, end, count).empty());
    EXPECT_EQ(count, 9);
}

TEST_F(PinyinTest, KeysOfNames) {
    LoadTable();
    const std::string z12(12, '\0');
    struct Case {
        const char* what;
        std::string name;
        std::string key;
    } cases[] = {
        {"four single readings", "中国银华", "ZGYH" + z12},
        {"eight of ten", "中国银华中国银华中国", "ZGYHZGYH" + std::string(8, '\0')},
        {"one double reading", "中长国", std::string("ZCG\0ZZG\0", 8) + std::string(8, '\0')},
        {"two double readings", "长行", std::string("CH\0\0ZX\0\0CX\0\0ZH\0\0", 16)},
        {"mixed", "中长国行", "ZCGHZZGXZCGXZZGH"},
        {"Latin letters keep their case", "ST股b", "STGb" + z12},
        {"unknown characters give nothing", "未知ab", "ab" + std::string(14, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(testing_support::Readable(Key(c.name)), testing_support::Readable(c.key));
    }
}

TEST_F(PinyinTest, KeyRespectsTheGivenSizes) {
    LoadTable();
    char out[16];
    std::memset(out, 0x55, sizeof out);
    // Eight bytes of output: the variants past the eighth byte are not written.
    BuildPinyinKey("长行", out, 4u | (8u << 16));
    EXPECT_EQ(std::string(out, 8), std::string("CH\0\0ZX\0\0", 8));
    EXPECT_EQ(std::string(out + 8, 8), std::string(8, '\x55'));
    // Only the given number of source bytes is read.
    std::memset(out, 0x55, sizeof out);
    BuildPinyinKey("中国银华", out, 4u);
    EXPECT_EQ(std::string(out, 16), "ZG" + std::string(14, '\0'));
}

}  // namespace
