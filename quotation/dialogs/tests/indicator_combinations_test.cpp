/*
 * Checks how the text of an indicator combination turns into a list of panes and back, and how
 * named combinations are saved, listed and deleted. In the text ";" parts the panes and "," parts
 * the names inside a pane, the first being the main one. The parsing tests need no fixture; the
 * store test does, and each of its steps builds on the names saved before.
 */
#include "dialogs/indicator_combinations.h"

#include "calculators_fixture.h"
#include "pages/indicator_lists.h"

namespace calctest {
namespace {

TavWizardData Pane(std::string main, std::vector<std::string> further = {}) { return {std::move(main), std::move(further)}; }

TEST(TechUnionValues, ReadAsPanesAndWrittenBackAsTheyWere) {
    struct Case {
        const char* value;
        TechUnionPanes panes;
        const char* written;
    };
    // Empty pieces vanish on reading, so the text written back can be shorter: ",,KDJ,,RSI,;"
    // gives one pane and returns as "KDJ,RSI".
    const Case cases[] = {
        {"VOL;MACD", {Pane("VOL"), Pane("MACD")}, "VOL;MACD"},
        {"MA,VOL;MACD", {Pane("MA", {"VOL"}), Pane("MACD")}, "MA,VOL;MACD"},
        {";;VOL;", {Pane("VOL")}, "VOL"},
        {"", {}, ""},
        {",,KDJ,,RSI,;", {Pane("KDJ", {"RSI"})}, "KDJ,RSI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ParseTechUnion(c.value), c.panes);
        EXPECT_EQ(FormatTechUnion(c.panes), c.written);
    }
}

TEST(TechUnionValues, PanesWithoutAMainNameAreLeftOutAndLongValuesAreCut) {
    // The last pane empty: the text ends in ";", which reads back without an extra pane.
    const TechUnionPanes panes = {Pane("VOL"), Pane(""), Pane("MACD"), Pane("")};
    EXPECT_EQ(FormatTechUnion(panes), "VOL;MACD;");
    EXPECT_EQ(ParseTechUnion("VOL;MACD;"), (TechUnionPanes{Pane("VOL"), Pane("MACD")}));
    // 4094 characters of "A", a ";" and then "B": only the first 4095 characters count.
    std::string value(4094, 'A');
    value += ";B";
    const TechUnionPanes cut = ParseTechUnion(value);
    // Character 4095 is the ";", so the cut text ends in an empty piece and "B" is lost.
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].mainName.size(), 4094u);
}

TEST(TechUnionValues, NamesThatCannotBeKeysAndTheDefaultName) {
    EXPECT_TRUE(IsValidTechUnionName("我的组合"));
    for (const char* bad : {"", " ", "a=b", "[a]", "a;b", "a\r", "a\nb"}) EXPECT_FALSE(IsValidTechUnionName(bad)) << bad;
    // Blanks around the name are ignored, but the rest must match whole.
    EXPECT_TRUE(IsDefaultTechUnion(" 缺省 "));
    EXPECT_FALSE(IsDefaultTechUnion("缺省1"));
}

class TechUnionStoreTest : public CalculatorsTest {};

TEST_F(TechUnionStoreTest, SavedPanesReadBackAndADeletedNameIsGone) {
    // An empty name is refused with 0 and leaves no entry.
    EXPECT_EQ(SaveTechUnion("", {Pane("VOL")}), 0);
    EXPECT_TRUE(ReadTechUnionNames().empty());
    EXPECT_EQ(SaveTechUnion("趋势", {Pane("MA", {"VOL"}), Pane("MACD")}), 1);
    EXPECT_EQ(SaveTechUnion("摆动", {Pane("KDJ")}), 1);
    EXPECT_EQ(ReadTechUnionNames(), (std::vector<std::string>{"趋势", "摆动"}));
    TechUnionPanes panes = {Pane("X")};
    // The result is the list's new size, 1 + 2, not the number of panes read.
    EXPECT_EQ(ReadTechUnionPanes("趋势", &panes), 3);  // appended after what the list held
    EXPECT_EQ(panes[1], Pane("MA", {"VOL"}));
    EXPECT_EQ(ReadTechUnion("趋势"), "MA,VOL;MACD");
    EXPECT_TRUE(DeleteTechUnion("趋势"));
    EXPECT_EQ(ReadTechUnionNames(), (std::vector<std::string>{"摆动"}));
    TechUnionPanes none;
    EXPECT_EQ(ReadTechUnionPanes("趋势", &none), 0);
}

}  // namespace
}  // namespace calctest
