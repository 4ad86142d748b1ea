// An HTML view: a child window showing our own pages (local files below the program folder, or
// HTML text) in the toolkit's HTML subset. Nothing on a page is run. A clicked link goes to the
// before-navigate hook first and is followed only when the hook allows it: local pages in the
// view, http and https links handed to the desktop's opener, anything else refused.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/window.h"

namespace ui {

class HtmlView : public Window {
  public:
    HtmlView();
    ~HtmlView() override;

    bool Create(HWND parent, const Rect& rect, UINT id,
                std::uint32_t style = WS_CHILD | WS_VISIBLE | WS_TABSTOP);

    // A page: a local file in Windows form (relative to the program folder, or absolute, or a
    // "file:" link) or an http/https link. Goes through the before-navigate hook like a click.
    // False when refused (outside the program folder, another scheme, the hook said no).
    bool Navigate(const std::string& url);
    // Shows HTML text (GBK) as a page of its own; links on it resolve against the program folder.
    bool SetHtml(const std::string& gbkHtml);
    // The page shown: "file:///..." for a file, "about:blank" for HTML text or none.
    std::string GetLocationUrl() const;
    bool GoBack();
    bool GoForward();
    // The text of the page shown (GBK), for tests and copying.
    std::string GetPlainText() const;

    // Hooks (GBK texts). beforeNavigate: the link as written on the page, resolved; false cancels.
    std::function<bool(const std::string& url)> beforeNavigate;
    std::function<void(const std::string& url)> navigateComplete;
    // The link under the mouse (empty when it leaves one), for the frame's status bar.
    std::function<void(const std::string& text)> statusText;
    // http/https links the hook allowed; by default the desktop's opener. Replaceable for tests.
    std::function<bool(const std::string& url)> openExternal;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
