// The technical-analysis region: the K-line of one instrument in a column of stacked panes (the
// main pane with its overlaid indicators, then one pane per further indicator) separated by
// splitters. It asks the quote service for the instrument's history, merges the answers into the
// raw bars, prepares the bars of its period, hands them to the formula data source and its
// panes, and follows the live quote on the last bar.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "figures/minute_figure.h"
#include "figures/region_services.h"
#include "regions/bar_history.h"
#include "regions/bar_title_values.h"
#include "regions/info_connection.h"
#include "regions/live_bar.h"
#include "regions/region_base.h"
#include "regions/tech_page_info.h"
#include "regions/tech_view_messages.h"
#include "common/finance_data.h"
#include "common/value_chain.h"
#include "formula/selection_hits.h"

class CAmpliferBox;
class CDrawTechKLine;
class CDrawYSplitter;
class CDragObjManager;
class CQXMinuteFigure;
class CTechAnalysisObj;
class CExpression;

// Fixed figure ids of the default layout.
inline constexpr uint32_t kVolumePaneId = 0x20001;
inline constexpr uint32_t kThirdPaneId = 0x20002;
inline constexpr uint32_t kNetValueFigureId = 0x20003;
// The indicator of the net-value figure.
inline constexpr char kNetValueIndicator[] = "净值";
// The display mode that shows a fund's net values alone.
inline constexpr uint8_t kNetValueMode = 1;

// Commands of the context menus.
enum TechCommand : unsigned {
    kCommandDeleteFigure = 28722,
    kCommandCandlesticks = 28724,
    kCommandCloseLine = 28725,
    kCommandBarLine = 28726,
    kCommandTowerLine = 28727,
    kCommandEquivolume = 28728,
    kCommandPointAndFigure = 28731,
    kCommandAbsoluteScale = 28732,
    kCommandPercentScale = 28733,
    kCommandInvertPrices = 28734,
    kCommandFlipScale = 28736,
    kCommandValueAxisLeft = 28737,
    kCommandValueAxisRight = 28738,
    kCommandScrollLeft = 28742,
    kCommandScrollRight = 28743,
    kCommandRatioScale = 28744,
    kCommandEqualScale = 28745,
    kCommandLogScale = 28746,
    kCommandGoldenScale = 28747,
    kCommandOrdinaryBars = 28748,
    kCommandBarsByDirection = 28749,
    kCommandDeleteIndications = 28750,
    kCommandToggleTopIndicators = 28751,
    kCommandMenuZoomIn = 30053,
    kCommandMenuZoomOut = 30054,
    kCommandRangeStatistics = 28716,
    kCommandEditBars = 28729,
    kCommandToggleMainIndicator = 28730,
    kCommandQuickFormula = 28735,
    kCommandFirstFavourite = 28827,
    kCommandLastFavourite = 28856,
    // The menu-update requests of the indicator menus: no item is marked.
    kCommandUpdateIndicatorMenu = 29249,
    kCommandUpdateIndicatorMenuAlt = 29250,
};

// Codes of the view messages a technical-analysis region takes.
inline constexpr int kViewScrollMessage = 0x4000000;  // data: a ScrollMessage
inline constexpr int kViewSetPaneLayout = 4096;       // data: a PaneLayout
inline constexpr int kViewMainFigureDrop = -1;        // data: for the main K-line's own handler
inline constexpr int kViewIndicatorPane = 4098;       // an indicator with no pane to take it
inline constexpr int kViewFavouriteIndicator = 0x1002;
inline constexpr int kViewDropUnderCursor = 1;        // the figure under the mouse takes it
inline constexpr int kViewDropActivePane = 4100;      // the active indicator pane takes it

// The sub-codes of the scroll message.
enum class ScrollMessage : intptr_t {
    kHalfScreenForward = 0,
    kHalfScreenBack = 1,
    kZoomOut = 2,
    kZoomIn = 3,
    kDivideBottomFactor = 4,
    kMultiplyBottomFactor = 5,
    kDivideTopFactor = 6,
    kMultiplyTopFactor = 7,
};

// What is dropped on the region: from another window (addressed to the view's window) or chosen
// in the keyboard wizard and the formula manager.
enum class DropKind : int32_t {
    kFormulaNewFigure = 4,    // a figure of its own over the target's pane
    kFormulaIntoPane = 11,    // the same, from the active indicator pane
    kFormulaIntoFigure = 12,  // the target figure shows the formula
    kInstrument = 13,         // overlaid over the target's pane
    kFormulaChosen = 14,      // placed by its kind (main chart, active pane, a pane of its own)
};
struct DroppedItem {
    DropKind kind = DropKind::kFormulaChosen;
    ui::HWND window = 0;                // the view's window the item is addressed to
    const CExpression* formula = nullptr;
    const CodeInfo* instrument = nullptr;
};

