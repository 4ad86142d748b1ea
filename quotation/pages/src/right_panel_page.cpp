/*
 * Runs a child window that shows one panel at a time above a strip of tabs. Panels live in a map
 * keyed by page id and the strip keeps its own tabs, so the page id is the only link between them
 * and a tab may have no panel. Tab clicks and the plus and minus keys both reach WindowProc as the
 * tab change message, then pass through RunMenuItem to OnPanelCommand, which makes a missing
 * panel, shows it and hides the others. Layout divides the client area and is rerun on resizing
 * and after a panel is added.
 */
#include "pages/right_panel_page.h"

#include <cstdlib>

#include "ui/keys.h"
#include "ui/messages.h"

namespace {

constexpr ui::UINT kPlusKey = 107;
constexpr ui::UINT kMinusKey = 109;

}  // namespace

CViewRightPanel::CViewRightPanel() = default;

CViewRightPanel::~CViewRightPanel() {
    // Children go before their parent: panel windows first, then the strip, then this window.
    DeleteAllPanels();
    strip_.reset();
    if (m_hWnd) DestroyWindow();
}

bool CViewRightPanel::Create(ui::Window* parent, const ui::Rect& rect, ui::UINT id, int viewType) {
    // Set before the strip is filled, because CreatePages asks the owner for its view type when it
    // decides on the cost distribution tab.
    viewType_ = viewType;
    if (!ui::Window::Create(nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPCHILDREN, rect,
                            parent, id))
        return false;
    strip_ = std::make_unique<CTabRight>();
    // A strip that can't be created is dropped and the window still counts as created, which is
    // why the other methods test strip_.
    if (!strip_->Create(this, 0x56000000, ui::UINT(-1))) strip_.reset();
    if (strip_) strip_->CreatePages(this);
    Layout();
    return true;
}

ui::Window* CViewRightPanel::FindPanel(int pageId) {
    auto it = panels_.find(pageId);
    return it == panels_.end() ? nullptr : it->second.get();
}

// Takes ownership and returns a pointer that is good while the map holds the panel. Null also
// comes back for a duplicate id, so it doesn't mean that the page has no panel; FindPanel tells
// that.
ui::Window* CViewRightPanel::AddPanel(int pageId, std::unique_ptr<ui::Window> panel) {
    if (!panel) return nullptr;
    if (panels_.count(pageId)) {
        // The page keeps the panel it has; the duplicate goes.
        if (panel->m_hWnd) panel->DestroyWindow();
        return nullptr;
    }
    ui::Window* raw = panel.get();
    panels_[pageId] = std::move(panel);
    Layout();
    return raw;
}

void CViewRightPanel::DeleteAllPanels() {
    for (auto& [id, panel] : panels_)
        if (panel->m_hWnd) panel->DestroyWindow();
    panels_.clear();
}

void CViewRightPanel::Layout() {
    if (!m_hWnd) return;
    ui::Rect client;
    GetClientRect(&client);
    ui::Rect content = client;
    if (strip_ && strip_->m_hWnd) {
        ui::Rect stripRect;
        // AdjustClientRect takes the strip's height plus one off the content. With a client bottom
        // of 400 and a strip 20 high, the content ends at 379 and the strip covers 380 to 400.
        strip_->AdjustClientRect(&stripRect, &content);
        strip_->MoveWindow(client.left, content.bottom + 1, client.Width(), stripRect.Height(), true);
    }
    for (auto& [id, panel] : panels_)
        if (panel->m_hWnd) panel->MoveWindow(content, true);
}

// Goes by the strip's active tab, not by currentPanel_; the two can differ, since MapPanelCommand
// selects a tab without switching panels.
ui::Window* CViewRightPanel::ActivePanel() {
    if (!strip_) return nullptr;
    ui::Window* panel = FindPanel(strip_->PageIdAt(strip_->GetActiveTab()));
    return panel && panel->m_hWnd ? panel : nullptr;
}

void CViewRightPanel::OnPanelCommand(int pageId) {
    currentPanel_ = pageId;
    if (strip_) {
        const int tab = strip_->FindTabByPageId(pageId);
        if (tab >= 0) strip_->SetActiveTab(tab, true);
        // Panels in this id range are made on first use; AddPage also appends a tab if the page
        // has none.
        if (pageId >= kRightPageFinance && pageId <= kRightPageChartValue && !FindPanel(pageId))
            strip_->AddPage(this, pageId, -1);
    }
    // Runs after the panel is made so that a new one is included. An id without a panel hides them
    // all.
    for (auto& [id, panel] : panels_)
        if (panel->m_hWnd) panel->ShowWindow(id == pageId ? ui::SW_SHOW : ui::SW_HIDE);
    if (pageId >= kRightPageFinance && pageId <= kRightPageChartValue) {
        ui::Window* panel = FindPanel(pageId);
        if (auto* content = panel && panel->m_hWnd ? dynamic_cast<RightPanelContent*>(panel) : nullptr)
            content->ShowStock(pageId, stock_);
    }
    if (m_hWnd) Invalidate(false);
}

