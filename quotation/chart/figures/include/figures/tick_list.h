// The tick list at the right of a chart page: the latest trades of the page's instrument (time,
// price, volume and, by list kind, trade count, change, open-interest change and the futures
// open/close wording), or for a market index the indices of its market. New rows are appended
// at the bottom; the list scrolls so that the newest stay visible.
#pragma once

#include <cstddef>
#include <cstdint>

#include "figures/quote_table.h"

// One 24-byte tick of tick answers and pushes.
struct FormTick {
    int16_t minute = 0;  // minute index of the trading day
    uint8_t side = 0;    // 1 when the trade reached the ask
    uint8_t second = 0;
    int32_t price = 0;
    uint32_t volume = 0;  // cumulative
    int32_t bid = 0;
    int32_t ask = 0;
    int32_t holding = 0;  // open interest, cumulative trade count, or the Hong Kong trade type
};
inline constexpr size_t kFormTickSize = 24;
// At most this many indices of a market in an index list's request.
inline constexpr int kIndexListCodes = 20;
bool DecodeFormTick(const uint8_t* p, size_t length, FormTick* out);

enum class TickListKind : int {
    Ticks = 0,
    TicksWithCounts = 1,
    Futures = 2,
    WithChange = 3,
    TimeAndPrice = 4,
    Indices = 5,
};

class CDrawRStockTick : public CDrawRTable {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawRStockTick, CDrawRTable)

  public:
    explicit CDrawRStockTick(const ui::Rect& rect);

    // Lays the columns of the kind out; 0 when the kind is the current one.
    virtual int SetListKind(CQXView* view, TickListKind kind);
    TickListKind GetListKind() const { return kind_; }
    void SetStocks(const StockUserInfo* records, int count, CQXView* view) override;
    int MoveRect(const ui::Rect& rect, CQXView* view) override;
    int OnMouseWheel(unsigned flags, short delta, ui::Point point) override;
    int OnViewKeyDown(unsigned key, unsigned repeat, unsigned flags, CQXView* view) override;
    void OnCommData(const CommData* answer, CQXView* view) override;
    // An index asks for the quotes of the indices of its market; other instruments' ticks come
    // with the page's trend and tick answers.
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length, int flag,
                                    std::vector<StockUserInfo*>* list, std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) override;

    // Appends (row -1) or rewrites one row; false when the tick adds nothing.
    bool AddTickRow(const FormTick& tick, int row, int32_t reference);
    // The row of an index in an index list: reused by name, else appended.
    void SetIndexRow(const StockUserInfo& index, int32_t last);

    int GetRowsInUse() const { return rowsInUse_; }
    int GetScrollRow() const { return scrollRow_; }

  private:
    void Restart(const FormTick* first);
    void ScrollToLast(CQXView* view);
    bool IsHongKong() const;

    TickListKind kind_ = TickListKind(-1);
    uint32_t lastVolume_ = 0;
    int32_t lastPrice_ = 0;
    int32_t priceUnit_ = 1000;
    int16_t decimals_ = 2;
    int32_t handSize_ = 100;
    int32_t lastHolding_ = 0;
    int32_t lastBid_ = 0, lastAsk_ = 0;
    int16_t lastMinute_ = -1;
    int16_t lastSecond_ = -1;
};
