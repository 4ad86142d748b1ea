// The intraday trend region: the price line, the average line and the reference line of one
// instrument's trading day over a volume pane and one lower indicator pane (buy and sell power,
// volume ratio or total holding), kept as point series (one point per trading minute) that the
// region fills from its answers and extends minute by minute from the pushes. Besides the day's
// trend it shows the tick chart (one point per trade) and the trend of the last few trading days
// side by side, and up to three other instruments overlaid on the price pane.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/finance_data.h"
#include "figures/intraday_figures.h"
#include "regions/etf_series_map.h"
#include "regions/info_connection.h"
#include "regions/region_base.h"
#include "regions/title_box.h"
#include "ui/window.h"

class CDrawTVolume;
class CDrawTVolumeRatio;
class CDrawTBuySellPower;
class CDrawTTotalHolding;
class CExpression;
struct HitDayRecord;
struct RangeStatistics;

// Wire constants of the trend.
inline constexpr uint16_t kTrendRequestType = 0x0301;
inline constexpr uint16_t kTrendOtherType = 0x0302;
inline constexpr uint16_t kTrendBuySellType = 0x0303;
inline constexpr uint16_t kTrendDayType = 0x0304;
inline constexpr uint16_t kTrendTickType = 0x0305;
inline constexpr uint16_t kTrendIndexDayType = 0x0309;
inline constexpr uint16_t kTrendBlockType = 0x0306;
inline constexpr uint16_t kTrendCompanionType = 0x0308;
inline constexpr uint16_t kTrendHoldingType = 0x060B;
inline constexpr size_t kTrendRequestSize = 28;
inline constexpr size_t kTrendDayRequestSize = 36;
inline constexpr size_t kTrendAnswerPoints = 208;
inline constexpr size_t kTrendAnswerQuote = 44;
inline constexpr size_t kTrendPointSize = 8;
inline constexpr size_t kTrendDayAnswerQuote = 24;
inline constexpr size_t kTrendDayAnswerCount = 188;
inline constexpr size_t kTrendDayAnswerPoints = 192;
inline constexpr size_t kTrendDayPointSize = 20;
inline constexpr size_t kTrendTickAnswerQuote = 40;
inline constexpr size_t kTrendTickAnswerCount = 204;
inline constexpr size_t kTrendTickAnswerTicks = 208;
inline constexpr size_t kTrendTickSize = 24;
// Object ids of the splitters.
inline constexpr uint32_t kTrendUpperSplitterId = 0x10000;
inline constexpr uint32_t kTrendLowerSplitterId = 0x10001;
// Paging through instruments asks for the trend once the keys have rested this long.
inline constexpr unsigned kTrendRefreshDelayMs = 150;

// Style bits that choose the region's mode, checked in this order where they compete.
inline constexpr uint32_t kTrendStyleTicks = 0x400000;
inline constexpr uint32_t kTrendStyleSmall = 0x4000;
inline constexpr uint32_t kTrendStyleHistory = 0x800000;
inline constexpr uint32_t kTrendStyleMultiDay = 0x200000;
inline constexpr uint32_t kTrendStyleSmallTitle = 0x80000;
inline constexpr uint32_t kTrendStyleOverlaid = 0x40000;

// Commands of the region's menus.
inline constexpr unsigned kCmdTrendPaneVolume = 28403;
inline constexpr unsigned kCmdTrendPaneRatio = 28404;
inline constexpr unsigned kCmdTrendPaneBuySell = 28405;
inline constexpr unsigned kCmdTrendPaneHolding = 28406;
inline constexpr unsigned kCmdTrendDeleteOverlays = 28722;
inline constexpr unsigned kCmdTrendToday = 29869;
inline constexpr unsigned kCmdTrendDaysBase = 29947;  // + days back: "最近n日"
inline constexpr unsigned kCmdTrendDaysLast = 29958;
inline constexpr unsigned kCmdTrendTenPercent = 29892;
inline constexpr unsigned kCmdTrendRangeStatistics = 28716;  // the view runs it with the region
inline constexpr unsigned kMenuTrendBlocks = 10189;
inline constexpr unsigned kCmdTrendBlockSettings = 30020;  // goes to the page frame
inline constexpr unsigned kCmdTrendShiftEnter = 29886;     // Shift+Enter, to the page frame
inline constexpr unsigned kMenuTrendCompact = 24300;
inline constexpr unsigned kMenuTrendCompactStyled = 24310;
inline constexpr unsigned kMenuTrendCompactSmall = 31901;
inline constexpr int kMenuHandled = -100;  // the region tracked its menu itself

