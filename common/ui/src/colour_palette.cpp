/*
 * Shows and runs a colour picker, a grid of cells with an optional button row, as an embedded
 * window or a popup. The window passes mouse and key messages to the control, which keeps the
 * current colour and invalidates what changed; WM_PAINT then draws everything through a
 * ClientCanvas. A result is posted from the control to its host window, which forwards it to the
 * owner. The selection is stored as a colour, not as an index. Layout must run before drawing or
 * hit-testing, because it gives the cells their rectangles.
 */
#include "common/ui/colour_palette.h"

#include <algorithm>

#include "common/ui/client_canvas.h"
#include "ui/dialog.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/surface.h"
#include "ui/system.h"

using namespace ui;

// Each colour occurs only once here, and the code relies on that: FindCell turns a colour back
// into its first matching cell, so with a duplicate the arrow keys would continue from the earlier
// cell.
const COLORREF PaletteColors[kPaletteRows][kPaletteColumns] = {
    {RGB(255, 255, 255), RGB(255, 192, 192), RGB(255, 224, 192), RGB(255, 255, 192),
     RGB(192, 255, 192), RGB(192, 255, 255), RGB(192, 192, 255), RGB(255, 192, 255)},
    {RGB(224, 224, 224), RGB(255, 128, 128), RGB(255, 224, 128), RGB(255, 255, 128),
     RGB(128, 255, 128), RGB(128, 255, 255), RGB(128, 128, 255), RGB(255, 128, 255)},
    {RGB(192, 192, 192), RGB(255, 0, 0), RGB(255, 192, 0), RGB(255, 255, 0), RGB(0, 255, 0),
     RGB(0, 255, 255), RGB(0, 0, 255), RGB(255, 0, 255)},
    {RGB(128, 128, 128), RGB(192, 0, 0), RGB(255, 128, 0), RGB(192, 192, 0), RGB(0, 192, 0),
     RGB(0, 192, 192), RGB(0, 0, 192), RGB(192, 0, 192)},
    {RGB(64, 64, 64), RGB(128, 0, 0), RGB(128, 64, 0), RGB(128, 128, 0), RGB(0, 128, 0),
     RGB(0, 128, 128), RGB(0, 0, 128), RGB(128, 0, 128)},
    {RGB(0, 0, 0), RGB(64, 0, 0), RGB(128, 64, 64), RGB(64, 64, 0), RGB(0, 64, 0), RGB(0, 64, 64),
     RGB(0, 0, 64), RGB(64, 0, 64)},
};

