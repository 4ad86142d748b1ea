#include "pages/page_chart_region.h"

#include <mutex>
#include <string>

#include "base/app_profile.h"
#include "base/archive.h"
#include "chart/chart_view.h"
#include "chart/draw_helpers.h"
#include "chart/drawing_object.h"
#include "figures/tech_kline.h"
#include "common/app_directory.h"
#include "common/stock_manager.h"
#include "figures/minute_figure.h"
#include "frame/child_frame.h"
#include "pages/chart_cell_messages.h"
#include "pages/page_chart_opening.h"
#include "pages/page_template.h"
#include "pages/page_cell_view.h"
#include "pages/quick_actions.h"
#include "qdata/init_packet_worker.h"
#include "regions/bar_history.h"
#include "regions/star_field_region.h"
#include "regions/region_base.h"
#include "regions/info_connection.h"
#include "regions/right_panels.h"
#include "regions/stock_trend.h"
#include "regions/tech_analysis.h"
#include "regions/view_messages.h"
#include "ui/dc.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/messages.h"

namespace {

// The keyboard-wizard entry that steps a K-line to its next period.
constexpr const char kWizardPeriodKey[] = "08";
constexpr int kDefaultPaneCount = 3;
// The style of the figure that holds the user's drawings of the instrument.
constexpr uint32_t kStyleUserDrawings = 0x20000;
// The menus' "返回" item.
constexpr unsigned kReturnMenuItem = 30020;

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

RangeStatisticsOpener& StatisticsOpener() {
    static RangeStatisticsOpener opener;
    return opener;
}

DrawLineListOpener& LineListOpener() {
    static DrawLineListOpener opener;
    return opener;
}

// The figure's request for its drawn-line list.
constexpr intptr_t kDrawLineListCommand = 30114;

}  // namespace

void SetRangeStatisticsOpener(RangeStatisticsOpener opener) { StatisticsOpener() = std::move(opener); }
void SetDrawLineListOpener(DrawLineListOpener opener) { LineListOpener() = std::move(opener); }

// The chart view of one cell: its logical coordinates are the cell window's client area, and a
// region's repaint repaints the cell.
class ChartCellView : public PageCellView {
  public:
    void Bind(ui::Window* cell) {
        cell_ = cell;
        SetFrame(PageFrameOf(cell));
    }
    // The region changed its instrument (Page Up/Down, a typed code): the cell's page follows.
    void SetCurrentStock(StockUserInfo* instrument) override {
        CQXView::SetCurrentStock(instrument);
        if (onInstrument) onInstrument(instrument);
    }
    std::function<void(StockUserInfo*)> onInstrument;
    ui::HWND GetSafeHwnd() const override { return cell_ ? cell_->m_hWnd : 0; }
    void* GetWnd() const override { return cell_; }
    void GetViewRect(ui::Rect* r) override {
        if (r && cell_ && cell_->m_hWnd) cell_->GetClientRect(r);
    }
    void InvalidateObject(CQXBase*) override {
        if (cell_ && cell_->m_hWnd) cell_->Invalidate(false);
    }
    int ViewHook74(intptr_t what, intptr_t argument) override {
        if (what != kDrawLineListCommand || !argument || !LineListOpener()) return 0;
        LineListOpener()(reinterpret_cast<CQXMinuteFigure*>(argument), this, cell_);
        return 1;
    }
    // What the regions ask of their page.
    int SendViewMessage(int code, void* record) override {
        switch (code) {
            case kViewMessageDataTip: {
                const auto* tip = static_cast<const RegionDataTip*>(record);
                if (!tip || tip->text.empty()) return 0;
                ui::Point at;
                ui::GetCursorPos(&at);
                ShowTipBox(at, tip->title, tip->text, 0);
                return 1;
            }
            case kViewMessageRangeStatistics:
                OpenRangeStatistics(static_cast<CCutBase*>(record), true);
                return 0;
            case kViewMessageDayReview:
                // A K-line's past day: the page shows it in the history window.
                if (auto* page = dynamic_cast<CViewCutPage*>(cell_)) {
                    // The asking chart is the active pane: the history window's Page Up and
                    // Page Down step its day.
                    page->GetHost()->SetCurrentPage(page);
                    page->OnViewCommand(ui::UINT(kViewMessageDayReview), reinterpret_cast<intptr_t>(record));
                    return 1;
                }
                return 0;
            case kViewMessageKeyDown: {
                // Posted: the key may replace the region that is asking (F5 shows the other
                // chart), which must not go while it runs.
                const auto* key = static_cast<const ViewKeyRecord*>(record);
                if (!key || !cell_ || !cell_->m_hWnd) return 0;
                cell_->PostMessage(ui::WM_KEYDOWN, ui::WPARAM(key->key), 1);
                return 1;
            }
            default: {
                int answer = 0;
                if (HandleChartCellMessage(code, record, cell_, &answer)) return answer;
                // The right-side panels' messages (tick rectangle, side windows) and the rest.
                return PageCellView::SendViewMessage(code, record);
            }
        }
    }

