// The intraday trend region: the price line, the average line and the reference line of one
// instrument's trading day over a volume pane, kept as point series (one point per trading
// minute) that the region fills from the trend answer and extends minute by minute from the
// pushes.
#pragma once

#include <cstdint>
#include <vector>

#include "figures/intraday_figures.h"
#include "regions/region_base.h"
#include "ui/window.h"

class CDrawTVolume;

// Wire constants of the trend.
inline constexpr uint16_t kTrendRequestType = 0x0301;
inline constexpr size_t kTrendRequestSize = 28;
inline constexpr size_t kTrendAnswerPoints = 208;
inline constexpr size_t kTrendAnswerQuote = 44;
inline constexpr size_t kTrendPointSize = 8;
// Object ids of the splitters.
inline constexpr uint32_t kTrendUpperSplitterId = 0x10000;
// Paging through instruments asks for the trend once the keys have rested this long.
inline constexpr unsigned kTrendRefreshDelayMs = 150;

class CCutStockTrend : public CCutRegion, public IntradayRegionServices {
    BASE_RUNTIME_CLASS(CCutStockTrend, CCutRegion, 1)

  public:
    CCutStockTrend();
    CCutStockTrend(const ui::Rect& rect, CQXView* view, const StockUserInfo* instrument,
                   uint32_t style);
    ~CCutStockTrend() override;

    // ---- what the figures read ----
    double* GetSharedScaleValue() override { return &sharedValue_; }
    uint8_t* GetSharedScaleMode() override { return &sharedMode_; }
    uint32_t GetRegionStyle() const override { return GetStyle(); }

    int RecalcLayout(const ui::Rect& rect, CQXView* view, int keepProportions) override;
    int ChangeStock(const StockUserInfo* instrument) override;
    void RequestData() override;
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length,
                                    int flag, std::vector<StockUserInfo*>* list,
                                    std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) override;
    void OnCommData(const CommData* data, CQXView* view) override;
    // Page Up and Page Down: the previous or next instrument, asked for once the keys rest.
    int OnKeyDown(unsigned key, unsigned b, unsigned c, CQXView* view) override;
    // The refresh timer's end: the trend of the instrument reached.
    static void OnRefreshTimer(ui::HWND hwnd, ui::UINT message, std::uintptr_t id,
                               std::uint32_t time);
    std::string GetTimeText(int index) const override {
        return FormatMinuteTime(index, MinuteTimeFormat::Clock);
    }

    // Sizes every series for a number of points (all emptied).
    void SetPointCount(int capacity);
    // Today's trend from its answer (bytes received); false when it is malformed.
    bool TakeTrendAnswer(const uint8_t* data, size_t length);
    // A pushed quote of the instrument at a minute index (int32 fields: open, high, low, last,
    // cumulative volume ...).
    void ApplyPush(int minuteIndex, const int32_t* quote);
    // The first tick of the instrument's block in a tick push (0x0A06): its minute, price and
    // volume (cumulative for the futures and gold classes, else the tick's own).
    void ApplyTick(int minuteIndex, int32_t price, uint32_t volume);

    int GetPointCount() const { return count_; }
    int GetCapacity() const { return capacity_; }
    int GetDayPoints() const { return dayPoints_; }
    int GetReference() const { return reference_; }
    const std::vector<MinuteEntry>& Points() const { return points_; }
    const std::vector<int32_t>& Volumes() const { return volume_; }
    const std::vector<int32_t>& Averages() const { return average_; }
    CDrawTStockTrend* GetPriceFigure() const { return price_; }
    CDrawTVolume* GetVolumeFigure() const { return volumeFigure_; }

  private:
    void ResetForStock();
    // Points up to (not with) the index copy the last one with no volume.
    void FillGap(int index);
    // The minute volume of a pushed total, which never goes back.
    int32_t TakeCumulative(uint32_t cumulative);
    void TakeTickPush(const uint8_t* data, size_t length);
    void HandSeriesToFigures(int firstNew, int high, int low);
    int32_t AverageNow() const;

    CDrawTStockTrend* price_ = nullptr;
    CDrawTVolume* volumeFigure_ = nullptr;
    int capacity_ = 0;
    int count_ = 0;
    std::vector<MinuteEntry> points_;
    std::vector<int32_t> volume_;
    std::vector<int32_t> average_;
    int32_t reference_ = 0;
    int32_t prevClose_ = 0;
    double totalVolume_ = 0;
    double totalAmount_ = 0;
    int dayPoints_ = 240;
    int32_t dayHigh_ = 0;
    int32_t dayLow_ = 0;
    double sharedValue_ = 0;
    uint8_t sharedMode_ = 0;
    ui::HWND timerWindow_ = 0;
};
