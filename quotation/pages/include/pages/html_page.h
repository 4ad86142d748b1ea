// The HTML page: the layer's HTML view fills the page and shows the client's start page (the
// "主菜单"). Links may carry command keywords, which cancel the navigation (one of them sends
// the page frame a command). Characters typed on the page go to the page frame so that the
// keyboard wizard keeps working. Only local pages are shown; http and https links open in the
// desktop's browser through the layer.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pages/browse_window.h"
#include "pages/page_templates.h"
#include "ui/html_view.h"
#include "ui/window.h"

inline constexpr const char* kHtmlViewClass = "CQXHtmlView";
inline constexpr ui::UINT kHttpConnectCommand = 30045;
inline constexpr ui::UINT kPageBackCommand = 30020;
inline constexpr ui::UINT kHtmlCommandFirst = 29794;
inline constexpr ui::UINT kHtmlCommandLast = 30294;
inline constexpr const char* kMainMenuTitle = "主菜单";

// The text behind a keyword that starts the address's last part ('-': after the last '?', or the
// last '/' without one; another separator: after its last occurrence). An empty keyword answers
// the whole last part.
std::string GetUrlCommand(const std::string& address, const std::string& keyword, char separator);
// The first query parameter less its last character, when the address has two '&' parts.
std::string GetQueryCommand(const std::string& address);
// The start page: the profile's "首页超文本" value, else SelfMenu\webmenu.htm.
std::string StartPageUrl();

class CQXHtmlPage : public ui::Window {
  public:
    CQXHtmlPage();
    ~CQXHtmlPage() override;

    bool Create(ui::Window* parent, const ui::Rect& rect, ui::UINT id);
    ui::HtmlView* GetBrowser() const;
    // The window the browser lives in (it hands the page every navigation but the first).
    CQXBrowseWnd* GetBrowseWindow() const { return host_.get(); }
    // Navigates to the start page (read again for every page).
    bool ShowStartPage();
    void FocusBrowser();
    // Whether a navigation goes ahead; command links are cancelled (and may send a command).
    bool AllowNavigation(const std::string& url);
    // Keys and characters of the page: true when consumed here.
    bool HandleKey(ui::UINT message, ui::WPARAM key);

    // Where commands and typed characters go (the active page frame by default).
    std::function<ui::Window*()> activeFrame;

    bool PreTranslateMessage(ui::MSG* msg) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    std::unique_ptr<CQXBrowseWnd> host_;
};

// The first navigation of the process is not examined (it is the first start page).
void ResetFirstNavigationForTest();
