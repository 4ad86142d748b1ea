// Indicator objects: one formula of the formula language joined to one chart pane. The object
// names the formula, keeps its parameters, holds one line result per output, has the formula
// engine compute them over the formula data source, computes their value range, draws them and
// their title through the pane and hit-tests them. The price chart of the main pane draws the
// day records themselves; MIKE is a fixed-code support and resistance indicator.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/runtime_class.h"
#include "common/finance_data.h"
#include "figures/graphics.h"
#include "figures/linear_scale.h"
#include "figures/minute_figure.h"

class CDrawTechKLine;
class CExpression;
class CMapVariabile;
class CQXView;

// Formula types an indicator binds to.
enum FormulaTypeBits : int {
    kFormulaTypeTech = 1,
    kFormulaTypeSelection = 2,
    kFormulaTypeSystem = 4,
    kFormulaTypeColourBar = 8,
};

// Indicator commands of the context menus.
inline constexpr unsigned kCommandCopyData = 28719;
inline constexpr unsigned kCommandUsageNotes = 28720;
inline constexpr unsigned kCommandAdjustParams = 28721;
inline constexpr unsigned kCommandCopyRange = 28739;

// Where the indicator exports its text; the clipboard by default. Each step answers false when
// it fails.
class ExportTarget {
  public:
    virtual ~ExportTarget() = default;
    virtual bool Open() = 0;
    virtual bool Empty() = 0;
    virtual bool SetText(const std::string& gbk) = 0;
    virtual void Close() = 0;
    virtual void ShowMessage(const std::string& gbk) = 0;
};
// The program's clipboard target, or the one a test installed (null restores the clipboard).
ExportTarget* GetExportTarget();
void SetExportTarget(ExportTarget* target);

class CTechAnalysisObj : public base::Object {
    BASE_RUNTIME_CLASS(CTechAnalysisObj, base::Object, base::kNoSchema)

  public:
    CTechAnalysisObj();
    ~CTechAnalysisObj() override;
    CTechAnalysisObj(const CTechAnalysisObj&) = delete;
    CTechAnalysisObj& operator=(const CTechAnalysisObj&) = delete;

    void Serialize(base::Archive&) override {}
    virtual bool IsKindOfSelf() const { return IsKindOf(CTechAnalysisObj::StaticClass()); }
    virtual void LoadParams(std::string_view setName);
    virtual int EditFormula();
    virtual int DrawTitle(ui::DC* dc, CDrawTechKLine* pane, int cursor, int priceUnit,
                          int decimals, int spare, int highlighted, int extra);
    virtual void CalcValueRange(CDrawTechKLine* pane, int from, int to, int mode);
    virtual void PrepareData(CDrawTechKLine*, int, int) {}
    virtual int GetMaxPeriod() const;
    virtual int Compute(const StockDay* records, int from, int to, int* status);
    virtual void Draw(ui::DC* dc, const ui::Rect& clip, CDrawTechKLine* pane, int first,
                      int count);
    virtual int ExportDataText(unsigned command, CQXView* view);
    virtual const CDoublePoint* GetHighestPoint() const { return nullptr; }
    virtual const CDoublePoint* GetLowestPoint() const { return nullptr; }
    virtual void SetDisplayOption(int) {}
    virtual int GetDisplayOption() const { return 0; }
    virtual int GetChartKind() const { return -1; }
    virtual void SetChartKind(int) {}
    virtual bool IsChartKind(int) const { return false; }
    virtual int HitTestLine(CDrawTechKLine* pane, int x, int y, int first, int count,
                            uint32_t flags, uint32_t extra);
    virtual int OnCommand(unsigned command, CQXView* view);
    virtual int CopyToClipboard(CDrawTechKLine* pane);
    virtual int UsesSeries() const { return 0; }
    virtual int HoldsPrices() const { return 0; }

    // ---- binding and line results ----
    int BindFormula(std::string_view name, int type);
    int BindToEntry(const CExpression* entry);
    void CreateLineResults(int count);
    CLineProperty* GetLine(int index) const;
    int GetLineCount() const { return int(lines_.size()); }
    const std::vector<std::unique_ptr<CLineProperty>>& GetLines() const { return lines_; }
    void ReleaseLinesFrom(int first);
    void ReleaseLines();
    void Release();
    CExpression* GetFormulaEntry() const;
    int GetFormulaType() const { return formulaType_; }

    // ---- bounds ----
    void GetBounds(FormulaValueCell* low, FormulaValueCell* high) const {
        *low = lower_;
        *high = upper_;
    }
    FormulaValueCell GetLowerBound() const { return lower_; }
    FormulaValueCell GetUpperBound() const { return upper_; }
    FormulaValueCell GetCombinedLow() const;
    FormulaValueCell GetCombinedHigh() const;
    FormulaValueCell GetPercentLow(CDrawTechKLine* pane, double percent) const;
    FormulaValueCell GetPercentHigh(CDrawTechKLine* pane, double percent) const;

    // ---- texts ----
    void SetName(std::string_view name) { caption_.name = name; }
    const IndicatorLineInfo& GetCaption() const { return caption_; }
    IndicatorLineInfo& Caption() { return caption_; }
    std::string GetLineNamesText(std::string_view separator) const;
    std::string GetRowText(int index, std::string_view separator) const;
    static std::string GetParamText(const std::vector<double>& params);
    int IsLineSelectedStyle() const { return lineSelected_ ? 2048 : 0; }
    uint8_t GetComputeAllFlag() const { return computeAll_; }
    int GetPointCount() const { return pointCount_; }
    int GetKind() const { return kind_; }

