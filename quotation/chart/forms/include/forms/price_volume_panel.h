// The price-volume panel of a chart page's right side: for the day's trades of one instrument,
// the volume traded at each price split into buying (a bar left of the centre line) and selling
// (right of it), prices running up around the reference price. Built from the full tick list,
// then tick pushes and common pushes; a cursor walks the levels by key, wheel or click.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "chart/drawing_object.h"
#include "common/stock_user_info.h"
#include "regions/side_forms.h"

namespace chart_forms {

struct SpreadLevel {
    int32_t price = 0;
    int64_t sellVolume = 0;  // traded at or nearer the bid
    int64_t buyVolume = 0;   // traded at or nearer the ask
};

struct SpreadTick {
    int32_t time = 0;
    int32_t price = 0;
    int32_t volume = 0;  // cumulative for the day; the trade's own for Hong Kong
    int32_t bid = 0;
    int32_t ask = 0;
};
inline constexpr size_t kSpreadTickSize = 24;

enum class SpreadBatchKind : uint16_t { FullList = 0x0601, Additions = 0x0A01 };
struct SpreadBatch {
    SpreadBatchKind kind = SpreadBatchKind::Additions;
    std::vector<SpreadTick> ticks;
};

// The ticks of a list answer (count at 16, ticks from 20) or of one tick push item (count, then
// ticks), the count clamped to the ticks present.
std::vector<SpreadTick> DecodeSpreadTicks(const uint8_t* p, size_t length, int64_t count);
// The ticks of `code` in a tick push 0x0A06 (items of code, 32-bit count and ticks).
std::optional<std::vector<SpreadTick>> FindPushedTicks(const uint8_t* p, size_t length, const CodeInfo& code);
// The tick a common push's real-time record stands for: last price and volume, and the best
// bid and ask of its layout (the futures layout keeps them at 84 and 124); none when the record
// is not whole.
std::optional<SpreadTick> TickOfPushRecord(const uint8_t* record, size_t length, const CodeInfo& code);

// The index of the nearer of the first pair of `list` (n + 1 values) that brackets `target`,
// the lower on a tie; without a bracket a falling list answers n for a target below its end.
std::optional<int> FindNearestLevel(int n, const std::vector<int32_t>& list, int32_t target, bool ascending);
int64_t IntPower(int64_t x, int n);

inline constexpr uint32_t kSpreadEmpty = 0x0008;
inline constexpr uint32_t kSpreadFramed = 0x1000;
inline constexpr uint32_t kSpreadEmbedded = 0x2000;
inline constexpr uint32_t kSpreadTrendBound = 0x800000;

class CDrawSpread : public CQXDrawObj, public PriceLadderAccess {
  public:
    CDrawSpread(const ui::Rect& rect, int left, int top, int right, int bottom);

    void AddSpreadStyle(uint32_t bits) { AddStyle(bits & 0xFFFF); }
    void SetStock(const StockUserInfo* instrument) override;
    void RefreshLevels() override { ClearLevels(); }
    void AddTicks(const SpreadBatch& batch, CQXView* view, int32_t reference);
    void ClearLevels();
    void SetCursorLevel(int index);

    int MoveRect(const ui::Rect& rect, CQXView* view) override;
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    int HitTest(int x, int y, CQXView* view, int select) override;
    int OnViewKeyDown(unsigned key, unsigned repeat, unsigned flags, CQXView* view) override;
    int OnMouseWheel(unsigned flags, short delta, ui::Point point) override;
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length, int flag,
                                    std::vector<StockUserInfo*>* list,
                                    std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) override;
    void OnCommData(const CommData* answer, CQXView* view) override;

    const std::vector<SpreadLevel>& Levels() const { return levels_; }
    int32_t Reference() const { return reference_; }
    bool CursorOn() const { return cursorOn_; }
    int CursorLevel() const { return cursorLevel_; }
    int RowCount() const { return rows_; }
    const ui::Rect& Plot() const { return plot_; }
    // The price text of the scale and the header.
    std::string PriceText(int32_t price) const;

  private:
    void PlacePlot();
    void BuildGrid();
    void MakeDivisionsEven();
    void EnsureMinimumSize();
    int FindLevel(int32_t price, bool* found) const;
    bool ValueToBar(int32_t price, int64_t volume, int side, int* x, int* y) const;
    void DrawGrid(ui::DC* dc);
    void DrawPriceScale(ui::DC* dc, const ui::Rect& clip);
    void DrawVolumeScale(ui::DC* dc);
    void DrawBars(ui::DC* dc);
    void DrawCursorLine(ui::DC* dc);
    void DrawInfoHeader(ui::DC* dc, const ui::Rect& clip);
    void Repaint();

    int margins_[4];
    ui::Rect plot_;
    int rowHeight_ = 18, rows_ = 0;
    bool rowsFixed_ = false;
    int columnWidth_ = 36, columns_ = 0;
    bool columnsFixed_ = false;
    std::vector<int> rowLines_, columnLines_;
    std::vector<int32_t> rowPrices_;
    int lineWidth_ = 1;
    int32_t unit_ = 1000;
    int decimals_ = 2;
    int32_t lot_ = 100;
    int32_t reference_ = 0;
    int32_t lastCumulative_ = 0;
    std::vector<SpreadLevel> levels_;
    int64_t largestVolume_ = 0;
    int64_t largestDistance_ = 0;
    int32_t topPrice_ = 0, bottomPrice_ = 0;
    double priceStep_ = 0, volumeStep_ = 0;
    int barThickness_ = 1;
    std::vector<std::pair<int, int32_t>> levelPositions_;
    int lastLevel_ = 0;
    bool cursorOn_ = false;
    int cursorLevel_ = 0;
    StockUserInfo instrument_;
};

}  // namespace chart_forms