// What the view gets with the command that opens the bar-record maintenance dialog on a region;
// it fills in the dialog's window.
class CCutTechAnalysis;
struct DataEditRequest {
    CCutTechAnalysis* region = nullptr;
    ui::HWND window = 0;
};

// The bar under a point, for the drawing tools and the data windows.
struct HitDayRecord {
    StockUserInfo instrument;
    StockDay bar;             // zero when no bar is under the point
    double cursorValue = 0;   // the value at the cross-hair
    int32_t period = 0;
};

// Pseudo ids of the pane operations: the figure with a selected line, the header band of the
// first pane and the foot band of the last pane as drop targets.
inline constexpr int kSelectedFigure = -2;
inline constexpr int kDropFirstPaneHeader = -100;
inline constexpr int kDropLastPaneFoot = -200;
// Flag bits of an indicator that indicate (trading systems, colour K-lines).
inline constexpr uint16_t kIndicationFlags = 0xE;
// DeleteFigureById deletes the main K-line only with this flag.
inline constexpr int kDeleteMainFigure = 2;

// The indicator names of every pane, top to bottom.
using PaneLayout = std::vector<std::vector<std::string>>;
// The formula name of a figure's indicator (a built-in chart's own name).
std::string IndicatorNameOf(const CDrawTechKLine* figure);

// Information titles by date (yyyymmdd).
using InformationMarks = std::map<int32_t, std::vector<std::string>>;
// The titles of an after-hours information index answer (0x0501/0x0502) for the instrument
// asked (`asked`: the code it was asked under), read by `decode`; false for any other answer or
// a damaged one.
bool DecodeInformationMarks(const uint8_t* data, size_t length, const CodeInfo& asked,
                            InformationMarks* marks, InfoIndexDecoder decode = &ParseInfoIndexAnswer);

// The technical indicators of the formula list, in its order (null for an entry that holds no
// formula).
std::vector<CExpression*> OrderedIndicatorFormulas();

// Key codes of the region.
inline constexpr unsigned kKeyPageUp = 33;
inline constexpr unsigned kKeyPageDown = 34;
inline constexpr unsigned kKeyUp = 38;
inline constexpr unsigned kKeyDown = 40;
inline constexpr unsigned kKeyF8 = 119;
inline constexpr unsigned kKeyF1 = 112;
inline constexpr unsigned kKeyF2 = 113;
inline constexpr unsigned kKeyEnd = 35;
inline constexpr unsigned kKeyHome = 36;
inline constexpr unsigned kKeyLeft = 37;
inline constexpr unsigned kKeyRight = 39;
inline constexpr unsigned kKeyEscape = 27;
inline constexpr unsigned kKeyF11 = 122;
inline constexpr unsigned kKeyDelete = 46;
inline constexpr unsigned kKeyNumpadMultiply = 106;
inline constexpr unsigned kKeyNumpadDivide = 111;
inline constexpr unsigned kKeyPeriod = 190;
inline constexpr unsigned kKeySlash = 191;
// Answers of a typed entry: not taken (the page tries it as an instrument), taken, and the
// day chart's Enter that asks for the intraday chart of the chosen bar's day.
inline constexpr int kTypedEntryNotTaken = 0;
inline constexpr int kTypedEntryTaken = 1;
inline constexpr int kTypedEntryDayTrend = 40003;
inline constexpr unsigned kKeyEnter = 13;
// Shift+Enter on the K-line: the page frame's command.
inline constexpr unsigned kCmdTechShiftEnter = 29886;
// The view message that asks the page to show a past day's intraday chart in the history window.
inline constexpr int kViewMessageDayReview = 40003;
// Its record: the first word names the message (the page checks it), then the day to show
// (YYYYMMDD), the instrument and the cursor bar.
struct DayReviewRecord {
    int32_t message = kViewMessageDayReview;
    int32_t day = 0;
    const StockUserInfo* instrument = nullptr;
    int32_t cursor = -1;
};
// The message key that sets the pane count.
inline constexpr unsigned kKeySetPaneCount = 1026;
// The setting of the days of a multi-day bar.
inline constexpr int32_t kSettingMultiDays = 26170;
// Chart option: the cross-hair is shown.
inline constexpr uint64_t kChartOptionCrosshair = 0x200;
// A mouse move the region hands itself so that the tips follow the cursor keys.
inline constexpr unsigned kMouseMoveFromRegion = 0x80000000u;
// The menu of the periods in a figure's lower corner.
inline constexpr int kMenuCornerPeriods = 26060;
// Slots of the drag cursors among the chart cursors: over the dragged figure's pane, between
// panes, onto a pane, and outside the view (which deletes the figure).
inline constexpr int kCursorSlotDrag = 7;
inline constexpr int kCursorSlotInsert = 8;
inline constexpr int kCursorSlotJoin = 9;
inline constexpr int kCursorSlotOutside = 10;
// Chart option: the cost-distribution panel follows the cursor bar.
inline constexpr uint64_t kChartOptionCostFollowsCursor = 0x400000;

