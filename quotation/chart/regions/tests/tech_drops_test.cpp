/*
 * Drives a technical chart region through the entry points its page uses: menu commands, view
 * messages carrying dropped items or scroll codes, the Delete key, range selection and double
 * clicks. The fixture gives the region a view with a real window, answers its message boxes and
 * fills the global list of favourite indicators; Open then loads bars by requesting them from a
 * simulated exchange and delivering the answers. Results are read back mainly as pane layouts,
 * which list the figure names pane by pane from the main chart down. The favourites, chart
 * options, maintenance dialog handle and registered exchanges are global, so the fixture or the
 * test puts them back.
 */
#include <gtest/gtest.h>

#include "chart/formula_bridge.h"
#include "chart/public_data.h"
#include "common/stock_manager.h"
#include "figures/analysis_object.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "tech_region_fixture.h"
#include "ui/input.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace {

using regions_test::SimulatedExchange;
using regions_test::WindowView;
using tech_test::TechRegionTest;

// A window that counts the "Compile Data" notices it gets and keeps the last parameter.
class NoticeWindow : public ui::Window {
  public:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        // Other messages, and this one with a non-zero wParam, go to the base class and are not
        // counted.
        if (message == ui::RegisterWindowMessage("Compile Data") && wParam == 0) {
            ++notices;
            last = lParam;
            return 1;
        }
        return ui::Window::WindowProc(message, wParam, lParam);
    }
    int notices = 0;
    // Starts at -1 so that "nothing received" differs from the 0 sent by a region that is being
    // destroyed.
    ui::LPARAM last = -1;
};

// A view with a window of its own, which opens the maintenance dialog and records the page
// messages.
class PageView : public WindowView {
  public:
    explicit PageView(ui::HWND hwnd) : WindowView(hwnd) {}
    // The code is recorded before anything else, so a refused request to edit bars still shows up
    // in messages. An accepted one returns its result through the request itself, in its window
    // field; without a dialog that field is left alone and 0 is returned.
    int SendViewMessage(int code, void* record) override {
        messages.push_back(code);
        if (code == int(kCommandEditBars)) {
            if (!dialog) return 0;
            static_cast<DataEditRequest*>(record)->window = dialog;
            return 1;
        }
        return 1;
    }
    std::vector<int> messages;
    ui::HWND dialog = 0;
};

// Holds what a region needs around it: the window that dropped items are addressed to, the view on
// it, and the texts of the message boxes raised so far.
class TechDropTest : public TechRegionTest {
  protected:
    void SetUp() override {
        TechRegionTest::SetUp();
        ASSERT_TRUE(window_.CreateMessageOnly());
        page_view_ = std::make_unique<PageView>(window_.m_hWnd);
        // The hook reads answer at the time of the box, since it captures the fixture and not the
        // value; a test may therefore change the reply halfway through. The default is No.
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes.push_back(call.text);
            return answer;
        });
        // The favourite indicators: the formula list, with an entry that holds no formula.
        CMapVariabile* list = GetGlobalVariableMap();
        list->GetOrCreateOrder().clear();
        // The empty name is stored as a null pointer. The list thus has four slots but three
        // usable formulas, numbered VOL 0, MA 1 and MACD 2 by the commands.
        for (const char* name : {"VOL", "", "MA", "MACD"}) {
            CValue* value = nullptr;
            if (*name) {
                ASSERT_TRUE(GetPublicData()->formulaTable->LookupFormula(name, 1, &value));
            }
            list->GetOrCreateOrder().push_back(value);
        }
    }
    void TearDown() override {
        // The list outlives the test, so its pointers are dropped here for the next one.
        GetGlobalVariableMap()->GetOrCreateOrder().clear();
        CCutTechAnalysis::SetMaintenanceDialog(0);
        // The hook captures this fixture and must be gone before the fixture is.
        ui::test::SetMessageBoxHook(nullptr);
        window_.DestroyWindow();
        TechRegionTest::TearDown();
    }
    // A region on the windowed view, loaded from the exchange.
    std::unique_ptr<CCutTechAnalysis> Open(SimulatedExchange& exchange, const char* code) {
        // The exchange must know the view before the request, and the layout is computed before
        // any data arrive.
        exchange.page = page_view_.get();
        auto region = std::make_unique<CCutTechAnalysis>(
            page_, page_view_.get(), exchange.Instrument(tech_test::kSpot, code), 3, kPeriodDayBars, 0, 0);
        region->AttachView(page_view_.get(), 1);
        region->RecalcLayout(page_, page_view_.get(), 0);
        // The count is taken before the request, so the wait below is for one further request and
        // not for one sent earlier on the same exchange.
        const int before = exchange.sent;
        region->RequestData();
        EXPECT_TRUE(exchange.WaitForRequests(before + 1));
        exchange.DeliverAnswers(page_view_.get());
        return region;
    }
    // Returns null both for an unknown name and for an entry whose expression is of another class,
    // so callers can test one result.
    static CExpression* Formula(const char* name, int kind = 1) {
        CValue* value = nullptr;
        if (!GetPublicData()->formulaTable->LookupFormula(name, kind, &value)) return nullptr;
        return dynamic_cast<CExpression*>(value->GetExpression());
    }
    // Addresses the item to the fixture's window, which is what makes the view accept it. An item
    // built with neither formula nor instrument has no payload and is refused.
    DroppedItem Item(DropKind kind, const CExpression* formula, const CodeInfo* instrument = nullptr) {
        DroppedItem item;
        item.kind = kind;
        item.window = window_.m_hWnd;
        item.formula = formula;
        item.instrument = instrument;
        return item;
    }
    NoticeWindow window_;
    std::unique_ptr<PageView> page_view_;
    std::vector<std::string> boxes;
    int answer = ui::IDNO;
};

