/*
 * Builds, places and feeds the panels on the right of a chart page. A manager maps the page kind
 * to the bottom region or an index side panel, and forwards layout, data, requests and input to
 * the current one. The bottom region makes its title, quote forms, tick lists and trends on first
 * use and keeps them for later. Selecting a panel or changing the instrument leads to its
 * RecalcLayout, which picks the form and tick list by market type, stacks them and hides the rest.
 * Members are plain pointers to figures handed to AddFigure, and an instrument must be set before
 * panels are built.
 */
#include "regions/right_panels.h"
#include "compact_view.h"
#include "wire_fields.h"

#include <algorithm>
#include <cstring>

#include "base/archive.h"
#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "common/market_rules.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "figures/index_form.h"
#include "figures/linear_scale.h"
#include "figures/stock_form.h"
#include "figures/stock_title.h"
#include "figures/tech_kline.h"
#include "figures/tick_list.h"
#include "regions/index_codes.h"
#include "regions/index_side_panels.h"
#include "regions/stock_trend.h"

namespace {

using regions_wire::Store;

constexpr char kBottomHelpKey[] = "[个股-右小图基本信息]";
constexpr uint32_t kStyleEmbedded = 0x4000000;
constexpr uint32_t kStyleHistoryTitled = 0x84000;
// Space left free under most of the panels laid out by CCutRBottom::RecalcLayout.
constexpr int kBottomGap = 3;
constexpr size_t kTickRequestSize = 36;
constexpr size_t kPastTickRequestSize = 44;

// Matches by leading bytes. The length 6 of "AG999\0" takes in the terminator, so AG999 matches
// only as a whole code and AG9999 needs its own entry. AU100 and AU50 are compared without a
// terminator, so longer codes that begin with them match too.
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

// Builds the common head of the tick requests: type at 0, sequence at 2, requester key at 4, code
// at 8, slot count at 16 and the code again at 20. Fields of a particular request start at 28.
RequestPacket TickHead(size_t size, uint16_t type, int sequence, uint32_t key,
                       const CodeInfo& code, int16_t slots) {
    // The parentheses zero the buffer, so the bytes no Store reaches, such as 3, 18 and 19, are
    // sent as zero.
    RequestPacket p(new uint8_t[size]());
    Store<uint16_t>(p.get(), type);
    // One byte carries the sequence, so only its low eight bits are sent: 300 goes out as 44.
    p[2] = uint8_t(sequence);
    Store<uint32_t>(p.get() + 4, key);
    std::memcpy(p.get() + 8, &code, sizeof code);
    Store<int16_t>(p.get() + 16, slots);
    std::memcpy(p.get() + 20, &code, sizeof code);
    return p;
}

}  // namespace

// ---- the cost-distribution region ----

CCutRUserDefine::CCutRUserDefine(const ui::Rect& rect, const StockUserInfo* instrument,
                                 CQXView* view)
    : CCutRegion(rect, view) {
    if (instrument) SetStock(instrument);
}

CDrawTechKLine* CCutRUserDefine::AddFigureWithId(uint32_t id) {
    auto figure = std::make_unique<CDrawTechKLine>(ui::Rect(), ui::Rect(), 0, 0);
    figure->SetFixedId(id, 1);
    figure->Scale()->RemoveStyle(0x40040);
    figure->Scale()->AddStyle(0x20100);
    figure->Scale()->Reset();
    figure->SetView(view_);
    // Kept as a plain pointer, taken before the move empties the unique_ptr.
    figure_ = figure.get();
    AddFigure(std::move(figure));
    return figure_;
}

int CCutRUserDefine::RecalcLayout(const ui::Rect& r, CQXView*, int) {
    rect_ = r;
    if (figure_) figure_->SetRect(r);
    return 0;
}

CQXBase* CCutRUserDefine::GetSubRegion(int flag) {
    // With a flag the caller gets the figure, null before AddFigureWithId, and otherwise the
    // region itself.
    if (flag) return figure_;
    return this;
}

// ---- right-bottom panels ----

CCutRBottom::CCutRBottom() { SetHelpKey(kBottomHelpKey); }

