// The device context that every chart, table and panel draws through. While it prints, the few
// objects that carry the screen scheme's extremes are swapped so that a dark chart prints on
// white paper: white text and white pens become black, black brushes and black fills white.
// Everything else passes through unchanged.
#pragma once

#include "ui/dc.h"
#include "ui/gdi.h"

class CQXBaseDC : public ui::DC {
  public:
    // An empty owning context; the caller creates its state (CreateCompatibleDC, ...).
    CQXBaseDC() = default;
    ~CQXBaseDC() override;

    // Borrows another context's state and printing flag; the other context stays alive.
    bool Attach(ui::HDC other);
    bool OwnsHandle() const { return ownsHandle_ != 0; }

    ui::COLORREF SetTextColor(ui::COLORREF color) override;
    ui::COLORREF SetBkColor(ui::COLORREF color) override { return DC::SetBkColor(color); }
    // While printing a pen or brush goes through SelectPen / SelectBrush, so that code that
    // selects its objects the plain way prints on white as well; otherwise it passes through.
    ui::HGDIOBJ SelectObject(ui::HGDIOBJ obj) override;
    ui::HGDIOBJ SelectStockObject(int id) override { return DC::SelectStockObject(id); }
    void FillRect(const ui::Rect& r, ui::HBRUSH brush) override;
    void FillSolidRect(const ui::Rect& r, ui::COLORREF color) override;
    bool FillRgn(ui::HRGN rgn, ui::HBRUSH brush) override { return DC::FillRgn(rgn, brush); }
    using DC::FillRect;
    using DC::FillSolidRect;
    using DC::SelectObject;

    ui::HGDIOBJ SelectPen(ui::HPEN pen);
    ui::HGDIOBJ SelectBrush(ui::HBRUSH brush);
    ui::HGDIOBJ SelectFont(ui::HFONT font) { return DC::SelectObject(font); }

  private:
    int8_t ownsHandle_ = 1;
};

// The print brush (solid white) and print pen (solid black, 1 pixel) that a printing context
// selects in place of black brushes and white pens; made once when the quote service starts.
void CreatePrintObjects();
void DeletePrintObjects();
ui::HBRUSH GetPrintBrush();
ui::HPEN GetPrintPen();