// Other ids are ignored, since OnPanelCommand would hide the present panel and have nothing to put
// in its place.
void CViewRightPanel::RestorePanel(int pageId) {
    const bool makeable = pageId >= kRightPageFinance && pageId <= kRightPageChartValue;
    if (makeable || (strip_ && strip_->FindTabByPageId(pageId) >= 0)) OnPanelCommand(pageId);
}

// Handles the cost distribution page alone: selects its tab, if there is one, and returns the id.
// -1 means the command was not taken.
int CViewRightPanel::MapPanelCommand(int id) {
    if (id != kRightPageCost || !strip_) return -1;
    const int tab = strip_->FindTabByPageId(kRightPageCost);
    if (tab >= 0) strip_->SetActiveTab(tab, true);
    return kRightPageCost;
}

int CViewRightPanel::RunMenuItem(ui::WPARAM index, const TabNotifyRecord* record) {
    if (record && (record->code == kTabHovered || record->code == kTabButtonRightClicked ||
                   record->code == kTabButtonClicked || record->code == kTabDoubleClicked))
        return 0;
    if (!strip_) return 0;
    const int id = strip_->PageIdAt(int(index));
    if (id < 0) return 0;
    OnPanelCommand(id);
    return 1;
}

// A result other than 0 means the key was used up, and WindowProc then skips the default handling.
int CViewRightPanel::HandleKey(ui::UINT key) {
    if (!strip_) return 0;
    if (key == ui::VK_UP || key == ui::VK_DOWN) {
        if (ui::Window* panel = ActivePanel()) return int(panel->SendMessage(ui::WM_KEYDOWN, key, 0));
        return 0;
    }
    if (key != kPlusKey && key != kMinusKey) return 0;
    const int count = strip_->GetItemCount();
    if (count == 0) return 1;
    // Both directions wrap round. With four tabs, plus goes from 3 to 0 and minus from 0 to 3;
    // with no active tab (-1), plus picks 0 and minus picks 3.
    int i = strip_->GetActiveTab();
    if (key == kPlusKey)
        i = i + 1 >= count || i < 0 ? 0 : i + 1;
    else
        i = i - 1 < 0 ? count - 1 : i - 1;
    strip_->SetActiveTab(i, true);
    // Sent as a click so that keys and mouse share one path. The record may sit on the stack
    // because SendMessage returns only after it is handled.
    TabNotifyRecord record;
    record.code = kTabClicked;
    record.strip = strip_.get();
    SendMessage(TabChangeMessage(), ui::WPARAM(i), ui::PackPtr(&record));
    return 1;
}

int CViewRightPanel::OnWheel(int delta, ui::Point client) {
    ui::Window* panel = ActivePanel();
    if (!panel) return 0;
    ui::Rect r;
    panel->GetWindowRect(&r);
    ScreenToClient(&r);
    if (!r.PtInRect(client)) return 0;
    // Whole notches become arrow keys: 240 sends two VK_UP and -360 three VK_DOWN. A delta of 60
    // sends none but still counts as handled.
    const int notches = delta / 120;
    for (int n = 0; n < std::abs(notches); ++n)
        panel->SendMessage(ui::WM_KEYDOWN, notches > 0 ? ui::VK_UP : ui::VK_DOWN, 0);
    return 1;
}

ui::LRESULT CViewRightPanel::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == TabChangeMessage()) return RunMenuItem(wParam, ui::UnpackPtr<TabNotifyRecord>(lParam));
    switch (message) {
        case ui::WM_SIZE: {
            const ui::LRESULT r = ui::Window::WindowProc(message, wParam, lParam);
            Layout();
            return r;
        }
        case ui::WM_KEYDOWN:
            // The function keys are the page's, as they are on its charts.
            if (wParam >= ui::VK_F1 && wParam <= ui::VK_F24 && GetParent())
                return GetParent()->SendMessage(message, wParam, lParam);
            if (HandleKey(ui::UINT(wParam))) return 0;
            break;
        case ui::WM_MOUSEWHEEL: {
            // Wheel messages carry screen coordinates; the int16_t casts keep the sign for
            // monitors left of or above the primary one.
            ui::Point pt(int16_t(ui::LOWORD(lParam)), int16_t(ui::HIWORD(lParam)));
            ScreenToClient(&pt);
            if (OnWheel(int(int16_t(ui::HIWORD(wParam))), pt)) return 0;
            break;
        }
        default:
            break;
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}
