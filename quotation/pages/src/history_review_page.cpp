/*
 * Shows the intraday trend of one instrument on one past day, in a page kept apart from the
 * frame's own pages. Create builds the page first; SetAskingPage then ties it to a frame as an
 * extra view, and ShowRecord fills it. Frame and asking page are remembered by window handle and
 * checked before use, since either may close while the review stays open.
 */
#include "pages/history_review_page.h"

#include "frame/child_frame.h"
#include "frame/frame_windows.h"
#include "pages/cut_page.h"
#include "pages/cut_page_frame_view.h"
#include "pages/cut_page_host.h"
#include "pages/page_chart_region.h"
#include "pages/page_table_window.h"
#include "pages/quick_actions.h"
#include "regions/stock_trend.h"
#include "regions/tech_analysis.h"
#include "ui/window.h"

namespace {

// The intraday trend's page parameter.
constexpr int32_t kTrendParameter = 48;

// The history page's host: Esc there hides the window.
class ReviewPageHost : public CutPageHost {
  public:
    void HideHistoryReview() override { HideHistoryWindow(); }
};

}  // namespace

HistoryReviewPage::HistoryReviewPage() : host_(std::make_unique<ReviewPageHost>()) {}

HistoryReviewPage::~HistoryReviewPage() {
    // The frame must let go of the view before the view is destroyed, and the view refers to the
    // page, so the page goes last.
    DetachFromFrame();
    frameView_.reset();
    page_.reset();
}

bool HistoryReviewPage::Create(ui::Window* parent) {
    page_ = std::make_unique<CViewCutPage>(&GetPageContent());
    ui::Rect rect;
    parent->GetClientRect(&rect);
    // The host is set before the window is created, so it is in place for anything the page asks
    // during creation.
    page_->SetHost(host_.get());
    if (!page_->CreatePage(parent, rect, 0)) {
        // After a failure the page pointer is null again, which the other methods test before
        // doing anything.
        page_.reset();
        return false;
    }
    return true;
}

void HistoryReviewPage::DetachFromFrame() {
    if (!frameView_) return;
    // If the frame's window is already gone there is nothing to unregister from, and only the view
    // is released.
    if (frame_ && ui::IsWindow(frame_))
        if (auto* frame = dynamic_cast<CQXChildFrame*>(ui::Window::FromHandlePermanent(frame_)))
            frame->RemovePageView(frameView_.get());
    frameView_.reset();
    frame_ = 0;
}

void HistoryReviewPage::SetAskingPage(CViewCutPage* page, CQXChildFrame* frame) {
    asking_ = page ? page->GetSafeHwnd() : 0;
    const ui::HWND frameHwnd = frame ? frame->GetSafeHwnd() : 0;
    // The same frame keeps its existing view, so repeated calls register it once. A different
    // frame, or none, first detaches the old one.
    if (frameHwnd == frame_ && (frameView_ || !frame)) return;
    DetachFromFrame();
    if (!frame || !page_) return;
    frameView_ = std::make_unique<CutPageFrameView>(frame, page_.get());
    frame->AddPageView(frameView_.get());
    frame_ = frameHwnd;
}

void HistoryReviewPage::ShowRecord(const void* record) {
    const auto* review = static_cast<const DayReviewRecord*>(record);
    // The pointer arrives untyped, so its message field is checked first; a record without an
    // instrument or with a day of 0 or less is ignored.
    if (!page_ || !review || review->message != kViewMessageDayReview || !review->instrument ||
        review->day <= 0)
        return;
    StockSourceItem source;
    source.word = kKindTrend;
    source.kind = kTrendParameter;
    source.code = review->instrument->codeInfo;
    const uint32_t viewType = ViewTypeOfKind(kKindTrend);
    // The trend region is built only when the page shows nothing or another view type; otherwise
    // the existing one takes the new instrument.
    if (!page_->GetRegion() || page_->GetViewType() != viewType) {
        page_->ClearPage();
        std::unique_ptr<PageRegion> region = GetPageContent().MakeRegion(viewType, source);
        if (!region || !page_->ShowChart(viewType, source, std::move(region))) return;
    } else {
        // No data is requested here because the day is not set yet; the request follows below,
        // after style and date.
        page_->ShowStockPage(source, false);
    }
    // A past day is a historical trend: it keeps its day and asks for that day's data.
    PageRegion* region = page_->GetRegion();
    region->ModifyRegionStyle(kTrendStyleHistory, 0);
    if (auto* chart = dynamic_cast<PageChartRegion*>(region))
        if (auto* trend = dynamic_cast<CCutStockTrend*>(chart->Region())) trend->SetHistoryDate(review->day);
    region->RequestData();
    page_->Invalidate();
}

void HistoryReviewPage::Layout(const ui::Rect& client) {
    if (page_ && page_->m_hWnd) page_->MoveWindow(client, true);
}

ui::Window* HistoryReviewPage::KeyWindow() {
    // The asking page may have closed since, in which case there is no window to take the keys.
    if (!asking_ || !ui::IsWindow(asking_)) return nullptr;
    return ui::Window::FromHandlePermanent(asking_);
}
