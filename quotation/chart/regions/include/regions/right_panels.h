// The right side of a chart page: the small panels under a stock's title and quote form (ticks,
// a small intraday trend, the market index trend, the cost distribution), the region holding
// one cost-distribution figure, and the manager that shows the panels the page kind needs.
#pragma once

#include <cstdint>
#include <vector>

#include "regions/region_base.h"

class CDrawRStockTitle;
class CDrawRStockForm;
class CDrawRIndexForm;
class CDrawRStockTick;
class CDrawTechKLine;
class CCutStockTrend;
class CCutRMajorIndexTech;
class CCutRMajorIndexTrend;
class CCutRMajorIndexADLBBI;

// Panel ids of the panel menu and the page.
enum RightPanel : int {
    kPanelQuoteForm = 40000,
    kPanelTicks = 40001,
    kPanelPriceLadder = 40002,
    kPanelSmallTrend = 40003,
    kPanelIndexTrend = 40004,
    kPanelCostDistribution = 40008,
    kPanelTicksBelowTitle = 40010,
    kPanelFuturesTicks = 40025,
    kPanelTitleOnly = 40040,
};
// The page's side windows (finance data, ex-rights and others): the view shows them.
inline constexpr int kPanelFirstSideWindow = 40029;
inline constexpr int kPanelLastSideWindow = 40035;

// What the view is told with a panel id: the instrument and the panel's rectangle.
struct RightPanelNotice {
    const StockUserInfo* instrument = nullptr;
    ui::Rect rect;
};
inline constexpr int kTickRequestCount = 500;
inline constexpr uint16_t kTickRequestType = 0x0603;
inline constexpr uint16_t kPastTickRequestType = 0x0604;

// The one cost-distribution figure of the right-bottom panels.
class CCutRUserDefine : public CCutRegion {
    BASE_RUNTIME_CLASS(CCutRUserDefine, CCutRegion, 1)

  public:
    CCutRUserDefine() = default;
    CCutRUserDefine(const ui::Rect& rect, const StockUserInfo* instrument, CQXView* view);

    CDrawTechKLine* AddFigureWithId(uint32_t id);
    int RecalcLayout(const ui::Rect& rect, CQXView* view, int keepProportions) override;
    // The figure (flag set) or the region itself.
    CQXBase* GetSubRegion(int flag);
    CDrawTechKLine* GetFigure() const { return figure_; }

  private:
    CDrawTechKLine* figure_ = nullptr;
};

class CCutRBottom : public CCutRegion {
    BASE_RUNTIME_CLASS(CCutRBottom, CCutRegion, 1)

  public:
    CCutRBottom();
    CCutRBottom(const ui::Rect& rect, const StockUserInfo* instrument, CQXView* view);

    int RecalcLayout(const ui::Rect& rect, CQXView* view, int keepProportions) override;
    int MoveRect(const ui::Rect& rect, CQXView* view) override;
    int ChangeStock(const StockUserInfo* instrument) override;
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length,
                                    int panel, std::vector<StockUserInfo*>* list,
                                    std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) override;
    void RequestData() override;
    void OnCommData(const CommData* data, CQXView* view) override;
    int OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) override;
    int OnKeyDown(unsigned key, unsigned b, unsigned c, CQXView* view) override;
    int OnMouseWheel(unsigned flags, short delta, ui::Point point) override;
    StockUserInfo* GetStock() const override;

    // Shows a panel (nothing when it is the current one).
    void SelectPanel(int id);
    void SetPageKind(int kind);
    int GetCurrentPanel() const { return current_; }
    bool IsPanelExpanded(int id) const;
    // The quote form and the tick list for the instrument's kind.
    void ChoosePanels();
    CQXBase* GetMainForm() const { return mainForm_; }
    CDrawRStockTick* GetTickPanel() const { return tickPanel_; }
    CCutBase* GetPanelRegion(int id) const;

    // The panels, made on first use.
    CDrawRStockTitle* Title();
    CDrawRStockForm* StockForm(int kind);  // 1 stock, 2 bond, 3 fund
    CDrawRIndexForm* IndexForm();
    CDrawRStockTick* TickList(int n);      // 1 to 4
    CCutStockTrend* SmallTrend();
    CCutStockTrend* IndexTrend();
    CCutRUserDefine* UserDefine();

  private:
    template <typename T>
    T* Keep(std::unique_ptr<T> panel);
    void ShowPanels();
    // The current side window gets the panel area, the others are hidden by the view.
    void NotifySideWindows(const ui::Rect& area);
    CQXBase* CurrentPanelObject() const;
    static uint16_t ExpandedBit(int id);

    CDrawRStockTitle* title_ = nullptr;
    CDrawRStockForm* stockForms_[3] = {};
    CDrawRIndexForm* indexForm_ = nullptr;
    CDrawRStockTick* tickLists_[4] = {};
    CCutStockTrend* smallTrend_ = nullptr;
    CCutStockTrend* indexTrend_ = nullptr;
    CCutRUserDefine* userDefine_ = nullptr;
    CQXBase* mainForm_ = nullptr;
    CDrawRStockTick* tickPanel_ = nullptr;
    CCutRegion* delegate_ = nullptr;
    std::vector<CQXBase*> panels_;  // in creation order; owned by the figure array
    uint16_t expanded_ = 0;
    int pageKind_ = -1;
    int current_ = -1;
};

class CCutRMainManager : public CCutRegion {
    BASE_RUNTIME_CLASS(CCutRMainManager, CCutRegion, 1)

  public:
    CCutRMainManager() = default;
    CCutRMainManager(int pageKind, const StockUserInfo* instrument, CQXView* view);

    void Serialize(base::Archive& ar) override;
    int RecalcLayout(const ui::Rect& rect, CQXView* view, int keepProportions) override;
    int MoveRect(const ui::Rect& rect, CQXView* view) override;
    int AttachView(CQXView* view, int addSelf) override;
    int ChangeStock(const StockUserInfo* instrument) override;
    StockUserInfo* GetStock() const override;
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length,
                                    int flag, std::vector<StockUserInfo*>* list,
                                    std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) override;
    void RequestData() override;
    void OnCommData(const CommData* data, CQXView* view) override;
    int OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) override;
    int OnKeyDown(unsigned key, unsigned b, unsigned c, CQXView* view) override;
    int OnMouseWheel(unsigned flags, short delta, ui::Point point) override;
    int OnCommand(unsigned command, void* argument) override;

    void SelectPanelsForInstrument(const StockUserInfo* instrument);
    void CreatePanels(int pageKind);
    int SelectPanel(int id);
    // 0 for the manager's own key (or a missing one), else the sign of the first differing byte.
    int CompareInstrument(const CodeInfo* key) const;
    int GetPageKind() const { return pageKind_; }
    CCutRegion* GetCurrentPanel() const { return current_; }
    CCutRBottom* GetFirstPanel() const { return bottom_; }
    static bool IsBottomPanelKind(int kind) {
        return kind == 3 || kind == 4 || kind == 15 || kind == 17;
    }

  private:
    CCutRegion* PanelOfKind(int kind);
    void Show(CCutRegion* panel);

    int pageKind_ = 0;
    CCutRBottom* bottom_ = nullptr;
    CCutRMajorIndexTech* indexTech_ = nullptr;
    CCutRMajorIndexTrend* indexTrend_ = nullptr;
    CCutRMajorIndexADLBBI* indexIndicator_ = nullptr;
    CCutRegion* current_ = nullptr;
};
