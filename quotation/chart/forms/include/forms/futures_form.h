// The futures quote form of a chart page's right side for futures and gold instruments: the
// order imbalance, the best prices (five levels for the gold exchange's contracts), the last
// price and its change, volumes, amount, limits, outer and inner volume, open interest and
// settlement values, in two side-by-side groups of one value column.
#pragma once

#include <cstddef>
#include <cstdint>

#include "figures/quote_table.h"

class StockUserInfo;

namespace chart_forms {

// The 164-byte real-time record of a futures or gold instrument.
struct FuturesQuoteRecord {
    int32_t open = 0, high = 0, low = 0, last = 0;
    int32_t volume = 0;
    int32_t openInterest = 0;
    int32_t prevSettlement = 0;
    int32_t average = 0;
    int32_t upperLimit = 0, lowerLimit = 0;
    int32_t lotSize = 0;
    int32_t prevOpenInterest = 0;
    int32_t longOpened = 0, longClosed = 0, shortOpened = 0, shortClosed = 0;
    int32_t amount = 0;
    int32_t bidPrice[5] = {}, bidVolume[5] = {};
    int32_t askPrice[5] = {}, askVolume[5] = {};
};
inline constexpr size_t kFuturesRecordSize = 164;
// The 24-byte block ahead of every real-time record.
struct QuoteExtraBlock {
    int32_t lead = 0;
    int32_t currentVolume = 0;
    int32_t outerVolume = 0;
    int32_t innerVolume = 0;
    int32_t openedToday = 0;
    int32_t closedToday = 0;
};
inline constexpr size_t kExtraBlockSize = 24;

// The records read from `length` bytes; false when they are too few.
bool DecodeFuturesRecord(const uint8_t* p, size_t length, FuturesQuoteRecord* out);
bool DecodeExtraBlock(const uint8_t* p, size_t length, QuoteExtraBlock* out);
// A sum or difference of record fields, kept within the 32-bit range the texts take.
inline int32_t Clamp32(int64_t v) {
    return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

// Whether the instrument's real-time record is the 164-byte futures record.
bool HasFuturesRecord(const StockUserInfo& instrument);

// The page's trend reference price, written by the futures tables from past-day trend answers.
int32_t& SharedTrendReferencePrice();

// What a futures table takes from a notification of its page: nothing, a repaint only, or the
// instrument's record and block (and the record's place) from a quote, trend or tick answer, a
// past-day trend (trend-bound tables only, which also sets the shared reference) or a push.
enum class FuturesAnswer { Ignored, Repaint, Record };
FuturesAnswer ReadFuturesAnswer(const CDrawRTable& table, const CommData* answer,
                                FuturesQuoteRecord* record, QuoteExtraBlock* block);

class CDrawRFuturesForm : public CDrawRTable {
  public:
    explicit CDrawRFuturesForm(const ui::Rect& rect);

    // The label rows for the instrument (44 rows for market type 0x6100, else 28) and the
    // layout; the kept block is cleared.
    int BuildFuturesQuoteRows(CQXView* view, const StockUserInfo* instrument);
    void FillFuturesQuote(FuturesQuoteRecord record, const QuoteExtraBlock& block, ui::DC* dc);
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length, int flag,
                                    std::vector<StockUserInfo*>* list,
                                    std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) override;
    void OnCommData(const CommData* answer, CQXView* view) override;
    void Draw(ui::DC* dc, const ui::Rect& clip) override;

    bool IsFiveLevel() const { return fiveLevel_; }
    // The cell text of a label's row (right-group rows by their label too).
    std::string ValueOf(std::string_view label) const;
    const QuoteExtraBlock& LastBlock() const { return block_; }

  private:
    int RowOfLabel(std::string_view label) const;
    QuoteExtraBlock block_;
    FuturesQuoteRecord record_;
    bool fiveLevel_ = false;
};

}  // namespace chart_forms
