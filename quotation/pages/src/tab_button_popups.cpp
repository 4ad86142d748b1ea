// What a tab strip's market and block buttons show: the market menus of a market class, the
// block menus, the ranking menu, or the sub-entries of a table window's tab.
#include <mutex>

#include "common/stock_manager.h"
#include "pages/cool_tab.h"
#include "pages/cut_page.h"
#include "pages/cut_page_host.h"
#include "pages/ranking_menus.h"
#include "pages/table_window.h"
#include "qdata/init_packet_worker.h"
#include "shell/main_frame.h"
#include "ui/input.h"
#include "ui/menu.h"

namespace {

std::vector<uint16_t> BoursesOfClass(uint16_t marketClass) {
    std::vector<int> codes;
    {
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        GetBourseCodesOfCategory(int16_t(marketClass), &codes);
    }
    return std::vector<uint16_t>(codes.begin(), codes.end());
}

// The sub-entries of a tab's record; the chosen one opens in the record's table window.
bool ShowChildren(CTavCoolTab& strip, const CTavCoolTab::TabItemData& node, ui::Point pt) {
    ui::Menu menu;
    if (node.children.empty() || !menu.CreatePopupMenu()) return false;
    for (size_t i = 0; i < node.children.size(); ++i)
        menu.AppendMenu(ui::MF_STRING, std::uintptr_t(i + 1), node.children[i]->text);
    const int choice = menu.TrackPopupMenu(ui::TPM_RETURNCMD | ui::TPM_RIGHTBUTTON, pt.x, pt.y, &strip);
    auto* window = dynamic_cast<CTableBaseWnd*>(node.ownerWnd);
    if (choice <= 0 || !window) return false;
    StockSourceItem item = node.children[size_t(choice - 1)]->item;
    window->OpenTabItem(&item, 0, true);
    return false;
}

// The frame's active cut page as the strip's own page knows it; null outside a page.
CViewCutPage* ActivePageOf(const CTavCoolTab& strip) {
    for (ui::Window* w = strip.GetParent(); w; w = w->GetParent())
        if (auto* page = dynamic_cast<CViewCutPage*>(w)) return page->GetHost()->GetActiveCutPage(page);
    return nullptr;
}

}  // namespace

bool DefaultTabButtonPopup(CTavCoolTab& strip, CTavCoolTab::TavTCItem& button) {
    ui::Point pt;
    ui::GetCursorPos(&pt);
    ui::Window* frame = shell::GetActiveChildFrame();
    const auto* node = static_cast<const CTavCoolTab::TabItemData*>(button.data);
    CViewCutPage* page = ActivePageOf(strip);
    const MarketBlockMark mark = MarkOfPageItem(page ? &page->GetPageParam() : nullptr);
    const auto show = [&](int mode, const std::vector<uint16_t>& lists, const std::string& group) {
        ShowMarketBlockMenu(mode, pt.x, pt.y, frame, lists, {}, group, mark.market, mark.block);
    };
    switch (button.kind) {
        case 1: {
            std::vector<uint16_t> lists = {0x1100, 0x1200, 0x1140};
            if (button.state & kTabWithIndexList) lists.insert(lists.end(), {0x40, 0x1100, 0x1200});
            show(0, lists, "");
            break;
        }
        case 2:
        case 4:
        case 8:
        case 16:
        case 32: {
            static const uint16_t kClasses[] = {0, 0, 0x2000, 0, 0x5000, 0, 0, 0, 0x4000, 0, 0, 0, 0,
                                                0, 0, 0, 0x8000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                0, 0, 0, 0, 0x6000};
            const std::vector<uint16_t> bourses = BoursesOfClass(kClasses[button.kind]);
            if (!bourses.empty()) show(0, bourses, "");
            break;
        }
        case 64:
            show(0x200, {}, button.text);
            break;
        case 128:
            show(0x300, {}, "");
            break;
        case 256: {
            // The table the strip belongs to (else the active page's) is what the check marks
            // and the chosen item are about.
            auto* window = dynamic_cast<CTableBaseWnd*>(strip.GetParent());
            if (!window && page) window = page->GetHostedTableWindow();
            const RankingState state = RankingStateOf(window ? window->GetGrid() : nullptr);
            if (window)
                ShowRankingMenu(pt.x, pt.y, window, nullptr, state, window->RankingItems());
            else
                ShowRankingMenu(pt.x, pt.y, frame, nullptr, state);
            break;
        }
        case 512:
            return node ? ShowChildren(strip, *node, pt) : false;
        case 1024:
            if (node) show(0, {node->item.code.marketType}, "");
            break;
        default:
            break;
    }
    return true;
}
