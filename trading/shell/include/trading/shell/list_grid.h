// The list grid of every list window of the trading client: a report list that draws its own
// rows (alternating colours, a focus row, a line under each row, per-cell text colours) and lays
// out its columns from a per-user column set in a small profile file. Owners address cells by
// column id, so that users may hide and reorder columns.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ui/ctl_listview.h"

namespace trading::shell {

// A column-set file's lists (section "Info"), each item of a profile value ended by "∧".
struct ColumnSet {
    std::vector<std::string> ids;
    std::vector<std::string> names;
    std::vector<int> widths;
    std::vector<int> aligns;  // 0 left, 1 right, 2 centred
    std::vector<int> shown;   // indexes into the lists, in display order
};

// Splits a profile list at "∧": empty items skipped, the last needs no separator.
std::vector<std::string> SplitListItems(const std::string& value);
// The leading decimal digits of each item (0 when there are none).
std::vector<int> SplitListInts(const std::string& value);
// The joined form of a list, every item followed by "∧".
std::string JoinListItems(const std::vector<std::string>& items);
// Reads the five lists; a missing file or key gives empty lists.
ColumnSet ReadColumnSet(const std::string& file);

struct tagGridColor {
    int row = 0;
    int column = 0;
    ui::COLORREF color = 0;
};

class CGuiGridHeaderCtrl : public ui::HeaderCtrl {
  public:
    void SetTextColor(ui::COLORREF c) { textColor = c; }
    void SetBackColor(ui::COLORREF c) { backColor = c; }
    void SetBorderColor(ui::COLORREF c) { borderColor = c; }

    int height = 23;
    ui::COLORREF borderColor = ui::RGB(182, 211, 229);
    ui::COLORREF textColor = ui::RGB(0, 0, 0);
    ui::COLORREF backColor = ui::RGB(0, 0, 0);
};

class CGuiGridCtrl : public ui::ListCtrl {
  public:
    // Columns.
    void LoadColumns(const std::string& file);
    void LoadColumnsWithDefaults(const std::string& file, int count, const std::string& ids,
                                 const std::string& names, const std::string& widths,
                                 const std::string& aligns);
    void Clear();
    int GetColumnIndex(const std::string& id) const;
    int SetItemTextById(int row, const std::string& id, const std::string& text);
    std::string GetItemTextById(int row, const std::string& id) const;
    int FindRowById(const std::string& id, const std::string& text) const;
    // The ids of the displayed columns in display order.
    std::vector<std::string> ShownColumnIds() const { return shownIds_; }

    // Colours and geometry.
    void SetCellColor(int row, int column, ui::COLORREF color);
    void SetCellColorById(int row, const std::string& id, ui::COLORREF color);
    void SetOddRowColor(ui::COLORREF c);
    void SetEvenRowColor(ui::COLORREF c);
    void SetSelectedRowColor(ui::COLORREF c);
    void SetBorderColor(ui::COLORREF c) { borderColor = c; }
    void SetInactiveFocusColor(bool mode, ui::COLORREF c);
    void SetRowHeight(int pixels);
    int GetRowHeight() const { return rowHeight; }
    CGuiGridHeaderCtrl& Header() { return header; }

    // The background of a row in the given state, and the text colour of a cell.
    ui::COLORREF RowColour(int row, bool selected, bool focused, bool listHasFocus) const;
    ui::COLORREF CellTextColour(int row, int column, ui::COLORREF fallback) const;

    void PreSubclassWindow() override;
    void DrawItem(ui::DRAWITEMSTRUCT* dis) override;
    bool OnChildNotify(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam,
                       ui::LRESULT* result) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

    bool focusColorMode = true;
    ui::COLORREF inactiveRowColor = ui::RGB(0, 0, 0);
    ui::COLORREF oddRowColor = ui::RGB(255, 255, 255);
    ui::COLORREF evenRowColor = ui::RGB(239, 242, 248);
    ui::COLORREF selectedRowColor = ui::RGB(206, 231, 250);
    ui::COLORREF gridLineColor = ui::RGB(147, 189, 226);
    ui::COLORREF borderColor = ui::RGB(255, 255, 255);

  private:
    void PrepareWindow();
    void InsertShown(const ColumnSet& set, int firstExtra);
    void RemeasureRows();
    void DrawFrame();

    CGuiGridHeaderCtrl header;
    bool headerSubclassed_ = false;
    int rowHeight = 16;
    std::map<std::string, int> columnIndexById;
    std::vector<std::string> shownIds_;
    std::vector<tagGridColor> cellColors;
};

// The house style of the client's list grids.
void SetListCtrlStyle(CGuiGridCtrl& grid, int rowHeight);
// Inserts columns 0 to count - 1 with the i-th title, format (LVCFMT_*) and width.
void InsertListColumns(ui::ListCtrl& list, int count, const char* const titles[],
                       const int formats[], const int widths[]);

}  // namespace trading::shell
