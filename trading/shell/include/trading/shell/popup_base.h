// The base of the pop-up dialogs that show a background picture (login, unlock): the picture
// file is drawn as the dialog's background, the dialog is centred, and Escape closes nothing.
#pragma once

#include <string>

#include "trading/shell/base_dialog.h"
#include "ui/dc.h"
#include "ui/gdi.h"

namespace trading::shell {

class CPopupBaseDlg : public CBaseDialog {
  public:
    CPopupBaseDlg() = default;
    ~CPopupBaseDlg() override;

    bool OnInitDialog() override;
    bool PreTranslateMessage(ui::MSG* msg) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool HasPicture() const { return picture_ != 0; }
    // The whole picture stretched over `to` (half-tone).
    static void StretchPicture(ui::DC& dc, ui::HBITMAP picture, const ui::Rect& to);

    std::string pictureFile;  // empty: no picture
    int drawWidth = 0;
    int drawHeight = 0;
    int drawLeft = 0;
    int drawTop = 0;
    bool centre = true;
    bool fitToWindow = true;

  private:
    void PaintPicture();
    ui::HBITMAP picture_ = 0;
};

}  // namespace trading::shell
