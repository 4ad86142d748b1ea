// The panel windows of a chart page's right side: a plain child window per tab that owns one
// small grid, tells it the page's instrument, asks the quote server for what the grid shows and
// hands keys and double clicks on to the page.
#pragma once

#include <memory>

#include "pages/right_tab_strip.h"
#include "panels/right_grids.h"
#include "ui/window.h"

inline constexpr int kOrderBookGridId = 1001;
inline constexpr int kFinanceGridId = 1002;
inline constexpr int kPlacingGridId = 1003;
inline constexpr int kOrderBookRowHeight = 86;
inline constexpr int kFirstPanelTab = 40029;
inline constexpr int kLastPanelTab = 40035;

class CDefRightBase : public ui::Window, public RightPanelContent {
  public:
    CDefRightBase();
    ~CDefRightBase() override;

    bool Create(ui::Window* parent, int tabId);
    virtual void DestroyGrid();
    virtual void OnPanelKeyDown(ui::UINT key);
    virtual void OnPanelDoubleClick(ui::UINT flags, ui::Point pt);
    // A tab command of the strip's range with an instrument makes it the panel's.
    virtual void OnTabCommand(int code, StockUserInfo* stock);
    virtual void SetStock(StockUserInfo* stock);
    virtual CGridRightBase* CreateGrid() { return nullptr; }
    virtual void LayoutGrid(const ui::Rect& rect);

    // RightPanelContent: the page's instrument, by its code.
    void ShowStock(int pageId, const CodeInfo& code) override;

    CGridRightBase* Grid() const { return grid_.get(); }
    StockUserInfo* Stock() const { return stock_; }
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  protected:
    // Creates the grid window of the class with the panel's style and keeps it.
    template <class Grid>
    Grid* MakeGrid(int controlId);
    // Builds the grid's requests and sends them through the page frames' sender.
    void SendPanelRequests(std::vector<RequestPacket>& packets, std::vector<int16_t>& lengths);

    StockUserInfo* stock_ = nullptr;
    std::unique_ptr<CGridRightBase> grid_;
    int tabId_ = 0;
};

class CDefBuySellOrder : public CDefRightBase {
  public:
    CGridRightBase* CreateGrid() override;
    void SetStock(StockUserInfo* stock) override;
};

class CDefFinance : public CDefRightBase {
  public:
    CGridRightBase* CreateGrid() override;
    void SetStock(StockUserInfo* stock) override;
};

class CDefRightChartValue : public CDefRightBase {
  public:
    CGridRightBase* CreateGrid() override;
    void SetStock(StockUserInfo* stock) override;
};

class CDefRightPlacing : public CDefRightBase {
  public:
    CGridRightBase* CreateGrid() override;
    void SetStock(StockUserInfo* stock) override;
};

// The panel makers of the tab ids, for the right tab strip and the chart cells.
void InstallRightPanels();
