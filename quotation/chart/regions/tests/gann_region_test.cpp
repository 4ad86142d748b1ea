/*
 * Drives CCutGannAnalysis with a fake tool and a fake maker, so that what the region asks of its
 * tool can be read back. The fixture registers the maker before a test and removes it afterwards.
 * TakePageSource picks a tool by the page's kind, and the region then passes keys, mouse events,
 * menus, tips and help requests on to that tool. Beyond this forwarding, the tests pin down tool
 * reuse, the answers given without a tool, the starting price derived from the instrument, the
 * request list and creation through the region factory.
 */
#include "regions/gann_region.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/path.h"
#include "chart/frame_host.h"
#include "common/run_log.h"
#include "regions/region_factory.h"
#include "regions_test_env.h"
#include "ui/keys.h"

namespace {

using regions_test::RegionsTest;
using regions_test::WindowView;

// A tool that records what the region asks of it.
class FakeGannTool : public CDrawGannBase {
  public:
    explicit FakeGannTool(GannToolKind k) : kind(k) {}
    GannToolKind GetToolKind() const override { return kind; }
    // Answers both ways by position: x = 150 gives "tip 150", while x = 20 answers false and
    // leaves the tip as it was.
    bool GetPointTip(ui::Point point, GannPointTip* tip) override {
        if (point.x < 100) return false;
        tip->text = "tip " + std::to_string(point.x);
        return true;
    }
    std::string GetHelpText(ui::Point) const override { return "gann help"; }
    void StepCellSize(bool grow) override {
        // The clamp makes a long run of steps end exactly on a limit, which the key test relies
        // on.
        cellSize = std::clamp(cellSize + (grow ? 1 : -1), kGannCellMin, kGannCellMax);
    }
    void MoveOrigin(int dx, int dy, bool reset, bool defaultSize) override {
        // The two flags work independently: reset ignores dx and dy, and defaultSize restores the
        // cell whether or not the origin moves.
        origin = reset ? ui::Point(0, 0) : ui::Point(origin.x + dx, origin.y + dy);
        if (defaultSize) cellSize = kGannCellDefault;
    }
    // A press answers x and a move answers y, so the result shows both that the call arrived and
    // that its coordinates were not swapped.
    int OnLButtonDown(unsigned, int x, int, CQXView*) override { return x; }
    int OnMouseMove(unsigned, int, int y, CQXView*) override { return y; }
    int GetContextMenuId(int, int) override { return 4321; }
    int EditParameters() override { return ++edits; }

