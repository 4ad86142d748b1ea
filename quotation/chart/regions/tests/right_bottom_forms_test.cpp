// The right-bottom panels with the side quote tables: which form an instrument gets, the
// panels' requests, the broker-name commands, input routing, instrument changes and layout,
// over test tables made through the side-table maker.
#include "regions/right_panels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "chart/data_requests.h"
#include "chart/frame_host.h"
#include "figure_fixtures.h"
#include "figures/stock_form.h"
#include "figures/stock_title.h"
#include "figures/tech_kline.h"
#include "figures/tick_list.h"
#include "ui/window.h"
#include "quote_server_host.h"
#include "regions/index_side_panels.h"
#include "regions/side_forms.h"
#include "regions/stock_trend.h"
#include "regions_test_env.h"

namespace {

using regions_test::RegionsTest;
using regions_test::SimulatedExchange;
using regions_test::WindowView;

// Gives the label that a table draws into the saved pictures. The switch has no default, so a
// compiler can warn when a new kind lacks its name; a value outside the list falls through to the
// question mark.
const char* KindName(SideFormKind kind) {
    switch (kind) {
    case SideFormKind::FuturesForm: return "futures form";
    case SideFormKind::FuturesValue: return "futures value";
    case SideFormKind::FuturesTotalTable: return "futures total";
    case SideFormKind::ForeignForm: return "foreign form";
    case SideFormKind::PriceLadder: return "price ladder";
    case SideFormKind::HongKongForm: return "HK form";
    case SideFormKind::HongKongQuote: return "HK quote";
    case SideFormKind::HongKongStatic: return "HK static";
    case SideFormKind::HongKongRelated: return "HK related";
    case SideFormKind::HongKongBroker: return "HK broker";
    case SideFormKind::HongKongOrder: return "HK order";
    case SideFormKind::HongKongValue: return "HK value";
    }
    return "?";
}

// A side table that records what the panels do with it and draws its frame and name.
class TestTable : public CQXDrawObj, public BrokerTableAccess, public PriceLadderAccess {
  public:
    // The setup is kept so that tests can read which kind, side and options the panels asked for.
    // The help key marks the spots where GetHelpKeyAt reaches the table itself.
    explicit TestTable(const SideFormSetup& s) : setup(s) { SetHelpKey("[test-table]"); }
    static constexpr int kFormHeight = 150;

    int MoveRect(const ui::Rect& r, CQXView*) override {
        rect_ = r;
        // A rectangle without height asks the table to choose its own: given top and bottom 40, it
        // takes 40 to 190. The panels lay out the rest below that bottom edge.
        if (r.Height() == 0) rect_.bottom = r.top + kFormHeight;  // a form's own height
        return 1;
    }
    void SetStock(const StockUserInfo* s) override {
        CQXDrawObj::SetStock(s);
        given = s ? s->GetCode() : std::string();
        // Counts calls, not changes, so handing over the same instrument twice shows up as 2.
        ++instrumentsGiven;
    }
    RequestPacket MakeRequestPacket(StockUserInfo**, int kind, int16_t* length, int,
                                    std::vector<StockUserInfo*>*, std::vector<RequestPacket>*,
                                    std::vector<int16_t>*) override {
        // The packet is zero-filled: bytes 0 and 1 hold 0x7000 plus the table's kind, byte 2 the
        // request kind. A test can thus tell from the bytes which table built it and what it was
        // asked.
        RequestPacket p(new uint8_t[8]());
        const uint16_t type = uint16_t(0x7000 + int(setup.kind));
        std::memcpy(p.get(), &type, 2);
        p[2] = uint8_t(kind);
        if (length) *length = 8;
        return p;
    }
    void OnCommData(const CommData*, CQXView*) override { ++answers; }
    // Returns the running count, so a result of 1 also proves that this was the first turn to
    // arrive.
    int OnMouseWheel(unsigned, short, ui::Point) override { return ++wheels; }
    int OnViewKeyDown(unsigned key, unsigned, unsigned, CQXView*) override {
        lastKey = key;
        return 1;
    }
    int OnLButtonDown(unsigned flags, int x, int y, CQXView*) override {
        // A click outside leaves downFlags as it was, so the field changes only when the table
        // really took the click.
        if (!rect_.PtInRect(ui::Point(x, y))) return 0;
        downFlags = flags;
        return 1;
    }
    // Stores the flags and reports them as handled unless they are 0.
    int OnLButtonUp(unsigned flags, int, int, CQXView*) override { return int(upFlags = flags) != 0; }
    int OnLButtonDblClk(unsigned flags, int, int, CQXView*) override {
        dblClkFlags = flags;
        return 1;
    }
    void Draw(ui::DC* dc, const ui::Rect&) override {
        dc->FillSolidRect(rect_, ui::RGB(20, 30, 60));
        dc->FillSolidRect(ui::Rect(rect_.left, rect_.top, rect_.right, rect_.top + 1), ui::RGB(200, 200, 0));
        dc->FillSolidRect(ui::Rect(rect_.left, rect_.bottom - 1, rect_.right, rect_.bottom), ui::RGB(200, 200, 0));
        dc->SetTextColor(ui::RGB(255, 255, 255));
        dc->SetBkMode(1);
        // The kind and the instrument code are written into the picture, so a wrong table or a
        // stale instrument can be seen there.
        dc->TextOut(rect_.left + 6, rect_.top + 6, KindName(setup.kind));
        dc->TextOut(rect_.left + 6, rect_.top + 24, given);
    }

