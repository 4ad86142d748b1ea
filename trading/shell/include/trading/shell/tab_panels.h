// The four tab panels of the main window (upper left with the order panel and its "操作▼"
// button, upper right, lower left, lower right with the list pages the main form assigns them),
// on a small tab container: a dialog whose tab strip fills it and shows one page per tab.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "trading/shell/base_dialog.h"
#include "trading/shell/tab_strip.h"
#include "ui/controls.h"
#include "ui/gdi.h"

namespace trading::shell {

inline constexpr int kTabStripId = 1046;
inline constexpr int kOrderMenuButton = 21355;

using TabPage = std::pair<ui::Window*, std::string>;  // (page window, title)

// The page titles of a tab set from section "Display" of the user's settings file: with
// "UIStyle" 0 "UpRightTab", "DownLeftTab", "DownRightTab" (each with its default); otherwise the
// upper-right panel alone gets "UpRightTab2" and the lower ones nothing.
std::vector<std::string> PanelPageTitles(const std::string& userIni, const std::string& tabSet);

// What the panels ask of the main form and of the order entry.
class TabPanelHost {
  public:
    virtual ~TabPanelHost() = default;
    // The (page, title) pairs of a tab set, in its order.
    virtual std::vector<TabPage> PagesFor(const std::string& tabSet) = 0;
    // The order panel, made as a child of the parent; null when there is none.
    virtual ui::Window* CreateOrderPanel(ui::Window* parent) = 0;
    // The order panel floats as a window of its own.
    virtual void FloatOrderPanel() = 0;
};

// A dialog with a tab strip over its whole client area and the windows of its tabs.
class CTabDlg : public CBaseDialog {
  public:
    bool CreatePanel(ui::Window* parent);
    void AddTab(const std::string& title, ui::Window* page);
    // Removes the present tabs, re-parents each page into the strip and adds its tab.
    void BuildTabs(const std::vector<TabPage>& pages, int selection);
    CMyTabCtrl& Tabs() { return tabs; }

    bool OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  protected:
    virtual void BuildTabPages() {}
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;
    void LayoutPages();

    CMyTabCtrl tabs;
};

// A panel of list pages: upper right, lower left or lower right.
class CListTabPanel : public CTabDlg {
  public:
    CListTabPanel(TabPanelHost& host, std::string tabSet) : host_(host), tabSet_(std::move(tabSet)) {}
    const std::string& TabSet() const { return tabSet_; }

  protected:
    void BuildTabPages() override { BuildTabs(host_.PagesFor(tabSet_), 0); }

  private:
    TabPanelHost& host_;
    std::string tabSet_;
};

class CUpRightPanel : public CListTabPanel {
  public:
    explicit CUpRightPanel(TabPanelHost& host) : CListTabPanel(host, "UpRightTab") {}
};
class CDownLeftPanel : public CListTabPanel {
  public:
    explicit CDownLeftPanel(TabPanelHost& host) : CListTabPanel(host, "DownLeftTab") {}
};
class CDownRightPanel : public CListTabPanel {
  public:
    explicit CDownRightPanel(TabPanelHost& host) : CListTabPanel(host, "DownRightTab") {}
};

class CUpLeftPanel : public CTabDlg {
  public:
    explicit CUpLeftPanel(TabPanelHost& host) : host_(host) {}
    ui::Button& MenuButton() { return button_; }
    ui::Window* OrderPanel() const { return orderPanel_; }

    bool OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  protected:
    void BuildTabPages() override;

  private:
    void PlaceButton();
    TabPanelHost& host_;
    ui::Window* orderPanel_ = nullptr;
    ui::Button button_;
    ui::Font buttonFont_;
};

}  // namespace trading::shell