TEST_F(TechDropTest, FavouriteIndicatorsArePlacedByTheirKind) {
    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999");
    // Entry 0 (VOL) goes into the active indicator pane, which lies below the main pane.
    EXPECT_EQ(region->OnCommand(kCommandFirstFavourite, nullptr), 1);
    // VOL takes the place of the MACD in the lowest pane, so it now appears twice.
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}, {"VOL"}, {"VOL"}}));
    // Entry 1 is MA (the empty entry is not counted), drawn over the main chart: shown already,
    // it is taken away; again, it comes back into the main pane.
    EXPECT_EQ(region->OnCommand(kCommandFirstFavourite + 1, nullptr), 1);
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE"}, {"VOL"}, {"VOL"}}));
    // The scale is changed while MA is away, so the check further down proves that MA takes over
    // the scale it finds and not the one it had before.
    region->OnCommand(kCommandLogScale, nullptr);
    EXPECT_EQ(region->OnCommand(kCommandFirstFavourite + 1, nullptr), 1);
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}, {"VOL"}, {"VOL"}}));
    CDrawTechKLine* ma = region->FindFigure(region->GetPane(0)->MemberIds().back());
    EXPECT_EQ(ma->GetDataCount(), int(region->GetRecord(0)->working.size()));
    EXPECT_TRUE(ma->IsOverlayFigure());
    EXPECT_EQ(ma->Scale()->GetScaleKind(), kScaleLogarithm);  // the scale of the prices it joins
    // With Ctrl held the formula gets a pane of its own; entries past the list do nothing.
    {
        // The override lasts for this block; the commands after it run without Ctrl.
        ui::KeyStateOverride ctrl(ui::VK_CONTROL, true);
        EXPECT_EQ(region->OnCommand(kCommandFirstFavourite + 2, nullptr), 1);
    }
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}, {"VOL"}, {"VOL"}, {"MACD"}}));
    // Index -1 gives the last pane, here the new one. Its figure must start at the same bar as the
    // main chart, or the panes would show different dates one above the other.
    CDrawTechKLine* macd = region->FindFigure(region->GetPane(-1)->MemberIds().front());
    EXPECT_EQ(macd->GetFirstVisible(), region->FindFigure(kMainPaneId)->GetFirstVisible());
    // Three formulas are usable, so offset 3 is the first one past the end, although the list
    // itself has four slots.
    EXPECT_EQ(region->OnCommand(kCommandFirstFavourite + 3, nullptr), 0);
    EXPECT_EQ(region->OnCommand(kCommandLastFavourite, nullptr), 0);
}

