/*
 * Paints buttons and a label with GDI calls instead of leaving their look to the system controls.
 * The button classes switch their window to owner-draw when it is attached, so repaints arrive in
 * DrawItem, which picks colours from the hover flag and the check or item state. Mouse moves pass
 * through WindowProc to a shared tracker that sets the hover flag and starts a timer; the timer
 * polls the pointer and clears the flag once it has left. The image button falls back to the
 * bitmap button's drawing while it has no picture.
 */
#include "trading/shell/owner_buttons.h"

#include "ui/bitmap_io.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/system.h"

namespace trading::shell {

namespace {

// The halves are cast to signed 16 bits because client coordinates are negative left of or above
// the window: a low word of 0xFFFF has to give -1, not 65535.
ui::Point PointOf(ui::LPARAM lParam) {
    return ui::Point(std::int16_t(ui::LOWORD(std::uintptr_t(lParam))),
                     std::int16_t(ui::HIWORD(std::uintptr_t(lParam))));
}

// Shared hover handling: true when the move was taken (not passed on).
bool TrackHoverMove(ui::Button& b, bool& hover, ui::LPARAM lParam) {
    ui::Rect r;
    b.GetClientRect(&r);
    if (!r.PtInRect(PointOf(lParam))) return false;
    // While hovered, further moves are swallowed: nothing on screen would change and the poll
    // timer is already running.
    if (hover) return true;
    hover = true;
    b.Invalidate(false);
    // UpdateWindow paints at once, so the hover colour doesn't wait for the queue to run empty.
    b.UpdateWindow();
    b.SetTimer(kHoverTimer, kHoverPollMs);
    return false;
}

// Leaving is found by polling, as a window without mouse capture gets no WM_MOUSEMOVE once the
// pointer is outside. Inside, the timer simply runs on; outside, the flag is cleared and the timer
// stopped, so the next entering move starts the cycle again.
void PollHover(ui::Button& b, bool& hover) {
    // Where the mouse was at the thread's last message.
    ui::Point p = ui::GetMessagePos();
    b.ScreenToClient(&p);
    ui::Rect r;
    b.GetClientRect(&r);
    if (r.PtInRect(p)) return;
    hover = false;
    b.Invalidate(false);
    b.UpdateWindow();
    b.KillTimer(kHoverTimer);
}

}  // namespace

// BS_OWNERDRAW replaces the type bits before the window exists, so the radio kind has to be read
// from the caller's style first; the window's own style no longer tells it.
bool CGuiColorButton::Create(const char* caption, std::uint32_t style, const ui::Rect& rect,
                             ui::Window* parent, ui::UINT id) {
    TakeStyle(style);
    return ui::Button::Create(caption, (style & ~kTypeMask) | ui::BS_OWNERDRAW, rect, parent, id);
}

// Remembers the radio kind from the type bits. A style already turned to BS_OWNERDRAW says nothing
// about it, so the early return keeps what an earlier call found; without it radio_ and autoRadio_
// would be cleared.
void CGuiColorButton::TakeStyle(std::uint32_t style) {
    const std::uint32_t type = style & kTypeMask;
    if (type == ui::BS_OWNERDRAW) return;
    radio_ = type == ui::BS_RADIOBUTTON || type == ui::BS_AUTORADIOBUTTON;
    autoRadio_ = type == ui::BS_AUTORADIOBUTTON;
}

void CGuiColorButton::PreSubclassWindow() {
    ui::Button::PreSubclassWindow();
    // A button attached to an existing control still has its original type bits here, so they are
    // read before ModifyStyle replaces them.
    TakeStyle(GetStyle());
    ModifyStyle(kTypeMask, ui::BS_OWNERDRAW);
}

bool CGuiColorButton::IsRadio() const { return radio_; }

// Later tests win: disabled beats hover, and hover beats checked. A checked button under the
// pointer therefore shows hoverBackColor.
ui::COLORREF CGuiColorButton::FaceColour() const {
    ui::COLORREF c = check_ != 0 ? pressedBackColor : normalBackColor;
    if (hover) c = hoverBackColor;
    if (!ui::IsWindowEnabled(m_hWnd)) c = ui::GetSysColor(ui::COLOR_BTNFACE);
    return c;
}

// Keeps the same precedence as FaceColour, so text and background belong to the same state.
ui::COLORREF CGuiColorButton::TextColour() const {
    ui::COLORREF c = check_ != 0 ? pressedTextColor : normalTextColor;
    if (hover) c = hoverTextColor;
    if (!ui::IsWindowEnabled(m_hWnd)) c = ui::GetSysColor(ui::COLOR_GRAYTEXT);
    return c;
}

void CGuiColorButton::DrawItem(ui::DRAWITEMSTRUCT* dis) {
    if (!dis || !dis->hDC) return;
    ui::DC& dc = *dis->hDC;
    ui::Rect r = dis->rcItem;
    const bool enabled = ui::IsWindowEnabled(m_hWnd);
    ui::Pen pen(ui::PS_SOLID, 1, enabled ? borderColor : ui::GetSysColor(ui::COLOR_INACTIVEBORDER));
    ui::Brush brush(FaceColour());
    const ui::HGDIOBJ oldPen = dc.SelectObject(pen);
    const ui::HGDIOBJ oldBrush = dc.SelectObject(brush);
    dc.Rectangle(r);
    // A pen or brush must not be deleted while selected into a DC, so the old ones go back before
    // the new ones leave scope.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    // No radio circle is drawn; the edge alone shows the check, sunken when set and etched when
    // not.
    if (IsRadio()) dc.DrawEdge(&r, check_ ? ui::EDGE_SUNKEN : ui::EDGE_ETCHED, ui::BF_RECT);
    const std::string text = GetWindowText();
    if (text.empty()) return;
    ui::Rect t = dis->rcItem;
    if ((dis->itemState & ui::ODS_SELECTED) && !IsRadio()) t.OffsetRect(2, 2);
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(TextColour());
    const ui::HGDIOBJ oldFont = dc.SelectObject(GetFont());
    dc.DrawText(text, &t, textFormat);
    dc.SelectObject(oldFont);
}

ui::LRESULT CGuiColorButton::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_MOUSEMOVE:
            if (TrackHoverMove(*this, hover, lParam)) return 0;
            break;
        case ui::WM_TIMER:
            if (wParam == kHoverTimer) {
                PollHover(*this, hover);
                return 0;
            }
            break;
        // Owner-drawn buttons keep no check state of their own: the button keeps it.
        case ui::BM_SETCHECK:
            check_ = int(wParam);
            Invalidate(false);
            return 0;
        case ui::BM_GETCHECK:
            return check_;
        case ui::WM_LBUTTONUP: {
            ui::Rect r;
            GetClientRect(&r);
            ui::Point p(std::int16_t(ui::LOWORD(std::uintptr_t(lParam))),
                        std::int16_t(ui::HIWORD(std::uintptr_t(lParam))));
            // check_ is set before the base class sees the release, so a click handler it calls
            // already reads 1 from BM_GETCHECK. A release outside the button changes nothing.
            if (autoRadio_ && r.PtInRect(p) && !check_) {
                check_ = 1;
                Invalidate(false);
            }
            break;
        }
        case ui::WM_ERASEBKGND:
            // Claims the background as erased: DrawItem fills the whole rectangle, and erasing
            // first would only flicker.
            return 1;
        case ui::WM_ENABLE:
            Invalidate();
            break;
        default:
            break;
    }
    return ui::Button::WindowProc(message, wParam, lParam);
}

