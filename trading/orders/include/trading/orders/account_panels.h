// The fund, storage and deferred-position pages of the main window's tab panels, kept current
// from the notices of the session's customer data store. The storage and position pages hand a
// row to the order panel (messages 1079 and 1078) and sell or close it directly.
#pragma once

#include <string>

#include "trading/orders/confirm_dialog.h"
#include "trading/orders/order_list_page.h"
#include "trading/positions.h"

namespace trading::orders {

inline constexpr int kPanelButton = 1345;
inline constexpr int kCloseButton = 1297;
inline constexpr int kReverseButton = 1298;
inline constexpr ui::UINT kCmdRefreshAccount = 1077;
inline constexpr ui::UINT kCmdReverse = 1137;
inline constexpr ui::UINT kCmdTrialClose = 1149;

// How an order of the account pages goes out; tests replace it.
using PageOrderSender = int (*)(const ConfirmOrderLine& line, bool notice);
int SendPageOrder(const ConfirmOrderLine& line, bool notice);

class CFundDlg : public COrderListPage {
  public:
    CFundDlg();
    void ResetFundRow();
    void FillFundRow();

  protected:
    std::vector<ui::DialogItemTemplate> Buttons() const override;
    void Layout(int cx, int cy) override;
    void RefillRows() override { ResetFundRow(); }
    void AddContextMenuItems(ui::HMENU menu) override;
    bool HandlesMessage(ui::UINT message) const override;
    void OnPageMessage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
};

class CStoreDlg : public COrderListPage {
  public:
    CStoreDlg();
    void OnRowClick(int row);
    // Sells the row's available storage at the reference price; false when nothing was sent.
    bool SellStorage(int row);
    static PageOrderSender sendOrder;

  protected:
    std::vector<ui::DialogItemTemplate> Buttons() const override;
    void Layout(int cx, int cy) override;
    void RefillRows() override;
    void AddContextMenuItems(ui::HMENU menu) override;
    bool HandlesMessage(ui::UINT message) const override;
    void OnPageMessage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;
};

// The lots of a storage sale: the available amount over the instrument's unit; -1 for a unit
// below one (no sale).
int StorageSaleLots(int available, double measureUnit);

class CDeferPosiDlg : public COrderListPage {
  public:
    CDeferPosiDlg();
    void Refill();
    void OnPositionProfit(const DeferPosiInfo& position);
    void OnRowClick(int row);
    void ClosePosition(int row, bool send);
    void ReversePosition();
    void TrialClose();
    static PageOrderSender sendOrder;

  protected:
    std::vector<ui::DialogItemTemplate> Buttons() const override;
    void Layout(int cx, int cy) override;
    void RefillRows() override { Refill(); }
    void AddContextMenuItems(ui::HMENU menu) override;
    bool HandlesMessage(ui::UINT message) const override;
    void OnPageMessage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;

  private:
    void UpdateSide(const std::string& code, const PosiSide& side, bool isLong);
    int FindSideRow(const std::string& code, bool isLong) const;
    bool RowIsLong(int row) const;
    // The closing order of a row at the opposite best price; false (after the box) without one.
    bool ClosingLine(int row, ConfirmOrderLine& line);
};

}  // namespace trading::orders
