// The right-bottom panels: their forms, tables, tick lists and nested regions made on first use,
// the form and tick list an instrument's kind takes, panel selection, page kinds and instrument
// changes.
#include "regions/right_panels.h"
#include "compact_view.h"
#include "right_bottom_rules.h"

#include <cstring>

#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "common/market_rules.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "figures/index_form.h"
#include "figures/stock_form.h"
#include "figures/stock_title.h"
#include "figures/tick_list.h"
#include "regions/index_codes.h"
#include "regions/stock_trend.h"
#include "ui/message_queue.h"

namespace {

constexpr char kBottomHelpKey[] = "[个股-右小图基本信息]";
constexpr uint32_t kStyleEmbedded = 0x4000000;
constexpr uint32_t kStyleHistoryTitled = 0x84000;
// Style of the page's top region that makes every instrument change reload the panels.
constexpr uint32_t kStyleReloadAlways = 0x800000;
// The region's own style that keeps the panel when the page kind changes.
constexpr uint32_t kStyleKeepsPanel = 0x800000;

// Compares only the listed number of bytes, so AU100 also matches longer codes that begin with it.
// The first entry counts its terminating zero, which limits it to exactly AG999 and keeps out a
// code such as AG9995.
bool IsSpotCode(const CodeInfo& c) {
    static constexpr struct {
        const char* text;
        size_t length;
    } kSpot[] = {{"AG999\0", 6}, {"AG9999", 6}, {"AU100", 5}, {"AU50", 4},
                 {"AU9995", 6},  {"AU9999", 6}, {"PT9995", 6}};
    for (const auto& s : kSpot)
        if (std::memcmp(c.code, s.text, s.length) == 0) return true;
    return false;
}

// The instrument a table or panel shows: tables keep a copy of the records, the others the one.
void GiveInstrument(CQXBase* panel, const StockUserInfo* instrument, CQXView* view) {
    // Null arguments are ignored, so callers can pass the slot of a panel that was not made yet.
    // The table cast is tried first because tables take the record through SetStocks.
    if (!panel || !instrument) return;
    if (auto* table = dynamic_cast<CDrawRTable*>(panel))
        table->SetStocks(instrument, 1, view);
    else if (auto* drawn = dynamic_cast<CQXDrawObj*>(panel))
        drawn->SetStock(instrument);
}

// Records are compared in their stored encoding, so a difference outside that encoding does not
// count as a change. The sizes are checked first, which lets both buffers be encoded and compared
// at full length.
bool SameRecord(const StockUserInfo& a, const StockUserInfo& b) {
    if (a.StoredSize() != b.StoredSize()) return false;
    std::vector<char> x(a.StoredSize()), y(b.StoredSize());
    a.EncodeStored(x.data());
    b.EncodeStored(y.data());
    return x == y;
}

const StockUserInfo* IndexOfMarket(const StockUserInfo* instrument) {
    if (!instrument) return nullptr;
    const StockUserInfo* index = FindCompositeIndexOf(instrument->codeInfo.marketType);
    // A market without a composite index falls back to the instrument itself, so the result is
    // null only for a null argument.
    return index ? index : instrument;
}

// Tells SelectPanel whether choosing this panel must also request the quote form's data. The ids
// have gaps, 40018 and 40021 for instance, so the list cannot be turned into a range.
bool SelectionAsksForQuote(int id) {
    switch (id) {
    case 40000: case 40001: case 40002: case 40003: case 40004: case 40010:
    case 40013: case 40014: case 40015: case 40016: case 40017: case 40019:
    case 40020: case 40022: case 40023: case 40024: case 40025: case 40031:
    case 40033: case 40034: return true;
    default: return false;
    }
}

// Relies on the four broker ids being consecutive, 40014 to 40017.
bool IsBrokerPanel(int id) { return id >= kPanelBuyBrokerCodes && id <= kPanelSellBrokerNames; }

}  // namespace

CCutRBottom::CCutRBottom() {
    SetHelpKey(kBottomHelpKey);
    // A blank record is stored so that GetStock has an instrument to return before a real one
    // arrives.
    const StockUserInfo blank;
    SetStock(&blank);
}

