#include "regions/right_panels.h"
#include "compact_view.h"
#include "right_bottom_rules.h"
#include "wire_fields.h"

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

using regions_wire::MakeRequestHead;
using regions_wire::Store;

constexpr char kBottomHelpKey[] = "[个股-右小图基本信息]";
constexpr uint32_t kStyleEmbedded = 0x4000000;
constexpr uint32_t kStyleHistoryTitled = 0x84000;
// Style of the page's top region that makes every instrument change reload the panels.
constexpr uint32_t kStyleReloadAlways = 0x800000;
// The region's own style that keeps the panel when the page kind changes.
constexpr uint32_t kStyleKeepsPanel = 0x800000;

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
    if (!panel || !instrument) return;
    if (auto* table = dynamic_cast<CDrawRTable*>(panel))
        table->SetStocks(instrument, 1, view);
    else if (auto* drawn = dynamic_cast<CQXDrawObj*>(panel))
        drawn->SetStock(instrument);
}

bool SameRecord(const StockUserInfo& a, const StockUserInfo& b) {
    if (a.StoredSize() != b.StoredSize()) return false;
    std::vector<char> x(a.StoredSize()), y(b.StoredSize());
    a.EncodeStored(x.data());
    b.EncodeStored(y.data());
    return x == y;
}

const StockUserInfo* IndexOfMarket(const StockUserInfo* instrument) {
    if (!instrument) return nullptr;
    const StockUserInfo* index =
        FindIndexStock((instrument->codeInfo.marketType & 0xFF00) == 0x1100 ? 17 : 26);
    return index ? index : instrument;
}

bool IsQuoteFormOnly(int id) {
    return id == kPanelQuoteForm || id == kPanelFuturesForm || id == kPanelForeignForm ||
           id == kPanelFirstSideWindow || id == kPanelQuoteFormOnly;
}

// Panels whose request another panel's selection may ask for: the quote forms' and tables'.
bool IsQuoteRequestPanel(int id) {
    return IsQuoteFormOnly(id) || id == kPanelHongKongQuote || id == kPanelHongKongQuote2 ||
           id == kPanelFuturesTotal;
}

bool SelectionAsksForQuote(int id) {
    switch (id) {
    case 40000: case 40001: case 40002: case 40003: case 40004: case 40010:
    case 40013: case 40014: case 40015: case 40016: case 40017: case 40019:
    case 40020: case 40022: case 40023: case 40024: case 40025: case 40031:
    case 40033: case 40034: return true;
    default: return false;
    }
}

bool IsBrokerPanel(int id) { return id >= kPanelBuyBrokerCodes && id <= kPanelSellBrokerNames; }

}  // namespace

CCutRBottom::CCutRBottom() {
    SetHelpKey(kBottomHelpKey);
    const StockUserInfo blank;
    SetStock(&blank);
}

CCutRBottom::CCutRBottom(const ui::Rect& rect, const StockUserInfo* instrument, CQXView* view)
    : CCutRegion(rect, view) {
    SetHelpKey(kBottomHelpKey);
    if (!instrument) {
        AppendErrorReport("VeruRivoDav", "CutRBottom", 221, "出错了");
        const StockUserInfo blank;
        SetStock(&blank);
    } else {
        SetStock(instrument);
    }
}

bool CCutRBottom::CanHostTable() const { return view_ && view_->CanHostTable(); }

bool CCutRBottom::LeftOut(int ownPanel) const { return CanHostTable() && current_ != ownPanel; }

// ---- the panels, made on first use ----

template <typename T>
T* CCutRBottom::Keep(std::unique_ptr<T> panel) {
    T* raw = panel.get();
    raw->SetView(view_);
    AddFigure(std::move(panel));
    panels_.push_back(raw);
    if (view_) {
        view_->AddObject(raw);
        // A nested region's figures are drawn and hit by the view as well.
        if (auto* region = dynamic_cast<CCutRegion*>(static_cast<CQXBase*>(raw)))
            region->AttachView(view_, 0);
    }
    return raw;
}

