/*
 * Draws a flat owner-drawn push button with hover, focus and pressed looks, and shows a data tip
 * as the mouse moves over it. Mouse handlers record hover and press in two flags and cause a
 * repaint, and DrawItem picks the look from these flags and the item state. While the button is
 * held, the pushed state follows the pointer in and out of the client area. Presses and releases
 * still go through the base button.
 */
#include "common/ui/shade_button.h"

#include <ui/dc.h>
#include <ui/input.h>
#include <ui/message_queue.h>
#include <ui/system.h>

#include "common/ui/data_tip.h"

BEGIN_MESSAGE_MAP(CTavShadeButton, ui::Button)
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDBLCLK()
ON_WM_KILLFOCUS()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CTavShadeButton::CTavShadeButton() : m_crText(ui::GetSysColor(ui::COLOR_BTNTEXT)) {}

bool CTavShadeButton::SubclassWindow(ui::HWND hwnd) {
    if (!ui::Window::SubclassWindow(hwnd)) return false;
    // Without the owner-draw style the button would paint itself and DrawItem would not be asked
    // to.
    ModifyStyle(0, ui::BS_OWNERDRAW);
    return true;
}

void CTavShadeButton::SetState(bool pushed) { ui::Button::SetState(pushed); }

bool CTavShadeButton::PointerInside(ui::Point client) const {
    ui::Rect r;
    GetClientRect(&r);
    return r.PtInRect(client);
}

// Fills the face and frames it in black. While the button is pressed only the frame is drawn,
// whichever face was asked for.
void CTavShadeButton::DrawFace(ui::DC* dc, const ui::Rect& rect, int face) {
    if (!m_bPressed) {
        const int index = face == kFaceHover   ? ui::COLOR_WINDOW
                          : face == kFaceFocus ? ui::COLOR_INFOBK
                                               : ui::COLOR_BTNFACE;
        dc->FillSolidRect(rect, ui::GetSysColor(index));
    }
    ui::Brush black;
    black.CreateSolidBrush(ui::RGB(0, 0, 0));
    dc->FrameRect(rect, black);
}

