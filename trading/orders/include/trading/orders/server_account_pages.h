// The customer's funds, storage and deferred positions exactly as the server reported them in
// the last account query (1020), as three pages, and the modal window that gathers them.
#pragma once

#include <memory>
#include <string>

#include "trading/orders/order_list_page.h"
#include "trading/shell/tab_dialog.h"

namespace trading::orders {

// Which of the reply's parts a page shows.
enum class ServerPart { kFunds, kStorage, kPositions };

class CServerAccountPage : public COrderListPage {
  public:
    explicit CServerAccountPage(ServerPart part);
    void Redisplay();
    // Asks the server again (1020 with the page's flags), then redisplays.
    void RefreshFromServer();

  protected:
    void RefillRows() override { Redisplay(); }
    void AddContextMenuItems(ui::HMENU menu) override;
    bool HandlesMessage(ui::UINT message) const override;
    void OnPageMessage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    ServerPart part_;
};

// The funds, storage and positions pages of the order window as the server holds them.
using CTradeForm_R0_Tab1Dlg = CServerAccountPage;

class CCustCurrDataDlg : public shell::CTabDlg {
  public:
    explicit CCustCurrDataDlg(ui::Window* parent = nullptr);
    bool OnInitDialog() override;
    void OnCancel() override { EndDialog(ui::IDOK); }
    CServerAccountPage& Page(ServerPart part);

  protected:
    void BuildTabs(bool relayout) override;

  private:
    std::unique_ptr<CServerAccountPage> funds_, storage_, positions_;
};

}  // namespace trading::orders
