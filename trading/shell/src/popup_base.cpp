/*
 * Gives a popup dialog a background picture: OnInitDialog loads it and works out the area it
 * fills, WM_PAINT stretches it into that area, and the destructor frees it. While no picture is
 * loaded, painting stays with the base dialog.
 */
#include "trading/shell/popup_base.h"

#include "ui/bitmap_io.h"
#include "ui/dc.h"
#include "ui/keys.h"

namespace trading::shell {

CPopupBaseDlg::~CPopupBaseDlg() {
    if (picture_) ui::DeleteObject(picture_);
}

bool CPopupBaseDlg::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    if (pictureFile.empty()) return true;
    // Frees the picture of an earlier opening, if the same object is shown again.
    if (picture_) ui::DeleteObject(picture_);
    picture_ = ui::LoadImageFile(pictureFile);
    ui::BITMAP bm{};
    if (picture_) ui::GetObject(picture_, &bm);
    drawWidth = bm.bmWidth;
    drawHeight = bm.bmHeight;
    if (fitToWindow) {
        ui::Rect r;
        GetWindowRect(&r);
        ScreenToClient(&r);
        // Counted from the client origin after the conversion, the right and bottom edges serve as
        // width and height.
        drawWidth = r.right;
        drawHeight = r.bottom;
    }
    if (centre) CenterWindow();
    return true;
}

void CPopupBaseDlg::PaintPicture() {
    ui::PaintDC dc(m_hWnd);
    if (picture_)
        StretchPicture(dc, picture_,
                       ui::Rect(drawLeft, drawTop, drawLeft + drawWidth, drawTop + drawHeight));
}

void CPopupBaseDlg::StretchPicture(ui::DC& dc, ui::HBITMAP picture, const ui::Rect& to) {
    ui::BITMAP bm{};
    ui::GetObject(picture, &bm);
    ui::DC mem;
    mem.CreateCompatibleDC(&dc);
    const ui::HGDIOBJ old = mem.SelectObject(picture);
    dc.SetStretchBltMode(ui::HALFTONE);
    dc.StretchBlt(to.left, to.top, to.Width(), to.Height(), &mem, 0, 0, bm.bmWidth, bm.bmHeight,
                  ui::SRCCOPY);
    mem.SelectObject(old);
}

ui::LRESULT CPopupBaseDlg::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == ui::WM_PAINT && picture_) {
        PaintPicture();
        return 0;
    }
    return CBaseDialog::WindowProc(message, wParam, lParam);
}

bool CPopupBaseDlg::PreTranslateMessage(ui::MSG* msg) {
    // Both Escape messages are swallowed before the dialog's key handling could turn them into a
    // cancel and close the popup.
    if (msg && (msg->message == ui::WM_KEYDOWN || msg->message == ui::WM_KEYUP) &&
        msg->wParam == ui::VK_ESCAPE)
        return true;
    return CBaseDialog::PreTranslateMessage(msg);
}

}  // namespace trading::shell
