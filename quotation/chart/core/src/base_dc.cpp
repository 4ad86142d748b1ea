/*
 * A device context that swaps colours while printing, so that pages drawn for a dark screen come
 * out on white paper: white text and pens turn black, black fills turn white. The swaps use one
 * shared pen and brush, which CreatePrintObjects must make first; without them pens and brushes
 * pass unchanged.
 */
#include "chart/base_dc.h"

namespace {
constexpr ui::COLORREF kWhite = 0xFFFFFF;
constexpr ui::COLORREF kBlack = 0x000000;

ui::HBRUSH g_printBrush = 0;
ui::HPEN g_printPen = 0;

// The colour of a solid brush; false for other brushes.
bool BrushColor(ui::HBRUSH brush, ui::COLORREF* color) {
    ui::LOGBRUSH lb;
    if (!brush || !ui::GetObject(brush, &lb) || lb.lbStyle != ui::BS_SOLID) return false;
    *color = lb.lbColor;
    return true;
}
}  // namespace

void CreatePrintObjects() {
    if (!g_printBrush) g_printBrush = ui::CreateSolidBrush(kWhite);
    if (!g_printPen) g_printPen = ui::CreatePen(ui::PS_SOLID, 1, kBlack);
}

// The handles go back to 0 so that CreatePrintObjects can make them anew.
void DeletePrintObjects() {
    if (g_printBrush) ui::DeleteObject(g_printBrush);
    if (g_printPen) ui::DeleteObject(g_printPen);
    g_printBrush = 0;
    g_printPen = 0;
}

ui::HBRUSH GetPrintBrush() { return g_printBrush; }
ui::HPEN GetPrintPen() { return g_printPen; }

CQXBaseDC::~CQXBaseDC() {
    // A handle that was only attached belongs to someone else; detaching it keeps the base
    // destructor from releasing it.
    if (!ownsHandle_) Detach();
}

bool CQXBaseDC::Attach(ui::HDC other) {
    ownsHandle_ = 0;
    return DC::Attach(other);
}

ui::COLORREF CQXBaseDC::SetTextColor(ui::COLORREF color) {
    if (IsPrinting() && color == kWhite) color = kBlack;
    return DC::SetTextColor(color);
}

ui::HGDIOBJ CQXBaseDC::SelectObject(ui::HGDIOBJ obj) {
    if (IsPrinting() && obj) {
        // Pens and brushes take the route with the colour swap; fonts, bitmaps and other objects
        // are selected as they are.
        switch (ui::GetObjectType(obj)) {
            case ui::OBJ_PEN: return SelectPen(ui::HPEN(obj));
            case ui::OBJ_BRUSH: return SelectBrush(ui::HBRUSH(obj));
            default: break;
        }
    }
    return DC::SelectObject(obj);
}

ui::HGDIOBJ CQXBaseDC::SelectPen(ui::HPEN pen) {
    ui::LOGPEN lp;
    // The white pen is replaced whole, so its own width and style give way to the solid one-pixel
    // print pen.
    if (IsPrinting() && g_printPen && pen && ui::GetObject(pen, &lp) && lp.lopnColor == kWhite)
        pen = g_printPen;
    return DC::SelectObject(pen);
}

ui::HGDIOBJ CQXBaseDC::SelectBrush(ui::HBRUSH brush) {
    ui::COLORREF color;
    // Patterned and hatched brushes fail BrushColor and keep their look in print.
    if (IsPrinting() && g_printBrush && BrushColor(brush, &color) && color == kBlack)
        brush = g_printBrush;
    return DC::SelectObject(brush);
}

void CQXBaseDC::FillRect(const ui::Rect& r, ui::HBRUSH brush) {
    ui::COLORREF color;
    if (IsPrinting() && g_printBrush && BrushColor(brush, &color) && color == kBlack)
        brush = g_printBrush;
    DC::FillRect(r, brush);
}

void CQXBaseDC::FillSolidRect(const ui::Rect& r, ui::COLORREF color) {
    if (IsPrinting() && color == kBlack) color = kWhite;
    DC::FillSolidRect(r, color);
}