CGuiBitmapButton::CGuiBitmapButton()
    : faceColor(ui::GetSysColor(ui::COLOR_BTNFACE)),
      hoverColor(ui::GetSysColor(ui::COLOR_BTNHIGHLIGHT)),
      pressedColor(ui::GetSysColor(ui::COLOR_BTNSHADOW)) {}

void CGuiBitmapButton::PreSubclassWindow() {
    ui::Button::PreSubclassWindow();
    // BS_OWNERDRAW is 0x0B, so adding its bits to a push button (0) or default push button (1)
    // gives exactly that type.
    ModifyStyle(0, ui::BS_OWNERDRAW);
}

// Draws into a memory bitmap and copies it over in one BitBlt, so fill, focus frame and text don't
// appear one after another. Coordinates start at 0,0 there; the item's left and top count only in
// the final copy.
void CGuiBitmapButton::DrawItem(ui::DRAWITEMSTRUCT* dis) {
    if (!dis || !dis->hDC) return;
    const ui::Rect item = dis->rcItem;
    ui::DC mem;
    mem.CreateCompatibleDC(dis->hDC);
    ui::Bitmap bmp;
    bmp.CreateCompatibleBitmap(dis->hDC, item.Width(), item.Height());
    const ui::HGDIOBJ oldBmp = mem.SelectObject(bmp);
    ui::Rect r(0, 0, item.Width(), item.Height());
    const ui::COLORREF face = (dis->itemState & ui::ODS_SELECTED) ? pressedColor
                              : hover                             ? hoverColor
                                                                  : faceColor;
    ui::Pen pen(ui::PS_SOLID, 1, borderColor);
    ui::Brush brush(face);
    const ui::HGDIOBJ oldPen = mem.SelectObject(pen);
    const ui::HGDIOBJ oldBrush = mem.SelectObject(brush);
    mem.Rectangle(r);
    mem.SelectObject(oldBrush);
    mem.SelectObject(oldPen);
    if (dis->itemState & ui::ODS_FOCUS) {
        ui::Rect f = r;
        f.DeflateRect(2, 2);
        mem.DrawFocusRect(f);
    }
    const std::string text = GetWindowText();
    if (!text.empty()) {
        mem.SetBkMode(ui::TRANSPARENT);
        mem.SetTextColor(textColor);
        const ui::HGDIOBJ oldFont = mem.SelectObject(GetFont());
        mem.DrawText(text, &r, textFormat);
        mem.SelectObject(oldFont);
    }
    dis->hDC->BitBlt(item.left, item.top, item.Width(), item.Height(), &mem, 0, 0, ui::SRCCOPY);
    // bmp is declared after mem and destroyed before it, so it has to be deselected first.
    mem.SelectObject(oldBmp);
}