CCutRBottom::CCutRBottom(const ui::Rect& rect, const StockUserInfo* instrument, CQXView* view)
    : CCutRegion(rect, view) {
    SetHelpKey(kBottomHelpKey);
    // A missing instrument is logged and a blank one is set in its place.
    if (!instrument) {
        AppendErrorReport("VeruRivoDav", "CutRBottom", 221, "出错了");
        const StockUserInfo blank;
        SetStock(&blank);
    } else {
        SetStock(instrument);
    }
}

template <typename T>
T* CCutRBottom::Keep(std::unique_ptr<T> panel) {
    // Hands the panel over to the region's figures and returns a plain pointer to it. That pointer
    // also joins panels_, which ShowPanels and OnCommData walk, so a panel made without Keep would
    // be neither hidden nor fed.
    T* raw = panel.get();
    raw->SetView(view_);
    AddFigure(std::move(panel));
    panels_.push_back(raw);
    if (view_) view_->AddObject(raw);
    return raw;
}

CDrawRStockTitle* CCutRBottom::Title() {
    if (!title_) {
        auto title = std::make_unique<CDrawRStockTitle>(ui::Rect());
        title->SetView(view_);
        title->BuildTitleLayout(view_);
        title->SetStocks(GetStock(), 1, view_);
        title_ = Keep(std::move(title));
    }
    return title_;
}

CDrawRStockForm* CCutRBottom::StockForm(int kind) {
    if (kind < 1 || kind > 3) return nullptr;
    // A reference into the array, so the assignment below fills the slot. Kinds 1 to 3 use slots 0
    // to 2.
    CDrawRStockForm*& form = stockForms_[kind - 1];
    if (!form) {
        auto made = std::make_unique<CDrawRStockForm>(ui::Rect(), StockFormKind(kind));
        made->SetView(view_);
        made->SetStocks(GetStock(), 1, view_);
        made->BuildFormLayout(view_);
        form = Keep(std::move(made));
    }
    return form;
}

CDrawRIndexForm* CCutRBottom::IndexForm() {
    if (!indexForm_) {
        auto made = std::make_unique<CDrawRIndexForm>(ui::Rect());
        made->SetView(view_);
        made->SetStocks(GetStock(), 1, view_);
        made->BuildIndexLayout(view_);
        indexForm_ = Keep(std::move(made));
    }
    return indexForm_;
}

CDrawRStockTick* CCutRBottom::TickList(int n) {
    if (n < 1 || n > 4) return nullptr;
    CDrawRStockTick*& list = tickLists_[n - 1];
    const StockUserInfo* s = GetStock();
    const bool market5100 = s && (s->codeInfo.marketType & 0xFF00) == 0x5100;
    // The condition covers both tests: only list 3 in a 0x51xx market gets WithChange, and lists
    // 1, 2 and 4 get Futures.
    const TickListKind kind = n == 3 && market5100 ? TickListKind::WithChange : TickListKind::Futures;
    if (!list) {
        auto made = std::make_unique<CDrawRStockTick>(ui::Rect());
        made->SetView(view_);
        made->SetListKind(view_, kind);
        made->SetStocks(s, 1, view_);
        list = Keep(std::move(made));
    } else if (n == 3) {
        // List 3 is shared by several markets, and the instrument may have changed since it was
        // made, so its kind is set again on each call.
        list->SetListKind(view_, kind);
    }
    return list;
}

CCutStockTrend* CCutRBottom::SmallTrend() {
    if (!smallTrend_) {
        auto trend = std::make_unique<CCutStockTrend>(ui::Rect(), view_, GetStock(), kTrendStyleSmall);
        trend->AddStyle(kStyleEmbedded);
        trend->SetHelpKey("[商品-右小图势]");
        smallTrend_ = Keep(std::move(trend));
    }
    return smallTrend_;
}

CCutStockTrend* CCutRBottom::IndexTrend() {
    if (!indexTrend_) {
        const StockUserInfo* s = GetStock();
        const StockUserInfo* index = nullptr;
        // Markets 0x11xx use index 17 and the others 26: 0x1101 & 0xFF00 is 0x1100 and gives 17,
        // 0x1201 gives 26. If the index is not found, the trend shows the instrument itself.
        if (s) index = FindIndexStock((s->codeInfo.marketType & 0xFF00) == 0x1100 ? 17 : 26);
        auto trend = std::make_unique<CCutStockTrend>(ui::Rect(), view_, index ? index : s,
                                                      kStyleHistoryTitled);
        trend->AddStyle(kStyleEmbedded);
        trend->SetHelpKey("[个股-右小图指]");
        indexTrend_ = Keep(std::move(trend));
    }
    return indexTrend_;
}