std::vector<CCutRegion*> CCutRBottom::NestedRegions() const {
    std::vector<CCutRegion*> nested;
    for (CCutRegion* r : {static_cast<CCutRegion*>(smallTrend_), static_cast<CCutRegion*>(indexTrend_),
                          static_cast<CCutRegion*>(userDefine_)})
        if (r) nested.push_back(r);
    return nested;
}

int CCutRBottom::AttachView(CQXView* view, int addSelf) {
    const int attached = CCutRegion::AttachView(view, addSelf);
    if (attached)
        for (CCutRegion* region : NestedRegions()) region->AttachView(view, 0);
    return attached;
}

void CCutRBottom::RemoveFromView(int keep, int removeSelf) {
    for (CCutRegion* region : NestedRegions()) region->RemoveFromView(keep, 0);
    CCutRegion::RemoveFromView(keep, removeSelf);
}

CQXDrawObj* CCutRBottom::MakeSideForm(CQXDrawObj** slot, const SideFormSetup& setup) {
    if (*slot) return *slot;
    SideFormMaker* maker = GetSideFormMaker();
    std::unique_ptr<CQXDrawObj> made = maker ? maker->MakeForm(setup) : nullptr;
    if (!made) return nullptr;
    GiveInstrument(made.get(), CCutRegion::GetStock(), view_);
    *slot = Keep(std::move(made));
    return *slot;
}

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

CDrawRStockTick* CCutRBottom::TickList(int n) {
    if (n < 1 || n > 4) return nullptr;
    CDrawRStockTick*& list = tickLists_[n - 1];
    const StockUserInfo* s = CCutRegion::GetStock();
    const bool market5100 = s && (s->codeInfo.marketType & 0xFF00) == 0x5100;
    const TickListKind kind = n == 3 && market5100 ? TickListKind::WithChange : TickListKind::Futures;
    if (!list) {
        if (n == 3 && LeftOut(kPanelFuturesTicks)) return nullptr;
        auto made = std::make_unique<CDrawRStockTick>(ui::Rect());
        made->SetView(view_);
        made->SetListKind(view_, kind);
        made->SetStocks(s, 1, view_);
        list = Keep(std::move(made));
    } else if (n == 3) {
        list->SetListKind(view_, kind);
    }
    return list;
}

CCutStockTrend* CCutRBottom::SmallTrend() {
    if (!smallTrend_) {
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
        region->AddFigureWithId(kPanelCostDistribution);
        region->SetHelpKey("[个股-右小图成]");
        region->SetParentCut(this);
        userDefine_ = Keep(std::move(region));
    }
    return userDefine_;
}

CQXDrawObj* CCutRBottom::FuturesForm(bool deferredGold) {
    CQXDrawObj** slot = &futuresForms_[deferredGold ? 1 : 0];
    if (!*slot && LeftOut(kPanelFuturesForm)) return nullptr;
    SideFormSetup setup{SideFormKind::FuturesForm, view_, CCutRegion::GetStock()};
    setup.deferredGold = deferredGold;
    return MakeSideForm(slot, setup);
}

CQXDrawObj* CCutRBottom::ForeignForm() {
    const StockUserInfo* s = CCutRegion::GetStock();
    SideFormSetup setup{SideFormKind::ForeignForm, view_, s};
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
        setup.side = id == kPanelBuyBrokerCodes || id == kPanelBuyBrokerNames ? 1 : 0;
        setup.showsNames = id >= kPanelBuyBrokerNames;
        break;
    }
    return MakeSideForm(&hongKongTables_[id - kPanelFirstHongKong], setup);
}

CQXDrawObj* CCutRBottom::BrokerTable(int id) const {
    return IsBrokerPanel(id) ? hongKongTables_[id - kPanelFirstHongKong] : nullptr;
}

StockUserInfo* CCutRBottom::GetStock() const {
    if (delegate_) return delegate_->GetStock();
    return CCutRegion::GetStock();
}

int CCutRBottom::GetContextMenuId(int x, int y) {
    return delegate_ ? delegate_->GetContextMenuId(x, y) : -1;
}