ui::LRESULT CGuiBitmapButton::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_MOUSEMOVE:
            if (TrackHoverMove(*this, hover, lParam)) return 0;
            break;
        case ui::WM_TIMER:
            if (wParam == kHoverTimer) {
                PollHover(*this, hover);
                return 0;
            }
            break;
        default:
            break;
    }
    return ui::Button::WindowProc(message, wParam, lParam);
}

CImageButton::~CImageButton() { FreeImages(); }

// Frees the two bitmaps the button owns and zeroes the handles, so a later call, such as the
// destructor's, doesn't delete them twice.
void CImageButton::FreeImages() {
    if (normal_) ui::DeleteObject(normal_);
    if (hot_) ui::DeleteObject(hot_);
    normal_ = hot_ = 0;
}

// If the normal picture fails to load, both handles stay 0 and drawing goes back to
// CGuiBitmapButton. Without a hot picture the normal one also serves for hover.
void CImageButton::SetImages(const std::string& normal, const std::string& hot) {
    FreeImages();
    normal_ = ui::LoadImageFile(normal);
    if (!normal_) return;
    if (!hot.empty()) hot_ = ui::LoadImageFile(hot);
    ui::BITMAP bm{};
    ui::GetObject(normal_, &bm);
    if (m_hWnd && bm.bmWidth > 0 && bm.bmHeight > 0)
        SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, ui::SWP_NOMOVE | ui::SWP_NOZORDER);
}

void CImageButton::DrawItem(ui::DRAWITEMSTRUCT* dis) {
    if (!normal_) {
        CGuiBitmapButton::DrawItem(dis);
        return;
    }
    if (!dis || !dis->hDC) return;
    const ui::HBITMAP image = IsHovered() && hot_ ? hot_ : normal_;
    ui::BITMAP bm{};
    ui::GetObject(image, &bm);
    ui::Rect r = dis->rcItem;
    ui::DC mem;
    mem.CreateCompatibleDC(dis->hDC);
    const ui::HGDIOBJ old = mem.SelectObject(image);
    dis->hDC->StretchBlt(r.left, r.top, r.Width(), r.Height(), &mem, 0, 0, bm.bmWidth,
                         bm.bmHeight, ui::SRCCOPY);
    mem.SelectObject(old);
    const std::string text = GetWindowText();
    if (!text.empty()) {
        // The picture is the same while pressed, so only the text's shift by one pixel shows the
        // press.
        if (dis->itemState & ui::ODS_SELECTED) r.OffsetRect(1, 1);
        dis->hDC->SetBkMode(ui::TRANSPARENT);
        dis->hDC->SetTextColor(textColor);
        const ui::HGDIOBJ oldFont = dis->hDC->SelectObject(GetFont());
        dis->hDC->DrawText(text, &r, textFormat);
        dis->hDC->SelectObject(oldFont);
    }
}

void CGuiLabel::SetTextFormat(ui::UINT flags) {
    textFormat = flags;
    if (m_hWnd) Invalidate();
}

ui::LRESULT CGuiLabel::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == ui::WM_PAINT) {
        // PaintDC has to be made even if there is no text: it validates the update region, and
        // without that WM_PAINT would keep coming.
        ui::PaintDC dc(m_hWnd);
        ui::Rect r;
        GetClientRect(&r);
        dc.SetBkMode(ui::TRANSPARENT);
        dc.SetTextColor(textColor);
        const ui::HGDIOBJ oldFont = dc.SelectObject(GetFont());
        dc.DrawText(GetWindowText(), &r, textFormat);
        dc.SelectObject(oldFont);
        return 0;
    }
    return ui::Static::WindowProc(message, wParam, lParam);
}

}  // namespace trading::shell
