// The base of every chart figure that plots series against an x axis of data positions: the
// plot rectangle, the value range and divisions, the bar slots that subclasses lay out, the
// conversions between points, data positions and values, the figure's scale and caption, and
// the list of user drawings attached to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chart/drawing_object.h"
#include "chart/user_line_base.h"
#include "common/finance_data.h"
#include "figures/graphics.h"

class CQXLinear;
class CTechAnalysisObj;

// One laid-out record: the pixel centre of its bar and its slot number (the extra last slot
// carries the inner right edge in its index).
struct BarSlot {
    float x = 0;
    int32_t index = 0;
};
static_assert(sizeof(BarSlot) == 8);

struct ZoomHistoryRecord {
    uint8_t kind = 0;
    float first = 0;
    float second = 0;
};

// A zoom or scroll request of a technical pane.
struct ZoomRequestBlock {
    uint8_t kind = 0;
    float first = 0;
    float second = 0;
    ZoomHistoryRecord* history = nullptr;
};

// A point in data coordinates: x a data position, y a value.
struct CDoublePoint {
    double x = 0;
    double y = 0;
};

// Figure kind bits.
enum FigureKind : uint16_t {
    kFigureIntraday = 1,
    kFigureTechnical = 2,
    kFigureCostDistribution = 4,
    kFigureFlipped = 8,
};

// Screen points of data points stay within this many pixels of the origin.
inline constexpr int kScreenLimit = 1 << 28;
int ClampScreen(double v);

// The hit answer of a press that a user drawing took.
inline constexpr int kHitDrawing = -32000;

class CQXMinuteFigure : public CQXDrawObj, public DrawLineFigure {
    BASE_RUNTIME_CLASS(CQXMinuteFigure, CQXDrawObj, 1)

  public:
    CQXMinuteFigure();
    CQXMinuteFigure(const ui::Rect& rect, const ui::Rect& margins);
    ~CQXMinuteFigure() override;

    // ---- new virtual operations ----
    virtual int SetFigureRect(const ui::Rect& rect, CQXView* view, int mode);
    virtual void SetDataCount(int count);
    virtual void SetDivisionHeight(int height);
    virtual void SetDivision(int count, int fixed);
    virtual float GetXValue(int index) const;
    virtual int GetXCoord(int index) const;
    virtual void DrawLineObjects(ui::DC* dc, const ui::Rect& clip);
    virtual CDoublePoint PointToValue(int x, int y);
    virtual ui::Point ValueToPoint(const CDoublePoint& p);
    virtual int HitTestValue(int x, int y, int exact);
    virtual void RecalAxisScalePos() {}
    virtual void GetRangeRect(int first, int last, ui::Rect* out) const;
    virtual void SetTitleText(std::string_view text);
    virtual int SetCurrentLine(CDrawLine* line, CQXView* view, int command, int force);
    virtual int CopyLine(CDrawLine* line, CQXView* view);
    virtual int RequestZoom(int, int, int, int, const uint8_t*) { return 0; }
    virtual int ApplyZoomRecord(const ZoomRequestBlock*) { return 0; }
    virtual void SetCaption(std::string_view text) { caption_.name = text; }
    virtual int CanShowTitle() const;
    virtual void GetAxisRect(ui::Rect* out) const;
    virtual int SetFreeScale(FormulaValueCell, FormulaValueCell, const uint8_t* = nullptr) {
        return 0;
    }
    virtual int DragScroll(int, int, int, int, int, const uint8_t*) { return 0; }
    virtual int PosToIndex(const BarSlot* slots, float width, const int* x) const;
    virtual int CountRecordsBetween(uint32_t, uint32_t) const { return 0; }
    virtual CTechAnalysisObj* GetAnalysisObj() const { return nullptr; }
    // Whether the record closed up (figures over day records).
    virtual bool IsRisingRecord(int) const { return false; }
    // IsRisingRecord of a run of records, 1 or 0 a byte.
    virtual void FillRisingRecords(int first, int count, uint8_t* out) const {
        for (int i = 0; i < count; ++i) out[i] = IsRisingRecord(first + i) ? 1 : 0;
    }