TEST_F(TechDropTest, DroppedItemsLandOnTheFigureTheyWereDroppedOn) {
    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999");
    CExpression* macd = Formula("MACD");
    ASSERT_NE(macd, nullptr);
    // A formula into the volume figure itself, then one over the volume pane.
    DroppedItem into = Item(DropKind::kFormulaIntoFigure, macd);
    // For a drop, the message code is the id of the figure under it. The formula replaces the one
    // in that figure, and the id stays valid: the next drop uses it again.
    EXPECT_EQ(region->OnViewMessage(int(kVolumePaneId), &into), 1);
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}, {"MACD"}, {"MACD"}}));
    DroppedItem over = Item(DropKind::kFormulaNewFigure, Formula("VOL"));
    // The other kind adds a second figure to the pane and leaves the MACD there in place.
    EXPECT_EQ(region->OnViewMessage(int(kVolumePaneId), &over), 1);
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}, {"MACD", "VOL"}, {"MACD"}}));

    // Items not addressed to this view, without their payload, or on no figure are refused.
    DroppedItem elsewhere = into;
    elsewhere.window = 0;
    DroppedItem empty = Item(DropKind::kFormulaIntoFigure, nullptr);
    // Four refusals: a foreign window, no formula, a negative code and an id that no figure has.
    // The first pair names its type so that the others can be plain braces. The layout is compared
    // afterwards, since a refusal must not leave half a change behind.
    for (auto [code, item] : {std::pair{int(kVolumePaneId), &elsewhere}, {int(kVolumePaneId), &empty},
                              {-5, &into}, {0x7FFFFF, &into}})
        EXPECT_EQ(region->OnViewMessage(code, item), 0) << code;
    EXPECT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE", "MA"}, {"MACD", "VOL"}, {"MACD"}}));

    // An instrument dropped on the main K-line is overlaid there.
    const CodeInfo silver(tech_test::kSpot, "AG9999");
    DroppedItem instrument = Item(DropKind::kInstrument, nullptr, &silver);
    EXPECT_EQ(region->OnViewMessage(int(kMainPaneId), &instrument), 1);
    ASSERT_EQ(region->GetInstrumentCount(), 2);
    EXPECT_EQ(region->GetRecord(1)->code.GetCode(), "AG9999");
    // The overlay gets a record of its own, but its figure joins the main pane rather than opening
    // a new one.
    EXPECT_TRUE(region->GetPane(0)->IsMember(region->GetRecord(1)->figure->GetId()));
    EXPECT_EQ(region->OnViewMessage(int(kMainPaneId), &instrument), 0);  // held already
}

TEST_F(TechDropTest, ScrollMessagesMoveByHalfAScreenWithinTheBars) {
    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999");
    CDrawTechKLine* main = region->FindFigure(kMainPaneId);
    CDrawTechKLine* macd = region->FindFigure(kThirdPaneId);
    auto scroll = [&](ScrollMessage sub) {
        // The scroll code travels in the pointer argument itself; nothing is pointed to.
        return region->OnViewMessage(kViewScrollMessage, reinterpret_cast<void*>(intptr_t(sub)));
    };
    // Zoomed in, the bars are wider than the pane.
    const int level = region->GetZoomLevel();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(scroll(ScrollMessage::kZoomIn), 1);
    EXPECT_EQ(region->GetZoomLevel(), level + 4);
    // Taken after zooming, because the zoom level changes how many bars are visible. Half is an
    // integer division, so 41 visible bars give 20.
    const int count = main->GetDataCount(), half = main->GetVisibleCount() / 2;
    ASSERT_GT(count, 2 * main->GetVisibleCount());
    main->SetFirstVisible(&view_, 0);
    // A result of 0 means that nothing could move, which keeps the first visible bar from going
    // negative.
    EXPECT_EQ(scroll(ScrollMessage::kHalfScreenBack), 0);  // at the first bar
    EXPECT_EQ(scroll(ScrollMessage::kHalfScreenForward), 1);
    EXPECT_EQ(main->GetFirstVisible(), half);
    // The command moves the panes together, so the indicator stays under its bars.
    EXPECT_EQ(macd->GetFirstVisible(), half);
    EXPECT_EQ(scroll(ScrollMessage::kHalfScreenBack), 1);
    EXPECT_EQ(main->GetFirstVisible(), 0);
    // Forward stops once the last half screen is shown.
    for (int i = 0; i < count; ++i) scroll(ScrollMessage::kHalfScreenForward);
    EXPECT_LE(main->GetFirstVisible(), count - half + 1);
    EXPECT_GT(main->GetFirstVisible() + main->GetVisibleCount(), count - half);
    scroll(ScrollMessage::kZoomOut);
    EXPECT_EQ(region->GetZoomLevel(), level + 3);

    EXPECT_EQ(scroll(ScrollMessage::kMultiplyTopFactor), 1);
    // The factors change by 1.2 from a start of 1, upwards for the top and down to about 0.833 for
    // the bottom.
    EXPECT_FLOAT_EQ(region->GetTopFillFactor(), 1.2f);
    EXPECT_EQ(scroll(ScrollMessage::kDivideBottomFactor), 1);
    EXPECT_FLOAT_EQ(region->GetBottomFillFactor(), float(1 / 1.2));

    // A layout by names.
    const PaneLayout layout{{"KLINE"}, {"MACD"}};
    // The message takes an untyped, non-const pointer, hence the cast. The comparison below shows
    // that figures absent from the new layout are gone and the named ones are kept in order.
    EXPECT_EQ(region->OnViewMessage(kViewSetPaneLayout, const_cast<PaneLayout*>(&layout)), 1);
    EXPECT_EQ(region->GetPaneLayout(), layout);
}

