// Changes the price or the lots of a working order. The exchange has no modify transaction: the
// dialog cancels the order and, when the cancel was accepted, enters a new order with the same
// instrument, code and instruction and the new price and lots.
#pragma once

#include <string>

#include "trading/shell/base_dialog.h"
#include "trading/shell/price_edit.h"

namespace trading::orders {

inline constexpr int kModifyLots = 1324;
inline constexpr int kModifyPrice = 1330;

class CModifyOrderDlg : public shell::CBaseDialog {
  public:
    CModifyOrderDlg();
    void SetOrder(const std::string& orderNo, const std::string& exchCode,
                  const std::string& instrument, const std::string& price,
                  const std::string& lots, const std::string& instruction);
    bool PriceEnabled() const { return priceEnabled_; }
    shell::CScrollEditEx& LotsEdit() { return lots_; }
    shell::CScrollEditEx& PriceEdit() { return price_; }

    // The requests; tests replace them.
    static int (*sendCancel)(const std::string& orderNo);
    static int (*sendOrder)(const std::string& instrument, const std::string& price,
                            const std::string& lots, const std::string& exchCode,
                            const std::string& instruction);
    static int waitMs;  // between the cancel and the new order

    bool OnInitDialog() override;

  protected:
    void OnOK() override;

  private:
    std::string orderNo_, exchCode_, instrument_, price_text_, lots_text_, instruction_;
    bool priceEnabled_ = true;
    shell::CScrollEditEx lots_;
    shell::CScrollEditEx price_;
};

}  // namespace trading::orders
