// The quote form at the right of a chart page: the five-level order book, the last price with
// its change, volumes, turnover and the day's open, high, low and average, in two panels of one
// value column whose rows carry their own labels and value styles.
#pragma once

#include <cstdint>

#include "common/quote_record.h"
#include "figures/quote_table.h"

// The quotation values a form shows (prices in stored price units).
struct FormQuote {
    int32_t open = 0, high = 0, low = 0, last = 0;
    uint32_t volume = 0;
    float turnover = 0;
    BidAskLevel bids[5] = {};
    BidAskLevel asks[5] = {};
    uint16_t handCode = 0;
    int32_t navOrInterest = 0;  // fund: net value x 10000; bond: accrued interest x 100
};
struct FormExtra {
    int32_t lead = 0;
    uint32_t currentVolume = 0;
    uint32_t outerVolume = 0;
    uint32_t innerVolume = 0;
    int32_t accumulatedNav = 0;  // x 10000
    int32_t spare = 0;
};

enum class StockFormKind : int { Foreign = 0, Stock = 1, Bond = 2, Fund = 3 };

class CDrawRStockForm : public CDrawRTable {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawRStockForm, CDrawRTable)

  public:
    CDrawRStockForm(const ui::Rect& rect, StockFormKind kind);

    virtual void BuildFormLayout(CQXView* view);
    // Every value cell; previousClose <= 0 takes the instrument's previous close.
    virtual void FillQuote(const FormQuote& quote, const FormExtra& extra, ui::DC* dc,
                           int32_t previousClose);
    // The foreign form of the side tables fills its own values; this form shows none for them.
    virtual void FillForeignQuote(const FormQuote&, const FormExtra&, ui::DC*, int32_t) {}
    // Quote answers (0x0201, 0x0301, 0x0305), past-day trends (0x0304, 0x0309) and pushes.
    void OnCommData(const CommData* answer, CQXView* view) override;
    StockFormKind GetKind() const { return kind_; }
    // The previous close of the last past-day trend a form was filled from.
    static int32_t GetLastHistoryClose();
    // The row of a label in the layout, -1 when the form has none.
    int RowOf(std::string_view label) const;
    // The trend page's average price, which the form shows as "均价".
    static void SetPageAveragePrice(int32_t price);
    static int32_t GetPageAveragePrice();

    // Volumes shown plain up to 10000, then in 万 and above 100000000 in 亿.
    static std::string VolumeText(double volume);

  private:
    StockFormKind kind_;
};