TEST_F(TechDropTest, PageCommandsGoToTheViewAndTheMaintenanceDialog) {
    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999");
    // Loading may have sent messages too; clearing leaves just those of the commands that follow.
    page_view_->messages.clear();
    EXPECT_EQ(region->OnCommand(kCommandRangeStatistics, nullptr), 1);
    EXPECT_EQ(page_view_->messages, std::vector<int>{int(kCommandRangeStatistics)});
    EXPECT_EQ(region->OnCommand(kCommandUpdateIndicatorMenu, nullptr), 0);

    // The view cannot open the dialog: nothing is remembered.
    EXPECT_EQ(region->OnCommand(kCommandEditBars, nullptr), 1);
    EXPECT_EQ(CCutTechAnalysis::GetMaintenanceDialog(), ui::HWND(0));
    NoticeWindow dialog;
    ASSERT_TRUE(dialog.CreateMessageOnly());
    page_view_->dialog = dialog.m_hWnd;
    EXPECT_EQ(region->OnCommand(kCommandEditBars, nullptr), 1);
    // The handle is static, shared by the regions and not owned by this one.
    EXPECT_EQ(CCutTechAnalysis::GetMaintenanceDialog(), dialog.m_hWnd);
    // Open, it is not opened again; a region that goes tells it.
    page_view_->messages.clear();
    EXPECT_EQ(region->OnCommand(kCommandEditBars, nullptr), 1);
    // The remembered handle is enough, so the view is not asked a second time.
    EXPECT_TRUE(page_view_->messages.empty());
    // Destroying the region sends one notice whose parameter is 0, where a double click would send
    // the region's address; the dialog can so tell that its region is gone.
    region.reset();
    EXPECT_EQ(dialog.notices, 1);
    EXPECT_EQ(dialog.last, 0);
    dialog.DestroyWindow();
    // Once the window is destroyed the getter reports no dialog, and nobody has to reset the
    // handle for that.
    EXPECT_EQ(CCutTechAnalysis::GetMaintenanceDialog(), ui::HWND(0));
}

TEST_F(TechDropTest, MainIndicatorLinesHideAndOverlaysTakeTheirColours) {
    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999");
    CTechAnalysisObj* chart = region->FindFigure(kMainPaneId)->GetAnalysisObj();
    // The command flips the draw flag between 1 and 0, and the figure itself stays in its pane.
    EXPECT_EQ(region->OnCommand(kCommandToggleMainIndicator, nullptr), 1);
    EXPECT_EQ(chart->GetDrawFlag(), 0);
    region->OnCommand(kCommandToggleMainIndicator, nullptr);
    EXPECT_EQ(chart->GetDrawFlag(), 1);

    CPublicData* settings = GetPublicData();
    for (const char* code : {"AG9999", "AU9995"})
        ASSERT_EQ(region->AddOverlayStock(exchange.Instrument(tech_test::kSpot, code), int(kMainPaneId),
                                          "KLINE", 0, nullptr),
                  0);
    for (int n = 1; n <= 2; ++n) {
        // Overlay n uses indicator line colour 6 + n, so the first takes 7 and the second 8.
        const ColorProperty* item = settings->GetIndicatorLineColor(6 + n);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(region->GetRecord(n)->figure->GetAnalysisObj()->GetCaption().colour.colour, item->colour) << n;
    }
    // A new main chart kind keeps the overlays' colours.
    region->OnCommand(kCommandCloseLine, nullptr);
    // The second overlay is checked because its colour depends on its position: a fresh count from
    // the start would give it another one.
    EXPECT_EQ(region->GetRecord(2)->figure->GetAnalysisObj()->GetCaption().colour.colour,
              settings->GetIndicatorLineColor(8)->colour);
}

TEST_F(TechDropTest, PercentScaleAndTheBarUnderAPoint) {
    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999");
    // Absolute prices: no per-cent range.
    EXPECT_EQ(region->CalcPercentScale(), 0);
    EXPECT_DOUBLE_EQ(region->GetPercentTop(), 50.0);
    EXPECT_DOUBLE_EQ(region->GetPercentBottom(), -50.0);
    region->SetLastMousePoint(region->GetPane(0)->GetRect().CenterPoint());
    region->OnCommand(kCommandPercentScale, nullptr);
    CDrawTechKLine* main = region->FindFigure(kMainPaneId);
    double top = 0, bottom = 0;
    // The figure's own range is the reference; the region has to copy it unchanged.
    ASSERT_EQ(main->GetPercentRange(&top, &bottom), 1);
    EXPECT_EQ(region->CalcPercentScale(), 1);
    EXPECT_DOUBLE_EQ(region->GetPercentTop(), top);
    EXPECT_DOUBLE_EQ(region->GetPercentBottom(), bottom);
    EXPECT_LE(bottom, top);

    const AnalisysObjData* record = region->GetRecord(0);
    const int last = int(record->working.size()) - 1;
    // The coordinate is derived from the bar, so the reverse lookup must come back to that same
    // bar.
    const int x = int(main->GetBarX(last));
    HitDayRecord hit;
    EXPECT_EQ(region->GetHitDayData(x, main->GetRect().CenterPoint().y, &hit), 1);
    EXPECT_EQ(hit.bar.date, record->working.back().date);
    EXPECT_EQ(hit.instrument.GetCode(), "AU9999");
    EXPECT_EQ(hit.period, kPeriodDayBars);
    // Off the bars (or at a coordinate of 0): the instrument without a bar.
    for (auto [px, py] : {std::pair{0, 100}, {x, 0}, {main->GetRect().right + 500, 100}}) {
        EXPECT_EQ(region->GetHitDayData(px, py, &hit), 1);
        EXPECT_EQ(hit.bar.date, 0u) << px << "," << py;
        EXPECT_EQ(hit.instrument.GetCode(), "AU9999");
    }
}