CCutRUserDefine* CCutRBottom::UserDefine() {
    if (!userDefine_) {
        auto region = std::make_unique<CCutRUserDefine>(ui::Rect(), GetStock(), view_);
        // The figure must be added here, because the region's constructor makes none.
        region->AddFigureWithId(kPanelCostDistribution);
        region->SetHelpKey("[个股-右小图成]");
        userDefine_ = Keep(std::move(region));
    }
    return userDefine_;
}

StockUserInfo* CCutRBottom::GetStock() const {
    // While the index trend or the cost distribution is selected, the instrument reported is that
    // panel's. Code that needs the region's own calls CCutRegion::GetStock.
    if (delegate_) return delegate_->GetStock();
    return CCutRegion::GetStock();
}

// Sets mainForm_ and tickPanel_ from the instrument's market type. Replaced forms and lists stay
// in panels_ for reuse, and ShowPanels hides them. Without an instrument the earlier choice
// stands.
void CCutRBottom::ChoosePanels() {
    const StockUserInfo* s = CCutRegion::GetStock();
    if (!s) return;
    if (current_ == kPanelTitleOnly) {
        mainForm_ = nullptr;
        tickPanel_ = nullptr;
        return;
    }
    const uint16_t market = s->codeInfo.marketType;
    // The class is the top four bits, the bourse the top eight: 0x5123 gives 0x5000 and 0x5100.
    // The tests for 0x6300 and 0x6200 come before the one for class 0x6000, which would otherwise
    // take them.
    const uint16_t marketClass = market & 0xF000, bourse = market & 0xFF00;
    // The futures and foreign quote forms are not among the figures yet: such instruments show
    // their ticks without a quote form.
    if (marketClass == 0x8000 || bourse == 0x6300) {
        mainForm_ = nullptr;
        tickPanel_ = TickList(4);
    } else if (marketClass == 0x4000 || marketClass == 0x5000 || bourse == 0x6200) {
        mainForm_ = nullptr;
        tickPanel_ = TickList(bourse == 0x5100 ? 4 : 3);
    } else if (marketClass == 0x6000) {
        // Spot codes are treated like stocks, with form 1 and list 1. The rest of this class has
        // list 3 and no form.
        const bool spot = IsSpotCode(s->codeInfo);
        mainForm_ = spot ? static_cast<CQXBase*>(StockForm(1)) : nullptr;
        tickPanel_ = TickList(spot ? 1 : 3);
    } else if (marketClass == 0x2000) {
        mainForm_ = nullptr;
        tickPanel_ = TickList(1);
    } else if (marketClass == 0x1000) {
        // This is the market's sub-type, which picks the form: 3 gives form 2, 4 and 8 give form
        // 3, and others form 1. An index takes the index form whatever the sub-type.
        const int index = GetMarketSubType(market);
        if (IsIndexCode(market))
            mainForm_ = IndexForm();
        else
            mainForm_ = StockForm(index == 3 ? 2 : index == 4 || index == 8 ? 3 : 1);
        tickPanel_ = TickList(bourse == 0x1200 ? 2 : 1);
    }
}

// Gives each expandable panel its own bit in expanded_. The bits do not follow the id order: 40005
// has 0x0020 and 40030 has 0x0010. An unlisted id yields 0, so it never counts as expanded and
// toggling it changes nothing.
uint16_t CCutRBottom::ExpandedBit(int id) {
    switch (id) {
    case 40001: return 0x0001;
    case 40002: return 0x0002;
    case 40003: return 0x0004;
    case 40004: return 0x0008;
    case 40005: return 0x0020;
    case 40006: return 0x0040;
    case 40007: return 0x0080;
    case 40008: return 0x0100;
    case 40030: return 0x0010;
    case 40032: return 0x0200;
    case 40034: return 0x0400;
    case 40031: return 0x0800;
    default: return 0;
    }
}

bool CCutRBottom::IsPanelExpanded(int id) const { return (expanded_ & ExpandedBit(id)) != 0; }

