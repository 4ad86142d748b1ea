// The picture of a tree item that follows the cursor while the item is dragged: the item's image
// and text in a small pop-up that never takes the focus nor the mouse.
#pragma once

#include <string>

#include "ui/ctl_treeview.h"
#include "ui/window.h"

class CTreeDragImage : public ui::Window {
  public:
    ~CTreeDragImage() override;
    // Made from `item` of `tree`, pressed at `press` (client coordinates): that point of the
    // item stays under the cursor. Hidden until the first MoveTo.
    bool Begin(ui::TreeCtrl* tree, ui::HTREEITEM item, ui::Point press);
    void MoveTo(ui::Point screen);
    void End();
    bool active() const { return GetSafeHwnd() != 0; }

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void Paint();

    ui::ImageList* images_ = nullptr;
    int image_ = -1;
    std::string text_;
    ui::HFONT font_ = 0;
    ui::Point hotspot_;
};
