// The floating profit and loss calculator ("浮动盈亏计算器") over its book, and the tax rate
// dialog ("税率(买入卖出税率和)修改").
#pragma once

#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "dialogs/floating_profit_book.h"
#include "ui/ctl_listview.h"

class StockUserInfo;

inline constexpr ui::UINT kFloatingProfitDialogId = 30860;
inline constexpr ui::UINT kTaxDialogId = 129;

enum FloatingProfitControl : int {
    kYkLoad = 1000,
    kYkSave = 1001,
    kYkSaveAs = 1002,
    kYkFundsEntry = 1003,
    kYkAddFunds = 1004,
    kYkTotalFunds = 1031,
    kYkRemainingFunds = 1032,
    kYkTaxButton = 10349,
    kYkTaxText = 1033,
    kYkPositions = 10158,
    kYkChoose = 10003,
    kYkInstruments = 1020,
    kYkPrice = 1027,
    kYkQuantity = 1034,
    kYkBuy = 1028,
    kYkSell = 10324,
    kYkRefresh = 1012,
    kYkSummary = 1036,
    kYkAddTrade = 10009,
    kYkRemoveTrade = 1017,
    kYkClear = 1018,
    kYkExit = 10081,
    kTaxRateEdit = 1008,
};

class CTaxDlg : public CTavBaseDialog {
  public:
    explicit CTaxDlg(ui::Window* parent = nullptr);
    float rate = 0;

  protected:
    void DoDataExchange(ui::DataExchange* pDX) override;
};

class CWpxYKCalcDlg : public CTavBaseDialog {
  public:
    explicit CWpxYKCalcDlg(ui::Window* parent = nullptr);
    ~CWpxYKCalcDlg() override;

    YkBook& Book() { return book_; }
    // The history file in and out (the load and save commands after their file choosers); false
    // when it could not be read ("打开文档有误!" was shown) or written.
    bool LoadFile(const std::string& path);
    bool SaveFile(const std::string& path);
    // Puts the instrument into the choice and selects it (the keyboard wizard's result).
    void SelectInstrument(StockUserInfo* instrument, const CodeInfo& key);

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool PreTranslateMessage(ui::MSG* pMsg) override;

  private:
    DECLARE_MESSAGE_MAP()
    void OnAddTrade() { ApplyTradeCommand(true); }
    void OnRemoveTrade() { ApplyTradeCommand(false); }
    void ApplyTradeCommand(bool add);
    void OnTaxRate();
    void OnAddFunds();
    void OnRefresh();
    void OnClear();
    void OnLoad();
    void OnSave();
    void OnSaveAs();
    void OnExit() { OnCancel(); }
    void OnChoose();
    void OnInstrumentChange();
    void OnDestroy();
    void OnRowClick(ui::NMHDR* nmhdr, ui::LRESULT* result);
    void OnRowKey(ui::NMHDR* nmhdr, ui::LRESULT* result);
    ui::LRESULT OnCompileDragData(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnCommData(ui::WPARAM wParam, ui::LPARAM lParam);

    void RebuildPositionList();
    void ShowPositionRow(const tagYkInfo& position, int index);
    void RequestQuotes(const std::vector<CodeInfo>& keys);
    void ShowMembers();
    void SetCaptionFromChoice();
    void SelectChoiceOfRow(int row);
    std::string TaxText() const;

    YkBook book_;
    std::vector<StockUserInfo*> instruments_;  // null for an instrument the tables do not know
    std::vector<CodeInfo> keys_;
    std::vector<std::string> choiceCodes_;
    ui::ListCtrl list_;
    std::string fundsEntry_, summary_, currentFile_;
    float price_ = 0;
    int quantity_ = 0;
    int side_ = 0;
    CodeInfo currentKey_;
};
