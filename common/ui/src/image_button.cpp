/*
 * A push button that draws itself: background, focus, 3D frame, caption and one image, which is a
 * bitmap, an icon or an index passed to DrawGlyph. The mouse handlers keep the hover, pressed,
 * inside and capture flags and invalidate the window; DrawItem then turns the flags into the look.
 * Setting one kind of image drops the others through FreeImages. The tool tip is a separate
 * pop-up: PreTranslateMessage relays mouse messages to it, these start a timer on the button, and
 * the button's WM_TIMER entry shows it.
 */
#include "common/ui/image_button.h"

#include <ui/bitmap_io.h>
#include <ui/dc.h>
#include <ui/image_list.h>
#include <ui/input.h>
#include <ui/message_queue.h>
#include <ui/resources.h>
#include <ui/system.h>

#include "common/gdi_helpers.h"
#include "common/ui/toolbar_images.h"

namespace {

// The timer runs on the button's window, so other timers of the same button need a different id;
// those go to the default handling.
constexpr std::uintptr_t kTipTimer = 1;
constexpr ui::UINT kTipDelayMs = 500;
constexpr const char* kTipClass = "CTavButtonTip";

}  // namespace

// The button's tool tip: a small pop-up under the pointer after a short rest over the button,
// gone when the pointer leaves or presses.
class CTavButtonTip : public ui::Window {
  public:
    // The owner is borrowed and must outlive the tip, because Show and Pop use its timer.
    explicit CTavButtonTip(CTavButton* owner) : owner_(owner) {}
    ~CTavButtonTip() override {
        if (m_hWnd) DestroyWindow();
    }
    void SetText(const std::string& text) {
        text_ = text;
        if (m_hWnd) Invalidate();
    }
    void Activate(bool on) {
        active_ = on;
        if (!on) Pop();
    }
    bool IsActive() const { return active_; }
    // The button's mouse messages, as a tool tip control takes them relayed.
    void Relay(const ui::MSG& msg) {
        if (!active_ || text_.empty()) return;
        if (msg.message == ui::WM_MOUSEMOVE) {
            // Setting a running timer again restarts it, so the 500 ms count from the last move
            // and the tip waits for the pointer to rest.
            if (!shown_) owner_->SetTimer(kTipTimer, kTipDelayMs);
        } else {
            // A press or release hides the tip and cancels a pending one.
            Pop();
        }
    }
    void Show() {
        // A timer repeats until it is killed, so it is stopped before the checks that may leave
        // early.
        owner_->KillTimer(kTipTimer);
        if (!active_ || text_.empty()) return;
        // The window is made on first showing, so buttons whose tip is not needed cost no window.
        if (!m_hWnd && !Make()) return;
        ui::ClientDC measure(m_hWnd);
        // The same font as in WM_PAINT, or the measured size would not fit the drawn text.
        const ui::HGDIOBJ old = measure.SelectStockObject(ui::DEFAULT_GUI_FONT);
        const ui::Size ext = measure.GetTextExtent(text_);
        measure.SelectObject(old);
        ui::Point pt;
        ui::GetCursorPos(&pt);
        // A text of 100 x 13 gets a window of 108 x 17, placed 20 pixels below the pointer's hot
        // spot.
        SetWindowPos(nullptr, pt.x, pt.y + 20, ext.cx + 8, ext.cy + 4,
                     ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
        // Shown without activation, so the keyboard focus stays where it was.
        ShowWindow(ui::SW_SHOWNOACTIVATE);
        shown_ = true;
    }
    void Pop() {
        // Stopping the timer also calls off a tip that has not yet appeared.
        owner_->KillTimer(kTipTimer);
        if (m_hWnd && shown_) ShowWindow(ui::SW_HIDE);
        shown_ = false;
    }
    bool IsShown() const { return shown_; }

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (message == ui::WM_PAINT) {
            ui::PaintDC dc(m_hWnd);
            ui::Rect r;
            GetClientRect(&r);
            dc.FillSolidRect(r, ui::GetSysColor(ui::COLOR_INFOBK));
            ui::Brush frame;
            frame.CreateSolidBrush(ui::GetSysColor(ui::COLOR_INFOTEXT));
            dc.FrameRect(r, frame);
            dc.SetBkMode(ui::TRANSPARENT);
            dc.SetTextColor(ui::GetSysColor(ui::COLOR_INFOTEXT));
            const ui::HGDIOBJ old = dc.SelectStockObject(ui::DEFAULT_GUI_FONT);
            // DT_NOPREFIX draws an ampersand as itself instead of underlining the next letter.
            dc.DrawText(text_, &r, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE |
                                       ui::DT_NOPREFIX);
            dc.SelectObject(old);
            return 0;
        }
        return ui::Window::WindowProc(message, wParam, lParam);
    }