CCutRBottom::CCutRBottom(const ui::Rect& rect, const StockUserInfo* instrument, CQXView* view)
    : CCutRegion(rect, view) {
    SetHelpKey(kBottomHelpKey);
    // A missing instrument is reported but does not stop construction; the region starts with a
    // blank record instead.
    if (!instrument) {
        AppendErrorReport("VeruRivoDav", "CutRBottom", 221, "出错了");
        const StockUserInfo blank;
        SetStock(&blank);
    } else {
        SetStock(instrument);
    }
}

bool CCutRBottom::CanHostTable() const { return view_ && view_->CanHostTable(); }

// On a page that hosts tables, a panel other than the current one is not worth making. The answer
// depends on current_, so SelectPanel sets that before it calls the makers.
bool CCutRBottom::LeftOut(int ownPanel) const { return CanHostTable() && current_ != ownPanel; }

// ---- the panels, made on first use ----

template <typename T>
T* CCutRBottom::Keep(std::unique_ptr<T> panel) {
    // The raw pointer is taken before the move, because AddFigure receives the ownership. panels_
    // and the named members are plain pointers to figures held by the region, and DeleteContents
    // must clear them together.
    T* raw = panel.get();
    raw->SetView(view_);
    AddFigure(std::move(panel));
    panels_.push_back(raw);
    // Without a view the panel is only stored; AttachView handles nested regions once there is
    // one.
    if (view_) {
        view_->AddObject(raw);
        // A nested region's figures are drawn and hit by the view as well.
        if (auto* region = dynamic_cast<CCutRegion*>(static_cast<CQXBase*>(raw)))
            region->AttachView(view_, 0);
    }
    return raw;
}

// Collects those nested regions that exist, so attaching and removing skip the ones not made yet.
std::vector<CCutRegion*> CCutRBottom::NestedRegions() const {
    std::vector<CCutRegion*> nested;
    for (CCutRegion* r : {static_cast<CCutRegion*>(smallTrend_), static_cast<CCutRegion*>(indexTrend_),
                          static_cast<CCutRegion*>(userDefine_)})
        if (r) nested.push_back(r);
    return nested;
}

int CCutRBottom::AttachView(CQXView* view, int addSelf) {
    const int attached = CCutRegion::AttachView(view, addSelf);
    // Nested regions follow only when the base attached something. They are passed 0 for addSelf
    // because Keep has already made each of them a figure of this region.
    if (attached)
        for (CCutRegion* region : NestedRegions()) region->AttachView(view, 0);
    return attached;
}

void CCutRBottom::RemoveFromView(int keep, int removeSelf) {
    // Nested regions leave first, while this region is still attached, the reverse of the order in
    // AttachView.
    for (CCutRegion* region : NestedRegions()) region->RemoveFromView(keep, 0);
    CCutRegion::RemoveFromView(keep, removeSelf);
}

// Shared maker for forms that come from the installed SideFormMaker. The setup counts only at
// creation: a filled slot is returned as it is, even when a later call passes other settings.
CQXDrawObj* CCutRBottom::MakeSideForm(CQXDrawObj** slot, const SideFormSetup& setup) {
    if (*slot) return *slot;
    SideFormMaker* maker = GetSideFormMaker();
    std::unique_ptr<CQXDrawObj> made = maker ? maker->MakeForm(setup) : nullptr;
    // With no maker, or one that declines, the slot stays null and the next call tries again.
    // Callers must therefore accept null.
    if (!made) return nullptr;
    GiveInstrument(made.get(), CCutRegion::GetStock(), view_);
    *slot = Keep(std::move(made));
    return *slot;
}

// Makes the title on first use, so the result is not null and RecalcLayout can use it unchecked.
CDrawRStockTitle* CCutRBottom::Title() {
    if (!title_) {
        auto title = std::make_unique<CDrawRStockTitle>(ui::Rect());
        title->SetView(view_);
        title->BuildTitleLayout(view_);
        title->SetStocks(CCutRegion::GetStock(), 1, view_);
        title_ = Keep(std::move(title));
    }
    return title_;
}

