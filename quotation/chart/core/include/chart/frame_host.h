// The frame-side host: the interface through which views and chart objects reach the page frame
// they live in. It is an instrument table (CStockManager) and adds the instrument lists of a page
// source, the next and previous instrument of a market, the frame's current view and page source
// and the request entry points that the page frame overrides. The process-wide services that
// chart code reaches without a view live here too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_object.h"
#include "chart/page_source.h"
#include "common/stock_manager.h"
#include "ui/types.h"

class CQXView;
class CQXBase;
class CQXDisk;

class CQXBaseMainFrame : public CStockManager {
  public:
    CQXBaseMainFrame();
    ~CQXBaseMainFrame() override;

    // The instruments a page source names: a market, a set of markets or a block. Answers the
    // market's first instrument only without a list; *count gets the number listed and, when
    // *position holds -1, the source's code's place in the list counted from 1.
    virtual StockUserInfo* GetStockList(const StockSourceItem* source, int* count,
                                        std::vector<StockUserInfo*>* list, int* position);
    virtual StockUserInfo* GetNextStock(const char* code, uint16_t market, int flag);
    virtual StockUserInfo* GetPrevStock(const char* code, uint16_t market, int flag);
    virtual std::string GetFrameTitle() const { return std::string(); }
    virtual int OnPageShown(int, int) { return 0; }
    // For every view of the page: the view's request (kind -1 gathers instruments only; the
    // packets are then freed), packets and lengths appended when both arrays are given.
    virtual int CollectViewRequests(std::vector<StockUserInfo*>*, int, std::vector<RequestPacket>*,
                                    std::vector<int16_t>*) {
        return 0;
    }
    // CollectViewRequests of every page frame; answers the size of the instrument list.
    virtual int BroadcastViewRequests(std::vector<StockUserInfo*>*, int, std::vector<RequestPacket>*,
                                      std::vector<int16_t>*) {
        return 0;
    }
    virtual int SendViewRequests(int, int, int, int) { return 0; }
    virtual CQXView* GetActivePage() const { return nullptr; }
    virtual CQXView* GetCurrentView() const { return currentView_; }
    virtual void SetCurrentView(CQXView* view) { currentView_ = view; }
    virtual CQXBase* GetMainObject() const { return nullptr; }
    virtual StockSourceItem* GetActivePageSource() const;
    virtual StockSourceItem* GetPageSource() { return &pageSource_; }
    virtual void OnFrameNotify(int) {}
    virtual int AnswerFromStore(int) { return 0; }
    virtual ui::HWND GetFrameHwnd() const { return 0; }
    virtual void* GetFrameWnd() const { return nullptr; }
    virtual void RefreshPage() {}
    virtual intptr_t OnFrameCommand(int, intptr_t) { return 0; }
    virtual void OnFrameClosing(int) {}
    virtual intptr_t OnFrameMessage(uintptr_t, intptr_t, int, int) { return 0; }
    // The frame's one packet sender (the page frame sends on its quote connection); the data
    // stays the caller's. The default sends nothing.
    virtual int SendQuotePacket(const uint8_t*, int, uint32_t, int) { return 0; }
    // Hides the history-review window when it shows (the page frame has it).
    virtual void HideHistoryWindow() {}
    // Steps the history-review window to the previous or next day, as its Left or Right key and
    // Enter do; 0 when no such window shows.
    virtual int StepHistoryDay(bool /*next*/) { return 0; }

    // The cost-distribution figure of the right-side panels, which a technical-analysis region
    // on a page that hosts tables uses (null: none).
    void SetCostFigure(CQXBase* figure) { costFigure_ = figure; }
    CQXBase* GetCostFigure() const { return costFigure_; }

    // The most recently constructed host, null after any host was destroyed.
    static CQXBaseMainFrame* GetCurrentHost();

  private:
    StockSourceItem pageSource_;
    CQXView* currentView_ = nullptr;
    CQXBase* costFigure_ = nullptr;
};

// The registered message with which the main window names the active page frame's host.
ui::UINT GetTavMainMessage();
// The view's frame; without a view the host the main window names, else the current host.
CQXBaseMainFrame* GetBaseMainFrame(CQXView* view);
// The local data store, made on the first call (null when it cannot be made).
CQXDisk* GetDiskStore();
void SetGlobalStockSource(const StockSourceItem& source);
const StockSourceItem& GetGlobalStockSource();
// The process-wide current code that the page frame sets.
void SetCurrentCode(const CodeInfo& code);
StockUserInfo* FindStockOrCurrent(const CodeInfo* code, int flag);
