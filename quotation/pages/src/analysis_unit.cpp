#include "pages/analysis_unit.h"

#include <algorithm>
#include <cstdio>

#include "chart/public_data.h"
#include "pages/cut_page.h"
#include "frame/child_frame.h"
#include "pages/page_chart_region.h"
#include "pages/page_table_window.h"
#include "pages/quick_actions.h"
#include "pages/right_panel_page.h"
#include "shell/main_frame.h"
#include "ui/dc.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/system.h"

namespace {

int16_t g_unitCounter = 1;

constexpr int16_t kBackgroundColour = 4;
constexpr int16_t kTextColour = 49;
constexpr int16_t kCaptionBackColour = 48;

// The market's index analysis page.
constexpr int32_t kKindMarketIndex = 17;

// Contents that keep the instrument they name: the quote list and the market's index analysis.
bool KeepsOwnInstrument(int32_t kind) { return kind == kKindOwnBlockList || kind == kKindMarketIndex; }

// The default content: a page that shows the content's request as a cut cell would, a chart
// or the right panel with a region of its own, a list in its table window.
std::unique_ptr<ui::Window> MakeContentPage(ui::Window* unit, const TavSplitModule& module,
                                            const std::optional<CodeInfo>& current) {
    StockSourceItem source = module.source;
    if (current && !KeepsOwnInstrument(source.word)) source.code = *current;
    auto page = std::make_unique<CViewCutPage>(&GetPageContent());
    ui::Rect rect;
    unit->GetClientRect(&rect);
    if (!page->CreatePage(unit, rect, 0)) return nullptr;
    page->SetViewStyle(kViewStyleCombined);
    const uint32_t viewType =
        module.viewClass == kRightViewClass ? kRightManagerViewType : ViewTypeOfKind(source.word);
    const bool chart = module.viewClass == kRightViewClass || IsChartViewType(viewType);
    if (chart) {
        if (std::unique_ptr<PageRegion> region = GetPageContent().MakeRegion(viewType, source))
            if (page->ShowChart(viewType, source, std::move(region))) return page;
    }
    page->ShowTable(uint32_t(source.word), source, module.viewClass);
    return page;
}

// The instrument of the active page frame.
std::optional<CodeInfo> ActiveFrameInstrument() {
    auto* frame = dynamic_cast<CQXChildFrame*>(shell::GetActiveChildFrame());
    const StockUserInfo* current = frame ? frame->GetCurrentStock() : nullptr;
    if (!current) return std::nullopt;
    return current->codeInfo;
}

}  // namespace

CQXAnalysisUnit::CQXAnalysisUnit() : unitNumber_(g_unitCounter++) {
    currentInstrument = ActiveFrameInstrument;
    makeContent = [this](ui::Window* unit, const TavSplitModule& module) {
        return MakeContentPage(unit, module, currentInstrument ? currentInstrument() : std::nullopt);
    };
}

bool CQXAnalysisUnit::Create(ui::Window* parent, const ui::Rect& rect, ui::UINT id,
                             const std::vector<int>& otherUnitNumbers) {
    if (!CQXTabManagerView::Create(parent, rect, id)) return false;
    int highest = unitNumber_;
    for (int n : otherUnitNumbers) highest = std::max(highest, n);
    unitNumber_ = int16_t(highest + 1);
    return true;
}

void CQXAnalysisUnit::ModifyStyle(uint32_t remove, uint32_t add) {
    style_ = (style_ & ~remove) | add;
    if (m_hWnd) Invalidate(false);
}

std::string CQXAnalysisUnit::GetTitleText() const {
    if (!GetCurrentView()) return std::string();
    if (style_ & kUnitCaption) {
        char text[32];
        std::snprintf(text, sizeof text, "分析单元：%i", int(unitNumber_));
        return text;
    }
    // The hosted view is known by its tab.
    const CTavCoolTab* strip = GetTabStrip();
    const int tab = strip ? strip->FindTabByData(GetCurrentView()) : -1;
    return tab >= 0 ? strip->GetItemPtr(tab)->text : std::string();
}

void CQXAnalysisUnit::CloseUnit() {
    CloseActiveTab();
    if (m_hWnd) Invalidate(false);
}

int CQXAnalysisUnit::OnUnitCommand(ui::UINT command, bool ctrl) {
    switch (command) {
        case kUnitCloseCommand:
            if (splitterLock) {
                splitterLock(true, false);
                splitterLock(false, false);
            }
            CloseUnit();
            return 1;
        case kUnitLinksCommand:
            if (editLinks) editLinks(*this);
            return 1;
        case kUnitLockCommand:
            style_ ^= kUnitLocked;
            if (m_hWnd) Invalidate(false);
            return 1;
        case kUnitLockWidthCommand:
            style_ ^= kUnitWidthLocked;
            if (splitterLock) splitterLock(true, (style_ & kUnitWidthLocked) != 0);
            if (m_hWnd) Invalidate(false);
            return 1;
        case kUnitLockHeightCommand:
            style_ ^= kUnitHeightLocked;
            if (splitterLock) splitterLock(false, (style_ & kUnitHeightLocked) != 0);
            if (m_hWnd) Invalidate(false);
            return 1;
        default:
            break;
    }
    // Without Ctrl a new choice replaces what the unit shows.
    if (GetCurrentView() && !ctrl) CloseUnit();
    const TavSplitModule* module = FindInsertContentItem(int(command));
    if (!module || module->viewClass.empty() || !makeContent) return 0;
    const TavSplitModule definition = *module;
    ui::Window* view = CreateChildView(
        [&](ui::Window* unit) { return makeContent(unit, definition); }, definition.text, true);
    if (!view) return 0;
    UpdateTabStrip(kUpdateShown);
    return 1;
}

void CQXAnalysisUnit::Paint() {
    ui::PaintDC dc(m_hWnd);
    ui::Rect client;
    GetClientRect(&client);
    CPublicData* display = GetPublicData();
    ui::HGDIOBJ old = dc.SelectObject(ui::HGDIOBJ(display->GetFont(2008)));
    dc.SetBkMode(ui::TRANSPARENT);
    if (!GetCurrentView()) {
        dc.FillSolidRect(client, display->GetColor(kBackgroundColour));
        dc.SetTextColor(display->GetColor(kTextColour));
        dc.DrawText(kUnitPrompt, &client, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    } else if (style_ & kUnitCaption) {
        ui::Rect band(client.left, client.top, client.right, client.top + kUnitCaptionHeight);
        const bool highlight = (style_ & kUnitCaptionHighlight) != 0;
        dc.FillSolidRect(band, highlight ? ui::GetSysColor(ui::COLOR_INFOBK) : display->GetColor(kCaptionBackColour));
        dc.SetTextColor(highlight ? ui::GetSysColor(ui::COLOR_INFOTEXT) : display->GetColor(kTextColour));
        ui::Rect text = band;
        text.left += 4;
        dc.DrawText(GetTitleText(), &text, ui::DT_LEFT | ui::DT_VCENTER | ui::DT_SINGLELINE);
    }
    dc.SelectObject(old);
}

ui::LRESULT CQXAnalysisUnit::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_PAINT:
            Paint();
            return 0;
        case ui::WM_ERASEBKGND:
            return 1;
        case ui::WM_COMMAND:
            if (OnUnitCommand(ui::LOWORD(wParam), (ui::GetKeyState(ui::VK_CONTROL) & 0x8000) != 0)) return 0;
            break;
        default:
            break;
    }
    return CQXTabManagerView::WindowProc(message, wParam, lParam);
}