    void SetNameLanguage(BrokerNameLanguage l) override { language = l; }
    BrokerNameLanguage GetNameLanguage() const override { return language; }
    // Nothing is copied; the source is only remembered, so that a test can check which table the
    // queue was taken from.
    void CopyBrokerData(CQXDrawObj* from) override { copiedFrom = from; }
    void RefreshLevels() override { ++refreshed; }

    SideFormSetup setup;
    std::string given;
    int instrumentsGiven = 0, answers = 0, wheels = 0, refreshed = 0;
    unsigned lastKey = 0, downFlags = 0, upFlags = 0, dblClkFlags = 0;
    // Starts as Chinese, so an English value later shows that a command reached this table.
    BrokerNameLanguage language = BrokerNameLanguage::Chinese;
    CQXDrawObj* copiedFrom = nullptr;
};

class TestMaker : public SideFormMaker {
  public:
    std::unique_ptr<CQXDrawObj> MakeForm(const SideFormSetup& setup) override {
        ++made;
        return std::make_unique<TestTable>(setup);
    }
    // Counts tables over the maker's whole life; a test takes the value before a step and compares
    // the difference.
    int made = 0;
};

// A page view that records what the panels tell it.
struct RecordingView : WindowView {
    // Panels read this while they are being built, so a test sets hostsTables before it makes
    // them.
    bool CanHostTable() const override { return hostsTables; }
    void SetSidePanelRect(bool strip, const ui::Rect& rect) override {
        sideStrip = strip;
        sideRect = rect;
        // Counts the calls as well, since the rectangle alone cannot show whether the view was
        // told at all.
        ++sideRects;
    }
    void SetBottomPanelPage(bool bottom) override { bottomPage = bottom ? 1 : 0; }
    CQXBase* GetBlockingObject() const override { return blocking; }
    int SendViewMessage(int code, void* record) override {
        // The record's type depends on the code, so it is cast only for the one message whose
        // record is known here. Other messages are answered with 1 and left unread.
        if (code == kViewMessageTickPanelRect)
            tickRect = static_cast<const RightPanelNotice*>(record)->rect;
        return 1;
    }
    bool hostsTables = false;
    bool sideStrip = false;
    ui::Rect sideRect, tickRect;
    int sideRects = 0;
    // Holds -1 until the view is told, which keeps "not told" apart from a told 0 or 1.
    int bottomPage = -1;
    CQXBase* blocking = nullptr;
};

// Gives null for an object that is not a test table, such as the stock form of a spot contract,
// and for null itself.
TestTable* AsTable(CQXBase* object) { return dynamic_cast<TestTable*>(object); }

// Builds a record outside the instrument tables, so a test can use a market for which no bourse is
// registered.
StockUserInfo Record(uint16_t market, const char* code) {
    StockUserInfo s;
    s.codeInfo = CodeInfo(market, code);
    std::memcpy(s.name, code, std::strlen(code));
    s.prevClose = 100000;
    return s;
}

class RightBottomFormsTest : public RegionsTest {
  protected:
    // This hides the base fixture's function of the same name, so it has to call it.
    static void SetUpTestSuite() {
        RegionsTest::SetUpTestSuite();
        figures_test::InitFigureServices();
    }
    void SetUp() override {
        RegionsTest::SetUp();
        // The maker has to be in place before panels are created, since they get their side tables
        // from it.
        SetSideFormMaker(&maker_);
    }
    void TearDown() override {
        // The maker is a member of this fixture and goes away with it, so the shared pointer to it
        // is taken back first.
        SetSideFormMaker(nullptr);
        CancelPendingBatches();  // the panels' batches name instruments of this test
        RegionsTest::TearDown();
    }
    // Returns panels that already show the given panel. The caller owns them, and as a local of
    // the test they are destroyed before the fixture's view, which they refer to.
    std::unique_ptr<CCutRBottom> Panels(const StockUserInfo& s, int panel) {
        auto bottom = std::make_unique<CCutRBottom>(side_, &s, &view_);
        bottom->SetView(&view_);
        bottom->SelectPanel(panel);
        return bottom;
    }
    void SavePicture(CCutRBottom& bottom, const char* name) {
        // The canvas reaches from 0, 0 to the panels' right and bottom edge, 900 by 560, so
        // objects draw at their own coordinates without a shift.
        figures_test::MemoryCanvas canvas(side_.right, side_.bottom);
        // What the page view draws: its object list in order.
        (void)bottom;
        // A later object covers an earlier one, so the list's order decides what the picture
        // shows. Hidden objects and those that cannot draw are passed over.
        for (CQXBase* object : view_.GetObjectList())
            if (object->IsVisible())
                if (auto* drawn = dynamic_cast<CQXDrawObj*>(object)) drawn->Draw(canvas.dc(), side_);
        const char* dir = std::getenv("CHART_PNG_DIR");
        const auto path = std::filesystem::path(dir ? dir : ::testing::TempDir()) / name;
        ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), path.string()));
    }
    // 300 wide and 560 high, starting at x 600, right beside the 600 wide trend that one of the
    // tests puts on the page.
    ui::Rect side_{600, 0, 900, 560};
    TestMaker maker_;
    RecordingView view_;
};