// The Shenzhen composite index, the one of every exchange but Shanghai's.
void AddCompositeIndex() {
    auto bourse = std::make_unique<CQXBourseInfo>(int16_t(0x1200));
    StockArray* array = bourse->PrepareInstruments(1);
    (*array)[0]->codeInfo = CodeInfo(0x1200, "2A01");
    bourse->AddToMaps("2A01", "2A01", "", 0);
    bourse->SetStockCount(1);
    bourse->image.typeCount = 1;
    // The type entry carries the same number as the exchange and the instrument's code, so a
    // lookup by market type finds this price unit.
    MarketTypeInfo& type = bourse->image.types[0];
    type.marketType = 0x1200;
    type.stockCount = 1;
    type.priceUnit = 1000;
    type.decimals = 2;
    RegisterBourseInfo(bourse);
}

TEST_F(TechDropTest, TheFirstOverlayCanFollowTheCompositeIndex) {
    AddCompositeIndex();
    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999");
    ASSERT_EQ(region->AddOverlayStock(exchange.Instrument(tech_test::kSpot, "AG9999"), int(kMainPaneId),
                                      "KLINE", 0, nullptr),
              0);
    ASSERT_EQ(region->AddOverlayStock(exchange.Instrument(tech_test::kSpot, "AU100"), int(kMainPaneId),
                                      "KLINE", 0, nullptr),
              0);
    region->SetIndexOverlay(true);
    // Even the instrument of an overlay becomes the main one while the overlays stay.
    const StockUserInfo silver = *exchange.Instrument(tech_test::kSpot, "AG9999");
    // With the index option on, the first overlay turns into the index while the second keeps its
    // place. No overlay is set aside to wait, unlike when silver becomes the main instrument
    // without the option.
    region->ChangeStock(&silver);
    ASSERT_EQ(region->GetInstrumentCount(), 3);
    EXPECT_EQ(region->GetPendingOverlay(), nullptr);
    EXPECT_EQ(region->GetRecord(1)->code, CodeInfo(0x1200, "2A01"));
    // The record already has the code of the index but no bars yet.
    EXPECT_TRUE(region->GetRecord(1)->raw.empty());
    EXPECT_EQ(region->GetRecord(2)->code.GetCode(), "AU100");
    EXPECT_EQ(region->GetHolderCodeText(region->GetRecord(1)), "2A01");
    EXPECT_EQ(region->FindDataHolder(&region->GetRecord(2)->code), region->GetRecord(2));
    // Delete leaves the overlays that follow the index.
    EXPECT_EQ(region->OnViewKeyDown(kKeyDelete, 0, 0, page_view_.get()), 1);
    EXPECT_EQ(region->GetInstrumentCount(), 3);
    region->SetIndexOverlay(false);
    region->OnViewKeyDown(kKeyDelete, 0, 0, page_view_.get());
    EXPECT_EQ(region->GetInstrumentCount(), 1);
    RemoveBourseInfo(0x1200);
}

TEST_F(TechDropTest, EditedBarsReplaceTheRecordsAndIndicatorsAreFound) {
    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999");
    AnalisysObjData* main = region->GetRecord(0);
    // A full copy of the record, so shortening it does not touch the bars on show.
    AnalisysObjData edited = *main;
    edited.working.pop_back();
    edited.working.back().close += 7;
    EXPECT_EQ(region->ReloadRecordFrom(main, &edited), 1);
    // The edited working bars become the raw bars of the record, and the figures are recomputed
    // over them: the third pane has one bar fewer as well. A null source changes nothing and
    // returns 0.
    ASSERT_EQ(main->raw.size(), edited.working.size());
    EXPECT_EQ(main->raw.back().close, edited.working.back().close);
    EXPECT_EQ(region->FindFigure(kThirdPaneId)->GetDataCount(), int(edited.working.size()));
    EXPECT_EQ(region->ReloadRecordFrom(main, nullptr), 0);

    // Only the first pane counts; an unknown name is shown nowhere.
    EXPECT_TRUE(region->IsIndicatorShown("MA"));
    EXPECT_FALSE(region->IsIndicatorShown("MACD"));
    EXPECT_FALSE(region->IsIndicatorShown("NOSUCH"));
}

