/*
 * Holds a set of page views behind a tab strip and shows one of them at a time. views_ owns the
 * views, each tab's data points to its view, and current_ points to the one on show, so the three
 * must change together. Strip notices reach WindowProc, pass through RunMenuItem and
 * OnTabItemClick, and end in ActivateTab or CloseActiveTab; keys send themselves down the same
 * path as clicks. Views come in through CreateChildView or AdoptView, and UpdateTabStrip then
 * decides whether the strip is needed.
 */
#include "pages/tab_manager_page.h"

#include "common/run_log.h"
#include "pages/html_page.h"
#include "pages/insert_content.h"
#include "pages/tab_titles.h"
#include "shell/main_frame.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/messages.h"

namespace {

constexpr ui::UINT kAddKey = 107;
constexpr ui::UINT kSubtractKey = 109;
constexpr uint32_t kTabMask = ui::TCIF_TEXT | ui::TCIF_IMAGE | ui::TCIF_PARAM;

}  // namespace

CQXTabManagerView::CQXTabManagerView() {
    // Default target for context menu commands; OnTabRightClick also copes with an empty function
    // here.
    activeFrame = []() -> ui::Window* { return shell::GetActiveChildFrame(); };
}

CQXTabManagerView::~CQXTabManagerView() {
    // The views' windows are destroyed before the strip and before this window, their parent.
    for (auto& view : views_)
        if (view->m_hWnd) view->DestroyWindow();
    strip_.reset();
    if (m_hWnd) DestroyWindow();
}

bool CQXTabManagerView::Create(ui::Window* parent, const ui::Rect& rect, ui::UINT id) {
    if (!ui::Window::Create(nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPCHILDREN, rect,
                            parent, id))
        return false;
    strip_ = CTavCoolTab::CreateCoolTab(this, tabsOnTop_ ? kTabAtTop : kTabAtBottom);
    // A missing strip is reported but doesn't make Create fail; the other methods test strip_
    // instead.
    if (strip_)
        strip_->ModifyTabStyle(0, kTabDarkLook);
    else
        AppendErrorReport("Pellum", "QXTabManagerView", 766, "出错了");
    // No tabs exist yet, so this hides the strip and lays the window out.
    UpdateTabStrip(kUpdateShown);
    return true;
}

// The area left for a view: the whole client area while the strip is missing or hidden, else the
// client area less the strip's height on its side.
ui::Rect CQXTabManagerView::ContentRect() const {
    ui::Rect client;
    GetClientRect(&client);
    if (!strip_ || !stripShown_) return client;
    ui::Rect strip;
    strip_->GetStripRect(&strip);
    if (tabsOnTop_)
        client.top += strip.Height();
    else
        client.bottom -= strip.Height();
    return client;
}

void CQXTabManagerView::LayoutContent() {
    if (!m_hWnd) return;
    ui::Rect client;
    GetClientRect(&client);
    const ui::Rect content = ContentRect();
    if (strip_ && strip_->m_hWnd) {
        // The strip gets what the content leaves, which is 0 while it is hidden. In a client 600
        // high with a strip of 22, tabs on top put the strip at 0 and the content at 22; otherwise
        // the strip starts at 578.
        const int h = client.Height() - content.Height();
        strip_->MoveWindow(client.left, tabsOnTop_ ? client.top : content.bottom, client.Width(), h, true);
    }
    // Only the view on show is sized; the others catch up when ShowView lays them out.
    if (current_ && current_->m_hWnd) current_->MoveWindow(content, true);
}

ui::Window* CQXTabManagerView::CreatePageView(const ViewMaker& maker) {
    if (!maker || !m_hWnd) return nullptr;
    std::unique_ptr<ui::Window> view = maker(this);
    if (!view) return nullptr;
    // A view without a window gets one outside the visible area and without WS_VISIBLE, so it
    // can't flash up before it is chosen.
    if (!view->m_hWnd && !view->Create(nullptr, "", ui::WS_CHILD, ui::Rect(-800, -600, 0, 0), this, 0))
        return nullptr;
    // Kept hidden and disabled until ShowView, so that a view in the background takes no input.
    view->ShowWindow(ui::SW_HIDE);
    view->EnableWindow(false);
    lastCreated_ = view.get();
    views_.push_back(std::move(view));
    return lastCreated_;
}

ui::Window* CQXTabManagerView::CreateChildView(const ViewMaker& maker, const std::string& title,
                                               bool activate, int32_t kind) {
    ui::Window* view = CreatePageView(maker);
    if (view) AddTabItem(title, view, kind, activate);
    return view;
}

