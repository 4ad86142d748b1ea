/*
 * Runs the right-hand panels of a quotation page against a simulated exchange and checks which
 * forms, tick lists and side windows they pick for an instrument and page kind. The fixture
 * supplies the panel area and the view, and panels are built on instruments taken from a local
 * exchange. Results are read back as rectangles, visibility, request bytes, and the commands or
 * messages that small recording subclasses of the frame and view collect. Click positions are
 * computed from rectangles, so layout has to come before the clicks that depend on it.
 */
#include "regions/right_panels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/archive.h"
#include "chart/frame_host.h"
#include "figure_fixtures.h"
#include "figures/draw_tip.h"
#include "figures/index_form.h"
#include "figures/stock_form.h"
#include "figures/stock_title.h"
#include "figures/tick_list.h"
#include "quote_server_host.h"
#include "regions/index_side_panels.h"
#include "regions/stock_trend.h"
#include "regions_test_env.h"

namespace {

using regions_test::RegionsTest;
using regions_test::SimulatedExchange;
using regions_test::WindowView;

constexpr uint16_t kSpot = 0x6101;
constexpr uint16_t kDeferred = 0x6102;

class RightPanelsTest : public RegionsTest {
  protected:
    // This static function hides the base one, so the base setup has to be called explicitly; it
    // runs before the figure services are started.
    static void SetUpTestSuite() {
        RegionsTest::SetUpTestSuite();
        figures_test::InitFigureServices();
    }
    ui::Rect side_{600, 0, 900, 560};
    // Each test gets a new fixture object, so a frame or page parameter set on this view does not
    // carry over to the next test.
    WindowView view_;
};

TEST_F(RightPanelsTest, BottomPanelsChooseFormAndTicksByInstrument) {
    SimulatedExchange exchange(10 * 3600 + 20 * 60);
    CCutRBottom spot(side_, exchange.Instrument(kSpot, "AU9999"), &view_);
    spot.SetView(&view_);
    spot.SetPageKind(3);
    EXPECT_EQ(spot.GetCurrentPanel(), kPanelTicks);
    EXPECT_EQ(spot.GetMainForm(), spot.StockForm(1));
    EXPECT_EQ(spot.GetTickPanel(), spot.TickList(1));
    // Same page kind, other instrument: there is no main form and the tick list is number 3
    // instead of 1, so the page kind alone does not decide.
    CCutRBottom deferred(side_, exchange.Instrument(kDeferred, "AUTD"), &view_);
    deferred.SetPageKind(3);
    EXPECT_EQ(deferred.GetMainForm(), nullptr);
    EXPECT_EQ(deferred.GetTickPanel(), deferred.TickList(3));

    // The tick request asks for 500 ticks of the instrument.
    int16_t length = 0;
    RequestPacket p = spot.MakeRequestPacket(nullptr, 7, &length, kPanelTicks, nullptr, nullptr, nullptr);
    ASSERT_TRUE(p);
    // A fatal check, because the reads below reach byte 30 of the buffer (offset 28 plus 2) and
    // must not run past its end.
    ASSERT_EQ(length, 36);
    uint16_t type = 0;
    int16_t wanted = 0;
    // Fields are copied out because a byte buffer gives no alignment guarantee: type at bytes 0-1,
    // instrument code at 20-27, tick count at 28-29.
    std::memcpy(&type, p.get(), 2);
    std::memcpy(&wanted, p.get() + 28, 2);
    EXPECT_EQ(type, kTickRequestType);
    EXPECT_EQ(wanted, kTickRequestCount);
    EXPECT_EQ(std::memcmp(p.get() + 20, &spot.GetStock()->codeInfo, 8), 0);

    // The small trend: a double click expands it over the quote form, a second brings it back.
    spot.SelectPanel(kPanelSmallTrend);
    CCutStockTrend* trend = spot.SmallTrend();
    ASSERT_TRUE(trend->IsSmall());
    const int below = spot.StockForm(1)->GetRect().bottom;
    EXPECT_GE(trend->GetRect().top, below);
    EXPECT_TRUE(spot.StockForm(1)->IsVisible());
    // The point is (650, 540), near the bottom of the area, and the same point serves to expand
    // the trend and to bring it back.
    spot.OnLButtonDblClk(0, side_.left + 50, side_.bottom - 20, &view_);
    EXPECT_TRUE(spot.IsPanelExpanded(kPanelSmallTrend));
    EXPECT_FALSE(spot.StockForm(1)->IsVisible());
    // Expanded, the trend starts one pixel under the title and so takes over the room of the
    // hidden quote form.
    EXPECT_EQ(trend->GetRect().top, spot.Title()->GetRect().bottom + 1);
    spot.OnLButtonDblClk(0, side_.left + 50, side_.bottom - 20, &view_);
    EXPECT_FALSE(spot.IsPanelExpanded(kPanelSmallTrend));
    EXPECT_TRUE(spot.StockForm(1)->IsVisible());
    // Selecting the current panel again changes nothing.
    const ui::Rect before = trend->GetRect();
    spot.SelectPanel(kPanelSmallTrend);
    EXPECT_EQ(trend->GetRect(), before);

    spot.SelectPanel(kPanelTicks);
    // The canvas is as wide and high as the right and bottom edges of side_ (900 and 560), so
    // figures draw at their page coordinates without an offset.
    figures_test::MemoryCanvas canvas(900, 560);
    // Hidden figures are left out of the picture. The cast is unchecked, so a visible figure here
    // has to derive from CQXDrawObj.
    for (const auto& f : spot.Figures())
        if (f->IsVisible()) static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), side_);
    // CHART_PNG_DIR selects where the picture is kept; when it is unset, the test framework's
    // temporary directory is used. The check is that saving succeeds, not what the pixels show.
    const char* dir = std::getenv("CHART_PNG_DIR");
    const auto path = std::filesystem::path(dir ? dir : ::testing::TempDir()) / "regions_right_bottom.png";
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), path.string()));
}

