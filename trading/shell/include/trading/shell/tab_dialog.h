// A borderless child dialog whose client area is one tab strip; each tab shows an existing
// window. A derived class says which windows become tabs; the container only re-parents them,
// their owners create and destroy them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "trading/shell/base_dialog.h"
#include "trading/shell/tab_strip.h"

namespace trading::shell {

inline constexpr int kTabStripId = 1046;
inline constexpr ui::UINT kTabDialogTemplate = 131;

using TabPage = std::pair<ui::Window*, std::string>;  // (page window, title)

class CTabDlg : public CBaseDialog {
  public:
    // Creates the container as a child of the parent.
    bool CreatePanel(ui::Window* parent);
    // One tab at the end.
    void AddTab(const std::string& title, ui::Window* page);
    // Replaces every tab: each page moves into the strip; the first tab is selected. With
    // relayout the pages are sized to the strip at once.
    void SetTabs(const std::vector<TabPage>& pages, bool relayout);
    // The derived container's tabs again, laid out at once (after a change of layout).
    void Rebuild() { BuildTabs(true); }
    // Lays the strip and its pages out over the present client area.
    void Relayout();
    CMyTabCtrl& Tabs() { return tabs; }
    // Brings the tab of that title to the front; false when there is none.
    bool SelectTab(const std::string& title);

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  protected:
    // Puts the derived container's tabs in (run by the initialisation, and by owners after a
    // change of layout).
    virtual void BuildTabs(bool relayout) = 0;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;
    void LayoutPages();

    CMyTabCtrl tabs;
};

}  // namespace trading::shell
