// The market-index intraday region: the index line of one trading day over its minute volumes,
// and on the two leading-index pages the unweighted leading line and the rise/fall difference.
// It fills its minutes from the index trend answer (0x0703, extended 0x0702) and extends them
// minute by minute from the pushes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/stock_user_info.h"
#include "figures/intraday_figures.h"
#include "regions/index_push_entry.h"
#include "regions/info_connection.h"
#include "regions/region_base.h"

class CDrawTMajorIndexTrend;
class CDrawTVolume;

inline constexpr uint16_t kIndexTrendType = 0x0703;
inline constexpr uint16_t kIndexLeadingTrendType = 0x0702;
inline constexpr size_t kIndexTrendRequestSize = 28;
inline constexpr size_t kIndexTrendAnswerCount = 96;
inline constexpr size_t kIndexTrendAnswerPoints = 100;
inline constexpr int kIndexTrendPoints = 241;
inline constexpr int kIndexZoomLevels = 8;
// Page kinds of the two leading-index pages.
inline constexpr int kPageLeadingShanghai = 18;
inline constexpr int kPageLeadingShenzhen = 27;

// One pushed index item.
struct IndexPushItem : IndexPushFields {
    int16_t leadingChange = 0;  // 1/10000 of the previous close
    int16_t valueA = 0;
    int16_t valueB = 0;
};

class CCutMajorIndexTrend : public CCutRegion {
    BASE_RUNTIME_CLASS(CCutMajorIndexTrend, CCutRegion, 1)

  public:
    CCutMajorIndexTrend();
    CCutMajorIndexTrend(CQXView* view, const StockUserInfo* instrument, int pageKind = 0);
    ~CCutMajorIndexTrend() override;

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
    int OnKeyDown(unsigned key, unsigned b, unsigned c, CQXView* view) override;
    int OnViewKeyDown(unsigned key, unsigned repeat, unsigned flags, CQXView* view) override;
    void MoveCursorTo(int index, int y, CQXView* view) override;
    // The mouse: the figure under the point names the minute; a selecting search moves the cursor.
    int HitTest(int x, int y, CQXView* view, int select) override;
    void MoveHandleTo(int handle, int x, int y, CQXView* view) override;
    int GetHandleCursor(int handle) const override;
    CQXDrawObj* GetHitObject() const { return hit_; }
    int GetCursorIndex() const override { return cursor_; }
    // The cursor line over both figures.
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    int GetMode() const override { return IsLeadingPage() ? 1 : CCutRegion::GetMode(); }
    void SetScaleMode(int mode) override;
    // Off clears the cursor mode and hides the title box; the cursor stays where it is.
    void SetInteractMode(int mode) override;
    // In a page of several views the active one's price scale gets the extra area.
    void OnCompileUpdate(CQXView* view, int code, intptr_t data) override;
    std::string GetTimeText(int index) const override {
        return FormatMinuteTime(index, MinuteTimeFormat::Clock);
    }

    // The trend answer (bytes received); false when it is malformed or of another type.
    bool TakeTrendAnswer(const uint8_t* data, size_t length);
    // One pushed minute; ignored before the first answer and beyond the day.
    void ApplyPush(const IndexPushItem& item);

    // ---- information marks ----
    // The day's information index of the index (bytes received): its items mark the minutes
    // they were published at. False when it is none of the index's or malformed.
    bool TakeInfoAnswer(const uint8_t* data, size_t length,
                        InfoIndexDecoder decode = &ParseInfoIndexAnswer);
    bool IsInfoReceived() const { return infoReceived_; }
    // The first minute with items: the minute itself, else from three before to three after
    // it; -1 when none.
    int MarkedMinuteNear(int index) const;
    // The items of a minute near the index as numbered lines; empty when none.
    std::string MarkListText(int index) const;
    // A point in the marks strip at the top of the price plot: the items of the minute there
    // as the page's data tip. 1 when shown.
    int ShowMarksAt(int x, int y, CQXView* view);
    int ShowInfoMine(int flag) override;
    // In the marks strip: whether the cursor minute has items near it.
    int OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) override;

    bool IsLeadingPage() const {
        return pageKind_ == kPageLeadingShanghai || pageKind_ == kPageLeadingShenzhen;
    }
    int GetPointCount() const { return count_; }
    int GetCapacity() const { return capacity_; }
    int GetZoomLevel() const { return zoomLevel_; }
    int32_t GetPrevClose() const { return prevClose_; }
    double GetTurnover() const { return turnover_; }
    const std::vector<MinuteEntry>& Points() const { return entries_; }
    const std::vector<int32_t>& Volumes() const { return volumes_; }
    const std::vector<int32_t>& Leading() const { return leading_; }
    const std::vector<int32_t>& Difference() const { return difference_; }
    const StockUserInfo& TranslatedInstrument() const { return translated_; }
    CDrawTMajorIndexTrend* GetTrendFigure() const { return trend_; }
    CDrawTVolume* GetVolumeFigure() const { return volume_; }
    const std::string& GetTitle() const { return title_; }

  private:
    void CreateFigures(CQXView* view);
    void SizeDay();
    void HandToFigures(int firstNew, int32_t high, int32_t low);
    // The minute volume of a pushed total, which never goes back.
    int32_t TakeCumulative(uint32_t* cumulative);
    int32_t LeadingValue(int16_t change) const;
    // Sets the marks flag of the filled minutes that have items (fills copy entries whole).
    void ApplyMarks();
    bool InMarkStrip(int x, int y) const;
    // A mark in the strip over each shown minute that has items.
    void DrawMarks(ui::DC* dc) const;

    CDrawTMajorIndexTrend* trend_ = nullptr;
    CDrawTVolume* volume_ = nullptr;
    int pageKind_ = 0;
    int capacity_ = 0;
    std::vector<MinuteEntry> entries_;
    std::vector<int32_t> volumes_;
    std::vector<int32_t> difference_;  // made by the first extended answer
    std::vector<int32_t> leading_;
    int count_ = 0;
    int32_t prevClose_ = 0;
    double lastCumulative_ = 0;
    double turnover_ = 0;
    int cursor_ = -1;
    CQXDrawObj* hit_ = nullptr;  // one of the figures
    int zoomLevel_ = 0;
    int scaleMode_ = -1;
    StockUserInfo translated_;
    std::string title_;
    struct IndexMark {
        int hhmm = 0;
        std::string title;
    };
    std::map<int, std::vector<IndexMark>> marks_;  // by minute of the day
    bool infoReceived_ = false;
    ui::Point lastPoint_;  // of the last hit search
};