  private:
    // Created hidden at 1 x 1, as Show sets the real size and place. The tool window style keeps
    // it off the taskbar.
    bool Make() {
        static const bool registered = [] {
            ui::WindowClass wc;
            wc.name = kTipClass;
            wc.style = ui::CS_SAVEBITS;
            wc.cursor = ui::LoadSystemCursor(ui::IDC_ARROW);
            return ui::RegisterClass(wc);
        }();
        if (!registered) return false;
        return CreateEx(ui::WS_EX_TOOLWINDOW | ui::WS_EX_TOPMOST, kTipClass, "",
                        ui::WS_POPUP | ui::WS_BORDER, 0, 0, 1, 1, 0, 0);
    }
    CTavButton* owner_;
    std::string text_;
    bool active_ = false;
    bool shown_ = false;
};

BEGIN_MESSAGE_MAP(CTavButton, ui::Button)
ON_WM_ERASEBKGND()
UI_WM(ui::WM_CANCELMODE, self->OnCancelMode())
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
UI_WM(ui::WM_TIMER, if (c.wParam == kTipTimer && self->m_toolTip) self->m_toolTip->Show();
      else self->Default())
END_MESSAGE_MAP()

CTavButton::CTavButton()
    : m_pFont(GetGlobalGdiData().regularFont.GetSafeHandle()),
      m_pBkColor(&GetGlobalGdiData().faceColor),
      m_pTextColor(&GetGlobalGdiData().textColor) {}

CTavButton::~CTavButton() {
    // The tip goes first, while the button it points to is still whole.
    m_toolTip.reset();
    FreeImages();
}

bool CTavButton::Create(const char* caption, std::uint32_t style, const ui::Rect& rect,
                        ui::Window* parent, ui::UINT nID) {
    // Always owner-drawn; a default-button type would be replaced anyway.
    style = (style & ~std::uint32_t(0x0F)) | ui::BS_OWNERDRAW;
    return ui::Button::Create(caption, style, rect, parent, nID);
}

// A button taken over from a dialog template does not pass through Create, so its type bits (the
// low four) are changed to owner-drawn here.
void CTavButton::PreSubclassWindow() { ModifyStyle(0x0F, ui::BS_OWNERDRAW); }

// Returns to the state without an image: index -1 and size 0. Bitmaps are deleted only when owned;
// icons are left to their provider.
void CTavButton::FreeImages() {
    if (m_bOwnImages) {
        if (m_hBitmap) ui::DeleteObject(m_hBitmap);
        if (m_hBitmapHover) ui::DeleteObject(m_hBitmapHover);
    }
    m_hIcon = m_hIconHover = 0;
    m_hBitmap = m_hBitmapHover = 0;
    m_bOwnImages = false;
    m_nImageIndex = -1;
    m_cxImage = m_cyImage = 0;
}

// With own set, the button deletes both bitmaps later and the caller must not. The new handles
// must differ from those already owned, because FreeImages deletes these first. A null bitmap just
// removes the image.
void CTavButton::SetImage(ui::HBITMAP bitmap, bool own, ui::HBITMAP hoverBitmap) {
    FreeImages();
    if (!bitmap) return;
    m_hBitmap = bitmap;
    m_hBitmapHover = hoverBitmap;
    m_bOwnImages = own;
    // The hover bitmap is drawn with this same size, so it should match the normal one.
    const ui::Size size = ui::GetBitmapDimension(bitmap);
    m_cxImage = size.cx;
    m_cyImage = size.cy;
    if (m_hWnd) Invalidate();
}

bool CTavButton::SetBitmaps(ui::UINT id, ui::UINT hoverId) {
    FreeImages();
    const ui::HBITMAP bitmap = ui::LoadBitmap(ui::GetResourceHandle(), id, true);
    if (!bitmap) {
        // A button whose picture cannot be loaded is hidden, and the caller learns of it from the
        // result.
        if (m_hWnd) ShowWindow(ui::SW_HIDE);
        return false;
    }
    const ui::HBITMAP hover = hoverId ? ui::LoadBitmap(ui::GetResourceHandle(), hoverId, true) : 0;
    // The bitmaps were loaded here, so ownership passes to the button. A hover id of 0, or a
    // failed hover load, leaves the normal picture in use on hover.
    SetImage(bitmap, true, hover);
    return true;
}