CQXBase* CCutRBottom::CurrentPanelObject() const {
    switch (current_) {
    case kPanelTicks:
    case kPanelTicksBelowTitle:
    case kPanelFuturesTicks: return tickPanel_;
    case kPanelSmallTrend: return smallTrend_;
    case kPanelIndexTrend: return indexTrend_;
    case kPanelCostDistribution: return userDefine_;
    // The other ids, the price ladder and quote form among them, have no object here, so layout,
    // keys and the wheel pass over them.
    default: return nullptr;
    }
}

void CCutRBottom::SelectPanel(int id) {
    if (id == current_) return;
    current_ = id;
    // Cleared before anything is built, since the builders call GetStock, which would otherwise
    // return the previous delegate's instrument.
    delegate_ = nullptr;
    switch (id) {
    case kPanelTicks:
    // Called only to make sure the list exists. Which list is shown is settled by ChoosePanels
    // during the layout below.
    case kPanelTicksBelowTitle: TickList(1); break;
    case kPanelFuturesTicks: TickList(3); break;
    case kPanelSmallTrend: SmallTrend(); break;
    case kPanelIndexTrend: delegate_ = IndexTrend(); break;
    case kPanelCostDistribution: delegate_ = UserDefine(); break;
    default: break;
    }
    if (view_) {
        // The rectangle is still empty at this point; NotifySideWindows sends the real area to a
        // side window during layout. The notice is a local, valid only for the length of the call.
        RightPanelNotice notice{GetStock(), ui::Rect()};
        view_->SendViewMessage(id, &notice);
    }
    if (delegate_ && view_) {
        // Keep has already added a newly built delegate to the view, so it is taken out before
        // being attached.
        delegate_->RemoveFromView(0, 1);
        delegate_->AttachView(view_, 1);
    }
    RecalcLayout(rect_, view_, 0);
}

void CCutRBottom::NotifySideWindows(const ui::Rect& area) {
    if (!view_) return;
    for (int id = kPanelFirstSideWindow; id <= kPanelLastSideWindow; ++id) {
        // Every side window but the selected one gets a null notice; the selected one gets the
        // instrument and its area.
        if (id != current_) {
            view_->SendViewMessage(id, nullptr);
            continue;
        }
        RightPanelNotice notice{GetStock(), area};
        view_->SendViewMessage(id, &notice);
    }
}

void CCutRBottom::SetPageKind(int kind) {
    if (IsCompactView(view_)) return;
    pageKind_ = kind;
    // A negative id means nothing has been selected yet. Kinds 3 and 15 then start with the ticks
    // and kind 4 with the small trend.
    if (current_ < 0) {
        if (kind == 3 || kind == 15) SelectPanel(kPanelTicks);
        if (kind == 4) SelectPanel(kPanelSmallTrend);
    }
    // Without this style bit, kinds 3, 15 and 17 return to the ticks even if another panel was
    // selected. With it the user's selection survives a page change.
    if (!TestStyle(0x800000) && (kind == 3 || kind == 15 || kind == 17)) SelectPanel(kPanelTicks);
}

// Answers only for the index trend and the cost distribution, and only while the asked-for panel
// is the selected one.
CCutBase* CCutRBottom::GetPanelRegion(int id) const {
    if (id == kPanelIndexTrend && current_ == kPanelIndexTrend) return indexTrend_;
    if (current_ == kPanelCostDistribution && userDefine_ && id == kPanelCostDistribution)
        return userDefine_;
    return nullptr;
}

int CCutRBottom::MoveRect(const ui::Rect& r, CQXView* view) { return RecalcLayout(r, view, 0); }

