// The "成交流水" page: the day's deals of all markets, filled from the session's deal stores and
// extended by the deal notices. A row is one (deal number, order number) pair.
#pragma once

#include <map>
#include <string>

#include "trading/order_store.h"
#include "trading/orders/order_list_page.h"

namespace trading::orders {

struct MatchView {
    std::string matchNo;
    std::string orderNo;
    std::string instID;
    std::string exchCode;
    double price = 0.0;
    int volume = 0;
    std::string matchTime;
};
MatchView ViewOf(const SpotMatchInfo& m);
MatchView ViewOf(const ForwardMatchInfo& m);
MatchView ViewOf(const DeferMatchInfo& m);
MatchView ViewOf(const DeliveryMatchInfo& m);

class CTradeForm_R0_Tab4Dlg : public COrderListPage {
  public:
    CTradeForm_R0_Tab4Dlg();
    void OnMatchNotice(const MatchView& match);

  protected:
    void RefillRows() override;
    bool HandlesMessage(ui::UINT message) const override;
    void OnPageMessage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    std::map<std::uintptr_t, std::string> keys_;  // row data to its deal key
    std::uintptr_t nextId_ = 1;
};

}  // namespace trading::orders
