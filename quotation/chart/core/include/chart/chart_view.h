// The interface through which chart objects reach the page view that hosts them, and the part of
// every page view that owns the page's regions, its object list, its page source, its option
// bits and panel switches and its records of created objects. Page views override the slots that
// touch windows; the defaults here hold the page logic common to all views.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_object.h"
#include "chart/key_manager.h"
#include "chart/page_source.h"
#include "ui/types.h"

namespace base {
class Archive;
}
namespace ui {
class DC;
}
class CQXBase;
class CCutBase;
class CQXBaseMainFrame;
class StockUserInfo;

// View option bits.
inline constexpr uint32_t kViewOptionTitleArea = 0x10;
inline constexpr uint32_t kViewOptionTabArea = 0x20;
inline constexpr uint32_t kViewOptionTrendAlways = 0x400;
inline constexpr uint32_t kViewOptionKeepIndexOnTrend = 0x10000;
inline constexpr uint32_t kViewOptionAllPanels = 0x800000;
inline constexpr uint32_t kViewOptionMultiPage = 0x1000000;

// The record of an object created for a page.
struct CreatedDrawObjInfo {
    CQXBase* object = nullptr;
    StockSourceItem source;
    StockUserInfo* stock = nullptr;
    bool owned = false;  // the object goes with the record
    ~CreatedDrawObjInfo();
};
using CreatedInfoArray = std::vector<std::unique_ptr<CreatedDrawObjInfo>>;

// The regions a view keeps, one own and one borrowed pointer each.
enum class RegionSlot : int {
    TechAnalysis,
    Trend,
    IndexTrend,
    IndexAdl,
    MulIndex1,
    MulIndex2,
    IndexCompare,
    RightManager,
    BasicInfo,
    StarField,
    Gann,
    Count
};

// The analysis period kind after (or before) `period` in the cycle 1..9; 6 for a kind outside it.
int StepPeriodKind(int period, bool forward);

class CQXView : public CKeyManager {
  public:
    CQXView();
    ~CQXView() override;
    CQXView(const CQXView&) = delete;
    CQXView& operator=(const CQXView&) = delete;