namespace ui { class ResourceModule; }
// The block pane's series menu: every series but deal price and volume (item id = series id)
// and "返回".
void RegisterTrendBlockMenu(ui::ResourceModule* module);
// The view message that overlays an instrument (data: its code record), and the one that gives
// the block pane a formula (data: the formula).
inline constexpr int kTrendViewOverlay = 13;
inline constexpr int kTrendViewBlockFormula = 14;

// The lower pane under price and volume.
enum class TrendPane : char {
    Volume = '0',
    BuySell = '1',
    Ratio = '2',
    Holding = '3',
    Block = '4',
};

// The information index of the trend's kind, answered whole.
inline constexpr int kInfoKindTrend = 96;
inline constexpr int kInfoAnswerWhole = 4;
// A point's flag: information items were published at its minute.
inline constexpr int32_t kPointHasMarks = kMinuteHasMarks;

inline constexpr int kTrendMaxOverlays = 3;
inline constexpr int kTrendMaxDaysBack = 9;

// One previous trading day of the multi-day trend.
struct TrendDayHead {
    int32_t date = 0;  // yyyymmdd
    int32_t reference = 0;
    int16_t points = 241;
    int32_t latest = 0;      // the day's latest price, from the answer and the pushes
    int32_t handVolume = 0;  // the last deal's volume (the second status word)
};

class CCutStockTrend : public CCutRegion, public IntradayRegionServices {
    BASE_RUNTIME_CLASS(CCutStockTrend, CCutRegion, 1)

  public:
    CCutStockTrend();
    CCutStockTrend(const ui::Rect& rect, CQXView* view, const StockUserInfo* instrument,
                   uint32_t style, TrendPane pane = TrendPane::Volume);
    ~CCutStockTrend() override;

    // ---- what the figures read ----
    double* GetSharedScaleValue() override { return &sharedValue_; }
    uint8_t* GetSharedScaleMode() override { return &sharedMode_; }
    uint32_t GetRegionStyle() const override { return GetStyle(); }