TEST_F(RightPanelsTest, ManagerChoosesThePanelsOfThePageKind) {
    SimulatedExchange exchange;
    StockUserInfo* gold = exchange.Instrument(kSpot, "AU9999");
    CCutRMainManager manager(17, gold, &view_);
    // A stock's page keeps only the bottom-panel kinds 3, 4 and 15.
    EXPECT_EQ(manager.GetPageKind(), 3);
    EXPECT_EQ(manager.GetCurrentPanel(), manager.GetFirstPanel());
    EXPECT_EQ(manager.CompareInstrument(&gold->codeInfo), 0);
    // Shares the first argument with gold and differs only in the code text, so the comparison has
    // to take the text into account.
    const CodeInfo other(kSpot, "AU9995");
    EXPECT_NE(manager.CompareInstrument(&other), 0);
    // Called directly, CreatePanels keeps the kind it is given: 17 stays 17, whereas the
    // constructor turned the same 17 into 3.
    manager.CreatePanels(17);
    EXPECT_EQ(manager.GetPageKind(), 17);
    EXPECT_EQ(manager.GetCurrentPanel(), manager.GetFirstPanel());

    std::string bytes;
    {
        // The writing archive is closed and leaves scope before its bytes are read back.
        base::Archive ar(&bytes);
        manager.Serialize(ar);
        ar.Close();
    }
    CCutRMainManager loaded;
    // The view does not own the characters, so bytes has to outlive this archive.
    base::Archive ar{std::string_view(bytes)};
    loaded.Serialize(ar);
    // The manager was saved with kind 17, yet the loaded one reports 3 and still has a first
    // panel.
    EXPECT_EQ(loaded.GetPageKind(), 3);
    EXPECT_NE(loaded.GetFirstPanel(), nullptr);

    // An index page kind shows the index panels.
    StockUserInfo* index = exchange.Instrument(0x1100, "1A0001");
    CCutRMainManager indexPage(6, index, &view_);
    // dynamic_cast gives null for a panel of another class and for no panel at all, so this one
    // check covers both.
    EXPECT_NE(dynamic_cast<CCutRMajorIndexTrend*>(indexPage.GetCurrentPanel()), nullptr);
    indexPage.CreatePanels(5);
    EXPECT_NE(dynamic_cast<CCutRMajorIndexTech*>(indexPage.GetCurrentPanel()), nullptr);
    // Kind 12 leaves an index page without a current panel, and selecting a panel must then answer
    // 0 rather than use a null pointer.
    indexPage.CreatePanels(12);
    EXPECT_EQ(indexPage.GetCurrentPanel(), nullptr);
    EXPECT_EQ(indexPage.SelectPanel(40036), 0);
}

