// The local conditional orders as the customer sees them: the "预埋单" list page of the trigger
// list (delete, send now, clear the sent) and the dialog "设置触发条件" that makes a manual or
// automatic pre-order or a conditional order of the order panel's order.
#pragma once

#include <map>
#include <string>

#include "trading/orders/cond_order_list.h"
#include "trading/orders/order_list_page.h"
#include "trading/shell/base_dialog.h"
#include "trading/shell/price_edit.h"

namespace trading::orders {

inline constexpr int kPreOrderDelete = 1039;
inline constexpr int kPreOrderSendNow = 1040;
inline constexpr int kPreOrderClearSent = 1041;

class CPreOrderDlg : public COrderListPage {
  public:
    CPreOrderDlg();
    void Fill();
    void OnListNotice(int32_t id, int event);
    void DeleteSelected();
    void ClearSent();
    // The manual send of a row; -1 for no row.
    void SendRow(int row);
    int32_t RowId(int row) const { return int32_t(grid.GetItemData(row)); }

  protected:
    std::vector<ui::DialogItemTemplate> Buttons() const override;
    void Layout(int cx, int cy) override;
    void RefillRows() override { Fill(); }
    bool HandlesMessage(ui::UINT message) const override;
    void OnPageMessage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;
    bool OnInitDialog() override;

  private:
    int FindRow(int32_t id) const;
    void WriteRow(int row, const CondOrder& record);
    void Recolour();
    int lastReport_ = -1;
};

inline constexpr int kSetManual = 1282;
inline constexpr int kSetAuto = 1283;
inline constexpr int kSetCondition = 1284;
inline constexpr int kSetPriceKind = 1285;
inline constexpr int kSetCompare = 1286;
inline constexpr int kSetTrigger = 1330;
inline constexpr int kSetUseServer = 1331;
inline constexpr int kSetPrompt = 1289;

class CSetPreOrderDlg : public shell::CBaseDialog {
  public:
    CSetPreOrderDlg(std::string instrument, std::string exchCode, std::string price, int lots);
    bool OnInitDialog() override;
    void ShowConditionBlock(bool shown);
    bool ConditionShown() const { return blockShown_; }
    int32_t AddedId() const { return addedId_; }
    shell::CScrollEditEx& Trigger() { return trigger_; }

  protected:
    void OnOK() override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    std::string instrument_, exchCode_, price_;
    int lots_;
    bool blockShown_ = true;
    int32_t addedId_ = -1;
    shell::CScrollEditEx trigger_;
};

}  // namespace trading::orders