    // The statistics of the range the region marked (its bounds -1 until it fills them);
    // nothing when it marked none. Unmarked (the menu's item) the dialog opens on the chart
    // without a range: its bar form for a K-line with its main pane, else its tick form.
    void OpenRangeStatistics(CCutBase* region, bool marked, StockUserInfo* pageInstrument = nullptr) {
        RangeStatisticsRequest request;
        request.range.spare[0] = request.range.spare[1] = -1;
        if (auto* trend = dynamic_cast<CCutStockTrend*>(region)) {
            if (marked && !trend->FillRangeStatistics(&request.range)) return;
            request.instrument = trend->GetStock();
        } else if (auto* kline = dynamic_cast<CCutTechAnalysis*>(region)) {
            const CDrawTechKLine* main = kline->FindFigure(kMainPaneId);
            const AnalisysObjData* record = kline->GetRecord(0);
            if (marked && (!main || !record || !main->GetRangeStatistics(&request.range))) return;
            request.instrument = kline->GetStock();
            if (main && record) {
                request.bars = record->working.data();
                request.barCount = int(record->working.size());
                request.pickers = UsesDatePickers(kline->GetPeriodKind());
            }
        } else {
            return;
        }
        if (!marked && !request.instrument) request.instrument = pageInstrument;
        if (!marked && request.instrument) request.range.code = request.instrument->codeInfo;
        if (StatisticsOpener()) StatisticsOpener()(request);
    }

  private:
    // Minute periods show fixed times; day periods and, unless the multi-period kind is set,
    // the multi-period bars choose dates.
    static bool UsesDatePickers(int period) {
        if (period >= 1 && period <= 5) return false;
        if (period >= 6 && period <= 8) return true;
        base::AppProfile* profile = GetApplicationProfile();
        return !profile || profile->GetProfileInt("多日线天数", "多周期类型", 0) == 0;
    }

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
    // The regions read the page kind (small pages) from their view's page parameter.
    view_->SetPageParam(source_);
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
    view_->onInstrument = [this](StockUserInfo* instrument) { FollowInstrument(instrument); };
}

void PageChartRegion::FollowInstrument(StockUserInfo* instrument) {
    auto* page = dynamic_cast<CViewCutPage*>(static_cast<ui::Window*>(view_->GetWnd()));
    if (!instrument || instrument->codeInfo.IsEmpty() || instrument->codeInfo == source_.code) return;
    source_.code = instrument->codeInfo;
    view_->SetPageParam(source_);
    if (!page || page->GetRegion() != this) return;
    // A right panel follows its chart, never the other way; showing the parameter on the panel
    // would make a chart region in place of the panels (and delete this one while it calls).
    if (page->GetPageRole() == PageRole::kRightPanel) return;
    // The page keeps the region's instrument (F5 and the linked pages read it); the region
    // has it already, so nothing is shown or asked for again.
    StockSourceItem param = page->GetPageParam();
    param.code = instrument->codeInfo;
    page->ApplyPageParam(param);
    page->GetHost()->PublishTitle(page);
    // The frame is titled by the instrument its chart shows.
    for (ui::Window* w = page; w; w = w->GetParent())
        if (dynamic_cast<CChildFrame*>(w)) {
            TitleFrameByStock(w, *instrument);
            break;
        }
}

PageChartRegion::~PageChartRegion() {
    // The region's objects leave the view before either goes.
    if (view_) view_->RemoveAllObjects();
    region_.reset();
}

CQXView* PageChartRegion::View() const { return view_.get(); }

int PageChartRegion::OnLineCommand(int command) {
    return region_ ? region_->DoLineCommand(View(), command, 0) : 0;
}

bool PageChartRegion::ShowIndexInPanel(const StockUserInfo* index) {
    auto* manager = dynamic_cast<CCutRMainManager*>(region_.get());
    CCutRBottom* bottom = manager ? manager->GetFirstPanel() : nullptr;
    CCutBase* panel = bottom ? bottom->GetPanelRegion(kPanelIndexTrend) : nullptr;
    if (!panel || !index) return false;
    panel->ChangeStock(index);
    return true;
}

void PageChartRegion::RebuildPanels(int viewType) {
    auto* manager = dynamic_cast<CCutRMainManager*>(region_.get());
    if (!manager) return;
    manager->CreatePanels(viewType);
    view_->InvalidateObject(nullptr);
}