    virtual void DeleteViewObjects();
    virtual void ResetView();
    virtual void LogicalToDevicePoint(ui::Point*) {}
    virtual void LogicalToDeviceRect(ui::Rect*) {}
    virtual void DeviceToLogicalRect(ui::Rect*) {}
    virtual void DeviceToLogicalPoint(ui::Point*) {}
    virtual void ScrollToRect(int, int, int, int) {}
    virtual void DrawView(ui::DC*, const ui::Rect&) {}
    virtual void SetPageParam(const StockSourceItem& source) { pageSource_ = source; }
    virtual StockSourceItem* GetPageParam() { return &pageSource_; }
    virtual StockSourceItem GetCurrentPageSource();
    virtual void SetPeriodKind(int period);
    virtual int GetPeriodKind() const { return int(pageSource_.kind & 0xFF); }
    virtual int GetNextPeriodKind(int period) const;
    virtual int GetPrevPeriodKind(int period) const;
    virtual void GetViewRect(ui::Rect*) {}
    virtual void SetScrollExtent(int, int, int) {}
    // Repaints the object's invalid rectangle (null: the whole view).
    virtual void InvalidateObject(CQXBase*) {}
    virtual void PrepareDC(ui::DC*, void*) {}
    virtual void AddObject(CQXBase* object);
    virtual void RemoveObject(CQXBase* object);
    virtual void RemoveAllObjects();
    virtual std::vector<CQXBase*>& GetObjectList() { return objects_; }
    virtual int IsSplitPage() const { return 0; }
    virtual int IsInSplitter() const { return 0; }
    virtual void* GetDocument() const { return nullptr; }
    virtual ui::HWND GetSafeHwnd() const { return 0; }
    virtual void* GetWnd() const { return nullptr; }
    virtual int NotifyFromFigure(int, int, int, CQXBase*, int) { return 0; }
    virtual std::vector<StockUserInfo*>* GetPageStockList();
    virtual int SetPageStockList(const StockSourceItem* source,
                                 const std::vector<StockUserInfo*>* list, int index);
    virtual StockUserInfo* GetNextPageStock(const StockUserInfo* instrument, bool forward);
    virtual void DrawBackground(ui::DC* dc, const ui::Rect& rect);
    virtual void SetPageInteractMode(int mode);
    virtual void PlacePageTitle(int a);
    virtual void BeforeShowPage(const StockSourceItem*, int, int, int) {}
    virtual int IsPageLocked() const { return 0; }
    virtual int IsMultiPageMode() const;
    virtual int TestViewFlag(uint32_t) const { return 0; }
    virtual int TestPanel(int) const { return 0; }
    // The page-level message entry regions hand page work to (range statistics with the
    // region, the data tip); the page view answers what it handles, the base nothing.
    virtual int SendViewMessage(int /*code*/, void* /*record*/) { return 0; }
    // What the right-side panels ask of the page view: whether it takes a table as its linked
    // view and owner (it then shows no title there); the rectangle of the page's side panel
    // (strip: the 20-pixel strip under the title; an empty rectangle takes it away); whether the
    // page shows the right-bottom panels; an object that takes the mouse first.
    virtual bool CanHostTable() const { return false; }
    virtual void SetSidePanelRect(bool /*strip*/, const ui::Rect& /*rect*/) {}
    virtual void SetBottomPanelPage(bool /*bottomPanels*/) {}
    virtual CQXBase* GetBlockingObject() const { return nullptr; }
    virtual uint32_t TestOptionA(uint32_t bits) const { return TestOption(bits); }
    virtual uint32_t TestOptionB(uint32_t bits) const { return TestOption(bits); }
    virtual int ViewHook74(intptr_t, intptr_t) { return 0; }
    virtual int TakeRegionsFrom(CQXView* other);
    virtual int OnPageObjectChanged(CQXBase*, StockUserInfo*, int) { return IsLayoutFlag(1); }
    virtual CreatedDrawObjInfo* FindCreatedInfo(CreatedInfoArray* array, const CQXBase* object,
                                                const StockSourceItem* source);
    // Takes the object's record out of its array into *found and answers its neighbour
    // (direction 0 the next, 1 the previous, 2 none).
    virtual CreatedDrawObjInfo* TakeCreatedInfo(CreatedInfoArray* array, const CQXBase* object,
                                                std::unique_ptr<CreatedDrawObjInfo>* found,
                                                int direction);
    virtual void DropPageObjectInfo();
    virtual int GetLayoutKind(const StockSourceItem* source) const;
    virtual void SetLayoutKind(int kind) { layoutKind_ = kind; }
    virtual bool IsLayoutKind(int kind) const { return kind == GetLayoutKind(nullptr); }
    virtual void SetLayoutFlag(int value) { layoutFlag_ = value; }
    virtual bool IsLayoutFlag(int value) const { return value == layoutFlag_; }
    virtual int ShowPreviousPage();
    virtual void OnSourceChanged(const StockSourceItem*) {}
    virtual void OnLayoutChanged() {}
    virtual void ClearPage(bool keep);
    virtual void ViewHook89(bool) {}
    virtual StockUserInfo* GetCurrentStock();
    virtual void SetCurrentStock(StockUserInfo* instrument);
    virtual StockUserInfo* GetCurrentStockRecord() { return GetCurrentStock(); }
    virtual int AddCurrentObject(std::vector<StockUserInfo*>* array);
    virtual StockUserInfo* GetSelectedStock() { return nullptr; }
    virtual CCutBase* GetRightManager() const { return regions_[int(RegionSlot::RightManager)]; }
    virtual CQXBase* GetPageObject() const { return pageObject_; }
    // Layout kinds 4 and 5: the own technical-analysis region, else the borrowed one.
    virtual CCutBase* GetTechRegion(int kind) const;
    virtual void RefreshPage(int, int, int, int, int) {}
    // The page object's request packet, none without a page object.
    virtual RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length,
                                       int flag, std::vector<StockUserInfo*>* list,
                                       std::vector<RequestPacket>* packets,
                                       std::vector<int16_t>* lengths);
    virtual CQXBase* GetFocusObject() const { return nullptr; }
    virtual void SetSavedLayout(int value) { savedLayout_ = value; }
    virtual int GetSavedLayout() const { return savedLayout_; }
    virtual bool AcceptsPageCode(const StockSourceItem* source) const;
    virtual bool IsCurrentRegion(const CCutBase* region) const;
    virtual bool IsPageObject(const CQXBase* a, const CQXBase* b, const CQXBase* object) const;
    virtual uint32_t TestOption(uint32_t bits) const { return options_ & bits; }
    virtual void SetOption(uint32_t bits, bool repaint);
    virtual void ClearOption(uint32_t bits, bool repaint);
    virtual uint32_t PageObjectTestStyle(uint32_t bits) const;
    // Whether the region at the top of the page has any of the style bits (0x8000: the page
    // pans); a view that is not a page has none.
    virtual bool TopRegionHasStyle(uint32_t /*bits*/) const { return false; }
    virtual void AddObjectStyle(uint32_t bits, bool pageOnly);
    virtual void RemoveObjectStyle(uint32_t bits, bool pageOnly);
    virtual void OnPageChanged(int) {}
    // Page switching (page_switch.cpp).
    virtual int ShowStockPage(const StockSourceItem* source, bool withInstrument,
                              bool notifyFrame, int c, bool forceTrend);
    virtual void ShowTechAnalysisPage(StockUserInfo* instrument, int flag);
    virtual void ShowTrendPage(StockUserInfo* instrument);
    virtual void ShowIndexTrendPage(StockUserInfo* instrument);
    virtual void ShowIndexADLPage(StockUserInfo* instrument);
    virtual void ShowMulIndexPage(RegionSlot slot, StockUserInfo* instrument);
    virtual void ShowIndexComparePage(StockUserInfo* instrument);
    virtual int ShowRightManagerPage(StockUserInfo* instrument);
    virtual void ShowBasicInfoPage(StockUserInfo* instrument);
    virtual void ShowStarFieldPage(const StockSourceItem* source);
    virtual int ShowGannPage(const StockSourceItem* source);
    // The pages that the page views showing them draw; the view shows nothing by itself. Each
    // answers the object it showed, null for none.
    virtual CQXBase* ShowPageHook132(const StockSourceItem*) { return nullptr; }
    virtual CQXBase* ShowPageHook133(const StockSourceItem*) { return nullptr; }  // code 272
    virtual CQXBase* ShowPageHook134(const StockSourceItem*) { return nullptr; }  // codes 97-104
    virtual CQXBase* ShowPageHook135(const StockSourceItem*) { return nullptr; }  // 134-137, 144
    virtual CQXBase* ShowPageHook136(const StockSourceItem*) { return nullptr; }  // code 130
    virtual CQXBase* ShowPageHook137(const StockSourceItem*) { return nullptr; }  // code 131
    virtual CQXBase* ShowPageHook138(const StockSourceItem*) { return nullptr; }
    virtual CQXBase* ShowPageHook139(const StockSourceItem*) { return nullptr; }  // code 153
    virtual CQXBase* ShowPageHook140(const StockSourceItem*) { return nullptr; }
    virtual CQXBase* ShowPageHook141(const StockSourceItem*) { return nullptr; }  // 272, 'J'
    virtual CQXBase* ShowPageHook142(const StockSourceItem*) { return nullptr; }  // right manager
    virtual CQXBase* ShowPageHook143(const StockSourceItem*) { return nullptr; }  // code 256
    virtual CQXBase* ShowPageHook144(const StockSourceItem*) { return nullptr; }  // code 80
    // A basic-information table made while the view already keeps one. The view keeps it as
    // an owned record of the page, so that showing the page again finds it.
    virtual void AddSecondBasicInfoTable(CCutBase* table, StockUserInfo* instrument);
    virtual CQXBase* PreparePage() { return nullptr; }
    // With a frame: the page code becomes the index type and the page takes that index's code.
    virtual void SetPageCode(int indexType);
    // Line commands 0 to 5 of the page object: (view, 0..2, flag 0) and (view, 0..2, flag 1).
    virtual int LineCommand(int n);
    virtual void SetViewRect(const ui::Rect& rect);
    virtual void SerializeLayout(base::Archive& ar);
    virtual void SerializePageObject(base::Archive& ar);
    virtual void RefreshObjectStocks(const StockUserInfo* instrument);

    // Non-virtual.
    void SetFrame(CQXBaseMainFrame* frame) { frame_ = frame; }
    bool IsLastMouseMessage(uint32_t message) const { return lastMouseMessage_ == message; }
    void SetLastMouseMessage(uint32_t message) { lastMouseMessage_ = message; }
    void ShowRightTitles(bool show);
    CQXBaseMainFrame* GetFrame() const { return frame_; }
    void SetPageObject(CQXBase* object) { pageObject_ = object; }
    void FreePageStockList();
    uint32_t GetDrawToolMode() const { return drawTool_ >> 16; }
    uint32_t GetDrawToolWord() const { return drawTool_; }
    void SetDrawToolWord(uint32_t word) { drawTool_ = word; }
    int GetPageStockIndex() const { return pageStockIndex_; }
    CreatedInfoArray& CreatedObjects() { return created_; }
    CCutBase*& OwnRegion(RegionSlot slot) { return regions_[int(slot)]; }
    CCutBase*& BorrowedRegion(RegionSlot slot) { return borrowed_[int(slot)]; }
    // Right-panel switches kept by the right-bottom region's word.
    static bool IsPanelOn(int panelId, const CQXView* view);
    static void SetPanel(int panelId, bool on);
    static uint16_t& PanelWord();
    // The chart background: colour item 4 of the display settings.
    static ui::COLORREF GetBackgroundColor();

  private:
    // The page hook of a page code shown by the page views.
    void ShowHookedPage(uint32_t code, const StockSourceItem& source);

  protected:
    uint32_t drawTool_ = 0;
    StockSourceItem pageSource_;
    std::vector<CQXBase*> objects_;  // drawing order, not owned
    std::vector<CQXBase*> second_;
    uint32_t lastMouseMessage_ = 0;
    std::unique_ptr<std::vector<StockUserInfo*>> pageStocks_;
    int16_t pageStockIndex_ = -1;
    CCutBase* regions_[int(RegionSlot::Count)] = {};
    CCutBase* borrowed_[int(RegionSlot::Count)] = {};
    CreatedInfoArray created_;
    CreatedInfoArray* borrowedCreated_ = nullptr;
    int32_t savedLayout_ = 0;
    int32_t layoutKind_ = 0;
    int32_t layoutFlag_ = 1;
    CQXBase* pageObject_ = nullptr;
    StockSourceItem lastSource_;
    uint32_t options_ = kViewOptionTitleArea | kViewOptionTabArea;
    ui::Rect viewRect_;
    int8_t showRightTitles_ = 1;
    CQXBaseMainFrame* frame_ = nullptr;
};
