// The right side's panel manager, which shows the bottom panels or one of the market-index side
// panels by the page kind, and the region holding the cost-distribution figure.
#include "regions/right_panels.h"
#include "right_bottom_rules.h"

#include <cstring>

#include "base/archive.h"
#include "chart/chart_view.h"
#include "chart/frame_host.h"
#include "figures/cost_distribution.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "regions/index_codes.h"
#include "regions/index_side_panels.h"

namespace {

constexpr uint32_t kStyleEmbedded = 0x4000000;

// Panel ids the bottom panels show.
bool IsBottomPanelId(int id) {
    // Within 40000 to 40040 the ids 40009, 40011 and 40035 to 40038 are left out: 40034 and 40039
    // pass, 40036 does not.
    return id >= 40000 && id <= 40040 && id != 40009 && id != 40011 && !(id >= 40035 && id <= 40038);
}

}  // namespace

// ---- the cost-distribution region ----

CCutRUserDefine::CCutRUserDefine(const ui::Rect& rect, const StockUserInfo* instrument,
                                 CQXView* view)
    : CCutRegion(rect, view) {
    if (instrument) SetStock(instrument);
}

CCutRUserDefine::~CCutRUserDefine() {
    CQXBaseMainFrame* frame = GetBaseMainFrame(view_);
    // The frame holds a plain pointer to the figure, which must not outlive it. It is cleared only
    // if it is still this region's, because another region may have registered its own since.
    if (frame && figure_ && frame->GetCostFigure() == figure_) frame->SetCostFigure(nullptr);
}

CDrawTechKLine* CCutRUserDefine::AddFigureWithId(uint32_t id) {
    auto figure = std::make_unique<CDrawTechKLine>(ui::Rect(), ui::Rect(), 0, 0);
    figure->SetFixedId(id, 1);
    figure->Scale()->RemoveStyle(0x40040);
    figure->Scale()->AddStyle(0x20100);
    figure->Scale()->Reset();
    figure->SetView(view_);
    // The plain pointer is taken before the move, which hands the figure to the region's list and
    // empties the unique_ptr.
    figure_ = figure.get();
    AddFigure(std::move(figure));
    return figure_;
}

int CCutRUserDefine::RecalcLayout(const ui::Rect& r, CQXView*, int) {
    rect_ = r;
    if (figure_) figure_->SetRect(r);
    return 0;
}

void CCutRUserDefine::OnCompileUpdate(CQXView* view, int, intptr_t) {
    InitSchemeColors();
    Invalidate(view ? view : view_);
}

// Asking for the sub-region has a side effect: whatever the flag, the figure is registered with
// the frame as the cost figure, and the destructor undoes this. With a flag the result is null
// until AddFigureWithId has run.
CQXBase* CCutRUserDefine::GetSubRegion(int flag) {
    if (CQXBaseMainFrame* frame = GetBaseMainFrame(view_); frame && figure_)
        frame->SetCostFigure(figure_);
    if (flag) return figure_;
    return this;
}

// ---- manager ----

CCutRMainManager::CCutRMainManager(int pageKind, const StockUserInfo* instrument, CQXView* view)
    : CCutRegion(ui::Rect(), view), pageKind_(pageKind) {
    // The instrument is set first, because PanelOfKind hands the region's own instrument to the
    // panels it builds.
    if (instrument) SetStock(instrument);
    SelectPanelsForInstrument(instrument);
}

// Returns the panel for a page kind, building the index panels on first use and reusing them
// later. pageSet is true when a page is being set and false when the choice follows the
// instrument. bottom_ must exist already, as it is used unchecked.
CCutRegion* CCutRMainManager::PanelOfKind(int kind, bool pageSet) {
    const StockUserInfo* s = CCutRegion::GetStock();
    // The panel class is deduced from the slot's pointer type, so one lambda builds the different
    // index panels.
    auto make = [&](auto** slot) -> CCutRegion* {
        using Panel = std::remove_pointer_t<std::remove_reference_t<decltype(*slot)>>;
        if (!*slot) {
            auto panel = std::make_unique<Panel>(ui::Rect(), s, view_);
            panel->SetView(view_);
            *slot = panel.get();
            AddFigure(std::move(panel));
        }
        return *slot;
    };
    switch (kind) {
    case 17:
        // Kind 17 counts only when the page is set explicitly; chosen through the instrument it
        // gives no panel.
        if (!pageSet) return nullptr;
        [[fallthrough]];
    case 3: case 4: case 15:
        bottom_->SetPageKind(kind);
        return bottom_;
    // The trend replaces the technical panel only when both hold: the page's word is 2 and the
    // page is being set.
    case 5: return HasPageKind(view_, 2) && pageSet ? make(&indexTrend_) : make(&indexTech_);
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
    // The index side panels need an index. A stock with kind 6 is moved to kind 3 and gets the
    // bottom panels, while an index keeps 6 and gets the trend. The rewritten kind is also what
    // Serialize stores.
    if (instrument && !IsIndexCode(instrument->codeInfo.marketType) && pageKind_ != 3 &&
        pageKind_ != 4 && pageKind_ != 15)
        pageKind_ = 3;
    current_ = PanelOfKind(pageKind_, false);
}

void CCutRMainManager::Detach() {
    if (!view_) return;
    // The current panel leaves the view before the view drops its objects. current_ keeps its
    // value, so callers must choose the next panel themselves.
    if (current_) current_->RemoveFromView(0, 0);
    view_->RemoveAllObjects();
    view_->SetSidePanelRect(false, ui::Rect());
}

void CCutRMainManager::Show(CCutRegion* panel) {
    current_ = panel;
    if (!current_ || !view_) return;
    current_->AttachView(view_, 0);
    // Before the first layout the rectangle is empty, and RecalcLayout places the panel later.
    if (!rect_.IsRectEmpty()) current_->MoveRect(rect_, view_);
}

void CCutRMainManager::CreatePanels(int kind) {
    Detach();
    pageKind_ = kind;
    current_ = PanelOfKind(kind, true);
    // An unlisted kind leaves no current panel, and the forwarding methods then return their
    // defaults.
    if (!current_) return;
    if (view_) view_->SetBottomPanelPage(IsBottomPanelKind(kind));
    Show(current_);
}

int CCutRMainManager::SelectPanel(int id) {
    // On a page whose word is 2 the choice is made afresh on each call, even with a panel already
    // current. An id outside the bottom set clears the panel and the result is 0.
    if (!current_ || HasPageKind(view_, 2)) {
        Detach();
        Show(IsBottomPanelId(id) ? bottom_ : nullptr);
    }
    if (current_ && current_ == bottom_) return bottom_->SelectPanel(id);
    return 0;
}

CCutBase* CCutRMainManager::GetPanelRegion(int id) const {
    return bottom_ ? bottom_->GetPanelRegion(id) : nullptr;
}

int CCutRMainManager::CompareInstrument(const CodeInfo* key) const {
    const StockUserInfo* s = CCutRegion::GetStock();
    if (!key || !s) return 0;
    // A bytewise comparison of the manager's own instrument, reduced to -1, 0 or 1. A missing key
    // or instrument also gives 0, so 0 alone does not prove a match.
    const int c = std::memcmp(&s->codeInfo, key, sizeof(CodeInfo));
    return c == 0 ? 0 : c > 0 ? 1 : -1;
}

void CCutRMainManager::Serialize(base::Archive& ar) {
    CCutRegion::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(pageKind_);
        return;
    }
    // The kind is stored as 32 bits whatever the member's type. After loading, the panel is chosen
    // again, which may turn the loaded kind into 3.
    int32_t kind = 0;
    ar >> kind;
    pageKind_ = kind;
    SelectPanelsForInstrument(CCutRegion::GetStock());
}