// The view must already be in views_, because ActivateTab checks the index against that list.
int CQXTabManagerView::AddTabItem(const std::string& title, ui::Window* view, int32_t kind, bool activate) {
    if (!strip_) return 0;
    std::vector<std::string> titles;
    for (int i = 0; i < strip_->GetItemCount(); ++i) titles.push_back(strip_->GetItemPtr(i)->text);
    const std::string text = AddNumberedTabTitle(&titles, title);
    // All titles are written back because numbering a repeated title may also change the tabs
    // already there.
    for (size_t i = 0; i < titles.size(); ++i) strip_->GetItemPtr(int(i))->text = titles[i];
    const int index = strip_->InsertItem(kTabMask, strip_->GetItemCount(), text, kind, view);
    if (activate) {
        ActivateTab(index);
        strip_->SetActiveTab(index);
    }
    UpdateTabStrip(kUpdateShown);
    return 0;
}

// Takes ownership of a view from elsewhere and makes this window its parent. The tab is added
// without being activated, so current_ stays as it was.
bool CQXTabManagerView::AdoptView(std::unique_ptr<ui::Window> view, const std::string& title) {
    if (!view) return false;
    view->SetParent(this);
    lastCreated_ = view.get();
    ui::Window* raw = view.get();
    views_.push_back(std::move(view));
    AddTabItem(title, raw, -1, false);
    return true;
}

bool CQXTabManagerView::MoveViewsTo(CQXTabManagerView& target) {
    if (!strip_) return false;
    // Cleared first, so that nothing here points to views that are about to belong to the target.
    currentIndex_ = -1;
    lastCreated_ = current_ = nullptr;
    const int k = strip_->GetActiveTab();
    std::vector<std::unique_ptr<ui::Window>> views = std::move(views_);
    views_.clear();
    for (size_t i = 0; i < views.size(); ++i) {
        // Titles are read while the tabs still exist, which is why the strip is emptied only after
        // the loop. A view without a tab moves with an empty title.
        const int tab = strip_->FindTabByData(views[i].get());
        const std::string title = tab >= 0 ? strip_->GetItemPtr(tab)->text : std::string();
        target.AdoptView(std::move(views[i]), title);
    }
    strip_->DeleteAllItems();
    UpdateTabStrip(kUpdateShown);
    if (k != -1) target.ActivateTab(k);
    return true;
}

// The index has to be valid in both the view list and the strip. Returns 1 when a view was shown,
// else 0.
int CQXTabManagerView::ActivateTab(int index) {
    if (index < 0 || index >= int(views_.size()) || !strip_) return 0;
    CTavCoolTab::TavTCItem* tab = strip_->GetItemPtr(index);
    if (!tab) return 0;
    if (strip_->GetActiveTab() != index) strip_->SetActiveTab(index);
    return ShowView(static_cast<ui::Window*>(tab->data)) ? 1 : 0;
}

bool CQXTabManagerView::ShowView(ui::Window* view) {
    if (!view) return false;
    // The old view is disabled and hidden before the new one appears; showing the current view
    // again skips this step.
    if (current_ && current_ != view && current_->m_hWnd) {
        current_->EnableWindow(false);
        current_->ShowWindow(ui::SW_HIDE);
    }
    view->EnableWindow(true);
    view->ShowWindow(ui::SW_SHOW);
    currentIndex_ = IndexOfView(view);
    // Must come before LayoutContent, which sizes whatever current_ points to.
    current_ = view;
    LayoutContent();
    return true;
}

int CQXTabManagerView::IndexOfView(const ui::Window* view) const {
    for (size_t i = 0; i < views_.size(); ++i)
        if (views_[i].get() == view) return int(i);
    return -1;
}

// Removes the tab together with its view and destroys the view. It selects no successor: after
// removing the current view, current_ is null until the caller shows another.
bool CQXTabManagerView::RemoveTab(int index) {
    if (!strip_ || index < 0 || index >= strip_->GetItemCount()) return false;
    auto* view = static_cast<ui::Window*>(strip_->GetItemPtr(index)->data);
    const int entry = IndexOfView(view);
    if (entry < 0) return false;
    if (view == current_) current_ = nullptr;
    // The tab goes first, so that the strip never holds a pointer to a destroyed view.
    strip_->DeleteItem(index);
    if (views_[size_t(entry)]->m_hWnd) views_[size_t(entry)]->DestroyWindow();
    views_.erase(views_.begin() + entry);
    // The index follows the list it names.
    currentIndex_ = current_ ? IndexOfView(current_) : -1;
    return true;
}

