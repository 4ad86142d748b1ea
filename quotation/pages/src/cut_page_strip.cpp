// The cut page's tab strip: made on first use at the page's foot, its items (formulas, formula
// groups, commands and menus) and what running one does.
#include <algorithm>

#include "base/app_profile.h"
#include "common/app_directory.h"
#include "pages/cool_tab.h"
#include "pages/cut_page.h"
#include "pages/table_window.h"
#include "pages/multi_panes.h"
#include "shell/super_title.h"
#include "ui/input.h"
#include "ui/menu.h"

namespace {

// Puts a row of tabs at the foot of a page and runs what a tab stands for. ShowTabStrip makes the
// strip when it is first wanted and records in a view style bit whether it shows; ContentRect
// gives up room for it by that bit. FillTabsFromMenu and FillFormulaTabs add tabs through
// AddTabItem, which stores a kind, a text and a command number with each. When the strip reports a
// change, WindowProc hands the tab's index to RunMenuItem, which reads those stored values back
// and acts on the kind.
constexpr uint32_t kPageStripStyle = 0x88000;
constexpr ui::UINT kFormulaTabCommand = 28827;
constexpr ui::UINT kInstrumentInfoTab = 28696;  // 品种资料
constexpr uintptr_t kDragFormula = 0x1002;
// The formula groups reach the region as this "Compile Drag Data" code.
constexpr int kDragGroupsToRegion = 4096;
constexpr const char* kFormulaGroupSection = "Tab公式分组";

// Empty parts are dropped: "a;;b" gives "a" and "b", and an empty text gives no parts.
std::vector<std::string> SplitText(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        // A missing separator yields npos, which is clamped to the text's length so the last part
        // is still taken. The next start is then one past the length, and that ends the loop.
        const size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A menu entry whose id equals one of the item kinds becomes a tab of that kind; any other id is a
// plain command.
int32_t KindOfMenuId(ui::UINT id) {
    switch (int32_t(id)) {
        case kTabItemFormula:
        case kTabItemGroups:
        case kTabItemGroupsAlt:
            return int32_t(id);
        default:
            return kTabItemCommand;
    }
}

}  // namespace

// The strip can only be made once the page has its window. Asked to show before that, the page
// makes nothing and leaves the style bit clear, so the call has to be repeated later.
void CViewCutPage::ShowTabStrip(uint32_t flag) {
    const bool show = (flag & kViewStyleTabStrip) != 0;
    if (show && !tabStrip_ && m_hWnd) tabStrip_ = CTavCoolTab::CreateCoolTab(this, kPageStripStyle);
    if (tabStrip_) {
        tabStrip_->ShowWindow(show ? ui::SW_SHOW : ui::SW_HIDE);
        tabStrip_->EnableWindow(show);
        if (CTavCoolTab* sub = tabStrip_->GetSubStrip(); sub && sub->m_hWnd) {
            sub->ShowWindow(show ? ui::SW_SHOW : ui::SW_HIDE);
            sub->EnableWindow(show);
        }
    }
    // The bit follows what exists, not what was asked for. It is settled before LayoutContent
    // because ContentRect tests it.
    if (show && tabStrip_)
        SetViewStyle(kViewStyleTabStrip);
    else
        ClearViewStyle(kViewStyleTabStrip);
    LayoutContent();
    if (m_hWnd) Invalidate(false);
}

// The title bar and the combination title band come off the top and the strip off the bottom. In a
// client area 100 high, a bar of 30, no band and a strip of 20 leave 30 to 80. Without a window
// the rectangle is returned as constructed.
ui::Rect CViewCutPage::ContentRect() const {
    ui::Rect client;
    if (!m_hWnd) return client;
    GetClientRect(&client);
    if (titleBar_ && titleBar_->m_hWnd && titleBar_->IsWindowVisible()) {
        ui::Rect bar;
        // These are screen coordinates, so only the height is used.
        titleBar_->GetWindowRect(&bar);
        client.top = std::min(client.bottom, client.top + bar.Height());
    }
    client.top = std::min(client.bottom, client.top + CombinationTitleBand(*this));
    if (tabStrip_ && tabStrip_->m_hWnd && TestViewStyle(kViewStyleTabStrip)) {
        // The strip gets no more than the height that is left: with 15 left and 20 wanted, the
        // content shrinks to zero height instead of turning inside out.
        const int height = std::min(tabStrip_->GetPreferredSize().cy, client.Height());
        client.bottom -= height;
    }
    return client;
}

// Returns what InsertItem answers, or -1 when there is no strip to add to. The command number
// travels in the item's data pointer, and RunMenuItem casts it back.
int CViewCutPage::AddTabItem(const std::string& text, ui::UINT command, int position, bool select,
                             int32_t kind, uint32_t flags, CTavCoolTab* strip) {
    if (!strip) strip = tabStrip_.get();
    if (!strip) return -1;
    const int at = strip->InsertItem(flags, position, text, kind,
                                     reinterpret_cast<void*>(uintptr_t(command)));
    if (select && strip->GetItemCount() > 0) strip->SetActiveTab(strip->GetItemCount() - 1);
    if (strip->m_hWnd) strip->Invalidate(false);
    return at;
}

// Returns 1 once the item is found, even if its menu does not load or its group list is empty, and
// 0 when nothing was run. Without a record the index refers to the page's own strip.
int CViewCutPage::RunMenuItem(int index, const TabNotifyRecord* record) {
    if (!tabStrip_ || index == -1) return 0;
    const int32_t code = record ? record->code : 0;
    if (code == kTabHovered || code == kTabButtonRightClicked || code == kTabButtonClicked ||
        code == kTabDoubleClicked)
        return 0;
    // Only a click record can name another strip; for other codes the index is looked up in the
    // page's own strip.
    CTavCoolTab* strip = code == kTabClicked && record->strip ? record->strip : tabStrip_.get();
    const CTavCoolTab::TavTCItem* item = strip->GetItemPtr(index);
    if (!item) return 0;
    CutPageHost* host = GetHost();
    // SendFrameCommand and SendCompileDragData carry no page, so this page is made the current one
    // first.
    host->SetCurrentPage(this);
    const ui::UINT command = ui::UINT(reinterpret_cast<uintptr_t>(item->data));
    switch (item->kind) {
        case kTabItemFormula:
            host->SendCompileDragData(kDragFormula, item->text);
            break;
        case kTabItemCommand:
            // With the menu flag the stored number is a menu resource to pop up; without it, it is
            // a command for the frame.
            if (item->state & kPageTabItemMenu) {
                ui::Menu bar;
                if (!bar.LoadMenu(command)) break;
                // The popup is the first submenu or, if there is none, the loaded menu itself. It
                // belongs to bar, so bar must stay alive until tracking ends.
                ui::Menu* popup = bar.GetSubMenu(0) ? bar.GetSubMenu(0) : &bar;
                if (region_) region_->UpdateMenu(popup);
                ui::Point at;
                ui::GetCursorPos(&at);
                popup->TrackPopupMenu(ui::TPM_RIGHTBUTTON, at.x, at.y, host->MenuOwner(this));
            } else {
                host->SendFrameCommand(command);
            }
            break;
        case kTabItemGroups:
        case kTabItemGroupsAlt: {
            std::vector<std::vector<std::string>> groups = ReadFormulaGroups(item->text);
            if (groups.empty()) break;
            if (CTavCoolTab* sub = strip->GetSubStrip()) {
                // The tab looked for bears the first name of the last group: for "A,B;C,D" that is
                // "C". ReadFormulaGroups keeps no empty group, so front() has a name to return.
                const int tab = sub->FindTabByText(groups.back().front());
                if (tab >= 0) sub->SetActiveTab(tab);
            }
            // The region gets the address of a local list, which is valid only during this call.
            if (region_) region_->OnViewMessage(kDragGroupsToRegion, intptr_t(&groups));
            break;
        }
        default:
            break;
    }
    return 1;
}

// The tab's text is the key in the profile section. Semicolons part the groups and commas the
// names, so "A,B;C" gives {A, B} and {C}. A missing profile or an empty name gives an empty list.
std::vector<std::vector<std::string>> CViewCutPage::ReadFormulaGroups(const std::string& name) {
    std::vector<std::vector<std::string>> groups;
    base::AppProfile* profile = GetApplicationProfile();
    if (!profile || name.empty()) return groups;
    for (const std::string& group : SplitText(profile->GetProfileString(kFormulaGroupSection, name), ';')) {
        std::vector<std::string> names = SplitText(group, ',');
        if (!names.empty()) groups.push_back(std::move(names));
    }
    return groups;
}

// Adds to the tabs already there without clearing them, and returns whether at least one was
// added.
bool CViewCutPage::FillTabsFromMenu(ui::UINT menuId, int position) {
    ui::Menu bar;
    if (!bar.LoadMenu(menuId)) return false;
    ui::Menu* menu = bar.GetSubMenu(0) ? bar.GetSubMenu(0) : &bar;
    const bool onlineInfo = GetHost()->HasOnlineInstrumentInfo();
    bool any = false;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        std::string text;
        menu->GetMenuString(ui::UINT(i), text, ui::MF_BYPOSITION);
        // Separators have no text and make no tab.
        if (text.empty()) continue;
        const ui::UINT id = menu->GetMenuItemID(i);
        if (id == kInstrumentInfoTab && !onlineInfo) continue;
        uint32_t flags = kPageTabItemFlags;
        // A '^' in the text marks an entry whose id RunMenuItem loads as a menu instead of sending
        // it as a command.
        if (text.find('^') != std::string::npos) flags |= kPageTabItemMenu;
        // The position moves on only for entries that are added, so skipped ones leave no gap:
        // starting at 2, three tabs go to 2, 3 and 4. A negative position is passed on unchanged
        // each time.
        AddTabItem(text, id, position < 0 ? position : position++, false, KindOfMenuId(id), flags);
        any = true;
    }
    return any;
}

// Replaces the strip's items, but only for the two chart kinds tested here; otherwise the old
// items stay. A null strip does nothing, unlike in AddTabItem, where it means the page's own.
void CViewCutPage::FillFormulaTabs(CTavCoolTab* strip) {
    if (!strip || (source_.word != kKindIndexKLine && source_.word != kKindTechnical)) return;
    strip->DeleteAllItems();
    for (const std::string& formula : GetHost()->CurrentFormulaGroup())
        AddTabItem(formula, kFormulaTabCommand, strip->GetItemCount(), false, kTabItemFormula,
                   kPageTabItemFlags, strip);
}

ui::LRESULT CViewCutPage::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == TabChangeMessage())
        return RunMenuItem(int(intptr_t(wParam)), ui::UnpackPtr<TabNotifyRecord>(lParam));
    // A right click on the strip is the pages' that list tabs of their own.
    if (message == TabRightUpMessage()) return 0;
    // The report-menu commands of a report-analysis page (its bar's buttons) go to its report.
    if (message == kAnalysisCommandMessage && role_ == PageRole::kReportAnalysis) {
        CTableBaseWnd* table = GetPageTableWindow();
        return table && table->m_hWnd ? table->SendMessage(message, wParam, lParam) : 0;
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}