void CTavShadeButton::DrawItem(ui::DRAWITEMSTRUCT* dis) {
    const bool selected = (dis->itemState & ui::ODS_SELECTED) != 0;
    // While held with the capture the pushed look follows the pointer; the change repaints.
    if (m_bPressed && ui::GetCapture() == m_hWnd) {
        ui::Point pt;
        ui::GetCursorPos(&pt);
        ScreenToClient(&pt);
        const bool inside = PointerInside(pt);
        if (inside && !selected) {
            // Returns without drawing, because the state change brings another draw request. That
            // one arrives with a matching selected bit and goes on to paint.
            SetState(true);
            return;
        }
        if (!inside && selected) {
            SetState(false);
            return;
        }
    }
    ui::DC* dc = dis->hDC;
    ui::Rect rect = dis->rcItem;
    const std::string caption = GetWindowText();
    // The DC belongs to the caller, so the old mode and font are kept and put back at the end.
    const int savedMode = dc->SetBkMode(ui::TRANSPARENT);
    const ui::HGDIOBJ oldFont = dc->SelectStockObject(ui::DEFAULT_GUI_FONT);
    const bool disabled = (dis->itemState & ui::ODS_DISABLED) != 0;
    if (disabled) {
        DrawFace(dc, rect, kFaceNormal);
        if (m_bEdges) dc->DrawEdge(&rect, ui::EDGE_ETCHED, ui::BF_RECT);
    } else if (selected) {
        DrawFace(dc, rect, kFaceNormal);
        if (m_bEdges) dc->DrawEdge(&rect, ui::EDGE_SUNKEN, ui::BF_RECT);
    } else {
        DrawFace(dc, rect, m_bHover ? kFaceHover : kFaceNormal);
        if (m_bEdges) {
            if ((GetStyle() & 0x0F) == ui::BS_DEFPUSHBUTTON || (dis->itemState & ui::ODS_DEFAULT)) {
                dc->DrawEdge(&rect, ui::EDGE_SUNKEN, ui::BF_RECT);
                rect.DeflateRect(1, 1);
            }
            dc->DrawEdge(&rect, ui::EDGE_ETCHED, ui::BF_RECT);
        }
        // Uses the item's full rectangle, as rect may have been shrunk for the default border.
        if (dis->itemState & ui::ODS_FOCUS) DrawFace(dc, dis->rcItem, kFaceFocus);
    }
    dc->SetTextColor(disabled ? ui::GetSysColor(ui::COLOR_GRAYTEXT) : m_crText);
    ui::Rect text = dis->rcItem;
    dc->DrawText(caption, &text, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    dc->SelectObject(oldFont);
    dc->SetBkMode(savedMode);
}

bool CTavShadeButton::OnEraseBkgnd(ui::DC*) { return true; }

void CTavShadeButton::OnMouseMove(ui::UINT flags, ui::Point pt) {
    DataTipRequest tip;
    tip.x = pt.x;
    tip.y = pt.y;
    tip.text = m_strTip;
    tip.flags = kTipControl;
    tip.window = this;
    ShowDataTip(tip);
    if (m_bPressed && ui::GetCapture() == m_hWnd) {
        const bool inside = PointerInside(pt);
        // Sets the state only when the pointer crosses the edge, so moves on one side cause no
        // repaints.
        if (inside != ((GetState() & ui::BST_PUSHED) != 0)) SetState(inside);
    } else if (!m_bHover) {
        ui::TRACKMOUSEEVENT tme;
        tme.dwFlags = ui::TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        // Hover is set only if tracking was granted; otherwise no leave message would come to
        // clear it.
        if (ui::TrackMouseEvent(&tme)) {
            m_bHover = true;
            Invalidate(false);
        }
    }
    ui::Button::OnMouseMove(flags, pt);
}

void CTavShadeButton::OnMouseLeave() {
    m_bHover = false;
    Invalidate(false);
    ui::Button::OnMouseLeave();
}

void CTavShadeButton::OnLButtonDown(ui::UINT flags, ui::Point pt) {
    if (m_bHover) {
        ui::TRACKMOUSEEVENT tme;
        // Cancels the pending leave request along with the hover flag. The next move without a
        // press can then start hover afresh.
        tme.dwFlags = ui::TME_LEAVE | ui::TME_CANCEL;
        tme.hwndTrack = m_hWnd;
        ui::TrackMouseEvent(&tme);
        m_bHover = false;
    }
    // Set before the base call, so that drawing caused by the base handler already sees the press.
    m_bPressed = true;
    ui::Button::OnLButtonDown(flags, pt);
    // A press made by code (no keys, at 0,0) clicks at once.
    if (flags == 0 && pt.x == 0 && pt.y == 0) {
        if (ui::Window* parent = GetParent())
            parent->SendMessage(ui::WM_COMMAND, ui::WPARAM(GetDlgCtrlID()), ui::LPARAM(m_hWnd));
    }
}

void CTavShadeButton::OnLButtonUp(ui::UINT flags, ui::Point pt) {
    // Cleared before the base handler, which reports the click, so the parent's handler finds the
    // button released.
    m_bPressed = false;
    Invalidate(false);
    ui::Button::OnLButtonUp(flags, pt);
}

// Replays a double click as a plain press, so in rapid clicking every second press counts as well.
void CTavShadeButton::OnLButtonDblClk(ui::UINT flags, ui::Point pt) {
    SendMessage(ui::WM_LBUTTONDOWN, flags,
                ui::MAKELPARAM(std::uint16_t(pt.x), std::uint16_t(pt.y)));
}

void CTavShadeButton::OnKillFocus(ui::Window* newFocus) {
    // Losing the focus during a press gives up the capture and drops the pressed flag, so later
    // moves no longer act as a held button.
    if (ui::GetCapture() == m_hWnd) {
        ui::ReleaseCapture();
        m_bPressed = false;
    }
    ui::Button::OnKillFocus(newFocus);
}
