/*
 * Checks the table that gives each column id one shared definition, and the property file that
 * definitions are saved to and read from. Several tests follow one cycle: save, plant single
 * values in the file, build again, compare. The save comes first because a build over a finished
 * dictionary changes nothing, and because saving overwrites whatever was planted before it. The
 * dictionary is program-wide, so the fixture builds it from an empty folder for each test.
 */
#include "grid/column_dictionary.h"

#include <gtest/gtest.h>

#include "common/config_store.h"
#include "grid_fixture.h"

namespace {

using gridtest::GridTest;

class ColumnDictionaryTest : public GridTest {
  protected:
    // The section is the group's name and the key the decimal id. A failed ASSERT leaves only this
    // helper, so the calling test runs on with the failure recorded.
    void WriteSaved(const char* section, int id, const char* value) {
        ASSERT_TRUE(WriteConfigString(section, std::to_string(id).c_str(), value,
                                      ColumnPropertyFilePath()));
    }
    // The next build starts over and reads the file again: saving writes every entry, so saved
    // values a test wants to see are written after it.
    void Rebuild() {
        SaveColumnDictionary();
        BuildColumnDictionary();
    }
};

TEST_F(ColumnDictionaryTest, BuiltOnceWithNamesFromTheStringTableAndTheIdsOfNoGroup) {
    GridColumnDef* price = GetColumnDef(10049);
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->text, "现价");
    BuildColumnDictionary();
    EXPECT_EQ(GetColumnDef(10049), price);  // a second build changes nothing
    EXPECT_EQ(GetColumnName(10100), "无");
    EXPECT_EQ(GetColumnFlagsPtr(10100), nullptr);
    EXPECT_EQ(*GetColumnCellFormatPtr(10100), 0x26);
    EXPECT_EQ(GetColumnName(10076), "10076");  // no string
    EXPECT_EQ(GetColumnName(11068), "内 盘");
    EXPECT_EQ(GetColumnDef(10047)->cellFormat, 0x27);
    EXPECT_EQ(GetColumnDef(11069)->widthChars, 11);
    // The internal group makes its entries on demand.
    EXPECT_FALSE(HasColumnDef(11600));
    // This lookup itself adds the entry, so the HasColumnDef check has to come before it.
    GridColumnDef* internal = GetColumnDef(11600);
    ASSERT_NE(internal, nullptr);
    EXPECT_EQ(internal->widthChars, 12);
    EXPECT_EQ(internal->text, "11600");
    EXPECT_EQ(GetColumnDef(11324)->columnFlags, 0x175);
    EXPECT_EQ(GetColumnGroupName(11171), "");
}

TEST_F(ColumnDictionaryTest, TableColumnsDeriveTheirFlagsFromTheId) {
    GridColumn price(10049);
    EXPECT_EQ(price.GetColumnFlags(), 0x20475);
    EXPECT_EQ(price.GetHeaderFormat(), 21);
    GridColumn name(10047);
    EXPECT_EQ(name.GetColumnFlags(), 0x10175);
    GridColumn bar(11068);
    // Masking leaves the other bits out of the comparison, and comparing with the constant holds
    // even if it has several bits.
    EXPECT_EQ(bar.GetColumnFlags() & kColFlagHorzBar, kColFlagHorzBar);
    // The derived value lives in the shared definition, so it is saved with it.
    EXPECT_EQ(GetColumnDef(10049)->columnFlags, 0x20475);
    GridColumn none(10100);
    EXPECT_EQ(none.name, "无");
    EXPECT_EQ(none.GetWidthChars(), 7);
}

TEST_F(ColumnDictionaryTest, SavedValuesOverrideTheBuiltInOnesAndDamagedEntriesKeepThem) {
    SaveColumnDictionary();
    // Text first, then six numbers: the first is the cell mask (117), the third the column flags
    // (373), the last the width (10).
    WriteSaved("股票行情字段", 10051, "成交量;117;38;373;21;-1;10");
    WriteSaved("内部使用", 11600, "成交量;117;38;373;21;-1;10");
    // Damaged: an empty piece (6 pieces), a number that is none, a width no column can show.
    WriteSaved("股票行情字段", 10049, "现价;;38;373;21;-1;10");
    WriteSaved("股票行情字段", 10053, "最高;1x;38;373;21;-1;10");
    WriteSaved("股票行情字段", 10054, "最低;117;38;373;21;-1;0");
    BuildColumnDictionary();
    GridColumnDef* volume = GetColumnDef(10051);
    EXPECT_EQ(volume->text, "成交量");
    EXPECT_EQ(volume->widthChars, 10);
    EXPECT_EQ(volume->savedWidthChars, 10);
    EXPECT_EQ(volume->cellMask, 117);
    EXPECT_EQ(volume->columnFlags, 373);
    GridColumnDef* internal = GetColumnDef(11600);
    EXPECT_EQ(internal->text, "11600");  // the internal group takes only the numbers
    EXPECT_EQ(internal->widthChars, 10);
    // A damaged entry is refused as a whole. The lines carry flags of 373, so -1 shows that not
    // even their good pieces were taken; the mask cannot show it, since 0x75 is 117.
    for (int id : {10049, 10053, 10054}) {
        GridColumnDef* def = GetColumnDef(uint16_t(id));
        EXPECT_EQ(def->widthChars, 8) << id;
        EXPECT_EQ(def->cellMask, 0x75) << id;
        EXPECT_EQ(def->columnFlags, -1) << id;
    }
    EXPECT_EQ(GetColumnDef(10049)->text, "现价");
}