CDrawLine* PageChartRegion::GetCurrentDrawLine() const {
    auto* region = dynamic_cast<CCutRegion*>(region_.get());
    if (!region) return nullptr;
    for (const auto& object : region->Figures())
        if (auto* figure = dynamic_cast<CQXMinuteFigure*>(object.get()))
            if (CDrawLine* line = figure->GetCurrentDrawLine()) return line;
    return nullptr;
}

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
    view_->SetPageParam(source_);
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

void PageChartRegion::ReloadPeriod(int kind) {
    if (auto* kline = dynamic_cast<CCutTechAnalysis*>(region_.get()); kline && kind >= 1 && kind <= 10)
        kline->SetPeriod(kind, nullptr, view_.get(), 1);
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
    if (!region_) return;
    // The information index answers are the information connection's data; the region keeps
    // only its own answers (its requester key and sequence) and the pushes.
    if (IsInfoConnectionData(&answer))
        region_->OnCommDataEx(&answer, view_.get());
    else
        region_->OnCommData(&answer, view_.get());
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
    view_->SetPageParam(source_);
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
    if (!tech) return 0;
    // "08" and Enter steps the period as F8 does.
    if (text == kWizardPeriodKey) return tech->OnKeyDown(kKeyF8, 0, 0, view_.get()) ? 1 : 0;
    if (tech->RunTypedEntry(text, false, view_.get()) != kTypedEntryTaken) return 0;
    view_->InvalidateObject(nullptr);
    return 1;
}

// ---- input ----

ui::Point PageChartRegion::ToCell(ui::Point logical) const {
    // The page hands its logical points; the region is laid out in the cell's pixels.
    auto* page = dynamic_cast<CViewCutPage*>(static_cast<ui::Window*>(view_->GetWnd()));
    if (!page) return logical;
    return page->GetObjects().ToDevice(ui::Rect(logical.x, logical.y, logical.x, logical.y)).TopLeft();
}

int PageChartRegion::OfferToObjects(int key, int repeat, int flags) {
    const std::vector<CQXBase*> objects = view_->GetObjectList();
    for (CQXBase* object : objects) {
        auto* drawn = dynamic_cast<CQXDrawObj*>(object);
        if (!drawn || !drawn->IsVisible()) continue;
        if (const int r = drawn->OnViewKeyDown(unsigned(key), unsigned(repeat), unsigned(flags), view_.get())) {
            // A drawing moved or deleted by its key stays so for the instrument.
            if (r == 1 && drawn->TestStyle(kStyleUserDrawings) && dynamic_cast<CQXMinuteFigure*>(drawn))
                SaveUserDrawings();
            return r;
        }
    }
    return 0;
}

int PageChartRegion::OnKeyDown(int key, int repeat, int flags) {
    if (!region_) return 0;
    // Every object of the cell first (cursor keys, Escape, Delete), then the region itself.
    if (const int r = OfferToObjects(key, repeat, flags)) return r;
    return region_->OnKeyDown(unsigned(key), unsigned(repeat), unsigned(flags), view_.get());
}

int PageChartRegion::OnCharacter(int ch, int repeat, int flags) {
    return region_ ? OfferToObjects(ch, repeat, flags) : 0;
}

int PageChartRegion::OnLButtonDown(unsigned flags, ui::Point logical) {
    const ui::Point point = ToCell(logical);
    if (!region_) return 0;
    view_->SetLastMouseMessage(ui::WM_LBUTTONDOWN);
    // The press puts the cursor where the region's hit check finds a point; a negative code is
    // a drawing's handle, which the drag moves.
    const int hit = region_->HitTest(point.x, point.y, view_.get(), 1);
    pressHandle_ = hit;
    const int taken = region_->OnLButtonDown(flags, point.x, point.y, view_.get());
    return taken ? taken : hit != 0;
}

int PageChartRegion::OnLButtonUp(unsigned flags, ui::Point logical) {
    const ui::Point point = ToCell(logical);
    const int released = pressHandle_;
    pressHandle_ = 0;
    if (!region_) return 0;
    view_->SetLastMouseMessage(ui::WM_LBUTTONUP);
    const int r = region_->OnLButtonUp(flags, point.x, point.y, view_.get());
    // A drawing let go where the user put it stays there for the instrument.
    if (released == kHitDrawing) SaveUserDrawings();
    return r;
}

void PageChartRegion::SetDrawTool(int tool) {
    if (view_) view_->SetDrawToolWord(uint32_t(tool));
}

