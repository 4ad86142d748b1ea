/*
 * Keeps one tab strip per page kind, creates it on first need and hides the others when one comes
 * up. ShowKindTabStrip drives it all: it looks the strip up, then keeps its tabs, refills it or
 * makes a new one. lastStrip_ and lastMarket_ record what was filled last and decide between
 * keeping and refilling. The map owns the strips, so the pointers handed out are borrowed.
 */
#include "pages/quote_page_strips.h"

#include "ui/commctrl.h"

namespace {

bool HasStrip(int kind) { return kind == 36 || kind == 96 || kind == 105 || (kind >= 113 && kind <= 116); }
bool IsAnalysisKind(int kind) { return kind == 36 || kind == 105; }

void AddTabs(CTavCoolTab& strip, const std::vector<NavigationTab>& tabs) {
    for (const NavigationTab& tab : tabs) {
        const uint32_t state = kNavigationTabState | (tab.text.find('^') != std::string::npos ? 0x1000 : 0);
        strip.InsertItem(state, strip.GetItemCount(), tab.text, tab.command, nullptr);
    }
}

}  // namespace

const std::vector<NavigationTab>& TrendMenuTabs() {
    static const std::vector<NavigationTab> tabs = {{"分时走势", 28403}, {"量比指标", 28404}, {"买卖力道", 28405}};
    return tabs;
}

const std::vector<NavigationTab>& ChartMenuTabs() {
    static const std::vector<NavigationTab> tabs = {{"分时走势", 30024},    {"技术分析", 30023},
                                                    {"网上F10", 28696},     {"所属板块...", 30056},
                                                    {"备忘录...", 29805},   {"到板块...", 30009}};
    return tabs;
}

QuotePageStrips::~QuotePageStrips() = default;

// Strips are hidden and disabled but not destroyed, so their tabs are still there when they come
// back. Passing nullptr spares none of them.
void QuotePageStrips::HideAll(const CTavCoolTab* except) {
    for (auto& [kind, strip] : strips_) {
        if (strip.get() == except || !strip->m_hWnd) continue;
        strip->ShowWindow(ui::SW_HIDE);
        strip->EnableWindow(false);
        if (CTavCoolTab* sub = strip->GetSubStrip(); sub && sub->m_hWnd) {
            sub->ShowWindow(ui::SW_HIDE);
            sub->EnableWindow(false);
        }
    }
}

CTavCoolTab* QuotePageStrips::GetTabStrip(int pageKind) {
    // The key is narrowed to 16 bits here and on insertion; both places must agree or a strip
    // would not be found again.
    auto it = strips_.find(int16_t(pageKind));
    if (it == strips_.end()) return nullptr;
    HideAll(it->second.get());
    return it->second.get();
}

// Kinds 36 and 105 get formula names, 114 market buttons and chart tabs, 116 chart tabs, the rest
// trend tabs. Outside the formula branch the tabs are appended, so a reused strip must be emptied
// first.
void QuotePageStrips::Fill(CTavCoolTab& strip, int pageKind) {
    ++fills_;
    if (IsAnalysisKind(pageKind)) {
        strip.DeleteAllItems();
        for (const std::string& name : formulaNames ? formulaNames() : std::vector<std::string>())
            strip.InsertItem(kNavigationTabState, strip.GetItemCount(), name, -3, nullptr);
        return;
    }
    if (pageKind == 114) {
        strip.AddMarketButtons(0x1000C1);
        AddTabs(strip, ChartMenuTabs());
        return;
    }
    AddTabs(strip, pageKind == 116 ? ChartMenuTabs() : TrendMenuTabs());
}

CTavCoolTab* QuotePageStrips::ShowKindTabStrip(int pageKind, uint16_t marketType) {
    if (!HasStrip(pageKind)) {
        HideAll(nullptr);
        return nullptr;
    }
    CTavCoolTab* strip = GetTabStrip(pageKind);
    // A strip without tabs is refilled even for the same market, for instance when no formula
    // names were available before.
    if (strip && strip->GetItemCount() > 0 && strip == lastStrip_ && marketType == lastMarket_) {
        // The same strip for the same market: its tabs stay, only the selection goes.
        strip->SetActiveTab(-1, true);
    } else if (strip) {
        lastStrip_ = strip;
        lastMarket_ = marketType;
        strip->DeleteAllItems();
        if (CTavCoolTab* sub = strip->GetSubStrip()) sub->DeleteAllItems();
        Fill(*strip, pageKind);
    } else {
        const uint32_t style = IsAnalysisKind(pageKind) ? 0x388000 : 0x88000;
        auto made = CTavCoolTab::CreateCoolTab(page_, style);
        if (!made) return nullptr;
        if (IsAnalysisKind(pageKind)) {
            auto sub = CTavCoolTab::CreateCoolTab(page_, 0x388000);
            if (sub) {
                made->SetSubStrip(std::move(sub));
                made->ShowSubStrip(false);
            }
        }
        // The raw pointer is taken before the move, which leaves made empty.
        strip = made.get();
        strips_[int16_t(pageKind)] = std::move(made);
        HideAll(strip);
        lastStrip_ = strip;
        lastMarket_ = marketType;
        Fill(*strip, pageKind);
    }
    strip->ShowWindow(ui::SW_SHOW);
    strip->EnableWindow(true);
    return strip;
}
