// The base of the order entry's list pages: one list grid (control 1045) with a column set whose
// defaults are built in, optional buttons beside or below it, registration under the page's
// window kinds for its lifetime, a right-click menu and the reload of the column set.
#pragma once

#include <string>
#include <vector>

#include "trading/shell/list_window_base.h"

namespace trading::orders {

struct ColumnDef {
    const char* id;
    const char* title;
    int width;
    int align;  // 0 left, 1 right, 2 centred
};

struct PageLayout {
    std::string columnSet;    // the column-set file's name
    std::string optionsPage;  // the options window's page of the columns
    std::vector<ColumnDef> columns;
    std::vector<int> kinds;   // window kinds besides the column chooser
    ui::UINT reloadMessage = 0;
    int rowHeight = 21;
};

// "%.2f" of a value with "," separators.
std::string MoneyText(double value);

class COrderListPage : public shell::CListBaseDlg {
  public:
    explicit COrderListPage(PageLayout entry);
    bool CreateList(ui::Window* parent) override;
    bool OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    // The text of a cell by row and column id ("" when the column is not shown).
    std::string Cell(int row, const std::string& id) const { return grid.GetItemTextById(row, id); }
    int RowCount() const { return grid.GetItemCount(); }

  protected:
    // The page's buttons, in dialog units of a 300 × 150 page.
    virtual std::vector<ui::DialogItemTemplate> Buttons() const { return {}; }
    // Places the grid and the buttons; the default fills the page with the grid.
    virtual void Layout(int cx, int cy);
    virtual void OnPageMessage(ui::UINT, ui::WPARAM, ui::LPARAM) {}
    // Messages the page handles itself (OnPageMessage answers them).
    virtual bool HandlesMessage(ui::UINT) const { return false; }
    void LoadGridColumns();
    int SelectedRow() const;
    // Places a control of the page in pixels.
    void Place(int id, int x, int y, int cx, int cy);

    PageLayout layout_;

  private:
    bool registered_ = false;
};

}  // namespace trading::orders