TEST_F(RightBottomFormsTest, TheInstrumentKindChoosesTheFormAndTheTicks) {
    // The table-driven cases use their own records; the exchange is here for the spot contract at
    // the end, which is looked up in the registered markets.
    SimulatedExchange exchange(10 * 3600 + 20 * 60);
    // The last column is the number of the tick list expected below the form: 3 for the futures
    // form, 4 for the foreign form and 1 for the Hong Kong form.
    struct Case {
        uint16_t market;
        const char* code;
        SideFormKind form;
        bool deferredGold;
        bool settlement;
        int ticks;
    } cases[] = {
        {0x6102, "AUTD", SideFormKind::FuturesForm, true, false, 3},
        {0x6101, "AU(T+", SideFormKind::FuturesForm, false, false, 3},  // not a spot contract
        {0x6201, "AUTN1", SideFormKind::FuturesForm, false, false, 3},  // 0x6200 takes form A
        {0x4101, "IF01", SideFormKind::FuturesForm, false, false, 3},
        {0x5101, "CU01", SideFormKind::ForeignForm, false, false, 4},
        {0x6301, "XAU", SideFormKind::ForeignForm, false, true, 4},
        {0x8101, "USDJPY", SideFormKind::ForeignForm, false, false, 4},
        {0x2101, "00005", SideFormKind::HongKongForm, false, false, 1},
    };
    for (const Case& c : cases) {
        // Adds the code to every failure message of this pass, since all cases share the same
        // checks.
        SCOPED_TRACE(c.code);
        const StockUserInfo s = Record(c.market, c.code);
        auto bottom = Panels(s, kPanelTicks);
        TestTable* form = AsTable(bottom->GetMainForm());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->setup.kind, c.form);
        EXPECT_EQ(form->setup.deferredGold, c.deferredGold);
        EXPECT_EQ(form->setup.settlement, c.settlement);
        EXPECT_EQ(form->given, c.code);
        EXPECT_EQ(bottom->GetTickPanel(), bottom->TickList(c.ticks));
        // The form sits under the title with its own height, the ticks below it.
        EXPECT_EQ(form->GetRect().top, bottom->Title()->GetRect().bottom);
        // The three parts must touch: a title ending at 40 puts the form at 40 to 190 and the
        // ticks from 190 on.
        EXPECT_EQ(bottom->GetTickPanel()->GetRect().top, form->GetRect().bottom);
    }
    // The spot contract keeps the stock form.
    auto spot = Panels(*exchange.Instrument(0x6101, "AU9999"), kPanelTicks);
    // The market is 0x6101, as in the second case above, but this code gets the stock form, so the
    // market word alone does not decide.
    EXPECT_EQ(spot->GetMainForm(), spot->StockForm(1));
}

TEST_F(RightBottomFormsTest, PanelsBuildTheirRequests) {
    const StockUserInfo gold = Record(0x6102, "AUTD");
    auto bottom = Panels(gold, kPanelTicks);
    auto* form = AsTable(bottom->GetMainForm());
    ASSERT_NE(form, nullptr);
    // The quote form's request asked while the ticks are current goes with the other packets.
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    int16_t length = -1;
    // The ticks are current, but the form is asked for by its own panel id. Its packet is added to
    // the list, and the direct result stays null.
    EXPECT_EQ(bottom->MakeRequestPacket(nullptr, 9, &length, kPanelQuoteForm, nullptr, &packets,
                                        &lengths), nullptr);
    ASSERT_EQ(packets.size(), 1u);
    uint16_t type = 0;
    std::memcpy(&type, packets[0].get(), 2);
    EXPECT_EQ(type, 0x7000 + int(SideFormKind::FuturesForm));
    // The request kind 9 given above has come through to the table unchanged.
    EXPECT_EQ(packets[0][2], 9);

    // Tables build their own requests when they are current.
    struct Own {
        int panel;
        SideFormKind kind;
    } own[] = {{kPanelPriceLadder, SideFormKind::PriceLadder},
               {kPanelFuturesValue, SideFormKind::FuturesValue},
               {kPanelFuturesTotal, SideFormKind::FuturesTotalTable},
               {kPanelHongKongOrder, SideFormKind::HongKongOrder}};
    for (const Own& o : own) {
        bottom->SelectPanel(o.panel);
        // The lists are null here, so the packet can only come back as the result.
        RequestPacket p = bottom->MakeRequestPacket(nullptr, 3, &length, 0, nullptr, nullptr, nullptr);
        ASSERT_TRUE(p) << o.panel;
        std::memcpy(&type, p.get(), 2);
        EXPECT_EQ(type, 0x7000 + int(o.kind)) << o.panel;
        EXPECT_EQ(length, 8);
    }

    // On a past day's trend page the ticks of the day the trend shows are asked for.
    CCutStockTrend pageTrend(ui::Rect(0, 0, 600, 560), &view_, &gold, kTrendStyleHistory);
    pageTrend.SetHistoryDate(20260310);
    // The panels find the trend, and with it the day, through the view's page object.
    view_.SetPageObject(&pageTrend);
    bottom->SelectPanel(kPanelTicks);
    RequestPacket p = bottom->MakeRequestPacket(nullptr, 4, &length, 0, nullptr, nullptr, nullptr);
    ASSERT_TRUE(p);
    ASSERT_EQ(length, int16_t(kPastTickRequestSize));
    // The fields read back sit at fixed places: the type at 0, the count at 16, the instrument at
    // 20, the start at 28 and the day at 32.
    int16_t count = 0, from = 0;
    int32_t day = 0;
    std::memcpy(&type, p.get(), 2);
    std::memcpy(&count, p.get() + 16, 2);
    std::memcpy(&from, p.get() + 28, 2);
    std::memcpy(&day, p.get() + 32, 4);
    EXPECT_EQ(type, kPastTickRequestType);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(from, -1);
    EXPECT_EQ(day, 20260310);
    // Compares 8 raw bytes of the instrument's code record, which fill the gap between the count
    // at 16 and the start at 28.
    EXPECT_EQ(std::memcmp(p.get() + 20, &gold.codeInfo, 8), 0);
    // The trend is a local of this test while the view belongs to the fixture, so the view must
    // let go of it before the test ends.
    view_.SetPageObject(nullptr);

    // Hong Kong ticks register for the tick pushes as well.
    const StockUserInfo hk = Record(0x2101, "00005");
    auto hongKong = Panels(hk, kPanelTicks);
    // The form's packet from the first step is still in the list and would spoil the count below.
    packets.clear();
    lengths.clear();
    p = hongKong->MakeRequestPacket(nullptr, 5, &length, 0, nullptr, &packets, &lengths);
    ASSERT_TRUE(p);
    EXPECT_EQ(length, int16_t(kTickRequestSize));
    // The tick request itself is the result; the registration for pushes travels in the list, with
    // its length at the same index in the other one.
    ASSERT_EQ(packets.size(), 1u);
    std::memcpy(&type, packets[0].get(), 2);
    EXPECT_EQ(type, kTickPushType);
    EXPECT_EQ(lengths[0], int16_t(kTickPushRegistrationSize));
}

