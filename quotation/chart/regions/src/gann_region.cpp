/*
 * Hosts a Gann square or hexagon tool inside a chart region and passes mouse, key, menu and help
 * calls on to it. TakePageSource must run before there is a tool: it stores the page parameters,
 * and MakeTool then finds or creates the tool their kind asks for. The region's child list owns
 * the tools, while tool_ merely points at the active one. Handlers therefore check it for null.
 */
#include "regions/gann_region.h"

#include <algorithm>

#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/draw_helpers.h"
#include "chart/frame_host.h"
#include "common/market_rules.h"
#include "common/run_log.h"
#include "ui/keys.h"

namespace {

constexpr float kDefaultPriceUnit = 1000.0f;
constexpr int kOriginStep = 2;
constexpr int kSendMode = 2;

// The page's frame; a view outside a frame uses the process's host.
CQXBaseMainFrame* FrameOf(CQXView* view) {
    // The second lookup can also return null, so callers have to test the result.
    CQXBaseMainFrame* frame = GetBaseMainFrame(view);
    return frame ? frame : GetBaseMainFrame(nullptr);
}

// The static inside the function holds one maker for the whole process. It is a bare pointer that
// is not deleted here, so whoever sets it must keep it alive while pages may still create tools.
GannToolMaker*& Maker() {
    static GannToolMaker* maker = nullptr;
    return maker;
}

}  // namespace

void SetGannToolMaker(GannToolMaker* maker) { Maker() = maker; }
GannToolMaker* GetGannToolMaker() { return Maker(); }

CCutGannAnalysis::CCutGannAnalysis() = default;

// Only the instrument is set here; the tool waits until the page source has told which kind is
// wanted.
CCutGannAnalysis::CCutGannAnalysis(CQXView* view, const StockUserInfo* instrument)
    : CCutRegion(ui::Rect(), view) {
    SetStock(instrument);
}

int CCutGannAnalysis::EditParameters() { return tool_ ? tool_->EditParameters() : 0; }

int CCutGannAnalysis::OnLButtonDown(unsigned flags, int x, int y, CQXView* view) {
    return tool_ ? tool_->OnLButtonDown(flags, x, y, view) : 0;
}

int CCutGannAnalysis::OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) {
    return tool_ ? tool_->OnLButtonDblClk(flags, x, y, view) : 0;
}

int CCutGannAnalysis::OnLButtonUp(unsigned flags, int x, int y, CQXView* view) {
    return tool_ ? tool_->OnLButtonUp(flags, x, y, view) : 0;
}

int CCutGannAnalysis::OnMouseMove(unsigned flags, int x, int y, CQXView* view) {
    const int answer = CCutRegion::OnMouseMove(flags, x, y, view);
    // The point is stored even without a tool, because ShowInfoMine later uses it to look up and
    // place the tip.
    cursorPoint_ = ui::Point(x, y);
    // With a tool, its answer replaces the base region's; without one, the result is at least 1.
    return tool_ ? tool_->OnMouseMove(flags, x, y, view) : std::max(answer, 1);
}

// Page keys step the cell size, Home and End pass a flag to MoveOrigin, and arrows shift the
// origin by kOriginStep. Other keys also return 1 once a view and a tool exist.
int CCutGannAnalysis::OnKeyDown(unsigned key, unsigned, unsigned, CQXView* view) {
    if (!(view ? view : view_) || !tool_) return 0;
    switch (int(key)) {
    case ui::VK_PRIOR: tool_->StepCellSize(false); break;
    case ui::VK_NEXT: tool_->StepCellSize(true); break;
    case ui::VK_HOME: tool_->MoveOrigin(0, 0, true, false); break;
    case ui::VK_END: tool_->MoveOrigin(0, 0, false, true); break;
    case ui::VK_LEFT: tool_->MoveOrigin(-kOriginStep, 0, false, false); break;
    case ui::VK_UP: tool_->MoveOrigin(0, -kOriginStep, false, false); break;
    case ui::VK_RIGHT: tool_->MoveOrigin(kOriginStep, 0, false, false); break;
    case ui::VK_DOWN: tool_->MoveOrigin(0, kOriginStep, false, false); break;
    default: break;
    }
    return 1;
}

void CCutGannAnalysis::RequestData() {
    if (!view_) return;
    const int seq = NextRequestSequence(1);
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    std::vector<StockUserInfo*> list;
    int16_t length = 0;
    // This call adds the region's instrument to the list and leaves packets and lengths empty, so
    // the request goes out with the instrument alone.
    MakeRequestPacket(nullptr, seq, &length, 0, &list, &packets, &lengths);
    SendDataRequests(seq, packets, lengths, list, kSendMode);
}

// The null result and zero length mean that the region has no packet of its own; its instrument is
// its whole contribution.
RequestPacket CCutGannAnalysis::MakeRequestPacket(StockUserInfo**, int, int16_t* length, int,
                                                  std::vector<StockUserInfo*>* list,
                                                  std::vector<RequestPacket>*,
                                                  std::vector<int16_t>*) {
    if (length) *length = 0;
    if (list && GetStock()) list->push_back(GetStock());
    return nullptr;
}

