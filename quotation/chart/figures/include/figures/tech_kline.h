// One horizontal pane of a technical chart page: the main K-line pane, an indicator pane under
// it, an overlay drawn over another pane, or the moving-cost-distribution pane. It owns one
// indicator object, shares the day records of its region's data holder, and lays out its bar
// slots by the K-line zoom (two tables of bar widths, zoom levels, requests and history).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// Command codes a region and its panes exchange by address.
enum PaneCode : uint8_t {
    kCodeLinePicked = 0,
    kCodeAllowSelection = 1,
    kCodeRightConsumed = 2,
    kCodeAxisOrTitle = 14,
    kCodeExtraRect = 15,
    kCodeRightSelection = 16,
    kCodeStripDrag = 17,
    kCodeStripZoom = 18,
    kCodeCornerIcon = 19,
};

// Context menus of a pane.
inline constexpr int kMenuSelection = 26005;
inline constexpr int kMenuIndicator = 26006;
inline constexpr int kMenuPriceChart = 26009;
inline constexpr int kMenuValueAxis = 26010;
inline constexpr int kMenuDrawing = 26015;
inline constexpr int kMenuOverlayInstrument = 26080;
inline constexpr unsigned kCommandZoomIn = 28714;

// The statistics of a run of records (the caller sets the dates; -1 and -1 for the selection).
struct RangeStatistics {
    int32_t startDate = -1;
    int32_t endDate = -1;
    int32_t spare[2] = {};
    CodeInfo code;
    int32_t count = 0;
    int32_t open = 0;
    int64_t startTime = 0;
    int32_t highest = 0;
    int64_t highestTime = 0;
    int32_t lowest = 0;
    int64_t lowestTime = 0;
    int32_t close = 0;
    int64_t endTime = 0;
    int32_t previousClose = 0;
    double amount = kEmptyMaxDouble;
    double volume = kEmptyMaxDouble;
    double closeSum = kEmptyMaxDouble;
    double circulatingShares = 0;
};

// The statistics dialog's windows by position: 20 text windows, then the start and the end date
// pickers at 20 and 21.
struct StatisticsWindowList {
    const ui::HWND* windows = nullptr;
    int count = 0;
};
inline constexpr int kStatisticsTextWindows = 20;
inline constexpr int kStatisticsStartPicker = 20;
inline constexpr int kStatisticsEndPicker = 21;

// The texts of the data tip for a record.
struct PointInfoText {
    std::string title;
    std::string body;
    std::string date;
};

// Marks of a day record (its flags) and what its mark chain holds: the head points at the
// record's information titles, node 1 at its ex-rights event, node 2 holds the date of the stock
// selection that marked it.
inline constexpr uint16_t kMarkInformation = 0x01;
inline constexpr uint16_t kMarkExRights = 0x80;
inline constexpr uint16_t kMarkSelection = 0x100;
inline constexpr uint16_t kMarkMemo = 0x400;
using BarInformationTitles = std::vector<std::string>;
// The name of the last stock selection run, which its marks' tips show.
std::string& LastSelectionName();
// Commands a double click on a mark gives.
inline constexpr intptr_t kHookExRightsInfo = 30030;
inline constexpr unsigned kCommandMemo = 29805;

