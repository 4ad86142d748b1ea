/*
 * Hosts an HTML view in a child window and filters its navigations through an optional callback.
 * The last address and the first-navigation flag are shared by all these windows in the process.
 */
#include "pages/browse_window.h"

#include "ui/messages.h"

namespace {

// The navigation record of the process.
struct NavigationRecord {
    std::string lastUrl;
    bool seen = false;
};
NavigationRecord& Record() {
    static NavigationRecord record;
    return record;
}

}  // namespace

CQXBrowseWnd::CQXBrowseWnd() = default;

CQXBrowseWnd::~CQXBrowseWnd() {
    // The browser is a child of this window, so it is taken down while its parent still exists.
    if (browser_ && browser_->m_hWnd) browser_->DestroyWindow();
    if (m_hWnd) DestroyWindow();
}

bool CQXBrowseWnd::Create(ui::Window* parent, const ui::Rect& rect, ui::UINT id) {
    if (!ui::Window::Create(nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPCHILDREN, rect,
                            parent, id))
        return false;
    browser_ = std::make_unique<ui::HtmlView>();
    ui::Rect client;
    GetClientRect(&client);
    if (!browser_->Create(m_hWnd, client, kBrowserControlId)) {
        // Undoes the half-made window, so a failed Create leaves neither a browser object nor a
        // frame.
        browser_.reset();
        DestroyWindow();
        return false;
    }
    browser_->beforeNavigate = [this](const std::string& url) {
        BrowseNavigation navigation;
        navigation.url = url;
        return OnBeforeNavigate2(navigation);
    };
    return true;
}

// The first navigation in the process goes through without asking the callback; a second window's
// first one is asked about. Without a callback everything goes through. The address is recorded
// before the decision, so LastNavigatedUrl can name a page that was refused.
bool CQXBrowseWnd::OnBeforeNavigate2(const BrowseNavigation& navigation) {
    NavigationRecord& record = Record();
    record.lastUrl = navigation.url;
    const bool first = !record.seen;
    record.seen = true;
    if (first) return true;
    return !navigate || navigate(navigation);
}

std::string CQXBrowseWnd::LastNavigatedUrl() { return Record().lastUrl; }

void CQXBrowseWnd::ResetFirstNavigationForTest() { Record() = NavigationRecord(); }

ui::LRESULT CQXBrowseWnd::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    // The first size messages can come before Create has made the browser, hence the checks.
    if (message == ui::WM_SIZE && browser_ && browser_->m_hWnd) {
        ui::Rect client;
        GetClientRect(&client);
        browser_->MoveWindow(client, true);
    }
    // Answered without erasing, as the browser covers the client area.
    if (message == ui::WM_ERASEBKGND) return 0;
    return ui::Window::WindowProc(message, wParam, lParam);
}