CDrawRStockForm* CCutRBottom::StockForm(int kind) {
    if (kind < 1 || kind > 3) return nullptr;
    CDrawRStockForm*& form = stockForms_[kind - 1];
    // Kinds 1 to 3 use slots 0 to 2. Only kinds 2 and 3 can be left out on a page that hosts
    // tables; kind 1 is made in any case. A form that already exists is returned without that
    // test.
    if (!form && !(kind > 1 && LeftOut(kPanelQuoteForm))) {
        auto made = std::make_unique<CDrawRStockForm>(ui::Rect(), StockFormKind(kind));
        made->SetView(view_);
        made->SetStocks(CCutRegion::GetStock(), 1, view_);
        made->BuildFormLayout(view_);
        form = Keep(std::move(made));
    }
    return form;
}

CDrawRIndexForm* CCutRBottom::IndexForm() {
    if (!indexForm_) {
        auto made = std::make_unique<CDrawRIndexForm>(ui::Rect());
        made->SetView(view_);
        made->SetStocks(CCutRegion::GetStock(), 1, view_);
        made->BuildIndexLayout(view_);
        indexForm_ = Keep(std::move(made));
    }
    return indexForm_;
}

// Gives tick list 1 to 4 from slots 0 to 3, and null for other numbers. List 3 can also be null
// when the page leaves it out.
CDrawRStockTick* CCutRBottom::TickList(int n) {
    if (n < 1 || n > 4) return nullptr;
    CDrawRStockTick*& list = tickLists_[n - 1];
    const StockUserInfo* s = CCutRegion::GetStock();
    const bool market5100 = s && (s->codeInfo.marketType & 0xFF00) == 0x5100;
    // Only list 3 on market 0x5100 shows changes: a type of 0x5103 masked with 0xFF00 gives
    // 0x5100. Other lists, and list 3 on other markets, use the Futures kind.
    const TickListKind kind = n == 3 && market5100 ? TickListKind::WithChange : TickListKind::Futures;
    if (!list) {
        if (n == 3 && LeftOut(kPanelFuturesTicks)) return nullptr;
        auto made = std::make_unique<CDrawRStockTick>(ui::Rect());
        made->SetView(view_);
        made->SetListKind(view_, kind);
        made->SetStocks(s, 1, view_);
        list = Keep(std::move(made));
    } else if (n == 3) {
        // List 3 is shared by several markets, so its kind is set again on later calls, after the
        // instrument may have changed.
        list->SetListKind(view_, kind);
    }
    return list;
}

CCutStockTrend* CCutRBottom::SmallTrend() {
    if (!smallTrend_) {
        // This trend follows the region's own instrument, so ChangeStock hands it the new record
        // directly.
        auto trend = std::make_unique<CCutStockTrend>(ui::Rect(), view_, CCutRegion::GetStock(),
                                                      kTrendStyleSmall);
        trend->AddStyle(kStyleEmbedded);
        trend->SetHelpKey("[商品-右小图势]");
        smallTrend_ = Keep(std::move(trend));
    }
    return smallTrend_;
}

CCutStockTrend* CCutRBottom::IndexTrend() {
    if (!indexTrend_) {
        // This trend shows the composite index of the instrument's market, not the instrument.
        // ChangeStock makes the same conversion.
        auto trend = std::make_unique<CCutStockTrend>(
            ui::Rect(), view_, IndexOfMarket(CCutRegion::GetStock()), kStyleHistoryTitled);
        trend->AddStyle(kStyleEmbedded);
        trend->SetHelpKey("[个股-右小图指]");
        indexTrend_ = Keep(std::move(trend));
    }
    return indexTrend_;
}

CCutRUserDefine* CCutRBottom::UserDefine() {
    if (!userDefine_) {
        auto region = std::make_unique<CCutRUserDefine>(ui::Rect(), CCutRegion::GetStock(), view_);
        // The figure is added before Keep attaches the region to the view, so it is already there
        // when the figures are attached.
        region->AddFigureWithId(kPanelCostDistribution);
        region->SetHelpKey("[个股-右小图成]");
        region->SetParentCut(this);
        userDefine_ = Keep(std::move(region));
    }
    return userDefine_;
}

CQXDrawObj* CCutRBottom::FuturesForm(bool deferredGold) {
    // Ordinary futures use slot 0 and deferred gold slot 1, so both forms can exist side by side
    // and changing between such instruments does not rebuild them.
    CQXDrawObj** slot = &futuresForms_[deferredGold ? 1 : 0];
    if (!*slot && LeftOut(kPanelFuturesForm)) return nullptr;
    SideFormSetup setup{SideFormKind::FuturesForm, view_, CCutRegion::GetStock()};
    setup.deferredGold = deferredGold;
    return MakeSideForm(slot, setup);
}