TEST_F(RightBottomFormsTest, SelectingAPanelAsksForTheQuoteFormWhereItShows) {
    SimulatedExchange exchange(10 * 3600 + 20 * 60);
    // The frame gives the panels somewhere to send their requests; without it there would be
    // nothing to count.
    view_.SetFrame(&exchange);
    const StockUserInfo gold = Record(0x6102, "AUTD");
    auto bottom = Panels(gold, kPanelTicks);
    struct Case {
        int panel;
        bool asks;
    } cases[] = {{kPanelFuturesValue, true}, {kPanelCostDistribution, false},
                 {kPanelBuyBrokerCodes, true}, {kPanelFuturesTotal, false}};
    for (const Case& c : cases) {
        // Each case starts with an empty batch queue, so a request left over from the previous
        // panel is not counted.
        CancelPendingBatches();
        const int before = exchange.sent;
        bottom->SelectPanel(c.panel);
        // A request may already be sent or still wait for the batch timer, so the sum of both is
        // compared with the count taken before the panel was chosen.
        EXPECT_EQ(exchange.sent + PendingBatchCount() > before, c.asks) << c.panel;
    }
    CancelPendingBatches();
    // The exchange is a local of the test and the view is not, so the view drops its frame here.
    view_.SetFrame(nullptr);
}

TEST_F(RightBottomFormsTest, BrokerCommandsSwitchBetweenCodesAndNames) {
    const StockUserInfo hk = Record(0x2101, "00005");
    auto bottom = Panels(hk, kPanelBuyBrokerCodes);
    CQXDrawObj* buySeats = bottom->HongKongTable(kPanelBuyBrokerCodes);
    ASSERT_NE(buySeats, nullptr);
    // Side 1 is the buy side; the sell side's table further down has 0.
    EXPECT_EQ(AsTable(buySeats)->setup.side, 1);
    EXPECT_FALSE(AsTable(buySeats)->setup.showsNames);

    // Names in English: the name table of the buy side takes the seats' queue and shows.
    EXPECT_EQ(bottom->OnCommand(kCmdBrokerNamesEnglish, nullptr), 1);
    EXPECT_EQ(bottom->GetCurrentPanel(), kPanelBuyBrokerNames);
    TestTable* buyNames = AsTable(bottom->HongKongTable(kPanelBuyBrokerNames));
    EXPECT_TRUE(buyNames->setup.showsNames);
    EXPECT_EQ(buyNames->language, BrokerNameLanguage::English);
    // The name table took over from the exact code table that was showing, not from another one of
    // its kind.
    EXPECT_EQ(buyNames->copiedFrom, buySeats);
    EXPECT_TRUE(buyNames->IsVisible());
    EXPECT_FALSE(buySeats->IsVisible());
    // Codes again: the seats take the names' queue.
    EXPECT_EQ(bottom->OnCommand(kCmdBrokerCodes, nullptr), 1);
    // Going back uses the same code table as before, so the pointer fetched at the start is still
    // good here.
    EXPECT_EQ(bottom->GetCurrentPanel(), kPanelBuyBrokerCodes);
    EXPECT_EQ(AsTable(buySeats)->copiedFrom, buyNames);

    // The sell side moves the same way; on another panel both name tables change language.
    bottom->SelectPanel(kPanelSellBrokerCodes);
    EXPECT_EQ(bottom->OnCommand(kCmdBrokerNamesChinese, nullptr), 1);
    EXPECT_EQ(bottom->GetCurrentPanel(), kPanelSellBrokerNames);
    TestTable* sellNames = AsTable(bottom->HongKongTable(kPanelSellBrokerNames));
    EXPECT_EQ(sellNames->setup.side, 0);
    bottom->SelectPanel(kPanelTicks);
    EXPECT_EQ(bottom->OnCommand(kCmdBrokerNamesEnglish, nullptr), 1);
    // With the ticks showing, the command changes only the languages. It does not bring a broker
    // table to the front.
    EXPECT_EQ(bottom->GetCurrentPanel(), kPanelTicks);
    EXPECT_EQ(buyNames->language, BrokerNameLanguage::English);
    EXPECT_EQ(sellNames->language, BrokerNameLanguage::English);
    // With no broker panel showing, the table is handed itself as the source instead of its code
    // table.
    EXPECT_EQ(sellNames->copiedFrom, sellNames);
    // The codes command has nothing to switch back from on the ticks panel, so it reports 0, just
    // like the unknown command after it.
    EXPECT_EQ(bottom->OnCommand(kCmdBrokerCodes, nullptr), 0);
    EXPECT_EQ(bottom->OnCommand(29998, nullptr), 0);
}

