#include "pages/page_objects.h"

#include <gtest/gtest.h>

#include "chart/drawing_object.h"
#include "pages/cut_page.h"
#include "pages/cut_page_host.h"
#include "pages_fixture.h"
#include "test_regions.h"
#include "ui/messages.h"
#include "ui/keys.h"

namespace pagestest {
namespace {

// A drawn object with a key answer and a record of its double clicks.
class Box : public CQXDrawObj {
  public:
    explicit Box(const ui::Rect& r, uint32_t style = kObjectMovable) : CQXDrawObj(r) {
        AddStyle(style);
    }
    // The whole box repaints (the chart objects name their own areas).
    ui::Rect GetInvalidRect() const override { return GetRect(); }
    int OnViewKeyDown(unsigned key, unsigned, unsigned, CQXView*) override {
        keys.push_back(int(key));
        return keyAnswer;
    }
    int OnLButtonDblClk(unsigned code, int, int, CQXView*) override {
        doubleClicks.push_back(int(code));
        return 1;
    }
    int keyAnswer = 0;
    std::vector<int> keys, doubleClicks;
};

class PageObjectsTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        PageObjectHooks hooks;
        hooks.isPanning = [this] { return panning; };
        hooks.setCursor = [this](int c) { cursor = c; };
        hooks.showMessage = [this](const std::string& m) { messages.push_back(m); };
        hooks.saveDrawings = [this] { ++saves; };
        objects = std::make_unique<PageObjects>(Host(), nullptr, hooks);
    }
    // Pixels of a logical point (the mapping's own rounding).
    ui::Point Px(int x, int y) {
        const ui::Rect r = objects->ToDevice(ui::Rect(x, y, x, y));
        return {r.left, r.top};
    }
    std::unique_ptr<PageObjects> objects;
    bool panning = false;
    int cursor = -1, saves = 0;
    std::vector<std::string> messages;
};

TEST_F(PageObjectsTest, HoverSelectsTheTopmostObjectAndEmptySpaceStartsARubberBand) {
    Box below(ui::Rect(100, 100, 300, 300)), above(ui::Rect(200, 200, 400, 400));
    Box apart(ui::Rect(600, 100, 700, 200));
    objects->Objects() = {&below, &above, &apart};

    // Where both lie, the one drawn last is found.
    objects->OnMouseMove(0, Px(250, 250), true);
    ASSERT_EQ(objects->Selection().size(), 1u);
    EXPECT_EQ(objects->Selection()[0], &above);
    EXPECT_TRUE(above.TestStyle(kStyleSelected));
    // A second move to the same pixel does nothing, even with the selection gone.
    objects->SelectObject(nullptr, false);
    objects->OnMouseMove(0, Px(250, 250), true);
    EXPECT_TRUE(objects->Selection().empty());
    // After a double click the same position counts again.
    objects->OnLButtonDblClk(0, Px(250, 250));
    objects->OnMouseMove(0, Px(250, 250), true);
    EXPECT_EQ(objects->Selection().size(), 1u);

    // A click on empty space with Shift keeps the selection; the band adds what it covers.
    objects->OnLButtonDown(ui::MK_LBUTTON | ui::MK_SHIFT, Px(550, 50));
    EXPECT_EQ(objects->GetDragState(), DragState::kRubberBand);
    EXPECT_EQ(objects->Selection().size(), 1u);
    objects->OnMouseMove(ui::MK_LBUTTON, Px(750, 250), true);
    objects->OnLButtonUp(0, Px(750, 250));
    EXPECT_EQ(objects->Selection().size(), 2u);
    EXPECT_TRUE(objects->IsSelected(&apart));
    // Without Shift the click clears it.
    objects->OnLButtonDown(ui::MK_LBUTTON, Px(550, 50));
    EXPECT_TRUE(objects->Selection().empty());
    objects->OnLButtonUp(0, Px(550, 50));
}