CQXDrawObj* CCutRBottom::ForeignForm() {
    const StockUserInfo* s = CCutRegion::GetStock();
    SideFormSetup setup{SideFormKind::ForeignForm, view_, s};
    // Markets of 0x63xx ask for the settlement variant. The flag takes effect only if this call
    // creates the form.
    setup.settlement = s && (s->codeInfo.marketType & 0xFF00) == 0x6300;
    return MakeSideForm(&foreignForm_, setup);
}

CQXDrawObj* CCutRBottom::PriceLadder() {
    return MakeSideForm(&priceLadder_, {SideFormKind::PriceLadder, view_, CCutRegion::GetStock()});
}

CQXDrawObj* CCutRBottom::FuturesValue() {
    return MakeSideForm(&futuresValue_, {SideFormKind::FuturesValue, view_, CCutRegion::GetStock()});
}

CQXDrawObj* CCutRBottom::FuturesTotalTable() {
    return MakeSideForm(&futuresTotal_,
                        {SideFormKind::FuturesTotalTable, view_, CCutRegion::GetStock()});
}

// A null result leaves ChoosePanels without a main form, and the layout then gives the panel all
// the space below the title. Once the form exists, the window style no longer holds it back.
CQXDrawObj* CCutRBottom::HongKongForm() {
    // A compact window style on a view with option 2 shows the quote tables instead, except
    // beside the small trend.
    if (!hongKongForm_ && GetPublicData() && GetPublicData()->TestStyleFlag(132) && view_ &&
        view_->TestOption(2) && current_ != kPanelSmallTrend)
        return nullptr;
    return MakeSideForm(&hongKongForm_,
                        {SideFormKind::HongKongForm, view_, CCutRegion::GetStock()});
}

CQXDrawObj* CCutRBottom::HongKongTable(int id) {
    // Ids outside the Hong Kong range give null, which lets SelectPanel send the ids it has no
    // case for through here without making anything.
    if (id < kPanelFirstHongKong || id > kPanelLastHongKong) return nullptr;
    SideFormSetup setup{SideFormKind::HongKongQuote, view_, CCutRegion::GetStock()};
    switch (id) {
    case kPanelHongKongQuote: setup.tableKind = 1; break;
    case kPanelHongKongQuote2: setup.tableKind = 0; break;
    case kPanelHongKongOrder: setup.kind = SideFormKind::HongKongOrder; break;
    case kPanelHongKongRelated: setup.kind = SideFormKind::HongKongRelated; break;
    case kPanelHongKongStatic:
    case kPanelHongKongStatic2:
        setup.kind = SideFormKind::HongKongStatic;
        setup.tableKind = id == kPanelHongKongStatic ? 1 : 0;
        break;
    case kPanelHongKongValue:
    case kPanelHongKongValue2:
        setup.kind = SideFormKind::HongKongValue;
        setup.tableKind = id == kPanelHongKongValue ? 1 : 0;
        break;
    default:  // the broker queues: buy 40014 and 40016, names on 40016 and 40017
        setup.kind = SideFormKind::HongKongBroker;
        // The buy side is 1 and the sell side 0. So 40014 gives side 1 with codes, 40015 side 0
        // with codes, 40016 side 1 with names and 40017 side 0 with names.
        setup.side = id == kPanelBuyBrokerCodes || id == kPanelBuyBrokerNames ? 1 : 0;
        setup.showsNames = id >= kPanelBuyBrokerNames;
        break;
    }
    return MakeSideForm(&hongKongTables_[id - kPanelFirstHongKong], setup);
}

// Looks up without creating, so the result is null both for other panels and for a broker table
// not made yet.
CQXDrawObj* CCutRBottom::BrokerTable(int id) const {
    return IsBrokerPanel(id) ? hongKongTables_[id - kPanelFirstHongKong] : nullptr;
}

// While the index trend or the cost distribution is selected, callers get that region's
// instrument. Code here that needs the region's own record calls CCutRegion::GetStock instead;
// mixing the two up would give forms the index in place of the stock.
StockUserInfo* CCutRBottom::GetStock() const {
    if (delegate_) return delegate_->GetStock();
    return CCutRegion::GetStock();
}

