/*
 * Hosts a browser control inside a page window and links it with the application. Every navigation
 * passes through AllowNavigation, which stops addresses that carry a command and, for one of them,
 * posts the matching command to the active frame. Keys are intercepted in PreTranslateMessage
 * before the browser sees them, while menu commands arrive in WindowProc and are passed to the
 * active frame. The active frame is looked up anew at each use, through a replaceable function.
 */
#include "pages/html_page.h"

#include "base/app_profile.h"
#include "base/text.h"
#include "common/app_directory.h"
#include "frame/child_frame.h"
#include "shell/main_frame.h"
#include "ui/doc_view.h"
#include "ui/frame.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/messages.h"

namespace {

bool EqualsNoCase(const std::string& a, const std::string& b) { return base::CompareNoCase(a, b) == 0; }

// The last position of a byte that is a character of its own (not a trail byte).
size_t LastCharPosition(const std::string& s, char c) {
    size_t found = std::string::npos;
    // The scan has to run forward, because from the end a trail byte cannot be told from a plain
    // character: 0x5C may be a backslash or the second half of a double-byte one. A lead byte at
    // the very end has no partner and is treated as a single byte.
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b >= 0x81 && b <= 0xFE && i + 1 < s.size()) {
            i += 2;
            continue;
        }
        if (s[i] == c) found = i;
        ++i;
    }
    return found;
}

}  // namespace

void ResetFirstNavigationForTest() { CQXBrowseWnd::ResetFirstNavigationForTest(); }

std::string GetUrlCommand(const std::string& address, const std::string& keyword, char separator) {
    size_t pos;
    // The separator '-' is a special case: the command starts after the last '?', or after the
    // last '/' if there is none. Any other separator is searched for literally.
    if (separator == '-') {
        pos = LastCharPosition(address, '?');
        if (pos == std::string::npos) pos = LastCharPosition(address, '/');
    } else {
        pos = LastCharPosition(address, separator);
    }
    if (pos == std::string::npos) return std::string();
    const std::string tail = address.substr(pos + 1);
    // An empty keyword asks for everything behind the separator.
    if (keyword.empty()) return tail;
    if (tail.size() < keyword.size()) return std::string();
    if (!EqualsNoCase(tail.substr(0, keyword.size()), keyword)) return std::string();
    // For "a/b?TavExpressCommand5" the '?' is at 3 and the keyword has 17 characters, so the
    // result starts at 21 and is "5". A keyword with nothing behind it gives an empty string, the
    // same as no match.
    const size_t behind = pos + keyword.size() + 1;
    return behind <= address.size() ? address.substr(behind) : std::string();
}

std::string GetQueryCommand(const std::string& address) {
    std::vector<std::string> parts;
    for (std::string& piece : base::SplitText(address, '&'))
        if (!piece.empty()) parts.push_back(std::move(piece));
    // At least two non-empty pieces are needed, so an address without '&' never yields a command.
    if (parts.size() < 2) return std::string();
    const std::string& first = parts[0];
    const size_t q = first.find('?');
    if (q == std::string::npos) return std::string();
    // A second '?' ends the command text; without one it runs to the end of the first piece.
    const size_t end = first.find('?', q + 1);
    std::string text = first.substr(q + 1, end == std::string::npos ? std::string::npos : end - q - 1);
    if (text.empty()) return std::string();
    // Exactly one byte is cut, normally the '='. "p.htm?TavHttpConnectCommand=&x" gives
    // "TavHttpConnectCommand", while "p.htm?TavAddUsrCommand=5&x" gives "TavAddUsrCommand=", with
    // the sign kept.
    text.pop_back();
    return text;
}

std::string StartPageUrl() {
    base::AppProfile* profile = GetApplicationProfile();
    std::string url = profile ? profile->GetProfileString("首页超文本", "首页超文本") : std::string();
    // A missing profile and an empty entry both lead to the menu page in the application's own
    // directory.
    if (url.empty()) url = GetAppSubDirectory(kSubDirSelfMenu) + "webmenu.htm";
    return url;
}

CQXHtmlPage::CQXHtmlPage() {
    activeFrame = []() -> ui::Window* { return shell::GetActiveChildFrame(); };
}

CQXHtmlPage::~CQXHtmlPage() {
    // The browser goes first, while the page window that contains it still exists.
    host_.reset();
    if (m_hWnd) DestroyWindow();
}

bool CQXHtmlPage::Create(ui::Window* parent, const ui::Rect& rect, ui::UINT id) {
    if (!ui::Window::Create(nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPCHILDREN, rect,
                            parent, id))
        return false;
    host_ = std::make_unique<CQXBrowseWnd>();
    ui::Rect client;
    GetClientRect(&client);
    if (!host_->Create(this, client, kBrowserControlId)) {
        // A failed browser undoes the page window too, so a false result leaves nothing half
        // built.
        host_.reset();
        DestroyWindow();
        return false;
    }
    // The callback holds this page's pointer; the page owns the browser host and destroys it
    // first, so the callback does not outlive the page.
    host_->navigate = [this](const BrowseNavigation& n) { return AllowNavigation(n.url); };
    return true;
}

ui::HtmlView* CQXHtmlPage::GetBrowser() const { return host_ ? host_->GetBrowser() : nullptr; }