// Packed replay times: minute periods (1 to 5) as (year - 1990) x 10^8 + mmddhhmm, days and
// longer (6 to 9) as yyyymmdd, in 64-bit arithmetic.
struct ReplayDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};
int64_t PackReplayTime(int periodKind, const ReplayDateTime& t);
ReplayDateTime UnpackReplayTime(int periodKind, int64_t packed);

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
    void FillRisingRecords(int first, int count, uint8_t* out) const override;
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
    // The owning region when this pane shows per cents (it then spans the region's per-cent
    // range around its own reference), else null.
    TechRegionServices* PercentScaleRegion() const;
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
    // The pane last picked by a click on its value axis (one figure of a region at a time).
    void SetCurrentFigure(bool current) { currentFigure_ = current; }
    bool IsCurrentFigure() const { return currentFigure_; }
    // The name of the region's period ("日线", "5分钟" and so on).
    void SetPeriodName(std::string_view name) { periodName_ = name; }
    const std::string& GetPeriodName() const { return periodName_; }

    // ---- record helpers ----
    double GetReferencePrice() const;
    float GetBarX(int index) const;
    // Highest high (0 when none) and lowest low (0 when none) of the drawable records in
    // [from, to).
    double GetVisibleHighLow(int from, int to, double* low) const;
    void GetRangeExtremes(int from, int to, HighLowMark* lowest, HighLowMark* highest) const;
    int FindDateIndex(uint32_t date, int* nearest) const;
    bool IsRisingBar(int index) const { return holder_ && holder_->IsRisingBar(index); }

    // ---- mouse, commands, statistics, tips and replay ----
    int OnPaneLButtonDown(int hitType, int x, int y, uint8_t* code);
    int OnPaneRButtonDown(int hitType, int x, int y, CQXView* view, uint8_t* code);
    int OnPaneRButtonUp(int hitType, int x, int y, CQXView* view, uint8_t* code);
    int HandleAreaClick(int hitType, int x, int y, uint8_t* code);
    int OnPaneLButtonDblClk(int hitType, int x, int y, uint8_t* code);
    // The tip of the mark under the point near the record; 1 when filled.
    int GetMarkTipText(PointInfoText* tip, int index, int x, int y) const;
    // A formula changed (or the margins must follow the fonts): rebind and recompute. 0 when the
    // formula cannot be bound.
    using CQXBase::OnSyncCursor;
    int OnSyncCursor(int flag, unsigned code, const CExpression* formula);
    int OnCommand(unsigned command, void* argument) override;
    int DragScroll(int mode, int x1, int y1, int x2, int y2, const uint8_t* command) override;
    int CountRecordsBetween(uint32_t from, uint32_t to) const override;
    virtual int GetRangeStatistics(RangeStatistics* record) const;
    // Fill the statistics dialog with the selection's, or the pickers' date range's, statistics.
    virtual int FillSelectionStatistics(const StatisticsWindowList& windows) const;
    virtual int FillDateRangeStatistics(const StatisticsWindowList& windows) const;
    int GetPointInfo(PointInfoText* tip, int index, ui::Point point);
    void StartReplay() override;
    void StopReplay() override;
    void StepReplay(int delta) override;
    void DrawReplay(ui::DC* dc, const ui::Rect& clip) override;
    bool GetReplayTime(int index, uint32_t* packed) const override;
    int FindReplayIndex(uint32_t packed) const override;
    int GetReplayFirst() const { return firstIndex_; }

    // ---- drawing services for the indicator objects ----
    // The visible bars up to record `end` (exclusive).
    void DrawBars(ui::DC* dc, int chartKind, uint32_t style, int end);
    void DrawBodyLines(ui::DC* dc, const CLineProperty& line, const ColorProperty& colour,
                       int first, int count, int lineNumber);
    // The indicator computed over [from, to) on its holder's bars.
    int ComputeIndicator(int from, int to, int* status);
    int HitTestBarValues(const CLineProperty& line, int x, int y, uint32_t flags, int lineIndex);
    int HitTestBarShapes(uint32_t flags, int x, int y, int offset);
    void DrawTitleLine(ui::DC* dc, int flag);
    void GetTitleRect(ui::Rect* out) const;
    void DrawSnapshot(ui::DC* dc, int index, const ui::Rect& rect);

  private:
    // The packed date-time of a record for the region's period kind.
    int64_t PackedRecordTime(int index) const;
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
    void DrawPane(ui::DC* dc, const ui::Rect& clip, bool replay);
    // The record carrying a mark of `marks` at index or nearest before and after it, -1 none.
    int FindMarkedRecord(int index, uint16_t marks) const;
    // The records the marks are read from: the holder's, or the pane's own without a holder.
    const StockDay* MarkRecord(int index) const;
    int MarkRecordCount() const;
    enum class MarkBand { None, Bottom, Memo, Top };
    MarkBand MarkBandAt(int index, int x, int y) const;
    void WriteStatistics(const StatisticsWindowList& windows, const RangeStatistics& r,
                         bool wholeTenThousands) const;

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
    float replayWidth_ = 0;
    bool areaClicked_ = false;
    bool currentFigure_ = false;
    std::string periodName_;
};
