// The cell editor of the quotation grid: made over a cell, it grows with its text, ends on Tab,
// Enter, Escape, on arrow and page keys when allowed and on focus loss, tells the grid the result
// in one end-of-edit notification, then closes and deletes itself.
#pragma once

#include <string>

#include "common/ui/edit_base.h"
#include "ui/messages.h"

// The end-of-edit notification (WM_NOTIFY, code kEndCellEdit) that the editor sends its owner,
// or its parent when it has none: the edited cell, the text and the key that ended the edit.
constexpr int kEndCellEdit = -106;
constexpr int kEndCellEditMask = 5;  // text and parameter
struct InPlaceEditResult {
    ui::NMHDR hdr;
    int row = 0;
    int column = 0;
    const int* mask = nullptr;  // one shared cell holding kEndCellEditMask
    std::string text;
    ui::LPARAM lParam = 0;  // the key that ended the edit, 0 for a focus loss
};

class CInPlaceEdit : public CTavEdit {
  public:
    // Made on the heap by the grid and forgotten: the object deletes itself with its window.
    // firstChar is the key or character that started the edit (VK_LBUTTON for a mouse click).
    static CInPlaceEdit* Start(ui::Window* grid, const ui::Rect& cell, std::uint32_t style,
                               ui::UINT nID, int row, int column, const std::string& initialText,
                               ui::UINT firstChar);

    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }
    bool ExitsOnArrows() const { return m_bExitOnArrows; }

    bool PreTranslateMessage(ui::MSG* pMsg) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void PostNcDestroy() override;

  private:
    CInPlaceEdit(int row, int column, const std::string& initialText, ui::UINT firstChar);
    bool CreateOver(ui::Window* grid, const ui::Rect& cell, std::uint32_t style, ui::UINT nID,
                    ui::UINT firstChar);
    void EndWith(ui::UINT key);
    void EndEdit();
    void GrowToText();

    int m_nRow;
    int m_nColumn;
    std::string m_strInitText;
    int m_nLastChar = 0;
    bool m_bExitOnArrows;
    bool m_bEnded = false;
};
