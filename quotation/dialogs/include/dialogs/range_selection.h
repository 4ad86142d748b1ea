// "选择范围": the user ticks market classes and blocks. In mode 0 the ticked rows become ranges
// (StockArea) handed to the parent, and the instruments they stand for become the program-wide
// range instrument list; in mode 2 the ticked blocks become the user's common blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "formula/select_calc_param.h"
#include "formula/shared_records.h"

class CChoiceListCtrl;
class StockUserInfo;

inline constexpr int kRangeModeAnalysis = 0;
inline constexpr int kRangeModeCommonBlocks = 2;
// "Compile Data" to the parent: its ranges so far (answer: a const StockAreaList* or 0), and the
// chosen ranges (lParam: a const StockAreaList*, valid during the call only). A range
// (formula/select_calc_param.h) is a market sub-type by its market word, a block by name or one
// instrument by its code.
inline constexpr ui::WPARAM kRangeAskPrevious = 3;
inline constexpr ui::WPARAM kRangeChosen = 1;

class CDlgIncluedStock : public CTavBaseDialog {
  public:
    explicit CDlgIncluedStock(ui::Window* parent);
    ~CDlgIncluedStock() override;

    int m_nMode = kRangeModeAnalysis;
    CChoiceListCtrl& List() { return *m_list; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
    ui::LRESULT OnMarkChanged(ui::WPARAM, ui::LPARAM) { return 0; }

  private:
    ui::Window* m_pParent;
    std::unique_ptr<CChoiceListCtrl> m_list;
};

// The instruments of the ranges: each instrument once, by its full key (the same code in two
// markets is two instruments); the first range that brings an instrument wins. Market and block
// ranges need an active page frame. `tmpl` is the source item each range starts from, or null.
const std::vector<StockUserInfo*>& BuildRangeStockList(const StockAreaList& ranges, const StockSourceItem* tmpl);
// The list of the last build (process-wide).
const std::vector<StockUserInfo*>& RangeStockList();
