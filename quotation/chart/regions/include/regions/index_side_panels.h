// The right-side panels of the market-index pages: the technical page's index title, quote form
// and small intraday trend, and the intraday and indicator pages' title line, quote form and
// list of the index's market.
#pragma once

#include <cstdint>

#include "formula/shared_records.h"
#include "regions/region_base.h"

class CDrawRStockTitle;
class CDrawRIndexForm;
class CDrawRStockTick;
class CDrawTitle;
class CCutStockTrend;

inline constexpr unsigned kCmdMultiChart = 29867;  // "多品种组合总数\n多图"
inline constexpr int kTitleClickSlack = 10;

class CCutRMajorIndexTech : public CCutRegion {
    BASE_RUNTIME_CLASS_ABSTRACT(CCutRMajorIndexTech, CCutRegion)

  public:
    CCutRMajorIndexTech(const ui::Rect& rect, const StockUserInfo* instrument, CQXView* view);

    int RecalcLayout(const ui::Rect& rect, CQXView* view, int keepProportions) override;
    int MoveRect(const ui::Rect& rect, CQXView* view) override;
    int ChangeStock(const StockUserInfo* instrument) override;
    int OnLButtonDown(unsigned flags, int x, int y, CQXView* view) override;
    int OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) override;
    // The hand over the title (and up to 10 pixels left of it).
    int OnSetCursor(unsigned flags, int x, int y, CQXView* view) override;
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length,
                                    int flag, std::vector<StockUserInfo*>* list,
                                    std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) override;
    void OnCommData(const CommData* data, CQXView* view) override;

    CDrawRStockTitle* GetTitle() const { return title_; }
    CDrawRIndexForm* GetForm() const { return form_; }
    CCutStockTrend* GetTrend() const { return trend_; }
    bool IsTrendZoomed() const { return trendZoomed_; }

  private:
    CDrawRStockTitle* title_ = nullptr;
    CDrawRIndexForm* form_ = nullptr;
    CCutStockTrend* trend_ = nullptr;
    bool trendZoomed_ = false;
};

// The intraday and indicator pages' panel; the indicator page's title takes clicks.
class CCutRMajorIndexTrend : public CCutRegion {
    BASE_RUNTIME_CLASS_ABSTRACT(CCutRMajorIndexTrend, CCutRegion)

  public:
    CCutRMajorIndexTrend(const ui::Rect& rect, const StockUserInfo* instrument, CQXView* view);

    int RecalcLayout(const ui::Rect& rect, CQXView* view, int keepProportions) override;
    int MoveRect(const ui::Rect& rect, CQXView* view) override;
    int ChangeStock(const StockUserInfo* instrument) override;
    int OnLButtonDown(unsigned, int, int, CQXView*) override { return 0; }
    int OnKeyDown(unsigned key, unsigned b, unsigned c, CQXView* view) override;
    int OnMouseWheel(unsigned flags, short delta, ui::Point point) override;
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length,
                                    int flag, std::vector<StockUserInfo*>* list,
                                    std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) override;
    void OnCommData(const CommData* data, CQXView* view) override;
    // A double click on a row of the list opens the instrument named in the row's first cell
    // (the main window is asked with "Compile Drag Data").
    int OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) override;

    CDrawTitle* GetTitleLine() const { return titleLine_; }
    CDrawRIndexForm* GetForm() const { return form_; }
    CDrawRStockTick* GetList() const { return list_; }
    int GetLineHeight() const { return lineHeight_; }

  protected:
    // The record an opened instrument is posted in (one per panel class: it outlives the post).
    virtual WizardResultData& DragRecord() const;

    CDrawTitle* titleLine_ = nullptr;
    CDrawRIndexForm* form_ = nullptr;
    CDrawRStockTick* list_ = nullptr;
    int lineHeight_ = 20;
};

class CCutRMajorIndexADLBBI : public CCutRMajorIndexTrend {
    BASE_RUNTIME_CLASS_ABSTRACT(CCutRMajorIndexADLBBI, CCutRMajorIndexTrend)

  public:
    using CCutRMajorIndexTrend::CCutRMajorIndexTrend;
    // A click on the title (or up to 10 pixels left of it) asks for the multi-chart page.
    int OnLButtonDown(unsigned flags, int x, int y, CQXView* view) override;
    int OnSetCursor(unsigned flags, int x, int y, CQXView* view) override;

  protected:
    WizardResultData& DragRecord() const override;
};

// The cell that begins the row of a list cell (0-based, a row of `columns` cells).
inline int FirstCellOfRow(int cell, int columns) {
    return columns > 0 && cell >= 0 ? cell - cell % columns : cell;
}