// A page frame that records the commands it is sent.
class CommandFrame : public CQXBaseMainFrame {
  public:
    intptr_t OnFrameCommand(int command, intptr_t) override {
        commands.push_back(command);
        return 1;
    }
    // Kept in order of arrival and not cleared, so later checks also count the commands of earlier
    // clicks.
    std::vector<int> commands;
};

TEST(IndexSidePanelList, ARowIsNamedByItsFirstCell) {
    struct Case {
        // The expected value is the cell less its remainder by the column count: cell 6 of 4
        // columns gives 6 - 2 = 4. With one column each cell is its own row, so 2 stays 2.
        int cell, columns, first;
    } cases[] = {{6, 4, 4}, {4, 4, 4}, {3, 4, 0}, {0, 3, 0}, {5, 3, 3}, {2, 1, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(FirstCellOfRow(c.cell, c.columns), c.first) << c.cell << " of " << c.columns;
}

TEST_F(RightPanelsTest, IndexSidePanels) {
    SimulatedExchange exchange;
    CommandFrame frame;
    view_.SetFrame(&frame);
    StockUserInfo* index = exchange.Instrument(0x1100, "1A0001");
    CCutRMajorIndexADLBBI indicator(ui::Rect(), index, &view_);
    // The panel was built with an empty rectangle; this call gives the title, form and list the
    // positions that the clicks below are measured from.
    indicator.RecalcLayout(side_, &view_, 0);
    const ui::Rect title = indicator.GetTitleLine()->GetRect();
    EXPECT_EQ(title.Height(), indicator.GetLineHeight());
    EXPECT_GE(indicator.GetList()->GetRect().top, indicator.GetForm()->GetRect().bottom);
    // A click just left of the title still asks for the multi-chart page.
    EXPECT_EQ(indicator.OnLButtonDown(0, title.left - 8, title.top + 2, &view_), 1);
    // The margin left of the title ends somewhere between 8 and 12 pixels: the first click counts,
    // this one answers 0 and adds no command.
    EXPECT_EQ(indicator.OnLButtonDown(0, title.left - 12, title.top + 2, &view_), 0);
    EXPECT_EQ(frame.commands, std::vector<int>{int(kCmdMultiChart)});
    // The hand shows over the same place.
    EXPECT_EQ(indicator.OnSetCursor(0, title.left - 8, title.top + 2, &view_), 1);
    EXPECT_EQ(indicator.OnSetCursor(0, title.left - 12, title.top + 2, &view_), 0);
    // A double click beside every row of the list opens nothing.
    EXPECT_EQ(indicator.OnLButtonDblClk(0, side_.right + 50, side_.bottom + 50, &view_), 0);

    CCutRMajorIndexTech tech(ui::Rect(), index, &view_);
    tech.RecalcLayout(side_, &view_, 0);
    EXPECT_TRUE(tech.GetTrend()->IsSmall());
    EXPECT_GT(tech.GetTrend()->GetRect().top, tech.GetForm()->GetRect().top);
    EXPECT_EQ(tech.ChangeStock(index), 0);  // the same record: nothing reloads
    // The point (0, 0) lies outside side_, yet the trend zooms, so the position does not matter
    // for this double click.
    tech.OnLButtonDblClk(0, 0, 0, &view_);
    EXPECT_TRUE(tech.IsTrendZoomed());
    EXPECT_FALSE(tech.GetForm()->IsVisible());
    const ui::Rect techTitle = tech.GetTitle()->GetRect();
    EXPECT_EQ(tech.OnLButtonDown(0, techTitle.left + 4, techTitle.top + 2, &view_), 1);
    // One command came from the indicator's title and one from this title.
    EXPECT_EQ(frame.commands.size(), 2u);
    // The frame is a local object while view_ belongs to the fixture and lives longer, so the
    // pointer is taken back before the frame goes.
    view_.SetFrame(nullptr);
}

}  // namespace

namespace {

// The page shows its side windows: the current one gets the instrument and the panel area, the
// others are told to hide; a chosen panel is announced with the instrument.
TEST_F(RightPanelsTest, SideWindowsFollowTheCurrentPanel) {
    struct MessageView : WindowView {
        int SendViewMessage(int code, void* record) override {
            // Whatever the code, a record is read as a RightPanelNotice. Its fields are copied at
            // once, so the checks do not depend on the record living on after the call; a null
            // record leaves a null instrument and an empty rectangle.
            const auto* n = static_cast<const RightPanelNotice*>(record);
            messages.push_back({code, n != nullptr, n ? n->instrument : nullptr, n ? n->rect : ui::Rect()});
            return 1;
        }
        struct Message {
            int code;
            bool withRecord;
            const StockUserInfo* instrument;
            ui::Rect rect;
        };
        std::vector<Message> messages;
    } view;
    SimulatedExchange exchange(10 * 3600 + 20 * 60);
    StockUserInfo* gold = exchange.Instrument(kSpot, "AU9999");
    CCutRBottom bottom(side_, gold, &view);
    bottom.SetView(&view);
    bottom.SelectPanel(40031);
    ASSERT_FALSE(view.messages.empty());
    EXPECT_EQ(view.messages[0].code, 40031);  // the selection itself
    EXPECT_TRUE(view.messages[0].withRecord);
    int shown = 0, hidden = 0;
    // Starts at 1 because message 0 announces the selection; the rest are addressed to the side
    // windows by their codes.
    for (size_t i = 1; i < view.messages.size(); ++i) {
        const auto& m = view.messages[i];
        ASSERT_GE(m.code, kPanelFirstSideWindow);
        ASSERT_LE(m.code, kPanelLastSideWindow);
        if (m.code == 40031) {
            ++shown;
            ASSERT_TRUE(m.withRecord);
            EXPECT_EQ(m.instrument->codeInfo, gold->codeInfo);
            EXPECT_FALSE(m.rect.IsRectEmpty());
            EXPECT_TRUE(ui::Rect(side_).PtInRect(ui::Point(m.rect.left, m.rect.top)));
        } else {
            ++hidden;
            EXPECT_FALSE(m.withRecord);
        }
    }
    EXPECT_EQ(shown, 1);
    // The range includes both ends, so it holds last - first + 1 windows, and one of them is
    // shown.
    EXPECT_EQ(hidden, kPanelLastSideWindow - kPanelFirstSideWindow);

    // Drops the messages of the first selection, which include a 40031 with a record and would
    // fail the loop below.
    view.messages.clear();
    bottom.SelectPanel(kPanelTicks);
    for (const auto& m : view.messages) {
        if (m.code == 40031) {
            EXPECT_FALSE(m.withRecord);
        }
    }
}

// A compact page keeps its panel whatever the page kind and asks for nothing.
TEST_F(RightPanelsTest, CompactPagesIgnorePageKindsAndSendNoRequests) {
    SimulatedExchange exchange(10 * 3600 + 20 * 60);
    exchange.page = &view_;
    // A copy of the page's parameters is changed and set back before the panel is built, so the
    // page is already compact when the constructor runs.
    StockSourceItem compact = *view_.GetPageParam();
    compact.word = 2;
    view_.SetPageParam(compact);
    CCutRBottom bottom(side_, exchange.Instrument(kSpot, "AU9999"), &view_);
    bottom.SetView(&view_);
    bottom.SetPageKind(3);
    // On the ordinary page of the first test the same SetPageKind(3) selected the ticks; here -1
    // shows that no panel was chosen.
    EXPECT_EQ(bottom.GetCurrentPanel(), -1);
    bottom.SelectPanel(kPanelTicks);
    // Counted after the panel is selected, so only what RequestData sends could bring the total to
    // before + 1.
    const int before = exchange.sent;
    bottom.RequestData();
    EXPECT_FALSE(exchange.WaitForRequests(before + 1));
}

}  // namespace