TEST_F(RightBottomFormsTest, InputGoesToTheCurrentPanel) {
    const StockUserInfo hk = Record(0x2101, "00005");
    auto bottom = Panels(hk, kPanelHongKongValue2);
    // This is 620, 520, near the bottom of the side area and so below the title and the form,
    // where the current panel lies.
    const ui::Point inside(side_.left + 20, side_.bottom - 40);
    // The wheel goes to the tables that scroll.
    struct Wheel {
        int panel;
    } wheels[] = {{kPanelHongKongValue2}, {kPanelHongKongValue}, {kPanelPriceLadder},
                  {kPanelFuturesValue}};
    for (const Wheel& w : wheels) {
        bottom->SelectPanel(w.panel);
        // The ladder and the futures value table have accessors of their own; the Hong Kong tables
        // are fetched by panel id.
        TestTable* table = AsTable(w.panel == kPanelPriceLadder ? bottom->PriceLadder()
                                   : w.panel == kPanelFuturesValue ? bottom->FuturesValue()
                                                                   : bottom->HongKongTable(w.panel));
        ASSERT_NE(table, nullptr);
        // The table returns its own count, so 1 means that the turn arrived exactly once and that
        // its result was passed back.
        EXPECT_EQ(bottom->OnMouseWheel(0, -120, inside), 1) << w.panel;
        EXPECT_EQ(table->wheels, 1) << w.panel;
    }
    // Keys reach the price ladder; the order table takes clicks with its panel id.
    bottom->SelectPanel(kPanelPriceLadder);
    EXPECT_EQ(bottom->OnKeyDown(38, 1, 0, &view_), 1);
    EXPECT_EQ(AsTable(bottom->PriceLadder())->lastKey, 38u);
    bottom->SelectPanel(kPanelHongKongOrder);
    TestTable* order = AsTable(bottom->HongKongTable(kPanelHongKongOrder));
    EXPECT_EQ(bottom->OnLButtonDown(1, inside.x, inside.y, &view_), 1);
    // The click came in with flags 1, and the panels put the panel id in their place. The table
    // learns from it which panel it serves.
    EXPECT_EQ(order->downFlags, unsigned(kPanelHongKongOrder));
    // A broker table takes button-up and double click with its panel id, and the double click
    // leaves the layout alone.
    bottom->SelectPanel(kPanelSellBrokerNames);
    TestTable* broker = AsTable(bottom->HongKongTable(kPanelSellBrokerNames));
    // The result is not checked; the flags kept by the table show that the call arrived.
    bottom->OnLButtonUp(1, inside.x, inside.y, &view_);
    EXPECT_EQ(broker->upFlags, unsigned(kPanelSellBrokerNames));
    EXPECT_EQ(bottom->OnLButtonDblClk(1, inside.x, inside.y, &view_), 1);
    EXPECT_EQ(broker->dblClkFlags, unsigned(kPanelSellBrokerNames));
    // Nothing while the view holds an object that takes the mouse first.
    CQXDrawObj blocker;
    view_.blocking = &blocker;
    bottom->SelectPanel(kPanelSmallTrend);
    // The blocked call must return 0 and also leave the layout as it was, hence the second check
    // on the expanded state.
    EXPECT_EQ(bottom->OnLButtonDblClk(1, inside.x, inside.y, &view_), 0);
    EXPECT_FALSE(bottom->IsPanelExpanded(kPanelSmallTrend));
    // The blocker dies with this test, so the view must not keep its address.
    view_.blocking = nullptr;
    // Every panel made hears the answers.
    CommData answer{nullptr, 0, false};
    // The small trend is current now, so the order and broker tables hear this answer while
    // another panel shows. The test tables count it without reading the empty data.
    bottom->OnCommData(&answer, &view_);
    EXPECT_EQ(order->answers, 1);
    EXPECT_EQ(broker->answers, 1);
}

TEST_F(RightBottomFormsTest, AnInstrumentChangeReachesTheTables) {
    const StockUserInfo gold = Record(0x6102, "AUTD");
    auto bottom = Panels(gold, kPanelPriceLadder);
    // Showing a panel is what brings its table into being, so each one is selected once before the
    // tables are fetched.
    bottom->SelectPanel(kPanelFuturesValue);
    bottom->SelectPanel(kPanelFuturesTotal);
    TestTable* ladder = AsTable(bottom->PriceLadder());
    TestTable* value = AsTable(bottom->FuturesValue());
    TestTable* total = AsTable(bottom->FuturesTotalTable());
    const int given = value->instrumentsGiven;

    const StockUserInfo silver = Record(0x6102, "AGTD");
    EXPECT_EQ(bottom->ChangeStock(&silver), 1);
    // Two of the three tables are not showing at this moment, yet they get the new instrument too,
    // so none is out of date when its panel is chosen again.
    for (TestTable* t : {ladder, value, total}) EXPECT_EQ(t->given, "AGTD");
    // Besides the new instrument, the ladder is told once to refresh its levels.
    EXPECT_EQ(ladder->refreshed, 1);
    EXPECT_EQ(AsTable(bottom->GetMainForm())->given, "AGTD");
    // The same record again changes nothing, unless the page's top region asks for it.
    EXPECT_EQ(bottom->ChangeStock(&silver), 0);
    // Two changes were asked for since the count was taken, but the table was given an instrument
    // only once, so the repeat did not reach it.
    EXPECT_EQ(value->instrumentsGiven, given + 1);
    CCutStockTrend top(ui::Rect(), &view_, &silver, 0);
    // With this style on the page's top region the repeated record is accepted, and the same call
    // returns 1 instead of 0.
    top.AddStyle(0x800000);
    view_.SetPageObject(&top);
    EXPECT_EQ(bottom->ChangeStock(&silver), 1);
    view_.SetPageObject(nullptr);
}

