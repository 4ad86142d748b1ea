// The market-index indicator region: the index line and its minute volumes over one breadth
// indicator that the page chooses (the ADL line, the long/short difference or the buy and sell
// power), whose values the server computes.
#pragma once

#include <cstdint>
#include <vector>

#include "figures/intraday_figures.h"
#include "regions/index_push_entry.h"
#include "regions/region_base.h"

class CDrawTMajorIndexTrend;
class CDrawTVolume;
class CDrawTechKLine;

inline constexpr uint16_t kIndexAdlType = 0x0704;
inline constexpr uint16_t kIndexLongShortType = 0x0705;
inline constexpr uint16_t kIndexBuySellType = 0x0706;

enum class IndexIndicator { None, Adl, LongShort, BuySell };

// The indicator of an index indicator page kind (21/30 ADL, 22/31 long/short, 23/32 buy/sell).
IndexIndicator IndicatorOfPageKind(int pageKind);

struct IndexIndicatorPush : IndexPushFields {
    int32_t buy = 0;
    int32_t sell = 0;
    int32_t adl = 0;
};

class CCutMajorIndexADLBBI : public CCutRegion {
    BASE_RUNTIME_CLASS(CCutMajorIndexADLBBI, CCutRegion, 1)

  public:
    CCutMajorIndexADLBBI();
    CCutMajorIndexADLBBI(CQXView* view, const StockUserInfo* instrument, int pageKind);

    void Serialize(base::Archive& ar) override;
    int RecalcLayout(const ui::Rect& rect, CQXView* view, int keepProportions) override;
    int ChangeStock(const StockUserInfo* instrument) override;
    void RequestData() override;
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length,
                                    int flag, std::vector<StockUserInfo*>* list,
                                    std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) override;
    void OnCommData(const CommData* data, CQXView* view) override;
    int OnKeyDown(unsigned key, unsigned b, unsigned c, CQXView* view) override;
    int OnViewKeyDown(unsigned key, unsigned repeat, unsigned flags, CQXView* view) override;
    void MoveCursorTo(int index, int y, CQXView* view) override;
    // The mouse: the figure under the point names the minute; a selecting search moves the cursor.
    int HitTest(int x, int y, CQXView* view, int select) override;
    void MoveHandleTo(int handle, int x, int y, CQXView* view) override;
    int GetHandleCursor(int handle) const override;
    CQXDrawObj* GetHitObject() const { return hit_; }
    // The help of the figure the mouse is over (when it has one), else the region's.
    std::string GetHelpKey() const override;
    // The cursor line over the trend, volume and indicator figures.
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    int GetCursorIndex() const override { return cursor_; }
    std::string GetTimeText(int index) const override {
        return FormatMinuteTime(index, MinuteTimeFormat::Clock);
    }

    bool TakeAnswer(const uint8_t* data, size_t length);
    void ApplyPush(const IndexIndicatorPush& item);

    int GetPageKind() const { return pageKind_; }
    IndexIndicator GetIndicator() const { return indicator_; }
    uint16_t GetRequestType() const { return requestType_; }
    int GetPointCount() const { return count_; }
    int GetCapacity() const { return capacity_; }
    int GetZoomLevel() const { return zoomLevel_; }
    const std::vector<MinuteEntry>& Points() const { return entries_; }
    const std::vector<int32_t>& Volumes() const { return volumes_; }
    // The indicator's series: ADL or long/short values, or buy and sell.
    const std::vector<int32_t>& Values() const { return values_; }
    const std::vector<int32_t>& SellValues() const { return sell_; }
    CDrawTechKLine* GetIndicatorFigure() const { return indicatorFigure_; }
    CDrawTMajorIndexTrend* GetTrendFigure() const { return trend_; }

  private:
    void CreateFigures(CQXView* view);
    void HandToFigures(int firstNew, int32_t high, int32_t low);

    CDrawTMajorIndexTrend* trend_ = nullptr;
    CDrawTVolume* volume_ = nullptr;
    CDrawTechKLine* indicatorFigure_ = nullptr;
    int pageKind_ = 0;
    IndexIndicator indicator_ = IndexIndicator::None;
    uint16_t requestType_ = 0;
    int capacity_ = 0;
    std::vector<MinuteEntry> entries_;
    std::vector<int32_t> volumes_;
    std::vector<int32_t> values_;  // ADL, long/short or buy
    std::vector<int32_t> sell_;
    int count_ = 0;
    int32_t prevClose_ = 0;
    uint32_t lastCumulative_ = 0;
    int cursor_ = -1;
    CQXDrawObj* hit_ = nullptr;  // one of the figures
    int zoomLevel_ = 0;
};
