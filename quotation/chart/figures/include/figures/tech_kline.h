// One horizontal pane of a technical chart page: the main K-line pane, an indicator pane under
// it, an overlay drawn over another pane, or the moving-cost-distribution pane. It owns one
// indicator object, shares the day records of its region's data holder, and lays out its bar
// slots by the K-line zoom (two tables of bar widths, zoom levels, requests and history).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "chart/figure_interface.h"
#include "figures/analysis_object.h"
#include "figures/minute_figure.h"
#include "figures/region_services.h"

// Key codes with which a pane asks its region to zoom (the block's address rides along).
inline constexpr unsigned kZoomKeyDrag = 1024;
inline constexpr unsigned kZoomKeySelection = 1025;
inline constexpr int kZoomLevelCount = 17;
// The object id of a region's main pane.
inline constexpr uint32_t kMainPaneId = 0x20000;

// Chart option bits read by the panes.
inline constexpr uint64_t kOptionTimeGrid = 0x4;
inline constexpr uint64_t kOptionZoomFromRight = 0x20;
inline constexpr uint64_t kOptionZoomFromBottom = 0x40;
inline constexpr uint64_t kOptionAxisRight = 0x100000;

float GetKLineZoomWidth(int level, bool wide);

class CDrawTechKLine : public CQXMinuteFigure, public ChartFigure {
    BASE_RUNTIME_CLASS(CDrawTechKLine, CQXMinuteFigure, 1)

  public:
    CDrawTechKLine();
    // An indicator pane: the indicator of `name` (or of `formula` when given).
    CDrawTechKLine(const ui::Rect& rect, const ui::Rect& margins, std::string_view name,
                   int level, CDrawTechKLine* templatePane, const CExpression* formula);
    // An intraday figure base: kind -1 makes an intraday figure.
    CDrawTechKLine(const ui::Rect& rect, const ui::Rect& margins, int kind, int level);
    ~CDrawTechKLine() override;

    bool IsKindOfSelf() const override { return IsKindOf(CDrawTechKLine::StaticClass()); }
    int MoveRect(const ui::Rect& rect, CQXView* view) override;
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    void SetDataCount(int count) override;
    ui::Point ValueToPoint(const CDoublePoint& p) override;
    int HitTestValue(int x, int y, int exact) override;
    void RecalAxisScalePos() override;
    int RequestZoom(int delta, int y1, int x2, int y2, const uint8_t* command) override;
    int ApplyZoomRecord(const ZoomRequestBlock* record) override;
    void SetCaption(std::string_view text) override;
    int SetFreeScale(FormulaValueCell low, FormulaValueCell high,
                     const uint8_t* command = nullptr) override;
    CTechAnalysisObj* GetAnalysisObj() const override { return analysis_.get(); }
    bool IsRisingRecord(int index) const override { return IsRisingBar(index); }
    int OnMouseMove(unsigned flags, int x, int y, CQXView* view) override;
    std::string GetDrawFileName(std::string_view code) const override;

    // ---- ChartFigure ----
    bool IsTechKLine() const override { return true; }
    bool IsOverlay() const override { return IsOverlayFigure(); }
    bool IsMinuteFigure() const override { return (GetFigureKind() & kFigureIntraday) != 0; }
    FigureScale* GetScale() override;
    void ScrollTo(CQXView* view, intptr_t argument, FigureScrollCommand command) override;

    // ---- new virtual operations ----
    virtual void DrawCornerIcons(ui::DC* dc, const ui::Rect& clip);
    virtual void OnRectChanged(const ui::Rect&) {}
    virtual FormulaValueCell GetLowValue() const;
    virtual FormulaValueCell GetHighValue() const;
    virtual int GetTopShift() const { return int(freeTopShift_); }
    virtual int GetBottomShift() const { return int(freeBottomShift_); }
    virtual void DrawTimeGridLines(ui::DC* dc);
    virtual void ScrollTo(CQXView* view, intptr_t argument, const uint8_t* command);
    virtual int GetPercentRange(double* top, double* bottom) const;

    // ---- zoom and visible range ----
    int SetZoomLevel(int level, CQXView* view, CDrawTechKLine* templatePane, int wanted);
    bool CanApplyZoomLevel(int level);
    bool UsesWideZoomTable() const;
    void SetFirstVisible(CQXView* view, int index);
    void SetFirstVisibleFree(int index);
    void SetCursorIndex(int index, CQXView* view, ui::DC* dc);
    int GetFirstVisible() const { return firstVisible_; }
    // The smaller of the data count and first visible + visible count.
    int GetVisibleEnd() const;
    float GetBarWidth() const { return barWidth_; }
    float GetBodyWidth() const { return bodyWidth_; }

    // ---- data ----
    void SetDataHolder(KLineDataHolder* holder) { holder_ = holder; }
    KLineDataHolder* GetDataHolder() const { return holder_; }
    const StockDay* GetDayRecords() const { return records_; }
    void SetDayData(const DayDataBlock& block, CQXView* view, int keep);
    int SetAnalysisObj(std::unique_ptr<CTechAnalysisObj> object, CQXView* view);
    void SetParamName(std::string_view name);
    const std::string& GetParamName() const { return paramName_; }
    void SetLineSelected(int state);

    // ---- record helpers ----
    double GetReferencePrice() const;
    float GetBarX(int index) const;
    // Highest high (0 when none) and lowest low (0 when none) of the drawable records in
    // [from, to).
    double GetVisibleHighLow(int from, int to, double* low) const;
    void GetRangeExtremes(int from, int to, HighLowMark* lowest, HighLowMark* highest) const;
    int FindDateIndex(uint32_t date, int* nearest) const;
    bool IsRisingBar(int index) const { return holder_ && holder_->IsRisingBar(index); }

    // ---- drawing services for the indicator objects ----
    void DrawBars(ui::DC* dc, int chartKind, uint32_t style);
    void DrawBodyLines(ui::DC* dc, const CLineProperty& line, const ColorProperty& colour,
                       int first, int count, int lineNumber);
    int HitTestBarValues(const CLineProperty& line, int x, int y, uint32_t flags);
    int HitTestBarShapes(uint32_t flags, int x, int y, int offset);
    void DrawTitleLine(ui::DC* dc, int flag);
    void GetTitleRect(ui::Rect* out) const;
    void DrawSnapshot(ui::DC* dc, int index, const ui::Rect& rect);

  private:
    void InitFigure(std::string_view name, int level, CDrawTechKLine* templatePane,
                    const CExpression* formula);
    TechRegionServices* Region() const { return holder_ ? holder_->region : nullptr; }
    uint64_t ChartOptions() const;
    int ZoomToBarCount(const ZoomRequestBlock* record);
    int ZoomByWidthDelta(const ZoomRequestBlock* record);
    void LayoutSlots(float width);
    void LayoutDivisions(int innerHeight, int innerBottom, int innerTop);
    void HandScaleState(int innerWidth, int innerHeight);
    void SendZoomRequest(ZoomRequestBlock* block, unsigned key);
    // The visible range copied from the indicator object, as SetFirstVisible does.
    void TakeVisibleRange();

    const StockDay* records_ = nullptr;
    std::unique_ptr<CTechAnalysisObj> analysis_;
    int firstVisible_ = 0;
    float barWidth_ = 0;
    float bodyWidth_ = 0;
    int pendingFirstVisible_ = -1;
    int titleOffset_ = 0;
    std::string paramName_;
    KLineDataHolder* holder_ = nullptr;
    uint8_t frozen_ = 0;
};
