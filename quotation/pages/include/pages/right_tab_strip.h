// The tab strip of the right-hand panel page: one single-character tab per small panel about the
// current instrument (tick details, index, chart values, rights issues, cost distribution,
// finance figures ...), each tab carrying its page id. The tabs follow the kind of instrument
// and the page's view type.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "pages/cool_tab.h"

inline constexpr int kRightPageQuote = 40000;
inline constexpr int kRightPageTicks = 40001;
inline constexpr int kRightPageTrend = 40003;
inline constexpr int kRightPageIndex = 40004;
inline constexpr int kRightPageCost = 40008;
inline constexpr int kRightPageFinance = 40030;
inline constexpr int kRightPageOrderBook = 40031;
inline constexpr int kRightPagePlacing = 40032;
inline constexpr int kRightPageBigOrders = 40033;
inline constexpr int kRightPageChartValue = 40034;
// The chart option bit of the cost distribution drawn inside the chart (then it gets no tab).
inline constexpr uint64_t kChartOptionCostInChart = 0x200000;

// The tab text (short) or the panel's name (long) of a page id; empty for an unknown id.
std::string GetRightPageTitle(int pageId, bool shortForm);

// The page that owns the panels, by page id.
class RightPanelOwner {
  public:
    virtual ~RightPanelOwner() = default;
    virtual ui::Window* FindPanel(int pageId) = 0;
    // Takes the panel; answers it, or null when the owner already holds one under the id (the
    // new one is then destroyed).
    virtual ui::Window* AddPanel(int pageId, std::unique_ptr<ui::Window> panel) = 0;
    virtual ui::Window* PanelParent() = 0;
    // The page's view type (the defaults leave out the cost distribution on some).
    virtual int ViewType() const { return -1; }
};

// A panel window that shows an instrument's data (the panel classes implement it).
class RightPanelContent {
  public:
    virtual ~RightPanelContent() = default;
    virtual void ShowStock(int pageId, const CodeInfo& code) = 0;
};

// Makes the panel window of a page id (the panel classes plug in here); null for none.
using RightPanelMaker = std::function<std::unique_ptr<ui::Window>(int pageId)>;
void RegisterRightPanel(int pageId, RightPanelMaker maker);
// Makes the panel of a page id as a child of the owner's panel parent and hands it to the
// owner; null for an id without a panel class.
ui::Window* MakeRightPanel(RightPanelOwner* owner, int pageId);

class CTabRight : public CTavCoolTab {
  public:
    CTabRight();

    int FindTabByPageId(int pageId) const;
    void CreatePages(RightPanelOwner* owner, const std::vector<int>* ids = nullptr);
    ui::Window* AddPage(RightPanelOwner* owner, int pageId, int position = -1);
    // 1 when the tabs changed to the instrument's set with its first tab current, else 0.
    int SetPagesForStock(bool isIndex, int viewType, uint16_t market);
    int AdjustClientRect(ui::Rect* stripRect, ui::Rect* clientRect) const;
    void RemoveAllPages();
    int AddPageTab(const std::string& title, int pageId, int position = -1);
    std::vector<int> PageIds() const;
    int PageIdAt(int index) const;


  private:
    void AddRunningTab(int pageId, int* position);
    RightPanelOwner* pageOwner_ = nullptr;
    int lastViewType_ = -1;
    uint16_t lastMarket_ = 0;
};
