// The drawing toolkit of a chart figure: its rectangles and margins, the value and x ranges it
// shows, the colour items and fonts it draws with, and the drawing context of the paint pass.
// It converts values to pixels and draws backgrounds, frames, grids, axis labels, title lines,
// markers, lines and icons. CQXLinear (linear_scale.h) is the one concrete scale.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formula/shared_records.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/types.h"

class CQXMinuteFigure;
class CQXBase;
class CDragObjManager;
struct StarFieldItem;
class CLineProperty;
class CTechAnalysisObj;
struct FormulaCellBuffer;
struct KLineDataHolder;
struct CostDistributionResult;
struct MoveCostColorSet;

// No-value markers of integer records and value cells.
inline constexpr int32_t kNoValueInt = 2147483647;
inline constexpr int32_t kEmptyMaxInt = -2147483648;
inline constexpr double kNoValueDouble = 2147483647.0;
inline constexpr double kEmptyMaxDouble = -2147483648.0;

// Style bits of a scale.
enum ScaleStyle : uint32_t {
    kScaleLeftLabels = 0x10,
    kScaleRightLabels = 0x40,
    kScaleXLabels = 0x80,
    kScaleFirstLabel = 0x100,
    kScaleLastLabel = 0x200,
    kScaleFixedDivisions = 0x400,
    kScaleFillBackground = 0x800,
    kScaleFrame = 0x1000,
    kScaleZeroLine = 0x2000,
    kScaleDenseGrid = 0x4000,
    kScaleTimeLabels = 0x8000,
    kScaleLeftMargin = 0x10000,
    kScaleTopMargin = 0x20000,
    kScaleRightMargin = 0x40000,
    kScaleBottomMargin = 0x80000,
    kScaleExtraRect = 0x100000,
    kScaleNoFirstXLabel = 0x800000,
    kScaleNoLastXLabel = 0x1000000,
    kScalePlainLabels = 0x2000000,
};

// Scale kinds.
enum ScaleKind : int {
    kScaleNormal = 0,
    kScalePercent = 1,
    kScaleGeometric = 4,   // base-10 logarithm
    kScaleLogarithm = 5,   // natural logarithm
    kScaleGolden = 7,
    kScaleQuarters = 8,
};

// Marker shapes of DrawMarker.
enum MarkerShape : int {
    kMarkPlus = 1,
    kMarkCross = 2,
    kMarkStar = 4,
    kMarkCircle = 8,
    kMarkTriangle = 16,
    kMarkDiamond = 32,
    kMarkSquare = 64,
    kMarkFilledCircle = 128,
    kMarkFilledTriangle = 256,
    kMarkFilledDiamond = 512,
    kMarkFilledSquare = 1024,
    kMarkInvert = 2048,
    kMarkFilledDownTriangle = 4096,
    kMarkIcon = 8192,
    kMarkText = 0x4000,
};

// The size records of the four label bands.
struct SideSize {
    int size = 0;
    int second = 0;
    int third = 0;
};

// The code block of RecalcMargins.
struct MarginRequest {
    uint16_t market = 0;
    int labelHeight = 0;  // out
};
struct Margins {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The caption of a figure or indicator: name, description, parameter text, flag word and the
// colour of its title.
struct IndicatorLineInfo {
    std::string name;
    std::string description;
    std::string paramText;
    uint16_t flags = 0;
    ColorProperty colour;
};
// Caption flag bits.
inline constexpr uint16_t kCaptionHighlighted = 0x400;
inline constexpr uint16_t kCaptionHasDescription = 0x800;
inline constexpr uint16_t kCaptionBindPending = 0x1000;

// One item of a simple title line.
struct FigureTitleItem {
    const char* text = nullptr;
    double value = 0;  // 0: no value part
    ui::COLORREF colour = 0;
    int16_t decimals = 0;
    uint8_t flags = 0;  // 1: a triangle before the value, 2: highlighted text
};

// What an indicator title shows.
struct TitleRequest {
    CQXMinuteFigure* figure = nullptr;
    const IndicatorLineInfo* indicator = nullptr;
    const std::vector<std::unique_ptr<CLineProperty>>* lines = nullptr;
    int recordIndex = 0;
    int spare = 0;
    int16_t decimals = 0;
    uint8_t valueMarks = 0;  // bit 0: triangles before values
    uint32_t frameFlags = 0;
    int iconFlags = 0;
    int xOffset = 0;
};

// The extreme value marks of a title (a value and the record that reaches it).
struct HighLowMark {
    int index = -1;
    double value = 0;
};

// Whether none of the values is a no-value marker (-2147483648 or 2147483647).
inline bool IsValidInt(int64_t v) { return v != kEmptyMaxInt && v != kNoValueInt; }
inline bool IsValidDouble(double v) { return IsValidInt(static_cast<int64_t>(v)); }
inline bool IsValidFloat(float v) {
    // 2147483647 is not a float: the markers round to +-2^31.
    return std::isfinite(v) && v < 2147483647.0f && v > -2147483648.0f;
}
template <class... T>
bool AllIntsValid(T... v) {
    return (IsValidInt(int64_t(v)) && ...);
}
template <class... T>
bool AllDoublesValid(T... v) {
    return (IsValidDouble(double(v)) && ...);
}
template <class... T>
bool AllFloatsValid(T... v) {
    return (IsValidFloat(float(v)) && ...);
}

// q within one pixel of p1 or p2.
bool IsNearEndpoint(ui::Point p1, ui::Point p2, ui::Point q);
// q on the segment p1-p2 (8 pixels of slack on a slanted one).
bool IsNearSegment(ui::Point p1, ui::Point p2, ui::Point q);
// The complement of the background colour (colour item 4), for texts and frames over figures.
ui::COLORREF InverseBackgroundColour();

class CGraphics {
  public:
    explicit CGraphics(CQXMinuteFigure* owner);
    virtual ~CGraphics();
    CGraphics(const CGraphics&) = delete;
    CGraphics& operator=(const CGraphics&) = delete;

