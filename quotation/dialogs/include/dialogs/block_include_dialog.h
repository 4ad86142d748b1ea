// The blocks that hold an instrument, with the number of instruments of each; activating a row
// shows that block's quote table on the page. One window serves the whole run: closing hides it.
#pragma once

#include <memory>

#include "common/ui/base_dialog.h"
#include "frame/frame_windows.h"
#include "ui/ctl_listview.h"
#include "ui/image_list.h"

class StockUserInfo;

class CBlockIncludeDlg : public CTavBaseDialog {
  public:
    // Creates the window (shown) over parent and keeps the instrument.
    CBlockIncludeDlg(const StockUserInfo* stock, ui::Window* parent);
    ~CBlockIncludeDlg() override;

    int SetStock(const StockUserInfo* stock);
    int FindIncludingBlocks();
    ui::ListCtrl& List() { return m_list; }
    // A row activated (double-click, or a click on the selected row).
    void ActivateRow(int row);

  protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()
    void OnRefresh();
    void OnItemActivate(ui::NMHDR* nm, ui::LRESULT* result);

  private:
    const StockUserInfo* m_pStock = nullptr;
    ui::ListCtrl m_list;
    ui::ImageList m_images;
};

// The frame's block-membership window made from the dialog.
std::unique_ptr<BlockIncludeDialog> MakeBlockIncludeWindow(ui::Window* parent);