void PageChartRegion::SaveUserDrawings() {
    if (!region_) return;
    StockUserInfo* instrument = view_->GetCurrentStock();
    if (!instrument) return;
    auto* region = dynamic_cast<CCutRegion*>(region_.get());
    if (!region) return;
    for (const auto& figure : region->Figures()) {
        auto* drawings = dynamic_cast<CQXMinuteFigure*>(figure.get());
        if (drawings && drawings->TestStyle(kStyleUserDrawings)) {
            drawings->SaveDrawLines(instrument, 1);
            return;
        }
    }
}

int PageChartRegion::OnLButtonDblClk(unsigned flags, ui::Point logical) {
    const ui::Point point = ToCell(logical);
    return region_ ? region_->OnLButtonDblClk(flags, point.x, point.y, view_.get()) : 0;
}

int PageChartRegion::OnRButtonDown(unsigned flags, ui::Point logical) {
    const ui::Point point = ToCell(logical);
    return region_ ? region_->OnRButtonDown(flags, point.x, point.y, view_.get()) : 0;
}

int PageChartRegion::OnRButtonUp(unsigned flags, ui::Point logical) {
    const ui::Point point = ToCell(logical);
    if (!region_) return 0;
    if (const int r = region_->OnRButtonUp(flags, point.x, point.y, view_.get())) return r;
    // A region that tracks its own menu (the trend's block pane) has shown it now.
    return region_->GetContextMenuId(point.x, point.y) == kMenuHandled ? 1 : 0;
}

int PageChartRegion::OnMouseMove(unsigned flags, ui::Point logical) {
    const ui::Point point = ToCell(logical);
    if (!region_) return 0;
    view_->SetLastMouseMessage(ui::WM_MOUSEMOVE);
    // A drag after a press the region's hit check took moves what it took (the trend's
    // cursor); otherwise the hit check only follows the mouse.
    if ((flags & ui::MK_LBUTTON) && pressHandle_ != 0)
        region_->MoveHandleTo(pressHandle_, point.x, point.y, view_.get());
    else
        region_->HitTest(point.x, point.y, view_.get(), 0);
    region_->OnSetCursor(flags, point.x, point.y, view_.get());
    return region_->OnMouseMove(flags, point.x, point.y, view_.get());
}

int PageChartRegion::OnCommand(ui::UINT id) {
    if (!region_) return 0;
    const int r = region_->OnCommand(id, nullptr);
    if (r) view_->InvalidateObject(nullptr);
    return r;
}

bool PageChartRegion::IsCommandChecked(ui::UINT id) const {
    const auto* star = dynamic_cast<const CCutStarField*>(region_.get());
    return star && star->IsChecked(id);
}

void PageChartRegion::ShowRangeStatistics() {
    view_->OpenRangeStatistics(region_.get(), false, InstrumentOf(source_));
}

int PageChartRegion::OnViewMessage(int code, intptr_t record) {
    return region_ ? region_->OnViewMessage(code, reinterpret_cast<void*>(record)) : 0;
}

int PageChartRegion::GetContextMenuId(int, ui::Point logical) {
    if (!region_) return -1;
    const ui::Point point = ToCell(logical);
    const int id = region_->GetContextMenuId(point.x, point.y);
    return id == kMenuHandled ? -1 : id;
}

std::string PageChartRegion::ReturnItemText() const {
    // The K-line names the item by its zoom: "返回" or "取消放大".
    std::string text;
    if (auto* kline = dynamic_cast<CCutTechAnalysis*>(region_.get()))
        if (kline->OnUpdateMenu(kReturnMenuItem, &text)) return text;
    return std::string();
}

void PageChartRegion::UpdateMenu(ui::Menu* menu) {
    // The intraday chart marks its lower pane and days and drops what its instrument lacks.
    if (auto* trend = dynamic_cast<CCutStockTrend*>(region_.get()); trend && menu)
        trend->OnUpdateMenu(0, reinterpret_cast<void*>(std::uintptr_t(menu->m_hMenu)));
}

uint32_t PageChartRegion::GetRegionStyle() const { return region_ ? region_->GetStyle() : 0; }

void PageChartRegion::ModifyRegionStyle(uint32_t set, uint32_t clear) {
    if (!region_) return;
    region_->AddStyle(set);
    region_->RemoveStyle(clear);
}

void PageChartRegion::SetLowerChartKind(int kind) {
    // 48 to 51 are the trend's lower panes '0' to '3'.
    auto* trend = dynamic_cast<CCutStockTrend*>(region_.get());
    if (!trend || kind < '0' || kind > '3') return;
    trend->SetIndicatorPane(TrendPane(char(kind)), true);
    view_->InvalidateObject(nullptr);
}
