// The data window of a chart's bars (F1 and F2 on a K-line): one window of the program listing
// every bar's date, prices, volume and amount, the newest row shown and selected. A second
// request shows the new bars in the same window.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "ui/ctl_listview.h"
#include "ui/window.h"

struct DataWindowRecord;
struct StockDay;

inline constexpr int kBarDataColumns = 7;
// The texts of one bar's row: date, open, high, low, close, volume, amount. Prices are divided
// by the price unit (below 1 read as 1) and shown with the decimals.
std::array<std::string, kBarDataColumns> FormatBarDataRow(const StockDay& bar, int unit, int decimals);

class CBarDataWindow : public ui::Window {
  public:
    CBarDataWindow();
    ~CBarDataWindow() override;
    bool Create(ui::Window* owner);
    // The record's bars replace those shown; false for a record without bars.
    bool ShowRecord(const DataWindowRecord& record);
    int GetRowCount() const;
    std::string GetCellText(int row, int column) const;

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void LayoutList();
    ui::ListCtrl list_;
};

// The program's data window, made on first use and owned by the owner's top window; null when
// the record carries no bars or the window cannot be made.
CBarDataWindow* ShowBarDataWindow(const DataWindowRecord& record, ui::Window* owner);
// The window while it is open, else null.
CBarDataWindow* GetBarDataWindow();
void DestroyBarDataWindow();