int CCutRBottom::GetContextMenuId(int x, int y) {
    return delegate_ ? delegate_->GetContextMenuId(x, y) : -1;
}

std::string CCutRBottom::GetHelpKeyAt(ui::Point point) const {
    // The form answers for points inside it, except when the cost distribution or an expanded
    // panel covers its place. After that the current panel's key is used, and the region's own key
    // if no object fits.
    if (mainForm_ && mainForm_->IsVisible() && current_ != kPanelCostDistribution &&
        !IsPanelExpanded(current_) && mainForm_->GetRect().PtInRect(point))
        return mainForm_->GetHelpKey();
    CQXBase* object = nullptr;
    switch (current_) {
    case kPanelTicks:
    case kPanelFuturesTicks: object = tickPanel_; break;
    case kPanelPriceLadder: object = priceLadder_; break;
    case kPanelSmallTrend: object = smallTrend_; break;
    case kPanelIndexTrend: object = indexTrend_; break;
    case kPanelCostDistribution: object = userDefine_; break;
    default: break;
    }
    return object ? object->GetHelpKey() : GetHelpKey();
}

// ---- the quote form and tick list of the instrument ----

void CCutRBottom::ChoosePanels() {
    const StockUserInfo* s = CCutRegion::GetStock();
    if (!s) return;
    // The title alone needs no form or tick list. Clearing both makes the layout and input code
    // pass over them; the objects themselves stay in panels_.
    if (current_ == kPanelTitleOnly) {
        mainForm_ = nullptr;
        tickPanel_ = nullptr;
        return;
    }
    const uint16_t market = s->codeInfo.marketType;
    const uint16_t marketClass = market & 0xF000, bourse = market & 0xFF00;
    // Market 0x6200 is excluded, so its codes get the ordinary futures form even if they look like
    // deferred gold. SelectPanel applies the same rule.
    const bool deferred = IsDeferredGoldCode(market, s->codeInfo.code) && bourse != 0x6200;
    // The order of these tests matters: 0x6300 here and 0x6200 in the next branch both belong to
    // class 0x6000 and must be picked out before the general test for that class. A class that no
    // branch names, such as 0x3000, leaves the previous form and list in place.
    if (marketClass == 0x8000 || bourse == 0x6300) {
        mainForm_ = ForeignForm();
        tickPanel_ = TickList(4);
    } else if (marketClass == 0x4000 || marketClass == 0x5000 || bourse == 0x6200) {
        if (bourse == 0x5100) {
            mainForm_ = ForeignForm();
            tickPanel_ = TickList(4);
        } else {
            mainForm_ = FuturesForm(deferred);
            tickPanel_ = TickList(3);
        }
    } else if (marketClass == 0x6000) {
        // Spot codes are shown with the stock form and list 1; the rest of class 0x6000 is treated
        // as futures.
        if (IsSpotCode(s->codeInfo)) {
            mainForm_ = StockForm(1);
            tickPanel_ = TickList(1);
        } else {
            mainForm_ = FuturesForm(deferred);
            tickPanel_ = TickList(3);
        }
    } else if (marketClass == 0x2000) {
        if (GetPublicData() && GetPublicData()->TestStyleFlag(132) &&
            HasPageKind(view_, 2))
            mainForm_ = HongKongTable(GetMarketSubType(market) == 3 ? kPanelHongKongQuote2
                                                                    : kPanelHongKongQuote);
        else
            mainForm_ = HongKongForm();
        tickPanel_ = TickList(1);
    } else if (marketClass == 0x1000) {
        // For codes that are not an index, subtype 3 takes form 2, subtypes 4 and 8 take form 3
        // and the others form 1.
        const int index = GetMarketSubType(market);
        if (IsIndexCode(market))
            mainForm_ = IndexForm();
        else
            mainForm_ = StockForm(index == 3 ? 2 : index == 4 || index == 8 ? 3 : 1);
        tickPanel_ = TickList(bourse == 0x1200 ? 2 : 1);
    }
}

// ---- panel selection ----