TEST_F(RightBottomFormsTest, LayoutOfTablesStripsAndSideWindows) {
    const StockUserInfo gold = Record(0x6102, "AUTD");
    auto bottom = Panels(gold, kPanelFuturesValue);
    CQXBase* form = bottom->GetMainForm();
    const int titleBottom = bottom->Title()->GetRect().bottom;
    // The futures value table sits beside the form, the form stays.
    EXPECT_EQ(bottom->FuturesValue()->GetRect().top, form->GetRect().bottom);
    // The table stops one pixel above the bottom of the side area, at 559 instead of 560.
    EXPECT_EQ(bottom->FuturesValue()->GetRect().bottom, side_.bottom - 1);
    EXPECT_TRUE(form->IsVisible());
    EXPECT_EQ(view_.sideRect, bottom->FuturesValue()->GetRect());
    SavePicture(*bottom, "regions_right_bottom_futures_value.png");

    // The ticks hand their rectangle to the view.
    bottom->SelectPanel(kPanelTicks);
    // The view gets the list's final rectangle, the one left after the form above it took its own
    // height.
    EXPECT_EQ(view_.tickRect, bottom->GetTickPanel()->GetRect());
    SavePicture(*bottom, "regions_right_bottom_futures_ticks.png");
    // The strip under the title.
    bottom->SelectPanel(kPanelStrip);
    EXPECT_TRUE(view_.sideStrip);
    // The strip spans the full width from 600 to 900 and has a fixed height, whatever lies below
    // it.
    EXPECT_EQ(view_.sideRect, ui::Rect(side_.left, titleBottom, side_.right, titleBottom + kPanelStripHeight));
    // A side window expanded by a double click starts under the title, the form hidden.
    bottom->SelectPanel(40030);
    // Before the double click the side window still begins under the form, which is visible.
    EXPECT_EQ(view_.sideRect.top, form->GetRect().bottom);
    bottom->OnLButtonDblClk(1, side_.left + 10, side_.bottom - 10, &view_);
    EXPECT_FALSE(view_.sideStrip);
    // Expanded, the area starts 2 pixels below the title and ends at 556, so the space of the
    // hidden form is used as well.
    EXPECT_EQ(view_.sideRect, ui::Rect(side_.left, titleBottom + 2, side_.right, side_.bottom - 4));
    EXPECT_FALSE(form->IsVisible());
    bottom->SelectPanel(kPanelWholeSideWindow);
    // This panel takes the whole side area, the title's place included.
    EXPECT_EQ(view_.sideRect, side_);
    // The ladder expanded keeps the left edge, the trends move one pixel in.
    bottom->SelectPanel(kPanelPriceLadder);
    // The double click lands at 610, 550, inside the ladder's area in the lower part of the side.
    bottom->OnLButtonDblClk(1, side_.left + 10, side_.bottom - 10, &view_);
    EXPECT_EQ(bottom->PriceLadder()->GetRect(),
              ui::Rect(side_.left, titleBottom + 1, side_.right, side_.bottom - 4));
    SavePicture(*bottom, "regions_right_bottom_ladder_expanded.png");

    // A Hong Kong broker table beside the Hong Kong form.
    bottom.reset();
    // The first set of panels is gone by now. Both sets would share the fixture's view, and the
    // old objects would otherwise appear in the picture.
    const StockUserInfo hk = Record(0x2101, "00005");
    auto hongKong = Panels(hk, kPanelBuyBrokerNames);
    EXPECT_EQ(hongKong->HongKongTable(kPanelBuyBrokerNames)->GetRect().top,
              hongKong->GetMainForm()->GetRect().bottom);
    SavePicture(*hongKong, "regions_right_bottom_hk_brokers.png");
}

TEST_F(RightBottomFormsTest, AViewThatHostsTablesShowsNoTitle) {
    // Set before the panels are made, because the choice to leave out form and ticks is made while
    // they are built.
    view_.hostsTables = true;
    SimulatedExchange exchange(10 * 3600 + 20 * 60);
    const StockUserInfo gold = Record(0x6102, "AUTD");
    auto bottom = Panels(gold, kPanelTicks);
    // The futures form and its tick list are left out unless their own panel shows.
    EXPECT_EQ(bottom->GetMainForm(), nullptr);
    EXPECT_EQ(bottom->GetTickPanel(), nullptr);
    bottom->SelectPanel(kPanelFuturesForm);
    ASSERT_NE(bottom->GetMainForm(), nullptr);
    // With no title above it, the form gets the whole side rectangle instead of its own 150
    // pixels.
    EXPECT_EQ(bottom->GetMainForm()->GetRect(), side_);
    EXPECT_FALSE(bottom->Title()->IsVisible());
    // The cost distribution's figure becomes the page frame's.
    view_.SetFrame(&exchange);
    bottom->SelectPanel(kPanelCostDistribution);
    // The figure stays with the panels; the frame only points to it.
    EXPECT_EQ(exchange.GetCostFigure(), bottom->UserDefine()->GetFigure());
    EXPECT_EQ(bottom->GetPanelRegion(kPanelCostDistribution), nullptr);  // the figure is no region
    bottom.reset();
    // Destroying the panels must take the pointer back from the frame, which lives on and would
    // otherwise keep a dead figure.
    EXPECT_EQ(exchange.GetCostFigure(), nullptr);
    view_.SetFrame(nullptr);
}

