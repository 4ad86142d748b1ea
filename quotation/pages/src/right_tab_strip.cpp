/*
 * Decides which tabs the right panel's strip holds, in which order, and makes the panels behind
 * some of them. A tab stores its page id, cast to a pointer, as item data, and lookups go by that
 * id instead of by position. Panels come from makers registered per id and are handed to the
 * owner, which keeps them; the strip itself holds just the tabs. CreatePages fills the strip at
 * the start, and SetPagesForStock empties and refills it when the view type or market class
 * changes.
 */
#include "pages/right_tab_strip.h"

#include <map>

#include "chart/public_data.h"
#include "common/code_info.h"

namespace {

// Up to five page ids share one pair of titles. Unused slots are 0, so the lookup has to refuse 0
// as an id.
struct PageTitle {
    int ids[5];
    const char* shortTitle;
    const char* longTitle;
};
constexpr PageTitle kTitles[] = {
    {{40000, 40012, 40021, 40026, 40027}, "报", "报价"},
    {{40001, 40010, 40025}, "笔", "分笔明细"},
    {{40002}, "价", "分价表"},
    {{40003}, "势", "走势"},
    {{40004}, "指", "指数"},
    {{40008}, "成", "成本分布"},
    {{40013, 40031}, "盘", "买卖盘"},
    {{40014}, "买", "买-号"},
    {{40015}, "卖", "卖-号"},
    {{40016}, "买", "买-名"},
    {{40017}, "卖", "卖-名"},
    {{40018}, "关", "相关证券"},
    {{40019, 40022}, "静", "静态数据"},
    {{40020, 40023, 40024, 40034}, "值", "值"},
    {{40028}, "多", "多空统计表"},
    {{40030}, "财", "财务指标"},
    {{40032}, "配", "配股"},
    {{40033}, "单", "大单"},
    {{40039}, "ETF", "ETF"},
    {{40040}, "标题", "标题"},
};

std::map<int, RightPanelMaker>& PanelMakers() {
    // Built on first use, so makers can be registered from other files' static initialisers
    // whatever their order.
    static std::map<int, RightPanelMaker> makers;
    return makers;
}

bool CostDistributionInChart() { return (GetPublicData()->chartOptions & kChartOptionCostInChart) != 0; }

bool IsPanelId(int id) { return id >= kRightPageFinance && id <= kRightPageChartValue; }

// Makes the panel of an id and hands it to the owner; null without a panel class.
ui::Window* MakePanel(RightPanelOwner* owner, int pageId) {
    if (!IsPanelId(pageId)) return nullptr;
    auto it = PanelMakers().find(pageId);
    if (it == PanelMakers().end()) return nullptr;
    std::unique_ptr<ui::Window> panel = it->second(pageId);
    if (!panel) return nullptr;
    // A maker may deliver a panel with or without a window; a missing one is created here with the
    // page id as its control id. If that fails, the unique_ptr frees the panel.
    if (!panel->m_hWnd &&
        !panel->Create(nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect(), owner->PanelParent(),
                       ui::UINT(pageId)))
        return nullptr;
    // AddPanel refuses a second panel for an id, so null can also mean that the owner already has
    // one.
    return owner->AddPanel(pageId, std::move(panel));
}

}  // namespace

// For example, 40012 gives "报" in the short form and "报价" in the long one. Unknown ids give an
// empty string.
std::string GetRightPageTitle(int pageId, bool shortForm) {
    for (const PageTitle& t : kTitles)
        for (int id : t.ids)
            if (id == pageId && id != 0) return shortForm ? t.shortTitle : t.longTitle;
    return std::string();
}

ui::Window* MakeRightPanel(RightPanelOwner* owner, int pageId) {
    return owner ? MakePanel(owner, pageId) : nullptr;
}

// A new maker replaces the old one and an empty maker removes the entry. Panels already made stay
// with their owner.
void RegisterRightPanel(int pageId, RightPanelMaker maker) {
    if (maker)
        PanelMakers()[pageId] = std::move(maker);
    else
        PanelMakers().erase(pageId);
}

CTabRight::CTabRight() : CTavCoolTab(kTabAtBottom | kTabDarkLook) { SetGap(3); }

int CTabRight::PageIdAt(int index) const {
    TavTCItem* item = GetItemPtr(index);
    return item ? int(reinterpret_cast<intptr_t>(item->data)) : -1;
}

std::vector<int> CTabRight::PageIds() const {
    std::vector<int> ids;
    for (int i = 0; i < GetItemCount(); ++i) ids.push_back(PageIdAt(i));
    return ids;
}

int CTabRight::FindTabByPageId(int pageId) const {
    return FindTabByData(reinterpret_cast<void*>(intptr_t(pageId)));
}

// A page id gets one tab at most: a repeated request changes nothing and returns 1. A negative
// position means the end of the strip.
int CTabRight::AddPageTab(const std::string& title, int pageId, int position) {
    if (FindTabByPageId(pageId) >= 0) return 1;
    if (position < 0) position = GetItemCount();
    return InsertItem(ui::TCIF_TEXT | ui::TCIF_PARAM, position, title, 0,
                      reinterpret_cast<void*>(intptr_t(pageId)));
}

// The position moves on even when the tab was already there.
void CTabRight::AddRunningTab(int pageId, int* position) {
    AddPageTab(GetRightPageTitle(pageId, true), pageId, *position);
    ++*position;
}

