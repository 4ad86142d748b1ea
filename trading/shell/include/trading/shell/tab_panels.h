// The four tab panels of the main window: upper left with the order panel and its "操作▼"
// button; upper right, lower left and lower right with the list pages the main form assigns.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "trading/shell/tab_dialog.h"
#include "ui/controls.h"
#include "ui/gdi.h"

namespace trading::shell {

inline constexpr int kOrderMenuButton = 21355;
// Sent by the order panel to a list panel: bring the page of that title to the front (wParam: the
// title, a std::string).
inline constexpr ui::UINT kMsgSelectTab = 1142;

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

// A panel of list pages: upper right, lower left or lower right.
class CListTabPanel : public CTabDlg {
  public:
    CListTabPanel(TabPanelHost& host, std::string tabSet) : host_(host), tabSet_(std::move(tabSet)) {}
    const std::string& TabSet() const { return tabSet_; }
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  protected:
    void BuildTabs(bool relayout) override { SetTabs(host_.PagesFor(tabSet_), relayout); }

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
    void BuildTabs(bool relayout) override;

  private:
    void PlaceButton();
    TabPanelHost& host_;
    ui::Window* orderPanel_ = nullptr;
    ui::Button button_;
    ui::Font buttonFont_;
};

}  // namespace trading::shell
