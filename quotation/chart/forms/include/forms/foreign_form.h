// The compact quote form of foreign-market and foreign-exchange instruments in a chart page's
// right side: ask, bid, last price, change, change rate, amplitude, the reference price (the
// previous close, or the previous settlement in settlement mode), open, high and low. The stock
// form's answer handling feeds it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "figures/stock_form.h"

namespace chart_forms {

class CDrawRForeignForm : public CDrawRStockForm {
  public:
    explicit CDrawRForeignForm(const ui::Rect& rect);

    // Settlement mode labels the reference row "昨结" instead of "昨收".
    void SetSettlementMode(bool on) { settlement_ = on; }
    bool IsSettlementMode() const { return settlement_; }
    // The ten rows; group mode 0 lays them out as one group of ten, any other as five of two.
    int BuildRows(CQXView* view, int16_t groupMode);
    void BuildFormLayout(CQXView* view) override { BuildRows(view, groupMode_); }

    // Instruments of other foreign markets; the reference is `reference`, or below 1 the
    // instrument's stored previous close.
    void FillQuote(const FormQuote& quote, const FormExtra& extra, ui::DC* dc,
                   int32_t reference) override;
    // Instruments of market type 0x6300: the change and the amplitude take the double texts and
    // the amplitude carries the sign of the change.
    void FillForeignQuote(const FormQuote& quote, const FormExtra& extra, ui::DC* dc,
                          int32_t reference) override;

    // The cell text of a row by its label.
    std::string ValueOf(std::string_view label) const;

  private:
    void Fill(const FormQuote& quote, ui::DC* dc, int32_t reference, bool market6300Rules);
    bool settlement_ = false;
    int16_t groupMode_ = 0;
};

}  // namespace chart_forms