int CCutRBottom::RecalcLayout(const ui::Rect& r, CQXView* view, int) {
    if (current_ < 0) return 0;
    CQXView* v = view ? view : view_;
    rect_ = r;
    // Must come before the placing below, which works on the form and tick list chosen here.
    ChoosePanels();
    CDrawRStockTitle* title = Title();
    // The title is given no height; the bottom it reports afterwards is where the form starts.
    title->MoveRect(ui::Rect(r.left, r.top, r.right, r.top), v);
    if (current_ == kPanelTitleOnly) {
        ShowPanels();
        return 1;
    }
    int formBottom = title->GetRect().bottom;
    if (mainForm_) {
        // The form's own height: its rows at the height of its font.
        mainForm_->MoveRect(ui::Rect(r.left, formBottom, r.right, formBottom), v);
        // The form is first moved to a rectangle of no height so that its content can be measured,
        // then moved again with the measured height. From 120 with a content of 200 it reaches
        // 320.
        const int natural = mainForm_->GetContentRect().Height();
        mainForm_->MoveRect(ui::Rect(r.left, formBottom, r.right, formBottom + natural), v);
        // Limited to the region: a form reaching 320 in a region that ends at 300 counts as ending
        // at 300.
        formBottom = std::min(r.bottom, mainForm_->GetRect().bottom);
    }
    ui::Rect area(r.left, formBottom, r.right, r.bottom - 1);
    // With the form down to 300 the area would run from 300 to 299, so the top is pulled back to
    // 299 and the height is zero, not negative.
    if (area.Height() < 1) area.top = area.bottom;
    const bool expanded = IsPanelExpanded(current_) || TestStyle(0x800000);
    const int titleBottom = title->GetRect().bottom;
    bool hideForm = false;
    switch (current_) {
    case kPanelTicks:
    case kPanelPriceLadder:
    case kPanelSmallTrend:
    case kPanelIndexTrend: {
        ui::Rect panel(area.left, area.top, area.right, area.bottom - kBottomGap);
        if (expanded) {
            // An expanded panel starts just under the title and takes the form's space, so the
            // form has to be hidden.
            panel.top = titleBottom + 1;
            if (current_ != kPanelTicks) panel.left += 1;
            hideForm = true;
        }
        if (CQXBase* object = CurrentPanelObject()) {
            // Regions are placed through RecalcLayout, plain figures through MoveRect.
            if (auto* region = dynamic_cast<CCutRegion*>(object))
                region->RecalcLayout(panel, v, 0);
            else
                object->MoveRect(panel, v);
        }
        break;
    }
    case kPanelTicksBelowTitle:
        // This panel covers the form's space whether expanded or not.
        if (tickPanel_) tickPanel_->MoveRect(ui::Rect(r.left, titleBottom, r.right, r.bottom - kBottomGap), v);
        hideForm = true;
        break;
    case kPanelCostDistribution:
        // Starts at the region's top, not below the title as the other panels do.
        if (userDefine_) userDefine_->RecalcLayout(ui::Rect(r.left, r.top, r.right, area.bottom - kBottomGap), v, 0);
        break;
    case kPanelFuturesTicks:
        if (tickPanel_) tickPanel_->MoveRect(area, v);
        break;
    default:
        break;
    }
    if (hideForm && mainForm_) mainForm_->ShowObject(false, v);
    ShowPanels();
    NotifySideWindows(area);
    // Hidden again because ShowPanels looks at the panel's own expanded bit and not at style
    // 0x800000. With only the style set it has just shown the form over the enlarged panel.
    if (hideForm && mainForm_) mainForm_->ShowObject(false, v);
    invalid_ = rect_;
    if (v) v->InvalidateObject(this);
    return 1;
}

void CCutRBottom::ShowPanels() {
    CQXBase* current = CurrentPanelObject();
    const bool expanded = IsPanelExpanded(current_) || current_ == kPanelTicksBelowTitle;
    for (CQXBase* panel : panels_) {
        // The form gives way to an expanded panel, while the title stays. Everything else in
        // panels_ is hidden, including forms and lists left from another market.
        const bool shown = (panel == mainForm_ && !expanded) || panel == current ||
                           panel == delegate_ || panel == title_;
        panel->ShowObject(shown, nullptr);
    }
}

int CCutRBottom::OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) {
    if (mainForm_ && mainForm_->IsVisible() && mainForm_->GetRect().PtInRect(ui::Point(x, y))) {
        mainForm_->OnLButtonDblClk(flags, x, y, view);
        // A stock form uses up the double click. After any other form it goes on to the toggle
        // below.
        if (dynamic_cast<CDrawRStockForm*>(mainForm_)) return 1;
    }
    // The second range also takes in ids without a bit, such as 40033. For those the layout is
    // redone with expanded_ unchanged.
    const bool toggles = (current_ >= kPanelTicks && current_ <= kPanelIndexTrend) ||
                         (current_ >= 40030 && current_ <= 40035);
    if (!toggles) return 0;
    // Flips just this panel's bit, so each panel remembers its own state: for 40004, 0 becomes
    // 0x0008 and the next double click brings back 0.
    expanded_ ^= ExpandedBit(current_);
    RecalcLayout(rect_, view ? view : view_, 0);
    return 1;
}