TEST_F(TechDropTest, NewFiguresFollowTheMainChartInPerCent) {
    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999");
    region->SetLastMousePoint(region->GetPane(0)->GetRect().CenterPoint());
    // The main chart goes to per cent before anything is added, which is the condition for the new
    // figures to follow it.
    region->OnCommand(kCommandPercentScale, nullptr);
    CDrawTechKLine* figure = nullptr;
    ASSERT_EQ(region->AddOverlayStock(exchange.Instrument(tech_test::kSpot, "AG9999"), int(kMainPaneId),
                                      "KLINE", 0, &figure),
              0);
    // Nothing to ask: the overlay is in per cent like the chart under it.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(figure->Scale()->GetStyle() & kScalePlainLabels, 0u);
    // A formula dropped over the main chart too.
    DroppedItem over = Item(DropKind::kFormulaNewFigure, Formula("VOL"));
    ASSERT_EQ(region->OnViewMessage(int(kMainPaneId), &over), 1);
    const std::vector<uint32_t>& main = region->GetPane(0)->MemberIds();
    // New members are appended, so the last id belongs to the figure just dropped. Cleared plain
    // labels mark the per-cent style.
    EXPECT_EQ(region->FindFigure(main.back())->Scale()->GetStyle() & kScalePlainLabels, 0u);
}

TEST_F(TechDropTest, RenderOverlaysAndADroppedIndicator) {
    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999");
    answer = ui::IDYES;  // the overlays in per cent over the chart
    const int sent = exchange.sent;
    for (const char* code : {"AG9999", "AU9995"})
        ASSERT_EQ(region->AddOverlayStock(exchange.Instrument(tech_test::kSpot, code), int(kMainPaneId),
                                          "KLINE", 0, nullptr),
                  0);
    // The two overlays send one request apiece, hence the wait for two more.
    ASSERT_TRUE(exchange.WaitForRequests(sent + 2));
    exchange.DeliverAnswers(page_view_.get());
    ASSERT_FALSE(region->GetRecord(2)->working.empty());
    DroppedItem over = Item(DropKind::kFormulaNewFigure, Formula("MACD"));
    ASSERT_EQ(region->OnViewMessage(int(kVolumePaneId), &over), 1);
    figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
    // The figures are drawn first and the region after them, on one canvas of the page's size.
    for (const auto& f : region->Figures()) static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page_);
    region->Draw(canvas.dc(), page_);
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), tech_test::OutPath("regions_kline_overlays.png")));
    // The overlays' titles name them in their colours.
    EXPECT_EQ(region->GetRecord(1)->figure->GetAnalysisObj()->GetCaption().name,
              exchange.Instrument(tech_test::kSpot, "AG9999")->GetName());
    for (int n = 1; n <= 2; ++n) {
        const ui::Rect title = region->GetPane(0)->GetRect();
        // The title strip is the top 16 rows of the main pane; one pixel in the overlay's colour
        // is enough, so the check does not depend on the font.
        EXPECT_GT(canvas.Count(ui::Rect(title.left, title.top, title.right, title.top + 16),
                               GetPublicData()->GetIndicatorLineColor(6 + n)->colour),
                  0)
            << n;
    }
}

TEST_F(TechDropTest, AnIndicatorWithNoPaneToTakeItIsPlacedByItsFlags) {
    CExpression* shared = figures_test::AddFormula("CLOSEAVG", "AVG:MA(CLOSE,3);", 1);
    ASSERT_NE(shared, nullptr);
    // Flag 16 decides the placement: without it the formula joins the single pane, while MACD
    // opens a pane below.
    shared->RemoveFlag(16);  // a formula that may share the only pane
    struct Case {
        const char* name;
        PaneLayout after;
    } cases[] = {
        {"MACD", {{"KLINE"}, {"MACD"}}},
        {"CLOSEAVG", {{"KLINE", "CLOSEAVG"}}},
    };
    for (const Case& c : cases) {
        // A fresh exchange and region for each case, so the layout of one does not affect the
        // next.
        SimulatedExchange exchange;
        auto region = Open(exchange, "AU9999");
        // Reducing the region to the main chart leaves no indicator pane, which is the situation
        // under test.
        region->SetPaneLayout(0, {{"KLINE"}});
        ASSERT_EQ(region->GetPaneLayout(), (PaneLayout{{"KLINE"}}));
        std::unique_ptr<CTechAnalysisObj> indicator = CreateAnalysisObject(c.name, false);
        // The formula is bound first, because the region takes over the object in the next call
        // and the pointer here is then empty.
        indicator->BindToEntry(Formula(c.name));
        EXPECT_EQ(region->AddIndicator(std::move(indicator), page_view_.get(), nullptr), 1);
        EXPECT_EQ(region->GetPaneLayout(), c.after) << c.name;
    }
}