std::string CCutRBottom::GetHelpKeyAt(ui::Point point) const {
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
    if (current_ == kPanelTitleOnly) {
        mainForm_ = nullptr;
        tickPanel_ = nullptr;
        return;
    }
    const uint16_t market = s->codeInfo.marketType;
    const uint16_t marketClass = market & 0xF000, bourse = market & 0xFF00;
    const bool deferred = IsDeferredGoldCode(market, s->codeInfo.code) && bourse != 0x6200;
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
    RightPanelNotice notice{GetStock(), ui::Rect()};
    view_->SendViewMessage(current_, &notice);
}

int CCutRBottom::SelectPanel(int id) {
    if (id == current_) return 0;
    current_ = id;
    delegate_ = nullptr;
    const StockUserInfo* s = CCutRegion::GetStock();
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
        delegate_->RemoveFromView(0, 1);
        delegate_->AttachView(view_, 1);
        // The cost distribution runs from the region's top: the title is drawn over it.
        if (title_ && delegate_ == userDefine_ && !CanHostTable()) {
            view_->RemoveObject(title_);
            view_->AddObject(title_);
        }
    }
    RecalcLayout(rect_, view_, 0);
    return 1;
}

void CCutRBottom::SetPageKind(int kind) {
    if (IsCompactView(view_)) return;
    pageKind_ = kind;
    if (current_ < 0) {
        if (kind == 3 || kind == 15) SelectPanel(kPanelTicks);
        if (kind == 4) SelectPanel(kPanelSmallTrend);
    }
    if (TestStyle(kStyleKeepsPanel)) return;
    const ui::HWND window = view_ ? view_->GetSafeHwnd() : 0;
    if (kind == 3 || kind == 15 || kind == 17) {
        if (window) ui::SendMessage(window, ui::WM_COMMAND, kPanelTicks, 0);
        SelectPanel(kPanelTicks);
    } else if (kind == 4 && window) {
        ui::SendMessage(window, ui::WM_COMMAND, kPanelSmallTrend, 0);
    }
}

CCutBase* CCutRBottom::GetPanelRegion(int id) const {
    if (id == kPanelIndexTrend && current_ == kPanelIndexTrend) return indexTrend_;
    if (current_ == kPanelCostDistribution && userDefine_)
        return dynamic_cast<CCutBase*>(userDefine_->GetSubRegion(id));
    return nullptr;
}

