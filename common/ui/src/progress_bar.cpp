/*
 * Paints a progress bar whose filled part runs from a start colour to an end colour in bands of
 * solid colour. SetPos stores a fraction and forces an immediate repaint; the paint handler then
 * composes the bar on an off-screen canvas and presents it in one go, which avoids flicker. Band
 * layout comes from one helper, so the drawn edge and the edge reported by FilledEdge follow the
 * same arithmetic.
 */
#include "common/ui/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/ui/client_canvas.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/system.h"

using namespace ui;

namespace {

struct Bands {
    int steps = 0;
    double width = 0;
    double dr = 0, dg = 0, db = 0;
};

// The channel that changes most sets the number of bands, so no channel moves by more than 1 per
// band. From RGB(0,0,0) to RGB(200,100,0) over 400 pixels gives 200 bands of 2 pixels, with red
// rising by 1 and green by 0.5 each.
Bands BandsOf(COLORREF a, COLORREF b, int clientWidth) {
    Bands s;
    const int r = GetRValue(b) - GetRValue(a), g = GetGValue(b) - GetGValue(a),
              bl = GetBValue(b) - GetBValue(a);
    s.steps = std::max({std::abs(r), std::abs(g), std::abs(bl)});
    // Equal colours return before the divisions below; callers must test steps for 0 before using
    // the bands.
    if (s.steps == 0) return s;
    s.width = double(clientWidth) / s.steps;
    s.dr = double(r) / s.steps;
    s.dg = double(g) / s.steps;
    s.db = double(bl) / s.steps;
    return s;
}

}  // namespace

CTavProgressCtrl::CTavProgressCtrl() : m_clrBack(GetSysColor(COLOR_BTNFACE)) {}

bool CTavProgressCtrl::Create(std::uint32_t style, const Rect& rect, Window* parent, UINT nID) {
    static const bool registered = [] {
        WindowClass wc;
        wc.name = kClassName;
        wc.cursor = LoadSystemCursor(IDC_ARROW);
        return RegisterClass(wc);
    }();
    (void)registered;
    return Window::Create(kClassName, "", style, rect, parent, nID);
}

void CTavProgressCtrl::SetPos(float fraction) {
    // Outside 0..1 the bar shows its ends.
    m_fPos = std::isnan(fraction) ? 0.f : std::clamp(fraction, 0.f, 1.f);
    if (m_hWnd) {
        Invalidate(false);
        UpdateWindow();
    }
}

// Rounds the filled width up to the end of the band it falls in. With width 100, ten bands and
// position 0.25, filled is 25 and the result is 30. Keep this in step with the stop test in
// DrawGradient.
int CTavProgressCtrl::FilledEdge(int width) const {
    const int filled = int(width * m_fPos);
    const Bands s = BandsOf(m_clrStart, m_clrEnd, width);
    if (s.steps == 0) return filled;
    for (int i = 0; i < s.steps; ++i) {
        const int right = int(s.width * (i + 1));
        if (right > filled) return right;
    }
    return width;
}

void CTavProgressCtrl::DrawGradient(DC* dc, const Rect& client, int filled) {
    const int W = client.Width(), H = client.Height();
    const Bands s = BandsOf(m_clrStart, m_clrEnd, W);
    if (s.steps == 0) {
        // One colour: no bands, the filled part in that colour.
        dc->FillSolidRect(Rect(0, 0, filled, H + 1), m_clrStart);
        dc->FillSolidRect(Rect(filled, 0, W, H + 1), m_clrBack);
        return;
    }
    for (int i = 0; i < s.steps; ++i) {
        // Both edges truncate the same products as the neighbouring bands, so bands meet without
        // gaps even when their width is fractional.
        const int left = int(s.width * i), right = int(s.width * (i + 1));
        const COLORREF c = RGB(GetRValue(m_clrStart) + int(i * s.dr),
                               GetGValue(m_clrStart) + int(i * s.dg),
                               GetBValue(m_clrStart) + int(i * s.db));
        dc->FillSolidRect(Rect(left, 0, right, H + 1), c);
        if (right > filled) {
            dc->FillSolidRect(Rect(right, 0, W, H + 1), m_clrBack);
            return;
        }
    }
}

void CTavProgressCtrl::DrawBar(DC* dc, const Rect& client) {
    if (m_fPos <= 0) {
        dc->FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
        return;
    }
    const int filled = int(client.Width() * m_fPos);
    DrawGradient(dc, client, filled);
    if (!m_bShowPercent) return;
    char text[16];
    // The percentage is truncated, so 0.999 shows 99%.
    std::snprintf(text, sizeof text, "%d%%", int(m_fPos * 100));
    const HGDIOBJ old = dc->SelectObject(GetFont() ? HGDIOBJ(GetFont()) : GetStockObject(DEFAULT_GUI_FONT));
    dc->SetTextColor(m_clrText);
    dc->SetBkMode(TRANSPARENT);
    Rect r = client;
    dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (old) dc->SelectObject(old);
}

LRESULT CTavProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PaintDC dc(m_hWnd);
            Rect c;
            GetClientRect(&c);
            ClientCanvas canvas(&dc, c.GetSize());
            if (canvas.IsValid()) {
                DrawBar(&canvas.dc(), c);
                canvas.Present();
            }
            return 0;
        }
        case WM_ERASEBKGND:
            // Claims the background is erased, since painting covers it.
            return 1;
        default:
            return Window::WindowProc(message, wParam, lParam);
    }
}
