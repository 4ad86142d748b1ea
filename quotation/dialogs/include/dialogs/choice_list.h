// The shared list of the block dialogs with one addition: when the user selects a row, the list
// tells its parent which row was chosen, as its double-click report does but with the row kind
// in the low word of wParam (for kind 4 the row's market word in the high word) and the row's
// text in lParam. The owning dialog holds the report back while it fills or trims the list
// itself (m_bSuppressSelect).
#pragma once

#include <string>

#include "common/ui/list_ctrl_base.h"

class CChoiceListCtrl : public CTavListCtrlBase {
  public:
    bool m_bReportChoice = true;

    // What the list sends for the row (tests drive it directly).
    void ReportChoice(int row);

    // Rows with their text at the end, with the image; the row's index.
    int AppendRow(const std::string& text, int image, std::uintptr_t data = 0);
    // The first row whose text equals `text` without regard to case, -1 none.
    int FindRowNoCase(const std::string& text) const;
    // The row gets the selection mark and the selected and focused state, without a report.
    void SelectQuietly(int row);
    // The indexes of the selected rows, first to last.
    std::vector<int> SelectedRows() const;
    std::string MarkedText() const;
    // Lists whose rows are not marked show no mark boxes.
    void DropMarkImages();

  protected:
    DECLARE_MESSAGE_MAP()
    void OnItemChangedChoice(ui::NMHDR* nm, ui::LRESULT* result);

  private:
    std::string reportedText_;
};
