// The "报单流水" page: the customer's working orders of all markets, kept current by the order
// and cancel notices of the session, with cancel, cancel-all and modify. It tells its tab strip
// whether a working order is listed (message 2037, only on change).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "trading/order_store.h"
#include "trading/orders/order_list_page.h"

namespace trading::orders {

inline constexpr int kCancelButton = 1062;
inline constexpr int kCancelAllButton = 1044;
inline constexpr int kModifyButton = 1065;
inline constexpr ui::UINT kCmdModifyOrder = 1138;
inline constexpr ui::UINT kCmdClearFailed = 1160;

// One order of any market as the page shows it.
struct OrderView {
    std::string localOrderNo;
    std::string orderNo;
    std::string instID;
    std::string exchCode;
    double price = 0.0;
    bool application = false;  // delivery and neutral-warehouse applications carry no price
    int amount = 0;
    int remainAmount = 0;
    std::string status;
    std::string applyTime;
    std::string rspMsg;
    std::string instruction;
};
OrderView ViewOf(const SpotOrderInfo& o);
OrderView ViewOf(const ForwardOrderInfo& o);
OrderView ViewOf(const DeferOrderInfo& o);
OrderView ViewOfApplication(const AppOrderInfo& o, bool middle);

class CTradeForm_R0_Tab0Dlg : public COrderListPage {
  public:
    CTradeForm_R0_Tab0Dlg();
    // A notice of an order: inserts, updates or removes its row.
    void OnOrderNotice(const OrderView& order);
    void OnCancelNotice(const OrderCancelInfo& cancel);
    // The working-order check of the timer; the last report (-1 none yet).
    void CheckActive();
    int LastActiveReport() const { return lastReport_; }
    void CancelSelected();
    void CancelAll();
    void ModifySelected();
    void ClearFailed();
    // The local order number of a row.
    std::string RowKey(int row) const;
    // The page's cancel request; tests replace it (the session's SendCancel by default).
    static int (*sendCancel)(const std::string& localOrderNo);

  protected:
    std::vector<ui::DialogItemTemplate> Buttons() const override;
    void Layout(int cx, int cy) override;
    void RefillRows() override;
    void AddContextMenuItems(ui::HMENU menu) override;
    bool HandlesMessage(ui::UINT message) const override;
    void OnPageMessage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;
    bool OnInitDialog() override;

  private:
    struct RowData {
        std::string localOrderNo;
        std::string exchCode;
        std::string price;
    };
    int FindRow(const std::string& localOrderNo) const;
    void WriteRow(int row, const OrderView& order, bool fresh);
    void DeleteRow(int row);
    void Cancel(const std::vector<std::string>& localNos);
    std::map<std::uintptr_t, RowData> rows_;
    std::uintptr_t nextRowId_ = 1;
    int lastReport_ = -1;
};

// The session's order of a local order number, in any of the five stores.
bool FindSessionOrder(const std::string& localOrderNo, OrderView& out);

}  // namespace trading::orders