void CCutRBottom::DeleteContents() {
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

// ---- requests ----

RequestPacket CCutRBottom::TickRequest(int sequence, int16_t* length,
                                       std::vector<RequestPacket>* packets,
                                       std::vector<int16_t>* lengths) {
    const StockUserInfo* s = CCutRegion::GetStock();
    if (!tickPanel_ || !s) return nullptr;
    const CodeInfo& code = s->codeInfo;
    const uint32_t key = tickPanel_->GetRequesterKey();
    if (IsHistoryPage(view_)) {
        // The ticks of the past day the page's trend shows.
        RequestPacket p = MakeRequestHead(kPastTickRequestSize, kPastTickRequestType, sequence, key, code, 3);
        Store<int16_t>(p.get() + 28, -1);
        int32_t day = 0;
        if (auto* trend = dynamic_cast<CCutStockTrend*>(view_->GetPageObject()))
            day = trend->GetShownDate();
        Store<int32_t>(p.get() + 32, day);
        if (length) *length = int16_t(kPastTickRequestSize);
        return p;
    }
    RequestPacket p = MakeRequestHead(kTickRequestSize, kTickRequestType, sequence, key, code, 2);
    Store<int16_t>(p.get() + 28, int16_t(kTickRequestCount));
    if ((code.marketType & 0xF000) == 0x2000 && packets && lengths) {
        packets->push_back(MakeRequestHead(kTickPushRegistrationSize, kTickPushType, sequence, key, code, 1));
        lengths->push_back(int16_t(kTickPushRegistrationSize));
    }
    if (length) *length = int16_t(kTickRequestSize);
    return p;
}

RequestPacket CCutRBottom::PanelRequest(int id, int sequence, int16_t* length,
                                        std::vector<StockUserInfo*>* list,
                                        std::vector<RequestPacket>* packets,
                                        std::vector<int16_t>* lengths) {
    if (length) *length = 0;
    CQXBase* object = nullptr;
    switch (id) {
    case kPanelTicks:
    case kPanelTicksBelowTitle:
    case kPanelFuturesTicks: return TickRequest(sequence, length, packets, lengths);
    case kPanelPriceLadder: object = priceLadder_; break;
    case kPanelSmallTrend: object = smallTrend_; break;
    case kPanelIndexTrend: object = indexTrend_; break;
    case kPanelFuturesValue: object = futuresValue_; break;
    case kPanelFuturesTotal: object = futuresTotal_; break;
    default:
        if (IsQuoteFormOnly(id))
            object = mainForm_;
        else if (id >= kPanelFirstHongKong && id <= kPanelLastHongKong)
            object = hongKongTables_[id - kPanelFirstHongKong];
        break;
    }
    if (!object) return nullptr;
    return object->MakeRequestPacket(nullptr, sequence, length, 0, list, packets, lengths);
}

RequestPacket CCutRBottom::MakeRequestPacket(StockUserInfo**, int kind, int16_t* length,
                                             int panel, std::vector<StockUserInfo*>* list,
                                             std::vector<RequestPacket>* packets,
                                             std::vector<int16_t>* lengths) {
    if (length) *length = 0;
    if (IsQuoteRequestPanel(panel) && panel != current_) {
        // Another panel is current: the form's request goes with the others.
        int16_t n = 0;
        RequestPacket p = PanelRequest(panel, kind, &n, list, packets, lengths);
        if (p && n > 0 && packets && lengths) {
            packets->push_back(std::move(p));
            lengths->push_back(n);
        }
        return nullptr;
    }
    return PanelRequest(current_, kind, length, list, packets, lengths);
}

namespace {

void SendPanelRequests(CQXView* view, int sequence, std::vector<RequestPacket>& packets,
                       std::vector<int16_t>& lengths, std::vector<StockUserInfo*>& list) {
    if (packets.empty()) return;
    if (!IsHistoryPage(view))
        if (CQXBaseMainFrame* frame = GetBaseMainFrame(view))
            frame->CollectViewRequests(&list, -1, nullptr, nullptr);
    SendDataRequests(sequence, packets, lengths, list, kPanelSendFlags);
}

void Collect(RequestPacket p, int16_t length, std::vector<RequestPacket>& packets,
             std::vector<int16_t>& lengths) {
    if (!p || length <= 0) return;
    packets.push_back(std::move(p));
    lengths.push_back(length);
}

}  // namespace

void CCutRBottom::RequestMainForm() {
    StockUserInfo* instrument = CCutRegion::GetStock();
    if (!view_ || !instrument || IsCompactView(view_)) return;
    const int seq = NextRequestSequence(1);
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    std::vector<StockUserInfo*> list{instrument};
    int16_t length = 0;
    RequestPacket p = MakeRequestPacket(nullptr, seq, &length, kPanelQuoteForm, &list, &packets, &lengths);
    Collect(std::move(p), length, packets, lengths);
    SendPanelRequests(view_, seq, packets, lengths, list);
}

void CCutRBottom::RequestData() {
    StockUserInfo* instrument = CCutRegion::GetStock();
    if (!view_ || !instrument || IsCompactView(view_)) return;
    const int seq = NextRequestSequence(1);
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    std::vector<StockUserInfo*> list{instrument};
    int16_t length = 0;
    if (!IsQuoteRequestPanel(current_)) {
        RequestPacket form = MakeRequestPacket(nullptr, seq, &length, kPanelQuoteForm, &list,
                                               &packets, &lengths);
        Collect(std::move(form), length, packets, lengths);
    }
    RequestPacket own = MakeRequestPacket(nullptr, seq, &length, current_, &list, &packets, &lengths);
    Collect(std::move(own), length, packets, lengths);
    SendPanelRequests(view_, seq, packets, lengths, list);
}

void CCutRBottom::OnCommData(const CommData* data, CQXView* view) {
    for (auto it = panels_.rbegin(); it != panels_.rend(); ++it) (*it)->OnCommData(data, view);
}

// ---- broker names ----

int CCutRBottom::OnCommand(unsigned command, void*) {
    if (command == kCmdBrokerNamesChinese || command == kCmdBrokerNamesEnglish) {
        const BrokerNameLanguage language = command == kCmdBrokerNamesChinese
                                                ? BrokerNameLanguage::Chinese
                                                : BrokerNameLanguage::English;
        if (current_ == kPanelBuyBrokerCodes || current_ == kPanelSellBrokerCodes) {
            // The seat table gives way to the name table of its side, which takes its queue.
            const int seats = current_;
            auto* names = dynamic_cast<BrokerTableAccess*>(HongKongTable(seats + 2));
            if (names) {
                names->SetNameLanguage(language);
                names->CopyBrokerData(BrokerTable(seats));
            }
            SelectPanel(seats + 2);
            return 1;
        }
        for (int id : {int(kPanelBuyBrokerNames), int(kPanelSellBrokerNames)}) {
            CQXDrawObj* table = BrokerTable(id);
            if (auto* names = dynamic_cast<BrokerTableAccess*>(table)) {
                names->SetNameLanguage(language);
                names->CopyBrokerData(table);
            }
        }
        return 1;
    }
    if (command == kCmdBrokerCodes) {
        if (current_ != kPanelBuyBrokerNames && current_ != kPanelSellBrokerNames) return 0;
        const int names = current_;
        if (auto* seats = dynamic_cast<BrokerTableAccess*>(HongKongTable(names - 2)))
            seats->CopyBrokerData(BrokerTable(names));
        SelectPanel(names - 2);
        return 1;
    }
    return 0;
}

// ---- input ----

int CCutRBottom::OnLButtonDown(unsigned flags, int x, int y, CQXView* view) {
    if (title_ && title_->IsVisible())
        if (int r = title_->OnLButtonDown(unsigned(current_), x, y, view)) return r;
    CQXBase* form = mainForm_;
    unsigned formFlags = flags;
    if (current_ >= kPanelHongKongQuote && current_ <= kPanelHongKongStatic) {
        form = hongKongTables_[current_ - kPanelFirstHongKong];
        formFlags = unsigned(current_);
    }
    if (form && form->IsVisible())
        if (int r = form->OnLButtonDown(formFlags, x, y, view)) return r;
    if (tickPanel_ && tickPanel_->IsVisible()) return tickPanel_->OnLButtonDown(flags, x, y, view);
    return 0;
}

int CCutRBottom::OnLButtonUp(unsigned, int x, int y, CQXView* view) {
    CQXDrawObj* table = BrokerTable(current_);
    return table ? table->OnLButtonUp(unsigned(current_), x, y, view) : 0;
}

int CCutRBottom::OnMouseMove(unsigned flags, int x, int y, CQXView* view) {
    if (mainForm_ && mainForm_->IsVisible())
        if (int r = mainForm_->OnMouseMove(flags, x, y, view)) return r;
    return tickPanel_ && tickPanel_->IsVisible() ? tickPanel_->OnMouseMove(flags, x, y, view) : 0;
}

int CCutRBottom::OnRButtonUp(unsigned flags, int x, int y, CQXView* view) {
    return mainForm_ && mainForm_->IsVisible() ? mainForm_->OnRButtonUp(flags, x, y, view) : 0;
}

int CCutRBottom::OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) {
    CQXView* v = view ? view : view_;
    if (v && v->GetBlockingObject()) return 0;
    const ui::Point point(x, y);
    auto inside = [&](CQXBase* o) { return o && o->IsVisible() && o->GetRect().PtInRect(point); };
    if (inside(mainForm_)) {
        mainForm_->OnLButtonDblClk(flags, x, y, v);
        if (dynamic_cast<CDrawRStockForm*>(mainForm_)) return 1;
    }
    if ((current_ == kPanelTicks || current_ == kPanelTicksBelowTitle ||
         current_ == kPanelFuturesTicks) && inside(tickPanel_))
        tickPanel_->OnLButtonDblClk(flags, x, y, v);
    if (CQXDrawObj* broker = BrokerTable(current_))
        return broker->OnLButtonDblClk(unsigned(current_), x, y, v);
    const bool toggles = (current_ >= kPanelTicks && current_ <= kPanelIndexTrend &&
                          !(current_ == kPanelSmallTrend && IsHistoryPage(v))) ||
                         (current_ >= 40030 && current_ <= 40035);
    if (!toggles) return 0;
    if (!(v && v->TestOption(kViewOptionAllPanels))) expanded_ ^= ExpandedBit(current_);
    RecalcLayout(rect_, v, 0);
    return 1;
}