void CTavButton::SetIcon(ui::HICON icon, ui::HICON hoverIcon) {
    FreeImages();
    m_hIcon = icon;
    m_hIconHover = hoverIcon;
    // The icon's own size is used when its pixels are known, else the system icon size. A null
    // icon leaves the size at 0, and DrawContent then draws no image.
    if (const ui::PixelImage* image = ui::GetIconImage(icon)) {
        m_cxImage = image->width;
        m_cyImage = image->height;
    } else if (icon) {
        m_cxImage = ui::GetSystemMetrics(ui::SM_CXICON);
        m_cyImage = ui::GetSystemMetrics(ui::SM_CYICON);
    }
    if (m_hWnd) Invalidate();
}

// The caller gives the size because an index alone has none; DrawContent skips the image unless
// both sides are above 0.
void CTavButton::SetImageIndex(int index, ui::Size size) {
    FreeImages();
    m_nImageIndex = index;
    m_cxImage = size.cx;
    m_cyImage = size.cy;
    if (m_hWnd) Invalidate();
}

void CTavButton::SetTooltipText(const char* text) {
    // Null switches the tip off but keeps the object and its text for later use.
    if (!text) {
        if (m_toolTip) m_toolTip->Activate(false);
        return;
    }
    m_tipText = text;
    if (!m_toolTip) m_toolTip = std::make_unique<CTavButtonTip>(this);
    m_toolTip->SetText(m_tipText);
    m_toolTip->Activate(true);
}

bool CTavButton::PreTranslateMessage(ui::MSG* msg) {
    // The tip sees these messages before they are dispatched, so a press hides it before
    // OnLButtonDown runs.
    if (m_toolTip && (msg->message == ui::WM_MOUSEMOVE || msg->message == ui::WM_LBUTTONDOWN ||
                      msg->message == ui::WM_LBUTTONUP)) {
        m_toolTip->Relay(*msg);
    }
    return ui::Button::PreTranslateMessage(msg);
}

ui::Size CTavButton::SizeToContent(bool measureOnly) {
    const std::string caption = GetWindowText();
    ui::Size text;
    if (m_hWnd) {
        ui::ClientDC dc(m_hWnd);
        const ui::HGDIOBJ old = dc.SelectObject(GetGlobalGdiData().regularFont.GetSafeHandle());
        text = dc.GetTextExtent(caption);
        dc.SelectObject(old);
    }
    // A 16 x 16 image with a 40 x 13 caption gives 16 + 40 + 10 + 10 = 76 by 16 + 10 = 26; without
    // the caption it is 26 x 26.
    ui::Size size(m_cxImage + text.cx + 10 + (caption.empty() ? 0 : 10),
                  std::max(m_cyImage, text.cy) + 10);
    if (!measureOnly && m_hWnd)
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy,
                     ui::SWP_NOMOVE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    return size;
}

void CTavButton::DrawFocus(ui::DC* dc, const ui::Rect& rect) {
    ui::Rect r = rect;
    // The focus rectangle stays inside the frame, which is one line wide in the flat style and up
    // to two in the others.
    const int inset = m_nFrameStyle == kFrameFlat ? 2 : 3;
    r.DeflateRect(inset, inset);
    dc->DrawFocusRect(r);
}

void CTavButton::DrawItem(ui::DRAWITEMSTRUCT* dis) {
    ui::DC* dc = dis->hDC;
    ui::Rect rect = dis->rcItem;
    dc->FillSolidRect(rect, *m_pBkColor);
    if (dis->itemState & ui::ODS_FOCUS) DrawFocus(dc, rect);
    const GlobalGdiData& g = GetGlobalGdiData();
    ui::Rect content = rect;
    if (m_nFrameStyle != kFrameNone) {
        // The button's own flags drop the pushed look when the pointer is dragged out;
        // ODS_SELECTED covers a press that does not come from the mouse, such as the space bar.
        const bool pushed = (m_bPressed && m_bPointerInside) || (dis->itemState & ui::ODS_SELECTED);
        if (pushed) {
            dc->Draw3dRect(rect, g.darkShadowColor, g.highlightColor);
            if (m_nFrameStyle != kFrameFlat) {
                ui::Rect inner = rect;
                inner.DeflateRect(1, 1);
                dc->Draw3dRect(inner, g.shadowColor, g.lightColor);
            }
            // The content shifts with the press, while frame and background stay in place.
            content.OffsetRect(m_nPushOffsetX, m_nPushOffsetY);
        } else if (m_nFrameStyle != kFrameFlat || m_bHover) {
            dc->Draw3dRect(rect, g.highlightColor, g.darkShadowColor);
            // kFrameRaised shows both lines at rest, kFrameOuter adds the inner line on hover, and
            // kFrameFlat gets a single line on hover alone.
            if (m_nFrameStyle == kFrameRaised || (m_nFrameStyle == kFrameOuter && m_bHover)) {
                ui::Rect inner = rect;
                inner.DeflateRect(1, 1);
                dc->Draw3dRect(inner, g.lightColor, g.shadowColor);
            }
        }
    }
    DrawContent(dc, content, dis->itemState);
}

