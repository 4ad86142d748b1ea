// The right side of a chart page: the small panels under an instrument's title and quote form
// (ticks, price ladder, a small intraday trend, the market index trend, the cost distribution,
// the Hong Kong and futures tables), the region holding
// one cost-distribution figure, and the manager that shows the panels the page kind needs.
#pragma once

#include <cstdint>
#include <vector>

#include "regions/region_base.h"
#include "regions/side_forms.h"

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
    kPanelStrip = 40005,
    kPanelCostDistribution = 40008,
    kPanelTicksBelowTitle = 40010,
    kPanelHongKongQuote = 40012,
    kPanelHongKongOrder = 40013,
    kPanelBuyBrokerCodes = 40014,
    kPanelSellBrokerCodes = 40015,
    kPanelBuyBrokerNames = 40016,
    kPanelSellBrokerNames = 40017,
    kPanelHongKongRelated = 40018,
    kPanelHongKongStatic = 40019,
    kPanelHongKongValue2 = 40020,
    kPanelHongKongQuote2 = 40021,
    kPanelHongKongStatic2 = 40022,
    kPanelHongKongValue = 40023,
    kPanelFuturesValue = 40024,
    kPanelFuturesTicks = 40025,
    kPanelFuturesForm = 40026,
    kPanelForeignForm = 40027,
    kPanelFuturesTotal = 40028,
    kPanelWholeSideWindow = 40033,
    kPanelQuoteFormOnly = 40039,
    kPanelTitleOnly = 40040,
};
// The Hong Kong tables' panel ids run from the first quote table to the second value table.
inline constexpr int kPanelFirstHongKong = kPanelHongKongQuote;
inline constexpr int kPanelLastHongKong = kPanelHongKongValue;
// The page's side windows (finance data, ex-rights and others): the view shows them.
inline constexpr int kPanelFirstSideWindow = 40029;
inline constexpr int kPanelLastSideWindow = 40035;
// The strip of panel 40005 under the title.
inline constexpr int kPanelStripHeight = 20;

// Commands of the broker tables' menu.
inline constexpr unsigned kCmdBrokerNamesChinese = 29999;
inline constexpr unsigned kCmdBrokerNamesEnglish = 30000;
inline constexpr unsigned kCmdBrokerCodes = 30001;
// The view message with the tick panel's rectangle.
inline constexpr int kViewMessageTickPanelRect = 30029;
// The send mode of the panels' requests: from the store too, pushes kept.
inline constexpr uint32_t kPanelSendFlags = 0x0801;

// What the view is told with a panel id: the instrument and the panel's rectangle.
struct RightPanelNotice {
    const StockUserInfo* instrument = nullptr;
    ui::Rect rect;
};
inline constexpr int kTickRequestCount = 500;
inline constexpr uint16_t kTickRequestType = 0x0603;
inline constexpr uint16_t kPastTickRequestType = 0x0604;
inline constexpr size_t kTickRequestSize = 36;
inline constexpr size_t kPastTickRequestSize = 44;
inline constexpr size_t kTickPushRegistrationSize = 28;

// The one cost-distribution figure of the right-bottom panels.
class CCutRUserDefine : public CCutRegion {
    BASE_RUNTIME_CLASS(CCutRUserDefine, CCutRegion, 1)

  public:
    CCutRUserDefine() = default;
    CCutRUserDefine(const ui::Rect& rect, const StockUserInfo* instrument, CQXView* view);
    ~CCutRUserDefine() override;