int CCutRMainManager::RecalcLayout(const ui::Rect& r, CQXView* view, int) {
    rect_ = r;
    if (current_) current_->MoveRect(r, view);
    invalid_ = rect_;
    // The caller's view is preferred and the region's own is the fallback; with neither, the
    // layout is done without a repaint.
    if (CQXView* v = view ? view : view_) v->InvalidateObject(this);
    return 1;
}

int CCutRMainManager::MoveRect(const ui::Rect& r, CQXView* view) { return RecalcLayout(r, view, 0); }

int CCutRMainManager::AttachView(CQXView* view, int) {
    if (!view) return 0;
    SetView(view);
    if (current_) current_->AttachView(view, 0);
    return 1;
}

void CCutRMainManager::SetStandalone(int flag) {
    if (!current_) return;
    // Standing alone means the embedded bit is off, so a nonzero flag removes it.
    if (flag)
        current_->RemoveStyle(kStyleEmbedded);
    else
        current_->AddStyle(kStyleEmbedded);
}

std::string CCutRMainManager::GetHelpKeyAt(ui::Point point) const {
    // The bottom panels have a help key per position, the other panels one each. With no panel the
    // manager's own key answers.
    if (auto* bottom = dynamic_cast<CCutRBottom*>(current_)) return bottom->GetHelpKeyAt(point);
    return current_ ? current_->GetHelpKey() : GetHelpKey();
}

// ---- forwarding to the current panel ----

int CCutRMainManager::ChangeStock(const StockUserInfo* instrument) {
    return current_ ? current_->ChangeStock(instrument) : 0;
}

StockUserInfo* CCutRMainManager::GetStock() const {
    // Null while no panel is current, even if the manager holds an instrument. Code that needs the
    // manager's own instrument therefore calls CCutRegion::GetStock.
    return current_ ? current_->GetStock() : nullptr;
}

RequestPacket CCutRMainManager::MakeRequestPacket(StockUserInfo** instrument, int kind,
                                                  int16_t* length, int flag,
                                                  std::vector<StockUserInfo*>* list,
                                                  std::vector<RequestPacket>* packets,
                                                  std::vector<int16_t>* lengths) {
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

int CCutRMainManager::OnLButtonDown(unsigned flags, int x, int y, CQXView* view) {
    return current_ ? current_->OnLButtonDown(flags, x, y, view) : 0;
}

int CCutRMainManager::OnLButtonUp(unsigned flags, int x, int y, CQXView* view) {
    return current_ ? current_->OnLButtonUp(flags, x, y, view) : 0;
}

int CCutRMainManager::OnMouseMove(unsigned flags, int x, int y, CQXView* view) {
    return current_ ? current_->OnMouseMove(flags, x, y, view) : 0;
}

int CCutRMainManager::OnRButtonUp(unsigned flags, int x, int y, CQXView* view) {
    return current_ ? current_->OnRButtonUp(flags, x, y, view) : 0;
}

int CCutRMainManager::OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) {
    return current_ ? current_->OnLButtonDblClk(flags, x, y, view) : 0;
}

int CCutRMainManager::OnSetCursor(unsigned flags, int x, int y, CQXView* view) {
    if (current_) current_->OnSetCursor(flags, x, y, view);
    // The panel's answer is dropped and 0 is returned in every case.
    return 0;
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

int CCutRMainManager::GetContextMenuId(int x, int y) {
    // No panel is reported as -1 here, not as the 0 of the mouse and key handlers.
    return current_ ? current_->GetContextMenuId(x, y) : -1;
}

void CCutRMainManager::OnCompileUpdate(CQXView* view, int code, intptr_t data) {
    if (current_) current_->OnCompileUpdate(view, code, data);
}