TEST_F(RightBottomFormsTest, ManagerTellsTheViewAboutItsPanels) {
    SimulatedExchange exchange;
    // An index from the simulator's markets, found in the tables that the exchange registered, so
    // the exchange must outlive the manager.
    StockUserInfo* index = exchange.Instrument(0x1100, "1A0001");
    CCutRMainManager manager(6, index, &view_);
    manager.CreatePanels(3);
    EXPECT_EQ(view_.bottomPage, 1);
    EXPECT_TRUE(view_.sideRects > 0);
    manager.CreatePanels(7);
    // Page kind 3 reported bottom panels to the view with 1; kind 7 takes that back with 0.
    EXPECT_EQ(view_.bottomPage, 0);
    EXPECT_EQ(manager.GetContextMenuId(0, 0), -1);
    // Standalone panels lose the embedded style.
    manager.SetStandalone(0);
    // The argument reads the other way round from the style: 0 leaves the panel embedded with the
    // style set, 1 removes it.
    EXPECT_TRUE(manager.GetCurrentPanel()->TestStyle(0x4000000));
    manager.SetStandalone(1);
    EXPECT_FALSE(manager.GetCurrentPanel()->TestStyle(0x4000000));
    EXPECT_EQ(manager.OnSetCursor(0, 1, 1, &view_), 0);

    // On a compact page the index page kind 5 shows the index trend, and a panel menu choice
    // brings the bottom panels back.
    StockSourceItem compact = *view_.GetPageParam();
    // A changed copy is given back to the view because the page kind alone does not decide; this
    // field makes the page compact.
    compact.word = 2;
    view_.SetPageParam(compact);
    manager.CreatePanels(5);
    EXPECT_NE(dynamic_cast<CCutRMajorIndexTrend*>(manager.GetCurrentPanel()), nullptr);
    // Makes sure that kind 5 did not bring the other index panel here.
    EXPECT_EQ(dynamic_cast<CCutRMajorIndexADLBBI*>(manager.GetCurrentPanel()), nullptr);
    manager.SelectPanel(kPanelTicks);
    EXPECT_EQ(manager.GetCurrentPanel(), manager.GetFirstPanel());
    EXPECT_EQ(manager.SelectPanel(40036), 0);
    // An id that the manager refuses still has an effect: it returns 0 and leaves no panel
    // current.
    EXPECT_EQ(manager.GetCurrentPanel(), nullptr);
}

// Against the simulated exchange a spot contract's form and small trend fill from their answers.
TEST_F(RightBottomFormsTest, ASpotContractFillsItsFormAndSmallTrend) {
    // The exchange is declared before the panels, so it is destroyed after them and its instrument
    // stays valid for as long as they use it.
    SimulatedExchange exchange(10 * 3600 + 20 * 60);
    view_.SetFrame(&exchange);
    StockUserInfo* gold = exchange.Instrument(0x6101, "AU9999");
    ASSERT_NE(gold, nullptr);
    CCutRBottom bottom(side_, gold, &view_);
    bottom.SetView(&view_);
    bottom.SelectPanel(kPanelSmallTrend);
    bottom.RequestData();
    // Requests leave with the batch timer, so there is nothing to deliver until the wait is over.
    ASSERT_TRUE(exchange.WaitForRequests(1));
    exchange.DeliverAnswers(&view_);
    CDrawRStockForm* form = bottom.StockForm(1);
    std::string last;
    ASSERT_TRUE(form->GetCellTextAt(0, form->RowOf("成交"), &last));
    // An empty cell or one with a single character does not pass; the form must show a real value
    // from the answer.
    EXPECT_GT(last.size(), 1u);
    EXPECT_GT(bottom.SmallTrend()->GetPointCount(), 1);
    SavePicture(bottom, "regions_right_bottom_spot_trend.png");

    // The index trend is the delegate while it shows; the cost distribution sits under the title.
    bottom.SelectPanel(kPanelIndexTrend);
    EXPECT_EQ(bottom.GetPanelRegion(kPanelIndexTrend), bottom.IndexTrend());
    EXPECT_EQ(bottom.GetStock(), bottom.IndexTrend()->GetStock());
    bottom.RequestData();
    // The count is never reset, so the wait asks for one more than was sent so far. With a plain 1
    // it could end before the new request had left.
    ASSERT_TRUE(exchange.WaitForRequests(exchange.sent + 1));
    exchange.DeliverAnswers(&view_);
    EXPECT_FALSE(bottom.SmallTrend()->IsVisible());
    SavePicture(bottom, "regions_right_bottom_index_trend.png");
    bottom.SelectPanel(kPanelCostDistribution);
    // The figure starts at the top of the side and so lies under the title as well, which is why
    // the title must come last in the list.
    EXPECT_EQ(bottom.UserDefine()->GetFigure()->GetRect().top, side_.top);
    const auto& objects = view_.GetObjectList();
    EXPECT_EQ(objects.back(), bottom.Title());  // drawn over the figure
    SavePicture(bottom, "regions_right_bottom_cost.png");
    view_.SetFrame(nullptr);
}