TEST_F(TechDropTest, MenuCommandsMoveZoomFlipAndPlaceTheAxis) {
    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999");
    CDrawTechKLine* main = region->FindFigure(kMainPaneId);
    CDrawTechKLine* macd = region->FindFigure(kThirdPaneId);
    // The menu's zoom acts as the arrow keys.
    const int level = region->GetZoomLevel();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(region->OnCommand(kCommandMenuZoomIn, nullptr), 1);
    EXPECT_EQ(region->GetZoomLevel(), level + 6);
    EXPECT_EQ(region->OnCommand(kCommandMenuZoomOut, nullptr), 1);
    EXPECT_EQ(region->GetZoomLevel(), level + 5);

    // Left and right move every pane by a quarter of the visible bars, within the bars.
    const int count = main->GetDataCount(), visible = macd->GetVisibleCount(), quarter = visible / 4;
    ASSERT_GT(quarter, 0);
    ASSERT_GT(count, visible + 2 * quarter);
    // The start is one bar beyond a full step: the first move left ends at 1, and the second stops
    // at 0 instead of going on to 1 - quarter.
    for (const auto& f : region->Figures())
        if (auto* k = dynamic_cast<CDrawTechKLine*>(f.get())) k->SetFirstVisible(&view_, quarter + 1);
    region->OnCommand(kCommandScrollLeft, nullptr);
    EXPECT_EQ(main->GetFirstVisible(), 1);
    region->OnCommand(kCommandScrollLeft, nullptr);
    EXPECT_EQ(main->GetFirstVisible(), 0);
    region->OnCommand(kCommandScrollRight, nullptr);
    EXPECT_EQ(main->GetFirstVisible(), quarter);
    EXPECT_EQ(macd->GetFirstVisible(), quarter);
    for (int i = 0; i < count; ++i) region->OnCommand(kCommandScrollRight, nullptr);
    // These commands stop with the last bar at the right edge, while the half-screen messages may
    // run past it. With 300 bars and 40 visible, the first visible bar ends at 260.
    EXPECT_EQ(main->GetFirstVisible() + main->GetVisibleCount(), count);  // the last bar at the edge

    // Flip the pane under the mouse; the value axis to the right and back.
    region->SetLastMousePoint(region->GetPane(2)->GetRect().CenterPoint());
    region->OnCommand(kCommandFlipScale, nullptr);
    EXPECT_NE(macd->GetFigureKind() & kFigureFlipped, 0);
    EXPECT_EQ(main->GetFigureKind() & kFigureFlipped, 0);
    region->OnCommand(kCommandFlipScale, nullptr);
    EXPECT_EQ(macd->GetFigureKind() & kFigureFlipped, 0);
    // The axis side is a bit in the global chart options, so the whole word is saved and put back
    // at the end.
    const uint64_t options = GetPublicData()->chartOptions;
    region->OnCommand(kCommandValueAxisRight, nullptr);
    EXPECT_NE(GetPublicData()->chartOptions & 0x100000, 0u);
    region->OnCommand(kCommandValueAxisLeft, nullptr);
    EXPECT_EQ(GetPublicData()->chartOptions & 0x100000, 0u);
    GetPublicData()->chartOptions = options;
}

TEST_F(TechDropTest, AWaitingOverlayCountsTowardTheLimit) {
    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999");
    auto overlay = [&](const char* code) {
        return region->AddOverlayStock(exchange.Instrument(tech_test::kSpot, code), int(kMainPaneId), "KLINE",
                                       0, nullptr);
    };
    ASSERT_EQ(overlay("AG9999"), 0);
    // Silver shown alone waits to come back as an overlay: two more, not three.
    const StockUserInfo silver = *exchange.Instrument(tech_test::kSpot, "AG9999");
    // Silver turns from overlay into main instrument and is remembered as a pending overlay, which
    // takes one of the three places.
    region->ChangeStock(&silver);
    ASSERT_NE(region->GetPendingOverlay(), nullptr);
    const int sent = exchange.sent;
    region->RequestData();
    ASSERT_TRUE(exchange.WaitForRequests(sent + 1));
    exchange.DeliverAnswers(page_view_.get());
    EXPECT_EQ(overlay("AU9995"), 0);
    EXPECT_EQ(overlay("AU100"), 0);
    // Earlier overlays may have asked about per cent; the list is emptied so that the refusal is
    // the one text in it.
    boxes.clear();
    EXPECT_EQ(overlay("AU50"), -1);
    EXPECT_EQ(boxes, std::vector<std::string>{"超出最大叠加支数，不能再叠加！"});
    // The pending overlay is not counted here: the main instrument and two overlays make 3.
    EXPECT_EQ(region->GetInstrumentCount(), 3);
}