void CTabRight::CreatePages(RightPanelOwner* owner, const std::vector<int>* ids) {
    pageOwner_ = owner;
    if (!owner) return;
    int position = 0;
    if (ids) {
        // A given list is taken as it stands: tabs in its order, and no panels made beforehand.
        for (int id : *ids) AddRunningTab(id, &position);
        return;
    }
    AddRunningTab(kRightPageTicks, &position);
    AddRunningTab(kRightPageIndex, &position);
    // The result is not needed: the tab is added even when no maker is registered for the page.
    MakePanel(owner, kRightPageChartValue);
    AddRunningTab(kRightPageChartValue, &position);
    MakePanel(owner, kRightPagePlacing);
    AddRunningTab(kRightPagePlacing, &position);
    const int view = owner->ViewType();
    const bool leftOut = view == 0 || view == 3 || view == 6 || view == 7 || view == 15;
    // The cost distribution tab is left out when the chart option bit is set or the view type is
    // 0, 3, 6, 7 or 15. With view type 1 and the bit clear it goes in ahead of the finance tab.
    if (!CostDistributionInChart() && !leftOut) AddRunningTab(kRightPageCost, &position);
    MakePanel(owner, kRightPageFinance);
    AddRunningTab(kRightPageFinance, &position);
}

// -1 stands for the quote page. The tab is added even if no panel could be made, so a null result
// doesn't mean failure to add it.
ui::Window* CTabRight::AddPage(RightPanelOwner* owner, int pageId, int position) {
    if (pageId == -1) pageId = kRightPageQuote;
    if (!owner) return nullptr;
    pageOwner_ = owner;
    ui::Window* panel = MakePanel(owner, pageId);
    AddPageTab(GetRightPageTitle(pageId, true), pageId, position);
    return panel;
}

// clientRect is both input and output: it must hold the full client area on entry, and its bottom
// is raised by the strip's height plus one.
int CTabRight::AdjustClientRect(ui::Rect* stripRect, ui::Rect* clientRect) const {
    ui::Rect strip;
    GetStripRect(&strip);
    if (stripRect) *stripRect = strip;
    if (clientRect) clientRect->bottom -= strip.Height() + 1;
    return 0;
}

// Panels are hidden, not destroyed, so the owner can show them again later. Without an owner
// nothing happens and the tabs stay too.
void CTabRight::RemoveAllPages() {
    if (!pageOwner_) return;
    for (int id : PageIds())
        if (ui::Window* panel = pageOwner_->FindPanel(id); panel && panel->m_hWnd)
            panel->ShowWindow(ui::SW_HIDE);
    DeleteAllItems();
}

int CTabRight::SetPagesForStock(bool isIndex, int viewType, uint16_t market) {
    // Only the top four bits count: 0x1100 and 0x1200 are both class 0x1000, so moving between
    // them in one view type keeps the tabs as they are.
    const uint16_t marketClass = market & 0xF000;
    if (viewType == lastViewType_ && marketClass == (lastMarket_ & 0xF000)) return 0;
    lastViewType_ = viewType;
    lastMarket_ = market;
    RemoveAllPages();
    int position = 0;
    if (isIndex) {
        if (viewType != 3 && viewType != 6 && viewType != 7 && viewType != 9)
            AddRunningTab(kRightPageTrend, &position);
        return 0;
    }
    // These view types get no trend tab and no cost distribution tab.
    if (viewType == 3 || viewType == 6 || viewType == 7 || viewType == 15) {
        const bool futures = marketClass == 0x4000 || marketClass == 0x5000 || marketClass == 0x6000;
        AddRunningTab(futures ? 40025 : kRightPageTicks, &position);
        if (marketClass == 0x8000) {
            SetActiveTab(0, true);
            return 1;
        }
        if (marketClass == 0x1000) AddRunningTab(kRightPageIndex, &position);
        SetActiveTab(0, true);
    } else {
        if (marketClass == 0x8000) {
            AddRunningTab(kRightPageTicks, &position);
            AddRunningTab(kRightPageTrend, &position);
            SetActiveTab(0, true);
            return 1;
        }
        // The cost distribution stays the last tab: later tabs go in front of it.
        if (marketClass == 0x1000 && !CostDistributionInChart())
            AddPageTab(GetRightPageTitle(kRightPageCost, true), kRightPageCost, -1);
        // position is still 0 here although the cost tab may be in place. For class 0x1000 the
        // ticks, trend and index tabs go in at 0, 1 and 2 and push the cost tab to 3.
        AddRunningTab(marketClass == 0x4000 ? 40025 : kRightPageTicks, &position);
        AddRunningTab(kRightPageTrend, &position);
        if (marketClass == 0x1000) AddRunningTab(kRightPageIndex, &position);
    }
    // These tabs follow in both groups of view types. No panels are made here; OnPanelCommand
    // makes them when a page is first chosen.
    if (marketClass == 0x2000) {
        AddRunningTab(40014, &position);
        AddRunningTab(40015, &position);
        AddRunningTab(40018, &position);
        AddRunningTab(GetMarketSubType(market) == 3 ? 40023 : 40020, &position);
    } else if (marketClass == 0x1000) {
        AddRunningTab(kRightPagePlacing, &position);
        AddRunningTab(kRightPageFinance, &position);
        AddRunningTab(kRightPageChartValue, &position);
    } else if (marketClass == 0x5000 || marketClass == 0x6000) {
        AddRunningTab(40024, &position);
    }
    return 0;
}
