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

// The table the build writes into the program folder, read by the client's own loader.
TEST_F(PinyinTest, GeneratedTableGivesTheInitialsOfInstrumentNames) {
    std::string generated;
    ASSERT_TRUE(base::ReadWholeFile(PINYIN_TABLE_FILE, &generated)) << PINYIN_TABLE_FILE;
    WriteFile(Setting() + "pyjc.dat", generated);
    LoadPinyinTable();
    const PinyinTable& table = GetPinyinTable();
    EXPECT_EQ(table.size(), 3755u);  // every level-1 character, once

    // Each letter's first character and the character before it.
    const struct {
        const char* character;
        const char* initials;
    } characters[] = {
        {"啊", "A"}, {"澳", "A"}, {"芭", "B"}, {"过", "G"}, {"哈", "H"},
        {"诺", "N"}, {"哦", "O"}, {"沤", "O"}, {"啪", "P"}, {"匝", "Z"},
        {"座", "Z"},  // the last level-1 character
    };
    for (const auto& c : characters) {
        SCOPED_TRACE(testing_support::Readable(c.character));
        auto it = table.find(c.character);
        ASSERT_NE(it, table.end());
        EXPECT_EQ(it->second, c.initials);
    }
    EXPECT_EQ(table.count("亍"), 0u);  // level 2 is ordered by radical: not covered

    const struct {
        const char* name;
        const char* initials;
    } names[] = {
        {"黄金延期", "HJYQ"}, {"白银", "BY"},         {"铂金", "BJ"},
        {"迷你黄金", "MNHJ"}, {"铂金9995", "BJ9995"}, {"迷你黄金延期", "MNHJYQ"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(testing_support::Readable(n.name));
        std::string expected = n.initials;
        expected.resize(16, '\0');
        EXPECT_EQ(testing_support::Readable(Key(n.name)), testing_support::Readable(expected));
    }
}

}  // namespace