void CTavButton::DrawContent(ui::DC* dc, const ui::Rect& rect, ui::UINT itemState) {
    const std::string caption = GetWindowText();
    const bool disabled = (itemState & ui::ODS_DISABLED) != 0;
    ui::Rect textRect = rect;
    ui::Rect imageRect;
    const bool hasImage = m_cxImage > 0 && m_cyImage > 0;
    if (hasImage) {
        int left;
        // In a rectangle from 0 to 100 a 16 wide image sits at 42 without a caption. With one, it
        // takes 5 to 21 and the text 21 to 100, or, on the right side, 79 to 95 and the text 0 to
        // 79.
        if (caption.empty()) {
            left = rect.left + (rect.Width() - m_cxImage) / 2;
        } else if (m_bImageRight) {
            textRect.right = rect.right - (m_cxImage + 5);
            left = textRect.right;
        } else {
            textRect.left = rect.left + m_cxImage + 5;
            left = rect.left + 5;
        }
        // An image taller than the button starts at the top edge, so the overflow is at the bottom
        // instead of on both sides.
        const int top = m_cyImage > rect.Height() ? rect.top
                                                  : rect.top + (rect.Height() - m_cyImage) / 2;
        imageRect = ui::Rect(left, top, left + m_cxImage, top + m_cyImage);
    }
    if (!caption.empty()) {
        const ui::HGDIOBJ oldFont = dc->SelectObject(m_pFont);
        const int mode = dc->SetBkMode(ui::TRANSPARENT);
        // Without DT_NOPREFIX an ampersand in the caption underlines the access key.
        const ui::UINT format = ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE;
        if (disabled) {
            // A light copy one pixel down and right, under the grey text, gives the engraved look
            // of a disabled caption.
            ui::Rect shadow = textRect;
            shadow.OffsetRect(1, 1);
            dc->SetTextColor(GetGlobalGdiData().highlightColor);
            dc->DrawText(caption, &shadow, format);
            dc->SetTextColor(GetGlobalGdiData().greyTextColor);
        } else {
            dc->SetTextColor(*m_pTextColor);
        }
        dc->DrawText(caption, &textRect, format);
        dc->SetBkMode(mode);
        dc->SelectObject(oldFont);
    }
    if (hasImage) DrawImage(dc, imageRect, disabled);
}

void CTavButton::DrawImage(ui::DC* dc, const ui::Rect& rect, bool disabled) {
    // An index takes precedence over icon and bitmap, and DrawGlyph is not told about the disabled
    // state.
    if (m_nImageIndex >= 0) {
        DrawGlyph(dc, m_nImageIndex, rect);
        return;
    }
    // Without a hover picture the normal one stays in use.
    const ui::HICON icon = (m_bHover && m_hIconHover) ? m_hIconHover : m_hIcon;
    const ui::HBITMAP bitmap = (m_bHover && m_hBitmapHover) ? m_hBitmapHover : m_hBitmap;
    if (icon) {
        if (disabled) {
            // A temporary list of one image is made just for its DrawDisabled.
            ui::ImageList list;
            list.Create(m_cxImage, m_cyImage, ui::ILC_COLOR32 | ui::ILC_MASK, 1, 0);
            list.Add(icon);
            list.DrawDisabled(dc, 0, rect.TopLeft());
        } else {
            dc->DrawIconEx(rect.left, rect.top, icon, m_cxImage, m_cyImage);
        }
        return;
    }
    if (!bitmap) return;
    if (disabled) {
        ui::ImageList list;
        list.Create(m_cxImage, m_cyImage, ui::ILC_COLOR32, 1, 0);
        list.Add(bitmap, ui::CLR_NONE);
        list.DrawDisabled(dc, 0, rect.TopLeft());
        return;
    }
    ui::DC mem;
    mem.CreateCompatibleDC(dc);
    const ui::HGDIOBJ old = mem.SelectObject(bitmap);
    dc->BitBlt(rect.left, rect.top, m_cxImage, m_cyImage, &mem, 0, 0, ui::SRCCOPY);
    // The bitmap is taken out of the memory DC again, since a bitmap can be selected into one DC
    // at a time and cannot be deleted while selected.
    mem.SelectObject(old);
}