int CCutRBottom::OnKeyDown(unsigned key, unsigned b, unsigned c, CQXView* view) {
    CQXBase* object = nullptr;
    switch (current_) {
    case kPanelTicks:
    case kPanelTicksBelowTitle:
    case kPanelFuturesTicks: object = tickPanel_; break;
    case kPanelPriceLadder: object = priceLadder_; break;
    case kPanelSmallTrend: object = smallTrend_; break;
    case kPanelIndexTrend: object = indexTrend_; break;
    default: break;
    }
    if (auto* drawn = dynamic_cast<CQXDrawObj*>(object)) return drawn->OnViewKeyDown(key, b, c, view);
    return 0;
}

int CCutRBottom::OnMouseWheel(unsigned flags, short delta, ui::Point point) {
    CQXBase* object = nullptr;
    switch (current_) {
    case kPanelTicks:
    case kPanelTicksBelowTitle:
    case kPanelFuturesTicks: object = tickPanel_; break;
    case kPanelPriceLadder: object = priceLadder_; break;
    case kPanelCostDistribution: object = userDefine_; break;
    case kPanelHongKongValue:
    case kPanelHongKongValue2: object = hongKongTables_[current_ - kPanelFirstHongKong]; break;
    case kPanelFuturesValue: object = futuresValue_; break;
    default: break;
    }
    return object ? object->OnMouseWheel(flags, delta, point) : 0;
}