    // ---- overrides ----
    bool IsKindOfSelf() const override { return IsKindOf(CQXMinuteFigure::StaticClass()); }
    void Serialize(base::Archive& ar) override;
    int MoveRect(const ui::Rect& rect, CQXView* view) override;
    int GetDragBounds(ui::Rect* rect, int x, int y) override;
    int DoLineCommand(CQXView* view, int command, int force) override;
    int GetPointInfoText(int, std::string* text) override;
    int GetHandleCursor(int handle) const override;
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    int HitTest(int x, int y, CQXView* view, int extra) override;
    void MoveHandleTo(int handle, int x, int y, CQXView* view) override;
    int OnViewKeyDown(unsigned key, unsigned repeat, unsigned flags, CQXView* view) override;
    // A double click on a drawing's handle (a negative hit) is the current drawing's.
    void OnDblClkHandle(int handle, CQXView* view) override;

    // ---- what a user drawing asks of its figure ----
    LineDataPoint ScreenToDataPoint(ui::Point p) override;
    ui::Point DataPointToScreen(const LineDataPoint& d) override;
    void GetValueRange(double* high, double* low) const override;
    ui::Rect GetPlotRect() const override { return plot_; }
    ui::Rect GetAxisRect() const override;
    bool IsCurrentDrawing(const CDrawLine* line) const override { return line && line == current_; }
    void Repaint(const ui::Rect& area) override;

    // ---- non-virtual operations ----
    void InvalidateObject(CQXBase* object, CQXView* view);
    bool IsCurrentLine(const CDrawLine* line) const { return line == current_; }
    void DeselectLineOutside(int x, int y);
    bool IsOnCurrentLine(int x, int y) const;
    bool TitleContains(std::string_view text) const;
    void SetPriceFormat(int unit, int decimals, int limit);
    // Highest and lowest field of the usable records in [from, to); kind 1 open .. 6 amount.
    static void GetDayFieldRange(int kind, const StockDay* records, int from, int to,
                                 int* maxIndex, int* minIndex, int* max, int* min);
    // Sum of the field over [from, to] inclusive; -2147483648 when no record has it.
    static void SumDayField(int kind, const StockDay* records, int from, int to, int64_t* sum);
    int HalfDivisionValue(int span, double* out) const;

    // ---- drawings ----
    const std::vector<std::unique_ptr<CDrawLine>>& GetDrawLines() const { return lines_; }
    CDrawLine* GetCurrentDrawLine() const { return current_; }
    void AppendDrawLine(std::unique_ptr<CDrawLine> line);
    void ClearDrawLines();
    // Stores (store = 1) or loads the drawings of the main pane in the instrument's drawing
    // file; loading replaces the list. 1 done, 0 not done or failed.
    int SaveDrawLines(const StockUserInfo* instrument, int store);
    // The drawing file of an instrument's code: "SaveDrawInfo\<code>[_<parameter>].dawline".
    virtual std::string GetDrawFileName(std::string_view code) const;

    // ---- fields the subclasses and the scale read ----
    CQXLinear* Scale() const { return scale_.get(); }
    uint16_t GetFigureKind() const { return figureKind_; }
    void SetFigureKind(uint16_t kind) { figureKind_ = kind; }
    double GetHighValue() const { return high_.value(); }
    double GetLowValue() const { return low_.value(); }
    void SetHighLow(double high, double low) {
        high_ = high;
        low_ = low;
    }
    int GetDataCount() const { return dataCount_; }
    int GetVisibleCount() const { return visibleCount_; }
    int GetDivisionCount() const { return divisionCount_; }
    int GetDivisionHeight() const { return divisionHeight_; }
    const BarSlot* GetBarSlots() const { return slots_.empty() ? nullptr : slots_.data(); }
    const std::vector<int>& GetYGrid() const { return yGrid_; }
    int GetPriceUnit() const { return priceUnit_; }
    int GetDecimals() const { return decimals_; }
    int GetCursorIndex() const { return cursor_; }
    int GetTitleEndX() const { return titleEndX_; }
    void SetTitleEndX(int x) { titleEndX_ = x; }
    const IndicatorLineInfo& GetCaption() const { return caption_; }
    const std::string& GetTitleText() const { return titleText_; }
    bool IsOverlayFigure() const { return overlay_ != 0; }
    void SetOverlayFigure(bool overlay) { overlay_ = overlay ? 1 : 0; }
    ZoomRequestBlock& GetZoomBlock() { return zoom_; }
    const ui::Rect& PlotRect() const { return plot_; }

