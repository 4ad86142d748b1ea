// What the page frame tells its pages about page naming and indicators, and the index a right
// panel shows.
#include <gtest/gtest.h>

#include "base/file.h"
#include "base/profile.h"
#include "chart/formula_bridge.h"
#include "chart/public_data.h"
#include "chart/window_styles.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "pages/frame_page_host.h"
#include "pages/indicator_lists.h"
#include "pages/page_settings.h"
#include "pages/page_template.h"
#include "gold_market.h"
#include "pages/page_chart_region.h"
#include "pages/page_table_window.h"
#include "pages/quick_actions.h"
#include "pages_fixture.h"
#include "regions/region_factory.h"
#include "regions/right_panels.h"

namespace pagestest {
namespace {

// Compiles a minimal formula and files it in the global formula table under a key made of name and
// kind. The three tables must exist by then, which the fixture's SetUp sees to. The returned value
// is the one in the table, so tests can put it in the order list.
CValue* AddFormula(const std::string& name, const std::string& description, int kind) {
    CPublicData* data = GetPublicData();
    auto* formula = new CExpression(data->formulaTable.get(), data->hostVariableTable.get(),
                                    data->functionTable.get());
    formula->SetName(name);
    formula->SetDescription(description);
    formula->SetKind(uint8_t(kind));
    EXPECT_EQ(formula->CompileText("A:1;"), 0);
    auto* value = new CExpValue(formula);
    data->formulaTable->SetAt(MakeFormulaKey(name, kind), value);
    return value;
}

class FrameIndicatorListsTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        // Formula tables of this test's own.
        CPublicData* data = GetPublicData();
        // Only missing tables are made; ones already there are used with what they hold.
        if (!data->formulaTable) data->formulaTable.reset(new CMapVariabile);
        if (!data->hostVariableTable) data->hostVariableTable.reset(new CMapVariabile);
        if (!data->functionTable) data->functionTable.reset(new CMapVariabile);
    }
    void TearDown() override {
        // The order list is global and holds plain pointers, so it is emptied to keep this test's
        // entries from the next one.
        GetGlobalVariableMap()->GetOrCreateOrder().clear();
        PagesTest::TearDown();
    }
};

TEST_F(FrameIndicatorListsTest, TheNamingStyleIsTheEntrysGroupFromOneToTwenty) {
    // Both ends of the range and the first values outside it: 20 is still a style, while 21 and -1
    // fall back to 0 like a page without a group.
    const struct {
        int group;
        int style;
    } cases[] = {{0, 0}, {1, 1}, {7, 7}, {20, 20}, {21, 0}, {-1, 0}};
    for (const auto& c : cases) {
        // A new frame for each case, so that the first check really sees one without an entry.
        CChildFrame frame;
        FramePageHost host(&frame);
        EXPECT_EQ(host.PageNamingStyle(), 0) << "without an entry";
        PageInfoItem entry;
        entry.name = "我的页面";
        entry.group = c.group;
        frame.SetPageInfo(entry, false);
        EXPECT_EQ(host.PageNamingStyle(), c.style) << c.group;
    }
    // A host without a frame answers 0 too.
    FramePageHost alone(nullptr);
    EXPECT_EQ(alone.PageNamingStyle(), 0);
}

TEST_F(FrameIndicatorListsTest, TheCommonIndicatorsAreTheFormulaListsFormulasInItsOrder) {
    CValue* vol = AddFormula("VOL", "成交量", 1);
    CValue* macd = AddFormula("MACD", "平滑异同平均", 1);
    auto* number = new CNumericValue();  // an entry that is no formula is left out
    std::vector<CValue*>& order = GetGlobalVariableMap()->GetOrCreateOrder();
    // MACD stands first though VOL was added first, which shows that the list decides the order
    // and not the table. The null entry must be skipped as well.
    order = {macd, number, nullptr, vol};
    FramePageHost host(nullptr);
    EXPECT_EQ(host.CommonIndicators(),
              (std::vector<std::pair<std::string, std::string>>{{"MACD", "平滑异同平均"},
                                                                {"VOL", "成交量"}}));
    // Emptied before the delete, or the list would keep a pointer to a freed value.
    order.clear();
    delete number;
    EXPECT_TRUE(host.CommonIndicators().empty());

    // Moving-average groups are formulas of the first kind, named in capitals.
    AddFormula("MA", "均线", 1);
    AddFormula("MA3", "均线组3", 1);
    AddFormula("MA2", "不是均线组", 2);
    // The name is put in capitals before the lookup, so ma3 finds MA3. MA2 exists only as the
    // second kind and does not count, and ma9 was never added.
    for (const auto& [name, defined] : std::vector<std::pair<std::string, bool>>{
             {"ma", true}, {"ma3", true}, {"MA3", true}, {"ma2", false}, {"ma9", false}, {"", false}})
        EXPECT_EQ(host.HasMaGroup(name), defined) << name;
}

