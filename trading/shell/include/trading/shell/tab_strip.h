// The tab strip of the tab container dialogs and of the customer-data panel: one page window
// per tab, the selected one shown, and a tab marked in the highlight colour while its page lists
// a working order (message 2037 from the page, wParam its ui::Window*).
#pragma once

#include <string>
#include <vector>

#include "ui/ctl_misc.h"

namespace trading::shell {

class CMyTabCtrl : public ui::TabCtrl {
  public:
    void AddTab(int position, const std::string& title, ui::Window* page);
    void RemoveAllTabs();
    void ShowSelectedPage();
    bool SetTabText(int index, const std::string& text);
    int PageCount() const { return int(pages.size()); }
    // The index of the tab of that title (as added), or -1.
    int FindTab(const std::string& title) const;
    ui::Window* Page(int index) const {
        return index >= 0 && index < int(pages.size()) ? pages[size_t(index)] : nullptr;
    }
    // The colour a tab is drawn in (the window colour unless marked).
    ui::COLORREF TabColour(int index) const;

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    std::vector<ui::Window*> pages;
    std::vector<std::string> titles_;
    std::vector<ui::COLORREF> colours_;
};

// The highlight colour of marked tabs (the settings object's; red unless set otherwise).
ui::COLORREF TabHighlightColour();
void SetTabHighlightColour(ui::COLORREF colour);

}  // namespace trading::shell
