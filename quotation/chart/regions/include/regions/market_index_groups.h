// Several index instruments side by side as small intraday trends: six classified indices of a
// bourse in three columns and two rows, or the two composite indices stacked, each trend with
// its volume pane.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/stock_user_info.h"
#include "figures/intraday_figures.h"
#include "figures/quote_table.h"
#include "regions/region_base.h"

class CDrawTMajorIndexTrend;
class CDrawTVolume;

inline constexpr int kClassifiedIndexCount = 6;
inline constexpr int kCompositeIndexCount = 2;
// Page kinds under which the two composite indices are listed.
inline constexpr int kCompositeShanghaiKind = 17;
inline constexpr int kCompositeShenzhenKind = 27;

// One index of a group: its trend (and volume) figure and its minutes.
struct IndexGroupSlot {
    StockUserInfo instrument;
    CDrawTMajorIndexTrend* trend = nullptr;
    CDrawTVolume* volume = nullptr;  // the composite region's only
    int32_t prevClose = 0;
    int count = 0;
    int capacity = 0;
    uint32_t lastCumulative = 0;
    std::vector<MinuteEntry> entries;
    std::vector<int32_t> volumes;
};

// What the two group regions share: requests of 0x0703 per index, answers and pushes by
// instrument, the zoom and cursor keys.
class CIndexGroupRegion : public CCutRegion {
    BASE_RUNTIME_CLASS_ABSTRACT(CIndexGroupRegion, CCutRegion)

  public:
    CIndexGroupRegion() = default;
    explicit CIndexGroupRegion(CQXView* view) : CCutRegion(ui::Rect(), view) {}

    void RequestData() override;
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length,
                                    int flag, std::vector<StockUserInfo*>* list,
                                    std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) override;
    void OnCommData(const CommData* data, CQXView* view) override;
    int OnKeyDown(unsigned key, unsigned b, unsigned c, CQXView* view) override;
    int OnViewKeyDown(unsigned key, unsigned repeat, unsigned flags, CQXView* view) override;
    void MoveCursorTo(int index, int y, CQXView* view) override;
    int GetCursorIndex() const override { return cursor_; }
    // Over its figures: each trend's title line, the name and the last price and change in
    // the colour of the move.
    void Draw(ui::DC* dc, const ui::Rect& clip) override;

    // The answer of one index (bytes received); false when it is malformed or of no slot.
    bool TakeAnswer(const uint8_t* data, size_t length);
    void ApplyPush(IndexGroupSlot& slot, int minute, int32_t price, uint32_t cumulative);
    // Sizes every slot for its market's day and empties it.
    void ResetData();

    bool IsLoaded() const { return loaded_; }
    int GetZoomLevel() const { return zoomLevel_; }
    std::vector<IndexGroupSlot>& Slots() { return slots_; }
    // The title of a slot's figure: its name, the last price and the change (2 decimals).
    std::string GetSlotTitle(int slot) const;
    // The title colour item: 9 above, 10 below, 11 at the previous close; 6 without data.
    int GetSlotTitleColour(int slot) const;

  protected:
    IndexGroupSlot* SlotOf(const CodeInfo& code);
    void HandSlot(IndexGroupSlot& slot, int firstNew);
    // The composite region counts minute volumes; the classified one only prices.
    virtual bool KeepsVolumes() const { return false; }

    std::vector<IndexGroupSlot> slots_;
    bool loaded_ = false;
    int zoomLevel_ = 0;
    int cursor_ = -1;
};

class CCutMulIndex : public CIndexGroupRegion {
    BASE_RUNTIME_CLASS(CCutMulIndex, CIndexGroupRegion, 1)

  public:
    CCutMulIndex();
    CCutMulIndex(CQXView* view, const StockUserInfo* instrument);

    void Serialize(base::Archive& ar) override;
    int ChangeStock(const StockUserInfo* instrument) override;
    int RecalcLayout(const ui::Rect& rect, CQXView* view, int keepProportions) override;

  private:
    void CreateFigures(CQXView* view);
    // The six classified indices of the instrument's bourse.
    void ChooseInstruments(const StockUserInfo* instrument);
};

class CCutSHSZIndex : public CIndexGroupRegion {
    BASE_RUNTIME_CLASS(CCutSHSZIndex, CIndexGroupRegion, 1)

  public:
    CCutSHSZIndex();
    explicit CCutSHSZIndex(CQXView* view);

    void Serialize(base::Archive& ar) override;
    int RecalcLayout(const ui::Rect& rect, CQXView* view, int keepProportions) override;

  protected:
    bool KeepsVolumes() const override { return true; }

  private:
    void CreateFigures(CQXView* view);
};

// The empty right-side table a page places for the basic-information pane.
class CDrawRBasicInfo : public CDrawRTable {
    BASE_RUNTIME_CLASS(CDrawRBasicInfo, CDrawRTable, base::kNoSchema)

  public:
    CDrawRBasicInfo() = default;
    explicit CDrawRBasicInfo(const ui::Rect& rect) : CDrawRTable(rect) {}
    // Enters the table in the view's objects; 0 without a view.
    int AttachView(CQXView* view, int addSelf) override;
};