TEST_F(FrameIndicatorListsTest, CombinationsAreKeptInTheSettingsFileInItsOrder) {
    FramePageHost host(nullptr);
    // No settings file yet: no names; writing makes it.
    EXPECT_TRUE(host.TechUnionNames().empty());
    host.WriteTechUnion("缺省", "VOL;MACD");
    ASSERT_TRUE(base::File::Exists(GetPrivateProfilePath()));
    EXPECT_EQ(host.TechUnionNames(), (std::vector<std::string>{"缺省"}));
    // The new content has a key in another section and a line without a name; neither may show up
    // among the names.
    ASSERT_TRUE(base::AtomicReplaceFile(
        GetPrivateProfilePath(),
        "[其他]\r\nA=1\r\n[我的收藏夹]\r\n趋势=MA,BOLL;VOL\r\n=MACD\r\n缺省=VOL;MACD\r\n"));
    EXPECT_EQ(host.TechUnionNames(), (std::vector<std::string>{"趋势", "缺省"}));
    // A new combination goes behind those already in the section.
    host.WriteTechUnion("摆动", "KDJ;RSI");
    EXPECT_EQ(host.TechUnionNames(), (std::vector<std::string>{"趋势", "缺省", "摆动"}));
    EXPECT_EQ(base::ProfileFile(GetPrivateProfilePath()).GetString(kTechUnionSection, "摆动"),
              "KDJ;RSI");
    // A nameless combination is not written.
    EXPECT_FALSE(WriteTechUnion("", "VOL"));
}

class RightPanelIndexTest : public PagesTest {
  protected:
    // Pages and regions look instruments up by code, so the market is registered with its code
    // maps filled.
    void SetUp() override {
        PagesTest::SetUp();
        RegisterFindableGoldMarket();
        InstallChartRegions();
    }
    void TearDown() override {
        FreeAllBourses();
        PagesTest::TearDown();
    }
    // As a member it is installed before SetUp and removed after TearDown, so it covers the whole
    // life of the market tables.
    QuietSettingsHost settingsHost_;
};

TEST_F(RightPanelIndexTest, TheIndexPanelOfTheRightPanelTakesTheIndex) {
    StockSourceItem source;
    source.word = kKindTechnical;
    source.code = CodeInfo(0x6101, "AU9999");
    CViewCutPage page(&GetPageContent());
    ASSERT_TRUE(page.CreatePage(Host(), ui::Rect(0, 0, 640, 400), 0xE900));
    ASSERT_TRUE(page.ShowChart(kTechAnalysisViewType, source,
                               GetPageContent().MakeRegion(kTechAnalysisViewType, source)));
    // The split puts the side panel in the second pane; its region wraps the manager that switches
    // between the panels.
    ASSERT_TRUE(page.SplitWithSidePanel(SplitKind::kColumns));
    CViewCutPage* panel = page.GetSecondPane();
    auto* cell = dynamic_cast<PageChartRegion*>(panel->GetRegion());
    ASSERT_NE(cell, nullptr);
    auto* manager = dynamic_cast<CCutRMainManager*>(cell->Region());
    ASSERT_NE(manager, nullptr);
    FramePageHost host(nullptr);
    const CodeInfo index(0x6102, "AUTD");
    // While another panel shows, the index has nowhere to go.
    host.ShowIndexInPanel(panel, index);
    // The index panel has to be the selected one before the host can hand it an instrument.
    manager->SelectPanel(kPanelIndexTrend);
    CCutBase* shown = manager->GetFirstPanel()->GetPanelRegion(kPanelIndexTrend);
    ASSERT_NE(shown, nullptr);
    host.ShowIndexInPanel(panel, index);
    ASSERT_NE(shown->GetStock(), nullptr);
    // Reads exactly four characters, so the comparison does not depend on a terminator in the code
    // field.
    EXPECT_EQ(std::string(shown->GetStock()->codeInfo.code, 4), "AUTD");
    // An unknown instrument changes nothing.
    host.ShowIndexInPanel(panel, CodeInfo(0x6102, "XXXX"));
    // XXXX is not among the registered gold instruments, so the panel keeps AUTD.
    EXPECT_EQ(std::string(shown->GetStock()->codeInfo.code, 4), "AUTD");
    page.DestroyWindow();
}

}  // namespace
}  // namespace pagestest