// ---- instrument change ----

int CCutRBottom::ChangeStock(const StockUserInfo* instrument) {
    if (!instrument) return 0;
    const StockUserInfo* held = CCutRegion::GetStock();
    const bool reloadAlways = view_ && view_->PageObjectTestStyle(kStyleReloadAlways);
    if (held && SameRecord(*held, *instrument) && !reloadAlways) return 0;
    SetStock(instrument);
    RecalcLayout(rect_, view_, 0);
    const StockUserInfo* s = CCutRegion::GetStock();
    if (indexTrend_) indexTrend_->ChangeStock(IndexOfMarket(s));
    GiveInstrument(mainForm_, s, view_);
    if (tickPanel_) tickPanel_->SetStocks(s, 1, view_);
    GiveInstrument(priceLadder_, s, view_);
    if (smallTrend_) smallTrend_->ChangeStock(s);
    const uint16_t marketClass = s->codeInfo.marketType & 0xF000;
    if (marketClass == 0x2000) {
        for (CQXDrawObj* table : hongKongTables_)
            if (table != mainForm_) GiveInstrument(table, s, view_);
        if (hongKongForm_ != mainForm_) GiveInstrument(hongKongForm_, s, view_);
    }
    if (marketClass == 0x4000 || marketClass == 0x5000 || marketClass == 0x6000) {
        GiveInstrument(futuresValue_, s, view_);
        GiveInstrument(futuresTotal_, s, view_);
    }
    if (auto* ladder = dynamic_cast<PriceLadderAccess*>(priceLadder_)) ladder->RefreshLevels();
    AnnouncePanel();
    if (title_ && (!CanHostTable() || current_ == kPanelTitleOnly)) title_->SetStocks(s, 1, view_);
    return 1;
}