    GannToolKind kind;
    int cellSize = kGannCellDefault;
    ui::Point origin{0, 0};
    int edits = 0;
};

// Makes a new tool on each call and hands it over to the caller. The count in made is how the
// tests tell a reused tool from a new one.
class FakeMaker : public GannToolMaker {
  public:
    std::unique_ptr<CDrawGannBase> MakeTool(GannToolKind kind, CCutBase*) override {
        ++made;
        return std::make_unique<FakeGannTool>(kind);
    }
    int made = 0;
};

class GannRegionTest : public RegionsTest {
  protected:
    void SetUp() override {
        RegionsTest::SetUp();
        // Registered by address, so the maker has to stay alive until TearDown unregisters it.
        SetGannToolMaker(&maker);
        regions_test::AddTestMarket({"AU1"});
        instrument.codeInfo = CodeInfo(regions_test::kTestMarket, "AU1");
        // An integer price without its unit: it reads as 456.78 over a unit of 100 and as 45.678
        // over 1000.
        instrument.prevClose = 45678;
    }
    void TearDown() override {
        // Done while the maker member still exists; otherwise the registered pointer would outlive
        // this fixture and reach the next test.
        SetGannToolMaker(nullptr);
        RegionsTest::TearDown();
    }
    static StockSourceItem Page(char kind) {
        StockSourceItem s;
        // The page letter is the low byte of the kind, so 'p' (0x70) gives 0x1270. The cast to
        // uint8_t keeps a negative char from spreading its sign into the high byte.
        s.kind = 0x1200 | uint8_t(kind);
        return s;
    }
    static FakeGannTool* Tool(const CCutGannAnalysis& r) {
        // The cast holds because tools come from FakeMaker while it is registered. A region
        // without a tool gives null here too.
        return static_cast<FakeGannTool*>(r.GetTool());
    }
    static std::string RunLog() { return regions_test::ReadRunLog(); }
    FakeMaker maker;
    WindowView view;
    StockUserInfo instrument;
};

TEST_F(GannRegionTest, PageKindChoosesTheToolAndShownToolsAreReused) {
    CCutGannAnalysis region(&view, &instrument);
    region.TakePageSource(Page('p'));
    ASSERT_NE(Tool(region), nullptr);
    EXPECT_EQ(Tool(region)->kind, GannToolKind::Square);
    CDrawGannBase* square = region.GetTool();
    // The same kind again must neither replace the tool nor call the maker.
    region.TakePageSource(Page('p'));
    EXPECT_EQ(region.GetTool(), square);
    EXPECT_EQ(maker.made, 1);
    EXPECT_EQ(region.Children().size(), 1u);

    // A new kind adds a second child and hides the first tool instead of destroying it, so the
    // square pointer stays usable below.
    region.TakePageSource(Page('q'));
    ASSERT_NE(Tool(region), nullptr);
    EXPECT_EQ(Tool(region)->kind, GannToolKind::Hexagon);
    EXPECT_FALSE(square->IsVisible());
    EXPECT_TRUE(region.GetTool()->IsVisible());
    EXPECT_EQ(region.Children().size(), 2u);

    // Going back to the first kind shows the hidden tool again; made stays at 2.
    region.TakePageSource(Page('p'));
    EXPECT_EQ(region.GetTool(), square);
    EXPECT_TRUE(square->IsVisible());
    EXPECT_EQ(maker.made, 2);
}

TEST_F(GannRegionTest, OtherKindOrNoToolLeavesARegionWithoutToolAndLogsIt) {
    CCutGannAnalysis region(&view, &instrument);
    region.TakePageSource(Page('p'));
    CDrawGannBase* square = region.GetTool();
    // No tool belongs to 'r', so the region lets go of its current tool and hides it, rather than
    // leaving the old drawing on a page of another kind.
    region.TakePageSource(Page('r'));
    EXPECT_EQ(region.GetTool(), nullptr);
    EXPECT_FALSE(square->IsVisible());
    EXPECT_NE(RunLog().find("分配内存错误"), std::string::npos);

    // Every tool operation answers what it answers without a tool.
    EXPECT_EQ(region.OnKeyDown(ui::VK_NEXT, 0, 0, &view), 0);
    // The answers without a tool differ by call: 1 for a mouse move, -1 for the menu id and 0 for
    // the rest. A press that reached the fake would have answered 150.
    EXPECT_EQ(region.OnLButtonDown(0, 150, 10, &view), 0);
    EXPECT_EQ(region.OnMouseMove(0, 150, 10, &view), 1);
    EXPECT_EQ(region.GetContextMenuId(150, 10), -1);
    EXPECT_EQ(region.EditParameters(), 0);
    EXPECT_EQ(region.ShowInfoMine(0), 0);

    // Without a maker even 'q', which gave a hexagon above, ends with no tool.
    SetGannToolMaker(nullptr);
    CCutGannAnalysis bare(&view, &instrument);
    bare.TakePageSource(Page('q'));
    EXPECT_EQ(bare.GetTool(), nullptr);
}

TEST_F(GannRegionTest, StartingPriceIsThePreviousCloseOverThePriceUnit) {
    // The test market counts prices in hundredths.
    CQXBaseMainFrame frame;
    // The price unit is found through the view's frame, so the frame must be set before the tool
    // is made.
    view.SetFrame(&frame);
    CCutGannAnalysis region(&view, &instrument);
    region.TakePageSource(Page('p'));
    // 45678 / 100 = 456.78.
    EXPECT_FLOAT_EQ(region.GetTool()->startPrice, 456.78f);
    EXPECT_EQ(region.GetTool()->decimals, 2);
    EXPECT_EQ(region.GetTool()->thirdValue, 0);

    // A new instrument keeps the starting price until the tool is made again.
    StockUserInfo other = instrument;
    other.prevClose = 1000;
    EXPECT_EQ(region.ChangeStock(&other), 1);
    EXPECT_EQ(region.GetStock()->prevClose, 1000);
    EXPECT_FLOAT_EQ(region.GetTool()->startPrice, 456.78f);
    // Making the tool again takes the new close: 1000 / 100 = 10.0.
    region.MakeTool(region.GetStock(), &view);
    EXPECT_FLOAT_EQ(region.GetTool()->startPrice, 10.0f);
    // The frame is local to this test while the view belongs to the fixture, so the view must drop
    // its pointer before the frame goes.
    view.SetFrame(nullptr);
}

TEST_F(GannRegionTest, OutsideAFrameOrWithoutInstrumentTheStartStaysSafe) {
    // Outside a frame the unit is 1000 and two decimals.
    CCutGannAnalysis loose(&view, &instrument);
    loose.TakePageSource(Page('p'));
    EXPECT_FLOAT_EQ(loose.GetTool()->startPrice, 45.678f);
    EXPECT_EQ(loose.GetTool()->decimals, 2);

    // Without an instrument the tool keeps the price it had.
    loose.GetTool()->startPrice = 7.0f;
    loose.MakeTool(nullptr, &view);
    ASSERT_NE(loose.GetTool(), nullptr);
    EXPECT_FLOAT_EQ(loose.GetTool()->startPrice, 7.0f);
}

TEST_F(GannRegionTest, KeysStepTheCellAndMoveTheOrigin) {
    CCutGannAnalysis region(&view, &instrument);
    region.TakePageSource(Page('p'));
    FakeGannTool* tool = Tool(region);
    struct Case {
        unsigned key;
        int cell;
        ui::Point origin;
    };
    // The rows run in order on one tool, so each expects the result of all keys before it. The
    // cell starts at 10 and steps by 1; an arrow moves the origin by 2. End brings the cell from
    // 11 back to 10 and keeps the origin at (0, 2), and Home then returns the origin to (0, 0).
    // 'A' changes nothing but is still answered with 1.
    const Case cases[] = {
        {ui::VK_NEXT, 11, {0, 0}},  {ui::VK_PRIOR, 10, {0, 0}}, {ui::VK_LEFT, 10, {-2, 0}},
        {ui::VK_UP, 10, {-2, -2}},  {ui::VK_RIGHT, 10, {0, -2}}, {ui::VK_DOWN, 10, {0, 0}},
        {ui::VK_DOWN, 10, {0, 2}},  {ui::VK_NEXT, 11, {0, 2}},  {ui::VK_END, 10, {0, 2}},
        {ui::VK_HOME, 10, {0, 0}},  {'A', 10, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(region.OnKeyDown(c.key, 0, 0, &view), 1) << c.key;
        EXPECT_EQ(tool->cellSize, c.cell) << c.key;
        EXPECT_EQ(tool->origin.x, c.origin.x) << c.key;
        EXPECT_EQ(tool->origin.y, c.origin.y) << c.key;
    }
    // Each press moves the cell by 1, so twenty presses must be enough to reach the top from 10,
    // and twenty more to cross the whole range down. A range wider than 20 would need longer
    // loops.
    for (int i = 0; i < 20; ++i) region.OnKeyDown(ui::VK_NEXT, 0, 0, &view);
    EXPECT_EQ(tool->cellSize, kGannCellMax);
    for (int i = 0; i < 20; ++i) region.OnKeyDown(ui::VK_PRIOR, 0, 0, &view);
    EXPECT_EQ(tool->cellSize, kGannCellMin);

    // With no view the same key that answered 1 above answers 0.
    CCutGannAnalysis viewless(nullptr, &instrument);
    viewless.TakePageSource(Page('p'));
    EXPECT_EQ(viewless.OnKeyDown(ui::VK_NEXT, 0, 0, nullptr), 0);
}

TEST_F(GannRegionTest, MouseMenusTipsAndHelpGoToTheTool) {
    CCutGannAnalysis region(&view, &instrument);
    region.TakePageSource(Page('p'));
    FakeGannTool* tool = Tool(region);
    EXPECT_EQ(region.OnLButtonDown(0, 37, 5, &view), 37);
    // This move also sets the point that the first tip check below uses, so it has to come before
    // ShowInfoMine.
    EXPECT_EQ(region.OnMouseMove(0, 150, 44, &view), 44);
    EXPECT_EQ(region.GetContextMenuId(150, 44), 4321);
    EXPECT_EQ(region.HitTest(150, 44, &view, 0), 0);
    EXPECT_EQ(region.EditParameters(), 1);
    EXPECT_EQ(tool->edits, 1);

    // The tip is the tool's for the point the pointer is at; nothing where the tool shows none.
    EXPECT_EQ(region.ShowInfoMine(0), 1);
    EXPECT_EQ(region.GetDataTip().text, "tip 150");
    region.OnMouseMove(0, 20, 44, &view);
    EXPECT_EQ(region.ShowInfoMine(0), 0);

    EXPECT_EQ(region.GetHelpTextAt({150, 44}), "gann help");
    // A help key set on the region takes precedence over the tool's own text.
    region.SetHelpKey("[江恩]");
    EXPECT_EQ(region.GetHelpTextAt({150, 44}), "[江恩]");
}

TEST_F(GannRegionTest, RequestsCarryOnlyTheInstrument) {
    CCutGannAnalysis region(&view, &instrument);
    std::vector<StockUserInfo*> list;
    // Starts at 5 so that the 0 expected below proves the call wrote it. A null packet of length 0
    // goes together with one instrument added to the list.
    int16_t length = 5;
    EXPECT_EQ(region.MakeRequestPacket(nullptr, 3, &length, 0, &list, nullptr, nullptr), nullptr);
    EXPECT_EQ(length, 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->codeInfo, instrument.codeInfo);
    region.RequestData();  // nothing of its own to send; must not fail
}

TEST_F(GannRegionTest, TheFactoryMakesTheRegionForGannPages) {
    ChartRegionFactory factory;
    RegionRequest request;
    request.kind = RegionKind::Gann;
    request.view = &view;
    request.instrument = &instrument;
    // The factory answers a raw pointer that the test must own. The dynamic_cast gives null for
    // another kind of region, which the assertion then catches.
    std::unique_ptr<CCutBase> made(factory.CreateRegion(request));
    auto* gann = dynamic_cast<CCutGannAnalysis*>(made.get());
    ASSERT_NE(gann, nullptr);
    EXPECT_EQ(gann->GetStock()->codeInfo, instrument.codeInfo);
}

}  // namespace