// DrawItem fills the whole rectangle, so erasing beforehand would only cause flicker.
bool CTavButton::OnEraseBkgnd(ui::DC*) { return true; }

// The raised frame looks the same with and without hover, so it is followed only while the left
// button is down. The high bit of GetKeyState means the key is held.
bool CTavButton::TracksHover() const {
    return (ui::GetKeyState(ui::VK_LBUTTON) & 0x8000) != 0 || m_nFrameStyle != kFrameRaised;
}

void CTavButton::OnMouseMove(ui::UINT flags, ui::Point pt) {
    ui::Button::OnMouseMove(flags, pt);
    if (!TracksHover()) return;
    ui::Rect client;
    GetClientRect(&client);
    const bool leftDown = (flags & ui::MK_LBUTTON) != 0;
    bool changed = false;
    if (client.PtInRect(pt)) {
        m_bPointerInside = true;
        if (!m_bHover) {
            m_bHover = true;
            // Entering with the left button held shows the button as pressed.
            if (leftDown) m_bPressed = true;
            changed = true;
        }
        // Capture is taken on mere hover, because moves outside the client area reach this handler
        // only that way, and they are how it learns that the pointer has left.
        if (ui::GetCapture() != m_hWnd) {
            SetCapture();
            m_bCaptured = true;
            changed = true;
        }
    } else {
        m_bPointerInside = false;
        // While the left button is held outside, the pressed look goes but hover stays; with it
        // up, hover ends.
        if (leftDown) {
            changed = m_bPressed;
            m_bPressed = false;
        } else {
            changed = m_bHover;
            m_bHover = false;
        }
        // Capture is kept as long as a mouse button is down, so that the release still arrives
        // here.
        if (m_bCaptured && !(flags & (ui::MK_LBUTTON | ui::MK_RBUTTON | ui::MK_MBUTTON))) {
            ui::ReleaseCapture();
            m_bCaptured = false;
            m_bHover = false;
            changed = true;
        }
    }
    if (changed) Invalidate(false);
}

void CTavButton::OnLButtonDown(ui::UINT flags, ui::Point pt) {
    m_bPressed = m_bHover = m_bPointerInside = true;
    ui::Button::OnLButtonDown(flags, pt);
    // Taken after the base handler, which manages capture for its own press; the flag tells
    // OnMouseMove that there is capture to give back.
    SetCapture();
    m_bCaptured = true;
    Invalidate(false);
}

void CTavButton::OnLButtonUp(ui::UINT flags, ui::Point pt) {
    // Cleared before the base handler, which may notify the parent of the click, so the button is
    // already up if that code repaints. The next move inside turns hover on again.
    m_bPressed = m_bHover = false;
    Invalidate(false);
    ui::Button::OnLButtonUp(flags, pt);
    // Code run by the click may have given the capture to another window, and that one must keep
    // it.
    if (ui::GetCapture() == m_hWnd) ui::ReleaseCapture();
    m_bCaptured = false;
}

// The system sends this when, for example, a dialog opens or the window is disabled; holding the
// capture would withhold the mouse from other windows.
void CTavButton::OnCancelMode() {
    if (ui::GetCapture() == m_hWnd) ui::ReleaseCapture();
    m_bCaptured = false;
    Invalidate(false);
    Default();
}

bool CTavButton::OnSetCursor(ui::Window* wnd, int hit, ui::UINT message) {
    // The button's own cursor applies inside the client area, and returning true stops further
    // handling that could replace it.
    if (m_hCursor) {
        ui::Point pt;
        ui::GetCursorPos(&pt);
        ScreenToClient(&pt);
        ui::Rect client;
        GetClientRect(&client);
        if (client.PtInRect(pt)) {
            ui::SetCursor(m_hCursor);
            return true;
        }
    }
    return ui::Button::OnSetCursor(wnd, hit, message);
}
