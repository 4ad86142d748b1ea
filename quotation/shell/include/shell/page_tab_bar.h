// The bar of page tabs along the bottom of the main frame: one tab per page frame, named by the
// instrument the page shows or else by the page's title; a click activates that page.
#pragma once

#include <string>
#include <vector>

#include "ui/control_bars.h"
#include "ui/ctl_tab.h"

namespace ui {
class FrameWnd;
class MDIFrameWnd;
}

namespace shell {

class CPageTabBar : public ui::ControlBar {
    BASE_RUNTIME_CLASS_ABSTRACT(CPageTabBar, ui::ControlBar)
    CPageTabBar();
    ~CPageTabBar() override;

    bool Create(ui::MDIFrameWnd* parent, ui::UINT id);

    void AddPage(ui::FrameWnd* page, const std::string& title);
    void RemovePage(ui::FrameWnd* page);
    // The page's entry from what its view shows: the instrument code when it has one, else the
    // page's title.
    void UpdatePage(ui::FrameWnd* page, const std::string& instrumentCode, const std::string& title);
    void SelectPage(ui::FrameWnd* page);

    int PageCount() const { return int(m_pages.size()); }
    std::string PageText(int index) const;
    ui::TabCtrl& Tabs() { return m_tabs; }

    ui::Size CalcFixedLayout(bool stretch, bool horz) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    int IndexOf(ui::FrameWnd* page) const;
    void OnTabChosen();

    ui::MDIFrameWnd* m_frame = nullptr;
    ui::TabCtrl m_tabs;
    std::vector<ui::FrameWnd*> m_pages;
};

}  // namespace shell