// Zoom levels of the K-line panes.
inline constexpr int kZoomLevelFirst = 7;

// Height of a splitter between panes.
inline constexpr int kSplitterHeight = 5;

// Market classes and markets whose bars the region treats apart.
inline constexpr uint16_t kMarketClassFutures = 0x4000;
inline constexpr uint16_t kMarketClassForeignExchange = 0x8000;

// One instrument of the region: its raw bars (merged answers) and the working bars prepared
// for the period and handed to the figures.
struct AnalisysObjData {
    int32_t valid = 1;
    int32_t requestedOnce = 0;
    uint16_t dataKey = 0;  // 0 for the main instrument
    CodeInfo code;
    uint32_t prevVolume = 0;  // cumulative volume of the last push
    float prevAmount = 0;     // cumulative amount of the last push
    CDrawTechKLine* figure = nullptr;
    std::vector<StockDay> raw;
    std::vector<StockDay> working;
    KLineDataHolder holder;  // what the record's figures read (overlays: aligned to the main)

    void Clear() {
        raw.clear();
        working.clear();
        prevVolume = 0;
        prevAmount = 0;
    }
};

// An overlay figure's title: the overlaid instrument's name in the colour of its overlay number.
void LabelOverlayFigure(CDrawTechKLine* figure, const AnalisysObjData& overlay);

class CCutTechAnalysis : public CCutRegion, public TechRegionServices {
    BASE_RUNTIME_CLASS(CCutTechAnalysis, CCutRegion, 1)

  public:
    CCutTechAnalysis();
    // A new region: the default panes for the pane count (1 to 3; others give 3) and the period
    // (1 to 9; others give the day period).
    CCutTechAnalysis(const ui::Rect& rect, CQXView* view, const StockUserInfo* instrument,
                     int paneCount, int period, uint8_t savedByte, uint8_t displayMode);
    // A region built from the page-information block its page kept; a block without panes
    // gives the default region of three panes and its period.
    CCutTechAnalysis(const ui::Rect& rect, CQXView* view, const StockUserInfo* instrument,
                     const TechPageInfo& saved);
    ~CCutTechAnalysis() override;

    // ---- the state the panes read ----
    int GetPeriodKind() const override { return period_; }
    int GetDisplayMode() const override { return displayMode_; }
    float GetBottomFillFactor() const override { return bottomFactor_; }
    float GetTopFillFactor() const override { return topFactor_; }
    CQXBase* GetMainPane() const override;
    int FindNextTimeMark(int index, std::string* label) const override;
    void OnZoomRequest(unsigned key, ZoomRequestBlock* block) override;

    // The page-file record: the period, its label, the zoom level and the indicators of every
    // pane; counts and texts are bounded by the bytes left.
    void Serialize(base::Archive& ar) override;

    // ---- the page-information block ----
    // The region's period and indicators into the block (nothing while the page loads).
    void WritePageInfo(TechPageInfo* out, bool loading) const;
    // The panes of the block's names (a main K-line pane first), its saved byte and period;
    // the instrument is loaded again.
    void InitFromPage(const TechPageInfo& saved, const StockUserInfo* instrument);