CQXBase* CCutRBottom::CurrentPanelObject() const {
    switch (current_) {
    case kPanelTicks:
    case kPanelTicksBelowTitle:
    case kPanelFuturesTicks: return tickPanel_;
    case kPanelPriceLadder: return priceLadder_;
    case kPanelSmallTrend: return smallTrend_;
    case kPanelIndexTrend: return indexTrend_;
    case kPanelCostDistribution: return userDefine_;
    case kPanelFuturesValue: return futuresValue_;
    case kPanelFuturesTotal: return futuresTotal_;
    default:
        if (current_ >= kPanelFirstHongKong && current_ <= kPanelLastHongKong)
            return hongKongTables_[current_ - kPanelFirstHongKong];
        return nullptr;
    }
}

void CCutRBottom::AnnouncePanel() {
    if (!view_) return;
    // The panel id itself is the message number. GetStock is the delegating version, so listeners
    // hear of the index while the index trend is selected. The rectangle is empty, since real
    // areas are sent by the layout.
    RightPanelNotice notice{GetStock(), ui::Rect()};
    view_->SendViewMessage(current_, &notice);
}

int CCutRBottom::SelectPanel(int id) {
    if (id == current_) return 0;
    // Set before any panel is made, because LeftOut and HongKongForm decide by current_.
    current_ = id;
    // Cleared here and set again only by the two cases whose nested region speaks for this one in
    // GetStock and the context menu.
    delegate_ = nullptr;
    const StockUserInfo* s = CCutRegion::GetStock();
    // Most results are dropped on purpose: the calls fill the slots that CurrentPanelObject reads
    // during the layout at the end.
    switch (id) {
    case kPanelTicks:
    case kPanelTicksBelowTitle: TickList(1); break;
    case kPanelFuturesTicks: TickList(3); break;
    case kPanelPriceLadder: PriceLadder(); break;
    case kPanelSmallTrend: SmallTrend(); break;
    case kPanelIndexTrend: delegate_ = IndexTrend(); break;
    case kPanelCostDistribution: delegate_ = UserDefine(); break;
    case kPanelFuturesForm:
        FuturesForm(s && IsDeferredGoldCode(s->codeInfo.marketType, s->codeInfo.code) &&
                    (s->codeInfo.marketType & 0xFF00) != 0x6200);
        break;
    case kPanelForeignForm: ForeignForm(); break;
    case kPanelFuturesValue: FuturesValue(); break;
    case kPanelFuturesTotal: FuturesTotalTable(); break;
    default: HongKongTable(id); break;
    }
    if (SelectionAsksForQuote(id)) {
        ChoosePanels();  // the form of the instrument asks, before the first layout too
        RequestMainForm();
    }
    AnnouncePanel();
    if (delegate_ && view_) {
        // Removing the region and attaching it again puts its objects after those already in the
        // view, so it is drawn over them.
        delegate_->RemoveFromView(0, 1);
        delegate_->AttachView(view_, 1);
        // The cost distribution runs from the region's top: the title is drawn over it.
        if (title_ && delegate_ == userDefine_ && !CanHostTable()) {
            // The title would now lie under the cost distribution, so it is taken out and added
            // last.
            view_->RemoveObject(title_);
            view_->AddObject(title_);
        }
    }
    // The layout runs last, when the panel exists and is attached. It also shows and hides the
    // panels and notifies the side windows.
    RecalcLayout(rect_, view_, 0);
    return 1;
}

void CCutRBottom::SetPageKind(int kind) {
    if (IsCompactView(view_)) return;
    pageKind_ = kind;
    // The first selection is made even if the region's style keeps its panel, since the layout
    // does nothing while current_ is negative.
    if (current_ < 0) {
        if (kind == 3 || kind == 15) SelectPanel(kPanelTicks);
        if (kind == 4) SelectPanel(kPanelSmallTrend);
    }
    if (TestStyle(kStyleKeepsPanel)) return;
    const ui::HWND window = view_ ? view_->GetSafeHwnd() : 0;
    if (kind == 3 || kind == 15 || kind == 17) {
        // SendMessage returns only after the window has handled the command. If that already
        // selected the tick panel, the direct call below finds the id unchanged and returns 0;
        // without a window the direct call does the work alone.
        if (window) ui::SendMessage(window, ui::WM_COMMAND, kPanelTicks, 0);
        SelectPanel(kPanelTicks);
    } else if (kind == 4 && window) {
        // Unlike the tick pages, kind 4 leaves the selection to the window's command handler once
        // a panel has been chosen.
        ui::SendMessage(window, ui::WM_COMMAND, kPanelSmallTrend, 0);
    }
}