    void SetOwnerPane(CDrawTechKLine* pane) { owner_ = pane; }
    CDrawTechKLine* GetOwnerPane() const { return owner_; }
    void SetLineSelected(int state) { lineSelected_ = state; }
    int GetLineSelected() const { return lineSelected_; }
    uint8_t GetDrawFlag() const { return drawFlag_; }
    // 0 hides the indicator's lines (its title stays).
    void SetDrawFlag(uint8_t flag) { drawFlag_ = flag; }
    const std::vector<int>& GetParams() const { return params_; }
    void SetParams(std::vector<int> params) { params_ = std::move(params); }
    int GetCountedLines() const { return countedLines_; }

  protected:
    // The engine's formula (its local table of outputs) for the caption's name and type.
    CMapVariabile* FindFormulaOutputs() const;
    // The pane's scale, null without a pane.
    CQXLinear* PaneScale() const;
    void NextDefaultColour(ColorProperty* colour, int* k);
    // A cell value written into an export, empty when it has no value.
    static std::string CellText(double value, const char* format);

    int formulaType_ = 0;
    int kind_ = 3;
    std::string paramSection_;
    std::string paramSetName_;
    IndicatorLineInfo caption_;
    std::vector<std::unique_ptr<CLineProperty>> lines_;
    int pointCount_ = 0;
    FormulaValueCell upper_{kEmptyMaxDouble};
    FormulaValueCell lower_{kNoValueDouble};
    std::vector<int> params_;
    std::vector<std::vector<int32_t>> series_;  // fixed-code output series
    uint8_t drawFlag_ = 1;
    int lineSelected_ = 0;
    uint8_t computeAll_ = 0;
    CDrawTechKLine* owner_ = nullptr;
    int countedLines_ = 0;
    std::minstd_rand random_;  // colours once the default indicator colours run out
};

// The state the price chart hands its pane's bar drawing.
struct ChartState {
    int drawMarks = -1;
    int chartKind = -1;
    int a = 0, b = 0;
    int c = -1, d = -1, e = -1;
    int f = 0, g = 0;
    double margin = 0.05;
};

class CTechAnalysisKLine : public CTechAnalysisObj {
    BASE_RUNTIME_CLASS(CTechAnalysisKLine, CTechAnalysisObj, base::kNoSchema)

  public:
    CTechAnalysisKLine();

    bool IsKindOfSelf() const override { return IsKindOf(CTechAnalysisKLine::StaticClass()); }
    void LoadParams(std::string_view) override {}
    int EditFormula() override { return 1; }
    void CalcValueRange(CDrawTechKLine* pane, int from, int to, int mode) override;
    void PrepareData(CDrawTechKLine* pane, int from, int to) override;
    int Compute(const StockDay*, int, int, int*) override { return 0; }
    void Draw(ui::DC* dc, const ui::Rect& clip, CDrawTechKLine* pane, int first,
              int count) override;
    const CDoublePoint* GetHighestPoint() const override { return &highest_; }
    const CDoublePoint* GetLowestPoint() const override { return &lowest_; }
    void SetDisplayOption(int value) override { displayOption_ = value; }
    int GetDisplayOption() const override { return displayOption_; }
    int GetChartKind() const override { return state_.chartKind; }
    void SetChartKind(int kind) override { state_.chartKind = kind; }
    bool IsChartKind(int kind) const override { return kind == -1 || kind == state_.chartKind; }
    int HitTestLine(CDrawTechKLine* pane, int x, int y, int first, int count, uint32_t flags,
                    uint32_t extra) override;
    int HoldsPrices() const override { return 1; }

    const ChartState& GetChartState() const { return state_; }
    const HighLowMark* GetHighMark() const { return &highMark_; }
    const HighLowMark* GetLowMark() const { return &lowMark_; }

  private:
    CDoublePoint highest_;
    CDoublePoint lowest_;
    int displayOption_ = 0;
    ChartState state_;
    HighLowMark highMark_;
    HighLowMark lowMark_;
};

class CTechAnalysisMIKE : public CTechAnalysisObj {
    BASE_RUNTIME_CLASS(CTechAnalysisMIKE, CTechAnalysisObj, base::kNoSchema)

  public:
    static constexpr int kSeriesCount = 7;
    CTechAnalysisMIKE();

    bool IsKindOfSelf() const override { return IsKindOf(CTechAnalysisMIKE::StaticClass()); }
    int EditFormula() override { return 0; }
    void CalcValueRange(CDrawTechKLine*, int, int, int) override {}
    int Compute(const StockDay* records, int from, int to, int* status) override;
    void Draw(ui::DC*, const ui::Rect&, CDrawTechKLine*, int, int) override {}
    int UsesSeries() const override { return 1; }
    // Sizes the seven series with the point count.
    void SetPointCount(int count);
    const std::vector<int32_t>& GetSeries(int n) const { return series_[size_t(n)]; }
};

// The indicator object of a name: the price chart of its kind for the chart-kind names, else a
// formula object (none when only known names are asked for and the name is not one).
std::unique_ptr<CTechAnalysisObj> CreateAnalysisObject(std::string_view name, bool knownOnly);
