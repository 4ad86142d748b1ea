// The futures value table (10-, 20- and 50-day averages, month and 52-week highs and lows, from
// its own request 0x060A) and the futures statistics table (volume, open interest, settlement,
// positions opened and closed by side, outer and inner volume) of a chart page's right side.
#pragma once

#include "forms/futures_form.h"

namespace chart_forms {

inline constexpr uint16_t kFuturesAveragesType = 0x060A;

class CDrawRFuturesValue : public CDrawRTable {
  public:
    explicit CDrawRFuturesValue(const ui::Rect& rect);
    int BuildFuturesValueRows(CQXView* view);
    // The seven prices of a 0x060A answer of `length` bytes.
    void FillFuturesValueAverages(const uint8_t* answer, size_t length, ui::DC* dc);
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length, int flag,
                                    std::vector<StockUserInfo*>* list,
                                    std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) override;
    void OnCommData(const CommData* answer, CQXView* view) override;
    int OnViewKeyDown(unsigned key, unsigned repeat, unsigned flags, CQXView* view) override;
    int OnMouseWheel(unsigned flags, short delta, ui::Point point) override;
    int FirstRow() const { return scrollRow_; }
    int LabelCount() const { return RowLines().GetSize(); }
};

class CDrawRFuturesTotalTable : public CDrawRTable {
  public:
    explicit CDrawRFuturesTotalTable(const ui::Rect& rect);
    int BuildFuturesStatisticsRows(CQXView* view);
    void FillFuturesStatistics(const FuturesQuoteRecord& record, const QuoteExtraBlock& block,
                               ui::DC* dc);
    // New instruments: the open interest seen so far is forgotten.
    void SetStocks(const StockUserInfo* records, int count, CQXView* view) override;
    void OnCommData(const CommData* answer, CQXView* view) override;
    std::string ValueOf(std::string_view label) const;

  private:
    int32_t seenOpenInterest_ = 0;
};

}  // namespace chart_forms
