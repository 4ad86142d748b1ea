#include "pages/page_chart_region.h"

#include <mutex>
#include <string>

#include "base/archive.h"
#include "chart/chart_view.h"
#include "chart/drawing_object.h"
#include "common/stock_manager.h"
#include "frame/child_frame.h"
#include "pages/page_cell_view.h"
#include "pages/quick_actions.h"
#include "qdata/init_packet_worker.h"
#include "regions/bar_history.h"
#include "regions/tech_analysis.h"
#include "regions/region_base.h"
#include "ui/dc.h"

namespace {

constexpr int kDefaultPaneCount = 3;

StockUserInfo* InstrumentOf(const StockSourceItem& source) {
    if (source.code.IsEmpty()) return nullptr;
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    return FindStock(&source.code, false);
}

CQXChildFrame* PageFrameOf(ui::Window* window) {
    for (; window; window = window->GetParent())
        if (auto* frame = dynamic_cast<CQXChildFrame*>(window)) return frame;
    return nullptr;
}

}  // namespace

// The chart view of one cell: its logical coordinates are the cell window's client area, and a
// region's repaint repaints the cell.
class ChartCellView : public PageCellView {
  public:
    void Bind(ui::Window* cell) {
        cell_ = cell;
        SetFrame(PageFrameOf(cell));
    }
    ui::HWND GetSafeHwnd() const override { return cell_ ? cell_->m_hWnd : 0; }
    void* GetWnd() const override { return cell_; }
    void GetViewRect(ui::Rect* r) override {
        if (r && cell_ && cell_->m_hWnd) cell_->GetClientRect(r);
    }
    void InvalidateObject(CQXBase*) override {
        if (cell_ && cell_->m_hWnd) cell_->Invalidate(false);
    }

  private:
    ui::Window* cell_ = nullptr;
};

bool RegionKindOfViewType(uint32_t viewType, RegionKind* kind) {
    RegionKind found;
    // Pages saved before the cells took the view types kept the page kinds (105, 96).
    if (viewType == kTechAnalysisViewType || viewType == 105)
        found = RegionKind::TechAnalysis;
    else if (viewType == kIntradayTrendViewType || viewType == 96)
        found = RegionKind::Trend;
    else if (viewType == kRightManagerViewType)
        found = RegionKind::RightManager;
    else
        return false;
    if (kind) *kind = found;
    return true;
}

PageChartRegion::PageChartRegion(RegionKind kind, const StockSourceItem& source)
    : kind_(kind), source_(source), view_(std::make_unique<ChartCellView>()) {
    RegionFactory* factory = GetRegionFactory();
    if (!factory) return;
    RegionRequest request;
    request.kind = kind;
    request.view = view_.get();
    request.instrument = InstrumentOf(source_);
    request.source = &source_;
    if (kind == RegionKind::TechAnalysis) {
        request.mode = kDefaultPaneCount;
        request.period = kPeriodDayBars;
    }
    // The panels beside a K-line are those of technical analysis, else those of a trend.
    if (kind == RegionKind::RightManager)
        request.layoutKind = source_.word == kKindTechnical ? kRightPanelsTechAnalysis : kRightPanelsTrend;
    region_.reset(factory->CreateRegion(request));
    if (region_) region_->AttachView(view_.get(), 1);
}

PageChartRegion::~PageChartRegion() {
    // The region's objects leave the view before either goes.
    if (view_) view_->RemoveAllObjects();
    region_.reset();
}

CQXView* PageChartRegion::View() const { return view_.get(); }

void PageChartRegion::Serialize(base::Archive& ar) {
    if (region_) region_->Serialize(ar);
}

void PageChartRegion::Layout(const ui::Rect& rect) {
    if (!region_ || rect.IsRectEmpty() || rect == laidOut_) return;
    laidOut_ = rect;
    if (auto* cut = dynamic_cast<CCutRegion*>(region_.get())) {
        cut->RecalcLayout(rect, view_.get(), 0);
    }
}