TEST_F(PageObjectsTest, DraggingMovesOnlyMovableObjects) {
    Box movable(ui::Rect(100, 100, 300, 300)), fixed(ui::Rect(400, 100, 500, 200), 0);
    objects->Objects() = {&movable, &fixed};
    objects->OnLButtonDown(ui::MK_LBUTTON, Px(150, 150));
    EXPECT_EQ(objects->GetDragState(), DragState::kMoving);
    const ui::Point from = objects->ToLogical(Px(150, 150));
    const ui::Point to = objects->ToLogical(Px(200, 250));
    objects->OnMouseMove(ui::MK_LBUTTON, Px(200, 250), true);
    objects->OnLButtonUp(0, Px(200, 250));
    const ui::Rect want(100 + to.x - from.x, 100 + to.y - from.y, 300 + to.x - from.x,
                        300 + to.y - from.y);
    EXPECT_EQ(movable.GetRect(), want);
    EXPECT_EQ(PageObjects::LastMovedObjectRect(), want);

    objects->OnLButtonDown(ui::MK_LBUTTON, Px(450, 150));
    objects->OnMouseMove(ui::MK_LBUTTON, Px(480, 180), true);
    objects->OnLButtonUp(0, Px(480, 180));
    EXPECT_EQ(fixed.GetRect(), ui::Rect(400, 100, 500, 200));
}

TEST_F(PageObjectsTest, DrawingToolsServeOneDrawingAndNeverWhilePanning) {
    panning = true;
    objects->OnDrawToolCommand(30095);
    EXPECT_EQ(messages, std::vector<std::string>{"在平移状态下不能画线!"});
    EXPECT_EQ(objects->GetDrawTool(), 0);
    panning = false;
    objects->OnDrawToolCommand(30095);
    EXPECT_EQ(objects->GetDrawTool(), 30095);
    objects->OnMouseMove(0, Px(10, 10), true);
    EXPECT_EQ(cursor, kCursorDrawLine);
    // A click with a tool starts no rubber band; the release ends the tool.
    objects->OnLButtonDown(ui::MK_LBUTTON, Px(10, 10));
    EXPECT_EQ(objects->GetDragState(), DragState::kNone);
    objects->OnLButtonUp(0, Px(20, 20));
    EXPECT_EQ(objects->GetDrawTool(), 0);

    // The click mode's cursor disarms the next click.
    objects->SetDrawTool(kToolModeClickSwallow);
    EXPECT_FALSE(objects->UpdateToolCursor());
    EXPECT_FALSE(objects->IsClickArmed());
    EXPECT_EQ(cursor, kCursorClickMode);
    // Deleting drawings has them saved.
    objects->OnDrawToolCommand(30115);
    objects->OnDrawToolCommand(30116);
    EXPECT_EQ(saves, 1);
}

TEST_F(PageObjectsTest, KeysReachTheSelectionFirstThenEveryObject) {
    Box a(ui::Rect(0, 0, 50, 50)), b(ui::Rect(100, 0, 150, 50));
    objects->Objects() = {&a, &b};
    objects->SelectObject(&b, false);
    b.keyAnswer = 1;  // taken: the drawings are saved
    EXPECT_EQ(objects->RouteKey(ui::VK_DELETE, 1, 0), 1);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(a.keys.empty());
    b.keyAnswer = 0;
    a.keyAnswer = 7;
    EXPECT_EQ(objects->RouteKey(ui::VK_LEFT, 1, 0), 7);
    EXPECT_EQ(b.keys.size(), 2u);  // asked as the selection; a took it before b as an object
    a.keyAnswer = 0;
    EXPECT_EQ(objects->RouteKey(ui::VK_LEFT, 1, 0), 0);
}