    // The base part, then the block pane's chosen series ids (a count and one 16-bit id each;
    // ids read are added to those chosen).
    void Serialize(base::Archive& ar) override;
    int RecalcLayout(const ui::Rect& rect, CQXView* view, int keepProportions) override;
    int ChangeStock(const StockUserInfo* instrument) override;
    void RequestData() override;
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length,
                                    int flag, std::vector<StockUserInfo*>* list,
                                    std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) override;
    void OnCommData(const CommData* data, CQXView* view) override;
    // The information connection's data: the day's information index, read by its decoder.
    void OnCommDataEx(const CommData* data, CQXView* view) override;
    // Tab, Page Up/Down, the lower-pane keys, Up and Down (days of the multi-day trend).
    int OnKeyDown(unsigned key, unsigned b, unsigned c, CQXView* view) override;
    // The cursor keys, Escape and Delete, offered to every object of the page first.
    int OnViewKeyDown(unsigned key, unsigned repeat, unsigned flags, CQXView* view) override;
    int OnCommand(unsigned command, void* argument) override;
    // Checks the pane and day items of the region's menu (a ui::HMENU) and takes out the
    // total-holding item for instruments outside the futures class.
    int OnUpdateMenu(unsigned item, void* menu) override;
    // The block pane tracks its own series menu (answers kMenuHandled); compact views get their
    // small-page menus; others the region's.
    int GetContextMenuId(int x, int y) override;
    int TrackBlockMenu();
    // Places the data tips (texts set by the hit check) for the figure under the mouse.
    void PlaceCursorTips(CQXDrawObj* figure, int x, int y, CQXView* view);
    // 13: overlays the instrument of a code record (the keyboard wizard with Ctrl).
    int OnViewMessage(int code, void* data) override;
    void ApplyPendingOverlay() override;
    void OnOverlayInstrumentChange(StockUserInfo* instrument) override;
    int ExportToFile(const char* path, int kind, ui::HWND window) override;
    void MoveCursorTo(int index, int y, CQXView* view) override;
    int GetCursorIndex() const override { return cursor_; }
    // The figure under the point: a press puts the cursor on its point; the axis tips show
    // the point's time and the figure's text for it. -1 when no figure is there.
    int HitTest(int x, int y, CQXView* view, int press) override;
    // A drag after a press on the figures: the cursor follows the point under the mouse (a
    // negative handle is the hit figure's own, a drawn line's).
    void MoveHandleTo(int handle, int x, int y, CQXView* view) override;
    // The cross-hair over the figures.
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    // A negative handle is the hit figure's own (a drawn line's); else the region's cursor.
    int GetHandleCursor(int handle) const override;
    // A negative handle is the hit figure's own (a drawn line's); the region has none.
    void OnDblClkHandle(int handle, CQXView* view) override;
    // Line commands and the right button go to the hit figure, else to the first visible
    // figure that takes them.
    int DoLineCommand(CQXView* view, int command, int force) override;
    int OnRButtonDown(unsigned flags, int x, int y, CQXView* view) override;
    // 2 drops the price pane's title text; other modes switch the price scale's percentage
    // bits (on for a non-zero mode) and lay the panes out again.
    void SetScaleMode(int mode) override;
    // The instrument and the price under the point (as a value of the price unit).
    int GetHitDayData(int x, int y, HitDayRecord* out) const;
    // The point of the index's value in the price or volume pane (as last drawn); 0 for
    // another figure or a point outside the series.
    int GetValuePoint(CQXBase* figure, int index, ui::Point* out) override;
    // Off: the cursor leaves the points and the title box is taken away.
    void SetInteractMode(int mode) override;
    CQXBase* GetTopFigure() const override { return price_; }
    CQXBase* GetBottomFigure() const override { return lower_; }
    CQXBase* GetHoverFigure() const override { return hit_; }
    bool HasOverlays() const override { return !overlays_.empty(); }
    // The refresh timer's end: the trend of the instrument reached.
    static void OnRefreshTimer(ui::HWND hwnd, ui::UINT message, std::uintptr_t id,
                               std::uint32_t time);
    std::string GetTimeText(int index) const override { return PointTimeText(index, 2); }
    // A point's time: kind 0 the packed "MMDDhhmm", 1 the tip form, 2 the axis form.
    std::string PointTimeText(int index, int kind) const;

    // ---- lower pane, zoom, days ----
    void SetIndicatorPane(TrendPane pane, bool request);
    TrendPane GetPane() const { return pane_; }
    // Moves the zoom level of the time axis by `step` (0 after a reset: level 0).
    void ScrollZoom(int step);
    int GetZoomLevel() const { return zoomLevel_; }
    int GetVisiblePoints() const { return visiblePoints_; }
    // Points per zoom level of the instrument's market.
    int GetTrendZoomStep() const;
    int GetDaysBack() const { return daysBack_; }
    // The past day a historical trend shows (yyyymmdd; 0: the market's current day).
    void SetHistoryDate(int32_t date);
    int32_t GetShownDate() const { return today_.date; }
    // "yyyy/mm/dd 周" of the day shown by the small and historical trends.
    const std::string& GetDateText() const { return dateText_; }
    const std::vector<TrendDayHead>& HistoryDays() const { return history_; }

    // ---- overlays ----
    // The overlay figure made for the instrument, or null (refused, or the limit reached).
    CDrawTStockTrendAdd* AddOverlay(const StockUserInfo* instrument, CQXView* view);
    // All overlays (`instrument` null), or the overlay of one instrument.
    void DeleteOverlays(const StockUserInfo* instrument, bool request);
    CDrawTStockTrendAdd* FindOverlay(const StockUserInfo* instrument) const;
    int GetOverlayCount() const { return int(overlays_.size()); }
    // The legends on the price pane's title line after its caption: the average line, then
    // each overlay's name in its colour (the selected one highlighted). Placed as last drawn.
    struct TitleLegend {
        std::string text;
        ui::COLORREF colour = 0;
        int left = 0;
        int width = 0;
        CDrawTStockTrendAdd* overlay = nullptr;  // null: the average line's
    };
    const std::vector<TitleLegend>& TitleLegends() const { return legends_; }
    // The title items of a compact page: the latest price, its change and per cent and the
    // last deal's volume, in the colour of the move ("-" for each without a latest price).
    std::vector<TitleLegend> CompactTitleItems() const;
    // The overlay whose legend is at the point, selected; null when none is there.
    CDrawTStockTrendAdd* SelectOverlayLegend(int x, int y);
    // On an overlay's legend: the menu to remove the selected overlay.
    int OnRButtonUp(unsigned flags, int x, int y, CQXView* view) override;
    // The series of an overlaid instrument as the region keeps it for its pushes.
    struct OverlaySeries {
        std::unique_ptr<CDrawTStockTrendAdd> figure;
        int index = 0;  // its number and colour: the order of adding, renumbered on removal
        std::vector<MinuteEntry> points;
        std::vector<int32_t> volume;
        std::vector<int32_t> average;
        int count = 0;
        uint32_t lastCumulative = 0;
        double amount = 0;
    };
    const std::map<std::string, OverlaySeries>& Overlays() const { return overlays_; }
    int AttachView(CQXView* view, int addSelf) override;

    // The statistics of a run of points: with no times given (`spare` both negative) the points
    // the price pane shows, else those from start date and time (hhmm in `spare[0]`) to end
    // date and time (`spare[1]`). Filled are the prices with their moments, the totals (none
    // for markets without minute volumes), the dates and clock times of both ends.
    bool FillRangeStatistics(RangeStatistics* range) const;
    // The moment of a point (its day's date and hhmm when asked); 0 without one.
    int64_t PointMoment(int index, int* date, int* hhmm) const;
    // The point of a date and time (-1: none).
    int PointOfTime(int date, int hhmm) const;

    // ---- cursor title ----
    // The title box's rows for the instrument's market: 1 index, 2 stocks, 256 futures and
    // deferred contracts, 2048 spot gold, 64 (no average) the others.
    uint32_t CursorTitleKind() const;
    // The values of the point under the cursor as the title box shows them; empty outside
    // the series.
    TitleBoxFill BuildCursorTitle(int index) const;
    void ShowCursorTitle(int index);

    // ---- information marks ----
    // An information index answer (bytes received) of the instrument: its items mark the
    // points of their minutes. False when it is none or the trend shows no marks.
    bool TakeInfoAnswer(const uint8_t* data, size_t length,
                        InfoIndexDecoder decode = &ParseInfoIndexAnswer);
    // The items of the first marked point from three before to two after the index, as the
    // numbered lines "n、title"; empty when none is that near.
    std::string MarkListText(int index) const;
    // A click in the marks band: the list of the point's items as the page's data tip.
    int ShowMarksAt(int x, int y, CQXView* view);
    int OnLButtonDown(unsigned flags, int x, int y, CQXView* view) override;
    int OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) override;

    // ---- formula data ----
    // The points from `first` on as day records (open, high, low and close the price, the
    // volume, the time as mmddhhmm) handed to the formula data source with the hand size, the
    // price unit and the decimals.
    void FeedFormulaSource(int first);
    const std::vector<StockDay>& FormulaRecords() const { return formulaRecords_; }

    // Sizes every series for a number of points (all emptied).
    void SetPointCount(int capacity);
    // Today's trend from its answer (bytes received); false when it is malformed. `other`: the
    // instrument's trend asked as another instrument's (0x0302), which fills the series as it
    // stands (no resizing, no previous settlement, no minutes taken back, no formula feed).
    bool TakeTrendAnswer(const uint8_t* data, size_t length, bool other = false);
    // The market's intraday trend (0x0703) in the embedded and multi-day trends.
    bool TakeIndexTrendAnswer(const uint8_t* data, size_t length);
    // Buy and sell volumes (0x0303), total holding (0x060B), one day's trend (0x0304/0x0309),
    // the tick list (0x0305) and an overlay's trend (0x0302), each from the bytes received.
    bool TakeBuySellAnswer(const uint8_t* data, size_t length);
    bool TakeHoldingAnswer(const uint8_t* data, size_t length);
    bool TakeDayAnswer(const uint8_t* data, size_t length);
    bool TakeTickAnswer(const uint8_t* data, size_t length);
    bool TakeOverlayAnswer(CDrawTStockTrendAdd* overlay, const uint8_t* data, size_t length);
    // A pushed quote of the instrument at a minute index (int32 fields: open, high, low, last,
    // cumulative volume ...); an index whose day answers carry the unweighted rate gives the
    // rate (1/10000) of its record for the average line.
    void ApplyPush(int minuteIndex, const int32_t* quote, const int16_t* indexRate = nullptr);
    // A whole pushed entry of the instrument (`available` bytes from its start): the minute,
    // the book's bid and ask volumes and the previous close of the markets that push it; in
    // the tick chart each rise of the cumulative volume is a new trade.
    void TakeQuotePush(const uint8_t* entry, size_t available);
    // The first tick of the instrument's block in a tick push (0x0A06): its minute, price and
    // volume (cumulative for the futures and gold classes, else the tick's own).
    void ApplyTick(int minuteIndex, int32_t price, uint32_t volume);

    int GetPointCount() const { return count_; }
    int GetCapacity() const { return capacity_; }
    int GetDayPoints() const { return dayPoints_; }
    int GetReference() const { return reference_; }
    int GetHandSize() const { return handSize_; }
    const std::vector<MinuteEntry>& Points() const { return points_; }
    const std::vector<int32_t>& Volumes() const { return volume_; }
    const std::vector<int32_t>& Averages() const { return average_; }
    const std::vector<int32_t>& Ratios() const { return ratio_; }
    const std::vector<int32_t>& BuyVolumes() const { return buy_; }
    const std::vector<int32_t>& SellVolumes() const { return sell_; }
    const std::vector<int32_t>& Holdings() const { return holding_; }
    CDrawTStockTrend* GetPriceFigure() const { return price_; }
    CDrawTVolume* GetVolumeFigure() const { return volumeFigure_; }
    CDrawTVolumeRatio* GetRatioFigure() const { return ratioFigure_; }
    CDrawTBuySellPower* GetBuySellFigure() const { return buySellFigure_; }
    CDrawTTotalHolding* GetHoldingFigure() const { return holdingFigure_; }
    CQXBase* GetLowerFigure() const { return lower_; }
    ETFSeriesMap& ChosenBlocks() { return chosenBlocks_; }
    // Adds a chosen block series (sized to the points) unless it is there.
    void AddChosenBlock(uint16_t id);
    // The day answer type asked for the instrument: 0x0309 for the index kinds that answer
    // with their unweighted rate, else 0x0304.
    uint16_t GetDayTrendType() const;
    ETFSeriesMap& CompanionBlocks() { return companionBlocks_; }

    // The title of the mode: "分时", "最近%d日分时" or "分笔图", after the instrument's name.
    std::string GetModeTitle() const;

    bool IsTickChart() const { return TestStyle(kTrendStyleTicks) != 0; }
    bool IsMultiDay() const { return TestStyle(kTrendStyleMultiDay) != 0; }
    bool IsSmall() const { return TestStyle(kTrendStyleSmall) != 0; }
    bool IsHistorical() const { return TestStyle(kTrendStyleHistory) != 0; }

  protected:
    std::unique_ptr<CQXDrawObj> MakeTitleBox(const ui::Rect& rect, int titleKind) override;
    void FillTitleBox(CQXDrawObj* box, const void* barData, int fill) override;

  private:
    struct TrendMark {
        int hhmm = 0;
        std::string title;
    };
    // The day (yyyymmdd) and minute of a point; false in the tick chart or outside the series.
    bool PointDayMinute(int index, int* date, int* minute) const;
    // Sets the marks flag of the points that have items.
    void ApplyMarks();
    const std::vector<TrendMark>* MarksNear(int index, int* at) const;
    bool InMarkBand(int x, int y) const;
    // View message 14: the block pane computes the formula over the trend's points.
    int TakeBlockFormula(const CExpression* formula);
    void CreateFigures(CQXView* view);
    void ResetForStock();
    void ResetPoints(int capacity);
    // Opens `n` empty points at `at` (-1: at the end); the content is kept.
    void InsertPoints(int n, int at);
    // Removes `n` points from the front of every series.
    void DropFrontPoints(int n);
    // Points up to (not with) the index copy the last one with no volume.
    void FillGap(int index);
    // The minute volume of a pushed total, which never goes back.
    int32_t TakeCumulative(uint32_t cumulative);
    int32_t RatioAt(int index) const;
    void TakeTickPush(const uint8_t* data, size_t length);
    void TakeOverlayPush(const CommData& data);
    void AppendTrade(int minuteIndex, const int32_t* quote);
  public:
    // The reference against the previous settlement (when it lies within 0.8 to 1.2 of the
    // previous close) or the previous close: the run-log text of a difference (empty when
    // none). The reference then follows the previous close.
    std::string CheckRefPrice();
    // The previous settlement of the last trend answer (0: none, or not used by the market).
    int32_t GetPreviousSettlement() const { return prevSettlement_; }

  private:
    // Writes a reference difference to the run log once (a push repeats it every few seconds).
    void ReportReference(const std::string& text, int line);
    // The formula data source and the block pane's formula follow the points from `first`.
    void FeedBlockPane(int first);
    void HandSeriesToFigures(int firstNew, int high, int low);
    int32_t AverageNow() const;
    // The day's trend of `head` into the points from `first` (a multi-day slot or 0).
    void FillDayPoints(const uint8_t* data, int n, int first, int32_t reference, bool index);
    void InsertHistoryDay(const uint8_t* data, size_t length, int n);
    // Today only, the tick chart or `days` earlier days.
    void ShowDays(int days);
    void ClearHistory();
    void ApplyPaneScales();
    void StepPane(bool forward, CQXView* view);
    bool IsSpotContract() const;
    int TimeIndexOf(int index) const;
    int TodayDate() const;
    void RenumberOverlays();
    void UpdateCaption();
    void HandOverlaySeries(OverlaySeries& overlay, int high, int low);
    void DrawTitleLegends(ui::DC* dc);
    // Foreign exchange and the spot market without deals draw no average line.
    bool HasAverageLine() const;
    // A new overlay figure enters the view's lists with the region's other objects.
    void ReattachForOverlay();

    CDrawTStockTrend* price_ = nullptr;
    CDrawTVolume* volumeFigure_ = nullptr;
    CDrawTVolumeRatio* ratioFigure_ = nullptr;
    CDrawTBuySellPower* buySellFigure_ = nullptr;
    CDrawTTotalHolding* holdingFigure_ = nullptr;
    CDrawTStockTrend* blockFigure_ = nullptr;
    CQXBase* lower_ = nullptr;
    CQXDrawObj* hit_ = nullptr;  // the figure last under the mouse
    std::map<std::string, OverlaySeries> overlays_;  // by code text
    std::vector<TitleLegend> legends_;
    int capacity_ = 0;
    int count_ = 0;
    std::vector<MinuteEntry> points_;
    std::vector<int32_t> volume_;
    std::vector<int32_t> average_;
    std::vector<int32_t> ratio_;
    std::vector<int32_t> buy_;
    std::vector<int32_t> sell_;
    std::vector<int32_t> holding_;
    ETFSeriesMap chosenBlocks_;
    ETFSeriesMap companionBlocks_;
    int32_t reference_ = 0;
    int32_t prevClose_ = 0;
    int32_t prevSettlement_ = 0;
    std::string lastReferenceReport_;
    double totalVolume_ = 0;
    double totalAmount_ = 0;
    int dayPoints_ = 240;
    int handSize_ = 100;
    int32_t dayHigh_ = 0;
    int32_t dayLow_ = 0;
    int cursor_ = -1;
    int zoomLevel_ = -1;
    int visiblePoints_ = 0;
    TrendPane pane_ = TrendPane::Volume;
    int compact_ = 0;
    bool wantBuySell_ = false;
    bool wantHolding_ = false;
    int daysBack_ = 2;
    bool cameFromTicks_ = false;
    TrendDayHead today_;
    std::vector<TrendDayHead> history_;  // oldest first
    std::string dateText_;
    double sharedValue_ = 0;
    uint8_t sharedMode_ = 0;
    ui::HWND timerWindow_ = 0;
    std::map<std::pair<int, int>, std::vector<TrendMark>> marks_;  // by (date, minute)
    bool marked_ = false;  // some point carries the marks flag
    std::vector<StockDay> formulaRecords_;
};