    // ---- virtual operations ----
    virtual bool SetRange(double x0, double y0, double x1, double y1) = 0;
    virtual void DrawXLabels();
    virtual void DrawLeftLabels();
    virtual void DrawRightLabels();
    virtual void DrawLeftFixedLabels();
    virtual void DrawRightFixedLabels();
    virtual void DrawGrid();
    virtual void DrawCentreLine(int x1, int y1, int x2, int y2, int penWidth, int penStyle);
    // 1 hit, 0 miss, 2 not handled.
    virtual int HitTest(uint32_t flags, ui::Point point, ui::Rect rect, int index);
    virtual void DrawLegend(ui::COLORREF colour, int lineIndex, std::string_view text);
    virtual ui::Point ValueToPoint(double x, double y);

    // ---- state ----
    void Init();
    void SetValueRange(double bottom, double top, double step, double reference, int unit,
                       int decimals, int spare);
    void SetXRange(double first, double last, double spare, double base, int unit, int decimals,
                   int spareInt);
    void SetSideSizes(int size, int second, int third, int side);
    const SideSize* GetSideSizes(int side) const;
    void ApplyMargins(int left, int top, int right, int bottom);
    void SetLabelGaps(int left, int top, int right, int bottom);
    void SetMarginRatios(double left, double top, double right, double bottom);
    void SetXDivisions(int n) { xDivisions_ = n; }
    void SetYDivisions(int n) { yDivisions_ = n; }
    void SetXTickCount(int n);
    void SetYTickCount(int n);
    void SetObjectLists(std::vector<CQXMinuteFigure*>* siblings,
                        std::vector<CDragObjManager*>* groups);
    void SetScaleKind(int kind) { scaleKind_ = kind; }
    bool IsScaleKind(int kind) const { return scaleKind_ == kind; }
    int GetScaleKind() const { return scaleKind_; }
    void AddTick(double value, bool clear);
    const std::vector<double>& GetTicks() const { return ticks_; }
    CQXMinuteFigure* GetOwnerFigure() const { return owner_; }
    void SetOwnerFigure(CQXMinuteFigure* owner) { owner_ = owner; }
    uint32_t GetStyle() const { return style_; }
    void SetStyle(uint32_t style) { style_ = style; }
    void AddStyle(uint32_t bits) { style_ |= bits; }
    void RemoveStyle(uint32_t bits) { style_ &= ~bits; }
    void SetHoldDC(bool hold) { holdDc_ = hold; }
    void SetPrinting(bool printing) { printing_ = printing; }
    void SetNoRightLabels(bool flag) { noRightLabels_ = flag; }
    // The output line whose marks show it selected (241: the day bars), -1 none.
    int GetSelectedLine() const { return selectedLine_; }
    void SetSelectedLine(int index) { selectedLine_ = int16_t(index); }
    void SetLegend(bool legend) { legend_ = legend ? 1 : 0; }
    bool HasLegend() const { return legend_ != 0; }