    // ---- region operations ----
    int RecalcLayout(const ui::Rect& rect, CQXView* view, int keepProportions) override;
    void SetPeriod(int period, const StockUserInfo* instrument, CQXView* view, int reload);
    int ChangeStock(const StockUserInfo* instrument) override;
    void ChangeTechPage(int period, StockUserInfo* instrument, CQXView* view, int) override;
    void RequestData() override;
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length,
                                    int flag, std::vector<StockUserInfo*>* list,
                                    std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) override;
    void OnCommData(const CommData* data, CQXView* view) override;
    // The information connection's data: the after-hours index, read by its decoder.
    void OnCommDataEx(const CommData* data, CQXView* view) override;
    int OnKeyDown(unsigned key, unsigned b, unsigned c, CQXView* view) override;
    // The cursor keys: Left and Right step the cursor bar (Ctrl: a quarter of the visible bars),
    // Home and End go to the first and the last visible bar (Ctrl: of all bars).
    int OnViewKeyDown(unsigned key, unsigned repeat, unsigned flags, CQXView* view) override;
    void MoveCursorTo(int index, int y, CQXView* view) override;
    void OnDblClkHandle(int handle, CQXView* view) override;
    int ApplyZoomLevel(int step, CQXView* view, bool force);
    // Steps back one range zoom, else ends the cursor interaction.
    int EndInteractMode() override;
    // The text of the back item of the context menu ("取消放大(&B)" while a zoom can be undone)
    // into a std::string.
    int OnUpdateMenu(unsigned item, void* text) override;
    void ClearZoomStack() { zoomStack_.clear(); }
    size_t GetZoomDepth() const { return zoomStack_.size(); }
    // Updates the main instrument's last bar from a pushed quote.
    void ApplyQuote(const LiveQuote& quote, int minuteIndex, int seconds);
    // Merges received bars into a record and hands the result to the figures.
    void MergeReceivedBars(AnalisysObjData* record, const std::vector<StockDay>& bars,
                           bool local);
    void HandDataToFigures(AnalisysObjData* record);

    // The time axis along the bottom pane's strip and the period label at its end.
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    void DrawTimeAxis(ui::DC* dc);
    // The period name alone at the foot of the bottom pane, and its rectangle (empty without a
    // bottom pane).
    ui::Rect GetPeriodLabelRect() const;
    void DrawPeriodLabel(ui::DC* dc);
    // The cross-hair over the cursor bar, drawn with XOR so that a second call erases it.
    void DrawCrosshair(ui::DC* dc);
    // Asks the view to repaint the cross-hair's two lines at a cursor bar and y.
    void InvalidateCrosshair(int index, int y);
    // The title box shows the values of the cursor bar.
    void UpdateTitleBox(CQXView* view);
    void BuildTitleBoxValues(const TitleBarValues& bar);
    // The view, and the magnifier box beside the title box.
    int AttachView(CQXView* view, int addSelf) override;
    void CreateMagnifierBox(bool recreate);
    // The title box, then the magnifier: shown with it while the bars are at most 3 pixels wide.
    void PlaceTitleBox(bool show, const ui::Rect& rect) override;
    // Paints the bars around the cursor enlarged into the magnifier's bitmap.
    void DrawMagnifier();
    CAmpliferBox* GetMagnifier() const { return magnifier_.get(); }
    // The cursor date as the time tip shows it ("2026/03/16,一"; minutes with the time).
    std::string FormatCursorDate(uint32_t date) const;
    const std::string& GetCursorDateText() const { return cursorDateText_; }
    const std::string& GetCursorValueText() const { return cursorValueText_; }

    int GetCursorIndex() const override { return cursor_; }
    CQXBase* GetTopFigure() const override;
    CQXBase* GetBottomFigure() const override;
    bool HasOverlays() const override { return instruments_.size() > 1; }

    // ---- panes ----
    // Deletes a figure (kSelectedFigure: the one with a selected line) with its pane when that
    // empties; 2 when deleted, 0 when there is none or it is the main K-line without the flag.
    int DeleteFigureById(int id, int flags);
    // Moves a figure into the target's pane (insert: a pane of its own above the target, or the
    // two panes swap); 1 when moved.
    int JoinFigureToPane(int id, int target, bool insert);
    // Rebuilds every pane from the names (a main "KLINE" pane is put first when missing).
    void SetPaneLayout(int keep, PaneLayout list);
    // Grows the panes with the indicators of the formula list or drops the lowest ones; 0 when
    // the list has too few formulas.
    int SetPaneCount(int count);
    PaneLayout GetPaneLayout() const;
    CDragObjManager* FindPaneOfFigure(uint32_t id, int* index) const;
    // The figure becomes the region's current one, every other figure not.
    void MarkCurrentFigure(const CDrawTechKLine* figure);
    // Puts an indicator into the target (main-chart kinds into the main K-line, others into the
    // active indicator pane, or a pane of its own when there is none); 1 when placed.
    int AddIndicator(std::unique_ptr<CTechAnalysisObj> indicator, CQXView* view,
                     CDrawTechKLine* target);
    // The formula library's "Compile Update Data" (or the message before it): the figures take
    // their bars again and recompute.
    void OnCompileUpdate(CQXView* view, int code, intptr_t data) override;
    // The next (or previous) formula of the formula list on the active indicator pane.
    int CycleIndicator(bool forward, CQXView* view);
    // A figure whose indicator has any of the flags: of the first pane (kDropFirstPaneHeader),
    // of the last (kDropLastPaneFoot) or of any pane; the second form only visible figures.
    bool AnyIndicatorWithFlag(uint16_t flags, int band) const;
    bool AnyVisibleIndicatorWithFlag(uint16_t flags, int band) const;
    // A figure of the first pane shows the technical indicator of the name.
    bool IsIndicatorShown(const std::string& name) const;
    // Deletes the figures of trading-system and colour K-line indications.
    void DeleteIndicationFigures();
    // The first selected figure other than the main K-line, else the first visible one.
    CDrawTechKLine* GetActiveSubFigure() const;

    // ---- typed entries ----
    // The keyboard wizard's text entered on the region: an indicator of the name is placed as
    // AddIndicator places it; on a day chart nothing typed (or lastBar, the last bar's form)
    // chooses the cursor bar (the last bar) whose day's intraday chart is to open: the opened
    // day becomes its date unless it is the last bar or of the trading date.
    int RunTypedEntry(const std::string& text, bool lastBar, CQXView* view);
    // Enter with nothing typed (the page took a typed text before): Shift is the frame's 29886,
    // Ctrl answers 2; on a day chart the chosen day's intraday chart is asked of the view
    // (kViewMessageDayReview) when the day is a past one, and the answer is 40003.
    int RunEnterKey(unsigned repeat, unsigned flags, CQXView* view);
    // The record of the last day review asked for (its day 0 before the first).
    const DayReviewRecord& GetDayReview() const { return dayReview_; }
    int GetOpenedDay() const { return openedDay_; }

    // ---- commands ----
    int OnCommand(unsigned id, void* data) override;
    // The main chart kind (or a main-chart indicator) on the main K-line and every overlay.
    int AddIndicatorToAll(const std::string& name, CQXView* view);
    // The figure the commands act on (set by a right click); 0 for none.
    void SetContextFigure(uint32_t id) { contextFigure_ = id; }
    void SetLastMousePoint(ui::Point point) { lastMousePoint_ = point; }
    uint32_t GetMainChartCommand() const { return mainCommand_; }
    bool HasInvertedPrices() const { return invertedPrices_ != 0; }

    // ---- overlay instruments ----
    // Overlays an instrument with the indicator (mode 1: into the given pane's figure, others
    // over the main chart: at most three, a limit that a pending overlay lowers by one); 0 when
    // overlaid, -1 when refused.
    int AddOverlayStock(const StockUserInfo* instrument, int targetPane, const std::string& name,
                        int mode, CDrawTechKLine** made);
    bool IsHeldInstrument(const CodeInfo& code) const;
    // The first held record of the instrument; null for none or no key.
    AnalisysObjData* FindDataHolder(const CodeInfo* code) const;
    // A held overlay has the overlay number.
    bool IsOverlayNumberUsed(int number) const;
    // Deletes the figures of every overlay instrument (and the overlays with them).
    void RemoveOverlayFigures();
    // The code text of a held record's instrument; empty when the tables do not know it.
    std::string GetHolderCodeText(const AnalisysObjData* record) const;
    // The maintenance dialog's edited bars: the record is cleared and takes the other record's
    // working bars as if they were answered; 0 when either record is missing.
    int ReloadRecordFrom(AnalisysObjData* record, const AnalisysObjData* other);
    // An instrument change: the overlay that waited comes back; an overlay of the new main
    // instrument waits while that instrument is the main one.
    void ApplyPendingOverlay() override;
    void OnOverlayInstrumentChange(StockUserInfo* instrument) override;
    StockUserInfo* GetPendingOverlay() const { return pendingOverlay_; }
    int GetInstrumentCount() const { return int(instruments_.size()); }

    // ---- export ----
    // Mode 2 saves the picture; any other mode the text of the bars shown (columns separated
    // by one tab, by two in mode 0). 1 when saved, -1 when not ("保存失败").
    int ExportToFile(const char* path, int mode, ui::HWND window) override;
    std::string BuildExportText(int mode) const;

    // ---- mouse ----
    // The indicator pane under the point (its first figure); none when there is none.
    CDrawTechKLine* FigureAtPoint(ui::Point point) const;
    // The target of a dragged figure at a point: a figure's id (join its pane), with *insert
    // a pane's id to insert above, kDropFirstPaneHeader or kDropLastPaneFoot; -1 none.
    int HitTestDropTarget(int x, int y, int dragged, bool* insert) const;
    // The modal drag of a figure: out of the view deletes it, onto a pane joins or inserts it;
    // 1 when the panes changed.
    int DragFigure(int id, int x, int y);
    int OnLButtonDown(unsigned flags, int x, int y, CQXView* view) override;
    // The pane figure under the point becomes the hover figure; a press (or, with the cross-hair
    // on, a move) puts the cursor on the bar there. Answers the figure's hit code (the 1-based
    // bar of a press, kHitDrawing for a drawing's handle).
    int HitTest(int x, int y, CQXView* view, int press) override;
    // A drag after a press: a drawing's handle (negative) moves the drawing, any other the cursor.
    void MoveHandleTo(int handle, int x, int y, CQXView* view) override;
    int GetHandleCursor(int handle) const override;
    // What a tool dragged over the view lands on at the mouse pointer: the title band
    // (kDropFirstPaneHeader), the time axis (kDropLastPaneFoot) or a figure's id (-1 none);
    // the figure is framed when asked.
    int HitTestPane(int highlight, int previous) override;
    int HitTestPaneAt(ui::Point point, bool highlight, int previous, ui::DC* dc);
    // The menu of a right click: the period menu on the time axis.
    int GetContextMenuId(int x, int y) override;
    // The period cursor over the time axis (not over the period label).
    int OnSetCursor(unsigned flags, int x, int y, CQXView* view) override;
    bool InTimeAxisBand(ui::Point point) const;
    // A right click chooses the figure the menu commands act on.
    int OnRButtonDown(unsigned flags, int x, int y, CQXView* view) override;
    // The release goes to the context figure (its menus), else to the first figure taking it.
    int OnRButtonUp(unsigned flags, int x, int y, CQXView* view) override;
    // A drawing-line command to the first visible figure that takes it; 0 for command 0.
    int DoLineCommand(CQXView* view, int command, int force) override;
    // On an indicator pane: that indicator alone below the K-line; again: the panes back.
    int OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) override;

    // ---- drops and view messages ----
    int OnViewMessage(int code, void* data) override;
    // A percent scale over the figures of the main pane; 0 when the main K-line is missing or
    // absolute, or the main pane is empty.
    int CalcPercentScale() override;
    double GetPercentTop() const override { return percentTop_; }
    double GetPercentBottom() const override { return percentBottom_; }
    void SetScaleMode(int mode) override { scaleMode_ = mode; }
    // The pane under the mouse zooms to the bars of a range the user marked; 0 when there is
    // none or it is hidden.
    CQXBase* GetHoverFigure() const override;
    int OnRangeSelected(const ui::Rect& range) override;
    int GetScaleMode() const { return scaleMode_; }
    // The bar under the point (both coordinates positive), the instrument, the cross-hair value
    // and the period; 1.
    int GetHitDayData(int x, int y, HitDayRecord* out) const;
    // The first overlay follows the composite index of the main instrument's exchange.
    void SetIndexOverlay(bool on) { indexOverlay_ = on ? 1 : 0; }
    bool IsIndexOverlay() const { return indexOverlay_ != 0; }
    // The bar-record maintenance dialog the regions tell of their bars (0 when none is open).
    static ui::HWND GetMaintenanceDialog();
    static void SetMaintenanceDialog(ui::HWND window);
    // Tells the open maintenance dialog which region holds its bars (null: this one goes).
    static void NotifyMaintenanceDialog(const CCutTechAnalysis* region);

    // ---- what tests and the page read ----
    int GetZoomLevel() const { return zoomLevel_; }
    const std::string& GetPeriodLabel() const { return periodName_; }
    int GetPaneCount() const { return int(panes_.size()); }
    CDragObjManager* GetPane(int i) const;
    AnalisysObjData* GetRecord(int i) const;
    CDrawTechKLine* FindFigure(uint32_t id) const;
    const HistoryRequestBody& GetRequestBody() const { return body_; }
    bool IsRequestSent() const { return requestSent_ != 0; }
    // The further bars to ask for when the user scrolls past the oldest bar; 0 once asked in a
    // load or after a reconnection.
    int GetExtraHistoryCount();
    // The count of bars the main figure can show, as a first request asks for.
    int GetShowableBars() const;

    // ---- ex-rights, information marks, net value and cost distribution ----
    // The ex-rights mode the chart options ask for: 0 (no adjustment), kExRightsForward or
    // kExRightsBackward.
    static int ExRightsModeOf(uint64_t chartOptions);
    int GetExRightsMode() const { return exRightsMode_; }
    // The main instrument's working bars from its raw bars: adjusted for its ex-rights events
    // (from the data host) and marked on ex-rights and information days, then joined to the
    // period and merged by direction. keepMarks reuses the events already loaded.
    void PrepareMainBars(AnalisysObjData* record, bool keepMarks);
    // The formula data source is told the instrument, the period and the form of the dates.
    void TellDataSource(const CodeInfo& code);
    // The working bars of the holder's instrument go into the formula data source, unless it
    // holds them already; with its flag 0x80000 the instrument's selection hits come along.
    void PassBarsToDataSource(const KLineDataHolder* holder) override;
    // Every bar loses its marks and gets them again: adjustment and ex-rights mark, information
    // mark of its date.
    void RebuildMarks(std::vector<StockDay>* bars);
    // The information titles of the main instrument's after-hours information, by date.
    const InformationMarks& GetInformationMarks() const { return infoMarks_; }
    bool HaveMarksArrived() const { return marksReceived_ != 0; }
    // An index answer (0x0501/0x0502) of the instrument's after-hours information: its titles
    // become the information marks and the bars are marked again. False when it is none.
    bool TakeInformationAnswer(const CommData& data, InfoIndexDecoder decode = &ParseInfoIndexAnswer);
    // A day chart asks its page for the instrument's information index (under its public code
    // for an index) until the marks arrived.
    void AskInformationMarks(std::vector<RequestPacket>* packets, std::vector<int16_t>* lengths);
    // A stock-class instrument of a fund market.
    bool IsFundInstrument() const;
    // The net-value figure shows for a fund (and in net-value mode).
    void ShowNetValueFigure();
    // Net-value mode: the main record's bars become the points of the first indicator that
    // has some (the net values, dated, without prices).
    int BuildNetValueBars(CQXView* view);
    // The cost-distribution panel of the page for a bar of a record (-1: the cursor bar; the
    // last bar when outside); 1 when a distribution was computed.
    int UpdateCostDistribution(AnalisysObjData* record, int index);
    // The panel no longer reads bars of this region.
    void ReleaseCostPanel();

    // ---- data window, tips and the period menu ----
    // F1 and F2: the page opens its data window on the main record's working bars.
    int OpenDataWindow();
    // The after-hours information tip ("盘后信息地雷" when it has no title of its own).
    int ShowInfoMine(int flag) override;
    const RegionDataTip& GetTipRecord() const { return tipRecord_; }
    // Mouse moves: the time tip follows x on the time axis; with the cross-hair the value tip
    // follows y; the figure under the point says what its indicator is.
    int OnMouseMove(unsigned flags, int x, int y, CQXView* view) override;
    // The lower corner box of a figure (the time-axis band met with the value-axis column).
    bool InCornerBox(const CDrawTechKLine* figure, ui::Point point) const;
    // The period menu of a figure's corner at the point; what the page answers.
    int OpenPeriodMenu(CDrawTechKLine* figure, ui::Point point);

  protected:
    std::unique_ptr<CQXDrawObj> MakeTitleBox(const ui::Rect& rect, int titleKind) override;
    void FillTitleBox(CQXDrawObj* box, const void* barData, int fill) override;

  private:
    // The drops of the view messages.
    int OnScroll(ScrollMessage sub);
    int DropFormulaChosen(int code, const CExpression* formula);
    int DropFormulaIntoPane(DropKind kind, CDrawTechKLine* target, const CExpression* formula);
    int DropFormulaIntoFigure(CDrawTechKLine* target, const CExpression* formula);
    CDrawTechKLine* DropFormulaOwnPane(const CExpression* formula);
    int RunFavouriteIndicator(unsigned id);
    int OpenMaintenanceDialog();
    CDrawTechKLine* TakeHoverFigure(ui::Point point);
    void InitFields();
    void ApplyZoomRecordToFigures(const ZoomHistoryRecord& record);
    // Undoes the newest range zoom; false when there is none.
    bool PopZoomRecord();
    // The title box's place along the top of the main pane.
    void PlaceTitleBoxInLayout(const ui::Rect& r);
    // A figure showing an indicator in a pane of its own, or (joinPane) drawn over the first
    // figure of that pane.
    CDrawTechKLine* CreateIndicatorFigure(const std::string& name, uint32_t fixedId,
                                          int joinPane, KLineDataHolder* holder = nullptr);
    // The working bars of an overlay: its period, aligned to the main instrument's dates.
    void PrepareOverlayBars(AnalisysObjData* overlay);
    void HandBarsToFiguresOf(AnalisysObjData* record, const DayDataBlock& block);
    void BuildDefaultPanes(int paneCount);
    // Drops every pane with its figures and splitters.
    void ClearPanes();
    // The splitters between the panes.
    void AddSplitters();
    // The price unit and decimals of the instrument's market, handed to the figures.
    void TakeMarketUnits(const StockUserInfo& instrument);
    void GiveUnits();
    void RefreshOverlayFlags();
    // The cursor's date and cross-hair value texts, and the tips that show them.
    void UpdateCursorTexts();
    void UpdateCursorTips();
    void RemovePaneAt(size_t index);
    CDragObjManager* InsertPaneAt(size_t index, const ui::Rect& rect);
    CDragObjManager* PaneAtLastPoint() const;
    bool AnyIndicatorOfBand(uint16_t flags, int band, bool visibleOnly) const;
    void ForEachFigureOfPane(CDragObjManager* pane,
                             const std::function<void(CDrawTechKLine*)>& fn) const;
    // A figure of the indicator in a new pane at the bottom, with its splitter and the bars.
    CDrawTechKLine* AddPaneFigure(const std::string& name);
    // The view's object list made again with the region's objects (after figures came or went).
    void ReattachToView();
    // The panes share the region's height again, from scratch.
    void RestackPanes();
    // Hands the current record's working bars to a new figure.
    void HandWorkingBars(CDrawTechKLine* figure);
    void SendRequests(bool onlyOwn, int sequence);
    // What a fresh load sends with the region's own packets: the side panels' requests and the
    // instrument's quote (the batch sender adds the page's instruments).
    void AddPageRequests(int sequence, StockUserInfo* instrument,
                         std::vector<RequestPacket>* packets, std::vector<int16_t>* lengths,
                         std::vector<StockUserInfo*>* list);
    void RequestOlderHistory(int count);
    // The raw bars of a record written to its bar file of the local store; the answered bars
    // of the instrument the request named.
    bool SaveBarsToLocalStore(const AnalisysObjData& record) const;
    void SaveAnsweredBars(const AnalisysObjData& record) const;
    // An overlay's bars from its bar file, shown at once; the server's answer follows.
    bool ReadOverlayLocalBars(AnalisysObjData* overlay) const;
    // The period of the raw bars the quote updates: the base bars of a joined period.
    int RawBarPeriod() const;
    void ClearRecords(bool all);
    StockUserInfo* NextInstrument(bool forward);
    // The bar a cursor key was sent for: the negated 32-bit parameter of its two words, -1
    // when the parameter names none.
    static int KeyParameterBar(unsigned repeat, unsigned flags);
    // Escape in the page's pan mode: the pan ends unfinished. False when the page does not pan.
    bool EndPagePan(CQXView* view);

    int32_t period_ = kPeriodDayBars;
    int32_t volumeUnit_ = 1;
    int32_t priceUnit_ = 1000;
    int16_t decimals_ = 2;
    int32_t cursor_ = -1;
    int32_t zoomLevel_ = -1;
    std::string periodName_;
    int32_t multiKind_ = 0;
    int32_t requestSent_ = 0;
    int32_t reloadAll_ = 0;
    int32_t followEnd_ = 0;
    HistoryRequestBody body_;
    uint8_t savedByte_ = 0;
    int32_t extraComputed_ = 0;
    int32_t crosshairY_ = -1;
    int32_t localData_ = 0;
    uint32_t mainCommand_ = kCommandOrdinaryBars;
    int64_t lastBarStart_ = 0;
    int32_t openedDay_ = -1;
    DayReviewRecord dayReview_;
    uint8_t displayMode_ = 0;
    float bottomFactor_ = 1.0f;
    float topFactor_ = 1.0f;
    std::vector<std::unique_ptr<CDragObjManager>> panes_;
    std::vector<std::unique_ptr<AnalisysObjData>> instruments_;
    AnalisysObjData* current_ = nullptr;
    CDrawTechKLine* top_ = nullptr;
    CDrawTechKLine* bottom_ = nullptr;
    KLineDataHolder holder_;
    std::vector<ZoomHistoryRecord> zoomStack_;  // newest last
    std::unique_ptr<CAmpliferBox> magnifier_;
    PaneLayout savedPaneNames_;  // while one indicator is shown alone
    uint32_t contextFigure_ = 0;
    uint32_t hoverId_ = 0;  // the figure the last hit test found
    ui::Point lastMousePoint_;
    uint8_t invertedPrices_ = 0;
    uint8_t indexOverlay_ = 0;
    int32_t scaleMode_ = 0;
    double percentTop_ = 50.0;
    double percentBottom_ = -50.0;
    std::string cursorValueText_;
    std::string cursorDateText_;
    // Ex-rights events and mode of the main instrument, the marks' chains and the information
    // titles they point at.
    ExRightsArray exRights_;
    int exRightsMode_ = 0;
    std::unique_ptr<ChainArray> markChains_;
    InformationMarks infoMarks_;
    // The last condition selection's hits of the main instrument, as the data source gave them.
    std::shared_ptr<const SelectionHits> selectionHits_;
    uint8_t marksReceived_ = 0;
    RegionDataTip tipRecord_;
    // The lists every pane's scale reads of its siblings and groups.
    std::vector<CQXMinuteFigure*> siblings_;
    std::vector<CDragObjManager*> groups_;
};
