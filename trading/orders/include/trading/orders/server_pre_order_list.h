// The "服务器预埋单" page: the conditional orders the server keeps and fires, asked of the server
// (4074, query) with a trigger-status filter, refreshed on demand, on the customer's interval and
// when another window added one, and cancelled from the list (4074, cancel).
#pragma once

#include <string>
#include <vector>

#include "trading/orders/order_list_page.h"
#include "trading/shell/code_combo.h"
#include "ui/gdi.h"

namespace trading::orders {

inline constexpr int kServerCancel = 1039;
inline constexpr int kServerRefresh = 1157;
inline constexpr int kServerFilter = 1309;
inline constexpr int kServerLimit = 1084;
inline constexpr int kServerAutoRefresh = 1348;
inline constexpr int kServerInterval = 1347;
inline constexpr int kMinRefreshSeconds = 30;

// The cells of one row of the server's list (its columns by number).
struct ServerOrderCells {
    std::string type, state, condition, prodCode, exchType, price, hand, serialNo, srcMatchNo,
        sendStatus, rspMsg, seqNo, orderNo;
};
// `tick` is the instrument's price tick (0 without a product record); `codeName` the display
// name of the exchange code.
ServerOrderCells ServerOrderRow(const std::vector<std::string>& row, double tick,
                                const std::string& codeName);

class CServerPreOrderDlg : public COrderListPage {
  public:
    CServerPreOrderDlg();
    void Refresh();
    void CancelSelected();
    int IntervalSeconds() const { return interval_; }
    bool AutoRefresh() const { return autoRefresh_; }
    void OnIntervalChanged();
    void OnAutoRefreshSwitched();

  protected:
    std::vector<ui::DialogItemTemplate> Buttons() const override;
    void Layout(int cx, int cy) override;
    bool HandlesMessage(ui::UINT message) const override;
    void OnPageMessage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void CheckActive();
    shell::CDataComb filter_;
    ui::Font limitFont_;
    int interval_ = kMinRefreshSeconds;
    bool autoRefresh_ = true;
    bool settingUp_ = false;
    int lastReport_ = -1;
};

}  // namespace trading::orders
