// The small topmost window that shows the dragged header or name cell under the cursor while a
// column or a row is dragged.
#pragma once

#include "ui/window.h"

class CQXGridCtrl;

class CTAVDragWnd : public ui::Window {
    BASE_RUNTIME_CLASS_ABSTRACT(CTAVDragWnd, ui::Window)
    CTAVDragWnd();
    // cell: the dragged cell in screen coordinates; clip: the rectangle the cursor keeps to for a
    // column drag (its top and bottom).
    virtual bool Create(const ui::Rect& cell, const ui::Rect& clip, CQXGridCtrl* grid, int row,
                        int col, bool rowDrag, int spare);
    virtual void Draw(ui::DC* dc);
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void PostNcDestroy() override;

  private:
    CQXGridCtrl* m_grid = nullptr;
    int m_row = -1;
    int m_col = -1;
    bool m_rowDrag = false;
    int m_spare = 0;
};