RequestPacket CCutRBottom::MakeRequestPacket(StockUserInfo** instrument, int kind,
                                             int16_t* length, int panel,
                                             std::vector<StockUserInfo*>* list,
                                             std::vector<RequestPacket>* packets,
                                             std::vector<int16_t>* lengths) {
    if (length) *length = 0;
    // The form's request is built when it is asked for or when it is current. Any other panel
    // argument is ignored, and the switch below follows current_.
    if (panel == kPanelQuoteForm || current_ == kPanelQuoteForm) {
        return mainForm_ ? mainForm_->MakeRequestPacket(instrument, kind, length, 0, list, packets,
                                                        lengths)
                         : nullptr;
    }
    switch (current_) {
    case kPanelTicks:
    case kPanelTicksBelowTitle:
    case kPanelFuturesTicks: {
        if (!tickPanel_ || !CCutRegion::GetStock()) return nullptr;
        const CodeInfo& code = CCutRegion::GetStock()->codeInfo;
        RequestPacket p = TickHead(kTickRequestSize, kTickRequestType, kind,
                                   tickPanel_->GetRequesterKey(), code, 2);
        // The count sits right after the 28-byte head; what remains of the 36 bytes stays zero.
        Store<int16_t>(p.get() + 28, int16_t(kTickRequestCount));
        if ((code.marketType & 0xF000) == 0x2000 && packets && lengths) {
            // The registration is the bare 28-byte head. It is placed in the vectors before the
            // tick request, which RequestData appends after this returns.
            packets->push_back(TickHead(28, kTickPushType, kind, tickPanel_->GetRequesterKey(), code, 1));
            lengths->push_back(28);
        }
        if (length) *length = int16_t(kTickRequestSize);
        return p;
    }
    case kPanelSmallTrend:
    case kPanelIndexTrend:
        if (CQXBase* trend = CurrentPanelObject())
            return trend->MakeRequestPacket(nullptr, kind, length, 0, list, packets, lengths);
        return nullptr;
    default:
        return nullptr;
    }
}

void CCutRBottom::RequestData() {
    StockUserInfo* instrument = CCutRegion::GetStock();
    if (!view_ || !instrument || IsCompactView(view_)) return;
    const int seq = NextRequestSequence(1);
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    std::vector<StockUserInfo*> list{instrument};
    // The form comes first, then the current panel. The cast gives both list elements the type
    // int, which the braces need.
    for (int panel : {int(kPanelQuoteForm), current_}) {
        int16_t length = 0;
        RequestPacket p = MakeRequestPacket(nullptr, seq, &length, panel, &list, &packets, &lengths);
        if (p && length > 0) {
            packets.push_back(std::move(p));
            lengths.push_back(length);
        }
        // With the form current, a second pass would ask for the same data again.
        if (current_ == kPanelQuoteForm) break;
    }
    if (!packets.empty()) SendDataRequests(seq, packets, lengths, list, 1);
}

void CCutRBottom::OnCommData(const CommData* data, CQXView* view) {
    // Walks from the newest panel to the oldest.
    for (auto it = panels_.rbegin(); it != panels_.rend(); ++it) (*it)->OnCommData(data, view);
}

int CCutRBottom::OnKeyDown(unsigned key, unsigned b, unsigned c, CQXView* view) {
    CQXBase* object = CurrentPanelObject();
    // The cost distribution takes no keys here, and of the rest only figures derived from
    // CQXDrawObj do.
    if (!object || current_ == kPanelCostDistribution) return 0;
    if (auto* drawn = dynamic_cast<CQXDrawObj*>(object)) return drawn->OnViewKeyDown(key, b, c, view);
    return 0;
}

int CCutRBottom::OnMouseWheel(unsigned flags, short delta, ui::Point point) {
    CQXBase* object = CurrentPanelObject();
    return object ? object->OnMouseWheel(flags, delta, point) : 0;
}

