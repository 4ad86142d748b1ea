// The cut page among its neighbours: its caption bar and cut box, the partner right panel that
// follows the page's kind and instrument, and the title the page gives its frame.
#include <cstdio>
#include <cstring>

#include "pages/cut_page.h"
#include "pages/cut_page_box.h"
#include "pages/page_chart_region.h"
#include "pages/page_title_bars.h"
#include "pages/table_window.h"
#include "shell/super_title.h"

namespace {

constexpr uint16_t kMarketClassMask = 0xF000;
constexpr uint32_t kIndexTechViewType = 5;

bool IsTrendViewType(uint32_t type) {
    return (type >= 3 && type <= 7) || type == 9 || type == 15 || type == 17;
}

}  // namespace

shell::CSuperTitle* CViewCutPage::GetSuperTitle() {
    if (titleBar_ || !m_hWnd) return titleBar_.get();
    if (role_ == PageRole::kDetail)
        titleBar_ = std::make_unique<CPageTitleBar>(this, kDetailTitleTemplate);
    else if (role_ == PageRole::kReportAnalysis)
        titleBar_ = std::make_unique<CPageTitleBar>(this, kReportAnalysisTitleTemplate);
    else
        return nullptr;
    if (!titleBar_->IsCreated()) titleBar_.reset();
    LayoutContent();
    return titleBar_.get();
}

CCutPageBox* CViewCutPage::GetCutPageBox() {
    if (IsCombinedPage()) return cutBox_.get();
    return GetHost()->FrameCutBox(this);
}

void CViewCutPage::ShowCutPageBox(bool flag) {
    if (!flag) {
        if (CCutPageBox* box = GetHost()->FrameCutBox(this)) box->ShowBox(false);
        return;
    }
    if (!cutBox_) {
        cutBox_ = std::make_unique<CCutPageBox>(this, 1);
        if (!cutBox_->CreateBox()) {
            cutBox_.reset();
            return;
        }
    }
    cutBox_->ShowBox(true);
}

void CViewCutPage::Redraw() {
    if (!m_hWnd) return;
    if (CTableBaseWnd* window = GetHostedTableWindow())
        window->Invalidate(false);
    else if (table_ && table_->GetWindow() && table_->GetWindow()->m_hWnd)
        table_->GetWindow()->Invalidate(false);
    else
        Invalidate(false);
    if (titleBar_ && titleBar_->m_hWnd) titleBar_->Invalidate(false);
    if (splitter_ && splitter_->m_hWnd) splitter_->Invalidate(false);
    if (cutBox_ && cutBox_->m_hWnd) cutBox_->Invalidate(false);
}

void CViewCutPage::ShowFrameRightPanel(bool trendPage) {
    CutPageHost* host = GetHost();
    // The frame's right panel belongs to trend pages, and only while the user wants it there.
    if (!trendPage)
        host->ShowFrameRightPanel(false);
    else if (host->ShowsRightPanelForTrend())
        host->ShowFrameRightPanel(true);
}

bool CViewCutPage::BuildRightRegion(const StockSourceItem& source) {
    if (!content_) return false;
    std::unique_ptr<PageRegion> panel = content_->MakeRegion(kRightManagerViewType, source);
    if (!panel) return false;
    region_ = std::move(panel);
    viewType_ = kRightManagerViewType;
    source_ = source;
    region_->SetSource(source);
    // Bound to its pane: it repaints it and finds the page frame through it.
    region_->AttachWindow(this);
    return true;
}

bool CViewCutPage::OnActivatePage(uint32_t viewType, const CodeInfo* code) {
    CutPageHost* host = GetHost();
    CViewCutPage* before = host->GetActiveCutPage(nullptr);
    host->SetCurrentPage(this);
    if (before && before != this && before->m_hWnd) {
        before->Redraw();
        Redraw();
    }
    return UpdatePartnerPanel(viewType, code);
}

