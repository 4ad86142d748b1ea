// The main trading form inside the main window (docked, with a "系统" button at its left) and
// its layout: the main panel splits the upper
// panel (order entry beside one tab area) from the lower panel (two tab areas). The form owns the
// trade lists and hands them to the tab areas by the names of the user's settings file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "trading/shell/base_dialog.h"
#include "trading/shell/splitter.h"
#include "trading/shell/tab_panels.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/menu.h"

namespace trading::shell {

inline constexpr int kMainPanelSplitterId = 1267;
inline constexpr int kUpPanelSplitterId = 1268;
inline constexpr int kDownPanelSplitterId = 1269;
inline constexpr int kFormSystemButton = 1200;

// The names of the trade lists, as the tab-area settings name them.
inline constexpr const char* kTradeListNames[] = {"报单流水", "预埋单", "服务器预埋单", "资金",
                                                  "持仓",     "库存",   "成交流水"};

// Sent to the order panel: take the instrument of the host (wParam: the code, a std::string).
inline constexpr ui::UINT kMsgOrderPanelInstrument = 0x8000 + 0x71;
// Sent to the order panel: float (wParam non-zero) or dock it.
inline constexpr ui::UINT kMsgOrderPanelFloat = 1140;

// Makers of the windows the order entry owns: the order panel and the trade lists by name, each
// created as a hidden child of the given parent. Unset, or a null result: an empty page.
struct TradeWindowMakers {
    std::function<std::unique_ptr<ui::Window>(ui::Window* parent)> orderPanel;
    std::function<std::unique_ptr<ui::Window>(const std::string& name, ui::Window* parent)>
        listPage;
    // The quotation list above the trading form, a visible child of the main window.
    std::function<std::unique_ptr<ui::Window>(ui::Window* parent)> quotationList;
};
void SetTradeWindowMakers(TradeWindowMakers makers);
const TradeWindowMakers& GetTradeWindowMakers();

// The order panel's width: wider when the five best prices always show.
int OrderPanelWidth(bool alwaysShowFiveLevels);

// A panel whose splitter fills it.
class CSplitPanel : public CBaseDialog {
  public:
    explicit CSplitPanel(ui::UINT templateId) : templateId_(templateId) {}
    bool CreateIn(ui::Window* parent);
    CSSplitter& Splitter() { return splitter_; }

  protected:
    DECLARE_MESSAGE_MAP()
    void OnOK() override {}
    void OnCancel() override {}
    void OnSize(ui::UINT type, int cx, int cy);

    CSSplitter splitter_;

  private:
    ui::UINT templateId_;
};

class CUpPanel : public CSplitPanel {
  public:
    explicit CUpPanel(TabPanelHost& host);
    // The order panel's minimum width again after "AlwayShowBS5" changed.
    void ApplyOrderPanelWidth();
    // While the order panel floats only the other pane shows (by "OrderPosition"); docked again,
    // both.
    void ShowOrderSide(bool shown);
    CUpLeftPanel& UpLeft() { return upLeft_; }
    CUpRightPanel& UpRight() { return upRight_; }

  protected:
    bool OnInitDialog() override;

  private:
    CUpLeftPanel upLeft_;
    CUpRightPanel upRight_;
};

class CDownPanel : public CSplitPanel {
  public:
    explicit CDownPanel(TabPanelHost& host);
    CDownLeftPanel& DownLeft() { return downLeft_; }
    CDownRightPanel& DownRight() { return downRight_; }

  protected:
    bool OnInitDialog() override;

  private:
    CDownLeftPanel downLeft_;
    CDownRightPanel downRight_;
};

class CMainPanel : public CSplitPanel {
  public:
    explicit CMainPanel(TabPanelHost& host);
    // Rebuilds the tab areas and shows or hides the lower panel for the display style.
    void ApplyUIStyle();
    CUpPanel& Up() { return up_; }
    CDownPanel& Down() { return down_; }

  protected:
    bool OnInitDialog() override;

  private:
    CUpPanel up_;
    CDownPanel down_;
};

// The form's placement as the application profile keeps it ("TradeForm"/"WindowPos"): a
// minimised form is stored shown, and one that restores to maximised is stored maximised.
std::string TradeFormPlacementText(const ui::WINDOWPLACEMENT& placement);
// The least height the form can be sized to: 380 for the classic layout, 280 for the others.
int TradeFormMinHeight(int uiStyle);

class CZQTradeForm2Dlg : public ui::Dialog, public TabPanelHost {
  public:
    CZQTradeForm2Dlg();
    ~CZQTradeForm2Dlg() override;
    bool CreateIn(ui::Window* parent);
    // The instrument the host selected (the order panel takes it).
    void SelectInstrument(const std::string& code);
    const std::string& SelectedInstrument() const { return instrument_; }
    // The trade list of a tab name, or null (unknown name, or a list this session has not).
    ui::Window* FindTabWindow(const std::string& name) const;
    ui::Window* OrderPanelWindow() const { return orderPanel_.get(); }
    CMainPanel& MainPanel() { return mainPanel_; }
    ui::Button& SystemButton() { return systemButton_; }
    // The docked form's "系统" menu: the main window's commands.
    static ui::HMENU BuildSystemMenu();

    // The pages of a tab set: the lists its settings name, in their order.
    std::vector<TabPage> PagesFor(const std::string& tabSet) override;
    ui::Window* CreateOrderPanel(ui::Window* parent) override;
    void FloatOrderPanel() override;

  protected:
    DECLARE_MESSAGE_MAP()
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    void OnSize(ui::UINT type, int cx, int cy);
    void OnGetMinMaxInfo(ui::MINMAXINFO* info);
    void OnDestroy();

  private:
    struct TradeList;
    std::vector<std::unique_ptr<TradeList>> lists_;
    std::unique_ptr<ui::Window> orderPanel_;
    CMainPanel mainPanel_;
    ui::Button systemButton_;
    std::string instrument_;
};

}  // namespace trading::shell
