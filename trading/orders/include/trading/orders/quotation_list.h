// The trading client's own quote board above the trading form: one row per chosen instrument,
// one column per chosen quotation field, with the trade state. A changed cell is drawn red when
// it rose and green when it fell for about a second; a click hands the instrument to the order
// panel.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "trading/quotation.h"
#include "trading/shell/list_window_base.h"

namespace trading::orders {

// Hundredths as money text: "%.2f" with "," separators (98765 → "987.65").
std::string FormatQuotePrice(int64_t hundredths);
std::string FormatHhmmss(int32_t hhmmss);
// The text of a complete-set column index for a quotation; empty for 0 to 2 and unknown ones.
std::string FormatCell(int index, const QuotationInfo& q, const std::string& name);
// The column id of a complete-set index (empty for none).
std::string QuoteColumnId(int index);

class CQuotationDlg : public shell::CListBaseDlg {
  public:
    CQuotationDlg();
    bool CreateList(ui::Window* parent) override;
    bool OnInitDialog() override;
    void OnQuotation(const std::string& code);
    void OnTradeState(int index);
    void OnRowClick(int row);
    void FadeFlashes(uint64_t now);
    // The text colour of a cell now.
    ui::COLORREF CellColour(int row, const std::string& id) const;
    std::string Cell(int row, const std::string& id) const { return grid.GetItemTextById(row, id); }
    int RowCount() const { return grid.GetItemCount(); }
    // The instrument's selection target; tests replace it (the order panel by default).
    static void (*selectInstrument)(const std::string& code);
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  protected:
    void RefillRows() override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;

  private:
    void FillRowCells(int row, const QuotationInfo& q);
    void FlashCell(int row, const std::string& id, const std::string& text, bool rising);
    struct Flash {
        int row;
        int column;
        uint64_t tick;
    };
    std::vector<int> columnIndexes_;
    std::map<std::string, QuotationInfo> shown_;
    std::vector<Flash> flashing_;
    bool registered_ = false;
};

}  // namespace trading::orders