    // ---- the rubber-band area selection, driven by the view's mouse messages ----
    // mode 1 left drag, 2 right drag, 0 a drawing tool's selection; the code is the caller's
    // request code (17 and 18 the drags along the strip below the plot). 1 when it began.
    int BeginSelection(int mode, int x, int y, const uint8_t* code);
    // A move with the buttons held (MK_LBUTTON, MK_RBUTTON); outlines are XOR drawings on dc.
    void SelectionMouseMove(int x, int y, unsigned buttons, ui::DC* dc);
    // A left press during a right drag switches to pan mode (and ends the selection).
    void SelectionLeftPress(ui::DC* dc);
    // Release, Escape (escape) or lost capture; 4 when the gesture was handled, else 0.
    int EndSelection(ui::DC* dc, bool escape);
    bool IsSelecting() const { return selection_.active; }

    // The last slot position PosToIndex found (process-wide, read right after the call).
    static int LastSlotPosition();

  protected:
    struct Selection {
        bool active = false;
        int mode = 0;
        bool hasCode = false;
        uint8_t code = 0;
        int x0 = 0, y0 = 0, x = 0, y = 0, dx = 0, dy = 0;
        int state = 0;
        ui::Rect last;
        bool outlined = false;
    };
    void XorOutline(ui::DC* dc, const ui::Rect& r);
    bool InPanMode() const;
    Selection selection_;

    // The plot rectangle of a figure rectangle, less the margins, with the negative-edge rule.
    void SetPlotFromRect(const ui::Rect& rect);

    std::vector<std::unique_ptr<CDrawLine>> lines_;
    // The drawing file last loaded when it holds tools this program lacks: it is not stored.
    std::string keptDrawFile_;
    CDrawLine* current_ = nullptr;
    int currentHandle_ = 0;
    FormulaValueCell high_{0.0};
    FormulaValueCell low_{0.0};
    int divisionHeight_ = 18;
    int divisionCount_ = 0;
    int vDivisionCount_ = 0;
    int fixedDivision_ = 0;
    int dataCount_ = 241;
    int visibleCount_ = 0;
    ui::Rect plot_;
    ui::Rect margins_;
    std::vector<int> yGrid_;
    std::vector<float> xGrid_;
    std::vector<BarSlot> slots_;
    int evenDivision_ = 1;
    int priceUnit_ = 1000;
    int decimals_ = 2;
    uint16_t figureKind_ = 0;
    double valueStep_ = 0;
    int cursor_ = -1;
    int previousCursor_ = -1;
    std::string titleText_;
    uint8_t overlay_ = 0;
    int zoomLevel_ = -1;
    std::unique_ptr<CQXLinear> scale_;
    int titleEndX_ = 0;
    ZoomRequestBlock zoom_;
    std::unique_ptr<ZoomHistoryRecord> history_;
    IndicatorLineInfo caption_;
    // Free (whole-range) scale of technical panes.
    int freeSpan_ = 0;
    float freeTopShift_ = 0;
    float freeBottomShift_ = 0;
    float freeOffset_ = 0;
};

// Packed minute times: yymmddhhmm with the year folded as the quote records fold it.
uint32_t PackMinuteTime(int year, int month, int day, int hour, int minute);
uint32_t UnpackMinuteDate(uint32_t packed);
bool IsBadDayRecord(const StockDay& record);

// Value-array helpers of the figures (2147483647 entries are skipped).
int GetIntRange(const int32_t* values, int from, int to, int startMax, int* min);
int GetIntRangeFast(const int32_t* values, int from, int to, int startMax, double* min);
FormulaValueCell GetCellRange(const FormulaValueCell* cells, int from, int to, double startMax,
                              double* min);
int MaxDeviation(const int32_t* values, int from, int to, int base, int start);