    CDrawTechKLine* AddFigureWithId(uint32_t id);
    int RecalcLayout(const ui::Rect& rect, CQXView* view, int keepProportions) override;
    void OnCompileUpdate(CQXView* view, int code, intptr_t data) override;
    // The figure (flag set) or the region itself; the page frame remembers the figure as its
    // cost-distribution figure.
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
    void DeleteContents() override;
    // The nested regions' figures go into the view's list and out of it with the panels.
    int AttachView(CQXView* view, int addSelf) override;
    void RemoveFromView(int keep, int removeSelf) override;
    void OnCommData(const CommData* data, CQXView* view) override;
    int OnLButtonDown(unsigned flags, int x, int y, CQXView* view) override;
    int OnLButtonUp(unsigned flags, int x, int y, CQXView* view) override;
    int OnMouseMove(unsigned flags, int x, int y, CQXView* view) override;
    int OnRButtonUp(unsigned flags, int x, int y, CQXView* view) override;
    int OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) override;
    int OnKeyDown(unsigned key, unsigned b, unsigned c, CQXView* view) override;
    int OnMouseWheel(unsigned flags, short delta, ui::Point point) override;
    int OnCommand(unsigned command, void* argument) override;
    int GetContextMenuId(int x, int y) override;
    StockUserInfo* GetStock() const override;
    // The help key of the form or panel under the point, else the region's.
    std::string GetHelpKeyAt(ui::Point point) const;

    // Shows a panel; 0 when it is the current one.
    int SelectPanel(int id);
    void SetPageKind(int kind);
    int GetCurrentPanel() const { return current_; }
    bool IsPanelExpanded(int id) const;
    // The quote form and the tick list for the instrument's kind.
    void ChoosePanels();
    CQXBase* GetMainForm() const { return mainForm_; }
    CDrawRStockTick* GetTickPanel() const { return tickPanel_; }
    CCutBase* GetPanelRegion(int id) const;
    // Sends the quote form's request.
    void RequestMainForm();

    // The panels, made on first use (null when they cannot be made).
    CDrawRStockTitle* Title();
    CDrawRStockForm* StockForm(int kind);  // 1 stock, 2 bond, 3 fund
    CDrawRIndexForm* IndexForm();
    CDrawRStockTick* TickList(int n);      // 1 to 4
    CCutStockTrend* SmallTrend();
    CCutStockTrend* IndexTrend();
    CCutRUserDefine* UserDefine();
    CQXDrawObj* FuturesForm(bool deferredGold);
    CQXDrawObj* ForeignForm();
    CQXDrawObj* PriceLadder();
    CQXDrawObj* FuturesValue();
    CQXDrawObj* FuturesTotalTable();
    CQXDrawObj* HongKongForm();
    // The Hong Kong table of a panel id (kPanelFirstHongKong to kPanelLastHongKong).
    CQXDrawObj* HongKongTable(int id);

  private:
    template <typename T>
    T* Keep(std::unique_ptr<T> panel);
    CQXDrawObj* MakeSideForm(CQXDrawObj** slot, const SideFormSetup& setup);
    // The request of one panel as if it were current.
    RequestPacket PanelRequest(int id, int sequence, int16_t* length,
                               std::vector<StockUserInfo*>* list,
                               std::vector<RequestPacket>* packets,
                               std::vector<int16_t>* lengths);
    // The quote form's request, with the current panel's when withCurrentPanel.
    void SendRequests(bool withCurrentPanel);
    RequestPacket TickRequest(int sequence, int16_t* length, std::vector<RequestPacket>* packets,
                              std::vector<int16_t>* lengths);
    void ShowPanels(const ui::Rect& panelRect, bool hideForm);
    // The current side window gets the panel area, the others are hidden by the view.
    void NotifySideWindows(const ui::Rect& area);
    void AnnouncePanel();
    CQXBase* CurrentPanelObject() const;
    std::vector<CCutRegion*> NestedRegions() const;
    CQXDrawObj* BrokerTable(int id) const;
    bool CanHostTable() const;
    // A form the view hosting tables leaves out unless its own panel is current.
    bool LeftOut(int ownPanel) const;
    static uint16_t ExpandedBit(int id);

    CDrawRStockTitle* title_ = nullptr;
    CDrawRStockForm* stockForms_[3] = {};
    CDrawRIndexForm* indexForm_ = nullptr;
    CDrawRStockTick* tickLists_[4] = {};
    CCutStockTrend* smallTrend_ = nullptr;
    CCutStockTrend* indexTrend_ = nullptr;
    CCutRUserDefine* userDefine_ = nullptr;
    CQXDrawObj* futuresForms_[2] = {};  // A, B (deferred gold)
    CQXDrawObj* foreignForm_ = nullptr;
    CQXDrawObj* priceLadder_ = nullptr;
    CQXDrawObj* futuresValue_ = nullptr;
    CQXDrawObj* futuresTotal_ = nullptr;
    CQXDrawObj* hongKongForm_ = nullptr;
    CQXDrawObj* hongKongTables_[kPanelLastHongKong - kPanelFirstHongKong + 1] = {};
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
    int OnLButtonDown(unsigned flags, int x, int y, CQXView* view) override;
    int OnLButtonUp(unsigned flags, int x, int y, CQXView* view) override;
    int OnMouseMove(unsigned flags, int x, int y, CQXView* view) override;
    int OnRButtonUp(unsigned flags, int x, int y, CQXView* view) override;
    int OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) override;
    int OnSetCursor(unsigned flags, int x, int y, CQXView* view) override;
    int OnKeyDown(unsigned key, unsigned b, unsigned c, CQXView* view) override;
    int OnMouseWheel(unsigned flags, short delta, ui::Point point) override;
    int OnCommand(unsigned command, void* argument) override;
    int GetContextMenuId(int x, int y) override;
    void OnCompileUpdate(CQXView* view, int code, intptr_t data) override;
    // A non-zero flag clears the embedded style of the current panel, zero sets it.
    void SetStandalone(int flag);
    std::string GetHelpKeyAt(ui::Point point) const;

    void SelectPanelsForInstrument(const StockUserInfo* instrument);
    void CreatePanels(int pageKind);
    int SelectPanel(int id);
    // 0 for the manager's own key (or a missing one), else the sign of the first differing byte.
    int CompareInstrument(const CodeInfo* key) const;
    int GetPageKind() const { return pageKind_; }
    CCutRegion* GetCurrentPanel() const { return current_; }
    CCutRBottom* GetFirstPanel() const { return bottom_; }
    CCutBase* GetPanelRegion(int id) const;
    static bool IsBottomPanelKind(int kind) {
        return kind == 3 || kind == 4 || kind == 15 || kind == 17;
    }

  private:
    // The panel of a page kind, made on first use. pageSet: the kind the page sets (kind 17
    // keeps the bottom panels; kind 5 on a compact page takes the index trend).
    CCutRegion* PanelOfKind(int kind, bool pageSet);
    void Detach();
    void Show(CCutRegion* panel);

    int pageKind_ = 0;
    CCutRBottom* bottom_ = nullptr;
    CCutRMajorIndexTech* indexTech_ = nullptr;
    CCutRMajorIndexTrend* indexTrend_ = nullptr;
    CCutRMajorIndexADLBBI* indexIndicator_ = nullptr;
    CCutRegion* current_ = nullptr;
};
