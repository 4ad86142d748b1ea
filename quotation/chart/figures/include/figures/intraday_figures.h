// The intraday figures of one trading day minute by minute: the price trend with its average
// line and the volume sticks under it. The intraday region holds the minute data; a figure
// keeps pointers into it, handed over in an IntradaySeriesBlock after every load and tick.
#pragma once

#include <cstdint>
#include <vector>

#include "figures/tech_kline.h"

// What an intraday region hands its figures (the series stay the region's).
struct IntradaySeriesBlock {
    int32_t pointCount = 0;  // minutes with data; 0 clears the figure
    int32_t firstNew = 0;    // 0 for a full reload
    int32_t reference = 0;   // previous close
    int32_t high = 0;
    int32_t low = 0;
    int32_t seriesCount = 0;
    const int32_t* const* series = nullptr;
};

// A minute entry of the trend: the price first (2147483647 without one), then two values.
struct MinuteEntry {
    int32_t price = kNoValueInt;
    int32_t flags = 0;  // kMinuteHasMarks
    int32_t spare = 0;
};
static_assert(sizeof(MinuteEntry) == 12);
// The minute has information items: the price figure draws a mark over it.
inline constexpr int32_t kMinuteHasMarks = 0x1;

// The shared scale of an intraday region: 0 price coordinates, 1 shared percent, 2 ten percent.
class IntradayRegionServices {
  public:
    virtual ~IntradayRegionServices() = default;
    virtual double* GetSharedScaleValue() = 0;
    virtual uint8_t* GetSharedScaleMode() = 0;
    virtual uint32_t GetRegionStyle() const { return 0; }
};

// The shared scale mode moves as the region asks (overlays added or removed, "%10坐标").
void SetTrendScaleMode(double* value, uint8_t* mode, int newMode);

// What AccessScaleState reads and writes; 2147483647 members are left as they are on writing.
struct FigureScaleState {
    double step = 0;
    int32_t deviation = 0;
    int32_t reference = 0;
};

class CDrawTStockTrend : public CDrawTechKLine {
    BASE_RUNTIME_CLASS(CDrawTStockTrend, CDrawTechKLine, base::kNoSchema)

  public:
    CDrawTStockTrend();
    CDrawTStockTrend(const ui::Rect& rect, const ui::Rect& margins, uint32_t regionStyle);

    void Serialize(base::Archive&) override {}
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    void RecalAxisScalePos() override;
    int AccessScaleState(int write, void* record) override;

    void SetIntradayRegion(IntradayRegionServices* region) { intraday_ = region; }
    void UpdateData(const IntradaySeriesBlock& block, double* sharedValue, CQXView* view);
    int AdjustStep(int span, double* step);
    void SetReferencePrice(int reference) { reference_ = reference; }
    int GetReference() const { return reference_; }
    int GetMaxDeviation() const { return deviation_; }
    double GetStep() const { return valueStep_; }
    int GetPointCount() const { return pointCount_; }
    // The price range drawn: reference plus and minus half the divisions' steps.
    void GetDrawRange(double* bottom, double* top) const;
    // Over minutes: the keys are point indices (both -1: the selection). Fills the count, the
    // previous, first, highest, lowest and last price; 0 for no minutes in the range.
    int GetRangeStatistics(RangeStatistics* record) const override;

  protected:
    // Tick of the instrument's price: its unit over ten to its decimals.
    int PriceTick() const;
    double DrawingStep() const;
    void PublishSharedValue(double* value) const;
    // The information marks over the visible minutes that have items, at the plot's top.
    void DrawInformationMarks(ui::DC* dc, int first, int count) const;

    int shown_ = 1;
    int deviation_ = 0;
    int reference_ = 0;
    int pointCount_ = 0;
    const MinuteEntry* entries_ = nullptr;
    const int32_t* averages_ = nullptr;
    const int32_t* extra_ = nullptr;
    int dayHigh_ = 0;
    int dayLow_ = 0;
    IntradayRegionServices* intraday_ = nullptr;
};

// One overlaid instrument's price line on the main trend's value axis. It owns its minute
// data, which the region fills.
class CDrawTStockTrendAdd : public CDrawTStockTrend {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawTStockTrendAdd, CDrawTStockTrend)

  public:
    CDrawTStockTrendAdd(const ui::Rect& rect, const ui::Rect& margins, uint32_t regionStyle);

    int OnLButtonDown(unsigned, int, int, CQXView*) override { return 0; }  // overlays take no clicks
    void Draw(ui::DC* dc, const ui::Rect& clip) override;

    // The overlay's own minute entries and averages; its reference and day extremes.
    void SetOverlayData(std::vector<MinuteEntry> entries, std::vector<int32_t> averages, int reference,
                        int high, int low);
    void FreeDataBuffers();
    void SetColourItem(const ColorProperty* item) { colourItem_ = item; }
    void SetOverlayIndex(int index) { index_ = index; }
    bool IsSelected() const;
    static void SetSelectedIndex(int16_t index);
    static int16_t GetSelectedIndex();
    // The legend label at the packed position (x low, width high) selects this overlay.
    int HitTestLegend(uint32_t packed, int x, int y);

  private:
    std::vector<MinuteEntry> ownEntries_;
    std::vector<int32_t> ownAverages_;
    const ColorProperty* colourItem_ = nullptr;
    int index_ = 0;
};

class CDrawTVolume : public CDrawTechKLine {
    BASE_RUNTIME_CLASS(CDrawTVolume, CDrawTechKLine, base::kNoSchema)

  public:
    CDrawTVolume();
    CDrawTVolume(const ui::Rect& rect, const ui::Rect& margins, uint32_t regionStyle);

    void Serialize(base::Archive&) override {}
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    void RecalAxisScalePos() override;
    int AccessScaleState(int write, void* record) override;

    void UpdateData(const IntradaySeriesBlock& block, CQXView* view);
    double GetTop() const { return top_; }
    // "跳动量" for instruments that trade by ticks, "成交量" for the others.
    void SetTickVolume(bool ticks) { tickVolume_ = ticks; }

  private:
    int shown_ = 1;
    int pointCount_ = 0;
    double top_ = 0;
    const int32_t* volumes_ = nullptr;
    const MinuteEntry* entries_ = nullptr;
    bool tickVolume_ = false;
};