    // The colour items the scale draws with (pointers into the display settings).
    enum ColourSlot { kBackground, kVGrid, kHGrid, kFrameLine, kTickLine, kAxisText, kTitle,
                      kColourSlots };
    void SetColourItem(ColourSlot slot, ColorProperty* item) { colours_[slot] = item; }
    ColorProperty GetColourItem(ColourSlot slot) const;
    ColorProperty GetVGridColor() const { return GetColourItem(kVGrid); }
    ColorProperty GetFrameColor() const { return GetColourItem(kFrameLine); }
    ColorProperty GetTickColor() const { return GetColourItem(kTickLine); }
    ColorProperty GetTextColorItem() const { return GetColourItem(kAxisText); }
    // The font of a label kind from the display settings.
    static ui::HFONT GetFontByKind(int kind);

    double GetBottomValue() const { return bottom_; }
    double GetTopValue() const { return top_; }
    double GetValueStep() const { return step_; }
    double GetReference() const { return reference_; }
    int GetValueUnit() const { return unit_; }
    int GetValueDecimals() const { return decimals_; }
    double GetXBase() const { return xBase_; }
    int GetXUnit() const { return xUnit_; }
    int GetYDivisions() const { return yDivisions_; }
    int GetXDivisions() const { return xDivisions_; }

    // ---- layout ----
    void SetRect(const ui::Rect& outer);
    void CalcInnerRect();
    ui::Rect GetScaleRect() const { return ui::Rect(plotLeft_, plotTop_, plotRight_, plotBottom_); }
    ui::Rect GetInnerRect() const { return inner_; }
    ui::Rect GetOuterRect() const { return outer_; }
    Margins GetMargins() const { return margins_; }
    void SetMargins(const Margins& m) { margins_ = m; }
    int PlotLeft() const { return plotLeft_; }
    int PlotRight() const { return plotRight_; }
    int PlotTop() const { return plotTop_; }
    int PlotBottom() const { return plotBottom_; }
    int PlotWidth() const { return plotWidth_; }
    int PlotHeight() const { return plotHeight_; }
    ui::Rect GetTitleRect() const;
    ui::Rect GetSideRect(uint32_t flags) const;
    void SetExtraRect(int left, int top, int right, int bottom, CQXMinuteFigure* owner, int mode);
    void ResetExtraRect();
    ui::Rect GetExtraRect() const;
    ui::Rect GetCornerRect(int mode) const;

    // ---- paint pass ----
    void BeginDraw(ui::DC* dc);
    void EndDraw();
    ui::DC* GetDC() const { return dc_; }
    void FillBackground();
    void DrawFrame(const ColorProperty& item, int inset);
    void DrawAxisLines();
    void DrawFrameAndAxes();

    // ---- values ----
    // Rows above the plot's bottom. The linear case is inline: the line loops convert every cell
    // of a line through it.
    int ValueToOffset(double value) const {
        const double r = top_ - bottom_;
        if (r != 0 && scaleKind_ != kScaleGeometric && scaleKind_ != kScaleLogarithm) {
            const double h = plotHeight_;
            // Pixels per value, kept while the plot height and the range stay the same.
            if (h != factorHeight_ || r != factorRange_) {
                factorHeight_ = h;
                factorRange_ = r;
                factor_ = h / r;
            }
            return TruncPixel((value - bottom_) * factor_);
        }
        return OtherValueToOffset(value);
    }
    // The point of a value pair, as ValueToPoint gives it, without the virtual call.
    ui::Point PlotPoint(double x, double y) {
        ui::Point p;
        p.x = PlotX(x);
        p.y = PlotY(y);
        lastPoint_ = p;
        return p;
    }
    // PlotY of a whole row (as a float row converts), from a table of the plot's rows.
    int PlotRowY(int row) {
        const int k = row - rowMapFirst_;
        if (rowMapValid_ && k >= 0 && k < int(rowMap_.size())) return rowMap_[size_t(k)];
        return PlotY(double(float(row)));
    }
    // Builds the table of PlotRowY for the current plot and value mapping.
    void MapPlotRows();
    // ValueToOffset and PlotRowY of a linear scale held in locals, so that loops over many
    // records do not read the scale's members back after every store: the same arithmetic,
    // the same pixels. Only while IsLinearScale() holds and after MapPlotRows().
    class LinearRows {
      public:
        explicit LinearRows(CGraphics* scale) : scale_(scale) {
            scale->ValueToOffset(0);  // brings the kept factor up to date
            bottom_ = scale->bottom_;
            factor_ = scale->factor_;
            map_ = scale->rowMapValid_ ? scale->rowMap_.data() : nullptr;
            first_ = scale->rowMapFirst_;
            size_ = map_ ? int(scale->rowMap_.size()) : 0;
        }
        int Offset(double value) const { return TruncPixel((value - bottom_) * factor_); }
        int Y(int row) const {
            const int k = row - first_;
            if (k >= 0 && k < size_) return map_[k];
            return scale_->PlotRowY(row);
        }