namespace {

const char* const kLineStyleText = "设置线条风格...";
const char* const kPaletteClass = "CFODropColorPaletteWnd";

COLORREF Face() { return GetSysColor(COLOR_BTNFACE); }
COLORREF Shadow() { return GetSysColor(COLOR_BTNSHADOW); }
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A white 2-pixel frame starting 1 pixel inside and a black 1-pixel frame 1 pixel outside.
void SelectedFrames(DC* dc, const Rect& r) {
    // For a cell (10,10)-(30,30) the white frames are (11,11)-(29,29) and (12,12)-(28,28) and the
    // black one is (9,9)-(31,31), so the black line covers pixels of the neighbouring cells.
    Rect in = r;
    in.DeflateRect(1, 1);
    dc->Draw3dRect(in, kWhite, kWhite);
    in.DeflateRect(1, 1);
    dc->Draw3dRect(in, kWhite, kWhite);
    Rect out = r;
    out.InflateRect(1, 1);
    dc->Draw3dRect(out, kBlack, kBlack);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CFOColorCellObj

bool CFOColorCellObj::HitTest(int x, int y) const { return m_rect.PtInRect(Point(x, y)); }

void CFOColorCellObj::SetColor(COLORREF c) {
    // The brush is dropped only when the colour changes; PrepareDC makes a new one at the next
    // draw.
    if (c != m_color) m_brush.DeleteObject();
    m_color = c;
}

// Must run before Draw, which fills with the brush created here. SaveDC records the state so that
// RestoreDC can undo mode, brush and pen together.
void CFOColorCellObj::PrepareDC(DC* dc) {
    m_savedDC = dc->SaveDC();
    dc->SetBkMode(TRANSPARENT);
    if (!m_brush) m_brush.CreateSolidBrush(m_color);
    dc->SelectObject(m_brush);
    dc->SelectStockObject(NULL_PEN);
}

void CFOColorCellObj::Draw(DC* dc) {
    dc->FillSolidRect(m_rect, Face());
    Rect c = m_rect;
    c.DeflateRect(m_nFrameWidth, m_nFrameWidth);
    dc->FillRect(c, m_brush);
    dc->Draw3dRect(c, Shadow(), Shadow());
}

void CFOColorCellObj::DrawSelected(DC* dc) { SelectedFrames(dc, m_rect); }

void CFOColorCellObj::RestoreDC(DC* dc) {
    if (m_savedDC) dc->RestoreDC(m_savedDC);
    m_savedDC = 0;
}

// ---------------------------------------------------------------------------------------------
// CFODropColorPaletteControl

CFODropColorPaletteControl::CFODropColorPaletteControl() {
    LOGFONT lf;
    // Falls back to the system font; if neither can be read, m_font stays empty and Draw keeps the
    // font already in the DC.
    if (GetObject(GetStockObject(DEFAULT_GUI_FONT), &lf) || GetObject(GetStockObject(SYSTEM_FONT), &lf))
        m_font.CreateFontIndirect(lf);
}

bool CFODropColorPaletteControl::Create(Window* host, COLORREF colour, const Rect& rect, bool popup) {
    m_pHost = host;
    m_crCurrent = colour;
    m_rcControl = rect;
    m_bPopup = popup;
    RecalcLayout();
    return true;
}

void CFODropColorPaletteControl::InitCellColors() {
    for (int i = 0; i < m_nRows * m_nColumns; ++i)
        m_cells[i].SetColor(PaletteColors[i / m_nColumns][i % m_nColumns]);
}

void CFODropColorPaletteControl::RecalcLayout() {
    InitCellColors();
    const Rect& c = m_rcControl;
    const int m = m_nMargin;
    Rect grid(c.left + m, c.top + (m_bPopup ? 14 : 4), c.right - m, c.bottom - m);
    if (m_bHasButtons) {
        // Measured upwards from the bottom margin: 18 pixels of buttons, 4 of separator, then 2
        // left free, as the grid ends at 24.
        m_rcSeparator = Rect(c.left + m, c.bottom - m - 22, c.right - m, c.bottom - m - 18);
        m_rcButtons = Rect(c.left + m, c.bottom - m - 18, c.right - m, c.bottom - m);
        grid.bottom = c.bottom - m - 24;
    } else {
        m_rcSeparator = m_rcButtons = Rect();
    }
    m_rcGrid = grid;
    LayoutCells(grid);
}

void CFODropColorPaletteControl::LayoutCells(const Rect& g) {
    // Each edge is computed from the full width, not by adding up a rounded cell width, so
    // neighbours share an edge and the last one meets the grid's border. A width of 100 with 8
    // columns gives edges at 0, 12, 25, 37, 50, 62, 75, 87 and 100. The product is 64-bit so that
    // it cannot overflow.
    auto x = [&](int e) { return g.left + int(std::int64_t(g.Width()) * e / m_nColumns); };
    auto y = [&](int e) { return g.top + int(std::int64_t(g.Height()) * e / m_nRows); };
    for (int i = 0; i < m_nRows * m_nColumns; ++i) {
        const int r = i / m_nColumns, col = i % m_nColumns;
        m_cells[i].SetRect(Rect(x(col), y(r), x(col + 1), y(r + 1)));
    }
}

// Returns -1 for a colour outside the grid, which Draw and SetCurrentColor take as the sign that
// the button row shows it in a swatch.
int CFODropColorPaletteControl::FindCell(COLORREF c) const {
    for (int i = 0; i < m_nRows * m_nColumns; ++i)
        if (m_cells[i].GetColor() == c) return i;
    return -1;
}

Rect CFODropColorPaletteControl::GetLineStyleRect() const {
    if (!m_bLineStyle) return Rect();
    const int mid = (m_rcButtons.left + m_rcButtons.right) / 2;
    return Rect(m_rcButtons.left, m_rcButtons.top, mid, m_rcButtons.bottom);
}

Rect CFODropColorPaletteControl::GetMoreColorsRect() const {
    if (!m_bLineStyle) return m_rcButtons;
    const int mid = (m_rcButtons.left + m_rcButtons.right) / 2;
    // The right half starts one pixel after mid. In a row from 4 to 105 mid is 54, so line style
    // covers pixels 4 to 53 and more colours 55 to 104; the mouse handlers count pixel 54 as more
    // colours.
    return Rect(mid + 1, m_rcButtons.top, m_rcButtons.right, m_rcButtons.bottom);
}

void CFODropColorPaletteControl::DrawBorder(DC* dc, const Rect& r, int style) {
    if (style != 2) return;
    dc->Draw3dRect(r, kWhite, kBlack);
    Rect in = r;
    in.DeflateRect(1, 1);
    dc->Draw3dRect(in, Face(), Shadow());
}

void CFODropColorPaletteControl::DrawPressedFrame(DC* dc, const Rect& r) { SelectedFrames(dc, r); }

void CFODropColorPaletteControl::DrawButtonRow(DC* dc, bool withSwatch) {
    if (!m_bHasButtons) return;
    dc->FillSolidRect(m_rcButtons, Face());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kBlack);
    const UINT fmt = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    if (m_bLineStyle) {
        Rect t = GetLineStyleRect();
        t.DeflateRect(2, 2);
        dc->DrawText(kLineStyleText, &t, fmt);
    }
    Rect more = GetMoreColorsRect();
    if (withSwatch) {
        // The current colour is none of the cells: it shows in a swatch at the row's end.
        const Rect swatch(more.right - 21, more.top + 1, more.right - 1, more.bottom - 1);
        more.right -= 23;
        dc->Draw3dRect(swatch, Shadow(), kWhite);
        Rect in = swatch;
        in.DeflateRect(4, 4);
        dc->FillSolidRect(in, m_crCurrent);
        dc->Draw3dRect(in, Shadow(), Shadow());
    }
    Rect t = more;
    t.DeflateRect(2, 2);
    dc->DrawText(m_strButtonText, &t, fmt);
    if (m_bLinePressed) DrawPressedFrame(dc, GetLineStyleRect());
    if (m_bMorePressed) DrawPressedFrame(dc, GetMoreColorsRect());
}

void CFODropColorPaletteControl::Draw(DC* dc) {
    const HGDIOBJ oldFont = m_font ? dc->SelectObject(m_font) : 0;
    const Rect& c = m_rcControl;
    dc->FillSolidRect(c, Face());
    if (m_bPopup) dc->Draw3dRect(Rect(c.left + 2, c.top + 10, c.right - 2, c.top + 12), Shadow(), kWhite);
    DrawBorder(dc, c, m_nBorderStyle);
    for (CFOColorCellObj& cell : m_cells) {
        cell.PrepareDC(dc);
        cell.Draw(dc);
        cell.RestoreDC(dc);
    }
    // The selected frame comes after all the cells, since it reaches into the neighbours and their
    // background fill would erase part of it.
    const int current = FindCell(m_crCurrent);
    if (current >= 0) m_cells[current].DrawSelected(dc);
    if (m_bHasButtons) {
        const Rect sep(m_rcSeparator.left, m_rcSeparator.top, m_rcSeparator.right - 2,
                       m_rcSeparator.bottom - 2);
        dc->Draw3dRect(sep, Shadow(), kWhite);
        DrawButtonRow(dc, current < 0);
    }
    if (oldFont) dc->SelectObject(oldFont);
}

void CFODropColorPaletteControl::InvalidateCell(int index) {
    if (!m_pHost || index < 0) return;
    Rect r = m_cells[index].GetRect();
    // The margin takes in the black selection frame, which lies outside the cell's own rectangle.
    r.InflateRect(2, 2);
    m_pHost->InvalidateRect(&r, false);
}

void CFODropColorPaletteControl::InvalidateButtons() {
    if (m_pHost && m_bHasButtons) m_pHost->InvalidateRect(&m_rcButtons, false);
}

// Repaints only what changes. Going from a grid colour to one outside it invalidates the button
// row and the old cell; InvalidateCell ignores an index of -1.
void CFODropColorPaletteControl::SetCurrentColor(COLORREF c) {
    const int old = FindCell(m_crCurrent);
    m_crCurrent = c;
    const int now = FindCell(c);
    if (now >= 0)
        InvalidateCell(now);
    else
        InvalidateButtons();
    InvalidateCell(old);
    if (old < 0) InvalidateButtons();  // the swatch goes away
}

void CFODropColorPaletteControl::SetLineStyleEnabled(bool enabled, bool redraw) {
    m_bLineStyle = enabled;
    if (redraw) InvalidateButtons();
}

// A hit also makes the cell's colour current, so dragging across the grid moves the selection
// along. The colour pointer may be null.
bool CFODropColorPaletteControl::HitTestCell(int x, int y, COLORREF* colour) {
    for (CFOColorCellObj& cell : m_cells) {
        if (cell.HitTest(x, y)) {
            SetCurrentColor(cell.GetColor());
            if (colour) *colour = cell.GetColor();
            return true;
        }
    }
    return false;
}

// The flag is set even when there is no window to post to. Posting instead of sending lets the
// caller finish hiding the popup before the message is handled.
void CFODropColorPaletteControl::Post(UINT message, COLORREF colour) {
    m_bReported = true;
    if (m_pHost && m_pHost->m_hWnd) m_pHost->PostMessage(message, WPARAM(colour), 0);
}

void CFODropColorPaletteControl::HidePopupHost() {
    if (m_bPopup && m_pHost && m_pHost->m_hWnd) m_pHost->ShowWindow(SW_HIDE);
}

void CFODropColorPaletteControl::SelectColor(COLORREF colour, LPARAM) {
    if (!m_bLinePressed) Post(WM_PALETTE_PICK, colour);
    InvalidateButtons();
    // Hiding comes after Post, because it deactivates the popup, whose WindowProc must by then
    // find the result already reported.
    HidePopupHost();
}

void CFODropColorPaletteControl::CancelSelection(COLORREF colour, LPARAM) {
    Post(WM_PALETTE_CANCEL, colour);
    InvalidateButtons();
    HidePopupHost();
}

void CFODropColorPaletteControl::OnMouseTrack(Point pt) {
    const bool wasShown = m_bMorePressed || m_bLinePressed;
    // Both flags are worked out anew on each call, so dragging off a button releases it. The cell
    // test below runs first and has already selected the cell if it hits.
    m_bMorePressed = m_bLinePressed = false;
    if (!HitTestCell(pt.x, pt.y) && m_bHasButtons && m_rcButtons.PtInRect(pt)) {
        if (m_bLineStyle && GetLineStyleRect().PtInRect(pt))
            m_bLinePressed = true;
        else
            m_bMorePressed = true;
    }
    if (wasShown || m_bMorePressed || m_bLinePressed) InvalidateButtons();
}

void CFODropColorPaletteControl::OnButtonUp(Point pt) {
    COLORREF picked = 0;
    if (HitTestCell(pt.x, pt.y, &picked)) {
        // Has to precede SelectColor, which posts no pick while m_bLinePressed is set.
        m_bMorePressed = m_bLinePressed = false;
        InvalidateButtons();
        SelectColor(picked);
        return;
    }
    if (m_bHasButtons && m_rcButtons.PtInRect(pt)) {
        if (m_bLineStyle && GetLineStyleRect().PtInRect(pt)) {
            // The half stays pressed until the host is hidden, so that the loss of activation
            // that follows does not report the colour as chosen as well.
            m_bLinePressed = true;
            Post(WM_PALETTE_LINESTYLE, m_crCurrent);
        } else {
            Post(WM_PALETTE_MORECOLORS, m_crCurrent);
        }
        HidePopupHost();
    }
    // Invalidating only marks the area; the paint comes later, finds the flags cleared and draws
    // the button released.
    if (m_bMorePressed || m_bLinePressed) InvalidateButtons();
    m_bMorePressed = m_bLinePressed = false;
}

void CFODropColorPaletteControl::OnKeyDown(UINT vk) {
    // Codes 3 to 40 run from VK_CANCEL to VK_DOWN and take in every key handled below.
    if (vk < 3 || vk > 40) return;
    int pos = FindCell(m_crCurrent);
    // A colour outside the grid counts as cell 0, so Right then selects cell 1 and Left selects
    // cell 0.
    if (pos < 0) pos = 0;
    const int count = m_nRows * m_nColumns;
    const int row = pos / m_nColumns, col = pos % m_nColumns;
    int next = -1;
    switch (vk) {
        case VK_CANCEL:
        case VK_ESCAPE:
            if (m_bPopup) CancelSelection(m_crCurrent);
            return;
        case VK_RETURN:
            if (m_bPopup) SelectColor(m_crCurrent);
            return;
        case VK_TAB:
            if (GetKeyState(VK_SHIFT) < 0) {
                Window* parent = m_pHost ? m_pHost->GetParent() : nullptr;
                if (parent) {
                    if (HWND prev = GetNextDlgTabItem(parent->m_hWnd, m_pHost->m_hWnd, true))
                        ui::SetFocus(prev);
                }
            } else if (m_bHasButtons) {
                Post(WM_PALETTE_MORECOLORS, m_crCurrent);
                HidePopupHost();
            }
            return;
        case VK_LEFT:
            if (col > 0)
                next = pos - 1;
            else if (row > 0)
                next = pos - 1;  // the last column of the row above
            else
                next = pos;
            break;
        case VK_RIGHT:
            next = pos + 1 < count ? pos + 1 : 0;
            break;
        case VK_UP:
            // Up and Down wrap within their column: with 6 rows of 8, Up from cell 3 gives 5 * 8 +
            // 3 = 43, and Down from 43 gives 3 again. Left stops at cell 0, whereas Right wraps
            // from 47 to 0.
            next = row > 0 ? pos - m_nColumns : (m_nRows - 1) * m_nColumns + col;
            break;
        case VK_DOWN:
            next = row + 1 < m_nRows ? pos + m_nColumns : col;
            break;
        default:
            return;
    }
    if (next >= 0) SetCurrentColor(m_cells[next].GetColor());
}

// ---------------------------------------------------------------------------------------------
// CFODropColorPaletteWnd

CFODropColorPaletteWnd::CFODropColorPaletteWnd() = default;

CFODropColorPaletteWnd::~CFODropColorPaletteWnd() {
    // The window goes here, while m_control still exists, because destroying it can send further
    // messages to WindowProc, which reads m_control.
    if (m_hWnd) DestroyWindow();
}

bool CFODropColorPaletteWnd::Create(std::uint32_t style, const Rect& rect, Window* owner,
                                    COLORREF colour, bool popup) {
    static const bool registered = [] {
        WindowClass wc;
        wc.name = kPaletteClass;
        wc.style = CS_DBLCLKS;
        wc.cursor = LoadSystemCursor(IDC_ARROW);
        return RegisterClass(wc);
    }();
    (void)registered;
    if (!CreateEx(0, kPaletteClass, kPaletteClass, style, rect, owner, 0)) return false;
    m_pOwnerWnd = owner;
    // Messages that arrive during CreateEx find no control yet, hence the null checks on c in
    // WindowProc.
    m_control = std::make_unique<CFODropColorPaletteControl>();
    Rect client;
    GetClientRect(&client);
    m_control->Create(this, colour, client, popup);
    UpdateWindow();
    return true;
}

LRESULT CFODropColorPaletteWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    CFODropColorPaletteControl* c = m_control.get();
    const Point pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
        case WM_PAINT: {
            // Constructed even without a control: beginning the paint is what validates the area,
            // and without it WM_PAINT would keep coming back.
            PaintDC dc(m_hWnd);
            if (c) {
                Rect client;
                GetClientRect(&client);
                ClientCanvas canvas(&dc, client.GetSize());
                if (canvas.IsValid()) {
                    c->Draw(&canvas.dc());
                    canvas.Present();
                }
            }
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE:
            if (c) {
                Rect client;
                GetClientRect(&client);
                c->SetControlRect(client);
                c->RecalcLayout();
                Invalidate(false);
            }
            break;
        case WM_LBUTTONDOWN:
            SetCapture();
            SetFocus();
            if (c) c->OnMouseTrack(pt);
            return 0;
        case WM_MOUSEMOVE:
            if (c && GetCapture() == this) c->OnMouseTrack(pt);
            return 0;
        case WM_LBUTTONUP:
            // Capture is given up first because OnButtonUp may hide the window.
            if (GetCapture() == this) ReleaseCapture();
            if (c) c->OnButtonUp(pt);
            return 0;
        case WM_KEYDOWN:
            if (c) c->OnKeyDown(UINT(wParam));
            break;
        case WM_GETDLGCODE:
            // In a dialog this claims the arrow and Tab keys, which would otherwise move the focus
            // between controls instead of reaching OnKeyDown.
            return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
        case WM_SYSCOLORCHANGE:
            // Face() and Shadow() ask the system at each draw, so a repaint is enough to pick up
            // new colours.
            Invalidate(false);
            break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
        case WM_LBUTTONDBLCLK:
            SetFocus();
            return 0;
        case WM_PALETTE_PICK:
        case WM_PALETTE_CANCEL:
        case WM_PALETTE_MORECOLORS:
        case WM_PALETTE_LINESTYLE:
            if (m_pOwnerWnd && m_pOwnerWnd->m_hWnd) m_pOwnerWnd->PostMessage(message, wParam, lParam);
            if (c && c->IsPopup()) ShowWindow(SW_HIDE);
            return 0;
        default:
            break;
    }
    return Window::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// CFOPopupColorPaletteWnd

bool CFOPopupColorPaletteWnd::Create(std::uint32_t style, const Rect& anchor, Window* owner,
                                     COLORREF colour, int width, int height) {
    Rect frame(0, 0, width, height);
    AdjustWindowRectEx(&frame, WS_POPUP, false, 0);
    const int w = frame.Width(), h = frame.Height();
    int left = anchor.left, top = anchor.top;
    // Prefers the place below the anchor and flips at the edges of the work area. With a 150 x 180
    // palette, an anchor (900,700)-(980,720) and a work area ending at (1024,768), 720 + 180
    // passes the bottom, so top becomes 700 - 180 = 520; 900 + 150 passes the right side, so left
    // becomes 980 - 150 = 830.
    if (style & kPlaceUnderAnchor) {
        Rect work;
        if (!GetWorkArea(&work)) work = Rect(Point(0, 0), GetScreenSize());
        top = anchor.bottom;
        if (top + h >= work.bottom) top = anchor.top - h;
        if (left + w >= work.right) left = anchor.right - w;
    }
    // kPlaceUnderAnchor is only a placement request to this method, so its bits are removed before
    // the rest is used as a window style.
    const std::uint32_t ws = (style & ~kPlaceUnderAnchor) | WS_POPUP;
    if (!CFODropColorPaletteWnd::Create(ws, Rect(left, top, left + w, top + h), owner, colour, true))
        return false;
    SetFocus();
    return true;
}

LRESULT CFOPopupColorPaletteWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Clicking outside commits the current colour; after a result (a pick, a cancel, a button)
    // the palette's own hiding must not report it once more, nor turn a cancel into a pick.
    if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE && GetControl() &&
        !GetControl()->HasReported()) {
        CFODropColorPaletteControl* c = GetControl();
        // SelectColor posts before it hides the window, so a further deactivation caused by the
        // hiding is ignored by the check above.
        c->SelectColor(c->GetCurrentColor());
    }
    return CFODropColorPaletteWnd::WindowProc(message, wParam, lParam);
}