int CCutRBottom::ChangeStock(const StockUserInfo* instrument) {
    if (!instrument) return 0;
    const StockUserInfo* held = CCutRegion::GetStock();
    // Nothing is done if the code, previous close and name all match. A new previous close or name
    // alone still refreshes the panels. The name is compared over its whole array.
    if (held && held->codeInfo == instrument->codeInfo && held->prevClose == instrument->prevClose &&
        std::memcmp(held->name, instrument->name, sizeof held->name) == 0)
        return 0;
    SetStock(instrument);
    // The layout runs before the instrument is handed out, because it picks the form and tick list
    // for the new market. In the opposite order the old market's form would be updated and the new
    // one missed.
    RecalcLayout(rect_, view_, 0);
    if (indexTrend_) {
        // The index follows the instrument's bourse, as in IndexTrend, so a move between bourses
        // also changes the index shown.
        const StockUserInfo* index =
            FindIndexStock((instrument->codeInfo.marketType & 0xFF00) == 0x1100 ? 17 : 26);
        indexTrend_->ChangeStock(index ? index : instrument);
    }
    // The cast gives null for a missing form, so markets without one pass through.
    if (auto* table = dynamic_cast<CDrawRTable*>(mainForm_)) table->SetStocks(instrument, 1, view_);
    if (tickPanel_) tickPanel_->SetStocks(instrument, 1, view_);
    if (smallTrend_) smallTrend_->ChangeStock(instrument);
    if (title_) title_->SetStocks(instrument, 1, view_);
    return 1;
}

// ---- manager ----

CCutRMainManager::CCutRMainManager(int pageKind, const StockUserInfo* instrument, CQXView* view)
    : CCutRegion(ui::Rect(), view), pageKind_(pageKind) {
    // Set before the selection, as the panels built there are given the region's own instrument.
    if (instrument) SetStock(instrument);
    SelectPanelsForInstrument(instrument);
}

// Returns the panel for a page kind and builds an index panel the first time it is needed. Kinds
// without a panel give null, which the callers accept. bottom_ has to exist before the call.
CCutRegion* CCutRMainManager::PanelOfKind(int kind) {
    const StockUserInfo* s = CCutRegion::GetStock();
    auto make = [&](auto** slot) -> CCutRegion* {
        using Panel = std::remove_pointer_t<std::remove_reference_t<decltype(*slot)>>;
        // The slot keeps its pointer, so returning to a kind finds the same panel again.
        if (!*slot) {
            auto panel = std::make_unique<Panel>(ui::Rect(), s, view_);
            panel->SetView(view_);
            *slot = panel.get();
            AddFigure(std::move(panel));
        }
        return *slot;
    };
    switch (kind) {
    case 3: case 4: case 15: case 17:
        // May also change which bottom panel is selected.
        bottom_->SetPageKind(kind);
        return bottom_;
    case 5: return make(&indexTech_);
    case 6: return make(&indexTrend_);
    case 7: case 9: return make(&indexIndicator_);
    default: return nullptr;
    }
}

void CCutRMainManager::SelectPanelsForInstrument(const StockUserInfo* instrument) {
    if (!bottom_) {
        auto bottom = std::make_unique<CCutRBottom>(ui::Rect(), instrument, view_);
        bottom->SetView(view_);
        bottom_ = bottom.get();
        AddFigure(std::move(bottom));
    }
    // A stock cannot use the index panels, so kind 7 becomes 3 for it, while an index keeps 7 and
    // gets the indicator panel.
    if (instrument && !IsIndexCode(instrument->codeInfo.marketType) && pageKind_ != 3 &&
        pageKind_ != 4 && pageKind_ != 15)
        pageKind_ = 3;
    current_ = PanelOfKind(pageKind_);
}

void CCutRMainManager::Show(CCutRegion* panel) {
    current_ = panel;
    if (!current_ || !view_) return;
    current_->AttachView(view_, 0);
    // An empty rectangle means no layout has happened yet; the panel is placed when RecalcLayout
    // runs.
    if (!rect_.IsRectEmpty()) current_->MoveRect(rect_, view_);
}