      private:
        CGraphics* scale_;
        double bottom_, factor_;
        const int* map_;
        int first_, size_;
    };
    // The pixel row of PlotPoint, kept inside the plot.
    int PlotY(double y) const {
        int row;
        if (yPerPixel_ == 1.0)
            row = TruncPixel(plotBottom_ - (y - y0_));
        else
            row = yPerPixel_ != 0 ? TruncPixel(plotBottom_ - (y - y0_) / yPerPixel_) : 0;
        if (row <= plotTop_) row = plotTop_ + 1;
        if (row >= plotBottom_) row = plotBottom_ - 1;
        return row;
    }
    // The pixel column of PlotPoint.
    int PlotX(double x) const {
        // The figures' ranges are their plots' pixels: one value a pixel needs no division.
        if (xPerPixel_ == 1.0) return TruncPixel(x - x0_) + plotLeft_;
        return xPerPixel_ != 0 ? TruncPixel((x - x0_) / xPerPixel_) + plotLeft_ : 0;
    }
    bool IsLinearScale() const {
        return top_ - bottom_ != 0 && scaleKind_ != kScaleGeometric && scaleKind_ != kScaleLogarithm;
    }
    // A pixel coordinate: truncated toward zero, limited to the int range, 0 for no number.
    static int TruncPixel(double v) {
        // Inside the int range (and so a number) in one test: the drawing loops' usual case.
        if (v > -2147483648.0 && v < 2147483647.0) return static_cast<int>(v);
        if (!std::isfinite(v)) return 0;
        if (v >= 2147483647.0) return 2147483647;
        if (v <= -2147483648.0) return -2147483647 - 1;
        return static_cast<int>(v);
    }
    ui::Point GetLastPoint() const { return lastPoint_; }
    const HighLowMark* GetHighLowMark(int which) const;
    int IsUpBar(int index) const;
    // IsUpBar of records first .. first + count - 1, one byte each, in one call to the owner.
    const uint8_t* UpBars(int first, int count);

    // ---- primitives ----
    void DrawLine(int x1, int y1, int x2, int y2, int step, const ColorProperty* item);
    void DrawFrameRect(int left, int top, int right, int bottom);
    void DrawCircle(int x, int y, int r);
    void FillCircle(int x, int y, int r);
    void DrawMarker(int x, int y, int shape, int size, std::string_view text);
    void DrawTextAt(int x, int y, int angle, std::string_view text, uint32_t flags);
    void SetTextAnchors(int horizontal, int vertical) {
        textH_ = horizontal;
        textV_ = vertical;
    }
    void DrawAxisCaption(std::string_view text, bool atBottom);
    int CalcFontHeight(int kind);
    void DrawCornerIcons(uint32_t flags);
    int HitTestCornerIcons(int x, int y, uint32_t flags) const;

    // ---- object lists ----
    CDragObjManager* FindListObjectOf(const CQXMinuteFigure* figure) const;
    CQXMinuteFigure* FindNextVisibleObject(const CQXMinuteFigure* figure, bool forward) const;
    bool IsOwnerInFirstObject() const;

    // ---- axis labels and number formats ----
    static std::string FormatNumber(int decimals, double value);
    // The value with `decimals` decimals, its trailing zeros and a bare point removed.
    static std::string FormatTrimmed(int decimals, double value);
    static std::string UnitText(int64_t divisor);
    int MeasureTopLabel(ui::DC* dc, bool lengthMode) const;
    int ValueTextAtY(std::string* out, ui::Point point) const;
    void TimeText(int index, std::string* out, bool last) const;
    void MeasureLabelSizes(ui::DC* dc);
    Margins RecalcMargins(MarginRequest* request, bool intraday, ui::DC* dc);
    void RecalcMarginsDefault(ui::DC* dc);
    void DrawCornerText(std::string_view text, int horizontalAnchor);

    // ---- title lines ----
    int DrawTitleItemArray(const std::vector<FigureTitleItem>& items);
    int DrawIndicatorTitle(const TitleRequest& request);
    void DrawHighLowMarks(int x, int lowY, int highY, const HighLowMark* high,
                          const HighLowMark* low);