TEST_F(ColumnDictionaryTest, AFileOfNoiseGivesTheDefaultColumns) {
    SaveColumnDictionary();
    // The section header has no closing bracket and the entry for 10051 has only three pieces, so
    // it is refused even if the section is recognised.
    ASSERT_TRUE(base::AtomicReplaceFile(ColumnPropertyFilePath(),
                                        std::string("\x01\xff[\x80\x81=;;;\r\n[股票行情字段\n10051=\x90;9;9")));
    BuildColumnDictionary();
    EXPECT_EQ(GetColumnDef(10051)->text, "总手");
    EXPECT_EQ(GetColumnDef(10051)->widthChars, 8);
}

TEST_F(ColumnDictionaryTest, SavingWritesEveryEntryAndAnEntryReadsBackAsWritten) {
    GridColumnDef* def = GetColumnDef(10051);
    // The semicolon separates pieces in the file, so saving turns it into the full-width one;
    // otherwise the text would read back as two pieces and shift the numbers.
    def->text = "总手;累计";
    def->widthChars = 11;
    // The column object is gone after this line; the width survives because it is kept in the
    // shared definition.
    GridColumn(10049).SetWidthChars(9);
    Rebuild();
    std::string value;
    ASSERT_TRUE(ReadConfigString("股票行情字段", "10051", &value, ColumnPropertyFilePath()));
    EXPECT_EQ(value, "总手；累计;117;38;-1;-1;-1;11");
    EXPECT_EQ(GetColumnDef(10051)->text, "总手；累计");
    EXPECT_EQ(GetColumnDef(10051)->widthChars, 11);
    EXPECT_EQ(GetColumnDef(10049)->widthChars, 9);
    // The two entries stored without saved values are written but ignore the file when added.
    ASSERT_TRUE(ReadConfigString("明细表", "11081", &value, ColumnPropertyFilePath()));
    EXPECT_EQ(value, "11081;38;38;-1;-1;-1;8");
    // Without this save the build below would leave the finished dictionary alone, and the checks
    // would hold without the file being read.
    SaveColumnDictionary();
    WriteSaved("明细表", 11081, "改名;1;2;3;4;5;6");
    BuildColumnDictionary();
    EXPECT_EQ(GetColumnDef(11081)->text, "11081");
    EXPECT_EQ(GetColumnDef(11081)->cellMask, 0x26);
}

TEST_F(ColumnDictionaryTest, DeletingAnEntryRemovesItsSavedValue) {
    GridColumn(10049);
    // Null arguments still put the value under the section of the id's group; the file was empty
    // before, so the read below finds what this call wrote.
    WriteColumnProperty(10049, nullptr, nullptr);
    std::string value;
    ASSERT_TRUE(ReadConfigString("股票行情字段", "10049", &value, ColumnPropertyFilePath()));
    EXPECT_EQ(DeleteColumnDef(10049), 1);
    EXPECT_FALSE(HasColumnDef(10049));
    EXPECT_FALSE(ReadColumnProperty("股票行情字段", 10049, &value));
    EXPECT_EQ(DeleteColumnDef(10100), 0);
}

TEST(ColumnPropertyParse, SevenPiecesOrNothing) {
    GridColumnDef def(10051, -1, -1, -1, -1, -1, 8);
    EXPECT_FALSE(ParseColumnProperty("a;;1;2;3;4;5", true, &def));  // the empty piece is dropped
    EXPECT_FALSE(ParseColumnProperty("a;1;2;3;4;5", true, &def));
    // A refused string leaves the definition as it was, here with the id as text.
    EXPECT_EQ(def.text, "10051");
    // Pieces after the seventh are ignored.
    EXPECT_TRUE(ParseColumnProperty("a;1;2;3;4;5;6;extra", true, &def));
    EXPECT_EQ(def.text, "a");
    EXPECT_EQ(def.colourId, 5);
    EXPECT_EQ(def.widthChars, 6);
    // With false the text piece is skipped and only the numbers are taken. The width is cut to 8
    // bits before it is kept: 300 - 256 = 44.
    EXPECT_TRUE(ParseColumnProperty("b;-1;-1;-1;-1;-1;300", false, &def));  // 8-bit width
    EXPECT_EQ(def.text, "a");
    EXPECT_EQ(def.widthChars, int8_t(300));
}

}  // namespace