TEST_F(PageObjectsTest, EachPageRepaintsItsOwnAreaOfAnObject) {
    // A small page and a large one, each with an object at the same logical place.
    ui::Window small, large;
    ASSERT_TRUE(small.Create(nullptr, "s", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect(0, 0, 100, 100),
                             Host(), 1));
    ASSERT_TRUE(large.Create(nullptr, "l", ui::WS_CHILD | ui::WS_VISIBLE,
                             ui::Rect(120, 0, 520, 380), Host(), 2));
    PageObjects a(&small, nullptr), b(&large, nullptr);
    Box inA(ui::Rect(0, 0, 300, 300)), inB(ui::Rect(0, 0, 300, 300));
    a.Objects() = {&inA};
    b.Objects() = {&inB};
    ui::test::PumpUntilIdle(200);
    small.ValidateRect(nullptr);
    large.ValidateRect(nullptr);
    a.InvalidateObject(&inA);
    b.InvalidateObject(&inB);
    ui::Rect update;
    ASSERT_TRUE(large.GetUpdateRect(&update));
    EXPECT_GT(update.right, 100);  // not the small page's clipped area
    EXPECT_GT(update.bottom, 100);
    small.DestroyWindow();
    large.DestroyWindow();
}

// The frame a page's typed characters go to.
struct CharHost : CutPageHost {
    void SendCharToFrame(ui::UINT ch) override { chars.push_back(int(ch)); }
    std::vector<int> chars;
};

TEST_F(PageObjectsTest, TypedCharactersGoToTheObjectsFirstButTheWizardsStraightToTheFrame) {
    const struct {
        ui::UINT ch;
        int objectAnswer;
        bool offered;  // to the drawn object
        bool toFrame;
    } cases[] = {
        {'a', 1, false, true},  // the keyboard wizard's letters
        {'z', 1, false, true},
        {'+', 0, false, false},  // nobody's
        {'5', 0, true, true},    // declined by the object: the frame's
        {'5', 1, true, false},   // taken by the object
    };
    for (const auto& c : cases) {
        CharHost host;
        CViewCutPage* page = TopPage();
        page->SetHost(&host);
        Box box(ui::Rect(0, 0, 50, 50));
        box.keyAnswer = c.objectAnswer;
        page->GetObjects().Objects().push_back(&box);
        page->SendMessage(ui::WM_CHAR, c.ch, 0);
        EXPECT_EQ(!box.keys.empty(), c.offered) << char(c.ch);
        EXPECT_EQ(host.chars == std::vector<int>{int(c.ch)}, c.toFrame) << char(c.ch);
        page->GetObjects().Objects().clear();
        page->SetHost(nullptr);
    }
}

TEST_F(PageObjectsTest, APagesKeysReachItsSelectedObjectBeforeItsChart) {
    CharHost host;
    CViewCutPage* page = TopPage();
    page->SetHost(&host);
    StockSourceItem source;
    source.word = 105;
    source.code = CodeInfo(0x6101, "AU9999");
    ASSERT_TRUE(page->ShowChart(5, source, content_.MakeRegion(5, source)));
    auto* region = static_cast<TestRegion*>(page->GetRegion());
    ASSERT_NE(region, nullptr);
    Box line(ui::Rect(0, 0, 50, 50));
    page->GetObjects().Objects().push_back(&line);
    page->GetObjects().SelectObject(&line, false);
    line.keyAnswer = 1;
    page->SendMessage(ui::WM_KEYDOWN, ui::VK_DELETE, 0);
    EXPECT_EQ(line.keys, std::vector<int>{ui::VK_DELETE});
    EXPECT_TRUE(region->keys.empty());
    // A key the object leaves goes on to the chart.
    line.keyAnswer = 0;
    page->SendMessage(ui::WM_KEYDOWN, ui::VK_DELETE, 0);
    EXPECT_EQ(region->keys, std::vector<int>{ui::VK_DELETE});
    page->GetObjects().Forget(&line);
    page->GetObjects().Objects().clear();
    page->SetHost(nullptr);
}

}  // namespace
}  // namespace pagestest