int CCutGannAnalysis::ShowInfoMine(int) {
    if (!tool_) return 0;
    // Resetting first keeps text and flags of an earlier tip from showing up in this one.
    tip_ = GannPointTip();
    if (!tool_->GetPointTip(cursorPoint_, &tip_)) return 0;
    ui::Point at = cursorPoint_;
    // The stored cursor point is logical, so it is converted to device coordinates before the tip
    // box is placed; without a view it is used unchanged.
    if (view_) view_->LogicalToDevicePoint(&at);
    ShowTipBox(at, tip_.title, tip_.text, tip_.flags);
    return 1;
}

int CCutGannAnalysis::GetContextMenuId(int x, int y) {
    return tool_ ? tool_->GetContextMenuId(x, y) : -1;
}

int CCutGannAnalysis::HitTest(int x, int y, CQXView* view, int extra) {
    // The tool receives the point, but its answer is not passed on.
    if (tool_) tool_->HitTest(x, y, view, extra);
    return 0;
}

int CCutGannAnalysis::ChangeStock(const StockUserInfo* instrument) {
    if (!instrument) return 0;
    SetStock(instrument);
    // The view is given the region's own instrument, not the caller's pointer.
    if (view_) view_->SetCurrentStock(GetStock());
    return 1;
}

void CCutGannAnalysis::TakePageSource(const StockSourceItem& source) {
    // The parameters must be stored first, since MakeTool reads the page kind from them.
    SetPageParam(&source);
    MakeTool(GetStock(), view_);
}

std::string CCutGannAnalysis::GetHelpTextAt(ui::Point point) const {
    std::string text = GetHelpKey();
    // A help key set on the region takes precedence; the tool is asked only when that key is
    // empty.
    if (text.empty() && tool_) text = tool_->GetHelpText(point);
    return text;
}

void CCutGannAnalysis::SetPageParam(const StockSourceItem* source) {
    if (source) pageParam_ = *source;
}

CDrawGannBase* CCutGannAnalysis::FindTool(uint32_t id, GannToolKind kind) const {
    // The cast also rejects a child that has this id but is not a Gann tool, and the search then
    // continues by kind.
    if (auto* found = dynamic_cast<CDrawGannBase*>(FindChildById(id))) return found;
    // The fixed id is refused once the automatic ids have passed it; the tool made then is
    // still found by its kind, so showing the page again never makes a second one.
    for (CQXBase* child : children_)
        if (auto* tool = dynamic_cast<CDrawGannBase*>(child); tool && tool->GetToolKind() == kind)
            return tool;
    return nullptr;
}

void CCutGannAnalysis::MakeTool(const StockUserInfo* instrument, CQXView* view) {
    if (tool_) {
        // The old tool is hidden, not destroyed. It stays among the children, so returning to its
        // page finds it again with its state.
        tool_->ShowObject(false, view);
        tool_ = nullptr;
    }
    // Only the low byte selects the page, so higher bits in kind have no effect on the choice.
    const uint8_t kind = uint8_t(pageParam_.kind & 0xFF);
    const bool square = kind == kGannPageSquare;
    if (square || kind == kGannPageHexagon) {
        const uint32_t id = square ? kGannSquareId : kGannHexagonId;
        const GannToolKind wanted = square ? GannToolKind::Square : GannToolKind::Hexagon;
        if (CDrawGannBase* found = FindTool(id, wanted)) {
            tool_ = found;
            tool_->ShowObject(true, view);
        } else if (GannToolMaker* maker = GetGannToolMaker()) {
            std::unique_ptr<CDrawGannBase> made = maker->MakeTool(wanted, this);
            if (made) {
                made->SetFixedId(id, made->GetKind());
                // Ownership moves to the region's children here; tool_ keeps the plain pointer
                // that AddFigure returns.
                tool_ = static_cast<CDrawGannBase*>(AddFigure(std::move(made)));
            }
        }
    }
    // Reached with a page kind that is neither square nor hexagon, with no maker set, or when the
    // maker returns nothing.
    if (!tool_) {
        AppendErrorReport("VeruRivoDav", "CutGannAnalysis", 104, "分配内存错误");
        return;
    }
    tool_->SetView(view);
    tool_->SetParentCut(this);
    // Without an instrument the starting price stays as it is: the previous close is needed.
    if (!instrument) return;
    float unit = kDefaultPriceUnit;
    int16_t decimals = 2;
    if (FrameOf(view)) {
        unit = float(GetStockPriceUnit(&instrument->codeInfo));
        // A zero unit would make the division below meaningless, so the default of 1000 replaces
        // it.
        if (unit == 0.0f) unit = kDefaultPriceUnit;
        decimals = int16_t(GetStockDecimals(&instrument->codeInfo));
    }
    // A previous close of 12340 with unit 1000 starts the tool at 12.34. A tool that is shown
    // again gets this value afresh too.
    tool_->startPrice = float(instrument->prevClose) / unit;
    tool_->decimals = decimals;
    tool_->thirdValue = 0;
}