// The window of a page view that hears the commands the panels send it.
class CommandWindow : public ui::Window {
  public:
    std::vector<ui::WPARAM> commands;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (message == ui::WM_COMMAND) commands.push_back(wParam);
        // The message is passed on after it is noted, so the window behaves as usual.
        return ui::Window::WindowProc(message, wParam, lParam);
    }
};

TEST_F(RightBottomFormsTest, PageKindsChooseTheFirstPanelAndTellTheWindow) {
    CommandWindow window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "page", ui::WS_OVERLAPPED, 0, 0, 300, 200, 0, 0));
    // The fixture's view has no window, so this test uses a view over a real one that can receive
    // the panels' commands.
    WindowView view(window.GetSafeHwnd());
    const StockUserInfo gold = Record(0x6102, "AUTD");
    const struct {
        int kind;
        bool keepsPanel;  // the region's style 0x800000
        int panel;
        std::vector<ui::WPARAM> commands;
    } cases[] = {
        {3, false, kPanelTicks, {kPanelTicks}},
        {15, false, kPanelTicks, {kPanelTicks}},
        {17, false, kPanelTicks, {kPanelTicks}},
        {4, false, kPanelSmallTrend, {kPanelSmallTrend}},
        {5, false, -1, {}},
        {3, true, kPanelTicks, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        window.commands.clear();
        CCutRBottom bottom(side_, &gold, &view);
        bottom.SetView(&view);
        // The style has to be set before the page kind is given, since it is read there: kind 3
        // then selects the ticks without telling the window.
        if (c.keepsPanel) bottom.AddStyle(0x800000);
        bottom.SetPageKind(c.kind);
        // For kind 5 the expected -1 means that no panel is chosen, and the window hears nothing.
        EXPECT_EQ(bottom.GetCurrentPanel(), c.panel);
        // The list is read without running a message loop, so the commands must reach the window
        // during the call itself.
        EXPECT_EQ(window.commands, c.commands);
    }
    // With a panel shown, kind 4 only asks the window for the small trend.
    CCutRBottom bottom(side_, &gold, &view);
    bottom.SetView(&view);
    bottom.SelectPanel(kPanelPriceLadder);
    window.commands.clear();
    bottom.SetPageKind(4);
    // The region keeps its ladder and leaves the switch to the window, unlike the fresh region
    // above, which selected the small trend itself.
    EXPECT_EQ(bottom.GetCurrentPanel(), kPanelPriceLadder);
    EXPECT_EQ(window.commands, std::vector<ui::WPARAM>{kPanelSmallTrend});
    window.DestroyWindow();
}

TEST_F(RightBottomFormsTest, HelpKeysAndEmptiedPanels) {
    const StockUserInfo gold = Record(0x6102, "AUTD");
    auto bottom = Panels(gold, kPanelSmallTrend);
    const ui::Rect form = bottom->GetMainForm()->GetRect();
    // Over the form the key comes from the test table, so the region passes the question on to the
    // object under the point.
    EXPECT_EQ(bottom->GetHelpKeyAt(ui::Point(form.left + 5, form.top + 5)), "[test-table]");
    EXPECT_EQ(bottom->GetHelpKeyAt(ui::Point(side_.left + 5, side_.bottom - 20)), "[商品-右小图势]");
    bottom->SelectPanel(kPanelFuturesValue);
    // A test table lies under this point too, but the region answers with the panel's own key
    // instead of the table's.
    EXPECT_EQ(bottom->GetHelpKeyAt(ui::Point(side_.left + 5, side_.bottom - 20)),
              "[个股-右小图基本信息]");
    // Emptied, the region keeps a blank record and makes its panels again for an instrument.
    const int made = maker_.made;
    bottom->DeleteContents();
    EXPECT_EQ(bottom->GetMainForm(), nullptr);
    EXPECT_TRUE(bottom->Figures().empty());
    // Callers can still read the instrument of an emptied region without a null check.
    ASSERT_NE(bottom->GetStock(), nullptr);
    EXPECT_EQ(bottom->ChangeStock(&gold), 1);
    bottom->SelectPanel(kPanelFuturesTotal);
    // Only what is needed is made again: the ladder and the other tables wait until their panels
    // are chosen.
    EXPECT_EQ(maker_.made, made + 2);  // the form and the total table
    EXPECT_NE(bottom->GetMainForm(), nullptr);
}

// Price-like items of the quote forms scale by 1000, counts and others not at all.
TEST(SideFormValueScale, PriceItemsScaleByAThousand) {
    // Neighbouring kinds are listed in pairs to fix where the scale changes: 11 scales and 12 does
    // not, 21 does not and 22 does. The unknown kind -1 falls back to 1.
    const struct {
        int kind;
        int scale;
    } cases[] = {{0, 1000}, {1, 1}, {2, 1000}, {11, 1000}, {12, 1}, {21, 1}, {22, 1000},
                 {23, 1000}, {24, 1}, {26, 1000}, {-1, 1}};
    for (const auto& c : cases) EXPECT_EQ(GetFormValueScale(c.kind), c.scale) << c.kind;
}

}  // namespace
