// The plain window the HTML page keeps its browser in. Every navigation the browser is about to
// make comes here first: the address is remembered for the process, the very first navigation
// of the process (the first start page) goes ahead unexamined, and every later one is handed to
// the page, which decides whether it goes ahead.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/html_view.h"
#include "ui/window.h"

// One navigation as the page sees it.
struct BrowseNavigation {
    std::string url;
    uint32_t flags = 0;
    std::string targetFrame;
    std::string postData;  // the posted bytes, empty without
    std::string headers;
};

inline constexpr ui::UINT kBrowserControlId = 0xE900;

class CQXBrowseWnd : public ui::Window {
  public:
    CQXBrowseWnd();
    ~CQXBrowseWnd() override;

    // The window over rect of parent with the browser filling it.
    bool Create(ui::Window* parent, const ui::Rect& rect, ui::UINT id);
    ui::HtmlView* GetBrowser() const { return browser_.get(); }

    // The page's step: false cancels the navigation.
    std::function<bool(const BrowseNavigation&)> navigate;
    // True when the navigation goes ahead.
    bool OnBeforeNavigate2(const BrowseNavigation& navigation);

    // The address of the last navigation of the process.
    static std::string LastNavigatedUrl();
    // The next navigation counts as the first of the process again.
    static void ResetFirstNavigationForTest();

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    std::unique_ptr<ui::HtmlView> browser_;
};