int CQXTabManagerView::CloseActiveTab() {
    if (!strip_) return 0;
    // The last tab has no neighbour to show, so it is just removed and the strip hidden. An empty
    // strip also ends up here, and RemoveTab then does nothing.
    if (strip_->GetItemCount() < 2) {
        RemoveTab(0);
        UpdateTabStrip(kUpdateShown);
        return 0;
    }
    const int i = strip_->GetActiveTab();
    if (i == -1 || !RemoveTab(i)) return 1;
    // The left neighbour takes over: closing tab 3 shows tab 2, and closing tab 0 shows the one
    // that moved into its place.
    const int show = i == 0 ? 0 : i - 1;
    if (!strip_->GetItemPtr(show)) {
        strip_->SetActiveTab(-1);
        return 0;
    }
    strip_->SetActiveTab(show, true);
    ActivateTab(show);
    UpdateTabStrip(kUpdateShown);
    return 1;
}

// Changes just the side and the style; the windows move when UpdateTabStrip runs the layout.
void CQXTabManagerView::SetTabsOnTop(bool onTop) {
    tabsOnTop_ = onTop;
    if (strip_) strip_->ModifyTabStyle(0xF0000, tabsOnTop_ ? kTabAtTop : kTabAtBottom);
}

int CQXTabManagerView::UpdateTabStrip(uint32_t flags) {
    if (!strip_) return 0;
    // This flag flips the side instead of setting a given one, so passing it twice restores the
    // first state.
    if (flags & kUpdateSide) {
        SetTabsOnTop(!tabsOnTop_);
        strip_->Invalidate(false);
    }
    if (flags & kUpdateShown) {
        // One tab offers no choice, so the strip appears with the second tab and disappears when
        // fewer than two are left.
        stripShown_ = strip_->GetItemCount() >= 2;
        strip_->EnableWindow(stripShown_);
        strip_->ShowWindow(stripShown_ ? ui::SW_SHOW : ui::SW_HIDE);
        strip_->Invalidate(false);
    }
    LayoutContent();
    return 1;
}

bool CQXTabManagerView::SetAnalysisUnitName(const std::string& text, const ui::Window* view) {
    if (!strip_) return false;
    const int tab = strip_->FindTabByData(view);
    if (tab < 0) return false;
    // The item takes a writable text pointer, hence the copy. The mask limits the change to the
    // text, so the tab keeps its view pointer.
    std::string copy = text;
    ui::TCITEM item;
    item.mask = ui::TCIF_TEXT;
    item.pszText = copy.data();
    item.cchTextMax = int(copy.size());
    return strip_->SetItem(tab, &item);
}

int CQXTabManagerView::RunMenuItem(ui::WPARAM wParam, const TabNotifyRecord* record) {
    if (!strip_ || !record || record->code == kTabHovered) return 0;
    if (record->code == kTabButtonClicked || record->code == kTabButtonRightClicked) {
        // For button notices wParam is a pointer to the button; for the other codes it is a tab
        // index.
        auto* button = ui::UnpackPtr<CTavCoolTab::TavTCItem>(ui::LPARAM(wParam));
        if (!button) return 0;
        if (button->kind == 0x2000) return CloseActiveTab(), 1;
        if (button->kind == 0x1000) {
            const int choice = strip_->ShowTabListMenu();
            // Menu choices start at 1, so choice 3 activates tab 2; 0 means nothing was chosen.
            if (choice > 0 && choice - 1 < int(views_.size())) return ActivateTab(choice - 1), 1;
        }
        return 0;
    }
    if (wParam == ui::WPARAM(-1)) return 0;
    CTavCoolTab::TavTCItem* tab = strip_->GetItemPtr(int(wParam));
    if (!tab) return 0;
    return OnTabItemClick(static_cast<ui::Window*>(tab->data), int(wParam), record->code);
}

int CQXTabManagerView::OnTabItemClick(ui::Window* view, int index, int32_t code) {
    // The pointer from the tab is looked up in views_ before it is used.
    if (!view || IndexOfView(view) < 0) return 0;
    if (code == kTabDoubleClicked) {
        // A double-click closes nothing when just one view is left or when the page reports itself
        // protected.
        if (views_.size() <= 1 || (pageProtected && pageProtected())) return 0;
        CloseActiveTab();
    } else {
        ActivateTab(index);
    }
    return 1;
}