    // ---- shapes of single bars and drawing commands (price_bars.cpp) ----
    // The drawing-command cell of one output cell: -1 normally, -3 without icons, -30..-33
    // when an icon would leave the plot at the top, bottom, left or right.
    // Icon `icon` of the chart pictures at each point's place, spread over the plot less 8
    // pixels on each side; points with a no-value coordinate are passed over. 0 when nothing
    // can be drawn.
    int DrawPointIcons(const StarFieldItem* points, int first, int count, const ColorProperty& pen, int icon);
    int DrawDrawingCommand(const ColorProperty& item, ui::Point p, ui::Point q, double value,
                           FormulaCellBuffer* command, int index, int size, float x);
    // A pane-wide command held by the line's last cell: 1 drawn (or nothing to draw), 0 when
    // the caller draws cell by cell.
    int DrawPaneCommand(const ColorProperty& item, const struct BarSlot* slots,
                        const FormulaValueCell* values, int count, const CLineProperty* line);

    // ---- moving cost distribution (cost_distribution.cpp) ----
    // The distribution of day `day` of the holder's records over this scale's plot rows.
    int CalcCostDistribution(const KLineDataHolder* holder, CostDistributionResult* result, int day);
    int DrawCostDistribution(const CostDistributionResult& result, const MoveCostColorSet& colours,
                             const ui::Rect& textRect);

  protected:
    // The value axis labels' unit divisor for this pass (1 when none); shown by the unit label.
    int64_t UnitDivisor(int room) const;
    std::string ShownValue(double value, bool divide) const;
    void DrawLabelText(int x, int y, std::string_view text, int64_t colour);

    uint8_t holdDc_ = 0;
    uint8_t printing_ = 0;
    int savedBkMode_ = 0;
    int printScale_ = 8;
    uint32_t style_ = 0x50010;
    double bottom_ = 0, top_ = 0, step_ = 1.0, reference_ = 0;
    int unit_ = 1, decimals_ = 0, spare_ = 0;
    std::vector<double> ticks_;
    double xFirst_ = 0, xLast_ = 0, xSpare_ = 1.0, xBase_ = 0;
    int xUnit_ = 1, xDecimals_ = 0, xSpareInt_ = 0;
    ColorProperty* colours_[kColourSlots] = {};
    double xPerPixel_ = 0, yPerPixel_ = 0;
    double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
    double ratios_[4] = {0, 0, 1, 1};
    int smallerExtent_ = 0;
    int textH_ = 0, textV_ = 0;
    uint8_t noRightLabels_ = 0;
    int16_t selectedLine_ = -1;
    uint8_t legend_ = 0;
    int scaleKind_ = kScaleNormal;
    Margins margins_;
    SideSize sides_[4];
    std::vector<CQXMinuteFigure*>* siblings_ = nullptr;
    std::vector<CDragObjManager*>* groups_ = nullptr;
    CQXMinuteFigure* owner_ = nullptr;
    ui::Rect inner_;
    ui::Rect outer_;
    ui::DC* dc_ = nullptr;
    ui::Point lastPoint_;
    std::vector<int> rowMap_;
    std::vector<uint8_t> upBars_;
    int rowMapFirst_ = 0;
    bool rowMapValid_ = false;
    double rowMapY0_ = 0, rowMapPerPixel_ = 0;
    int rowMapTop_ = 0, rowMapBottom_ = 0;
    ui::Rect extra_;
    int plotLeft_ = 0, plotRight_ = 0, plotTop_ = 0, plotBottom_ = 0;
    int plotWidth_ = 0, plotHeight_ = 0;
    int xMinorTicks_ = 50, yMinorTicks_ = 50;
    mutable double factor_ = 0, factorHeight_ = 0, factorRange_ = 0;
    // The logarithmic scales and the empty range.
    int OtherValueToOffset(double value) const;
    int xDivisions_ = 10, yDivisions_ = 10;
    uint8_t labelGaps_[4] = {3, 3, 3, 4};
    int xTicksPerDivision_ = 5, yTicksPerDivision_ = 5;
};

// The process-wide label font record; every user sets its height first.
ui::LOGFONT& SharedLabelFont();

// A pen, brush or font selected into a context for one scope.
class ScopedSelect {
  public:
    ScopedSelect(ui::DC* dc, ui::HGDIOBJ object) : dc_(dc) {
        if (dc_ && object) old_ = dc_->SelectObject(object);
    }
    ~ScopedSelect() {
        if (dc_ && old_) dc_->SelectObject(old_);
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

  private:
    ui::DC* dc_;
    ui::HGDIOBJ old_ = 0;
};

// A pen of a colour item (its style, width and colour).
ui::Pen ItemPen(const ColorProperty& item);