void PageChartRegion::Draw(ui::DC& dc, const ui::Rect& rect) {
    dc.FillSolidRect(rect, CQXView::GetBackgroundColor());
    if (!region_) return;
    Layout(rect);
    // The figures first, the region's frames, splitters and axis over them.
    for (CQXBase* object : view_->GetObjectList())
        if (auto* drawn = dynamic_cast<CQXDrawObj*>(object); drawn && drawn->IsVisible())
            drawn->Draw(&dc, rect);
}

void PageChartRegion::SetSource(const StockSourceItem& source) {
    const bool other = !(source.code == source_.code);
    const int before = source_.kind & 0xFF;
    source_ = source;
    if (other)
        if (StockUserInfo* instrument = InstrumentOf(source_)) ShowStock(instrument);
    // A block whose analysis period changed (F7/F8 step it) moves the K-line to it, with its
    // bars asked anew; a period the region chose itself stays while the block keeps its own.
    const int period = source_.kind & 0xFF;
    if (auto* kline = dynamic_cast<CCutTechAnalysis*>(region_.get());
        kline && period != before && period >= 1 && period <= 9 && period != kline->GetPeriodKind())
        kline->SetPeriod(period, nullptr, view_.get(), 1);
}

int PageChartRegion::GetPeriodKind() const {
    const auto* kline = dynamic_cast<const CCutTechAnalysis*>(region_.get());
    return kline ? kline->GetPeriodKind() : 0;
}

std::unique_ptr<PageRegion> PageChartRegion::Clone() const {
    auto copy = std::make_unique<PageChartRegion>(kind_, source_);
    if (region_ && copy->region_) {
        std::string bytes;
        {
            base::Archive out(&bytes);
            region_->Serialize(out);
            out.Close();
        }
        base::Archive in{std::string_view(bytes)};
        copy->region_->Serialize(in);
    }
    return copy;
}

void PageChartRegion::OnAnswer(const CommData& answer) {
    // The region keeps only its own answers (its requester key and sequence) and the pushes.
    if (region_) region_->OnCommData(&answer, view_.get());
}

void PageChartRegion::AttachWindow(ui::Window* cell) {
    view_->Bind(cell);
    laidOut_ = ui::Rect();
    if (cell && cell->m_hWnd) {
        ui::Rect client;
        cell->GetClientRect(&client);
        Layout(client);
    }
}

void PageChartRegion::RequestData() {
    if (!region_) return;
    if (region_->GetStock()) {
        region_->RequestData();
        return;
    }
    // A page restored before the instrument tables were in takes its instrument now.
    if (StockUserInfo* instrument = InstrumentOf(source_)) ShowStock(instrument);
}

bool PageChartRegion::ShowStock(StockUserInfo* record) {
    if (!region_ || !record) return false;
    source_.code = record->codeInfo;
    region_->ChangeStock(record);
    view_->SetCurrentStock(record);
    if (region_->GetStock()) region_->RequestData();
    view_->InvalidateObject(nullptr);
    return true;
}

void PageChartRegion::WritePageInfo(std::string* block) const {
    auto* tech = dynamic_cast<const CCutTechAnalysis*>(region_.get());
    if (!tech || !block) return;
    TechPageInfo info;
    tech->WritePageInfo(&info, false);
    *block = EncodeTechPageInfo(info);
}

void PageChartRegion::InitFromPageInfo(const std::string& block) {
    auto* tech = dynamic_cast<CCutTechAnalysis*>(region_.get());
    TechPageInfo info;
    // A damaged block leaves the default panes.
    if (!tech || !DecodeTechPageInfo(block, &info) || info.PaneNames().empty()) return;
    tech->InitFromPage(info, InstrumentOf(source_));
    view_->RemoveAllObjects();
    tech->AttachView(view_.get(), 1);
    laidOut_ = ui::Rect();
}

int PageChartRegion::OnTypedEntry(const std::string& text) {
    auto* tech = dynamic_cast<CCutTechAnalysis*>(region_.get());
    if (!tech || tech->RunTypedEntry(text, false, view_.get()) != kTypedEntryTaken) return 0;
    view_->InvalidateObject(nullptr);
    return 1;
}