bool CQXHtmlPage::ShowStartPage() {
    ui::HtmlView* browser = GetBrowser();
    return browser && browser->Navigate(StartPageUrl());
}

void CQXHtmlPage::FocusBrowser() {
    if (ui::HtmlView* browser = GetBrowser(); browser && browser->m_hWnd) browser->SetFocus();
}

bool CQXHtmlPage::AllowNavigation(const std::string& url) {
    // This command blocks navigation only when text follows it; the bare keyword yields an empty
    // string and passes on to the next tests.
    if (!GetUrlCommand(url, "TavExpressCommand", '-').empty()) return false;
    const std::string q = GetQueryCommand(url);
    if (EqualsNoCase(q, "TavAddUsrCommand=")) return false;
    if (EqualsNoCase(q, "TavHttpConnectCommand")) {
        // The connect command is sent to the active frame. With no frame it is dropped, but the
        // address is still refused.
        if (ui::Window* frame = activeFrame ? activeFrame() : nullptr)
            frame->SendMessage(ui::WM_COMMAND, kHttpConnectCommand, 0);
        return false;
    }
    if (EqualsNoCase(q, "TavDownIndexCommand")) return false;
    return true;
}

bool CQXHtmlPage::HandleKey(ui::UINT message, ui::WPARAM key) {
    // Esc goes back one page in the browser and counts as handled even when there is no browser.
    if (message == ui::WM_KEYDOWN && key == ui::VK_ESCAPE) {
        if (ui::HtmlView* browser = GetBrowser()) browser->GoBack();
        return true;
    }
    // The arrow keys move between the links as Tab and Shift+Tab do.
    ui::HtmlView* browser = GetBrowser();
    if (message == ui::WM_KEYDOWN && key >= ui::VK_LEFT && key <= ui::VK_DOWN && browser &&
        browser->m_hWnd) {
        const bool back = key == ui::VK_LEFT || key == ui::VK_UP;
        // Shift is made to read as pressed for Left and Up and as released for Right and Down,
        // whatever the user holds. The override has to stay in scope until the Tab message has
        // been handled.
        ui::KeyStateOverride shift(ui::VK_SHIFT, back);
        browser->SendMessage(ui::WM_KEYDOWN, ui::VK_TAB, 0);
        return true;
    }
    if (message == ui::WM_CHAR) {
        // Enter, Esc and codes 37 to 40 are left to the browser. Other characters go to the active
        // frame and count as handled even when there is none.
        if (key == 13 || key == 27 || (key >= 37 && key <= 40)) return false;
        if (ui::Window* frame = activeFrame ? activeFrame() : nullptr)
            frame->SendMessage(ui::WM_CHAR, key, 0);
        return true;
    }
    // Right clicks are swallowed, so the browser does not react to them.
    return message == ui::WM_RBUTTONDOWN || message == ui::WM_RBUTTONUP;
}

bool CQXHtmlPage::PreTranslateMessage(ui::MSG* msg) {
    if (msg && HandleKey(msg->message, msg->wParam)) return true;
    return ui::Window::PreTranslateMessage(msg);
}

ui::LRESULT CQXHtmlPage::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_SIZE:
            if (host_ && host_->m_hWnd) {
                ui::Rect client;
                GetClientRect(&client);
                host_->MoveWindow(client, true);
            }
            break;
        case ui::WM_ERASEBKGND:
            // Erasing is skipped because the browser is sized to fill the whole client area.
            return 0;
        case ui::WM_MOUSEACTIVATE: {
            // When the window named by the message is itself a view, the default handling applies.
            if (dynamic_cast<ui::View*>(ui::Window::FromHandlePermanent(ui::HWND(wParam)))) break;
            // A click in the browser brings the page's window forward but does not make the
            // page the frame's active view, which would take the focus from the browser.
            for (ui::HWND up = ui::GetParent(m_hWnd); up; up = ui::GetParent(up)) {
                if (auto* child = dynamic_cast<ui::MDIChildWnd*>(ui::Window::FromHandlePermanent(up))) {
                    ui::MDIFrameWnd* main = child->GetMDIFrame();
                    // A window that is already active is not activated again.
                    if (main && main->MDIGetActive() != child) child->MDIActivate();
                    break;
                }
            }
            return 0;
        }
        case ui::WM_COMMAND: {
            const ui::UINT id = ui::LOWORD(wParam);
            if (id >= kHtmlCommandFirst && id <= kHtmlCommandLast) {
                ui::Window* frame = activeFrame ? activeFrame() : nullptr;
                if (!frame) return 0;
                if (id == kPageBackCommand) {
                    // Back: the next page window becomes active and refreshes its page.
                    if (shell::CMainFrame* main = shell::GetMainFrame()) main->MDINext();
                    // The active frame is asked for again, since the switch above has changed it.
                    if (auto* page = dynamic_cast<CQXChildFrame*>(activeFrame ? activeFrame() : nullptr))
                        page->RefreshPage();
                    return 0;
                }
                // The whole parameter is passed on, not just the id, so the notification code in
                // its upper half is kept.
                frame->SendMessage(ui::WM_COMMAND, wParam, lParam);
                return 0;
            }
            break;
        }
        default:
            break;
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}