CCutBase* CCutRBottom::GetPanelRegion(int id) const {
    // The nested regions are handed out only while their panel is current, even if they still
    // exist from an earlier selection.
    if (id == kPanelIndexTrend && current_ == kPanelIndexTrend) return indexTrend_;
    if (current_ == kPanelCostDistribution && userDefine_)
        return dynamic_cast<CCutBase*>(userDefine_->GetSubRegion(id));
    return nullptr;
}

void CCutRBottom::DeleteContents() {
    // Figures are deleted in reverse order of creation. Every cached pointer must be reset
    // afterwards, or the makers would return deleted objects; a new panel member needs its reset
    // here too.
    for (auto it = panels_.rbegin(); it != panels_.rend(); ++it) DeleteFigure(*it);
    panels_.clear();
    title_ = nullptr;
    for (auto& f : stockForms_) f = nullptr;
    indexForm_ = nullptr;
    for (auto& t : tickLists_) t = nullptr;
    smallTrend_ = indexTrend_ = nullptr;
    userDefine_ = nullptr;
    for (auto& f : futuresForms_) f = nullptr;
    foreignForm_ = priceLadder_ = futuresValue_ = futuresTotal_ = hongKongForm_ = nullptr;
    for (auto& t : hongKongTables_) t = nullptr;
    mainForm_ = nullptr;
    tickPanel_ = nullptr;
    delegate_ = nullptr;
    CCutRegion::DeleteContents();
    const StockUserInfo blank;  // the region always holds an instrument record
    SetStock(&blank);
}

// ---- instrument change ----

int CCutRBottom::ChangeStock(const StockUserInfo* instrument) {
    if (!instrument) return 0;
    const StockUserInfo* held = CCutRegion::GetStock();
    const bool reloadAlways = view_ && view_->PageObjectTestStyle(kStyleReloadAlways);
    // An unchanged record costs no reload unless the page's style demands one. The 0 tells the
    // caller that nothing was done.
    if (held && SameRecord(*held, *instrument) && !reloadAlways) return 0;
    // Stored before the layout, which chooses the form and tick list from the held record.
    SetStock(instrument);
    // The layout may switch to another form, perhaps one made earlier for a previous instrument.
    // That is why the record is handed to mainForm_ and tickPanel_ only after it.
    RecalcLayout(rect_, view_, 0);
    const StockUserInfo* s = CCutRegion::GetStock();
    if (indexTrend_) indexTrend_->ChangeStock(IndexOfMarket(s));
    GiveInstrument(mainForm_, s, view_);
    if (tickPanel_) tickPanel_->SetStocks(s, 1, view_);
    GiveInstrument(priceLadder_, s, view_);
    if (smallTrend_) smallTrend_->ChangeStock(s);
    const uint16_t marketClass = s->codeInfo.marketType & 0xF000;
    if (marketClass == 0x2000) {
        // Hong Kong panels are updated only for a class 0x2000 instrument. Slots not made yet are
        // skipped by GiveInstrument, and the main form already has its record.
        for (CQXDrawObj* table : hongKongTables_)
            if (table != mainForm_) GiveInstrument(table, s, view_);
        if (hongKongForm_ != mainForm_) GiveInstrument(hongKongForm_, s, view_);
    }
    if (marketClass == 0x4000 || marketClass == 0x5000 || marketClass == 0x6000) {
        GiveInstrument(futuresValue_, s, view_);
        GiveInstrument(futuresTotal_, s, view_);
    }
    // The levels are refreshed after the ladder has its new record. The cast gives null when the
    // ladder does not exist or lacks this interface.
    if (auto* ladder = dynamic_cast<PriceLadderAccess*>(priceLadder_)) ladder->RefreshLevels();
    AnnouncePanel();
    // The title is updated only where ShowPanels would show it.
    if (title_ && (!CanHostTable() || current_ == kPanelTitleOnly)) title_->SetStocks(s, 1, view_);
    return 1;
}