bool CViewCutPage::UpdatePartnerPanel(uint32_t viewType, const CodeInfo* code) {
    if (!partner_ || partner_ == this) return false;
    CutPageHost* host = GetHost();
    const bool trend = IsTrendViewType(viewType);
    const CodeInfo shown = code ? *code : source_.code;
    StockSourceItem& panel = partner_->source_;
    PageRegion* right = partner_->region_.get();
    if (!right) {
        // A partner that has no region yet builds it for the instrument now.
        StockSourceItem start = source_;
        if (!shown.IsEmpty()) start.code = shown;
        if (!partner_->BuildRightRegion(start)) return false;
        partner_->LayoutContent();
        if (region_ && (viewType_ == kIntradayTrendViewType || viewType_ == kTechAnalysisViewType))
            host->TellRightToolBar({int(viewType), std::nullopt, std::nullopt});
        ShowFrameRightPanel(trend);
        right = partner_->region_.get();
        if (!shown.IsEmpty() && !(panel.code == shown)) {
            panel.code = shown;
            right->SetSource(panel);
        }
        // A K-line page keeps the panels the region chose for its instrument.
        if (viewType != kTechAnalysisViewType && viewType != kIndexTechViewType) {
            partner_->panelsFor_ = viewType;
            right->RebuildPanels(int(viewType));
        }
        if (partner_->m_hWnd) partner_->Invalidate(false);
        return false;
    }
    bool change = false;
    if (!shown.IsEmpty() &&
        (shown.marketType & kMarketClassMask) != (panel.code.marketType & kMarketClassMask)) {
        panel.code.marketType = shown.marketType;
        change = true;
    } else if (viewType != partner_->panelsFor_) {
        change = true;
    }
    bool counted = change && trend;
    RightToolBarNotice notice{int(viewType), std::nullopt, panel.code.marketType};
    if (!shown.IsEmpty()) notice.instrument = shown;
    host->TellRightToolBar(notice);
    // A side panel split off the page has no tool bar to go with it and rebuilds all the same.
    if (counted) {
        partner_->panelsFor_ = viewType;
        right->RebuildPanels(int(viewType));
    }
    ShowFrameRightPanel(trend);
    if (!host->ShowsRightPanelForTrend() && trend && !shown.IsEmpty() && !(panel.code == shown)) {
        panel.code = shown;
        counted = true;
    }
    right->SetSource(panel);
    if (partner_->m_hWnd) partner_->Invalidate(false);
    return counted;
}

void CViewCutPage::SyncPartnerStock(const CodeInfo& code) {
    if (partner_ && partner_->region_ && IsTrendViewType(viewType_) && interactionMode_ == 1 &&
        !code.IsEmpty()) {
        partner_->source_.code = code;
        partner_->region_->SetSource(partner_->source_);
        if (partner_->m_hWnd) partner_->Invalidate(false);
    }
    UpdateFrameTitle();
}

std::string CViewCutPage::GetFrameTitleText() const {
    if (TestViewStyle(kViewStyleFundamentals)) {
        const std::string name = GetHost()->FundamentalsName(this);
        return name.empty() ? "基本面分析" : name;
    }
    return GetTitleText();
}

void CViewCutPage::UpdateFrameTitle() {
    CutPageHost* host = GetHost();
    // The report page's frame keeps the market class it lists: its block attributes and
    // report tabs are read from that class's section.
    if (role_ == PageRole::kReport && !TestViewStyle(kViewStyleFundamentals)) {
        char text[8];
        std::snprintf(text, sizeof text, "%x", unsigned(source_.code.marketType & kMarketClassMask));
        host->SetReportTabGroup(this, text);
    }
    // A detail page's bar names the instrument and the report it shows.
    if (role_ == PageRole::kDetail && titleBar_ && titleBar_->m_hWnd) {
        CTableBaseWnd* window = GetPageTableWindow();
        const std::string report = window ? window->GetTitle() : std::string();
        const std::string text =
            source_.code.IsEmpty() ? report : titleBar_->SetCaption(report, source_.code);
        titleBar_->SetItemText(kDetailTitleText, text);
    }
    host->PublishTitle(this);
}