void CCutRMainManager::CreatePanels(int kind) {
    // The old panel has to be detached while current_ still points to it, since Show replaces the
    // pointer.
    if (current_ && view_) {
        current_->RemoveFromView(0, 0);
        view_->RemoveAllObjects();
    }
    pageKind_ = kind;
    Show(PanelOfKind(kind));
}

int CCutRMainManager::SelectPanel(int id) {
    // A panel is chosen here only if none is current. Ids outside the bottom set, such as 40009 or
    // 40036, leave none and the result is 0.
    if (!current_) {
        const bool bottomPanel = id >= 40000 && id <= 40040 && id != 40009 && id != 40011 &&
                                 !(id >= 40035 && id <= 40038);
        Show(bottomPanel ? bottom_ : nullptr);
    }
    // An index side panel may be current, and it has no sub-panels to select.
    if (current_ && current_ == bottom_) {
        bottom_->SelectPanel(id);
        return 1;
    }
    return 0;
}

int CCutRMainManager::CompareInstrument(const CodeInfo* key) const {
    const StockUserInfo* s = CCutRegion::GetStock();
    if (!key || !s) return 0;
    const int c = std::memcmp(&s->codeInfo, key, sizeof(CodeInfo));
    // memcmp promises only a sign, so the result is reduced to -1, 0 or 1. Zero is also the answer
    // when there is nothing to compare.
    return c == 0 ? 0 : c > 0 ? 1 : -1;
}

void CCutRMainManager::Serialize(base::Archive& ar) {
    CCutRegion::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(pageKind_);
        return;
    }
    int32_t kind = 0;
    ar >> kind;
    pageKind_ = kind;
    // Only the page kind is stored; the current panel is worked out again from it and the
    // instrument held.
    SelectPanelsForInstrument(CCutRegion::GetStock());
}

int CCutRMainManager::RecalcLayout(const ui::Rect& r, CQXView* view, int) {
    rect_ = r;
    if (current_) current_->MoveRect(r, view);
    invalid_ = rect_;
    // The repaint uses the caller's view if given, else the region's own.
    if (CQXView* v = view ? view : view_) v->InvalidateObject(this);
    return 1;
}

int CCutRMainManager::MoveRect(const ui::Rect& r, CQXView* view) { return RecalcLayout(r, view, 0); }

int CCutRMainManager::AttachView(CQXView* view, int) {
    if (!view) return 0;
    // The view is stored first, so panels built later are created with it.
    SetView(view);
    if (current_) current_->AttachView(view, 0);
    return 1;
}

int CCutRMainManager::ChangeStock(const StockUserInfo* instrument) {
    return current_ ? current_->ChangeStock(instrument) : 0;
}

StockUserInfo* CCutRMainManager::GetStock() const {
    // This is the panel's instrument, null without a panel; the methods above ask CCutRegion for
    // the manager's own.
    return current_ ? current_->GetStock() : nullptr;
}

RequestPacket CCutRMainManager::MakeRequestPacket(StockUserInfo** instrument, int kind,
                                                  int16_t* length, int flag,
                                                  std::vector<StockUserInfo*>* list,
                                                  std::vector<RequestPacket>* packets,
                                                  std::vector<int16_t>* lengths) {
    // Ensures a zero length when there is no panel to build a packet.
    if (length) *length = 0;
    return current_ ? current_->MakeRequestPacket(instrument, kind, length, flag, list, packets,
                                                  lengths)
                    : nullptr;
}

void CCutRMainManager::RequestData() {
    if (current_) current_->RequestData();
}

void CCutRMainManager::OnCommData(const CommData* data, CQXView* view) {
    if (current_) current_->OnCommData(data, view);
}

int CCutRMainManager::OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) {
    return current_ ? current_->OnLButtonDblClk(flags, x, y, view) : 0;
}

int CCutRMainManager::OnKeyDown(unsigned key, unsigned b, unsigned c, CQXView* view) {
    return current_ ? current_->OnKeyDown(key, b, c, view) : 0;
}

int CCutRMainManager::OnMouseWheel(unsigned flags, short delta, ui::Point point) {
    return current_ ? current_->OnMouseWheel(flags, delta, point) : 0;
}

int CCutRMainManager::OnCommand(unsigned command, void* argument) {
    return current_ ? current_->OnCommand(command, argument) : 0;
}
