// The quote form of a market index at the right of a chart page: last value, change, volume and
// turnover, the bid and ask ratio, the rising, unchanged and falling counts, previous close,
// open, high, low and range, in two panels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "figures/quote_table.h"

// The 80-byte real-time record of an index.
struct IndexQuote {
    int32_t open = 0, high = 0, low = 0, last = 0;
    int32_t volume = 0;
    float turnover = 0;  // in hundreds
    int16_t rising = 0, falling = 0, listed = 0;
    int32_t bidVolume = 0, askVolume = 0;
    int16_t listedAgain = 0;  // used in place of `listed` when not 0
};
inline constexpr size_t kIndexQuoteSize = 80;
bool DecodeIndexQuote(const uint8_t* p, size_t length, IndexQuote* out);

class CDrawRIndexForm : public CDrawRTable {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawRIndexForm, CDrawRTable)

  public:
    explicit CDrawRIndexForm(const ui::Rect& rect);

    virtual void BuildIndexLayout(CQXView* view);
    // Every value cell; previousClose <= 0 takes the instrument's previous close.
    virtual void FillIndexQuote(const IndexQuote& quote, int32_t previousClose);
    void OnCommData(const CommData* answer, CQXView* view) override;
};