int CQXTabManagerView::OnTabRightClick(ui::WPARAM wParam, const TabNotifyRecord* record) {
    if (!record) return 0;
    // A wParam that differs from the record's code names a tab or button and is handled like a
    // normal click. The menu below needs both values to be kTabRightClickOutside.
    if (int32_t(wParam) != record->code) RunMenuItem(wParam, record);
    if (int32_t(wParam) != kTabRightClickOutside || record->code != kTabRightClickOutside) return 0;
    if (offersContextMenu && !offersContextMenu()) return 0;
    ui::Menu menu;
    if (!menu.CreatePopupMenu()) return 0;
    menu.AppendMenu(ui::MF_STRING, kPageBackCommand, "返回\tEsc");
    menu.AppendMenu(ui::MF_SEPARATOR);
    menu.AppendMenu(ui::MF_STRING | (tabsOnTop_ ? ui::MF_CHECKED : 0), kTabsOnTopCommand, "标签顶部显示");
    menu.AppendMenu(ui::MF_STRING, kClosePageCommand, "关闭当前页面");
    // Once the program has its insert-content items they are offered here too.
    if (FindInsertContentItem(kInsertQuoteTableId)) {
        ui::Menu insert;
        if (insert.CreatePopupMenu()) {
            BuildInsertContentMenu(&insert);
            // Position 2 is right after the back item and the separator. Detach passes the handle
            // to the outer menu; otherwise the local object would destroy it at the end of this
            // block.
            menu.InsertMenu(2, ui::MF_BYPOSITION | ui::MF_POPUP, std::uintptr_t(insert.Detach()),
                            "插入内容");
        }
    }
    ui::Point pt;
    ui::GetCursorPos(&pt);
    // TPM_RETURNCMD returns the choice instead of sending a command, so it is dispatched by hand:
    // the tab side is switched here, and the rest goes to the active frame as WM_COMMAND. 0 means
    // the menu was dismissed.
    const int choice =
        menu.TrackPopupMenu(ui::TPM_RETURNCMD | ui::TPM_RIGHTBUTTON | ui::TPM_NONOTIFY, pt.x, pt.y, this);
    if (choice == int(kTabsOnTopCommand)) {
        UpdateTabStrip(kUpdateSide);
        if (current_) current_->Invalidate(false);
    } else if (choice > 0) {
        if (ui::Window* frame = activeFrame ? activeFrame() : nullptr)
            frame->SendMessage(ui::WM_COMMAND, ui::WPARAM(choice), 0);
    }
    return 1;
}

void CQXTabManagerView::OnKey(ui::UINT key) {
    if (!strip_) return;
    int i = strip_->GetActiveTab();
    const int last = strip_->GetItemCount() - 1;
    if (key == kAddKey) {
        // Wraps at both ends: with last = 3, plus goes from 3 to 0 and minus from 0 to 3. From -1,
        // plus gives 0 and minus gives 3.
        i = i + 1 > last || i + 1 < 0 ? 0 : i + 1;
        strip_->SetActiveTab(i);
    } else if (key == kSubtractKey) {
        i = i - 1 < 0 || i - 1 > last ? last : i - 1;
        strip_->SetActiveTab(i);
    }
    strip_->Invalidate(false);
    // Sent for other keys too, which activates the present tab again. If no tab is active, the
    // index is -1 and RunMenuItem drops it.
    TabNotifyRecord record;
    record.code = kTabClicked;
    record.strip = strip_.get();
    SendMessage(TabChangeMessage(), ui::WPARAM(i), ui::PackPtr(&record));
}

ui::LRESULT CQXTabManagerView::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == TabChangeMessage()) return RunMenuItem(wParam, ui::UnpackPtr<TabNotifyRecord>(lParam));
    if (message == TabRightUpMessage())
        return OnTabRightClick(wParam, ui::UnpackPtr<TabNotifyRecord>(lParam));
    switch (message) {
        case ui::WM_SIZE: {
            // The base class handles the new size first, then the strip and the view are fitted to
            // it.
            const ui::LRESULT r = ui::Window::WindowProc(message, wParam, lParam);
            LayoutContent();
            return r;
        }
        case ui::WM_KEYDOWN:
            // Every key that arrives here ends here; none goes on to the default handling.
            OnKey(ui::UINT(wParam));
            return 0;
        default:
            break;
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}