TEST_F(TechDropTest, AMarkedRangeZoomsThePaneUnderTheMouse) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");  // its view has no window: zooms come back here
    CDrawTechKLine* main = region->FindFigure(kMainPaneId);
    const ui::Rect pane = region->GetPane(0)->GetRect();
    // Bars 20 to 60 horizontally, well inside the pane vertically.
    const ui::Rect range(int(main->GetBarX(20)), pane.top + 30, int(main->GetBarX(60)), pane.top + 90);
    region->SetLastMousePoint(ui::Point(pane.right + 50, pane.bottom + 300));  // off every pane
    // With the mouse off the panes there is no hover figure to zoom, so the range is refused and
    // no zoom level is stored.
    EXPECT_EQ(region->OnRangeSelected(range), 0);
    region->SetLastMousePoint(pane.CenterPoint());
    EXPECT_EQ(region->GetHoverFigure(), main);
    const int before = main->GetVisibleCount();
    EXPECT_EQ(region->OnRangeSelected(range), 1);
    EXPECT_EQ(region->GetZoomDepth(), 1u);
    EXPECT_LT(main->GetVisibleCount(), before);
    // The zoom reaches the other panes too, so their bars stay aligned with the main chart.
    EXPECT_EQ(region->FindFigure(kThirdPaneId)->GetVisibleCount(), main->GetVisibleCount());
    // Back: the range is undone.
    EXPECT_EQ(region->EndInteractMode(), 1);
    EXPECT_EQ(main->GetVisibleCount(), before);
}

// A double click on the region's handle with the cursor on a bar tells the open maintenance
// dialog ("Compile Data", wParam 0, the region); a figure's own handle (below 1) is the hover
// figure's; without a cursor it switches the cross-hair.
TEST_F(TechDropTest, HandleDoubleClickTellsTheOpenMaintenanceDialog) {
    SimulatedExchange exchange;
    auto region = Open(exchange, "AU9999");
    NoticeWindow dialog;
    ASSERT_TRUE(dialog.CreateMessageOnly());
    page_view_->dialog = dialog.m_hWnd;
    ASSERT_EQ(region->OnCommand(kCommandEditBars, nullptr), 1);
    ASSERT_EQ(CCutTechAnalysis::GetMaintenanceDialog(), dialog.m_hWnd);
    uint64_t& options = GetPublicData()->chartOptions;
    const uint64_t saved = options;
    options &= ~kChartOptionCrosshair;
    const ui::Rect pane = region->GetPane(0)->GetRect();
    const ui::Point off(pane.right + 50, pane.bottom + 300);

    // The cursor has to be on a bar for the dialog to be told; the cross-hair is off so that an
    // unwanted switch would show.
    region->MoveCursorTo(5, -1, page_view_.get());
    ASSERT_EQ(region->GetCursorIndex(), 5);
    // The notices add up over the rows, so their order matters: the first click sends one, the
    // second goes to the figure and sends none, and the third finds no figure and falls back to
    // the region. The parameter checked on the second row is still the one from the first.
    const struct {
        const char* what;
        int handle;
        ui::Point mouse;
        int notices;  // after the click
    } cases[] = {
        {"the region's handle", 1, pane.CenterPoint(), 1},
        {"a figure's handle over a figure", 0, pane.CenterPoint(), 1},
        {"a figure's handle off every figure", -1, off, 2},
    };
    for (const auto& c : cases) {
        region->SetLastMousePoint(c.mouse);
        region->OnDblClkHandle(c.handle, page_view_.get());
        EXPECT_EQ(dialog.notices, c.notices) << c.what;
        EXPECT_EQ(dialog.last, ui::PackPtr(region.get())) << c.what;
        EXPECT_EQ(options & kChartOptionCrosshair, 0u) << c.what;
    }
    // Without a cursor the dialog hears nothing and the cross-hair comes on.
    region->MoveCursorTo(-1, -1, page_view_.get());
    region->OnDblClkHandle(1, page_view_.get());
    EXPECT_EQ(dialog.notices, 2);
    EXPECT_NE(options & kChartOptionCrosshair, 0u);
    options = saved;
    dialog.DestroyWindow();
}

}  // namespace
